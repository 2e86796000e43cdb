/*
 * Gates each request on a shared connection state and feeds that state from the outcomes. A
 * request method first calls refuse(), which asks the watch's admit(). When offline, the
 * completion is queued for the object's own thread; otherwise the request goes to the inner
 * database with its callback wrapped by watched(), which reports the result to heard(). Only a
 * later heard() with something other than Unavailable or a cancellation lifts the offline state.
 */
#include "client/watcheddatabase.h"

namespace quorin {

void ConnectionWatch::setListener(Listener l) {
    std::lock_guard lock(m_mutex);
    m_listener = std::move(l);
}

void ConnectionWatch::heard(const Status& st) {
    // A cancelled request (the app closing) says nothing about the server.
    if (st.cancelled()) return;
    const bool away = st.code() == Status::Code::Unavailable;
    std::function<void()> changed;
    {
        std::lock_guard lock(m_mutex);
        // Repeats are silent, but a new reason counts as a change: offline with "a", then
        // Unavailable "b", stores "b" and calls the listener again.
        if (away == m_offline && (!away || m_reason == st.message())) return;
        m_offline = away;
        m_reason = away ? st.message() : std::string();
        // Copied under the lock and called after it is released, so the listener can call
        // offline() or reason() without deadlocking on this non-recursive mutex.
        changed = m_listener.changed;
    }
    if (changed) changed();
}

bool ConnectionWatch::offline() const {
    std::lock_guard lock(m_mutex);
    return m_offline;
}

std::string ConnectionWatch::reason() const {
    std::lock_guard lock(m_mutex);
    return m_reason;
}

int ConnectionWatch::refusals() const {
    std::lock_guard lock(m_mutex);
    return m_refusals;
}

Status ConnectionWatch::admit() {
    std::function<void()> refused;
    Status st;
    {
        std::lock_guard lock(m_mutex);
        if (!m_offline) return Status();
        ++m_refusals;
        st = Status::Unavailable("offline: " + m_reason);
        refused = m_listener.refused;
    }
    if (refused) refused();
    return st;
}

namespace {
// The shared pointer keeps the watch alive until the request completes. The watch hears the result
// before `done` runs, so `done` already sees the updated state.
template <typename Done>
auto watched(std::shared_ptr<ConnectionWatch> watch, Done done) {
    return [watch = std::move(watch), done = std::move(done)](auto result) {
        if constexpr (std::is_same_v<decltype(result), Status>)
            watch->heard(result);
        else
            watch->heard(result.status());
        if (done) done(std::move(result));
    };
}
}  // namespace

// m_thread is the last member declared, so the mutex, queue and flag exist before runRefusals()
// uses them.
WatchedDatabase::WatchedDatabase(Database& inner, std::shared_ptr<ConnectionWatch> watch)
    : m_inner(inner), m_watch(std::move(watch)), m_thread([this] { runRefusals(); }) {}

WatchedDatabase::~WatchedDatabase() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void WatchedDatabase::runRefusals() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_refused.empty(); });
        // An empty queue here means m_stopping is set; checking the queue rather than the flag
        // lets remaining refusals complete first.
        if (m_refused.empty()) return;
        std::function<void()> next = std::move(m_refused.front());
        m_refused.pop_front();
        // Unlocked during the callback, which may issue another request and so reach refuse(),
        // which takes m_mutex.
        lock.unlock();
        next();
        lock.lock();
    }
}

// True means the completion is queued and the caller must not send the request.
bool WatchedDatabase::refuse(std::function<void(Status)> complete) {
    Status st = m_watch->admit();
    if (st.ok()) return false;
    {
        std::lock_guard lock(m_mutex);
        m_refused.push_back([complete = std::move(complete), st = std::move(st)] {
            if (complete) complete(st);
        });
    }
    m_wake.notify_one();
    return true;
}

void WatchedDatabase::get(const std::string& path, SnapshotDone done) {
    // The lambda copies `done` because an admitted request still needs it below.
    if (refuse([done](Status st) { if (done) done(std::move(st)); })) return;
    m_inner.get(path, watched(m_watch, std::move(done)));
}

void WatchedDatabase::query(const std::string& path, const Query& query, SnapshotDone done) {
    if (refuse([done](Status st) { if (done) done(std::move(st)); })) return;
    m_inner.query(path, query, watched(m_watch, std::move(done)));
}

void WatchedDatabase::update(const UpdateMap& updates, Done done) {
    if (refuse(done)) return;
    m_inner.update(updates, watched(m_watch, std::move(done)));
}

void WatchedDatabase::set(const std::string& path, const Value& value, Done done) {
    if (refuse(done)) return;
    m_inner.set(path, value, watched(m_watch, std::move(done)));
}

void WatchedDatabase::remove(const std::string& path, Done done) {
    if (refuse(done)) return;
    m_inner.remove(path, watched(m_watch, std::move(done)));
}

void WatchedDatabase::push(const std::string& path, const Value& value, KeyDone done) {
    if (refuse([done](Status st) { if (done) done(std::move(st)); })) return;
    m_inner.push(path, value, watched(m_watch, std::move(done)));
}

}  // namespace quorin
