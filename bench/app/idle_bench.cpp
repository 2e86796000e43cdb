// The idle budget: an app with nothing to do wakes 0 times a second. Leaves the real window
// alone for a few seconds and counts every timer event and every event posted to an object of
// the interface thread (a completion's hand-over, a queued call); exits 1 when the idle app
// woke. QUORIN_BENCH_SMOKE=1: a short idle window and no budget (see smoke.h).

#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "appwindow.h"
#include "smoke.h"

// The Quorin module is linked statically.
Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

using quorin::bench::Screen;

// Made on first use and destroyed in main(), before the application object.
std::unique_ptr<Screen> g_screen;

Screen& screen() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return *g_screen;
}

// Counts the timer events delivered on the interface thread, except those of one timer, and
// the queued calls (posted meta-call events).
class WakeCounter : public QObject {
public:
    explicit WakeCounter(int ignoredTimerId) : m_ignored(ignoredTimerId) {}
    quint64 timers = 0;
    quint64 posted = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() != m_ignored)
            ++timers;
        else if (e->type() == QEvent::MetaCall)
            ++posted;
        return false;
    }

private:
    int m_ignored;
};

struct Idle {
    double seconds = 0;
    quint64 timerEvents = 0;
    quint64 postedCalls = 0;
};

// Lets start-up settle, then leaves the app alone for `ms` milliseconds.
Idle idleFor(int ms) {
    Screen& s = screen();
    QEventLoop settle;
    QTimer::singleShot(quorin::bench::sized(1000, 300), &settle, &QEventLoop::quit);
    settle.exec();

    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    end.start(ms);
    (void)s;
    WakeCounter counter(end.timerId());
    qApp->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    loop.exec();
    qApp->removeEventFilter(&counter);
    return {clock.elapsed() / 1000.0, counter.timers, counter.posted};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quorin::bench::initialize(&argc, argv);

    const Idle idle = idleFor(quorin::bench::sized(3000, 300));
    const bool woke = idle.timerEvents != 0 || idle.postedCalls != 0;
    std::printf(
        "idle app: %.1f s, %llu timer events and %llu queued calls on the interface thread "
        "(budget 0 wakes a second): %s\n",
        idle.seconds, static_cast<unsigned long long>(idle.timerEvents),
        static_cast<unsigned long long>(idle.postedCalls), quorin::bench::verdict(!woke));
    const bool within = quorin::bench::passes("idle window", {idle.seconds}, !woke);
    std::fflush(stdout);
    g_screen.reset();
    return within ? 0 : 1;
}
