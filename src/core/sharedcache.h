#pragma once
// Shared caches: tables that completions on worker threads publish whole and that any thread
// takes whole. Publishing uses release semantics and taking acquire, so a reader never sees a
// half-built table. Every type here is safe for concurrent use.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tree/snapshot.h"

namespace quorin {

// A cache table: the children of a node as the database delivered them, in that order.
using Table = std::vector<Snapshot>;

inline std::shared_ptr<const Table> tableOf(const Snapshot& node) {
    return std::make_shared<const Table>(node.children());
}

// A cache replaced whole by each completion. Readers keep the table they took alive for as
// long as they use it, even when a newer one is published meanwhile.
template <typename T>
class Published {
public:
    Published() : m_value(std::make_shared<const T>()) {}
    void publish(std::shared_ptr<const T> value) {
        m_value.store(value ? std::move(value) : std::make_shared<const T>(),
                      std::memory_order_release);
    }
    void publish(T value) { publish(std::make_shared<const T>(std::move(value))); }
    std::shared_ptr<const T> take() const { return m_value.load(std::memory_order_acquire); }
    void reset() { publish(std::make_shared<const T>()); }

private:
    std::atomic<std::shared_ptr<const T>> m_value;
};

}  // namespace quorin
