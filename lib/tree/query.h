#pragma once
// A Query is an ordered, limited read of the children of one node, in the dialect's terms:
// order by a child, by key or by value, first or last N, startAt, endAt, equalTo, shallow.
// A plain value, safe to copy between threads.

#include <optional>
#include <string>

#include "tree/value.h"

namespace quorin {

struct Query {
    enum class Order { None, Child, Key, Value };
    Order order = Order::None;
    std::string child;  // for Order::Child; may be a relative path "a/b"
    std::optional<int> limitToFirst;
    std::optional<int> limitToLast;
    std::optional<Value> startAt;
    std::optional<Value> endAt;
    std::optional<Value> equalTo;
    bool shallow = false;  // children's values replaced by true

    static Query orderByChild(std::string c) {
        Query q;
        q.order = Order::Child;
        q.child = std::move(c);
        return q;
    }
    static Query orderByKey() {
        Query q;
        q.order = Order::Key;
        return q;
    }
    static Query orderByValue() {
        Query q;
        q.order = Order::Value;
        return q;
    }
    Query& first(int n) {
        limitToFirst = n;
        return *this;
    }
    Query& last(int n) {
        limitToLast = n;
        return *this;
    }
};

}  // namespace quorin
