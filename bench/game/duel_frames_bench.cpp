// A duel's frame time while its hit effects play, against the same duel with the effects off,
// in the same run: the duel screen of the real app on the embedded backend, the duel's steps
// on a manual clock (each round: an attack, the hit on the opponent, the opponent's hit on the
// player), and after each hit the frames of the next 600 ms measured, from the scene's
// synchronisation to the swap, on the basic render loop. The two take turns round after round.
// Particles need OpenGL: run it under Xvfb with Mesa's software GL,
//   xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1 QT_QPA_PLATFORM=xcb build/default/bench/game/duel_frames_bench
// (on the offscreen platform the software renderer draws no particles and the two sides are
// alike). Prints min/median/max of each side and the ratio of the medians; no budget.
// QUORIN_BENCH_SMOKE=1: 2 rounds, and the figures must be sane.

#include <QtQml/qqmlextensionplugin.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/appharness.h"
#include "smoke.h"
#include "src/game/duelarena.h"

Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

using namespace quorin;

struct Stats {
    double min, median, max;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QSG_RENDER_LOOP", "basic");  // every frame on this thread, timed whole
    QGuiApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = quorin::bench::sized(12, 2);

    testing::AppHarness app;
    app.useManualClock();
    for (const char* seen : {"BasicTutorial", "TrophiesTutorial", "SocialTutorial", "ProfileTutorial"})
        app.prefs().setInt(seen, 1);
    app.prefs().save();
    Result<User> me = testing::signUpWhenReady(app.auth(), "artist@example.com", "secret-1");
    if (!me.ok()) return 1;
    // Strong opponents on both sides, so that no duel ends within a round.
    const Value record = {{"username", "x"}, {"score", 100000}, {"scripts", 0}, {"likes", 0},
                          {"followers", 0},  {"wins", 0},       {"loses", 0}};
    if (!app.write({{"/users/" + me->uid, record}, {"/users/rival", record}}).ok()) return 1;
    if (!app.load()) return 1;
    app.waitFor([&] { return app.controller->session()->user().has_value(); }, 10000);
    app.window()->show();
    DuelArena& arena = *app.app()->duels();
    QQuickItem* effects = app.item(QStringLiteral("DuelEffects"));
    if (!effects) return 1;

    std::vector<double> frameMs;
    bool timing = false;
    QElapsedTimer frame;
    QObject::connect(app.window(), &QQuickWindow::beforeSynchronizing, app.window(), [&] {
        if (timing) frame.start();
    }, Qt::DirectConnection);
    QObject::connect(app.window(), &QQuickWindow::frameSwapped, app.window(), [&] {
        if (timing && frame.isValid()) frameMs.push_back(double(frame.nsecsElapsed()) / 1e6);
        frame.invalidate();
    }, Qt::DirectConnection);
    // The frames of the next 600 ms (the bursts live 0.5 to 1 s).
    auto measure = [&](std::vector<double>& into) {
        frameMs.clear();
        timing = true;
        app.settle(600);
        timing = false;
        into.insert(into.end(), frameMs.begin(), frameMs.end());
    };

    std::vector<double> withEffects, without;
    for (int r = 0; r < 2 * rounds; ++r) {
        const bool on = r % 2 == 0;
        effects->setProperty("visible", on);
        effects->setProperty("running", on);
        arena.openDuel(QStringLiteral("rival"), QStringLiteral("Rival"));
        if (!app.waitFor([&] { return arena.attackEnabled(); }, 10000)) return 1;
        std::vector<double>& into = on ? withEffects : without;
        arena.attack();
        app.clock().advance(std::chrono::milliseconds(1000));  // the hit on the opponent
        measure(into);
        app.clock().advance(std::chrono::milliseconds(3000));  // the opponent's hit
        measure(into);
        arena.leave();
    }
    if (withEffects.empty() || without.empty()) {
        std::fprintf(stderr, "no frames were drawn\n");
        return 1;
    }
    const Stats a = stats(withEffects), p = stats(without);
    std::printf("duel frames after a hit, %d rounds each (%zu and %zu frames)\n", rounds,
                withEffects.size(), without.size());
    std::printf("  with hit effects:    min %.3f ms, median %.3f ms, max %.3f ms\n", a.min, a.median, a.max);
    std::printf("  effects off (peer):  min %.3f ms, median %.3f ms, max %.3f ms\n", p.min, p.median, p.max);
    std::printf("  ratio of medians: %.2f\n", a.median / p.median);
    if (!quorin::bench::passes("duel frames", {a.min, a.median, a.max, p.min, p.median, p.max}, true))
        return 1;
    return 0;
}
