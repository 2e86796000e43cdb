#pragma once
// Request bodies and query values as JSON, bounded: nesting deeper than a limit is refused
// before anything is built, so that no body can exhaust the stack or the memory of a
// request thread. Pure functions, callable from any thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

// Deep enough for any value the tree takes (32 levels of path and value together) with room
// for a multi-path update's own object level; the tree's own limit is checked afterwards with
// a message that names the path.
inline constexpr std::size_t kMaxJsonNesting = 64;

// The deepest nesting of objects and arrays in `text` (strings skipped), or `limit` + 1 as
// soon as it goes past `limit`. Does not check that `text` is JSON.
std::size_t jsonNesting(std::string_view text, std::size_t limit);

// Parses one JSON value. InvalidArgument names what is wrong: not JSON, nested too deep, or
// (with `uniqueTopKeys`) a key of the outer object given twice, which a multi-path update
// must refuse rather than silently keep the last of.
Result<Value> parseJsonBody(std::string_view text, bool uniqueTopKeys = false,
                            std::size_t maxNesting = kMaxJsonNesting);

// Serialises an answer; text that is not valid UTF-8 (only possible in echoed input) is
// replaced rather than failing the answer.
std::string dumpJson(const Value& v, bool pretty = false);

}  // namespace quorin
