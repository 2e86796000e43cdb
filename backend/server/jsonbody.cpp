/*
 * Turns request text into a Value and a Value back into text. On the way in, parseJsonBody has
 * jsonNesting scan the raw characters first, and only text within the limit is handed to the
 * library's parser. On the way out, dumpJson either leaves the whole value to the library, for
 * indented text, or walks it with appendCompact, which falls back on the library for single values
 * it doesn't write itself. Nothing is kept between calls except one constant message.
 */
#include "server/jsonbody.h"

#include <charconv>
#include <cstdint>
#include <unordered_set>

namespace quorin {

std::size_t jsonNesting(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // An escape covers just the next character. In "a\"[" the quote after the backslash
            // doesn't end the string, so the bracket isn't counted; in "\\" the first backslash
            // uses up the second and the last quote does end it.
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
                // With a limit of 2, "[[[" returns 3 at the third bracket and the rest is never
                // read. "[[],[]]" gives 2, because closing brackets lower depth but not deepest.
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) return limit + 1;
                }
                break;
            case '}':
            case ']':
                // The text is unchecked, so a closing bracket may come without an opening one; the
                // unsigned depth would then wrap round below zero.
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
        // The last argument turns exceptions off: malformed text comes back as a discarded value,
        // which is made into a Status here.
        Value v = Value::parse(text, nullptr, false);
        if (v.is_discarded()) return Status::InvalidArgument(notJson);
        return v;
    }
    // The finished object holds each key once, so a repeat can't be found in it afterwards; keys
    // are watched while the parser reads them.
    std::unordered_set<std::string> seen;
    std::string twice;
    Value v = Value::parse(
        text,
        [&](int depth, Value::parse_event_t event, Value& parsed) {
            // Keys of the outermost object arrive at depth 1. In {"a":{"a":1}} the inner key
            // arrives at depth 2, so it isn't taken for a repeat, and neither are keys of objects
            // inside an outer array.
            if (event == Value::parse_event_t::key && depth == 1 && twice.empty()) {
                const auto& k = parsed.get_ref<const std::string&>();
                if (!seen.insert(k).second) twice = k;
            }
            // False would drop the part just parsed from the result.
            return true;
        },
        false);
    if (v.is_discarded()) return Status::InvalidArgument(notJson);
    if (!twice.empty()) {
        return Status::InvalidArgument("Invalid data; the key \"" + twice + "\" is given twice");
    }
    return v;
}

namespace {

// The text of one value exactly as the JSON library writes it (no ASCII escaping, invalid UTF-8
// replaced).
void appendByLibrary(std::string& out, const Value& v) {
    out += v.dump(-1, ' ', false, Value::error_handler_t::replace);
}

// Strings of plain ASCII with nothing to escape are copied as they are; any other string is
// written by the library, so that escapes and replacements stay its own.
bool plainString(const std::string& s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 0x80 up belong to multi-byte UTF-8 or are invalid, and telling which is left
        // to the library.
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
}

// The compact text, written in one pass into `out`: the library's dump builds a serializer
// and an output adapter for every call and writes a character at a time.
void appendCompact(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                const std::string& key = it.key();
                if (!first) out += ',';
                first = false;
                if (plainString(key)) {
                    out += '"';
                    out += key;
                    out += '"';
                } else {
                    // The library adds the quotes itself when it writes a string Value, so none
                    // are added here.
                    appendByLibrary(out, Value(key));
                }
                out += ':';
                appendCompact(out, it.value());
            }
            out += '}';
            return;
        }
        case Value::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& child : v) {
                if (!first) out += ',';
                first = false;
                appendCompact(out, child);
            }
            out += ']';
            return;
        }
        case Value::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            if (!plainString(s)) return appendByLibrary(out, v);
            out += '"';
            out += s;
            out += '"';
            return;
        }
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned: {
            // The longest 64-bit integers take 20 characters: 20 digits unsigned, or a minus sign
            // and 19 digits. to_chars therefore can't run out of room, and as it writes no
            // terminating zero, the text is taken up to the returned end.
            char digits[24];
            const auto end =
                v.is_number_unsigned()
                    ? std::to_chars(digits, digits + sizeof digits, v.get<std::uint64_t>()).ptr
                    : std::to_chars(digits, digits + sizeof digits, v.get<std::int64_t>()).ptr;
            out.append(digits, end);
            return;
        }
        case Value::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        case Value::value_t::null:
            out += "null";
            return;
        default:  // floats (the library's shortest form), binary, discarded
            return appendByLibrary(out, v);
    }
}

}  // namespace

std::string dumpJson(const Value& v, bool pretty) {
    if (pretty) return v.dump(2, ' ', false, Value::error_handler_t::replace);
    std::string out;
    appendCompact(out, v);
    return out;
}

}  // namespace quorin
