// The duel screen on the real screens over a real quorin-server: the profile's duel button,
// the turn order's one-second steps on the app's manual clock, the health bars, the
// characters' animation requests and hit effects, the result panel with its texts and
// colours, the server's scoring of both records, the profile opened again; and leaving a duel
// cancels what was still to come.

#include <QColor>
#include <regex>

#include "../community/playersfixture.h"
#include "client/rest/restduels.h"
#include "src/game/duelarena.h"

namespace quorin::testing {
namespace {

class DuelScreenTest : public PlayersFixture {
protected:
    void SetUp() override {
        PlayersFixture::SetUp();
        asMaintainer("PATCH", "/",
                     Value{{"users/" + uid,
                            {{"username", "artist"}, {"score", 10}, {"scripts", 2}, {"likes", 0},
                             {"followers", 1}, {"wins", 0}, {"loses", 0}}},
                           {"users/rival",
                            {{"username", "Rival"}, {"score", 25}, {"scripts", 1}, {"likes", 1},
                             {"followers", 0}, {"wins", 0}, {"loses", 0}}}});
        RestOptions options;
        options.baseUrl = server.url();
        duels = std::make_unique<RestDuels>(options, std::static_pointer_cast<RestAuth>(auth));
    }
    void TearDown() override {
        app.reset();
        duels.reset();
        PlayersFixture::TearDown();
    }
    DuelArena& arena() { return *app->app()->duels(); }
    // Starts the app with the test's duels, on its manual clock, with the tutorials seen; opens
    // the rival's profile and taps its duel button; waits until the duel can be played.
    void openDuel() {
        app = std::make_unique<AppHarness>(*db, *auth);
        app->useDuels(*duels);
        app->useManualClock();
        app->prefs().setString(PrefKey::currentTheme, "Yellow");
        for (const char* seen : {"BasicTutorial", "TrophiesTutorial", "SocialTutorial", "ProfileTutorial"})
            app->prefs().setInt(seen, 1);
        app->prefs().save();
        ASSERT_TRUE(app->load());
        ASSERT_TRUE(app->waitFor([&] { return app->controller->session()->signedInRefreshes() >= 1; }));
        ASSERT_TRUE(app->app()->players()->openProfile(QStringLiteral("rival")));
        ASSERT_TRUE(waitAdvancing([&] { return app->visible("DuelButton"); }));
        ASSERT_TRUE(app->click("DuelButton"));
        ASSERT_TRUE(app->visible("DuelPanel"));
        EXPECT_FALSE(app->app()->players()->profileOpen());
        ASSERT_TRUE(app->waitFor([&] { return arena().attackEnabled(); }));
        EXPECT_FALSE(arena().rageEnabled());
    }
    // What the screen was asked to show, one line per request, with the clock's time.
    void record() {
        QObject::connect(&arena(), &DuelArena::animate, [this](const QString& side, const QString& a) {
            log += std::to_string(app->clock().now().count() - t0) + " " + side.toStdString() + " " +
                   a.toStdString() + "\n";
        });
        QObject::connect(&arena(), &DuelArena::hit, [this](const QString& side, const QString& kind) {
            log += std::to_string(app->clock().now().count() - t0) + " effect " + kind.toStdString() +
                   " on " + side.toStdString() + "\n";
        });
    }
    void tick(int ms) { app->clock().advance(std::chrono::milliseconds(ms)); }

    std::unique_ptr<RestDuels> duels;
    std::string log;
    long long t0 = 0;
};

TEST_F(DuelScreenTest, ADuelStepsByTheSecondEndsOnTheResultPanelAndIsScoredByTheServer) {
    openDuel();
    EXPECT_EQ(textOf(item("DuelContent"), "OpponentNameText"), "Rival");
    EXPECT_EQ(textOf(item("DuelContent"), "EnemyExpText"), "Exp 25");
    EXPECT_EQ(textOf(item("DuelContent"), "YouFollowersText"), "Followers 1");
    record();

    // The first exchange, step by step.
    t0 = app->clock().now().count();
    ASSERT_TRUE(app->click("AttackButton"));
    EXPECT_FALSE(arena().attackEnabled());
    tick(999);
    EXPECT_EQ(arena().enemyHealth(), 100.0);
    tick(1);
    EXPECT_LT(arena().enemyHealth(), 100.0);  // the bar animates from here for a second
    screenshot("duel-1-hit");
    tick(2999);  // the opponent attacks at 3 s, its hit lands at 4 s
    EXPECT_EQ(arena().youHealth(), 100.0);
    tick(1);
    EXPECT_LT(arena().youHealth(), 100.0);
    screenshot("duel-2-struck");
    tick(999);
    EXPECT_FALSE(arena().attackEnabled());
    tick(1);  // once the player's bar has shrunk
    EXPECT_TRUE(arena().attackEnabled());
    // The kind of each hit comes from the duel's seed; the effect names it.
    const std::string first =
        std::regex_replace(log, std::regex("effect (Normal|Critical|Magic1|Magic2) on"), "effect on");
    EXPECT_EQ(first,
              "0 you attack\n1000 enemy hit\n1000 effect on enemy\n"
              "3000 enemy attack\n4000 you hit\n4000 effect on you\n");

    // On to the end, taking the rage attack whenever it is offered.
    for (int second = 0; second < 80 && !arena().resultShown(); ++second) {
        if (arena().attackEnabled()) {
            ASSERT_TRUE(app->click(arena().rageEnabled() ? "RageButton" : "AttackButton"));
        }
        tick(1000);
    }
    tick(3000);
    ASSERT_TRUE(arena().resultShown());
    ASSERT_TRUE(app->visible("VictoryPanel"));
    const bool won = arena().resultText() == "Victory!";
    EXPECT_EQ(textOf(item("VictoryPanel"), "VictoryText"), won ? "Victory!" : "Defeated!");
    EXPECT_EQ(child(item("VictoryPanel"), "VictoryText")->property("color").value<QColor>(),
              won ? QColor(255, 240, 0) : QColor(255, 75, 0));
    // 25 over 10 times 10 for a victory; 1 for a defeat.
    EXPECT_EQ(textOf(item("VictoryPanel"), "GainedExpText"), won ? "Gained exp: 25" : "Gained exp: 1");
    EXPECT_NE(log.find(won ? "enemy die" : "you die"), std::string::npos) << log;

    // The server replayed the choices and wrote both records.
    EXPECT_TRUE(becomes("/users/" + uid + "/score", won ? "35" : "11"));
    EXPECT_EQ(read("/users/" + uid + "/" + (won ? "wins" : "loses")).dump(), "1");
    EXPECT_EQ(read(std::string("/users/rival/") + (won ? "loses" : "wins")).dump(), "1");
    EXPECT_TRUE(arena().problem().isEmpty()) << arena().problem().toStdString();
    app->settle(1000);  // the bars' last second, which the manual clock does not shorten
    screenshot("duel-3-result");

    ASSERT_TRUE(app->click("CloseDuelButton"));
    EXPECT_FALSE(app->visible("DuelPanel"));
    EXPECT_TRUE(waitAdvancing([&] { return app->app()->players()->profileOpen(); }));
    EXPECT_EQ(app->app()->players()->profile().value("userID").toString(), "rival");
}

TEST_F(DuelScreenTest, LeavingADuelCancelsItsStepsAndScoresNothing) {
    openDuel();
    record();
    const std::size_t before = app->clock().pending();
    ASSERT_TRUE(app->click("AttackButton"));
    EXPECT_GT(app->clock().pending(), before);
    ASSERT_TRUE(app->click("LeaveDuelButton"));
    EXPECT_EQ(app->clock().pending(), before);
    EXPECT_FALSE(app->visible("DuelPanel"));
    log.clear();
    tick(10000);
    EXPECT_EQ(log, "");
    EXPECT_EQ(read("/users/" + uid + "/score").dump(), "10");
    EXPECT_EQ(read("/users/rival/loses").dump() + read("/users/rival/wins").dump(), "00");
}

}  // namespace
}  // namespace quorin::testing
