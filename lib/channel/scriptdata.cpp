/*
 * Reads a script record out of JSON text and writes one back, plain or framed for the channel.
 * Reading tries the cheap way first: valid UTF-8 goes to FlatStringObjectReader, which takes a
 * flat object of strings and gives up at the first thing it does not handle. CreateFromJSON() then
 * empties the record and gives the whole text to ScriptDataSax, whose findings become the error
 * message. Both readers stop after the first complete value and must agree on what a text means.
 * frame() builds on toJSON().
 */
#include "channel/scriptdata.h"

#include <array>
#include <exception>
#include <nlohmann/json.hpp>

#include "channel/framing.h"

namespace quorin {
namespace {

using nlohmann::json;

// Collects the six string members of a top-level object without building a tree, so a
// message of tens of MB is read in one pass with one copy of each field.
class ScriptDataSax : public nlohmann::json_sax<json> {
public:
    explicit ScriptDataSax(ScriptData& out) : m_out(out) {}

    // Null passes no description, which scalar() takes as permission: the member is skipped
    // instead of refused.
    bool null() override { return scalar(nullptr); }
    bool boolean(bool) override { return scalar("a boolean"); }
    bool number_integer(number_integer_t) override { return scalar("a number"); }
    bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
    bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
    // JSON text has no binary values, but the base class declares this pure virtual, so it has to
    // be defined.
    bool binary(binary_t&) override { return scalar("binary data"); }

    bool string(string_t& val) override {
        if (m_depth == 0) return fail("a script from Maya must be a JSON object, not a string");
        // The parser lets its callbacks move the string, which saves a second copy of a long
        // field. A repeated member overwrites, so the last string wins.
        if (m_depth == 1 && m_field) *m_field = std::move(val);
        m_field = nullptr;
        return true;
    }

    bool start_object(std::size_t) override {
        // At depth 0 the object is the record itself; at depth 1 it is the value of a member, let
        // through only if that member is not one of the six.
        if (m_depth == 1 && !checkContainer("an object")) return false;
        ++m_depth;
        return true;
    }
    bool key(string_t& val) override {
        // Only names directly in the record select a field: in {"x":{"name":"a"}} the inner name
        // arrives at depth 2 and is passed over. An unknown name sets m_field to null, so its
        // value is skipped.
        if (m_depth == 1) {
            m_field = fieldNamed(val);
            m_key = val;
        }
        return true;
    }
    bool end_object() override {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override {
        if (m_depth == 0) return fail("a script from Maya must be a JSON object, not an array");
        if (m_depth == 1 && !checkContainer("an array")) return false;
        ++m_depth;
        return true;
    }
    bool end_array() override {
        --m_depth;
        return true;
    }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // Returning false ends the parse without an exception; CreateFromJSON() picks the text up
        // through error().
        if (m_error.empty()) m_error = ex.what();  // names the line and column
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    // A value of another kind in place of one of the six strings is refused rather than
    // silently dropped, so the user learns that the sender is wrong.
    bool scalar(const char* what) {
        if (m_depth == 0) {
            return fail(std::string("a script from Maya must be a JSON object, not ") +
                        (what ? what : "null"));
        }
        // A null gets past this test and stores nothing, so {"name":"a","name":null} keeps "a".
        if (m_depth == 1 && m_field && what)
            return fail("member \"" + m_key + "\" must be a string, not " + what);
        m_field = nullptr;
        return true;
    }
    bool checkContainer(const char* what) {
        if (m_field) return fail("member \"" + m_key + "\" must be a string, not " + what);
        return true;
    }
    // A callback that returns false makes sax_parse() stop and return false, so callers pass this
    // result straight on.
    bool fail(std::string message) {
        m_error = std::move(message);
        return false;
    }
    std::string* fieldNamed(const std::string& k) {
        if (k == "name") return &m_out.name;
        if (k == "icon") return &m_out.icon;
        if (k == "language") return &m_out.language;
        if (k == "command") return &m_out.command;
        if (k == "software") return &m_out.software;
        if (k == "description") return &m_out.description;
        return nullptr;
    }

    ScriptData& m_out;
    std::string* m_field = nullptr;  // the field the next top-level value fills
    std::string m_key;
    // 0 outside the record, 1 directly inside it, more within a nested value.
    int m_depth = 0;
    std::string m_error;
};

// The usual message, read in one quick pass: a flat object whose members are all strings.
// Anything else (another kind of value, a nesting, bad escapes or control characters, text
// that is not JSON) answers nothing, and the full reader above decides, with its messages.
class FlatStringObjectReader {
public:
    explicit FlatStringObjectReader(std::string_view text)
        : m_p(text.data()), m_end(text.data() + text.size()) {}

    // Returns true at the closing brace without looking at what follows it. On false, `out` may
    // already hold some fields, so the caller must reset it before reading again.
    bool read(ScriptData& out) {
        skipSpace();
        if (!take('{')) return false;
        skipSpace();
        if (take('}')) return true;
        std::string key, value;
        for (;;) {
            key.clear();
            if (!readString(key)) return false;
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            if (!readString(value)) return false;
            if (std::string* field = fieldOf(out, key)) *field = std::move(value);
            // readString() appends, and a moved-from string has unspecified contents; an unknown
            // member's value was not moved at all. Without this the next value could start with
            // leftovers.
            value.clear();
            skipSpace();
            if (take('}')) return true;
            if (!take(',')) return false;
            skipSpace();
        }
    }

private:
    // These names must stay the same as in ScriptDataSax::fieldNamed(), or a record would read
    // differently depending on which reader took it.
    static std::string* fieldOf(ScriptData& sd, const std::string& k) {
        if (k == "name") return &sd.name;
        if (k == "icon") return &sd.icon;
        if (k == "language") return &sd.language;
        if (k == "command") return &sd.command;
        if (k == "software") return &sd.software;
        if (k == "description") return &sd.description;
        return nullptr;
    }
    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r')) ++m_p;
    }
    bool take(char c) {
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    // Reads four hex digits, the first being the highest: "00e9" gives 0xE9. A failure may leave
    // m_p past some digits, which does no harm because the whole quick pass is then given up.
    bool hex4(unsigned& v) {
        if (m_end - m_p < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_p++;
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Writes one code point in one to four bytes, six bits in each continuation byte: 0xE9 becomes
    // C3 A9, since 0xE9 >> 6 is 3 and the low six bits are 0x29. Surrogates must be joined or
    // refused before this call.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    bool readString(std::string& out) {
        if (!take('"')) return false;
        for (;;) {
            // Plain text up to the next quote, backslash or control character is appended in one
            // piece. The cast matters where char is signed: bytes of 0x80 and up would otherwise
            // compare as below 0x20.
            const char* run = m_p;
            while (m_p < m_end && *m_p != '"' && *m_p != '\\' &&
                   static_cast<unsigned char>(*m_p) >= 0x20)
                ++m_p;
            out.append(run, std::size_t(m_p - run));
            if (m_p >= m_end || static_cast<unsigned char>(*m_p) < 0x20) return false;
            if (*m_p++ == '"') return true;
            if (m_p >= m_end) return false;
            switch (*m_p++) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a lone low surrogate
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low = 0;
                        if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                            return false;
                        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    const char* m_p;
    const char* m_end;
};

}  // namespace

Result<ScriptData> ScriptData::CreateFromJSON(std::string_view text) {
    ScriptData out;
    // The quick reader copies bytes of 0x80 and up unchecked, so the UTF-8 test has to come first.
    if (isValidUtf8(text) && FlatStringObjectReader(text).read(out)) return out;
    // Drops the fields the quick reader filled before it gave up; otherwise a member that is null
    // in the full pass could keep a stale value.
    out = ScriptData{};
    ScriptDataSax sax(out);
    bool ok = false;
    try {
        // Not strict: the reader stops after the first complete value.
        ok = json::sax_parse(text.begin(), text.end(), &sax, json::input_format_t::json, false);
    } catch (const std::exception& e) {
        return Status::InvalidArgument(std::string("unreadable script from Maya: ") + e.what());
    }
    if (!ok) {
        return Status::InvalidArgument(
            "unreadable script from Maya: " +
            (sax.error().empty() ? std::string("not JSON") : sax.error()));
    }
    return out;
}

std::string ScriptData::toJSON() const {
    nlohmann::ordered_json j;
    j["name"] = name;
    j["icon"] = icon;
    j["language"] = language;
    j["command"] = command;
    j["software"] = software;
    j["description"] = description;
    // No indent gives the compact form, and non-ASCII text is written as it is. The default error
    // handler would throw on invalid UTF-8.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string ScriptData::frame() const {
    const std::string body = toJSON();
    std::string out;
    out.reserve(body.size() + kEndOfScript.size());
    std::size_t from = 0;
    // The marker begins and ends with "_", so two can share one. Going on at `at + 1` rather than
    // past the whole marker finds the second as well. A match can only lie inside a string value,
    // where the escape is legal JSON.
    for (std::size_t at; (at = body.find(kEndOfScript, from)) != std::string::npos; from = at + 1) {
        out.append(body, from, at - from);
        out.append("\\u005f");
    }
    out.append(body, from, std::string::npos);
    // The body ends in "}", which the marker does not contain, so no earlier marker can form
    // across this joint.
    out.append(kEndOfScript);
    return out;
}

}  // namespace quorin
