// What every tree engine shares: the checks and normal form of a write, server values
// arithmetic, key ranges of key-ordered queries and the index rules.

#include "store/treewrite_internal.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace quorin::store {


std::string encodedKey(std::string_view key) {
    std::string out;
    appendKey(out, key);
    return out;
}

// Arrays become objects keyed by index, nulls and empty objects go; a value that is left
// empty becomes null. What is stored is exactly the normalised value.
void normalise(Value& v) {
    if (v.is_array()) {
        Value o = Value::object();
        for (std::size_t i = 0; i < v.size(); ++i) {
            Value e = std::move(v[i]);
            normalise(e);
            if (!e.is_null()) o[std::to_string(i)] = std::move(e);
        }
        v = o.empty() ? Value() : std::move(o);
        return;
    }
    if (!v.is_object()) return;
    for (auto it = v.begin(); it != v.end();) {
        normalise(it.value());
        if (it.value().is_null()) {
            it = v.erase(it);
        } else {
            ++it;
        }
    }
    if (v.empty()) v = Value();
}

// The node of `v` at `keys` (relative), or null when there is none.
const Value* descend(const Value& v, const std::vector<std::string>& keys, std::size_t from) {
    const Value* at = &v;
    for (std::size_t i = from; i < keys.size(); ++i) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(keys[i]);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

std::string sortOfNode(const Value* v) {
    if (!v || v->is_null()) return sortNull();
    return sortValue(*v);
}


std::string childNameOf(const std::string& child) {
    if (child == ".value") return child;
    std::string out;
    const Path path = Path::parse(child);
    for (const auto& k : path.keys()) {
        if (!out.empty()) out += '/';
        out += k;
    }
    return out;
}

std::int64_t systemClock() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// a + b as the dialect's increment gives it: integers stay integers while they fit.
Value addNumbers(const Value& a, const Value& b) {
    if (a.is_number_integer() && b.is_number_integer()) {
        const bool au = a.is_number_unsigned(), bu = b.is_number_unsigned();
        const bool fitA =
            !au || a.get<std::uint64_t>() <=
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        const bool fitB =
            !bu || b.get<std::uint64_t>() <=
                       static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        std::int64_t sum;
        if (fitA && fitB &&
            !__builtin_add_overflow(a.get<std::int64_t>(), b.get<std::int64_t>(), &sum)) {
            return Value(sum);
        }
    }
    return Value(a.get<double>() + b.get<double>());
}

std::string indexError(const std::string& child, const Path& path) {
    return "Index not defined, add \".indexOn\": \"" + child + "\", for path \"" + path.toString() +
           "\", to the rules";
}

// The encoded range [lo, hi) of the children of `base` that a key-ordered query's bounds
// (startAt/endAt, or equalTo for both) select; the bounds must be valid keys.
Status keyRange(const std::string& base, const std::optional<Value>& start,
                const std::optional<Value>& end, std::string& lo, std::string& hi) {
    lo = base + kFirstChild;
    hi = subtreeEnd(base);
    for (const bool isStart : {true, false}) {
        const std::optional<Value>& bound = isStart ? start : end;
        if (!bound) continue;
        if (!bound->is_string())
            return Status::InvalidArgument(
                "orderBy \"$key\" needs string startAt, endAt and equalTo");
        const auto& key = bound->get_ref<const std::string&>();
        if (Status s = validateKey(key); !s.ok()) return s;
        if (isStart)
            lo = base + encodedKey(key);
        else
            hi = subtreeEnd(base + encodedKey(key));
    }
    return Status::Ok();
}

Status checkWrites(const std::vector<std::pair<Path, Value>>& writes) {
    for (const auto& [path, value] : writes) {
        if (Status s = validateWrite(path, value); !s.ok()) return s;
    }
    {
        std::vector<const Path*> sorted;
        sorted.reserve(writes.size());
        for (const auto& w : writes) sorted.push_back(&w.first);
        std::sort(sorted.begin(), sorted.end(),
                  [](const Path* a, const Path* b) { return *a < *b; });
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            if (*sorted[i - 1] == *sorted[i]) {
                return Status::InvalidArgument("Invalid update: path \"" + sorted[i]->toString() +
                                               "\" is given twice");
            }
            if (sorted[i - 1]->isAncestorOrSame(*sorted[i])) {
                return Status::InvalidArgument(
                    "Invalid update: path \"" + sorted[i - 1]->toString() +
                    "\" is an ancestor of \"" + sorted[i]->toString() + "\"");
            }
        }
    }
    return Status::Ok();
}

}  // namespace quorin::store
