#pragma once
// WatchedDatabase is the app's database as the features see it: every request goes to the
// real one, and its outcome tells the ConnectionWatch whether the server answers. While the
// watch says the server is offline, requests are refused at once with Unavailable (naming
// the reason), so that a tap says what became of it instead of waiting for a server that is
// away; the watch's own probes bring it back. Any thread, like the Database it wraps.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "client/database.h"

namespace quorin {

// Whether the server answered the last request, shared between the completions (any thread)
// and the connection's controller. Safe for concurrent use.
class ConnectionWatch {
public:
    // Told on the thread of the completion: the state changed (went offline, came back), or
    // a request was refused while offline.
    struct Listener {
        std::function<void()> changed;
        std::function<void()> refused;
    };
    void setListener(Listener l);

    // A request's outcome: Unavailable takes the connection offline with its message as the
    // reason; any answer of the server (an error of the rules included) brings it back.
    void heard(const Status& st);
    bool offline() const;
    std::string reason() const;
    // Requests refused while offline, since the start.
    int refusals() const;
    // Refuses a request when offline (and says so to the listener); answers the status to
    // complete it with, or ok to send it.
    Status admit();

private:
    mutable std::mutex m_mutex;
    bool m_offline = false;    // guarded by m_mutex
    std::string m_reason;      // guarded by m_mutex
    int m_refusals = 0;        // guarded by m_mutex
    Listener m_listener;       // guarded by m_mutex (set once, before the first request)
};

class WatchedDatabase : public Database {
public:
    WatchedDatabase(Database& inner, std::shared_ptr<ConnectionWatch> watch);
    // Completes the refusals still queued, then stops their thread.
    ~WatchedDatabase() override;

    void shutdown() override { m_inner.shutdown(); }
    void get(const std::string& path, SnapshotDone done) override;
    void query(const std::string& path, const Query& query, SnapshotDone done) override;
    void update(const UpdateMap& updates, Done done) override;
    void set(const std::string& path, const Value& value, Done done) override;
    void remove(const std::string& path, Done done) override;
    void push(const std::string& path, const Value& value, KeyDone done) override;
    std::string pushKey(const std::string& path) override { return m_inner.pushKey(path); }
    std::unique_ptr<Subscription> listen(const std::string& path, ChangeHandler handler) override {
        return m_inner.listen(path, std::move(handler));
    }

private:
    // Refused requests complete on a thread of their own, never on the caller's, as every
    // request of a Database does.
    bool refuse(std::function<void(Status)> complete);
    void runRefusals();

    Database& m_inner;
    std::shared_ptr<ConnectionWatch> m_watch;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_refused;  // guarded by m_mutex
    bool m_stopping = false;                       // guarded by m_mutex
    std::thread m_thread;
};

}  // namespace quorin
