// Leaderboard frames: the trophies tab's top 50 of 100,000 players on the app's real screens
// over its embedded backend, counted in the frames the window draws. Per round the board is
// read again; measured are the frames from the rows' arrival (the model reset) to the first
// frame that shows them, and from the avatars' arrival (the first ten rows marked shown) to the
// first frame with the first row's avatar made and in sight, with the milliseconds of each, the
// read itself and the frames between the rows' frame and the avatars'. The window draws
// continuously meanwhile, as a screen with motion does. Prints min/median/max; exits 1 when the rows or the avatars take more than
// one frame after their data (goal: drawn in the frame after their data).
//
//   QT_QPA_PLATFORM=offscreen build/<name>/bench/community/leaderboard_frames_bench [rounds]

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

#include "app/appharness.h"
#include "smoke.h"
#include "src/app/app.h"
#include "src/community/playersboard.h"
#include "src/settings/settings.h"

namespace {

using quorin::Result;
using quorin::Value;

struct Stats {
    double min, median, max;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}
void print(const char* what, const Stats& s, const char* unit) {
    std::printf("%-52s min %8.2f  median %8.2f  max %8.2f %s\n", what, s.min, s.median, s.max,
                unit);
}

Value player(int i) {
    const std::string name = "player" + std::to_string(i);
    return {{"username", name}, {"score", (i * 7919) % 1000003}, {"likes", 0}, {"followers", 0},
            {"clicks", 0},      {"scripts", 0},                  {"wins", 0},  {"loses", 0},
            {"publicClicks", 0}, {"title", ""},                  {"company", ""},
            {"description", ""}, {"video", ""},                  {"facebook", ""},
            {"twitter", ""},     {"linkedin", ""},               {"youtube", ""},
            {"vimeo", ""}};
}

// `n` players under users/, in pages, each of the best with an avatar.
void seed(quorin::testing::AppHarness& app, int n) {
    for (int first = 0; first < n; first += 1000) {
        quorin::UpdateMap m;
        for (int i = first; i < std::min(n, first + 1000); ++i) {
            const std::string id = "p" + std::to_string(i);
            m.emplace_back("/users/" + id, player(i));
            m.emplace_back("/avatars/" + id, Value("look-" + id));
        }
        if (!app.write(m).ok()) std::exit(2);
    }
}

// Runs the event loop until `done` holds; a stage that never ends fails the run after 30 s.
template <typename F>
void spin(const char* stage, F done) {
    QTimer tick;
    tick.start(5);
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000) {
            std::fprintf(stderr, "leaderboard_frames_bench: %s did not happen\n", stage);
            std::exit(2);
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication qapp(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : quorin::bench::sized(15, 3);
    const int players = quorin::bench::sized(100000, 500);
    quorin::testing::AppHarness app;
    std::promise<Result<quorin::User>> created;
    app.auth().createUser("bench@quorin.test", "secret-1",
                          [&](Result<quorin::User> u) { created.set_value(std::move(u)); });
    if (!created.get_future().get().ok()) return 2;
    for (const char* seen : {"BasicTutorial", "TrophiesTutorial"}) app.prefs().setInt(seen, 1);
    app.prefs().save();
    if (!app.load()) return 2;
    spin("the sign-in", [&] {
        return app.controller->session()->signedInRefreshes() > 0 &&
               app.controller->session()->user().has_value();
    });
    seed(app, players);

    quorin::PlayersBoard& board = *app.app()->players();
    quorin::PlayersModel& model = *board.leaderboard();
    app.prefs().setInt("SettingsInfoTutorial", 1);  // seen: the settings open at once
    app.controller->openSettings();
    app.settings->openTrophiesSettings();
    spin("the first board", [&] { return !board.loading() && model.count() == 50; });

    QQuickWindow* window = app.window();
    int frames = 0;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    // Kept drawing, as a screen with motion would be: every frame asks for the next.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, &QQuickWindow::update,
                     Qt::QueuedConnection);
    window->update();

    QQuickItem* view = app.item(QStringLiteral("top10PlayerScrollView"));
    QQuickItem* content = view->property("contentItem").value<QQuickItem*>();
    // The first row of this round's rows (the view makes new ones for the model's reset; the
    // last round's may linger until they are deleted), and its avatar made and in sight.
    QPointer<QQuickItem> lastRound;
    auto firstRow = [&]() -> QQuickItem* {
        for (QQuickItem* r : content->childItems())
            if (r->objectName() == QLatin1String("NewTopPlayerTemplate") &&
                r->property("index").toInt() == 0 && r != lastRound && r->isVisible())
                return r;
        return nullptr;
    };
    auto avatarDrawn = [&] {
        QQuickItem* row = firstRow();
        QQuickItem* image = row ? quorin::ScreenSystem::child(row, QStringLiteral("Image")) : nullptr;
        if (!image) return false;
        for (QQuickItem* c : image->childItems())
            if (c->property("status").toInt() == 1 /* Loader.Ready */ && c->isVisible())
                return true;
        return false;
    };

    std::vector<double> readMs, rowFrames, rowMs, avatarFrames, avatarMs, afterRows;
    for (int r = 0; r < rounds + 2; ++r) {
        int rowsAt = -1, avatarsAt = -1;
        qint64 rowsNs = 0, avatarsNs = 0;
        auto reset = QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
            rowsAt = frames;
            rowsNs = clock.nsecsElapsed();
        });
        auto shown = QObject::connect(
            &model, &QAbstractItemModel::dataChanged,
            [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                if (avatarsAt < 0 && from.row() == 0 &&
                    roles.contains(quorin::PlayersModel::AvatarShown)) {
                    avatarsAt = frames;
                    avatarsNs = clock.nsecsElapsed();
                }
            });
        lastRound = firstRow();
        const qint64 asked = clock.nsecsElapsed();
        board.refreshLeaderboard();
        spin("the rows' arrival", [&] { return rowsAt >= 0; });
        spin("the rows' frame", [&] { return frames > rowsAt && firstRow() != nullptr; });
        const int rowsDrawn = frames;
        const qint64 rowsDrawnNs = clock.nsecsElapsed();
        spin("the avatars' arrival", [&] { return avatarsAt >= 0 || !board.loading(); });
        spin("the avatars' frame", [&] { return avatarsAt >= 0 && frames > avatarsAt && avatarDrawn(); });
        const int avatarsDrawn = frames;
        const qint64 avatarsDrawnNs = clock.nsecsElapsed();
        QObject::disconnect(reset);
        QObject::disconnect(shown);
        if (r < 2) continue;  // warm
        readMs.push_back((rowsNs - asked) / 1e6);
        rowFrames.push_back(rowsDrawn - rowsAt);
        rowMs.push_back((rowsDrawnNs - rowsNs) / 1e6);
        avatarFrames.push_back(avatarsDrawn - avatarsAt);
        avatarMs.push_back((avatarsDrawnNs - avatarsNs) / 1e6);
        afterRows.push_back(avatarsDrawn - rowsDrawn);
    }
    const std::string top = "top 50 of " + std::to_string(players) + " players";
    print(("the read, " + top + ", to the rows' arrival").c_str(), stats(readMs), "ms");
    print("rows: frames after their data to the first drawn", stats(rowFrames), "frames");
    print("rows: time from their data to that frame", stats(rowMs), "ms");
    print("avatars: frames after their data to the first drawn", stats(avatarFrames), "frames");
    print("avatars: time from their data to that frame", stats(avatarMs), "ms");
    print("avatars: frames after the rows' first frame", stats(afterRows), "frames");
    const double rowsWorst = stats(rowFrames).median, avatarsWorst = stats(avatarFrames).median;
    std::printf("rows in frame %.0f after their data, avatars in frame %.0f (goal: 1): %s\n",
                rowsWorst, avatarsWorst, quorin::bench::verdict(rowsWorst <= 1 && avatarsWorst <= 1));
    const bool within = rowsWorst <= 1 && avatarsWorst <= 1;
    app.close();
    return within ? 0 : 1;
}
