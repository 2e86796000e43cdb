/*
 * Decides whether a name can be a key, in two passes: a scan of its own that gathers every
 * forbidden character, then validateKey() for whatever else the store refuses. Either failure
 * comes back as InvalidArgument with a sentence meant for the user.
 */
#include "src/library/names.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tree/path.h"

namespace quorin {

Status checkName(NameKind kind, std::string_view name) {
    const char* what = kind == NameKind::Script ? "script" : "category";
    if (name.empty()) return Status::InvalidArgument(std::string("The ") + what + " needs a name.");
    // The characters a key cannot hold, each named once in the order the name has them.
    std::vector<std::string> found;
    bool control = false;
    for (const char ch : name) {
        // Where char is signed, UTF-8 bytes above 0x7F are negative and would pass as control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            control = true;
        } else if (std::string_view(".#$/[]").find(ch) != std::string_view::npos) {
            const std::string quoted = std::string("\"") + ch + "\"";
            if (std::find(found.begin(), found.end(), quoted) == found.end())
                found.push_back(quoted);
        }
    }
    if (control) found.emplace_back("control characters (such as a tab or a line break)");
    if (!found.empty()) {
        std::string list = found.front();
        // Three entries read as "." , "#" or "$": a comma between entries, "or" before the last.
        for (std::size_t i = 1; i < found.size(); ++i)
            list += (i + 1 == found.size() ? " or " : ", ") + found[i];
        // The singular wording needs exactly one entry that is not the control characters, whose
        // phrase is plural even alone.
        return Status::InvalidArgument(
            std::string("A ") + what + " name cannot contain " + list +
            ": the library keeps each name as one part of a path, where " +
            (found.size() == 1 && !control ? "it has" : "they have") +
            " a meaning of " + (found.size() == 1 && !control ? "its" : "their") +
            " own. Please choose another name.");
    }
    const Status key = validateKey(name);
    if (key.ok()) return key;
    // The store's reason, without its quoting of the key: "keys must be ...".
    const std::string& m = key.message();
    // Keeps what follows the last ": " and drops a leading "keys ", so "keys must be short" would
    // end as "A script name must be short."
    const auto colon = m.rfind(": ");
    std::string why = colon == std::string::npos ? m : m.substr(colon + 2);
    if (why.rfind("keys ", 0) == 0) why = why.substr(5);
    return Status::InvalidArgument(std::string("A ") + what + " name " + why +
                                   ". Please choose another name.");
}

}  // namespace quorin
