// The script list against the list budget: listing a category of 500 scripts, as a tap on
// its button does it from the cache (each record parsed into a row of the script model, the
// grid laid out with the rows in view), costs at most 3 times creating and destroying 500
// bare instances of the row's template beside the grid. Measured without icons and with a
// distinct PNG icon on every row. Prints both sides and the ratios; exits 1 when a ratio is
// outside its budget. QUORIN_BENCH_SMOKE=1: 20 rows, a moment per benchmark and no budget
// (see smoke.h).

#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <cstdio>
#include <map>
#include <memory>

#include "appwindow.h"
#include "src/library/library.h"
#include "recordingreporter.h"
#include "smoke.h"
#include "src/shell/authcontroller.h"

// The Quorin module is linked statically.
Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

using quorin::AuthController;

const int kRows = quorin::bench::sized(500, 20);

using quorin::bench::Screen;

// Made on first use and destroyed in main(), before the application object.
std::unique_ptr<Screen> g_screen;

Screen& screen() {
    if (!g_screen) g_screen = std::make_unique<Screen>();
    return *g_screen;
}

std::string iconText(int i) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(i % 360, 200, 220));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

quorin::Table scripts(bool icons) {
    quorin::Table t;
    for (int i = 0; i < kRows; ++i) {
        quorin::Value record{{"user", "custom"},
                             {"description", "Script number " + std::to_string(i)},
                             {"documentation", ""},
                             {"video", ""},
                             {"icon", icons ? iconText(i) : "image.png"}};
        char key[24];
        std::snprintf(key, sizeof key, "script%03d", i);
        t.emplace_back(key, std::move(record));
    }
    return t;
}

void rebuild(benchmark::State& state, bool icons) {
    Screen& s = screen();
    quorin::Library& library = s.controller->library();
    // The category's own table, as the reads publish it.
    quorin::Value bench = quorin::Value::object();
    for (const quorin::Snapshot& row : scripts(icons)) bench[row.key()] = row.value();
    library.shared().categoryTable.publish(quorin::Table{quorin::Snapshot("Bench", bench)});
    for (auto _ : state) {
        library.getScripts(QStringLiteral("Bench"));
        QMetaObject::invokeMethod(s.list, "forceLayout");
        s.flush();
    }
    if (library.scriptList()->rowCount() != kRows) state.SkipWithError("the list was not rebuilt");
    library.clearScriptButtons();
    s.flush();
}

void BM_RebuildScriptList(benchmark::State& state) {
    rebuild(state, false);
}
BENCHMARK(BM_RebuildScriptList)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(quorin::bench::minTime(1.0));

void BM_RebuildScriptListWithIcons(benchmark::State& state) {
    rebuild(state, true);
}
BENCHMARK(BM_RebuildScriptListWithIcons)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(quorin::bench::minTime(1.0));

void BM_BareTemplateInstances(benchmark::State& state) {
    Screen& s = screen();
    quorin::ScreenSystem& system = s.controller->screenSystem();
    // A container of their own beside the grid, so that the grid's own items stay.
    QQuickItem holder(s.list->parentItem());
    auto clear = [&holder] {
        for (QQuickItem* row : holder.childItems()) {
            row->setParentItem(nullptr);
            row->deleteLater();
        }
    };
    for (auto _ : state) {
        clear();
        for (int i = 0; i < kRows; ++i) system.create(QStringLiteral("NewScriptTemplate"), &holder);
        s.flush();
    }
    clear();
    s.flush();
}
BENCHMARK(BM_BareTemplateInstances)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(quorin::bench::minTime(1.0));

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quorin::bench::initialize(&argc, argv);
    quorin::bench::RecordingReporter reporter(quorin::bench::RecordingReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool within = true;
    const double bare = reporter.time("BM_BareTemplateInstances");
    for (const char* side : {"BM_RebuildScriptList", "BM_RebuildScriptListWithIcons"}) {
        const double rebuilt = reporter.time(side);
        within = within && quorin::bench::passes(side, {rebuilt, bare}, true);
        if (rebuilt <= 0 || bare <= 0) continue;
        const double ratio = rebuilt / bare;
        within = within && quorin::bench::passes(side, {rebuilt, bare}, ratio <= 3.0);
        std::printf(
            "%s: %.2f ms for %d rows, %d bare instances %.2f ms, ratio %.2f (budget at most "
            "3): %s\n",
            side, rebuilt, kRows, kRows, bare, ratio, quorin::bench::verdict(ratio <= 3.0));
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    g_screen.reset();
    return within ? 0 : 1;
}
