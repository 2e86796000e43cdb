/*
 * Merges the user's categories with the default ones so that, for a key held by both, the user's
 * record wins. Both merging functions walk the user's half before the defaults and let a set of
 * seen keys drop the later duplicate. Lookups by category go through one linear search for the
 * exact key, while the count and the name parser work on their argument alone. The results are new
 * lists, so the tables passed in keep their order and content.
 */
#include "src/library/catalog.h"

#include <algorithm>
#include <unordered_set>

namespace quorin {

namespace {

const Snapshot* findCategory(const std::vector<Snapshot>& categories, std::string_view name) {
    for (const Snapshot& c : categories)
        if (c.key() == name) return &c;
    return nullptr;
}

}  // namespace

std::vector<std::string> categoryNames(const std::vector<Snapshot>& user,
                                       const std::vector<Snapshot>& defaults) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const auto* half : {&user, &defaults})
        for (const Snapshot& c : *half)
            if (seen.insert(c.key()).second) names.push_back(c.key());
    return names;
}

std::vector<Snapshot> scriptsOf(const std::vector<Snapshot>& user,
                                const std::vector<Snapshot>& defaults, std::string_view cat) {
    std::vector<Snapshot> scripts;
    std::unordered_set<std::string> seen;
    for (const auto* half : {&user, &defaults}) {
        const Snapshot* c = findCategory(*half, cat);
        if (!c) continue;
        // The key enters the set before the record is moved out, so it is not read from a
        // moved-from snapshot.
        for (Snapshot& s : c->children())
            if (seen.insert(s.key()).second) scripts.push_back(std::move(s));
    }
    return scripts;
}

bool hasCategory(const std::vector<Snapshot>& categories, std::string_view name) {
    return findCategory(categories, name) != nullptr;
}

std::vector<Snapshot> categoryScripts(const std::vector<Snapshot>& categories,
                                      std::string_view name) {
    const Snapshot* c = findCategory(categories, name);
    return c ? c->children() : std::vector<Snapshot>{};
}

int scriptCount(const Snapshot& smallData) {
    int scripts = 0;
    int categories = 0;
    for (const Snapshot& c : smallData.children()) {
        ++categories;
        scripts += static_cast<int>(c.childrenCount());
    }
    // Two categories with 4 and 1 children give 5 - 2 = 3; an empty library gives 0.
    return scripts - categories;
}

std::optional<ToolName> parseToolName(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(slash + 1);
    // "Rigging/Mirror/x" leaves "Mirror/x", cut here to "Mirror". Without a second slash find
    // gives npos and min keeps the whole rest.
    rest = rest.substr(0, std::min(rest.size(), rest.find('/')));
    ToolName t{std::string(text.substr(0, slash)), std::string(rest)};
    if (t.category.empty() || t.script.empty()) return std::nullopt;
    return t;
}

}  // namespace quorin
