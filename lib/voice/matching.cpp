/*
 * Finds the scripts a phrase selects by normalising the phrase once and each script name as it is
 * reached, then testing for a substring, so "Fade In" finds "Slow fadein".
 */
#include "voice/matching.h"

namespace quorin::voice {

std::string normalise(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ') continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
    }
    return out;
}

MatchResult findMatches(std::string_view phrase, const std::vector<Category>& own,
                        const std::vector<Category>& defaults) {
    MatchResult result;
    if (phrase.empty()) return result;
    const std::string key = normalise(phrase);
    for (const auto* pass : {&own, &defaults}) {
        for (const Category& category : *pass) {
            for (const ScriptEntry& script : category.scripts) {
                if (normalise(script.name).find(key) == std::string::npos) continue;
                // Returning here leaves both passes: a stop in an own category also skips the
                // defaults, while the matches gathered so far stay in the result.
                if (!script.user) {
                    result.incomplete = true;
                    return result;
                }
                result.matches.push_back({script.name, category.name, *script.user});
                break;
            }
        }
    }
    return result;
}

}  // namespace quorin::voice
