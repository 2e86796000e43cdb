// The app's peak memory with foreign images at the rules' size bounds, over a real
// quorin-server on loopback: the trophies tab's leaderboard of 50 players, each with an avatar
// of the rules' largest size (100,000 characters), and a profile listing 50 public scripts:
//   app:  each script's icon at the rules' bound (a PNG of up to 400,000 Base64 characters
//         that declares huge dimensions: half 4096 x 4096 pixels, 64 MB if decoded whole,
//         half 5500 x 5500, 121 MB);
//   peer: the same screens with 64 x 64 icons.
// Each measurement is a process of its own (this program with --child), so that its peak
// resident size (VmHWM) is its own; app and peer take turns, and the program prints
// min/median/max of each and the difference of the medians. No budget is set for it.
// QUORIN_BENCH_SMOKE=1: one turn each, and the figures must be sane.

#include <QtQml/qqmlextensionplugin.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <future>
#include <string>
#include <vector>

#include "app/appharness.h"
#include "backend/server/serverfixture.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"
#include "core/memorycredentialstore.h"
#include "smoke.h"
#include "src/app/app.h"
#include "src/community/playersboard.h"
#include "src/settings/settings.h"
#include "src/shell/authcontroller.h"

Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

using namespace quorin;

// The process's peak and current resident size in MB, from /proc.
std::pair<double, double> residentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double peak = 0, now = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmRSS:", 0) == 0) now = std::atof(line.c_str() + 6) / 1024;
    }
    return {peak, now};
}

// A PNG of one colour (different per `seed`, so that no two icons are alike), as Base64.
std::string icon(int side, int seed) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(seed * 37 % 256, seed * 91 % 256, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 9);
    return png.toBase64().toStdString();
}

// One measurement: seeds the server, shows the leaderboard and the profile, prints
// "peak <MB> now <MB> icons <bytes>".
int child(bool bounds, const std::string& icons, int argc, char** argv) {
    QGuiApplication qapp(argc, argv);
    test::ServerFixture server([](ServerConfig& c) {
        c.maxBodyBytes = 64 * 1024 * 1024;
        c.syncEveryWrite = false;
    });
    test::TestUser boss = server.signUp(test::ServerFixture::kMaintainerEmail, "maint-pass-1");
    const std::string avatar(100000, 'a');  // the rules' largest avatar text
    Value users = Value::object(), looks = Value::object(), small = Value::object(),
          large = Value::object();
    for (int i = 0; i < 50; ++i) {
        char id[24];
        std::snprintf(id, sizeof id, "player%02d", i);
        users[id] = {{"username", id},      {"score", 1000 - i}, {"likes", 0}, {"scripts", 50},
                     {"clicks", 0},         {"followers", 0},    {"wins", 0},  {"loses", 0},
                     {"publicClicks", 0}};
        looks[id] = avatar;
    }
    std::size_t iconChars = 0;
    for (int i = 0; i < 50; ++i) {
        const std::string name = "Script " + std::to_string(i);
        // Made by the parent, so that making them costs this process nothing.
        std::ifstream in(icons + "/" + (bounds ? "bounds" : "small") + std::to_string(i));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.size() > 400000) {
            std::fprintf(stderr, "an icon is beyond the rules' bound\n");
            return 1;
        }
        iconChars += text.size();
        small[name] = {{"public", true}, {"publicClicks", 0}, {"clicks", 0}, {"icon", text},
                       {"description", "d"}};
        large[name] = {{"command", "print(1)"}, {"type", "python"}};
    }
    if (server.db("PATCH", "/users", &boss, users.dump(), "print=silent").status != 204 ||
        server.db("PATCH", "/avatars", &boss, looks.dump(), "print=silent").status != 204 ||
        server.db("PUT", "/scripts/player00/smallData/Tools", &boss, small.dump(), "print=silent")
                .status != 204 ||
        server.db("PUT", "/scripts/player00/largeData/Tools", &boss, large.dump(), "print=silent")
                .status != 204) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }

    auto creds = std::make_shared<MemoryCredentialStore>();
    RestOptions options;
    options.baseUrl = server.url();
    auto auth = std::make_shared<RestAuth>(options, creds);
    RestDatabase db(options, auth);
    std::promise<Result<User>> created;
    auth->createUser("artist@example.com", "secret-1",
                     [&](Result<User> u) { created.set_value(std::move(u)); });
    if (!created.get_future().get().ok()) return 1;
    {
        auto app = std::make_unique<quorin::testing::AppHarness>(db, *auth);
        for (const char* seen : {"BasicTutorial", "TrophiesTutorial", "ProfileTutorial"})
            app->prefs().setInt(seen, 1);
        app->prefs().save();
        if (!app->load()) return 1;
        app->waitFor([&] { return app->controller->session()->user().has_value(); }, 10000);
        app->controller->openSettings();
        app->settings->openTrophiesSettings();
        PlayersBoard& players = *app->app()->players();
        PlayersModel& board = *players.leaderboard();
        if (!app->waitFor([&] { return board.count() == 50 && board.value(0, "avatarShown").toBool(); },
                          30000))
            return 1;
        app->settle(300);
        players.openProfile(QStringLiteral("player00"));
        if (!app->waitFor([&] {
                return players.profileOpen() && players.publicScripts()->count() == 50;
            }, 30000))
            return 1;
        // Every row's icon asked for and its image arrived (or refused).
        app->settle(3000);
    }
    const auto [peak, now] = residentMb();
    std::printf("peak %.1f now %.1f icons %zu\n", peak, now, iconChars);
    db.shutdown();
    auth->shutdown();
    return 0;
}

struct Stats {
    double min, median, max;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc >= 4 && std::string(argv[1]) == "--child")
        return child(std::string(argv[2]) == "bounds", argv[3], argc, argv);

    QGuiApplication qapp(argc, argv);
    QTemporaryDir icons;
    for (int i = 0; i < 50; ++i) {
        for (const auto& [mode, side] : {std::pair{"bounds", i % 2 ? 5500 : 4096}, {"small", 64}}) {
            std::ofstream out(icons.filePath(QString::fromLatin1(mode) + QString::number(i))
                                  .toStdString());
            out << icon(side, i);
        }
    }
    const int turns = quorin::bench::sized(5, 1);
    std::vector<double> app, peer;
    for (int t = 0; t < turns; ++t) {
        for (const char* mode : {"bounds", "small"}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(),
                    {"--child", QString::fromLatin1(mode), icons.path()});
            if (!p.waitForFinished(300000) || p.exitCode() != 0) {
                std::fprintf(stderr, "the %s run failed\n", mode);
                return 1;
            }
            const QByteArray out = p.readAllStandardOutput();
            double peak = 0;
            if (std::sscanf(out.constData(), "peak %lf", &peak) != 1) return 1;
            std::printf("  %s: %s", mode, out.constData());
            (std::string(mode) == "bounds" ? app : peer).push_back(peak);
        }
    }
    const Stats a = stats(app), p = stats(peer);
    std::printf("peak resident size, leaderboard of 50 (avatars of 100,000 characters) and a "
                "profile of 50 public scripts, %d turns\n",
                turns);
    std::printf("  app  (icons at the rules' bound, 4096 and 5500 pixels a side): min %.1f MB, "
                "median %.1f MB, max %.1f MB\n",
                a.min, a.median, a.max);
    std::printf("  peer (the same with 64 x 64 icons):                          min %.1f MB, "
                "median %.1f MB, max %.1f MB\n",
                p.min, p.median, p.max);
    std::printf("  the icons at their bound cost %.1f MB more at the peak (no budget)\n",
                a.median - p.median);
    return quorin::bench::passes("icon memory", {a.min, p.min}, true) ? 0 : 1;
}
