#pragma once
// The library as the browser sees it: the user's categories (smallData) and the copy of the
// default set (smallDefault) merged into one list of category names and one list of scripts
// per category, the script count of a library, and the text a maintainer's announcement uses
// to name one tool of the default set. Pure functions over Snapshots, callable from any
// thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/records.h"
#include "tree/snapshot.h"

namespace quorin {

// The maker's category name, which the user cannot take for a category of their own.
inline constexpr std::string_view kMakerCategory = "Velmora";

// Every user category in its order, then every default category not listed yet: a name held
// by both halves is listed once, at its place among the user's categories.
std::vector<std::string> categoryNames(const std::vector<Snapshot>& user,
                                       const std::vector<Snapshot>& defaults);

// The scripts of category `cat` (exact, case-sensitive match): the user category's scripts in
// order, then the default category's. A script key held by both is listed once, with the
// user's record. The placeholder stays in (the list step skips it).
std::vector<Snapshot> scriptsOf(const std::vector<Snapshot>& user,
                                const std::vector<Snapshot>& defaults, std::string_view cat);

// Whether a script of a category table is shown as a row.
inline bool listedScript(const Snapshot& script) {
    return script.key() != kPlaceholderScript;
}

// Whether `name` is one of the categories (keys of `categories`), exact match.
bool hasCategory(const std::vector<Snapshot>& categories, std::string_view name);
// The scripts of category `name` in `categories`; empty when there is no such category.
std::vector<Snapshot> categoryScripts(const std::vector<Snapshot>& categories,
                                      std::string_view name);

// The user's script count from the snapshot of scripts/<uid>/smallData: all scripts of all
// categories minus one placeholder per category. A category without a placeholder (made by a
// move into a category of the default copy) therefore counts one lower.
int scriptCount(const Snapshot& smallData);

// One tool of the default set named by an announcement: "<category>/<script>"; further parts
// are ignored. A text without "/", or with an empty category or script, names nothing.
struct ToolName {
    std::string category;
    std::string script;
};
std::optional<ToolName> parseToolName(std::string_view text);

}  // namespace quorin
