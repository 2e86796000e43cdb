#pragma once
// A SessionLink is how work on other threads reaches the interface thread of a session that
// may be gone by then: it posts actions to run on the interface thread. Once detached
// (teardown) it does nothing, and an action posted earlier that has not run yet is dropped, so
// a late completion changes nothing on screen. Safe for concurrent use.

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>


namespace quorin {

class SessionLink {
public:
    // `context` is the object whose thread runs posted actions (the facade); posted actions
    // are dropped with it.
    void attach(QObject* context) {
        std::lock_guard lock(m_state->mutex);
        m_state->context = context;
    }
    void detach() {
        std::lock_guard lock(m_state->mutex);
        m_state->context = nullptr;
    }
    bool attached() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->context != nullptr;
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
        QObject* context = nullptr;  // guarded by mutex
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace quorin
