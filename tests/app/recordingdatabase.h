#pragma once
// RecordingDatabase passes every request on to a real Database and keeps each multi-path
// update as it was sent, in order, so that a test can compare an update map whole (its
// order included), which the stored tree itself no longer shows.

#include <mutex>
#include <string>
#include <vector>

#include "client/database.h"

namespace quorin::testing {

class RecordingDatabase : public Database {
public:
    explicit RecordingDatabase(Database& real) : m_real(real) {}

    void get(const std::string& path, SnapshotDone done) override {
        m_real.get(path, std::move(done));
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
    Database& m_real;
    mutable std::mutex m_mutex;
    std::vector<UpdateMap> m_updates;
};

}  // namespace quorin::testing
