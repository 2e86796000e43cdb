/*
 * Scans the text for its nesting depth first, then hands it to the parser and, on request, listens
 * to the parser's key events for repeats. The parser is called with exceptions off, so bad input
 * comes back as a discarded value and leaves here as a status.
 */
#include "server/jsonbody.h"

#include <unordered_set>

namespace quorin {

std::size_t jsonNesting(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '{':
            case '[':
                // Taking "[[1],[2]]", depth runs 1, 2, 1, 2, 1, 0 and the answer is 2; with a
                // limit of 1 the second bracket already returns 2.
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) return limit + 1;
                }
                break;
            case '}':
            case ']':
                // A stray closing bracket must not wrap the unsigned depth around; the parser
                // refuses such text afterwards.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

Result<Value> parseJsonBody(std::string_view text, bool uniqueTopKeys, std::size_t maxNesting) {
    if (jsonNesting(text, maxNesting) > maxNesting) {
        return Status::InvalidArgument("Invalid data; JSON is nested deeper than " +
                                       std::to_string(maxNesting) + " levels");
    }
    static const std::string notJson = "Invalid data; couldn't parse JSON object, array, or value.";
    if (!uniqueTopKeys) {
        Value v = Value::parse(text, nullptr, false);
        if (v.is_discarded()) return Status::InvalidArgument(notJson);
        return v;
    }
    std::unordered_set<std::string> seen;
    std::string twice;
    Value v = Value::parse(
        text,
        [&](int depth, Value::parse_event_t event, Value& parsed) {
            // Keys of the outer object arrive at depth 1, deeper ones at 2 or more, so
            // {"a":1,"b":{"a":2}} passes.
            if (event == Value::parse_event_t::key && depth == 1 && twice.empty()) {
                const auto& k = parsed.get_ref<const std::string&>();
                if (!seen.insert(k).second) twice = k;
            }
            // True keeps the value: the callback watches and filters nothing.
            return true;
        },
        false);
    if (v.is_discarded()) return Status::InvalidArgument(notJson);
    if (!twice.empty()) {
        return Status::InvalidArgument("Invalid data; the key \"" + twice + "\" is given twice");
    }
    return v;
}

std::string dumpJson(const Value& v, bool pretty) {
    // An indent of -1 gives one line without raw line breaks, which the event text in streams.cpp
    // relies on.
    return v.dump(pretty ? 2 : -1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace quorin
