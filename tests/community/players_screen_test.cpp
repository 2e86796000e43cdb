// The players on the real screens over a real quorin-server holding several players: the
// leaderboard (ranks, ties, the signed-in player, avatars with fewer than 9 players), profiles
// by id and by search (one that names nobody, one's own), likes in two openings, following and
// unfollowing from 0, a public script run by another player with its counters, the followed
// players' list, and deleting one's own account.
#include <QPointer>
#include <QQuickItem>

#include "layout/community.h"
#include "src/app/app.h"
#include "src/community/playersboard.h"
#include "community/playersfixture.h"
#include "src/shell/authcontroller.h"
#include "app/zoomgestures.h"

namespace quorin {
namespace {

class PlayersScreenTest : public testing::PlayersFixture {
protected:
    PlayersBoard& players() { return *app->app()->players(); }
    void openTrophies() {
        openTabUntil("TrophiesTabButton", [this] { return players().loading(); });
    }
    void openSocial() {
        openTabUntil("SocialTabButton", [this] { return players().followedLoading(); });
    }
    // A player's record as provisioning leaves it, with the given counters.
    Value record(const std::string& name, int score, int likes = 0) {
        return {{"username", name},  {"score", score},      {"likes", likes},
                {"followers", 0},    {"clicks", 0},         {"scripts", 2},
                {"wins", 1},         {"loses", 0},          {"publicClicks", 0},
                {"title", "Rigger"}, {"company", "Studio"}, {"description", "Rigs"},
                {"video", ""},       {"facebook", ""},      {"twitter", ""},
                {"linkedin", ""},    {"youtube", ""},       {"vimeo", ""}};
    }
    // Starts the app with the tutorials of the tabs and the profile already seen.
    void started(bool profileTutorialSeen = true) {
        start();
        for (const char* seen : {"TrophiesTutorial", "SocialTutorial"})
            app->prefs().setInt(seen, 1);
        app->prefs().setInt("ProfileTutorial", profileTutorialSeen ? 1 : 0);
    }
    // Whether the overlay named `name` is in sight.
    int overlays(const char* name) {
        QQuickItem* o = item(name);
        return o && o->isVisible() ? 1 : 0;
    }
    void seedMe(int score) {
        asMaintainer("PATCH", "/", {{"users/" + uid, record("artist", score)}});
    }

    // The leaderboard as "rank:name:score[:kind]" rows, kind "A" for an avatar row.
    std::string board() {
        PlayersModel& m = *players().leaderboard();
        std::string s;
        for (int i = 0; i < m.count(); ++i)
            s += std::string(s.empty() ? "" : ",") + m.value(i, "rank").toString().toStdString() +
                 ":" + m.value(i, "username").toString().toStdString();
        return s;
    }
    QList<QQuickItem*> delegates(const char* view) {
        QList<QQuickItem*> rows;
        QQuickItem* v = item(view);
        QQuickItem* content = v ? v->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!content) return rows;
        for (QQuickItem* r : content->childItems())
            if (!r->objectName().isEmpty()) rows.append(r);
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return rows;
    }
    // The profiles on screen.
    QList<QQuickItem*> profiles() {
        QList<QQuickItem*> all;
        for (QQuickItem* c : item("MainCanvas")->childItems())
            if (c->objectName() == QLatin1String("PlayerProfilePanel") && c->isVisible())
                all.append(c);
        return all;
    }
    QQuickItem* profile() {
        const QList<QQuickItem*> all = profiles();
        return all.isEmpty() ? nullptr : all.last();
    }
    // Opens a profile as a row's tap does and waits until it is shown, or until its reads
    // have ended early (the cover down again); answers the profile or null.
    QQuickItem* open(const std::string& id) {
        players().openProfile(QString::fromStdString(id));
        waitAdvancing([&] { return !players().covered(); });
        app->settle(50);
        return profile();
    }
};

TEST_F(PlayersScreenTest, TheBoardListsFiftyBestFirstWithTiesReversedAndMarksTheSignedInPlayer) {
    seedMe(870);
    Value users = Value::object();
    for (int i = 0; i < 60; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "p%02d", i);
        // p00..p04 share the top score; the rest step down.
        users[id] = record(id, i < 5 ? 1000 : 900 - i, i);
        asMaintainer("PUT", std::string("/avatars/") + id, "look-" + std::string(id));
    }
    asMaintainer("PATCH", "/users", users);
    started();
    openTrophies();
    // The query answers the five tied players in key order; shown best first they come reversed.
    const std::string b = board();
    EXPECT_EQ(b.substr(0, b.find(",6:")), "1:p04,2:p03,3:p02,4:p01,5:p00");
    PlayersModel& m = *players().leaderboard();
    ASSERT_EQ(m.count(), 50);
    ASSERT_TRUE(app->waitFor([&] { return m.value(0, "avatarShown").toBool(); }));
    app->settle(100);
    // The view makes the rows in sight; each row is brought into sight in turn.
    QQuickItem* view = item("top10PlayerScrollView");
    QList<QQuickItem*> rows;
    std::string kinds, numbers;
    for (int i = 0; i < 50; ++i) {
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 1));
        QMetaObject::invokeMethod(view, "forceLayout");
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                  Q_ARG(int, i));
        ASSERT_NE(row, nullptr) << i;
        rows.append(i < 10 || i == 49 ? row : nullptr);
        kinds += row->objectName() == QLatin1String("NewTopPlayerTemplate") ? "A" : "N";
        if (QQuickItem* n = child(row, "Number"))
            numbers += n->property("text").toString().toStdString() + " ";
        if (i < 10) {
            EXPECT_TRUE(child(row, "Dummy10")->isVisible()) << i;
        }
    }
    EXPECT_LT(delegates("top10PlayerScrollView").size(), 30) << "only the rows in sight are made";
    QMetaObject::invokeMethod(view, "positionViewAtBeginning");
    QMetaObject::invokeMethod(view, "forceLayout");
    rows[0] = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, rows[0]),
                              Q_ARG(int, 0));
    EXPECT_EQ(kinds, std::string(10, 'A') + std::string(40, 'N'));
    std::string expected;
    for (int r = 11; r <= 50; ++r) expected += std::to_string(r) + " ";
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(textOf(rows[0], "ClicksText"), "4");  // the likes, as the label's place shows them
    EXPECT_EQ(child(rows[0], "Front")->property("appearance").toString(), "look-p04");
    // The signed-in player (870 points) is listed and marked.
    int mine = -1;
    for (int i = 0; i < m.count(); ++i)
        if (m.value(i, "me").toBool()) mine = i;
    ASSERT_GE(mine, 0);
    EXPECT_EQ(m.value(mine, "username").toString(), "artist");
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, mine), Q_ARG(int, 1));
    QMetaObject::invokeMethod(view, "forceLayout");
    QQuickItem* mineRow = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, mineRow),
                              Q_ARG(int, mine));
    ASSERT_NE(mineRow, nullptr);
    EXPECT_TRUE(child(mineRow, "YouMark")->isVisible());
    QMetaObject::invokeMethod(view, "positionViewAtBeginning");
    screenshot("players-trophies");
}

// Closing the settings screen from another tab once emptied the leaderboard's view of its own
// parts before the view had a model, and the leaderboard opened next crashed on them.
TEST_F(PlayersScreenTest, TheLeaderboardOpensAfterAnotherTabAndBack) {
    seedMe(50);
    asMaintainer("PATCH", "/users", {{"solo", record("solo", 80)}});
    started();
    for (const char* other : {"InnerSettingsTabButton", "JobsTabButton"}) {
        app->controller->openSettings();
        ASSERT_TRUE(app->click(QString::fromLatin1(other))) << other;
        app->settle(30);
        QPointer<QQuickItem> content =
            item("top10PlayerScrollView")->property("contentItem").value<QQuickItem*>();
        QPointer<QQuickItem> social =
            item("WarriorScrollView")->property("contentItem").value<QQuickItem*>();
        ASSERT_TRUE(app->click(QStringLiteral("CloseSettingsButton")));
        app->settle(30);
        EXPECT_TRUE(content) << "the leaderboard's view keeps its parts after " << other;
        EXPECT_TRUE(social) << "the social view keeps its parts after " << other;
        openTrophies();
        EXPECT_EQ(board(), "1:solo,2:artist") << other;
        EXPECT_EQ(delegates("top10PlayerScrollView").size(), 2) << other;
        ASSERT_TRUE(app->click(QStringLiteral("CloseSettingsButton")));
        app->settle(30);
    }
}

TEST_F(PlayersScreenTest, WithFewerThanNinePlayersTheAvatarsStillAppear) {
    seedMe(50);
    asMaintainer("PATCH", "/users", {{"solo", record("solo", 80)}});
    asMaintainer("PUT", "/avatars/solo", "solo-look");
    started();
    openTrophies();
    PlayersModel& m = *players().leaderboard();
    ASSERT_EQ(board(), "1:solo,2:artist");
    // Two reads go out, one finds no avatar: both end, so the avatars come out at once.
    ASSERT_TRUE(app->waitFor([&] { return m.value(1, "avatarShown").toBool(); }));
    EXPECT_EQ(m.value(0, "avatar").toString(), "solo-look");
    EXPECT_EQ(m.value(1, "avatar").toString(), "");  // the default figure
    EXPECT_FALSE(item("LeaderboardEmptyText")->isVisible());
}

TEST_F(PlayersScreenTest, AnIdThatNamesNobodyTakesTheCoverDownAndSaysSo) {
    seedMe(10);
    started();
    // Null here comes from the early end of the chain, as no panel is ever built for this id.
    EXPECT_EQ(open("nobody-here"), nullptr);
    EXPECT_FALSE(app->visible("LoadingPanel"));
    EXPECT_TRUE(app->visible("PanelPopup"));
    EXPECT_EQ(app->text("PopupTitle"), "Player not found");
    EXPECT_EQ(app->text("PopupMessage"), "No player has the id \u201cnobody-here\u201d.");
    // The search box with nothing in it opens nothing.
    app->controller->OK_Click();
    // Two blanks count as nothing typed, so neither the cover nor a "not found" popup may appear.
    app->setText("PlayerProfileSearchText", "  ");
    app->controller->searchByID();
    app->settle(100);
    EXPECT_FALSE(app->visible("LoadingPanel"));
    EXPECT_FALSE(app->visible("PanelPopup"));
}

// The search box finds players by the beginning of their name in any letter case, through
// the lowered copy of the name in their record, and still opens a profile by its id.
TEST_F(PlayersScreenTest, PlayersAreFoundByTheBeginningOfTheirNameInAnyCase) {
    seedMe(10);
    auto named = [this](const char* name, int score) {
        Value r = record(name, score);
        r["usernameLower"] = usernameLower(name);
        return r;
    };
    asMaintainer("PATCH", "/",
                 {{"users/ada1", named("Ada Lovelace", 30)},
                  {"users/adam", named("adam", 20)},
                  {"users/bob", named("Bob", 50)},
                  {"users/ad", named("Zed", 5)}});
    started();
    openSocial();
    int answers = 0;
    QObject::connect(&players(), &PlayersBoard::foundChanged, [&answers] { ++answers; });
    auto find = [&](const char* text) {
        app->setText("PlayerProfileSearchText", QString::fromUtf8(text));
        const int before = answers;
        click(item("PlayerProfileSearchButton"));
        EXPECT_TRUE(app->waitFor([&] { return answers > before; })) << text;
        app->settle(50);
        std::string s;
        for (QQuickItem* r : rowsOf("PlayersFoundView"))
            s += (s.empty() ? "" : ",") + textOf(r, "ArtistNameText").toStdString();
        return players().foundText().toStdString() + " " + s;
    };
    EXPECT_EQ(find("ADA"), "2 players' names begin with “ADA”: Ada Lovelace,adam");
    screenshot("players-search");
    EXPECT_EQ(find(" ada L"), "One player's name begins with “ada L”: Ada Lovelace");
    EXPECT_EQ(find("nobody"), "No player's name begins with “nobody”. ");
    EXPECT_FALSE(players().profileOpen());  // neither a name nor an id opens anything
    // A tap on a found player opens their profile.
    find("adam");
    QList<QQuickItem*> found = rowsOf("PlayersFoundView");
    ASSERT_EQ(found.size(), 1);
    click(found.first());
    ASSERT_TRUE(waitAdvancing([&] { return players().profileOpen(); }));
    EXPECT_EQ(textOf(profile(), "PlayerProfileIDLabel"), "adam");
    app->controller->closePlayerProfile(profile());
    // An id opens its player's profile, though the text begins no name ("ad" begins two, and
    // is Zed's id).
    EXPECT_EQ(find("ad"), "2 players' names begin with “ad”: Ada Lovelace,adam");
    ASSERT_TRUE(waitAdvancing([&] { return players().profileOpen(); }));
    EXPECT_EQ(textOf(profile(), "PlayerProfileUsernameText"), "Zed");
}

TEST_F(PlayersScreenTest, AProfileShowsThePlayerAndAPlayerLikesAnotherOnce) {
    seedMe(10);
    asMaintainer(
        "PATCH", "/",
        {{"users/rig", record("Rigga", 40, 7)},
         {"scripts/rig/smallData/Tools/Pub",
          {{"public", true},
           {"description", "Shared"},
           {"publicClicks", 2},
           {"documentation", ""},
           {"video", ""},
           {"icon", ""}}},
         {"scripts/rig/smallData/Tools/Priv", {{"public", false}}},
         {"scripts/rig/smallData/Hidden/Only", {{"public", false}}},
         {"scripts/rig/largeData/Tools/Pub", {{"command", "print(1)"}, {"type", "python"}}}});
    started(false);
    // By search, as a player types an id they were given.
    app->setText("PlayerProfileSearchText", "rig");
    app->controller->searchByID();
    ASSERT_TRUE(waitAdvancing([&] { return players().profileOpen(); }));
    QQuickItem* p = profile();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(textOf(p, "PlayerProfileUsernameText"), "Rigga");
    EXPECT_EQ(textOf(p, "PlayerLikesText"), "7 Likes");
    EXPECT_EQ(textOf(p, "PlayerProfileScoreText"), "40");
    EXPECT_EQ(textOf(p, "PlayerProfileIDLabel"), "rig");
    EXPECT_EQ(child(p, "Front")->property("appearance").toString(), "");  // no avatar: default
    EXPECT_TRUE(child(p, "HeartButton")->isVisible());
    QQuickItem* scripts = child(p, "PlayerProfileScriptContent");
    EXPECT_EQ(scripts->property("count").toInt(), 1);
    ASSERT_EQ(overlays("ProfileTutorialPanel"), 1);
    // The tip leaves the profile it describes in sight: its card lies below the counters.
    QQuickItem* tipCard = child(item("ProfileTutorialPanel"), "NextTutButton")->parentItem()->parentItem();
    QQuickItem* score = child(p, "PlayerProfileScoreText");
    EXPECT_GT(tipCard->mapToScene(QPointF(0, 0)).y(), score->mapToScene(QPointF(0, score->height())).y());
    screenshot("players-profile-tutorial");
    click(child(item("ProfileTutorialPanel"), "NextTutButton"));
    app->settle(50);
    EXPECT_EQ(overlays("ProfileTutorialPanel"), 0);
    screenshot("players-profile");
    ASSERT_TRUE(click(child(p, "HeartButton")));
    EXPECT_FALSE(child(p, "HeartButton")->isEnabled());
    ASSERT_TRUE(becomes("/users/rig/likes", "8"));
    app->controller->closePlayerProfile(p);
    EXPECT_EQ(read("/likes/" + uid + "/rig").dump(), "true");
    p = open("rig");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(overlays("ProfileTutorialPanel"), 0) << "the profile's tutorial comes once";
    // Liked once, the heart stays off in a later opening, and a like by name writes nothing.
    ASSERT_TRUE(waitAdvancing([&] { return !child(p, "HeartButton")->isEnabled(); }));
    app->controller->increaseLikeNumber("rig", nullptr);
    app->settle(200);
    EXPECT_EQ(read("/users/rig/likes").dump(), "8");
    EXPECT_EQ(read("/users/rig/score").dump(), "43");
    // One's own profile: no heart, nothing to follow, and a like of oneself writes nothing.
    app->controller->closePlayerProfile(p);
    p = open(uid);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(child(p, "HeartButton")->isVisible());
    EXPECT_FALSE(child(p, "FollowButton")->isEnabled());
    app->controller->increaseLikeNumber(QString::fromStdString(uid), nullptr);
    app->settle(300);
    EXPECT_EQ(read("/users/" + uid + "/likes").dump(), "0");
}

// The profile's page zooms: Control and the wheel around the pointer (the wheel alone
// scrolls), two fingers around their midpoint; after a pinch the finger left behind does not
// scroll the page until it is lifted too, and a finger alone scrolls it again after.
TEST_F(PlayersScreenTest, TheProfileZoomsAroundThePointerAndTheFingersAndHoldsStillUntilTheyLeave) {
    seedMe(10);
    Value seed{{"users/rig", record("Rigga", 40)}};
    for (int i = 0; i < 30; ++i)
        seed["scripts/rig/smallData/Tools/S" + std::to_string(i)] =
            Value{{"public", true}, {"description", ""}, {"publicClicks", 0},
                  {"documentation", ""}, {"video", ""}, {"icon", ""}};
    asMaintainer("PATCH", "/", seed);
    started();
    QQuickItem* p = open("rig");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(child(p, "PlayerProfileScriptContent")->property("count").toInt(), 30);
    QQuickItem* view = child(p, "Scroll View");
    QQuickItem* zoom = child(p, "PlayerProfileZoom");
    ASSERT_NE(zoom, nullptr);
    QQuickWindow* w = app->window();
    const QPoint mid = testing::centreOf(view);
    const QPointF local = view->mapFromScene(mid);
    auto contentX = [&] { return view->property("contentX").toDouble(); };
    auto contentY = [&] { return view->property("contentY").toDouble(); };
    auto still = [&] { return !view->property("moving").toBool(); };
    // The page's point under `at` (view coordinates) at scale 1.
    auto under = [&](QPointF at) {
        return QPointF(contentX() + at.x(), contentY() + at.y()) / testing::scaleOf(zoom);
    };

    testing::wheelAt(w, mid, -3);
    ASSERT_TRUE(app->waitFor([&] { return contentY() > 0 && still(); }));
    EXPECT_EQ(testing::zoomOf(zoom), 1) << "the wheel alone scrolls";

    const QPointF pointed = under(local);
    testing::wheelAt(w, mid, 1, Qt::ControlModifier);
    EXPECT_NEAR(testing::zoomOf(zoom), 1.1, 1e-9);
    ASSERT_TRUE(app->waitFor([&] { return testing::settledAt(zoom, 1.1); }));
    EXPECT_NEAR(under(local).x(), pointed.x(), 1);
    EXPECT_NEAR(under(local).y(), pointed.y(), 1);
    screenshot("players-profile-zoomed");

    QPointingDevice* touch = QTest::createTouchDevice();
    const QPointF pinched = under(local);
    testing::pinch(w, touch, mid, 100, 200);
    // Moves reach the window's items with its next frame.
    ASSERT_TRUE(app->waitFor([&] { return std::abs(testing::zoomOf(zoom) - 2.2) < 1e-6; }));
    EXPECT_TRUE(zoom->property("pinching").toBool());
    const double wanted = testing::zoomOf(zoom);
    QTest::touchEvent(w, touch).release(1, mid + QPoint(100, 0)).move(0, mid - QPoint(100, 0));
    EXPECT_FALSE(zoom->property("pinching").toBool());
    EXPECT_TRUE(zoom->property("blockPan").toBool());
    ASSERT_TRUE(app->waitFor([&] { return testing::settledAt(zoom, wanted); }));
    EXPECT_NEAR(under(local).x(), pinched.x(), 1);
    EXPECT_NEAR(under(local).y(), pinched.y(), 1);

    const QPointF held(contentX(), contentY());
    testing::dragFinger(w, touch, 0, mid - QPoint(100, 0), QPoint(0, -150));
    ASSERT_TRUE(app->waitFor([&] { return testing::touchedAt(zoom, mid - QPoint(100, 150)); }));
    EXPECT_EQ(QPointF(contentX(), contentY()), held) << "the finger left behind does not scroll";
    QTest::touchEvent(w, touch).release(0, mid - QPoint(100, 150));
    ASSERT_TRUE(app->waitFor([&] { return !zoom->property("blockPan").toBool(); }));

    QTest::touchEvent(w, touch).press(0, mid);
    testing::dragFinger(w, touch, 0, mid, QPoint(0, -150));
    QTest::touchEvent(w, touch).release(0, mid - QPoint(0, 150));
    EXPECT_TRUE(app->waitFor([&] { return contentY() > held.y(); })) << "one finger alone scrolls again";
    EXPECT_EQ(testing::zoomOf(zoom), wanted);
}

TEST_F(PlayersScreenTest, FollowingListsThePlayerAndUnfollowingNeverGoesBelowZero) {
    seedMe(10);
    asMaintainer("PATCH", "/",
                 {{"users/rig", record("Rigga", 40)}, {"users/lou", record("Lou", 20)}});
    asMaintainer("PUT", "/users/" + uid + "/following/ghost", "Gone");  // a deleted account
    started();
    openSocial();
    EXPECT_TRUE(item("SocialEmptyText")->isVisible());
    screenshot("players-social-empty");
    QQuickItem* p = open("rig");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(child(p, "FollowButton")->isVisible());
    ASSERT_TRUE(click(child(p, "FollowButton")));
    EXPECT_FALSE(child(p, "FollowButton")->isVisible());
    EXPECT_TRUE(child(p, "UnfollowButton")->isVisible());
    ASSERT_TRUE(becomes("/users/rig/followers", "1"));
    EXPECT_EQ(read("/users/" + uid + "/following/rig").dump(), "\"Rigga\"");
    ASSERT_TRUE(click(child(p, "UnfollowButton")));
    ASSERT_TRUE(becomes("/users/rig/followers", "0"));
    // Lou's counter stands at 0 although the list says followed: unfollowing keeps it at 0.
    asMaintainer("PUT", "/users/" + uid + "/following/lou", "Lou");
    app->controller->closePlayerProfile(p);
    p = open("lou");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(child(p, "UnfollowButton")->isVisible());
    ASSERT_TRUE(click(child(p, "UnfollowButton")));
    ASSERT_TRUE(becomes("/users/" + uid + "/following/lou", "null"));
    EXPECT_EQ(read("/users/lou/followers").dump(), "0");
    // Followed again, Lou is listed on the social tab.
    ASSERT_TRUE(click(child(p, "FollowButton")));
    ASSERT_TRUE(becomes("/users/lou/followers", "1"));
    app->controller->closePlayerProfile(p);
    openSocial();
    ASSERT_TRUE(app->waitFor([&] { return players().followed()->count() == 1; }));
    EXPECT_EQ(players().followed()->value(0, "username").toString(), "Lou");
    EXPECT_FALSE(item("SocialEmptyText")->isVisible());
    screenshot("players-social");
}

// Another player, signed in elsewhere, likes and follows the artist while the artist's own
// profile is open; the artist's follow list changes on another device while the social tab is
// open. Both screens follow their records without a tap.
TEST_F(PlayersScreenTest, AnOpenProfileAndTheSocialListFollowTheirRecordsLive) {
    seedMe(10);
    const test::TestUser bea = server.signUp("bea@example.com", "bea-pass-1");
    asMaintainer("PATCH", "/", {{"users/" + bea.uid, record("Bea", 5)}});
    started();
    openSocial();
    EXPECT_EQ(players().followed()->count(), 0);
    QQuickItem* p = open(uid);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(textOf(p, "PlayerLikesText"), "0 Likes");
    EXPECT_EQ(textOf(p, "PlayerProfileFollowersText"), "0");

    auto asBea = [&](const Value& body) {
        test::Reply r = server.db("PATCH", "/", &bea, body.dump());
        ASSERT_EQ(r.status, 200) << r.text;
    };
    asBea({{"users/" + uid + "/likes", 1},
           {"users/" + uid + "/score", 13},
           {"likes/" + bea.uid + "/" + uid, true}});
    ASSERT_TRUE(app->waitFor([&] { return textOf(p, "PlayerLikesText") == "1 Likes"; }))
        << textOf(p, "PlayerLikesText").toStdString();
    EXPECT_EQ(textOf(p, "PlayerProfileScoreText"), "13");
    asBea({{"users/" + bea.uid + "/following/" + uid, "artist"}, {"users/" + uid + "/followers", 1}});
    ASSERT_TRUE(app->waitFor([&] { return textOf(p, "PlayerProfileFollowersText") == "1"; }));
    app->controller->closePlayerProfile(p);

    // The artist follows Bea from another device: the social list takes her.
    asMaintainer("PATCH", "/", {{"users/" + uid + "/following/" + bea.uid, "Bea"}});
    ASSERT_TRUE(app->waitFor([&] { return players().followed()->count() == 1; }));
    EXPECT_EQ(players().followed()->value(0, "username").toString(), "Bea");
}

TEST_F(PlayersScreenTest, APublicScriptRunByAnotherPlayerCountsForBoth) {
    seedMe(10);
    asMaintainer(
        "PATCH", "/",
        {{"users/rig", record("Rigga", 40)},
         {"scripts/rig/smallData/Tools/Pub",
          {{"public", true},
           {"description", "Shared"},
           {"publicClicks", 2},
           {"clicks", 0},
           {"documentation", ""},
           {"video", ""}}},
         {"scripts/rig/largeData/Tools/Pub", {{"command", "print(1)"}, {"type", "python"}}}});
    started();
    QQuickItem* p = open("rig");
    ASSERT_NE(p, nullptr);
    QList<QQuickItem*> scriptRows;
    for (QQuickItem* r : child(p, "PlayerProfileScriptContent")
                             ->property("contentItem")
                             .value<QQuickItem*>()
                             ->childItems())
        if (r->objectName() == QLatin1String("NewScriptTemplate")) scriptRows.append(r);
    ASSERT_EQ(scriptRows.size(), 1);
    EXPECT_EQ(textOf(scriptRows[0], "NameText"), "Pub");
    ASSERT_TRUE(click(child(scriptRows[0], "NameButton")));
    // Another player's script runs once its code was seen (the preview's own tests say more).
    ASSERT_TRUE(app->waitFor([&] { return app->visible("ScriptPreviewPanel"); }));
    ASSERT_TRUE(app->click("ScriptPreviewRunButton"));
    ASSERT_TRUE(becomes("/scripts/rig/smallData/Tools/Pub/publicClicks", "3"));
    EXPECT_EQ(read("/users/rig/score").dump(), "43");
    EXPECT_EQ(read("/users/" + uid + "/score").dump(), "11");
    EXPECT_EQ(read("/users/" + uid + "/clicks").dump(), "1");
    EXPECT_EQ(read("/users/" + uid + "/publicClicks").dump(), "1");
}

TEST_F(PlayersScreenTest, DeletingOnesAccountAsksThePasswordAndOthersListsSkipIt) {
    seedMe(10);
    asMaintainer("PATCH", "/", {{"users/rig", record("Rigga", 40)}, {"avatars/" + uid, "my-look"}});
    asMaintainer("PUT", "/users/rig/following/" + uid, "artist");
    started();
    app->controller->session()->writeLog("Test", "a line of artist's session");
    ASSERT_TRUE(app->waitFor([&] { return app->text("txtLog").contains("artist's session"); }));
    app->controller->openSettings();
    ASSERT_TRUE(app->click("ProfileDeleteAccountButton"));
    ASSERT_TRUE(app->visible("ProfileDeleteAccountPanel"));
    // Scrolled to the end of the tab, as the player sees the confirmation.
    app->settle(100);
    for (QQuickItem* c : item("innerSettingsPanel")->childItems())
        if (c->property("contentHeight").isValid())
            c->setProperty("contentY", c->property("contentHeight").toReal() - c->height());
    screenshot("players-delete-account");
    app->setText("ProfileDeletePassword", "wrong-one");
    ASSERT_TRUE(app->click("ProfileDeleteConfirmButton"));
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelPopup"); }));
    EXPECT_EQ(app->text("PopupMessage"), "The password is not right; your account is unchanged.");
    EXPECT_EQ(read("/users/" + uid + "/username").dump(), "\"artist\"");
    app->controller->OK_Click();
    app->setText("ProfileDeletePassword", "secret-1");
    ASSERT_TRUE(app->click("ProfileDeleteConfirmButton"));
    ASSERT_TRUE(app->waitFor([&] { return app->text("PopupTitle") == "Account deleted"; }));
    EXPECT_EQ(read("/users/" + uid).dump(), "null");
    EXPECT_EQ(read("/avatars/" + uid).dump(), "null");
    EXPECT_EQ(read("/messages/" + uid).dump(), "null");
    EXPECT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));
    // The log panel keeps nothing of the deleted account; lines after it show.
    app->controller->session()->writeLog("Test", "after the deletion");
    ASSERT_TRUE(app->waitFor([&] { return app->text("txtLog").contains("after the deletion"); }));
    EXPECT_FALSE(app->text("txtLog").contains("artist's session"));
}

// The app on its own embedded backend deletes an account the same way, records and all.
TEST(PlayersEmbeddedTest, DeletingAnAccountOnTheEmbeddedBackendTakesItsRecords) {
    // Built without a database or sign-in service of the test's own, so the harness uses its
    // embedded backend. No fixture, server or maintainer takes part.
    testing::AppHarness app;
    std::promise<Result<User>> created;
    app.auth().createUser("solo@example.com", "secret-1",
                          [&](Result<User> u) { created.set_value(std::move(u)); });
    // Blocks this thread until the completion has stored its result, so the completion has to come
    // without this thread's help.
    Result<User> u = created.get_future().get();
    ASSERT_TRUE(u.ok()) << u.status().toString();
    // Solo follows rig and is counted there as the one follower, which makes the effect on the
    // other player's record visible after the deletion.
    ASSERT_TRUE(app.write({{"/users/" + u->uid + "/username", "solo"},
                           {"/avatars/" + u->uid, "look"},
                           {"/users/rig/followers", 1},
                           {"/users/" + u->uid + "/following/rig", "Rig"}})
                    .ok());
    // Turns the asynchronous call into one that answers its status. The promise outlives the
    // callback because get() returns only after the value has been set.
    auto remove = [&](const char* password) {
        std::promise<Status> done;
        app.auth().deleteAccount(password, [&](Status s) { done.set_value(std::move(s)); });
        return done.get_future().get();
    };
    EXPECT_EQ(remove("wrong-one").message(), "INVALID_LOGIN_CREDENTIALS");
    // A refused password must leave the records in place, so this is checked before the real
    // deletion.
    EXPECT_TRUE(app.read("users/" + u->uid)->exists());
    ASSERT_TRUE(remove("secret-1").ok());
    EXPECT_FALSE(app.read("users/" + u->uid)->exists());
    EXPECT_FALSE(app.read("avatars/" + u->uid)->exists());
    // Deleting the account also takes its follow back: rig's count falls from 1 to 0 although that
    // record belongs to someone else.
    EXPECT_EQ(app.read("users/rig/followers")->text(), "0");
    EXPECT_FALSE(app.auth().currentUser().has_value());
}

// Past the server's bound on scored runs (60 a minute by default) a run's gain is refused:
// the run is not counted, and the Maya notice says so once, not once per run.
TEST_F(PlayersScreenTest, RunsPastTheScoreBoundAreNotCountedAndToldOnce) {
    seedMe(10);
    started();
    MayaLink& maya = *app->app()->maya();
    int told = 0;
    QObject::connect(&maya, &MayaLink::noticeChanged, [&] {
        if (maya.notice().contains(QLatin1String("not counted"))) ++told;
    });
    for (int i = 0; i < 64; ++i) maya.addScore(1);
    ASSERT_TRUE(app->waitFor([&] { return maya.notice().contains(QLatin1String("not counted")); }))
        << maya.notice().toStdString() << " told " << told;
    ASSERT_TRUE(becomes("/users/" + uid + "/score", "70"));
    app->settle(300);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(maya.notice().contains(QLatin1String("Too many scores")))
        << maya.notice().toStdString();
    EXPECT_NE(maya.noticeTone(), int(Client::Tone::Failed));
    EXPECT_EQ(read("/users/" + uid + "/score").dump(), "70");
}

}  // namespace
}  // namespace quorin
