/*
 * Lets any thread ask for the signed-in refresh, which is passed through the link to the interface
 * thread, and guards the current user with a mutex. The refresh state is shared with the queued
 * action, so it outlives the Session if need be.
 */
#include "src/core/session.h"

#include "src/core/applog.h"

namespace quorin {

Session::Session() = default;

void Session::requestSignedInRefresh() {
    m_refresh->asked.fetch_add(1, std::memory_order_acq_rel);
    // Whoever finds `pending` already true relies on the run that is queued: three quick requests
    // count 3 in `asked` and 1 in `runs`.
    if (m_refresh->pending.exchange(true, std::memory_order_acq_rel)) return;
    const bool queued = link.post([refresh = m_refresh] {
        // Cleared before the handler runs, so that a change reported during the run queues another
        // one.
        refresh->pending.store(false, std::memory_order_release);
        if (refresh->run) refresh->run();
        refresh->runs.fetch_add(1, std::memory_order_acq_rel);
    });
    // Not attached (before start-up, after teardown): the next request tries again.
    if (!queued) m_refresh->pending.store(false, std::memory_order_release);
}

void Session::setSignedInRefresh(std::function<void()> run) {
    m_refresh->run = std::move(run);
}

std::optional<User> Session::user() const {
    std::lock_guard lock(m_userMutex);
    return m_user;
}

void Session::setUser(std::optional<User> u) {
    std::lock_guard lock(m_userMutex);
    m_user = std::move(u);
}

void Session::writeLog(const char* operation, const std::string& message) {
    WriteLog(operation, message);
}

}  // namespace quorin
