// The leaderboard pass against the same work without the screen, over a real quorin-server on
// loopback holding 100,000 players (QUORIN_BENCH_PLAYERS), every one with an avatar:
//   app:  the trophies tab's load as the app does it: the top-50 query, the 50 rows built into
//         the model and drawn by the view, the 10 avatar reads, and the avatars shown; timed
//         from updateTopPlayers() until the avatars are shown;
//   peer: the same query and the same 10 reads through the same REST client, with the rows
//         built by the same plain code, no screen.
// The two take turns, round after round, so that load from elsewhere costs both alike; it
// prints min/median/max of each and the ratio of the medians. No budget is set for it.
// QUORIN_BENCH_SMOKE=1: 200 players and 2 rounds by default, and the figures must be sane.

#include <QtQml/qqmlextensionplugin.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

#include "app/appharness.h"
#include "backend/server/serverfixture.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"
#include "smoke.h"
#include "src/app/app.h"
#include "src/community/playersboard.h"
#include "src/community/playersrows.h"
#include "core/memorycredentialstore.h"
#include "src/core/preferences.h"
#include "layout/paths.h"

Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

using namespace quorin;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

struct Stats {
    double min, median, max;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

// The peer: the query, the rows, the avatar reads of the first ten, all awaited.
void peerPass(Database& db, const std::string& me) {
    std::promise<Result<Snapshot>> answer;
    db.query(layout::users(), Query::orderByChild("score").last(players::kLeaderboardSize),
             [&](Result<Snapshot> r) { answer.set_value(std::move(r)); });
    Result<Snapshot> r = answer.get_future().get();
    if (!r.ok()) std::abort();
    const std::vector<players::PlayerRow> rows = players::leaderboardRows(r->children(), me);
    std::vector<std::promise<Result<Snapshot>>> avatars(rows.size());
    int issued = 0;
    for (const players::PlayerRow& row : rows) {
        if (!row.avatarRow) continue;
        db.get(layout::avatar(row.uid),
               [&avatars, i = issued](Result<Snapshot> a) { avatars[i].set_value(std::move(a)); });
        ++issued;
    }
    for (int i = 0; i < issued; ++i) (void)avatars[i].get_future().get();
    if (rows.size() != 50 || issued != 10) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int players = envInt("QUORIN_BENCH_PLAYERS", quorin::bench::sized(100000, 200));
    const int rounds = envInt("QUORIN_BENCH_ROUNDS", quorin::bench::sized(15, 2));

    test::ServerFixture server([](ServerConfig& c) {
        c.maxBodyBytes = 64 * 1024 * 1024;
        c.syncEveryWrite = false;  // the seeding only; the reads measured are the same
    });
    test::TestUser boss = server.signUp(test::ServerFixture::kMaintainerEmail, "maint-pass-1");
    std::printf("seeding %d players...\n", players);
    const int chunk = 5000;
    for (int first = 0; first < players; first += chunk) {
        Value users = Value::object(), looks = Value::object();
        for (int i = first; i < std::min(players, first + chunk); ++i) {
            char id[24];
            std::snprintf(id, sizeof id, "player%06d", i);
            users[id] = {{"username", id},   {"score", (i * 7919) % 100003},
                         {"likes", i % 50},  {"scripts", i % 30},
                         {"clicks", i % 90}, {"followers", 0}};
            looks[id] = "front:" + std::to_string(i % 12);
        }
        if (server.db("PATCH", "/users", &boss, users.dump(), "print=silent").status != 204 ||
            server.db("PATCH", "/avatars", &boss, looks.dump(), "print=silent").status != 204) {
            std::fprintf(stderr, "seeding failed\n");
            return 1;
        }
    }

    auto creds = std::make_shared<quorin::MemoryCredentialStore>();
    RestOptions options;
    options.baseUrl = server.url();
    auto auth = std::make_shared<RestAuth>(options, creds);
    RestDatabase db(options, auth);
    std::promise<Result<User>> created;
    auth->createUser("artist@example.com", "secret-1",
                     [&](Result<User> u) { created.set_value(std::move(u)); });
    Result<User> me = created.get_future().get();
    if (!me.ok()) return 1;

    auto app = std::make_unique<quorin::testing::AppHarness>(db, *auth);
    for (const char* seen : {"BasicTutorial", "TrophiesTutorial"}) app->prefs().setInt(seen, 1);
    app->prefs().save();
    if (!app->load()) return 1;
    app->waitFor([&] { return app->controller->session()->user().has_value(); }, 10000);
    app->settle(500);
    app->controller->openSettings();
    app->settings->openTrophiesSettings();  // binds the view; its own load is waited for below
    PlayersModel& board = *app->app()->players()->leaderboard();
    app->waitFor([&] { return board.count() == 50 && board.value(0, "avatarShown").toBool(); });

    std::vector<double> appMs, peerMs;
    for (int r = 0; r < rounds; ++r) {
        board.setRows({});
        QElapsedTimer t;
        t.start();
        app->controller->updateTopPlayers();
        // Done in the frame that shows the avatars of this load.
        while (!(board.count() == 50 && board.value(0, "avatarShown").toBool()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        appMs.push_back(double(t.nsecsElapsed()) / 1e6);

        t.restart();
        peerPass(db, me->uid);
        peerMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const Stats a = stats(appMs), p = stats(peerMs);
    std::printf("leaderboard pass over %d players, %d rounds\n", players, rounds);
    std::printf(
        "  app (query, 50 rows on screen, 10 avatars shown): min %.2f ms, median %.2f ms, max %.2f "
        "ms\n",
        a.min, a.median, a.max);
    std::printf(
        "  peer (same query, rows and reads, no screen):     min %.2f ms, median %.2f ms, max %.2f "
        "ms\n",
        p.min, p.median, p.max);
    std::printf("  ratio of the medians %.2f (no budget)\n", a.median / p.median);
    const bool sane = quorin::bench::passes("leaderboard pass", {a.min, p.min}, true);
    app.reset();
    db.shutdown();
    auth->shutdown();
    return sane ? 0 : 1;
}
