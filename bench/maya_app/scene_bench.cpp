// The scene view with 10,000 objects against the same view with none, drawn with OpenGL
// (run it under tests/app/with_xvfb.sh: Xvfb with Mesa's software OpenGL). Each side is the
// real scene screen in a window of its own, its camera turned a little every frame so that
// every frame draws anew; the sides take turns, a few rounds each. Prints the time between
// frames (min/median/max over every frame of every round) and what the window added to the
// process's resident memory, for both sides, and the ratios (after one window, not counted,
// that starts OpenGL and its caches). No budget: read the ratios.
// QUORIN_BENCH_SMOKE=1: 200 objects, a few frames, one round; checks the boxes are there.
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "figures.h"
#include "smoke.h"
#include "src/maya/client.h"
#include "src/maya/sceneview.h"

Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

using Clock = std::chrono::steady_clock;
using quorin::bench::sized;

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// A grid of `n` boxes of several sizes on the ground plane, every tenth one selected.
quorin::SceneRecord grid(int n) {
    quorin::SceneRecord scene;
    const int side = std::max(1, int(std::ceil(std::sqrt(double(n)))));
    for (int i = 0; i < n; ++i) {
        quorin::SceneObject o;
        o.name = "|grid|box" + std::to_string(i);
        o.position = {double(i % side) * 3.0, double(i % 7) * 0.2, double(i / side) * 3.0};
        o.size = {1.0 + (i % 3) * 0.5, 1.0 + (i % 5) * 0.3, 1.0};
        o.selected = i % 10 == 0;
        scene.objects.push_back(std::move(o));
    }
    return scene;
}

struct Run {
    std::vector<double> frames;  // ms between frames
    double memory = 0;           // MiB the window added
    int boxes = 0;
};

Run drawn(QQmlEngine& engine, int objects, int frames) {
    Run run;
    const double before = residentMiB();
    quorin::Client client(nullptr);
    quorin::SceneView scene(&client);
    QQuickWindow window;
    window.resize(480, 800);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Quorin/SceneScreen.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{"scene", QVariant::fromValue(&scene)}}));
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        std::fprintf(stderr, "scene_bench: the scene screen did not load: %s\n",
                     qPrintable(component.errorString()));
        return run;
    }
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(480, 800));
    scene.setViewport(480, 800);
    scene.showScene(grid(objects));
    window.show();
    Clock::time_point last{};
    int seen = -3;  // the first frames make the pipeline: not counted
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const Clock::time_point now = Clock::now();
        if (seen > 0) run.frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (++seen >= frames) return loop.quit();
        scene.orbit(1, 0);  // the next frame draws anew
        window.update();
    });
    window.update();
    loop.exec();
    run.memory = residentMiB() - before;
    run.boxes = scene.instances()->count();
    // The window goes first: hiding it waits for its render thread to let go of the scene, so
    // that the view is not taken apart while a frame of it is being drawn.
    window.hide();
    root.reset();
    return run;
}

double at(const std::vector<double>& v, double q) { return quorin::bench::Figures{v}.at(q); }

}  // namespace

int main(int argc, char** argv) {
    qunsetenv("QT_QUICK_BACKEND");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QOpenGLContext probe;
    if (!probe.create()) {
        std::printf("SKIP: no OpenGL context on this display (%s); run under tests/app/with_xvfb.sh\n",
                    qPrintable(QGuiApplication::platformName()));
        return 77;
    }
    const int objects = sized(10000, 200), frames = sized(120, 8), rounds = sized(3, 1);
    QQmlEngine engine;
    Run empty, full;
    std::vector<double> emptyMemory, fullMemory;
    // The first window starts OpenGL, the shaders and the caches of the process: not counted.
    drawn(engine, objects, 4);
    for (int r = 0; r < rounds; ++r) {
        for (int side = 0; side < 2; ++side) {
            Run got = drawn(engine, side ? objects : 0, frames);
            Run& into = side ? full : empty;
            into.frames.insert(into.frames.end(), got.frames.begin(), got.frames.end());
            into.boxes = got.boxes;
            (side ? fullMemory : emptyMemory).push_back(got.memory);
        }
    }
    auto line = [](const char* what, const std::vector<double>& f, const std::vector<double>& m) {
        std::printf("%-22s frame ms min/median/max %7.2f %7.2f %7.2f   memory MiB min/median/max %7.1f %7.1f %7.1f\n",
                    what, at(f, 0), at(f, 0.5), at(f, 1), at(m, 0), at(m, 0.5), at(m, 1));
    };
    std::printf("scene view, %d frames a round, %d rounds taking turns\n", frames, rounds);
    line("empty view", empty.frames, emptyMemory);
    char label[64];
    std::snprintf(label, sizeof label, "%d objects", objects);
    line(label, full.frames, fullMemory);
    const double ratio = at(full.frames, 0.5) / std::max(1e-9, at(empty.frames, 0.5));
    std::printf("median frame time ratio %.2f; memory added by the objects %.1f MiB (median)\n",
                ratio, at(fullMemory, 0.5) - at(emptyMemory, 0.5));
    bool ok = full.boxes == objects && empty.boxes == 0 && !full.frames.empty() && !empty.frames.empty();
    if (!ok) std::fprintf(stderr, "scene_bench: boxes %d of %d, frames %zu and %zu\n", full.boxes,
                          objects, full.frames.size(), empty.frames.size());
    ok = quorin::bench::passes("scene view frames", {at(full.frames, 0.5), at(empty.frames, 0.5)}, true) && ok;
    return ok ? 0 : 1;
}
