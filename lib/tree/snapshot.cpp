// Snapshots share the value they were read with; children alias into it.

#include "tree/snapshot.h"

#include <algorithm>

#include "tree/path.h"
#include "tree/query.h"

namespace quorin {

namespace {

// A function-local static gives the returned reference a lifetime beyond any Snapshot, so value()
// can hand out a reference even when nothing is stored.
const Value& nullValue() {
    static const Value v;
    return v;
}

// The element of an array named by a decimal key, or null.
const Value* arrayChild(const Value& array, std::string_view key) {
    // Nine digits at most keep i below 10^9, so the multiplication further down cannot overflow
    // even a 32-bit size_t.
    if (key.empty() || key.size() > 9) return nullptr;
    std::size_t i = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return nullptr;
        i = i * 10 + static_cast<std::size_t>(c - '0');
    }
    // Printing the number back refuses other spellings of an index: "01" gives 1, which prints as
    // "1" and differs, so it names no element.
    if (std::to_string(i) != key || i >= array.size()) return nullptr;
    return &array[i];
}

const Value* childOf(const Value& v, std::string_view key) {
    if (v.is_object()) {
        auto it = v.find(key);
        return it == v.end() ? nullptr : &*it;
    }
    if (v.is_array()) return arrayChild(v, key);
    return nullptr;
}

// Returns a pointer into v, or null as soon as one key is missing. With no keys it returns v
// itself, which ordering by value in children() relies on.
const Value* descend(const Value& v, const std::vector<std::string>& keys) {
    const Value* at = &v;
    for (const auto& k : keys) {
        at = childOf(*at, k);
        if (!at) return nullptr;
    }
    return at;
}

}  // namespace

Snapshot::Snapshot(std::string key, Value value)
    : m_key(std::move(key)), m_value(std::make_shared<const Value>(std::move(value))) {}

// The query is copied, so the caller's Query may go away while copies of this snapshot still sort
// by it.
Snapshot::Snapshot(std::string key, Value value, const Query& order)
    : m_key(std::move(key)),
      m_value(std::make_shared<const Value>(std::move(value))),
      m_order(std::make_shared<const Query>(order)) {}

const Value& Snapshot::value() const {
    return m_value ? *m_value : nullValue();
}

std::size_t Snapshot::childrenCount() const {
    const Value& v = value();
    if (v.is_object()) return v.size();
    if (v.is_array()) {
        // Null elements are not children, just as in children(): [null, 5, null, 7] counts 2.
        return static_cast<std::size_t>(
            std::count_if(v.begin(), v.end(), [](const Value& e) { return !e.is_null(); }));
    }
    return 0;
}

std::vector<Snapshot> Snapshot::children() const {
    std::vector<Snapshot> out;
    const Value& v = value();
    auto add = [&](std::string key, const Value& child) {
        Snapshot s;
        s.m_key = std::move(key);
        // The aliasing constructor points at the child but shares ownership of the whole value, so
        // nothing is copied and the child outlives its parent snapshot. m_order stays null, so
        // grandchildren come in key order.
        s.m_value = std::shared_ptr<const Value>(m_value, &child);
        out.push_back(std::move(s));
    };
    if (v.is_object()) {
        out.reserve(v.size());
        for (auto it = v.begin(); it != v.end(); ++it) add(it.key(), it.value());
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Keys keep the original index when nulls are skipped: [null, "a"] gives one child
            // with key "1".
            if (!v[i].is_null()) add(std::to_string(i), v[i]);
        }
    } else {
        return out;
    }

    const Query* q = m_order.get();
    const Query::Order order = q ? q->order : Query::Order::None;
    if (order == Query::Order::Child || order == Query::Order::Value) {
        const std::vector<std::string> childPath = order == Query::Order::Child
                                                       ? Path::parse(q->child).keys()
                                                       : std::vector<std::string>{};
        std::vector<std::pair<const Value*, std::size_t>> keyed;
        keyed.reserve(out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            keyed.emplace_back(descend(out[i].value(), childPath), i);
        }
        // A child that lacks the ordered path compares as null and so sorts among the nulls.
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            const int c =
                compareValues(a.first ? *a.first : nullValue(), b.first ? *b.first : nullValue());
            if (c != 0) return c < 0;
            return keyLess(out[a.second].m_key, out[b.second].m_key);
        });
        std::vector<Snapshot> sorted;
        sorted.reserve(out.size());
        // Moving has to wait until the sort is done, because the comparator reads the keys in out.
        for (const auto& k : keyed) sorted.push_back(std::move(out[k.second]));
        return sorted;
    }
    // Object members iterate in byte order, where "10" precedes "2"; keyLess puts 2 before 10.
    // Order::Key ends up here too.
    std::stable_sort(out.begin(), out.end(), [](const Snapshot& a, const Snapshot& b) {
        return keyLess(a.m_key, b.m_key);
    });
    return out;
}

Snapshot Snapshot::child(std::string_view path) const {
    const Path p = Path::parse(path);
    Snapshot s;
    s.m_key = p.isRoot() ? m_key : p.back();
    if (p.isRoot()) return *this;
    // When the path leads nowhere, m_value stays null: the result has the last key of the path but
    // does not exist.
    if (const Value* v = m_value ? descend(*m_value, p.keys()) : nullptr) {
        s.m_value = std::shared_ptr<const Value>(m_value, v);
    }
    return s;
}

}  // namespace quorin
