#pragma once
// RecordingDatabase passes every request on to a real Database and keeps each multi-path
// update as it was sent, in order, so that a test can compare an update map whole (its
// order included), which the stored tree itself no longer shows. It can also hold back the
// answers of reads under a path until the test lets them go: a slow read, made on purpose.

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/database.h"

namespace quorin::testing {

class RecordingDatabase : public Database {
public:
    explicit RecordingDatabase(Database& real) : m_real(real) {}

    void get(const std::string& path, SnapshotDone done) override {
        if (held(path)) {
            m_real.get(path, [this, done = std::move(done)](Result<Snapshot> r) mutable {
                std::lock_guard lock(m_mutex);
                m_heldAnswers.push_back(
                    [done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
            });
            return;
        }
        m_real.get(path, std::move(done));
    }
    std::unique_ptr<Subscription> listen(const std::string& path, ChangeHandler handler) override {
        return m_real.listen(path, std::move(handler));
    }
    void query(const std::string& path, const Query& q, SnapshotDone done) override {
        m_real.query(path, q, std::move(done));
    }
    void update(const UpdateMap& updates, Done done) override {
        {
            std::lock_guard lock(m_mutex);
            m_updates.push_back(updates);
        }
        m_real.update(updates, std::move(done));
    }
    void set(const std::string& path, const Value& v, Done done) override {
        m_real.set(path, v, std::move(done));
    }
    void remove(const std::string& path, Done done) override {
        m_real.remove(path, std::move(done));
    }
    void push(const std::string& path, const Value& v, KeyDone done) override {
        m_real.push(path, v, std::move(done));
    }
    std::string pushKey(const std::string& path) override { return m_real.pushKey(path); }

    // From now on the answers of reads of `path` (or under it) wait for releaseHeldReads().
    void holdReadsOf(std::string path) {
        std::lock_guard lock(m_mutex);
        m_holdPrefix = std::move(path);
    }
    // How many answers are held now.
    int heldReads() const {
        std::lock_guard lock(m_mutex);
        return int(m_heldAnswers.size());
    }
    // Stops holding and hands every held answer to its caller, on this thread.
    void releaseHeldReads() {
        std::vector<std::function<void()>> answers;
        {
            std::lock_guard lock(m_mutex);
            m_holdPrefix.clear();
            answers.swap(m_heldAnswers);
        }
        for (auto& answer : answers) answer();
    }

    std::vector<UpdateMap> updates() const {
        std::lock_guard lock(m_mutex);
        return m_updates;
    }
    // One line per entry: the path, " = ", the value's JSON.
    static std::string render(const UpdateMap& m) {
        std::string out;
        for (const auto& [path, value] : m) out += path + " = " + value.dump() + "\n";
        return out;
    }

private:
    bool held(const std::string& path) const {
        std::lock_guard lock(m_mutex);
        return !m_holdPrefix.empty() && path.rfind(m_holdPrefix, 0) == 0;
    }

    Database& m_real;
    mutable std::mutex m_mutex;
    std::vector<UpdateMap> m_updates;                 // guarded by m_mutex
    std::string m_holdPrefix;                         // guarded by m_mutex
    std::vector<std::function<void()>> m_heldAnswers;  // guarded by m_mutex
};

}  // namespace quorin::testing
