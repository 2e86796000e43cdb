// Paths, key validation and the dialect's key and value orders.

#include "tree/path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorin {

namespace {

// Appends to `keys` rather than replacing them, which lets child() extend a copied path. Empty
// pieces are dropped, so "/users//u1/" yields just "users" and "u1".
void splitInto(std::vector<std::string>& keys, std::string_view text) {
    // At most one key more than there are slashes: one allocation for the keys' places.
    keys.reserve(keys.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')) +
                 1);
    std::size_t i = 0;
    // The bound includes text.size() so that empty text and a closing slash take one last pass,
    // which adds nothing; i then moves past the end and the loop stops.
    while (i <= text.size()) {
        std::size_t j = text.find('/', i);
        if (j == std::string_view::npos) j = text.size();
        if (j > i) keys.emplace_back(text.substr(i, j - i));
        i = j + 1;
    }
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is malformed (overlong forms,
// surrogates and code points above U+10FFFF included).
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    std::size_t n;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a sequence.
        return 0;
    }
    // Must precede the loop below, which reads s[i + k] without a bound of its own.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with cp = 3 and becomes (3 << 6) |
        // 0x29 = 0xE9.
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Indexed by sequence length: the smallest code point that needs n bytes. C0 80 decodes to 0,
    // below kMin[2] = 0x80, and is refused as overlong.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8Sequence(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A key as it appears in an error: control characters escaped, long keys cut.
std::string shown(std::string_view key) {
    // Counts bytes of the key, not of the output. The limit is tested only between sequences, so a
    // character that starts at byte 63 is still copied whole and escapes may make the text longer
    // than 64.
    constexpr std::size_t kShown = 64;
    std::string out;
    std::size_t i = 0;
    for (; i < key.size() && i < kShown;) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c < 0x20 || c == 0x7F) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
            continue;
        }
        // A malformed byte is escaped alone and the scan resumes at the next one, so the message
        // stays valid UTF-8 whatever the key holds: a lone FF shows as "\xff".
        std::size_t n = utf8Sequence(key, i);
        if (n == 0) {
            out += "\\x";
            static constexpr char hex[] = "0123456789abcdef";
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
            continue;
        }
        out.append(key.substr(i, n));
        i += n;
    }
    if (i < key.size()) out += "...";
    return out;
}

std::string shownPath(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) out += "/" + shown(k);
    return out.empty() ? "/" : out;
}

// Why a key is refused, or empty when it is fine.
// The bytes no key may hold: control characters and the path's own punctuation.
constexpr std::array<bool, 256> kForbiddenInKeys = [] {
    // Filled at compile time, one entry per byte value. Bytes from 0x80 up stay false, because
    // whether they are allowed depends on their neighbours; keyProblem leaves them to validUtf8.
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
    t[0x7F] = true;
    for (char c : std::string_view(".#$/[]")) t[static_cast<unsigned char>(c)] = true;
    return t;
}();

// Returns a string literal, which the caller need not free, or nullptr for a good key; callers use
// the pointer itself as the test.
const char* keyProblem(std::string_view key) {
    if (key.empty()) return "keys must not be empty";
    if (key.size() > kMaxKeyBytes) return "keys must be at most 768 bytes";
    unsigned char high = 0;  // any byte past ASCII: then the whole key must be UTF-8
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (kForbiddenInKeys[c]) {
            return "keys must not contain \".\", \"#\", \"$\", \"/\", \"[\", \"]\" or control "
                   "characters";
        }
        high |= c;
    }
    if ((high & 0x80) != 0 && !validUtf8(key)) return "keys must be valid UTF-8";
    return nullptr;
}

// `where` is the path up to and including the bad key; when it is empty, as from validateKey, the
// message names the key alone.
Status keyError(const std::vector<std::string>& where, std::string_view key, const char* why) {
    std::string m = "Invalid key \"" + shown(key) + "\"";
    if (!where.empty()) m += " in path \"" + shownPath(where) + "\"";
    return Status::InvalidArgument(m + ": " + why);
}

// True even when ".sv" has siblings: such an object is then refused by checkServerValue, not
// treated as ordinary children.
bool isServerValue(const Value& v) {
    return v.is_object() && v.contains(".sv");
}

Status checkServerValue(const std::vector<std::string>& at, const Value& v) {
    const Value& sv = v.at(".sv");
    // The order of the tests matters: get_ref and at() throw on the wrong type or a missing key,
    // so each runs only after the check that rules this out. {".sv":"timestamp","x":1} fails on
    // size alone.
    const bool fine =
        v.size() == 1 &&
        ((sv.is_string() && sv.get_ref<const std::string&>() == "timestamp") ||
         (sv.is_object() && sv.size() == 1 && sv.contains("increment") &&
          sv.at("increment").is_number() && std::isfinite(sv.at("increment").get<double>())));
    if (fine) return Status::Ok();
    return Status::InvalidArgument("Invalid server value at \"" + shownPath(at) +
                                   "\": expected {\".sv\":\"timestamp\"} or "
                                   "{\".sv\":{\"increment\":<number>}}");
}

// Walks the value depth first. `at` holds the full path of the current node, starting from the
// path being written, and serves both the error texts and the depth count. Each level pops what it
// pushed before going on to a sibling; after an error nothing reads `at` again.
Status checkValue(std::vector<std::string>& at, const Value& v) {
    // Counts the keys of the written path too, and exactly kMaxDepth is still allowed. Testing
    // before the descent also bounds the recursion.
    if (at.size() > kMaxDepth) {
        return Status::InvalidArgument("Value at \"" + shownPath(at) + "\" is nested deeper than " +
                                       std::to_string(kMaxDepth) + " levels");
    }
    switch (v.type()) {
        case Value::value_t::object: {
            // Must come before the key loop, where keyProblem would refuse ".sv" for its dot.
            if (isServerValue(v)) return checkServerValue(at, v);
            for (const auto& [key, child] : v.items()) {
                if (const char* why = keyProblem(key)) {
                    at.push_back(key);
                    return keyError(at, key, why);
                }
                at.push_back(key);
                Status s = checkValue(at, child);
                at.pop_back();
                if (!s.ok()) return s;
            }
            return Status::Ok();
        }
        case Value::value_t::array: {
            for (std::size_t i = 0; i < v.size(); ++i) {
                // Elements are addressed by index, "0", "1" and so on; these keys are well formed
                // by construction, so keyProblem is not asked.
                at.push_back(std::to_string(i));
                Status s = checkValue(at, v[i]);
                at.pop_back();
                if (!s.ok()) return s;
            }
            return Status::Ok();
        }
        case Value::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            if (s.size() > kMaxStringBytes) {
                return Status::InvalidArgument("String at \"" + shownPath(at) +
                                               "\" is longer than 10 MB (" +
                                               std::to_string(kMaxStringBytes) + " bytes)");
            }
            if (!validUtf8(s)) {
                return Status::InvalidArgument("String at \"" + shownPath(at) +
                                               "\" is not valid UTF-8");
            }
            return Status::Ok();
        }
        // Only floats can be infinite or NaN; integers, booleans and null fall to the default and
        // pass.
        case Value::value_t::number_float:
            if (!std::isfinite(v.get<double>())) {
                return Status::InvalidArgument("Number at \"" + shownPath(at) + "\" is not finite");
            }
            return Status::Ok();
        case Value::value_t::binary:
        case Value::value_t::discarded:
            return Status::InvalidArgument("Value at \"" + shownPath(at) + "\" is not JSON");
        default:
            return Status::Ok();
    }
}

// The number a key stands for when it reads as a 32-bit integer: an optional "-" and digits,
// leading zeros allowed.
std::optional<std::int64_t> integerKey(std::string_view key) {
    std::size_t i = 0;
    bool negative = false;
    if (!key.empty() && key[0] == '-') {
        negative = true;
        i = 1;
    }
    // Catches both the empty key and a lone "-".
    if (i == key.size()) return std::nullopt;
    std::int64_t n = 0;
    for (; i < key.size(); ++i) {
        const char c = key[i];
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
        // Stops before n can overflow 64 bits. 2^31 itself gets through because the sign is
        // applied later: "-2147483648" is in range, while "2147483648" is turned down below.
        if (n > (std::int64_t{1} << 31)) {
            // Keep scanning so that "1x..." is still recognised as a plain string.
            for (++i; i < key.size(); ++i) {
                if (key[i] < '0' || key[i] > '9') return std::nullopt;
            }
            return std::nullopt;
        }
    }
    if (negative) n = -n;
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return n;
}

// The order of kinds: null, false, true, numbers, strings, then objects and arrays. Giving false
// and true ranks of their own spares compareValues a case for them.
int rank(const Value& v) {
    switch (v.type()) {
        case Value::value_t::null:
        case Value::value_t::discarded:
            return 0;
        case Value::value_t::boolean:
            return v.get<bool>() ? 2 : 1;
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float:
            return 3;
        case Value::value_t::string:
            return 4;
        default:
            return 5;
    }
}

template <typename T>
int threeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(const Value& a, const Value& b) {
    if (a.is_number_integer() && b.is_number_integer()) {
        // Integers of the same signedness are compared as they are, exact over all 64 bits. A
        // mixed pair goes on to `wide`, since casting -1 to unsigned would make it the largest
        // value.
        if (a.is_number_unsigned() && b.is_number_unsigned()) {
            return threeWay(a.get<std::uint64_t>(), b.get<std::uint64_t>());
        }
        if (!a.is_number_unsigned() && !b.is_number_unsigned()) {
            return threeWay(a.get<std::int64_t>(), b.get<std::int64_t>());
        }
    }
    // long double holds every int64 and every double exactly on the platforms we build for.
    auto wide = [](const Value& v) -> long double {
        // Unsigned is tested first because is_number_integer() is true for it as well, and reading
        // a value above the int64 maximum as signed would turn it negative.
        if (v.is_number_unsigned()) return static_cast<long double>(v.get<std::uint64_t>());
        if (v.is_number_integer()) return static_cast<long double>(v.get<std::int64_t>());
        return static_cast<long double>(v.get<double>());
    };
    return threeWay(wide(a), wide(b));
}

}  // namespace

// Accepts any text; bad keys are found only by validatePath or validateWrite.
Path Path::parse(std::string_view text) {
    Path p;
    splitInto(p.m_keys, text);
    return p;
}

// The parent of the root is the root, so a loop that climbs must stop on an empty path itself.
Path Path::parent() const {
    if (m_keys.empty()) return {};
    return Path(std::vector<std::string>(m_keys.begin(), m_keys.end() - 1));
}

// `key` may hold several keys: child("a/b") goes down two levels and child("") returns the same
// path.
Path Path::child(std::string_view key) const {
    Path p = *this;
    splitInto(p.m_keys, key);
    return p;
}

// Compares whole keys, so "/users/u1" is no ancestor of "/users/u10" as a text prefix would be.
// The size test keeps the index within `other`.
bool Path::isAncestorOrSame(const Path& other) const {
    if (m_keys.size() > other.m_keys.size()) return false;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] != other.m_keys[i]) return false;
    }
    return true;
}

std::string Path::toString() const {
    if (m_keys.empty()) return "/";
    std::string out;
    for (const auto& k : m_keys) {
        out += '/';
        out += k;
    }
    return out;
}

Status validateKey(std::string_view key) {
    if (const char* why = keyProblem(key)) return keyError({}, key, why);
    return Status::Ok();
}

Status validatePath(const Path& path) {
    const auto& keys = path.keys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (const char* why = keyProblem(keys[i])) {
            // Cut just after the bad key: for a/b.c/d the error shows "/a/b.c".
            const std::vector<std::string> at(keys.begin(), keys.begin() + static_cast<long>(i) + 1);
            return keyError(at, keys[i], why);
        }
    }
    if (path.depth() > kMaxDepth) {
        return Status::InvalidArgument("Path \"" + shownPath(path.keys()) + "\" is deeper than " +
                                       std::to_string(kMaxDepth) + " levels");
    }
    return Status::Ok();
}

// The path is checked first, then its keys seed `at`, so the value's nesting adds to the path's
// depth: at a path of kMaxDepth keys a plain string passes, but an object with an ordinary child
// does not.
Status validateWrite(const Path& path, const Value& value) {
    Status s = validatePath(path);
    if (!s.ok()) return s;
    std::vector<std::string> at = path.keys();
    return checkValue(at, value);
}

// Integer keys come first by value, then the others by bytes: "2", "10", "a". Keys of equal value
// are split by length and then bytes, "7" before "07", so two different keys never tie, which a
// sorted container needs.
bool keyLess(std::string_view a, std::string_view b) {
    const auto ia = integerKey(a);
    const auto ib = integerKey(b);
    if (ia && ib) {
        if (*ia != *ib) return *ia < *ib;
        if (a.size() != b.size()) return a.size() < b.size();
        return a < b;
    }
    if (ia) return true;
    if (ib) return false;
    return a < b;
}

// Returns -1, 0 or 1. Two objects or arrays give 0 whatever they contain, so an ordering by value
// needs a second criterion, such as keyLess, to separate ties.
int compareValues(const Value& a, const Value& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
        case 3:
            return compareNumbers(a, b);
        case 4: {
            // compare() orders by unsigned bytes, which for valid UTF-8 is code point order; its
            // result may be any int, so the next line reduces it to the sign.
            const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        default:
            return 0;
    }
}

}  // namespace quorin
