#pragma once
// A SessionLink is how work on other threads reaches the interface thread of a controller
// that may be gone by then: it wakes the controller's frame driver and posts actions to run
// on the interface thread. Once detached (teardown) both do nothing, so a late completion can
// only change caches and flags. Safe for concurrent use.

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <mutex>

#include "core/framedriver.h"

namespace quorin {

template <typename Target>
class SessionLink {
public:
    void attach(Target* target, FrameDriver* driver) {
        std::lock_guard lock(m_mutex);
        m_target = target;
        m_driver = driver;
    }
    void detach() {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
        m_driver = nullptr;
    }
    bool attached() const {
        std::lock_guard lock(m_mutex);
        return m_target != nullptr;
    }
    void wake() const {
        std::lock_guard lock(m_mutex);
        if (m_driver) m_driver->wake();
    }
    // Runs `action` with the target on the interface thread, unless the target is detached
    // before that.
    void post(std::function<void(Target&)> action) const {
        std::lock_guard lock(m_mutex);
        if (!m_target) return;
        Target* target = m_target;
        QMetaObject::invokeMethod(
            target,
            [target, action = std::move(action)] {
                if (target->attachedToSession()) action(*target);
            },
            Qt::QueuedConnection);
    }

private:
    mutable std::mutex m_mutex;
    Target* m_target = nullptr;
    FrameDriver* m_driver = nullptr;
};

}  // namespace quorin
