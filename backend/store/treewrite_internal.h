#pragma once
// What every tree engine shares (treewrite.cpp): the checks and normal form of a write,
// server values arithmetic, key ranges of key-ordered queries and the index rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/encoding_internal.h"
#include "tree/path.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin::store {

// Lower and upper bounds for sort values: every sort value starts with a rank byte in
// [0x10, 0x50].
inline const std::string kSortMin;
inline const std::string kSortMax(1, '\xFF');

// The first possible byte of a child's key: a scan of children starts here so that the
// node's own leaf row (when it is a leaf) is left out.
constexpr char kFirstChild = '\x02';

struct Rule {
    std::int64_t id = 0;
    std::vector<std::string> pattern;
    std::vector<std::string> child;  // empty when the children are indexed by their value
    std::string childName;           // as the rules spell it: "score", "a/b" or ".value"
    std::string patternText;

    bool matches(const std::vector<std::string>& keys, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) {
            if (!pattern[i].starts_with('$') && pattern[i] != keys[i]) return false;
        }
        return true;
    }
};

std::string encodedKey(std::string_view key);
// Arrays become objects keyed by index, nulls and empty objects go; a value that is left
// empty becomes null. What is stored is exactly the normalised value.
void normalise(Value& v);
// The node of `v` at `keys` (relative, from `from`), or null when there is none.
const Value* descend(const Value& v, const std::vector<std::string>& keys, std::size_t from);
// The sort value of a node (null when there is none).
std::string sortOfNode(const Value* v);
// A rule's child as the rules spell it: "score", "a/b" or ".value".
std::string childNameOf(const std::string& child);
std::int64_t systemClock();
// a + b as the dialect's increment gives it: integers stay integers while they fit.
Value addNumbers(const Value& a, const Value& b);
// The dialect's error for an ordered query no index covers.
std::string indexError(const std::string& child, const Path& path);
// The encoded range [lo, hi) of the children of `base` that a key-ordered query's bounds
// (startAt/endAt, or equalTo for both) select; the bounds must be valid keys.
Status keyRange(const std::string& base, const std::optional<Value>& start,
                const std::optional<Value>& end, std::string& lo, std::string& hi);
// Walks the children of `base` that a key-ordered query selects, first to last (or last to
// first with `last`), at most `limit` of them (-1: all), one engine call each:
// `edge(lo, hi, last)` answers the first (or last) child key in [lo, hi) as a Result holding
// the encoded key, empty when there is none. `visit(child, key)` gets each child's encoded path
// and its key and returns false to stop.
template <class Edge, class Visit>
Status walkKeyOrder(const std::string& base, const std::optional<Value>& start,
                    const std::optional<Value>& end, bool last, std::int64_t limit, Edge&& edge,
                    Visit&& visit) {
    std::string lo, hi;
    if (Status s = keyRange(base, start, end, lo, hi); !s.ok()) return s;
    std::vector<std::string_view> keys;
    for (std::int64_t n = 0; lo < hi && (limit < 0 || n < limit); ++n) {
        auto k = edge(lo, hi, last);
        if (!k.ok()) return k.status();
        if (k->empty()) break;
        const std::string child = base + *k;
        if (last) {
            hi = child;
        } else {
            lo = subtreeEnd(child);
        }
        if (!splitKeys(*k, keys) || keys.size() != 1) continue;
        if (!visit(child, keys.front())) break;
    }
    return Status::Ok();
}
// Every path and value valid, and no path given twice or below another of the same write.
Status checkWrites(const std::vector<std::pair<Path, Value>>& writes);

}  // namespace quorin::store
