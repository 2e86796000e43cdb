// Stored and received texts are shown as plain text on the real screens: a profile, a
// leaderboard row, a public script's row and preview and a script sent from Maya all carry
// markup that would make the app fetch an address (and shape the text) if it were read as
// rich text, and a local listener at that address sees no request. The same markup in a text
// read as rich text does reach the listener, so the listener would have seen one.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>

#include "community/playersfixture.h"
#include "maya_app/mayapeer.h"
#include "src/app/app.h"
#include "src/community/playersboard.h"
#include "src/maya/client.h"
#include "src/maya/mayalink.h"
#include "src/shell/authcontroller.h"

namespace quorin {
namespace {

using testing::MayaPeer;

class MarkupScreenTest : public testing::PlayersFixture {
protected:
    void SetUp() override {
        PlayersFixture::SetUp();
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = listener.nextPendingConnection()) {
                ++requests;
                s->close();
            }
        });
        payload = QStringLiteral("<img src=\"http://127.0.0.1:%1/seen.png\"><br><font color=red>Spoof</font>")
                      .arg(listener.serverPort());
    }
    // Lets the window draw a few frames (and any image request start) before looking.
    void drawn() {
        for (int i = 0; i < 3; ++i) {
            app->window()->update();
            app->settle(60);
        }
    }

    QTcpServer listener;
    int requests = 0;
    QString payload;
};

TEST_F(MarkupScreenTest, NoTextOfAnotherPlayerOrOfMayaFetchesWhatItsMarkupNames) {
    const std::string p = payload.toStdString();
    const Value player{{"username", p}, {"score", 900}, {"likes", 0},  {"followers", 0},
                       {"clicks", 0},   {"scripts", 1}, {"publicClicks", 0},
                       {"title", p},    {"company", p}, {"description", p}};
    asMaintainer("PATCH", "/",
                 {{"users/rig", player},
                  {"scripts/rig/smallData/Tools/Cube <b>Maker<br><i>x",
                   {{"public", true}, {"description", p}, {"publicClicks", 0}, {"clicks", 0}}},
                  {"scripts/rig/largeData/Tools/Cube <b>Maker<br><i>x",
                   {{"command", p}, {"type", "python"}}}});
    start();
    for (const char* seen : {"TrophiesTutorial", "SocialTutorial", "ProfileTutorial"})
        app->prefs().setInt(seen, 1);
    PlayersBoard& players = *app->app()->players();

    // The control: the same markup read as rich text reaches the listener.
    QQmlComponent rich(qmlEngine(app->window()->contentItem()));
    rich.setData("import QtQuick\nText { textFormat: Text.RichText }", QUrl());
    std::unique_ptr<QObject> control(rich.create());
    ASSERT_NE(control, nullptr) << rich.errorString().toStdString();
    control->setProperty("text", payload);
    qobject_cast<QQuickItem*>(control.get())->setParentItem(app->window()->contentItem());
    ASSERT_TRUE(app->waitFor([&] { return requests > 0; }, 5000));
    control.reset();
    app->settle(100);
    requests = 0;

    // The leaderboard's row, the profile and its script's row and preview.
    openTabUntil("TrophiesTabButton", [&] { return players.loading(); });
    ASSERT_TRUE(app->waitFor([&] { return app->text("ArtistNameText") == payload; }));
    drawn();
    app->controller->closeSettings();
    players.openProfile(QStringLiteral("rig"));
    ASSERT_TRUE(waitAdvancing([&] { return players.profileOpen(); }));
    ASSERT_EQ(app->text("PlayerProfileDescriptionText"), payload);
    EXPECT_EQ(app->text("PlayerProfileTitleText"), payload);
    drawn();
    players.runScript(0);
    ASSERT_TRUE(app->waitFor([&] { return app->visible("ScriptPreviewPanel"); }));
    EXPECT_EQ(app->text("ScriptPreviewCode"), payload);
    EXPECT_EQ(app->text("ScriptPreviewName"), "Cube <b>Maker<br><i>x");
    drawn();
    ASSERT_TRUE(app->click("ScriptPreviewCancelButton"));
    players.closeProfile();

    // A script sent from Maya: its name and description on the add-script panel.
    MayaPeer peer;
    MayaLink& maya = *app->app()->maya();
    maya.setAddress(QStringLiteral("127.0.0.1"));
    maya.setPort(QString::number(peer.port()));
    maya.connectToMaya();
    ASSERT_TRUE(app->waitFor([&] { return maya.client()->connected() && peer.socket; }));
    peer.socket->write(QByteArray::fromStdString(
        ScriptData{p, "", "python", "print(1)", "Autodesk Maya", p}.frame()));
    ASSERT_TRUE(app->waitFor([&] { return app->visible("AddScriptPanel"); }));
    drawn();

    app->settle(300);
    EXPECT_EQ(requests, 0) << "a stored or received text fetched what its markup names";
}

}  // namespace
}  // namespace quorin
