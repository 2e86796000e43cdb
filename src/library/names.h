#pragma once
// Script and category names become keys of the tree verbatim (no trimming, case-sensitive).
// A name the store refuses as a key, or one holding "/", which would split the path into
// deeper keys, is refused here with a message for the user before anything is written: the
// message names the characters of the name that cannot be kept, and why.
// Pure functions, callable from any thread.

#include <string_view>

#include "tree/status.h"

namespace quorin {

enum class NameKind { Script, Category };

// Ok for a name that can be stored as one key. An empty name is InvalidArgument too; the
// editing operations treat it as "nothing to do" before they ask here.
Status checkName(NameKind kind, std::string_view name);

}  // namespace quorin
