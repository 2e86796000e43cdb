#pragma once
// The FrameDriver runs one component's refresh pass once per frame while the component has
// work pending, and not at all otherwise: an idle app gets no timer events. wake() may be
// called from any thread; everything else runs on the thread that owns the driver (the
// interface thread). It also provides the screen system's calls by operation name: a
// delayed call and the repeating call, both run on the interface thread through the
// meta-object system, so the target's operation must be a slot or Q_INVOKABLE.

#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>

namespace quorin {

class FrameDriver : public QObject {
    Q_OBJECT
public:
    // `pass` runs one frame's work and answers whether more frames are needed.
    explicit FrameDriver(std::function<bool()> pass, QObject* parent = nullptr);

    // Asks for frames until the pass reports nothing pending. Any thread; cheap when the
    // driver is already running.
    void wake();
    // Stops ticking for good (teardown); later wake() calls are ignored.
    void stop();
    bool stopped() const { return m_stopped; }
    bool running() const { return m_timer.isActive(); }
    // Number of passes run so far (for tests and the idle benchmark).
    quint64 framesRun() const { return m_frames; }
    // Runs one pass now, as a frame would.
    void tick();

    // Runs `operation` of `target` after `ms` milliseconds on the interface thread; nothing
    // happens when the target is gone by then. Answers false when `target` has no such
    // invokable operation (the call is then not scheduled).
    static bool callLater(QObject* target, const char* operation, int ms);
    // Runs `operation` after `firstMs` and then every `everyMs`. The timer is a child of
    // `target` and stops with it.
    static QTimer* callRepeating(QObject* target, const char* operation, int firstMs, int everyMs);

    static constexpr int kFrameMs = 16;

private:
    Q_INVOKABLE void start();
    void frame();

    std::function<bool()> m_pass;
    QTimer m_timer;
    std::atomic<bool> m_woken{false};
    bool m_stopped = false;
    quint64 m_frames = 0;
};

}  // namespace quorin
