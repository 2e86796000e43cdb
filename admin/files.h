#pragma once
// The files quorin-admin reads and writes, and the JSON in them: whole files read at once,
// files written whole or not at all, JSON parse errors with their line and column. Plain
// functions, callable from any thread.

#include <filesystem>
#include <string>
#include <string_view>

#include "tree/status.h"
#include "tree/value.h"

namespace quorin::admin {

// The bytes of `file`; the error names the file and why it cannot be read.
Result<std::string> readFile(const std::filesystem::path& file);

// Writes `text` to a temporary file beside `file` (owner-only permissions, since a backup
// holds e-mail addresses), flushes it to the disk and renames it over `file`: a reader sees
// the old file or the whole new one, never a part.
Status writeFileAtomically(const std::filesystem::path& file, std::string_view text);

// Parses JSON; the error says where: "line 3, column 7: ...". With `comments`, /* */ and //
// comments are taken, as in rules files.
Result<Value> parseJson(std::string_view text, bool comments = false);

// What a tree holds at the top, for people: "users 3, scripts 3, defaultScripts 2" (the
// number of children of each top-level node; a leaf is "value"), or "nothing".
std::string treeSummary(const Value& tree);

// The name of a JSON value's kind: "an object", "an array", "a string", ...
std::string kindOf(const Value& v);

}  // namespace quorin::admin
