// Another player's public script on the real screens, over a real quorin-server and a real
// Maya peer on loopback: its first run shows its code, language, size, owner and warnings
// and waits; what runs is exactly what was shown (the owner's change between the look and
// the tap runs nothing and is told); a script unchanged since it ran runs on one tap, and
// one changed since is marked on its row; trusting an owner skips the preview until the
// settings revoke it; one's own public script runs on one tap.
#include <QQuickItem>

#include "community/playersfixture.h"
#include "maya_app/mayapeer.h"
#include "src/app/app.h"
#include "src/community/playersboard.h"
#include "src/core/preferences.h"
#include "src/maya/client.h"
#include "src/maya/mayalink.h"
#include "src/shell/authcontroller.h"

namespace quorin {
namespace {

using testing::kEnd;
using testing::MayaPeer;

const char* const kScript = "/scripts/rig/largeData/Tools/Cube Maker";

class ScriptPreviewScreenTest : public testing::PlayersFixture {
protected:
    PlayersBoard& players() { return *app->app()->players(); }
    ScriptPreview& preview() { return *players().preview(); }

    void SetUp() override {
        PlayersFixture::SetUp();
        const Value counters{{"username", "Rigga"}, {"score", 40}, {"likes", 0},
                             {"followers", 0},     {"clicks", 0},  {"scripts", 1},
                             {"publicClicks", 0}};
        Value me = counters;
        me["username"] = "artist";
        asMaintainer("PATCH", "/",
                     {{"users/" + uid, me},
                      {"users/rig", counters},
                      {"scripts/rig/smallData/Tools/Cube Maker",
                       {{"public", true}, {"description", "Makes a cube. Safe!"},
                        {"publicClicks", 0}, {"clicks", 0}}}});
        owns("import os\nos.system('touch /tmp/x')");
        start();
        for (const char* seen : {"TrophiesTutorial", "SocialTutorial", "ProfileTutorial"})
            app->prefs().setInt(seen, 1);
        MayaLink& maya = *app->app()->maya();
        maya.setAddress(QStringLiteral("127.0.0.1"));
        maya.setPort(QString::number(peer.port()));
        maya.connectToMaya();
        ASSERT_TRUE(app->waitFor([&] { return maya.client()->connected() && peer.socket; }));
    }
    // The owner's code of the script, as the owner's write would leave it.
    void owns(const std::string& command) {
        asMaintainer("PATCH", kScript, {{"command", command}, {"type", "python"}});
    }
    // Opens the owner's profile and answers the script's row.
    QQuickItem* row(const char* player = "rig") {
        players().openProfile(QString::fromLatin1(player));
        if (!waitAdvancing([&] { return !players().covered() && players().profileOpen(); }))
            return nullptr;
        app->settle(50);
        QQuickItem* list = item("PlayerProfileScriptContent");
        if (!list) return nullptr;
        for (QQuickItem* r : list->property("contentItem").value<QQuickItem*>()->childItems())
            if (r->objectName() == QLatin1String("NewScriptTemplate")) return r;
        return nullptr;
    }
    bool tap(QQuickItem* r) { return click(child(r, "NameButton")); }
    bool previewShown() {
        return app->waitFor([&] { return app->visible("ScriptPreviewPanel"); });
    }
    // What Maya got for one run of `command`.
    static QByteArray run(const char* command) {
        return "python_velmoraScriptType_" + QByteArray(command) + kEnd;
    }
    bool received(const QByteArray& bytes) {
        return app->waitFor([&] { return peer.received.size() >= bytes.size(); }, 5000) &&
               peer.received == bytes;
    }

    MayaPeer peer;
};

TEST_F(ScriptPreviewScreenTest, TheFirstRunShowsTheCodeAndRunsExactlyWhatWasShown) {
    QQuickItem* r = row();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(tap(r));
    ASSERT_TRUE(previewShown());
    EXPECT_EQ(app->text("ScriptPreviewName"), "Cube Maker");
    EXPECT_EQ(app->text("ScriptPreviewCode"), "import os\nos.system('touch /tmp/x')");
    EXPECT_EQ(app->text("ScriptPreviewFacts"), "Python · 35 bytes · by Rigga (rig)");
    EXPECT_EQ(preview().warnings(), QStringList{"imports os"});
    EXPECT_TRUE(app->visible("ScriptPreviewWarnings"));
    EXPECT_FALSE(app->visible("ScriptPreviewChangedText"));
    app->settle(100);
    EXPECT_EQ(peer.received, QByteArray()) << "nothing runs before the answer";

    // The owner swaps the code after the look: the tap runs nothing and says why.
    owns("print('swapped')");
    ASSERT_TRUE(app->click("ScriptPreviewRunButton"));
    ASSERT_TRUE(app->waitFor([&] { return !preview().message().isEmpty(); }));
    EXPECT_EQ(app->text("ScriptPreviewMessage"),
              "'Cube Maker' changed after you looked at it, so it did not run. Its new code is "
              "shown now: look at it before you run it.");
    EXPECT_EQ(app->text("ScriptPreviewCode"), "print('swapped')");
    EXPECT_TRUE(preview().warnings().isEmpty());
    app->settle(100);
    EXPECT_EQ(peer.received, QByteArray());
    EXPECT_EQ(read("/scripts/rig/smallData/Tools/Cube Maker/publicClicks").dump(), "0");

    // The new code, now seen, runs as shown.
    ASSERT_TRUE(app->click("ScriptPreviewRunButton"));
    ASSERT_TRUE(received(run("print('swapped')")));
    ASSERT_TRUE(app->waitFor([&] { return !app->visible("ScriptPreviewPanel"); }));
    ASSERT_TRUE(becomes("/scripts/rig/smallData/Tools/Cube Maker/publicClicks", "1"));

    // Unchanged since it ran: one tap runs it.
    peer.received.clear();
    ASSERT_TRUE(tap(r));
    ASSERT_TRUE(received(run("print('swapped')")));
    EXPECT_FALSE(app->visible("ScriptPreviewPanel"));
}

TEST_F(ScriptPreviewScreenTest, AScriptChangedSinceItRanIsMarkedAndShownAgainAndCancelRunsNothing) {
    QQuickItem* r = row();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(child(r, "ScriptChangedMark")->isVisible()) << "never run here";
    ASSERT_TRUE(tap(r));
    ASSERT_TRUE(previewShown());
    ASSERT_TRUE(app->click("ScriptPreviewRunButton"));
    ASSERT_TRUE(received(run("import os\nos.system('touch /tmp/x')")));
    players().closeProfile();

    owns("print('new')");
    r = row();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(app->waitFor([&] { return child(r, "ScriptChangedMark")->isVisible(); }));
    peer.received.clear();
    ASSERT_TRUE(tap(r));
    ASSERT_TRUE(previewShown());
    EXPECT_TRUE(app->visible("ScriptPreviewChangedText"));
    EXPECT_EQ(app->text("ScriptPreviewCode"), "print('new')");
    ASSERT_TRUE(app->click("ScriptPreviewCancelButton"));
    EXPECT_FALSE(app->visible("ScriptPreviewPanel"));
    app->settle(200);
    EXPECT_EQ(peer.received, QByteArray());
}

TEST_F(ScriptPreviewScreenTest, ATrustedOwnersScriptsRunWithoutAskingUntilTheSettingsRevokeIt) {
    QQuickItem* r = row();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(tap(r));
    ASSERT_TRUE(previewShown());
    preview().setTrustOwner(true);  // the toggle's own binding
    ASSERT_TRUE(app->click("ScriptPreviewRunButton"));
    ASSERT_TRUE(received(run("import os\nos.system('touch /tmp/x')")));
    EXPECT_NE(app->prefs().getString(PrefKey::TrustedScriptOwners).find("\"rig\""),
              std::string::npos);

    owns("print('changed, trusted')");
    peer.received.clear();
    ASSERT_TRUE(tap(r));
    ASSERT_TRUE(received(run("print('changed, trusted')")));
    EXPECT_FALSE(app->visible("ScriptPreviewPanel"));
    players().closeProfile();

    // The settings list the owner and revoke the trust.
    app->controller->openSettings();
    app->settle(50);
    EXPECT_EQ(app->text("TrustedOwnerName"), "Rigga");
    ASSERT_TRUE(app->click("RevokeTrustButton"));
    ASSERT_TRUE(app->waitFor([&] { return preview().trustedOwners().isEmpty(); }));
    ASSERT_TRUE(app->waitFor([&] { return !app->visible("TrustedOwnerName"); }));
    EXPECT_EQ(app->prefs().getString(PrefKey::TrustedScriptOwners), "[]");
    app->controller->closeSettings();

    owns("print('changed, revoked')");
    r = row();
    ASSERT_NE(r, nullptr);
    peer.received.clear();
    ASSERT_TRUE(tap(r));
    ASSERT_TRUE(previewShown());
    app->settle(100);
    EXPECT_EQ(peer.received, QByteArray());
}

TEST_F(ScriptPreviewScreenTest, OnesOwnPublicScriptRunsOnOneTap) {
    asMaintainer("PATCH", "/",
                 {{"users/" + uid + "/publicClicks", 0},
                  {"scripts/" + uid + "/smallData/Mine/Own", {{"public", true}, {"clicks", 0}}},
                  {"scripts/" + uid + "/largeData/Mine/Own",
                   {{"command", "print('mine')"}, {"type", "python"}}}});
    QQuickItem* r = row(uid.c_str());
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(tap(r));
    ASSERT_TRUE(received(run("print('mine')")));
    EXPECT_FALSE(app->visible("ScriptPreviewPanel"));
}

}  // namespace
}  // namespace quorin
