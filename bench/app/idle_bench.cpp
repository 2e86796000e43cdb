// The idle budget: an app with nothing to do wakes 0 times a second, and a refresh pass with
// no flag raised costs nanoseconds. The first part leaves the real window alone for a few
// seconds and counts the frame driver's passes and every timer event of the interface
// thread; the second times the pass with nothing raised against an empty call through a
// std::function (the least a frame callback can cost). Prints both and exits 1 when the
// idle app woke or a pass costs more than a microsecond. QUORIN_BENCH_SMOKE=1: a short idle
// window, a moment per benchmark and no budget (see smoke.h).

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
#include "recordingreporter.h"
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

// Counts the timer events delivered on the interface thread, except those of one timer.
class TimerCounter : public QObject {
public:
    explicit TimerCounter(int ignoredTimerId) : m_ignored(ignoredTimerId) {}
    quint64 count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer && static_cast<QTimerEvent*>(e)->timerId() != m_ignored)
            ++count;
        return false;
    }

private:
    int m_ignored;
};

struct Idle {
    double seconds = 0;
    quint64 passes = 0;
    quint64 timerEvents = 0;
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
    TimerCounter counter(end.timerId());
    qApp->installEventFilter(&counter);
    const quint64 before = s.controller->frames().framesRun();
    QElapsedTimer clock;
    clock.start();
    loop.exec();
    qApp->removeEventFilter(&counter);
    return {clock.elapsed() / 1000.0, s.controller->frames().framesRun() - before, counter.count};
}

void BM_RefreshPassNothingRaised(benchmark::State& state) {
    Screen& s = screen();
    for (auto _ : state) benchmark::DoNotOptimize(s.controller->refresh());
}
BENCHMARK(BM_RefreshPassNothingRaised);

void BM_EmptyFrameCallback(benchmark::State& state) {
    std::function<bool()> pass = [] { return false; };
    benchmark::DoNotOptimize(pass);
    for (auto _ : state) benchmark::DoNotOptimize(pass());
}
BENCHMARK(BM_EmptyFrameCallback);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quorin::bench::initialize(&argc, argv);

    const Idle idle = idleFor(quorin::bench::sized(3000, 300));
    std::printf(
        "idle app: %.1f s, %llu refresh passes, %llu timer events on the interface "
        "thread (budget 0 wakes a second): %s\n",
        idle.seconds, static_cast<unsigned long long>(idle.passes),
        static_cast<unsigned long long>(idle.timerEvents),
        quorin::bench::verdict(idle.passes == 0 && idle.timerEvents == 0));

    quorin::bench::RecordingReporter reporter(quorin::bench::RecordingReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double pass = reporter.time("BM_RefreshPassNothingRaised");
    const double empty = reporter.time("BM_EmptyFrameCallback");
    const bool fast = pass > 0 && pass < 1000;
    const bool woke = idle.passes != 0 || idle.timerEvents != 0;
    const bool within = quorin::bench::passes("idle window", {idle.seconds}, !woke) &&
                        quorin::bench::passes("refresh pass", {pass, empty}, fast);
    if (pass > 0 && empty > 0) {
        std::printf(
            "refresh pass with nothing raised: %.1f ns, empty frame callback %.1f ns, "
            "ratio %.1f (budget under 1000 ns): %s\n",
            pass, empty, pass / empty, quorin::bench::verdict(fast));
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    g_screen.reset();
    return within ? 0 : 1;
}
