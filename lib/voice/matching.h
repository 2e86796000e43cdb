#pragma once
// Matching a spoken or typed phrase against the names of an artist's scripts. A phrase and a
// name are compared after normalisation (every U+0020 space removed, then lower case); a name
// matches when it contains the phrase. Pure functions, callable from any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::voice {

// Removes every U+0020 space (tabs and other white space stay), then lowers ASCII letters.
// Bytes of other characters are kept as they are, so UTF-8 stays valid.
std::string normalise(std::string_view text);

struct ScriptEntry {
    std::string name;
    // The record's "user" member ("locked" for a default script, "custom" otherwise); none when
    // the record has no such member.
    std::optional<std::string> user;
};

struct Category {
    std::string name;
    std::vector<ScriptEntry> scripts;  // in the table's order
};

struct Match {
    std::string script;
    std::string category;
    std::string user;
    bool operator==(const Match&) const = default;
};

struct MatchResult {
    std::vector<Match> matches;  // in the order they are to run
    // A matching script had no "user" member: the search ended there. The matches before it
    // still run, and the search does not count as "nothing found".
    bool incomplete = false;
};

// The two passes: first the artist's own categories, then the default categories, each in its
// table's order; in each category the first script whose normalised name contains the
// normalised phrase is its one match. An empty phrase finds nothing.
MatchResult findMatches(std::string_view phrase, const std::vector<Category>& own,
                        const std::vector<Category>& defaults);

}  // namespace quorin::voice
