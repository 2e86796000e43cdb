// Order-preserving byte encodings of paths and sort values.

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "store/encoding_internal.h"

namespace quorin::store {

namespace {

// Turns paths and JSON values into byte strings whose memcmp order is the order the tree is read
// in, and cuts encoded paths back into keys. encodePath goes through encodeKeys to appendKey,
// which lets integerKey choose between the two key forms; splitKeys undoes this, stepping with
// firstKeyLength. appendSortValue writes a rank byte and, for numbers, two big-endian words made
// by orderedDouble and orderedInt. Writer and readers must agree on the 12 bytes before an integer
// key, so a change to that prefix has to be made in all three places.
constexpr char kHex[] = "0123456789ABCDEF";

// The number a key stands for when it reads as a 32-bit integer ("-" and digits, leading
// zeros allowed), as the dialect's key order sees it.
bool integerKey(std::string_view key, std::int64_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (!key.empty() && key[0] == '-') {
        negative = true;
        i = 1;
    }
    // An empty key and a lone "-" have no digits, so they are text.
    if (i == key.size()) return false;
    std::int64_t n = 0;
    bool big = false;
    for (; i < key.size(); ++i) {
        const char c = key[i];
        if (c < '0' || c > '9') return false;
        // Past 2^31 the sum stops growing, so a long run of digits cannot overflow it. 2^31 itself
        // still passes, because "-2147483648" is in range; the check below refuses it without the
        // sign.
        if (!big) {
            n = n * 10 + (c - '0');
            big = n > (std::int64_t{1} << 31);
        }
    }
    if (big) return false;
    if (negative) n = -n;
    if (n < std::numeric_limits<std::int32_t>::min() ||
        n > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = n;
    return true;
}

// The most significant byte comes first, so memcmp orders the words as unsigned numbers.
void appendBigEndian(std::string& out, std::uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

std::uint64_t orderedDouble(double d) {
    if (d == 0) d = 0;  // -0.0 and 0.0 are the same number
    const auto bits = std::bit_cast<std::uint64_t>(d);
    // Negative numbers are inverted whole, so that a larger magnitude sorts lower; the others only
    // gain the top bit. -2.0 begins 3FFF, -1.0 begins 400F and 1.0 begins BFF0.
    return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
}

std::uint64_t orderedInt(std::int64_t v) {
    return static_cast<std::uint64_t>(v) ^ 0x8000000000000000ull;
}

}  // namespace

// "7" becomes 0x02, "80000007", "001", "7", 0x01; "-1" has "7FFFFFFF" there and sorts before it.
// The length orders keys of equal number: "7" comes before "07".
void appendKey(std::string& out, std::string_view key) {
    std::int64_t n;
    if (integerKey(key, n)) {
        const auto biased = static_cast<std::uint64_t>(n + (std::int64_t{1} << 31));
        out += kIntKey;
        for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(biased >> shift) & 15];
        // Keys are at most 768 bytes: three hex digits hold the length.
        const std::size_t len = key.size() > 0xFFF ? 0xFFF : key.size();
        for (int shift = 8; shift >= 0; shift -= 4) out += kHex[(len >> shift) & 15];
    } else {
        out += kTextKey;
    }
    out.append(key);
    out += kKeyEnd;
}

std::string encodePath(const Path& path) {
    return encodeKeys(path.keys(), 0, path.keys().size());
}

std::string encodeKeys(const std::vector<std::string>& keys, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) appendKey(out, keys[i]);
    return out;
}

std::size_t firstKeyLength(std::string_view encoded) {
    if (encoded.empty()) return 0;
    std::size_t start;
    if (encoded[0] == kIntKey) {
        start = 12;
    } else if (encoded[0] == kTextKey) {
        start = 1;
    } else {
        return 0;
    }
    if (start > encoded.size()) return 0;
    const std::size_t end = encoded.find(kKeyEnd, start);
    return end == std::string_view::npos ? 0 : end + 1;
}

bool splitKeys(std::string_view encoded, std::vector<std::string_view>& keys) {
    keys.clear();
    while (!encoded.empty()) {
        const std::size_t n = firstKeyLength(encoded);
        if (n == 0) return false;
        const std::size_t start = encoded[0] == kIntKey ? 12 : 1;
        // The views point into the caller's bytes and live no longer than they do. For "7" n is
        // 14, which leaves 14 - 1 - 12 = 1 byte of key.
        keys.push_back(encoded.substr(start, n - 1 - start));
        encoded.remove_prefix(n);
    }
    return true;
}

void appendSortValue(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::value_t::boolean:
            out += v.get<bool>() ? '\x21' : '\x20';
            return;
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float: {
            out += '\x30';
            std::int64_t remainder = 0;
            double d;
            if (v.is_number_float()) {
                d = v.get<double>();
            } else {
                // The double nearest the integer, then what it missed: (d, remainder) orders
                // exactly as the integer does. long double holds both sides exactly.
                const long double exact = v.is_number_unsigned()
                                              ? static_cast<long double>(v.get<std::uint64_t>())
                                              : static_cast<long double>(v.get<std::int64_t>());
                d = static_cast<double>(exact);
                // 2^53 + 1 rounds to 2^53 and leaves 1, so it sorts just after 2^53. A float
                // leaves 0, so 1 and 1.0 get the same bytes.
                remainder = static_cast<std::int64_t>(exact - static_cast<long double>(d));
            }
            appendBigEndian(out, orderedDouble(d));
            appendBigEndian(out, orderedInt(remainder));
            return;
        }
        case Value::value_t::string:
            out += '\x40';
            // No terminator is needed, as the text ends the sort value: "a" sorts before "ab" as a
            // prefix of it.
            out += v.get_ref<const std::string&>();
            return;
        case Value::value_t::object:
        case Value::value_t::array:
            out += '\x50';
            return;
        default:
            out += '\x10';
            return;
    }
}

std::string sortValue(const Value& v) {
    std::string out;
    appendSortValue(out, v);
    return out;
}

}  // namespace quorin::store
