#pragma once
// A Scheduler on a manual clock: nothing runs until the test advances the clock, and then
// every task that has come due runs in order of its due time (ties in the order they were
// scheduled), a repeating task as often as it came due. Lets a screen test step through the
// app's delays in no real time. Interface thread only.

#include <QPointer>
#include <map>
#include <tuple>

#include "src/core/scheduler.h"

namespace quorin::testing {

class ManualScheduler : public Scheduler {
public:
    Id after(Ms delay, Task task, QObject* context = nullptr) override {
        return add(m_now + delay, Ms{0}, std::move(task), context);
    }
    Id every(Ms first, Ms every, Task task, QObject* context = nullptr) override {
        return add(m_now + first, every.count() > 0 ? every : Ms{1}, std::move(task), context);
    }
    void cancel(Id id) override {
        for (auto it = m_due.begin(); it != m_due.end(); ++it)
            if (std::get<1>(it->first) == id) {
                m_due.erase(it);
                return;
            }
    }
    Ms now() const override { return m_now; }

    // Moves the clock on by `by`, running what comes due on the way.
    void advance(Ms by) {
        const Ms until = m_now + by;
        while (!m_due.empty() && std::get<0>(m_due.begin()->first) <= until) {
            auto node = m_due.extract(m_due.begin());
            m_now = std::get<0>(node.key());
            Entry& e = node.mapped();
            if (e.hasContext && !e.context) continue;
            if (e.every.count() > 0) {
                Entry again = e;
                m_due.emplace(Key{m_now + e.every, std::get<1>(node.key())}, std::move(again));
            }
            e.task();
        }
        m_now = until;
    }
    // How many tasks are waiting.
    size_t pending() const { return m_due.size(); }

private:
    struct Entry {
        Task task;
        QPointer<QObject> context;
        bool hasContext;
        Ms every;
    };
    using Key = std::tuple<Ms, Id>;
    Id add(Ms due, Ms every, Task task, QObject* context) {
        const Id id = m_next++;
        m_due.emplace(Key{due, id}, Entry{std::move(task), context, context != nullptr, every});
        return id;
    }

    std::map<Key, Entry> m_due;
    Ms m_now{0};
    Id m_next = 1;
};

}  // namespace quorin::testing
