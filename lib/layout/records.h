#pragma once
// The writes of the library as multi-path updates at the root, paths in the order readers and
// tests rely on: saving and replacing a script, a new category's placeholder, a move's copy,
// the removals of a deletion, the copy of the default set into an account, and the
// maintainers' scripts of the default set and the maker's set. Pure functions, callable from
// any thread; names are checked by the callers.

#include <string>
#include <string_view>
#include <vector>

#include "tree/snapshot.h"
#include "tree/value.h"

namespace quorin {

// Appends `base` + `name` + "/" = `value`: one field of a record whose update key `base` ends
// in "/".
void appendField(UpdateMap& m, const std::string& base, const char* name, Value value);

// What describes a script, as the add-script panel or a maintainer's form gives it.
struct ScriptFields {
    std::string type = "python";  // the language
    std::string description;
    std::string icon;  // Base64 PNG text
    std::string documentation;
    std::string video;
    std::string software = "Autodesk Maya";
    bool isPublic = false;
    std::string command;
};

// A new own script: both halves with every field, counters 0 and no tags.
UpdateMap addScriptUpdate(const std::string& uid, const std::string& category,
                          const std::string& name, const ScriptFields& f);
// An own script saved over one of the same name: the fields the user gives, while clicks,
// publicClicks, tags and keywords keep their stored values.
UpdateMap replaceScriptUpdate(const std::string& uid, const std::string& category,
                              const std::string& name, const ScriptFields& f);
// The hidden script that makes a category exist: lists leave it out, and a category whose
// last visible script is deleted stays.
inline constexpr std::string_view kPlaceholderScript = "TestScriptVelmora";
// Appends the placeholder script of `category` in both halves of the user's own scripts.
void appendPlaceholderScript(UpdateMap& m, const std::string& uid, const std::string& category);
// A new own category: its hidden placeholder script in both halves.
UpdateMap newCategoryUpdate(const std::string& uid, const std::string& category);
// A move's copy of one half: the node read from the source written whole under the target.
UpdateMap moveCopyUpdate(const std::string& uid, std::string_view half, const std::string& target,
                         const Snapshot& source);

// What a deletion removes, in order: a category from smallData, largeData, largeDefault,
// smallDefault; a script of a category from smallData, largeData, smallDefault, largeDefault.
std::vector<std::string> categoryRemovals(const std::string& uid, const std::string& category);
std::vector<std::string> scriptRemovals(const std::string& uid, const std::string& category,
                                        const std::string& name);

// The copy of one half of the default set into an account: every script `S` of every
// category `C` of `defaultHalf` (the snapshot of defaultScripts/smallData or .../largeData)
// goes whole to "/scripts/<uid>/<half>/C/S", in snapshot order.
UpdateMap defaultSetCopy(const Snapshot& defaultHalf, const std::string& uid,
                         std::string_view half);

// A script of the shared default set ("locked", in `category`).
UpdateMap defaultScriptUpdate(const std::string& category, const std::string& name,
                              const ScriptFields& f);
// A script of the maker's set.
UpdateMap primesetScriptUpdate(const std::string& name, const ScriptFields& f);
// The ready sample of the maker's set.
inline constexpr std::string_view kSamplePrimesetName = "Jolter";
ScriptFields samplePrimesetScript();

}  // namespace quorin
