#pragma once
// The handler of one subscription and its end, shared by the adapters: deliver() calls the
// handler unless the subscription has ended, end() makes sure that once it returns the
// handler is never called again. The rule is ListenerList's (tree/listenerlist.h): a call in
// progress on another thread is waited for, a handler ending its own subscription is not.
// An Error event ends the subscription after its call. The handler (and what it holds) is
// let go once the subscription has ended and no call is running.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "client/database.h"

namespace quorin::listening {

class Gate {
public:
    explicit Gate(Database::ChangeHandler handler) : m_handler(std::move(handler)) {}
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // Calls the handler with `event`; false when the subscription has ended. One thread at a
    // time per gate (each adapter delivers a subscription's events in order on one thread).
    bool deliver(const ChangeEvent& event) {
        if (ended()) return false;
        std::lock_guard calling(m_calling);
        if (ended()) return false;
        m_caller.store(std::this_thread::get_id(), std::memory_order_release);
        m_handler(event);
        m_caller.store(std::thread::id(), std::memory_order_release);
        if (event.kind == ChangeEvent::Kind::Error) m_ended.store(true, std::memory_order_release);
        if (ended()) m_handler = nullptr;
        return true;
    }

    void end() {
        m_ended.store(true, std::memory_order_release);
        if (m_caller.load(std::memory_order_acquire) == std::this_thread::get_id()) return;
        std::lock_guard wait(m_calling);
        m_handler = nullptr;
    }

    bool ended() const { return m_ended.load(std::memory_order_acquire); }

private:
    std::mutex m_calling;               // held while the handler runs
    Database::ChangeHandler m_handler;  // guarded by m_calling
    std::atomic<std::thread::id> m_caller{};
    std::atomic<bool> m_ended{false};
};

// A Subscription that ends its gate and then runs `detach` (which takes it off its
// adapter's lists), at end() or destruction, once.
class GateSubscription : public Subscription {
public:
    GateSubscription(std::shared_ptr<Gate> gate, std::function<void()> detach)
        : m_gate(std::move(gate)), m_detach(std::move(detach)) {}
    ~GateSubscription() override { end(); }
    void end() override {
        m_gate->end();
        std::function<void()> detach;
        {
            std::lock_guard lock(m_mutex);
            detach.swap(m_detach);
        }
        if (detach) detach();
    }

private:
    std::shared_ptr<Gate> m_gate;
    std::mutex m_mutex;
    std::function<void()> m_detach;  // guarded by m_mutex; empty once run
};

}  // namespace quorin::listening
