#pragma once
// Byte encodings that let SQLite order the tree with plain BLOB comparisons (memcmp):
//
// - A path is the concatenation of its encoded keys, each followed by 0x01; the root is the
//   empty string. A key that reads as a 32-bit integer is 0x02, eight hex digits of the
//   number plus 2^31, three hex digits of its length, then the key; any other key is 0x03 and
//   the key. So encoded paths sort in the dialect's key order, level by level, and the
//   subtree of a node is exactly the range [enc(node), enc(node) + 0x04).
// - A sort value is a rank byte (null 0x10, false 0x20, true 0x21, number 0x30, string 0x40,
//   object 0x50) followed, for numbers, by the order-preserving bytes of the double and of the
//   int64 remainder that the double could not hold, and for strings by their UTF-8 bytes.
//
// Keys reaching here are validated: they never hold bytes below 0x20.

#include <string>
#include <string_view>
#include <vector>

#include "tree/path.h"
#include "tree/value.h"

namespace quorin::store {

inline constexpr char kKeyEnd = '\x01';
inline constexpr char kIntKey = '\x02';
inline constexpr char kTextKey = '\x03';
inline constexpr char kRangeEnd = '\x04';

void appendKey(std::string& out, std::string_view key);
std::string encodePath(const Path& path);
std::string encodeKeys(const std::vector<std::string>& keys, std::size_t from, std::size_t to);
// The upper bound (exclusive) of the subtree range of an encoded path.
inline std::string subtreeEnd(std::string_view encoded) {
    std::string s(encoded);
    s += kRangeEnd;
    return s;
}

// Splits an encoded path (or its tail from a key boundary) into views of its keys.
bool splitKeys(std::string_view encoded, std::vector<std::string_view>& keys);
// The length of the first encoded key of `encoded`, terminator included; 0 when malformed.
std::size_t firstKeyLength(std::string_view encoded);

void appendSortValue(std::string& out, const Value& v);
std::string sortValue(const Value& v);
inline std::string sortNull() {
    return std::string(1, '\x10');
}
inline std::string sortObject() {
    return std::string(1, '\x50');
}

}  // namespace quorin::store
