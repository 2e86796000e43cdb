#include "src/core/session.h"

#include "src/core/applog.h"

namespace quorin {

Session::Session() {
    m_waker = std::make_shared<const Waker>([link = link] { link.wake(); });
    watch(checkLogUpdate);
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
