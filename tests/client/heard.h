#pragma once
// Heard: a listen() handler for tests that keeps what it hears.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/change.h"
#include "client/database.h"

namespace quorin::testing {

// Keeps every event a handler hears, rendered one a line ("value {...}", "put /a 1",
// "patch / {...}", "error <code>"), with the whole node after each, and checks that no
// handler runs on the thread that listened.
class Heard {
public:
    Database::ChangeHandler handler() {
        const auto caller = std::this_thread::get_id();
        return [this, caller](const ChangeEvent& e) {
            EXPECT_NE(std::this_thread::get_id(), caller) << "a handler ran on the calling thread";
            std::lock_guard lock(m_mutex);
            applyChange(m_whole, e);
            m_lines.push_back(render(e));
            m_wholes.push_back(m_whole);
            m_changed.notify_all();
        };
    }
    static std::string render(const ChangeEvent& e) {
        switch (e.kind) {
            case ChangeEvent::Kind::Value:
                return "value " + e.data.dump();
            case ChangeEvent::Kind::Put:
                return "put " + e.path + " " + e.data.dump();
            case ChangeEvent::Kind::Patch:
                return "patch " + e.path + " " + e.data.dump();
            case ChangeEvent::Kind::Error: {
                const std::string t = e.error.toString();
                return "error " + t.substr(0, t.find(':'));
            }
        }
        return "?";
    }
    // Waits until `n` events were heard (30 s at most) and answers them all, one a line.
    std::string waitFor(std::size_t n) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(30),
                                [&] { return m_lines.size() >= n; }))
            ADD_FAILURE() << "heard " << m_lines.size() << " events, waited for " << n;
        return textLocked();
    }
    // Waits until the whole node is `want` (30 s at most).
    bool waitForWhole(const Value& want) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_whole == want; });
    }
    std::string text() {
        std::lock_guard lock(m_mutex);
        return textLocked();
    }
    std::size_t count() {
        std::lock_guard lock(m_mutex);
        return m_lines.size();
    }
    std::vector<Value> wholes() {
        std::lock_guard lock(m_mutex);
        return m_wholes;
    }

private:
    std::string textLocked() const {
        std::string out;
        for (const auto& l : m_lines) out += l + "\n";
        return out;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;  // guarded by m_mutex
    std::vector<Value> m_wholes;       // guarded by m_mutex
    Value m_whole;                     // guarded by m_mutex
};

}  // namespace quorin::testing
