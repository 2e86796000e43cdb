/*
 * Keeps one app-wide check flag, made on first use, whose waker forwards to the session last given
 * to wakeSession(). The session is held weakly, so being registered here does not keep it alive.
 */
#include "src/core/receivedscript.h"

#include <mutex>

namespace quorin::received {

namespace {

struct Handover {
    std::mutex mutex;
    std::weak_ptr<Session> current;  // guarded by mutex
    std::shared_ptr<const Waker> waker = std::make_shared<const Waker>([this] {
        std::shared_ptr<Session> s;
        {
            // The lock covers only the copy of the pointer; the wake happens after it is released.
            std::lock_guard lock(mutex);
            s = current.lock();
        }
        if (s) s->link.wake();
    });
    CheckFlag checkAddScript{"checkAddScript"};
    Handover() { checkAddScript.setWaker(waker); }
};

Handover& handover() {
    static Handover h;
    return h;
}

}  // namespace

CheckFlag& checkAddScript() {
    return handover().checkAddScript;
}

QPointer<QQuickItem>& newScriptInstance() {
    static QPointer<QQuickItem> panel;
    return panel;
}

void wakeSession(const std::shared_ptr<Session>& session) {
    Handover& h = handover();
    std::lock_guard lock(h.mutex);
    h.current = session;
}

}  // namespace quorin::received
