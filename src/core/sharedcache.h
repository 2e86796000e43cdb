#pragma once
// Shared caches and check flags: how completions on worker threads hand results to the
// interface thread. A completion builds a whole new table, publishes it, then raises the
// matching flag; the refresh pass takes the flag and then the table. Publishing and raising
// use release semantics, taking uses acquire, so a raised flag never comes with a half-built
// or older table. Every type here is safe for concurrent use.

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

// Called when a flag is raised so that the frame driver ticks; may be empty.
using Waker = std::function<void()>;

// A check flag: raised by anyone on any thread, cleared only by the refresh pass.
class CheckFlag {
public:
    explicit CheckFlag(const char* name) : m_name(name) {}
    CheckFlag(const CheckFlag&) = delete;
    CheckFlag& operator=(const CheckFlag&) = delete;

    void raise() {
        m_raised.store(true, std::memory_order_release);
        if (const auto waker = m_waker.load(std::memory_order_acquire)) (*waker)();
    }
    bool raised() const { return m_raised.load(std::memory_order_acquire); }
    void clear() { m_raised.store(false, std::memory_order_release); }
    // Reads and clears in one step.
    bool take() { return m_raised.exchange(false, std::memory_order_acq_rel); }
    const char* name() const { return m_name; }

    // The flag keeps its waker, so that a completion that raises the flag after the session
    // that set it has gone still finds one; a session's waker does nothing once detached.
    void setWaker(std::shared_ptr<const Waker> waker) {
        m_waker.store(std::move(waker), std::memory_order_release);
    }

private:
    const char* m_name;
    std::atomic<bool> m_raised{false};
    std::atomic<std::shared_ptr<const Waker>> m_waker;
};

}  // namespace quorin
