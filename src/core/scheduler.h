#pragma once
// The Scheduler runs the app's delayed calls: a popup that closes itself, a duel's one-second
// steps, the repeating notification count. Screens never wait on it for data (they draw when
// their reads have arrived); it is only for the delays that are part of what the app does.
// TimerScheduler is the app's, on Qt timers; tests use a manual clock (tests/core/) that runs
// due tasks when the test advances it, so a screen test takes the time its CPU needs.
// Interface thread only: tasks run on the thread that owns the scheduler.

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <unordered_map>

class QTimer;

namespace quorin {

class Scheduler {
public:
    using Task = std::function<void()>;
    using Ms = std::chrono::milliseconds;
    using Id = quint64;

    virtual ~Scheduler() = default;
    // Runs `task` once after `delay`. A task whose `context` is destroyed before then is
    // dropped. Answers an id for cancel().
    virtual Id after(Ms delay, Task task, QObject* context = nullptr) = 0;
    // Runs `task` after `first` and then every `every`, until cancelled or `context` is gone.
    virtual Id every(Ms first, Ms every, Task task, QObject* context = nullptr) = 0;
    // Cancels a pending task; an id that already ran or was cancelled is ignored.
    virtual void cancel(Id id) = 0;
    // The clock the scheduler runs on: milliseconds since it was made.
    virtual Ms now() const = 0;
};

class TimerScheduler : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit TimerScheduler(QObject* parent = nullptr);
    ~TimerScheduler() override;

    Id after(Ms delay, Task task, QObject* context = nullptr) override;
    Id every(Ms first, Ms every, Task task, QObject* context = nullptr) override;
    void cancel(Id id) override;
    Ms now() const override;

private:
    Id add(Ms first, Ms every, Task task, QObject* context);

    struct Entry {
        QTimer* timer;
        Task task;
        QPointer<QObject> context;
        bool hasContext;
        Ms every;
    };
    std::unordered_map<Id, Entry> m_entries;
    Id m_next = 1;
    qint64 m_start;
};

}  // namespace quorin
