/*
 * Requests become jobs on a queue that one worker thread runs in the order they were posted, so a
 * read sees the writes queued before it. Two mutexes split the state: one guards the queue and its
 * flags, the other the tree, and neither is held while a caller's callback runs. Fixtures and
 * direct reads bypass the queue and touch the tree at once, so a test that wants the effect of
 * earlier requests drains first. The account service has no thread: its callbacks run inside the
 * call itself.
 */
#pragma once
// Services for the Maya link's tests: a database that keeps its JSON tree in memory and
// completes every request on a worker thread of its own (as the hosted and the embedded
// database do), resolving the dialect's increments inside the write; and an account service
// with one user already signed in. They stand for the hosted services, which cannot run here.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "client/auth.h"
#include "client/database.h"
#include "tree/path.h"
#include "tree/pushid.h"

namespace quorin::testing {

class MemoryDatabase : public Database {
public:
    MemoryDatabase() : m_root(Value::object()), m_worker([this] { run(); }) {}
    // Jobs still queued are run, callbacks included, before the join returns, so whatever those
    // callbacks capture must outlive this object.
    ~MemoryDatabase() override {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }

    void get(const std::string& path, SnapshotDone done) override {
        // The tree is read when the job runs, not when get() is called.
        post([this, path, done = std::move(done)] {
            const Path parsed = Path::parse(path);
            done(Snapshot(parsed.isRoot() ? "" : parsed.back(), at(path)));
        });
    }
    // The filter is ignored: the callback receives the whole node at `path`.
    void query(const std::string& path, const Query&, SnapshotDone done) override {
        get(path, std::move(done));
    }
    void update(const UpdateMap& updates, Done done) override {
        post([this, updates, done = std::move(done)] {
            {
                std::lock_guard lock(m_treeMutex);
                // One lock spans the whole map, so at() sees either none or all of a multi-path
                // update.
                for (const auto& [path, value] : updates) write(Path::parse(path), value);
            }
            // Called after the tree lock is released, since a callback that calls at() would
            // otherwise deadlock on the non-recursive mutex.
            if (done) done(Status::Ok());
        });
    }
    void set(const std::string& path, const Value& value, Done done) override {
        update({{path, value}}, std::move(done));
    }
    void remove(const std::string& path, Done done) override {
        update({{path, nullptr}}, std::move(done));
    }
    void push(const std::string& path, const Value& value, KeyDone done) override {
        // The key is made on the caller's thread before the write is queued; the callback gets
        // that same key once the write is done.
        const std::string key = pushKey(path);
        update({{path + "/" + key, value}}, [done = std::move(done), key](Status s) {
            if (!done) return;
            if (s.ok()) {
                done(key);
            } else {
                done(s);
            }
        });
    }
    std::string pushKey(const std::string&) override { return m_keys.next(); }

    // The value at `path` now (a null for a missing node).
    Value at(const std::string& path) const {
        std::lock_guard lock(m_treeMutex);
        const Value* node = &m_root;
        const Path parsed = Path::parse(path);
        for (const std::string& key : parsed.keys()) {
            // The check must come before the lookup, because indexing a const object with an
            // absent key is undefined.
            if (!node->is_object() || !node->contains(key)) return nullptr;
            node = &(*node)[key];
        }
        return *node;
    }
    // Writes `value` at `path` directly (a test's fixture).
    void put(const std::string& path, Value value) {
        std::lock_guard lock(m_treeMutex);
        write(Path::parse(path), value);
    }
    // Waits until every request sent so far has completed.
    void drain() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    // The caller holds m_treeMutex. A path without keys replaces the whole tree.
    void write(const Path& path, const Value& value) {
        Value* node = &m_root;
        for (const std::string& key : path.keys()) {
            // A plain value in the way gives place to an object: writing a/b while a is 5 leaves a
            // as {b: ...}. Missing keys are created as null by the indexing below and converted
            // here on the next round.
            if (!node->is_object()) *node = Value::object();
            node = &(*node)[key];
        }
        // An increment is resolved against the stored value under the same lock as the write. With
        // a step of 1, an integer 0 becomes 1 and stays an integer, 1.5 becomes 2.5, and a missing
        // or non-numeric node becomes 1.
        if (value.is_object() && value.contains(".sv") && value[".sv"].is_object() &&
            value[".sv"].contains("increment")) {
            const double step = value[".sv"]["increment"].get<double>();
            const bool integral = node->is_number_integer();
            *node = node->is_number()
                        ? (integral ? Value(node->get<long long>() + static_cast<long long>(step))
                                    : Value(node->get<double>() + step))
                        : Value(static_cast<long long>(step));
        } else {
            *node = value;
        }
    }
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
        }
        m_wake.notify_all();
    }
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // Reached with an empty queue only when stopping, so a stop request lets the remaining
            // jobs finish first.
            if (m_queue.empty()) return;
            std::function<void()> job = std::move(m_queue.front());
            m_queue.pop_front();
            // Set before the lock is released, so drain() can't take an empty queue for idleness
            // while the popped job still runs.
            m_busy = true;
            // Unlocked during the job so that its callback can post further requests; drain()
            // waits for those too.
            lock.unlock();
            job();
            lock.lock();
            m_busy = false;
            if (m_queue.empty()) m_idle.notify_all();
        }
    }

    mutable std::mutex m_treeMutex;
    Value m_root;
    PushIdGenerator m_keys;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    // Declared last so that the queue, flags and condition variables exist before the thread
    // starts using them.
    std::thread m_worker;
};

// An account service whose user is signed in from the start (or nobody, after signOut()).
class SignedInAuth : public Auth {
public:
    explicit SignedInAuth(User user) : m_user(std::move(user)) {}
    void checkDependencies(DependencyDone done) override { done(0, ""); }
    void signIn(const std::string&, const std::string&, UserDone done) override {
        done(Status::Unavailable("not needed here"));
    }
    void createUser(const std::string&, const std::string&, UserDone done) override {
        done(Status::Unavailable("not needed here"));
    }
    void signOut() override {
        std::lock_guard lock(m_mutex);
        m_user.reset();
    }
    std::optional<User> currentUser() const override {
        std::lock_guard lock(m_mutex);
        return m_user;
    }
    // The listener is dropped, so signOut() notifies nobody; the change shows only through
    // currentUser().
    int addStateListener(StateListener) override { return 1; }
    void removeStateListener(int) override {}
    void updateProfile(const std::string&, const std::string&, Done done) override {
        done(Status::Ok());
    }
    void updatePassword(const std::string&, Done done) override { done(Status::Ok()); }
    void sendPasswordReset(const std::string&, Done done) override { done(Status::Ok()); }
    void sendEmailVerification(Done done) override { done(Status::Ok()); }

private:
    mutable std::mutex m_mutex;
    std::optional<User> m_user;
};

}  // namespace quorin::testing
