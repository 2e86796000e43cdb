// The app's scheduler on Qt timers: one single-shot or repeating QTimer per task.
#include "src/core/scheduler.h"

#include <QDateTime>
#include <QTimer>

namespace quorin {

TimerScheduler::TimerScheduler(QObject* parent)
    : QObject(parent), m_start(QDateTime::currentMSecsSinceEpoch()) {}

TimerScheduler::~TimerScheduler() {
    for (auto& [id, e] : m_entries) delete e.timer;
}

Scheduler::Id TimerScheduler::after(Ms delay, Task task, QObject* context) {
    return add(delay, Ms{0}, std::move(task), context);
}

Scheduler::Id TimerScheduler::every(Ms first, Ms every, Task task, QObject* context) {
    // In add() a period of 0 means "run once", so a repeating task asked for with 0 or less gets 1
    // ms instead.
    return add(first, every.count() > 0 ? every : Ms{1}, std::move(task), context);
}

Scheduler::Id TimerScheduler::add(Ms first, Ms every, Task task, QObject* context) {
    const Id id = m_next++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(static_cast<int>(first.count()));
    // The QPointer turns null when its object dies, which looks the same as no context at all;
    // hasContext keeps the two cases apart.
    m_entries.emplace(id, Entry{timer, std::move(task), context, context != nullptr, every});
    connect(timer, &QTimer::timeout, this, [this, id] {
        auto it = m_entries.find(id);
        if (it == m_entries.end()) return;
        Entry& e = it->second;
        if (e.hasContext && !e.context) {
            cancel(id);
            return;
        }
        if (e.every.count() > 0) {
            // Restarted before the task runs, so that a cancel() made inside the task stops the
            // next round as well.
            e.timer->start(static_cast<int>(e.every.count()));
            Task task = e.task;  // the task may cancel itself
            task();
            return;
        }
        // The task is moved out first because cancel() erases the entry, after which `e` dangles.
        // While the task runs its id is already unknown, so cancelling it there does nothing.
        Task task = std::move(e.task);
        cancel(id);
        task();
    });
    timer->start();
    return id;
}

void TimerScheduler::cancel(Id id) {
    auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    it->second.timer->stop();
    // deleteLater() rather than delete, since the timeout handler above cancels its own timer
    // while that timer is still emitting.
    it->second.timer->deleteLater();
    m_entries.erase(it);
}

Scheduler::Ms TimerScheduler::now() const {
    return Ms{QDateTime::currentMSecsSinceEpoch() - m_start};
}

}  // namespace quorin
