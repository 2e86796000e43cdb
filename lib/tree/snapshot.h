#pragma once
// A Snapshot is an immutable view of one node read from the tree: whether it exists, its key,
// its value, and its children in order. For a plain read the children come in the dialect's
// key order; for an ordered query they come in the query's order (by child, by value or by
// key, ties by key). Cheap to copy (the value is shared); safe to read from any thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tree/value.h"

namespace quorin {

struct Query;

class Snapshot {
public:
    Snapshot() = default;  // a missing node at the root
    Snapshot(std::string key, Value value);
    Snapshot(std::string key, Value value, const Query& order);

    bool exists() const { return m_value && !m_value->is_null(); }
    const std::string& key() const { return m_key; }
    const Value& value() const;
    std::string text() const { return textForm(value()); }

    std::vector<Snapshot> children() const;
    std::size_t childrenCount() const;
    // A child may be a deeper relative path ("a/b"). A missing child is a Snapshot that does
    // not exist.
    Snapshot child(std::string_view path) const;
    bool hasChild(std::string_view path) const { return child(path).exists(); }

private:
    std::string m_key;
    std::shared_ptr<const Value> m_value;
    std::shared_ptr<const Query> m_order;  // null: key order
};

}  // namespace quorin
