#pragma once
// The Session is the state that the interface thread shares with the completions of database
// and account requests on worker threads: the link back to the interface thread, the user last
// seen as signed in, the dependency check's outcome and the signed-in refresh. Completions
// capture the Session (or a feature's own shared state), never a screen object. Safe for
// concurrent use.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/auth.h"
#include "src/core/sessionlink.h"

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

    // The signed-in refresh: whenever the signed-in state may have changed, the handler runs
    // once on the interface thread (requests made before it has run are one run). Any thread.
    void requestSignedInRefresh();
    // Sets what the refresh runs (the automation surface's start-up does); interface thread.
    void setSignedInRefresh(std::function<void()> run);
    // How many signed-in refreshes have run, and have been asked for (tests wait on them).
    int signedInRefreshes() const { return m_refresh->runs.load(std::memory_order_acquire); }
    int signedInRequests() const { return m_refresh->asked.load(std::memory_order_acquire); }

    // The user last seen as current.
    std::optional<User> user() const;
    void setUser(std::optional<User> u);

    std::atomic<int> dependencyStatus{kUnavailableOther};

    // Appends a line to the app log as `operation`.
    void writeLog(const char* operation, const std::string& message);

private:
    struct Refresh {
        std::atomic<bool> pending{false};
        std::atomic<int> runs{0};
        std::atomic<int> asked{0};
        std::function<void()> run;  // interface thread only
    };
    std::shared_ptr<Refresh> m_refresh = std::make_shared<Refresh>();
    mutable std::mutex m_userMutex;
    std::optional<User> m_user;  // guarded by m_userMutex
};

}  // namespace quorin
