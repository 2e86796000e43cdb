#pragma once
// The Session is the state that the interface thread shares with the completions of database
// and account requests on worker threads: the link back to the interface thread, the user last
// seen as signed in, and the dependency check's outcome. Features keep their own flags and
// caches and make them wake the session's frame driver with watch(). Completions capture the
// Session (or a feature's own shared state), never a screen object. Safe for concurrent use.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "client/auth.h"
#include "src/core/sessionlink.h"
#include "src/core/sharedcache.h"

namespace quorin {

class Session {
public:
    // The dependency check's code for "unavailable, other reason", the value before the
    // check has completed.
    static constexpr int kUnavailableOther = 6;

    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    SessionLink link;

    // The signed-in refresh (step 20): raised whenever the signed-in state may have changed.
    CheckFlag checkLogUpdate{"checkLogUpdate"};

    // A raised `flag` wakes the frame driver while the link is attached. The flag may outlive
    // the session (a late completion's shared state): its waker holds only the link's state.
    void watch(CheckFlag& flag) { flag.setWaker(m_waker); }

    // The user last seen as current.
    std::optional<User> user() const;
    void setUser(std::optional<User> u);

    std::atomic<int> dependencyStatus{kUnavailableOther};

    // Appends a line to the app log as `operation`.
    void writeLog(const char* operation, const std::string& message);

private:
    std::shared_ptr<const Waker> m_waker;
    mutable std::mutex m_userMutex;
    std::optional<User> m_user;  // guarded by m_userMutex
};

}  // namespace quorin
