#pragma once
// A SessionLink is how work on other threads reaches the interface thread of a session that
// may be gone by then: it wakes the session's frame driver and posts actions to run on the
// interface thread. Once detached (teardown) both do nothing, and an action posted earlier
// that has not run yet is dropped, so a late completion can only change caches and flags.
// Safe for concurrent use.

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

#include "src/core/framedriver.h"

namespace quorin {

class SessionLink {
public:
    // `context` is the object whose thread runs posted actions (the facade); posted actions
    // are dropped with it.
    void attach(QObject* context, FrameDriver* driver) {
        std::lock_guard lock(m_state->mutex);
        m_state->context = context;
        m_state->driver = driver;
    }
    void detach() {
        std::lock_guard lock(m_state->mutex);
        m_state->context = nullptr;
        m_state->driver = nullptr;
    }
    bool attached() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->context != nullptr;
    }
    void wake() const {
        std::lock_guard lock(m_state->mutex);
        if (m_state->driver) m_state->driver->wake();
    }
    // Runs `action` on the interface thread, unless the link is detached before that. Answers
    // false when the link is detached now (the action is dropped).
    bool post(std::function<void()> action) const {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->context) return false;
        QMetaObject::invokeMethod(
            m_state->context,
            [state = m_state, action = std::move(action)] {
                bool live;
                {
                    std::lock_guard lock(state->mutex);
                    live = state->context != nullptr;
                }
                if (live) action();
            },
            Qt::QueuedConnection);
        return true;
    }

private:
    struct State {
        std::mutex mutex;
        QObject* context = nullptr;     // guarded by mutex
        FrameDriver* driver = nullptr;  // guarded by mutex
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace quorin
