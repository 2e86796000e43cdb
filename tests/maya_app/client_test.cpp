// The Maya channel in the running app (real screens offscreen) against real TCP peers on
// loopback: the bytes of short commands and script runs, what every run counts, the connect
// panel and its tutorial, receiving scripts in any chunking as drafts of the library shown on
// the add-script panel one after the other (a flood of them bounded), and the channel's state
// after the peer closes, after garbage and after an oversized message.
#include "src/maya/client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "app/appharness.h"
#include "app/debugcapture.h"
#include "core/manualscheduler.h"
#include "channel/framing.h"
#include "client/auth.h"
#include "src/core/applog.h"
#include "src/library/library.h"
#include "maya_app/mayapeer.h"
#include "maya_app/memoryservices.h"
#include "src/maya/sceneview.h"
#include "src/shell/authcontroller.h"

namespace quorin {
namespace {

using testing::AppHarness;
using testing::DebugCapture;
using testing::kEnd;
using testing::MayaPeer;
using testing::ManualScheduler;
using namespace std::chrono_literals;
using testing::MemoryDatabase;
using testing::SignedInAuth;

// Builds the bytes with the program's own frame(), end marker included. The tests that cut a
// message near its end count on the marker being the last 23 bytes.
QByteArray scriptMessage(const ScriptData& sd) {
    return QByteArray::fromStdString(sd.frame());
}

// A picture of 4 by 3 pixels: the sides differ, so the size read back from the panel's icon would
// also show width and height being swapped.
QByteArray pngBase64() {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.put("users/u1", Value{{"score", 10}, {"clicks", 4}, {"publicClicks", 0}});
        db.put("users/p2", Value{{"score", 100}, {"clicks", 0}, {"publicClicks", 7}});
        db.put("scripts/u1/largeData/Tools/Sphere",
               Value{{"command", "print('s\u00e9')"}, {"type", "python"}});
        db.put("scripts/u1/smallData/Tools/Sphere", Value{{"clicks", 0}, {"user", "custom"}});
        db.put("scripts/u1/largeDefault/Basics/Cube",
               Value{{"command", "polyCube;"}, {"type", "mel"}});
        db.put("scripts/u1/smallData/Basics/Cube", Value{{"clicks", 3}, {"user", "locked"}});
        db.put("scripts/p2/largeData/Shared/Rig", Value{{"command", "rig()"}, {"type", "python"}});
        db.put("scripts/p2/smallData/Shared/Rig", Value{{"publicClicks", 5}});
        db.put("primeset/largeData/Grid", Value{{"command", "grid()"}, {"type", "python"}});
        db.put("primeset/smallData/Grid", Value{{"clicks", 40}});
        auto manual = std::make_unique<ManualScheduler>();
        clock = manual.get();
        app.useScheduler(std::move(manual));
        ASSERT_TRUE(app.load());
        controller = app.controller;
        client = app.app()->maya()->findChild<Client*>(QStringLiteral("Client"));
        ASSERT_NE(client, nullptr);
        client->setConnectTimeout(2000);
        client->setPairingWait(150);
        app.settle(100);
    }

    bool connectTo(const MayaPeer& peer) {
        app.setText("IPInputField", "127.0.0.1");
        app.setText("PortInputField", QString::number(peer.port()));
        controller->connectToMaya();
        return app.waitFor(
            [&] { return client->connected() && !client->connecting() && peer.socket; });
    }
    // The counters every run touches, in one line.
    std::string counters() {
        db.drain();
        auto n = [this](const char* path) { return textForm(db.at(path)); };
        return "score=" + n("users/u1/score") + " clicks=" + n("users/u1/clicks") +
               " publicClicks=" + n("users/u1/publicClicks") +
               " sphere=" + n("scripts/u1/smallData/Tools/Sphere/clicks") +
               " cube=" + n("scripts/u1/smallData/Basics/Cube/clicks") +
               " rig=" + n("scripts/p2/smallData/Shared/Rig/publicClicks") +
               " owner=" + n("users/p2/score") + " grid=" + n("primeset/smallData/Grid/clicks");
    }
    // The add-script panel while it shows a draft; null when there is none.
    QQuickItem* draftPanel() {
        if (!controller->library().draft()) return nullptr;
        QQuickItem* i = app.item("AddScriptPanel");
        return i && i->isVisible() &&
                       i->property("draft").value<QObject*>() == controller->library().draft()
                   ? i
                   : nullptr;
    }
    // The drafts the library holds: the one shown and those waiting behind it.
    int drafts() {
        Library& library = controller->library();
        return library.draft() ? 1 + library.waitingDrafts() : 0;
    }
    bool tap(QQuickItem* panel, const char* button) {
        QQuickItem* b = ScreenSystem::child(panel, QString::fromLatin1(button));
        return b && QMetaObject::invokeMethod(b, "clicked");
    }
    QString panelText(QQuickItem* panel, const char* child) {
        QQuickItem* c = ScreenSystem::child(panel, QString::fromLatin1(child));
        return c ? c->property("text").toString() : QStringLiteral("<missing>");
    }
    QStringList categoryKeys() const {
        QStringList keys;
        for (const Snapshot& c : *controller->library().shared().categoryTable.take())
            keys << QString::fromStdString(c.key());
        return keys;
    }
    int tutorials() { return app.visible("ConnectTutorialPanel") ? 1 : 0; }

    MemoryDatabase db;
    SignedInAuth auth{User{"u1", "ann@example.com", "Ann", "", true}};
    AppHarness app{db, auth};
    AuthController* controller = nullptr;
    Client* client = nullptr;
    ManualScheduler* clock = nullptr;  // the app's
};

TEST_F(ClientTest, QuickButtonsSendTheirShortCommandsAndCountEach) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    EXPECT_FALSE(app.visible("ConnectPanel"));
    const char* buttons[] = {"outlinerButton",        "graphEditorButton",  "hypershadeButton",
                             "nodeEditorButton",      "dopeSheetButton",    "traxEditorButton",
                             "modelingToolkitButton", "scriptEditorButton", "renderSettingsButton"};
    // All nine clicks go out without waiting in between, the first ones probably within the
    // pairing wait, so the comparison below also covers the order in which held messages are sent.
    for (const char* b : buttons) ASSERT_TRUE(app.click(QString::fromLatin1(b))) << b;
    QByteArray expected;
    for (const char* w : {"Outliner", "GraphEditor", "Hypershade", "NodeEditor", "DopeSheet",
                          "TraxEditor", "ModelingToolkit", "ScriptEditor", "RenderSettings"})
        expected += "short_velmoraScriptType_" + QByteArray(w) + kEnd;
    // Waits for enough bytes rather than for equality, so that wrong or surplus bytes show up in
    // the comparison below instead of as a bare timeout.
    ASSERT_TRUE(app.waitFor([&] { return peer.received.size() >= expected.size(); }));
    EXPECT_EQ(peer.received, expected);
    EXPECT_EQ(client->resultText(), QString());
    // Each button adds one to the score and one to the clicks: nine of them take 10 to 19 and 4 to
    // 13. No script's own counter moves.
    EXPECT_EQ(counters(),
              "score=19 clicks=13 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");
}

TEST_F(ClientTest, NotConnectedOpensTheConnectPanelWithStoredValuesAndTheTutorialOnce) {
    app.prefs().setString("IP", "");
    app.prefs().setString("Port", "8888");
    app.prefs().setInt("ConnectTutorial", 0);
    client->setCommandText("Outliner");
    EXPECT_TRUE(app.visible("ConnectPanel"));
    // nothing stored yet: Maya on this computer
    EXPECT_EQ(app.text("IPInputField"), "localhost");
    EXPECT_EQ(app.text("PortInputField"), "8888");
    EXPECT_EQ(tutorials(), 1);
    EXPECT_EQ(app.prefs().getInt("ConnectTutorial"), 1);
    EXPECT_EQ(client->resultText(), QString());
    EXPECT_EQ(app.text("MayaNoticeText"), "Not connected to Maya: 'Outliner' was not sent");
    // the tutorial's button closes it; closing the panel stores what was typed
    QQuickItem* overlay = app.item("ConnectTutorialPanel");
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(
        QMetaObject::invokeMethod(ScreenSystem::child(overlay, "NextTutButton"), "clicked"));
    app.settle();
    EXPECT_EQ(tutorials(), 0);
    app.setText("IPInputField", "10.0.0.7");
    app.setText("PortInputField", "9000");
    controller->closeConnectPanel();
    EXPECT_FALSE(app.visible("ConnectPanel"));
    EXPECT_EQ(app.prefs().getString("IP") + ":" + app.prefs().getString("Port"), "10.0.0.7:9000");
    controller->openConnectPanel();
    EXPECT_EQ(app.text("IPInputField") + ":" + app.text("PortInputField"), "10.0.0.7:9000");
    EXPECT_EQ(tutorials(), 0);
    EXPECT_EQ(counters(),
              "score=10 clicks=4 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");
}

// What one run adds: each of the three entry operations, connected and not.
TEST_F(ClientTest, WhatOneRunAdds) {
    struct Case {
        const char* what;
        std::function<void(AuthController&)> run;
        QByteArray sent;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"own script",
         [](AuthController& c) { c.executeScriptToMaya("Sphere", "Tools", "custom"); },
         "python_velmoraScriptType_print('s\xC3\xA9')" + kEnd,
         "score=11 clicks=5 publicClicks=0 sphere=1 cube=3 rig=5 owner=100 grid=40"},
        {"default script",
         [](AuthController& c) { c.executeScriptToMaya("Cube", "Basics", "locked"); },
         "mel_velmoraScriptType_polyCube;" + kEnd,
         "score=12 clicks=6 publicClicks=0 sphere=1 cube=4 rig=5 owner=100 grid=40"},
        {"another player's public script, its code seen",
         [this](AuthController& c) {
             c.executePublicScriptToMaya("p2", "Shared", "Rig");
             ASSERT_TRUE(app.waitFor([&] { return app.visible("ScriptPreviewPanel"); }));
             ASSERT_TRUE(app.click("ScriptPreviewRunButton"));
         },
         "python_velmoraScriptType_rig()" + kEnd,
         "score=14 clicks=8 publicClicks=1 sphere=1 cube=4 rig=6 owner=103 grid=40"},
        {"shared set", [](AuthController& c) { c.executePrimesetScriptToMaya("Grid"); },
         "python_velmoraScriptType_grid()" + kEnd,
         "score=30 clicks=9 publicClicks=1 sphere=1 cube=4 rig=6 owner=103 grid=41"},
    };
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    for (const Case& c : cases) {
        peer.received.clear();
        c.run(*controller);
        ASSERT_TRUE(app.waitFor([&] { return peer.received.size() >= c.sent.size(); })) << c.what;
        EXPECT_EQ(peer.received, c.sent) << c.what;
        EXPECT_EQ(counters(), c.after) << c.what;
    }
    // Not connected: nothing is sent, the connect panel opens, only the run's own counters move.
    peer.closeConnection();
    ASSERT_TRUE(app.waitFor([&] { return !client->connected(); }));
    const std::vector<std::pair<std::function<void(AuthController&)>, std::string>> offline = {
        {cases[0].run, "score=30 clicks=9 publicClicks=1 sphere=2 cube=4 rig=6 owner=103 grid=41"},
        // unchanged since it ran: no preview again
        {[](AuthController& c) { c.executePublicScriptToMaya("p2", "Shared", "Rig"); },
         "score=31 clicks=10 publicClicks=2 sphere=2 cube=4 rig=7 owner=106 grid=41"},
        {cases[3].run, "score=46 clicks=10 publicClicks=2 sphere=2 cube=4 rig=7 owner=106 grid=42"},
    };
    for (const auto& [run, after] : offline) {
        controller->closeConnectPanel();
        run(*controller);
        ASSERT_TRUE(app.waitFor([&] { return app.visible("ConnectPanel"); }));
        EXPECT_EQ(counters(), after);
    }
    app.settle(100);
    EXPECT_EQ(peer.connections, 1);
}

TEST_F(ClientTest, ARecordWithoutCommandOrTypeSendsAndCountsNothing) {
    // This record has a command but no type, so no message head could be made for it. "Missing",
    // run below, has no record at all; both must end the same way.
    db.put("scripts/u1/largeData/Tools/NoType", Value{{"command", "x"}});
    db.put("scripts/u1/smallData/Tools/NoType", Value{{"clicks", 0}});
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    controller->executeScriptToMaya("NoType", "Tools", "custom");
    controller->executeScriptToMaya("Missing", "Tools", "custom");
    // There is no event to wait for when nothing should happen, so the test gives the reads a
    // fixed time to finish before it looks.
    app.settle(200);
    EXPECT_EQ(peer.received, QByteArray());
    EXPECT_EQ(textForm(db.at("scripts/u1/smallData/Tools/NoType/clicks")), "0");
    EXPECT_EQ(counters(),
              "score=10 clicks=4 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");
}

// A Maya side that floods: 1,000 small records in one stream give one add-script panel, 20
// drafts waiting behind it, and one line in the log for each script refused.
TEST_F(ClientTest, AFloodOfScriptsShowsOnePanelQueuesTwentyAndLogsEachRefusal) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    const std::uint64_t linesBefore = AppLog::instance().count();
    std::uint64_t read = linesBefore;
    int refused = 0;
    auto refusals = [&] {
        while (read < AppLog::instance().count())
            if (AppLog::instance().line(++read).find("was not kept") != std::string::npos)
                ++refused;
        return refused;
    };
    // Each record in a write of its own once the one before has arrived, as Maya sends them.
    for (int i = 0; i < 1000; ++i) {
        peer.socket->write(scriptMessage(
            {"Flood " + std::to_string(i), "", "python", "print(1)", "Autodesk Maya", ""}));
        peer.socket->flush();
        ASSERT_TRUE(app.waitFor([&] { return drafts() + refusals() == i + 1; })) << i;
    }
    app.settle(100);
    EXPECT_EQ(drafts(), Library::kMaxDrafts);
    EXPECT_EQ(Library::kMaxDrafts, 21);
    // The add-script panels on the canvas, or in the loaders that made them there.
    int panels = 0;
    for (QQuickItem* c : app.item("MainCanvas")->childItems()) {
        QList<QQuickItem*> here = c->childItems();
        here.prepend(c);
        for (QQuickItem* i : here)
            if (i->objectName() == QLatin1String("AddScriptPanel") && i->isVisible()) ++panels;
    }
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(panelText(draftPanel(), "nameText"), "Flood 0");
    EXPECT_EQ(refusals(), 1000 - Library::kMaxDrafts);
    EXPECT_NE(AppLog::instance().line(AppLog::instance().count()).find("“Flood 999” was not kept"),
              std::string::npos);
    // The next in line shows when the first is cancelled.
    ASSERT_TRUE(tap(draftPanel(), "CancelScriptButton"));
    ASSERT_TRUE(app.waitFor([&] { return panelText(draftPanel(), "nameText") == "Flood 1"; }));
}

TEST_F(ClientTest, ReceivedScriptsInAnyChunkingMakeOneDraftEach) {
    const ScriptData sd{
        "Caf\xC3\xA9 \xF0\x9F\x98\x80", "", "python", "print(1)", "Autodesk Maya", "d"};
    const QByteArray whole = scriptMessage(sd);
    const int accent = whole.indexOf("\xC3\xA9");
    const QByteArray second = scriptMessage({"Second", "", "mel", "sphere;", "Autodesk Maya", ""});
    struct Case {
        const char* what;
        QList<QByteArray> chunks;
        QString name;
        QString debug;
    };
    const std::vector<Case> cases = {
        {"three chunks, an accented letter split",
         {whole.left(accent + 1), whole.mid(accent + 1, 20), whole.mid(accent + 21)},
         QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x98\x80"),
         QString("just buffer %1|just buffer %2|end buffer %3")
             .arg(accent + 1)
             .arg(accent + 21)
             .arg(whole.size())},
        {"the end marker split across chunks",
         {whole.left(whole.size() - 10), whole.right(10)},
         QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x98\x80"),
         QString("just buffer %1|end buffer %2").arg(whole.size() - 10).arg(whole.size())},
        {"two messages in one chunk: the first is shown",
         {whole + second},
         QString::fromUtf8("Caf\xC3\xA9 \xF0\x9F\x98\x80"),
         QString("end buffer %1").arg(whole.size() + second.size())},
        {"invalid bytes become U+FFFD",
         {"{\"name\":\"a\xFF"
          "b\"}" +
          kEnd},
         QString::fromUtf8("a\xEF\xBF\xBD"
                           "b"),
         QString("end buffer 37")},
    };
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    for (const Case& c : cases) {
        while (QQuickItem* p = draftPanel()) ASSERT_TRUE(tap(p, "CancelScriptButton"));
        app.settle();
        DebugCapture debug;
        peer.send(c.chunks);
        ASSERT_TRUE(app.waitFor([&] { return draftPanel() != nullptr; })) << c.what;
        app.settle(100);
        ASSERT_EQ(drafts(), 1) << c.what;
        EXPECT_EQ(panelText(draftPanel(), "nameText"), c.name) << c.what;
        EXPECT_EQ(debug.matching({"just buffer", "end buffer"}), c.debug) << c.what;
    }
}

TEST_F(ClientTest, TheAddScriptPanelShowsTheScriptAndItsButtonsWork) {
    controller->library().shared().categoryTable.publish(
        Table{Snapshot("Tools", Value{{"a", 1}}), Snapshot("Rigging", Value{{"b", 1}})});
    // The category options are those of the cache when the draft is made (the library may
    // publish its own list meanwhile).
    QStringList keysWhenBuilt;
    QObject::connect(&controller->library(), &Library::draftChanged, [&] {
        if (keysWhenBuilt.isEmpty()) keysWhenBuilt = categoryKeys();
    });
    const ScriptData sd{"Sphere",        pngBase64().toStdString(),
                        "python",        "import maya.cmds as cmds\ncmds.polySphere()",
                        "Autodesk Maya", "makes a sphere"};
    // The link hands the script on as one record of its six texts.
    QStringList received;
    QObject::connect(app.app()->maya(), &MayaLink::scriptReceived, [&](const ScriptFromMaya& r) {
        received << QStringList{r.name(), r.icon(), r.language(), r.command(), r.software(),
                                r.description()}
                        .join("|");
    });
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    // Two scripts in a row: two drafts, the first shown, the second waiting behind it.
    peer.send({scriptMessage(sd), scriptMessage({"Cone", "", "mel", "polyCone;", "Autodesk Maya", ""})});
    ASSERT_TRUE(app.waitFor([&] { return drafts() == 2; }));
    EXPECT_EQ(received.join("\n").toStdString(),
              "Sphere|" + pngBase64().toStdString() +
                  "|python|import maya.cmds as cmds\ncmds.polySphere()|Autodesk Maya|makes a sphere\n"
                  "Cone||mel|polyCone;|Autodesk Maya|");
    QQuickItem* panel = draftPanel();
    ASSERT_NE(panel, nullptr);
    QStringList shown;
    for (const char* child :
         {"nameText", "LanguageValue", "descriptionText", "SoftwareValue", "ScriptValue"})
        shown << panelText(panel, child);
    EXPECT_EQ(shown.join("|"),
              "Sphere|python|makes a sphere|Autodesk Maya|"
              "import maya.cmds as cmds\ncmds.polySphere()");
    EXPECT_EQ(panelText(panel, "IconByteLabel"), QString::fromLatin1(pngBase64()));
    EXPECT_FALSE(ScreenSystem::child(panel, "ScriptValue")->isVisible());
    QQuickItem* dropdown = ScreenSystem::child(panel, "Dropdown");
    EXPECT_EQ(dropdown->property("model").toStringList(), keysWhenBuilt);
    EXPECT_FALSE(keysWhenBuilt.isEmpty());
    EXPECT_EQ(dropdown->property("currentIndex").toInt(), 0);
    QQuickItem* icon = ScreenSystem::child(panel, "ScriptIcon");
    ASSERT_TRUE(app.waitFor([&] { return icon->property("status").toInt() == 1; }));  // Ready
    EXPECT_EQ(icon->property("source").toUrl().scheme(), "image");  // the received icon
    EXPECT_EQ(icon->property("sourceSize").toSize(), QSize(128, 128)) << "decoded as drawn";
    EXPECT_EQ(panel->width(), app.item("MainCanvas")->width());

    // saveScript keeps the record under the script's newest name, apart from the settings
    client->saveScript();
    EXPECT_EQ(app.savedScripts().get("Cone").value_or(""),
              ScriptData({"Cone", "", "mel", "polyCone;", "Autodesk Maya", ""}).toJSON());
    // OK stores the first in the category chosen; the second shows, and Cancel drops it
    // (the categories' order is the store's: "Rigging" is looked up, not assumed at 1)
    // (the library's categories may still be arriving: the list follows them)
    ASSERT_TRUE(app.waitFor(
        [&] { return dropdown->property("model").toStringList().contains("Rigging"); }))
        << dropdown->property("model").toStringList().join(",").toStdString();
    const int rigging = int(dropdown->property("model").toStringList().indexOf("Rigging"));
    dropdown->setProperty("currentIndex", rigging);
    ASSERT_TRUE(QMetaObject::invokeMethod(dropdown, "activated", Q_ARG(int, rigging)));
    ASSERT_TRUE(tap(panel, "OkScriptButton"));
    ASSERT_TRUE(app.waitFor([&] {
        db.drain();
        return textForm(db.at("scripts/u1/largeData/Rigging/Sphere/command")) == sd.command;
    }));
    EXPECT_EQ(textForm(db.at("scripts/u1/smallData/Rigging/Sphere/description")), "makes a sphere");
    ASSERT_EQ(drafts(), 1);
    EXPECT_EQ(draftPanel(), panel);
    EXPECT_EQ(panelText(panel, "nameText"), "Cone");
    EXPECT_EQ(panelText(panel, "LanguageValue"), "mel");
    ASSERT_TRUE(tap(panel, "CancelScriptButton"));
    EXPECT_EQ(drafts(), 0);
    EXPECT_FALSE(panel->isVisible());
    app.settle(100);
    EXPECT_EQ(db.at("scripts/u1/largeData/Tools/Cone"), Value(nullptr));
}

TEST_F(ClientTest, BadMessagesBuildNoPanelAndTheChannelStaysUsable) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    QStringList keysWhenBuilt;
    QObject::connect(&controller->library(), &Library::draftChanged, [&] {
        if (keysWhenBuilt.isEmpty()) keysWhenBuilt = categoryKeys();
    });
    DebugCapture debug;
    const QByteArray good = scriptMessage({"After", "not base64 !!", "python", "x", "", ""});
    peer.send({"{not json" + kEnd, "[1,2]" + kEnd, "{\"name\": 5}" + kEnd,
               QByteArray(Client::kReceiveChunk, 'x') + kEnd, good});
    ASSERT_TRUE(app.waitFor([&] { return draftPanel() != nullptr; }));
    app.settle(100);
    ASSERT_EQ(drafts(), 1);
    QQuickItem* panel = draftPanel();
    EXPECT_EQ(panelText(panel, "nameText"), "After");
    EXPECT_EQ(ScreenSystem::child(panel, "Dropdown")->property("model").toStringList(),
              keysWhenBuilt);
    EXPECT_EQ(debug.matching({"unreadable script from Maya"}).count('|'), 3);  // four lines
    EXPECT_FALSE(debug.matching({"the icon of the received script"}).isEmpty());
    EXPECT_TRUE(ScreenSystem::child(panel, "ScriptIcon")->property("source").toUrl().toString().endsWith(
        "images/script.svg"));
    EXPECT_TRUE(client->connected());
}

TEST_F(ClientTest, AMessageOverTheBoundIsDroppedAndTheNextOneArrives) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    DebugCapture debug;
    QByteArray huge(33 << 20, 'a');
    peer.socket->write(huge + kEnd);
    peer.send({scriptMessage({"Small", "", "python", "x", "", ""})});
    ASSERT_TRUE(app.waitFor([&] { return draftPanel() != nullptr; }, 20000));
    EXPECT_EQ(panelText(draftPanel(), "nameText"), "Small");
    EXPECT_EQ(debug.matching({"dropped a message"}).count("dropped"), 1);
    EXPECT_TRUE(client->connected());
}

TEST_F(ClientTest, AfterThePeerClosesSendsOpenTheConnectPanelAndAFreshConnectWorks) {
    MayaPeer first;
    ASSERT_TRUE(connectTo(first));
    first.closeConnection();
    // Only after the app has noticed the close does the next command take the path of an
    // unconnected channel.
    ASSERT_TRUE(app.waitFor([&] { return !client->connected(); }));
    client->setCommandText("Outliner");
    EXPECT_TRUE(app.visible("ConnectPanel"));
    EXPECT_EQ(counters(),
              "score=10 clicks=4 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");

    // a refused connect leaves the panel open and the channel unconnected
    MayaPeer gone;
    // Read while the peer still listens, since port() gives 0 afterwards. A port that was just in
    // use and is now closed is a dependable way to get a refused connection on loopback.
    const quint16 closedPort = gone.port();
    gone.stopListening();
    app.setText("IPInputField", "127.0.0.1");
    app.setText("PortInputField", QString::number(closedPort));
    controller->connectToMaya();
    ASSERT_TRUE(app.waitFor([&] { return !client->connecting(); }));
    EXPECT_EQ(client->status(), QString("Nothing answers on port %1 of 127.0.0.1. Start the Quorin "
                                        "command server in Maya (quorin_maya.start()), and "
                                        "check the port.")
                                    .arg(closedPort));
    EXPECT_TRUE(app.visible("ConnectPanel"));
    EXPECT_FALSE(client->connected());

    MayaPeer second;
    ASSERT_TRUE(connectTo(second));
    client->setCommandText("Hypershade");
    ASSERT_TRUE(app.waitFor([&] { return second.received.endsWith(kEnd); }));
    EXPECT_EQ(second.received, "short_velmoraScriptType_Hypershade" + kEnd);
    // Two commands were given but only the delivered one counts: Outliner went nowhere, Hypershade
    // takes the score from 10 to 11 and the clicks from 4 to 5.
    EXPECT_EQ(counters(),
              "score=11 clicks=5 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");
}

TEST_F(ClientTest, AConnectThatGetsNoAnswerEndsAtItsTimeLimitWithoutBlockingTheScreen) {
    // A listener whose queue of connections is full drops further handshakes unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0 for the system to choose. getsockname() below writes the chosen one
    // back into addr, which then serves both the fillers and the address typed into the panel.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::vector<int> fillers;
    // With a queue length of 0 a few connections are enough to fill it. The sockets do not block,
    // so each connect returns at once even when its handshake cannot finish; the results are not
    // looked at, because an unfinished connect is expected here.
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    // Gives the first handshakes time to fill the queue before the app tries its own.
    QTest::qWait(100);
    // Replaces the 2000 ms from SetUp. The status tells the same limit in seconds, so 300 must
    // read as 0.3 s there.
    client->setConnectTimeout(300);
    app.setText("IPInputField", "127.0.0.1");
    app.setText("PortInputField", QString::number(ntohs(addr.sin_port)));
    controller->connectToMaya();
    EXPECT_TRUE(client->connecting());  // the call returned; the attempt runs in the background
    // The limit of 5000 is far above the 300 ms under test, so a slow machine does not fail it,
    // while an attempt that goes on without end does.
    ASSERT_TRUE(app.waitFor([&] { return !client->connecting(); }, 5000));
    EXPECT_EQ(client->status(), QString("127.0.0.1:%1 did not answer within 0.3 s. Check the "
                                        "address, and that the computer's firewall lets port %1 "
                                        "through.")
                                    .arg(ntohs(addr.sin_port)));
    EXPECT_EQ(app.text("ConnectStatusText"), client->status());
    EXPECT_FALSE(client->connected());
    // Plain descriptors, which nothing else owns, so they are closed by hand.
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

// A Maya side that knows no pairing gets the hello, answers nothing, and then gets exactly
// the messages the channel always sent, in order, also those sent while the app waited.
TEST_F(ClientTest, AMayaSideThatDoesNotPairGetsTheHelloAndThenTheMessagesAsBefore) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    client->setCommandText("Outliner");  // within the wait for a challenge
    ASSERT_TRUE(app.waitFor([&] { return peer.received.endsWith(kEnd); }));
    const std::optional<std::string> device = app.credentials().read("maya/device");
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->size(), 32u);
    EXPECT_EQ(peer.hello, "quorin-hello_velmoraScriptType_{\"device\":\"" +
                              QByteArray::fromStdString(*device) +
                              "\",\"results\":1,\"version\":1}" + kEnd);
    EXPECT_EQ(peer.received, "short_velmoraScriptType_Outliner" + kEnd);
    EXPECT_EQ(client->pairing(), Client::Pairing::Unknown);
    EXPECT_EQ(app.text("MayaNoticeText"), "Sent 'Outliner' to Maya");
    // a script from it still opens the panel
    peer.send({scriptMessage({"Old", "", "python", "x", "", ""})});
    ASSERT_TRUE(app.waitFor([&] { return draftPanel() != nullptr; }));
    EXPECT_EQ(panelText(draftPanel(), "nameText"), "Old");
}

// The exchange against a peer that plays a pairing Maya side: the proof of a kept secret,
// a new secret kept, and a refusal.
TEST_F(ClientTest, ThePairingExchangeProvesKeepsAndIsRefused) {
    client->setPairingWait(10000);  // this peer answers, however slowly the machine runs
    const auto record = [](const QByteArray& json) { return json + kEnd; };
    const auto proofOf = [](const QByteArray& secret, const QByteArray& device) {
        return QMessageAuthenticationCode::hash("quorin-proof\nmaya-1\n" + device + "\nn0nce",
                                                secret, QCryptographicHash::Sha256)
            .toHex();
    };
    const QByteArray challenge =
        record(R"({"quorin":"challenge","maya":"maya-1","nonce":"n0nce","version":1})");
    // 1. no secret yet: an empty proof; the artist says "Always"; the secret is kept
    {
        MayaPeer peer;
        ASSERT_TRUE(connectTo(peer));
        ASSERT_TRUE(app.waitFor([&] { return !peer.hello.isEmpty(); }));
        client->setCommandText("Outliner");  // held until the proof is out
        app.settle(20);
        peer.send({challenge});
        const QByteArray proof = "quorin-proof_velmoraScriptType_{\"proof\":\"\"}" + kEnd;
        ASSERT_TRUE(app.waitFor([&] { return peer.received.size() >= proof.size(); }));
        EXPECT_TRUE(peer.received.startsWith(proof)) << peer.received.toStdString();
        ASSERT_TRUE(app.waitFor([&] { return client->pairing() == Client::Pairing::Asking; }));
        const QByteArray device = QByteArray::fromStdString(*app.credentials().read("maya/device"));
        peer.send({record(R"({"quorin":"paired","maya":"maya-1","device":")" + device +
                          R"(","secret":"s3cr3t"})")});
        ASSERT_TRUE(app.waitFor([&] { return client->pairing() == Client::Pairing::Paired; }));
        EXPECT_EQ(app.credentials().read("maya/pairing/maya-1"), "s3cr3t");
        EXPECT_EQ(peer.received, proof + "short_velmoraScriptType_Outliner" + kEnd);
        EXPECT_TRUE(client->status().endsWith("paired with Maya"))
            << client->status().toStdString();
        // a script after the verdict opens the panel as always
        peer.send({scriptMessage({"After", "", "python", "x", "", ""})});
        ASSERT_TRUE(app.waitFor([&] { return draftPanel() != nullptr; }));
    }
    // 2. the kept secret is proved, never sent
    {
        MayaPeer peer;
        ASSERT_TRUE(connectTo(peer));
        ASSERT_TRUE(app.waitFor([&] { return !peer.hello.isEmpty(); }));
        peer.send({challenge});
        const QByteArray device = QByteArray::fromStdString(*app.credentials().read("maya/device"));
        const QByteArray proof = "quorin-proof_velmoraScriptType_{\"proof\":\"" +
                                 proofOf("s3cr3t", device) + "\"}" + kEnd;
        ASSERT_TRUE(app.waitFor([&] { return peer.received == proof; }))
            << peer.received.toStdString();
        EXPECT_FALSE(peer.received.contains("s3cr3t"));
        peer.send({record(R"({"quorin":"welcome","paired":true})")});
        ASSERT_TRUE(app.waitFor([&] { return client->pairing() == Client::Pairing::Recognised; }));
        EXPECT_TRUE(client->connected());
    }
    // 3. refused: the connection ends and the status says why
    {
        MayaPeer peer;
        ASSERT_TRUE(connectTo(peer));
        ASSERT_TRUE(app.waitFor([&] { return !peer.hello.isEmpty(); }));
        peer.send({challenge, record(R"({"quorin":"refused","reason":"denied"})")});
        ASSERT_TRUE(app.waitFor([&] { return !client->connected(); }));
        EXPECT_EQ(client->status(), Client::refusal("denied"));
        EXPECT_TRUE(client->status().startsWith("Maya refused this device: it was denied there."));
        // the panel opens again to say so
        EXPECT_TRUE(app.visible("ConnectPanel"));
        EXPECT_EQ(app.text("ConnectStatusText"), client->status());
    }
}

// Scripts tapped within one frame each reach Maya, in the order they were tapped, however
// their reads complete.
TEST_F(ClientTest, ScriptsTappedWithinOneFrameAllReachMayaInOrder) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    peer.received.clear();
    controller->executeScriptToMaya("Sphere", "Tools", "custom");
    controller->executeScriptToMaya("Missing", "Tools", "custom");  // no record: nothing goes
    controller->executeScriptToMaya("Cube", "Basics", "locked");
    controller->executePrimesetScriptToMaya("Grid");
    const QByteArray sent = "python_velmoraScriptType_print('s\xC3\xA9')" + kEnd +
                            "mel_velmoraScriptType_polyCube;" + kEnd +
                            "python_velmoraScriptType_grid()" + kEnd;
    ASSERT_TRUE(app.waitFor([&] { return peer.received.size() >= sent.size(); }));
    EXPECT_EQ(peer.received, sent);
    EXPECT_EQ(app.app()->maya()->pendingRuns(), 0u);
}

// Every way a connect fails is told on the panel in plain words; what cannot be an address
// is never tried; a computer's name is looked up.
TEST_F(ClientTest, TheConnectPanelTellsEveryFailureInPlainWords) {
    // This peer accepts connections and serves only the last part, where its refusal comes through
    // the pairing exchange. The one below is closed at once to lend its port number.
    MayaPeer refusing;
    MayaPeer closed;
    const QString closedPort = QString::number(closed.port());
    closed.stopListening();
    struct Case {
        QString host, port;
        QString status;  // the panel's line, whole
        // Separates input turned away on sight from an address that was really tried: the panel
        // stays open and unconnected in both cases.
        bool tried;      // a connect attempt was made
    };
    // An address made only of numbers and dots must be a full one: "192.168.1" is turned away and
    // not looked up as a name. The last name ends in .invalid, a domain reserved for names that do
    // not exist, so its lookup is made and fails.
    const std::vector<Case> cases = {
        {"", "8888",
         "Enter the address of the computer that runs Maya, like 192.168.1.20, or its name.",
         false},
        {"   ", "8888",
         "Enter the address of the computer that runs Maya, like 192.168.1.20, or its name.",
         false},
        {"127.0.0.1", "",
         "Enter the port of the Quorin command server in Maya (8888 unless you chose another).",
         false},
        {"127.0.0.1", "88x", "The port must be a number from 1 to 65535; \"88x\" is not.", false},
        {"127.0.0.1", "70000", "The port must be a number from 1 to 65535; \"70000\" is not.",
         false},
        {"127.0.0.1", "0", "The port must be a number from 1 to 65535; \"0\" is not.", false},
        {"300.1.2.3", "8888",
         "\"300.1.2.3\" is not an address. Enter four numbers from 0 to 255 with dots between "
         "them, like 192.168.1.20, or the computer's name, like maya-pc.local.",
         false},
        {"192.168.1", "8888",
         "\"192.168.1\" is not an address. Enter four numbers from 0 to 255 with dots between "
         "them, like 192.168.1.20, or the computer's name, like maya-pc.local.",
         false},
        {"http://maya-pc/", "8888",
         "\"http://maya-pc/\" is not an address. Enter four numbers from 0 to 255 with dots "
         "between them, like 192.168.1.20, or the computer's name, like maya-pc.local.",
         false},
        {"192.168.1.20:8888", "8888",
         "Enter only the address here, without \":8888\"; the port goes in its own field.", false},
        {"127.0.0.1", closedPort,
         "Nothing answers on port " + closedPort +
             " of 127.0.0.1. Start the Quorin command server in Maya (quorin_maya.start()), "
             "and check the port.",
         true},
        {"nosuch-maya.invalid", "8888",
         "No computer named \"nosuch-maya.invalid\" was found. Check the name, or enter its "
         "numeric address.",
         true},
    };
    controller->openConnectPanel();
    for (const Case& c : cases) {
        const std::string what = (c.host + " " + c.port).toStdString();
        bool tried = false;
        // An attempt can begin and end before the test looks again, so the signal is used to
        // remember that connecting() was true at some moment.
        auto seen = QObject::connect(client, &Client::connectingChanged,
                                     [&] { tried = tried || client->connecting(); });
        app.setText("IPInputField", c.host);
        app.setText("PortInputField", c.port);
        ASSERT_TRUE(app.click("ConnectButton")) << what;
        // Input that is turned away passes this at once; the long limit is for the name lookup.
        ASSERT_TRUE(app.waitFor([&] { return !client->connecting(); }, 10000)) << what;
        // The handler refers to `tried`, which ends with this turn of the loop, so it must be gone
        // before the next one begins.
        QObject::disconnect(seen);
        EXPECT_EQ(client->status().toStdString(), c.status.toStdString()) << what;
        EXPECT_EQ(app.text("ConnectStatusText"), c.status) << what;
        EXPECT_EQ(tried, c.tried) << what;
        EXPECT_TRUE(app.visible("ConnectPanel")) << what;
        EXPECT_FALSE(client->connected()) << what;
    }
    // a name is looked up ("localhost"; its addresses are tried in turn)
    app.setText("IPInputField", "localhost");
    app.setText("PortInputField", QString::number(refusing.port()));
    ASSERT_TRUE(app.click("ConnectButton"));
    // "localhost" may also stand for an IPv6 address, while the peer listens on the IPv4 loopback
    // only. The connect succeeds as long as the app goes on to the next address after a failed
    // one.
    ASSERT_TRUE(app.waitFor([&] { return client->connected() && refusing.socket; }, 10000))
        << client->status().toStdString();
    EXPECT_EQ(client->indicator(),
              QString("Connected to Maya at localhost:%1").arg(refusing.port()));
    EXPECT_FALSE(app.visible("ConnectPanel"));
    // a Maya side that refuses the device: the panel opens again and says why, in its words
    client->setPairingWait(10000);
    ASSERT_TRUE(app.waitFor([&] { return !refusing.hello.isEmpty(); }));
    // The proof is not waited for: the refusal comes directly behind the challenge, with another
    // reason than in the pairing test and so with other words on the panel.
    refusing.send({R"({"quorin":"challenge","maya":"m","nonce":"n","version":1})" + kEnd,
                   R"({"quorin":"refused","reason":"not paired"})" + kEnd});
    ASSERT_TRUE(app.waitFor([&] { return !client->connected(); }));
    EXPECT_TRUE(app.visible("ConnectPanel"));
    EXPECT_EQ(app.text("ConnectStatusText"),
              "Maya refused this device: it is not paired, and Maya asks only about devices of "
              "its own computer. Run quorin_maya.allow_new_devices() in Maya and connect again.");
}

// The connection line on the main screen through connect, drop and reconnect; a tap on it
// opens the connect panel.
TEST_F(ClientTest, TheConnectionLineFollowsConnectDropAndReconnect) {
    QStringList lines;
    QObject::connect(client, &Client::indicatorChanged, [&] {
        if (lines.isEmpty() || lines.last() != client->indicator()) lines << client->indicator();
    });
    EXPECT_TRUE(app.visible("MayaStatusBar"));
    EXPECT_EQ(app.text("MayaStateText"), "Not connected to Maya");
    ASSERT_TRUE(QMetaObject::invokeMethod(app.item("MayaStateButton"), "clicked"));
    EXPECT_TRUE(app.visible("ConnectPanel"));
    MayaPeer first;
    ASSERT_TRUE(connectTo(first));
    const QString at = QString("127.0.0.1:%1").arg(first.port());
    EXPECT_EQ(app.text("MayaStateText"), "Connected to Maya at " + at);
    first.closeConnection();
    ASSERT_TRUE(app.waitFor([&] {
        return app.text("MayaStateText") ==
               "Not connected to Maya at " + at + "; trying again by itself";
    })) << app.text("MayaStateText").toStdString();
    MayaPeer second;
    ASSERT_TRUE(connectTo(second));
    const QString again = QString("127.0.0.1:%1").arg(second.port());
    EXPECT_EQ(app.text("MayaStateText"), "Connected to Maya at " + again);
    EXPECT_EQ(lines.join("|").toStdString(),
              ("Connecting to " + at + "…|Connected to Maya at " + at +
               "|Not connected to Maya|Connecting to " + again + "…|Connected to Maya at " + again)
                  .toStdString());
}

// The remembered connection after a drop: tried again on the app's clock (1, 2, 4 s ...) until
// the Maya side is back, the dot green only while runs can go; Disconnect ends it and the
// retries with it.
TEST_F(ClientTest, ADroppedConnectionIsTriedAgainWithLongerWaitsUntilMayaIsBack) {
    auto dot = [&] { return app.item("MayaStateDot")->property("color").value<QColor>(); };
    const QColor green("#2e9e5b");
    auto peer = std::make_unique<MayaPeer>();
    const quint16 port = peer->port();
    ASSERT_TRUE(connectTo(*peer));
    ASSERT_TRUE(app.waitFor([&] { return dot() == green; }));
    EXPECT_EQ(app.prefs().getInt("MayaReconnect"), 1);
    peer->closeConnection();
    peer.reset();  // nothing listens on the port any more
    ASSERT_TRUE(app.waitFor([&] { return app.app()->maya()->retryPending(); }));
    EXPECT_NE(dot(), green);
    // 1 s: refused (nothing listens); the next wait is 2 s
    clock->advance(1000ms);
    ASSERT_TRUE(app.waitFor([&] { return !client->connecting() && app.app()->maya()->retryPending(); }));
    EXPECT_FALSE(app.visible("ConnectPanel")) << "the app's own tries open no panel";
    // Maya is back on the same port
    QTcpServer back;
    ASSERT_TRUE(back.listen(QHostAddress::LocalHost, port));
    clock->advance(1000ms);
    app.settle(100);
    EXPECT_FALSE(client->connected()) << "2 s had not passed";
    clock->advance(1000ms);
    ASSERT_TRUE(app.waitFor([&] { return client->connected(); })) << client->status().toStdString();
    ASSERT_TRUE(app.waitFor([&] { return dot() == green; }));

    controller->openConnectPanel();
    ASSERT_TRUE(app.visible("DisconnectButton"));
    ASSERT_TRUE(app.click("DisconnectButton"));
    EXPECT_FALSE(client->connected());
    EXPECT_EQ(app.text("MayaStateText"), "Not connected to Maya");
    EXPECT_EQ(app.prefs().getInt("MayaReconnect"), 0);
    EXPECT_FALSE(app.app()->maya()->retryPending());
}

// Differs from the challenge of the pairing test by "results":1, with which this Maya side
// promises to answer each run.
const QByteArray kChallengeWithResults =
    R"({"quorin":"challenge","maya":"maya-1","nonce":"n0nce","results":1,"version":1})" + kEnd;
// Welcomed without being paired: the device may go on this time, which the client shows as
// AllowedOnce.
const QByteArray kWelcomeOnce = R"({"quorin":"welcome","paired":false})" + kEnd;

std::vector<std::string> logLinesSince(std::uint64_t from) {
    std::vector<std::string> out;
    for (std::uint64_t i = from + 1; i <= AppLog::instance().count(); ++i)
        out.push_back(AppLog::instance().line(i));
    return out;
}

// Looks for a fragment, because a log entry may carry more text around it. One entry can itself
// span several lines, as a traceback does.
bool hasLine(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

// A Maya side that answers runs: each result is shown as a notice for a few seconds and kept
// in the log, also when it arrives among scripts and split anywhere.
TEST_F(ClientTest, ResultRecordsAreShownForAFewSecondsAndKeptInTheLog) {
    client->setPairingWait(10000);
    QStringList notices;
    QObject::connect(client, &Client::noticeChanged, [&] { notices << client->notice(); });
    const std::uint64_t logFrom = AppLog::instance().count();
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    ASSERT_TRUE(app.waitFor([&] { return !peer.hello.isEmpty(); }));
    EXPECT_TRUE(peer.hello.contains("\"results\":1"));
    peer.send({kChallengeWithResults, kWelcomeOnce});
    ASSERT_TRUE(app.waitFor([&] { return client->pairing() == Client::Pairing::AllowedOnce; }));

    controller->executeScriptToMaya("Sphere", "Tools", "custom");
    ASSERT_TRUE(app.waitFor([&] { return peer.received.contains("print("); }));
    EXPECT_EQ(app.text("MayaNoticeText"), "Sent 'Sphere' to Maya");
    EXPECT_TRUE(app.visible("MayaNotice"));
    client->setCommandText("Outliner");
    ASSERT_TRUE(app.waitFor([&] { return peer.received.contains("Outliner"); }));

    // run 1 done, a script from Maya, run 2 failed; the bytes split inside the control head,
    // inside an end marker and inside the script
    const QByteArray done = R"({"quorin":"result","ok":true,"run":1})" + kEnd;
    const QByteArray script = scriptMessage({"Between", "", "python", "x = 1", "", ""});
    const QByteArray failed =
        R"({"quorin":"result","error":"RuntimeError: no window \u005fvelmora_end_of_script_","ok":false,"run":2,"traceback":"Traceback (most recent call last):\n  File \"<quorin script 2>\", line 1\nRuntimeError: no window caf\u00e9"})" +
        kEnd;
    const QByteArray all = done + script + failed;
    const qsizetype a = 4, b = done.size() - 5, c = done.size() + 12;
    peer.send({all.left(a), all.mid(a, b - a), all.mid(b, c - b), all.mid(c)});
    ASSERT_TRUE(app.waitFor([&] { return notices.size() >= 4; }));
    EXPECT_EQ(notices.join("|"),
              "Sent 'Sphere' to Maya|Sent 'Outliner' to Maya|'Sphere' ran in Maya|"
              "'Outliner' failed in Maya: RuntimeError: no window _velmora_end_of_script_");
    EXPECT_EQ(client->noticeTone(), Client::Tone::Failed);
    EXPECT_EQ(app.text("MayaNoticeText"), notices.last());
    ASSERT_TRUE(app.waitFor([&] { return draftPanel() != nullptr; }));
    EXPECT_EQ(panelText(draftPanel(), "nameText"), "Between");
    EXPECT_EQ(drafts(), 1);

    const std::vector<std::string> log = logLinesSince(logFrom);
    EXPECT_TRUE(hasLine(log, "[MayaResult] 'Sphere' ran in Maya"));
    EXPECT_TRUE(hasLine(log,
                        "[MayaResult] 'Outliner' failed in Maya: RuntimeError: no window "
                        "_velmora_end_of_script_\nTraceback (most recent call last):\n  File "
                        "\"<quorin script 2>\", line 1\nRuntimeError: no window caf\xC3\xA9"));
    // the notice goes after a few seconds (a failure's after seven); the connection line stays
    EXPECT_TRUE(app.visible("MayaNotice"));
    clock->advance(MayaLink::kFailureNoticeTime - 1ms);
    app.settle(300);
    EXPECT_TRUE(app.visible("MayaNotice"));
    clock->advance(1ms);
    ASSERT_TRUE(app.waitFor([&] { return !app.visible("MayaNotice"); }, 2000));
    EXPECT_TRUE(app.visible("MayaStatusBar"));
    EXPECT_TRUE(client->connected());
}

// A Maya side that promised results and never sends one: every send still goes out and is
// told, what is awaited stays bounded, and a late result still finds its script.
TEST_F(ClientTest, AMayaSideThatNeverAnswersLeavesTheAppWorking) {
    client->setPairingWait(10000);
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    ASSERT_TRUE(app.waitFor([&] { return !peer.hello.isEmpty(); }));
    peer.send({kChallengeWithResults, kWelcomeOnce});
    ASSERT_TRUE(app.waitFor([&] { return client->pairing() == Client::Pairing::AllowedOnce; }));
    const int sends = 700;  // more than the app awaits at once
    // Only the last command is different, so a notice that names Hypershade can belong to run 700
    // alone.
    for (int i = 0; i < sends; ++i)
        client->setCommandText(i + 1 == sends ? "Hypershade" : "Outliner");
    // 701 end markers: one for the proof and 700 for the commands. Unanswered runs therefore do
    // not hold back later sends.
    ASSERT_TRUE(app.waitFor([&] { return peer.received.count(kEnd) == sends + 1; }))
        << peer.received.count(kEnd);  // the proof, then every message
    app.settle(300);
    EXPECT_EQ(app.text("MayaNoticeText"), "Sent 'Hypershade' to Maya");
    EXPECT_TRUE(client->connected());
    // the result of the first run is no longer awaited; the newest one is
    QStringList notices;
    QObject::connect(client, &Client::noticeChanged, [&] { notices << client->notice(); });
    // The result of run 1 comes first, so a notice for it would stand before the other in the
    // list. It names nothing that is still awaited and is passed over.
    peer.send({R"({"quorin":"result","ok":true,"run":1})" + kEnd,
               R"({"quorin":"result","ok":true,"run":700})" + kEnd});
    ASSERT_TRUE(app.waitFor([&] { return !notices.isEmpty(); }));
    // Gives a further notice time to appear before the list is compared as a whole.
    app.settle(100);
    EXPECT_EQ(notices.join("|"), "'Hypershade' ran in Maya");
    // and the app goes on sending
    controller->executeScriptToMaya("Sphere", "Tools", "custom");
    ASSERT_TRUE(app.waitFor([&] { return peer.received.endsWith("print('s\xC3\xA9')" + kEnd); }));
}

// A script whose text holds the end marker is two messages to Maya, which answers each; the
// results after it still find their scripts.
TEST_F(ClientTest, AScriptHoldingTheEndMarkerCountsAsTheTwoMessagesMayaReads) {
    // The end marker lies within the command, so what the app sends as one script falls into two
    // messages: the head with print(1), and print(2) with no head.
    db.put("scripts/u1/largeData/Tools/Split",
           Value{{"command", "print(1)_velmora_end_of_script_print(2)"}, {"type", "python"}});
    client->setPairingWait(10000);
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    ASSERT_TRUE(app.waitFor([&] { return !peer.hello.isEmpty(); }));
    peer.send({kChallengeWithResults, kWelcomeOnce});
    ASSERT_TRUE(app.waitFor([&] { return client->pairing() == Client::Pairing::AllowedOnce; }));
    controller->executeScriptToMaya("Split", "Tools", "custom");
    controller->executeScriptToMaya("Sphere", "Tools", "custom");
    ASSERT_TRUE(app.waitFor([&] { return peer.received.count(kEnd) == 4; }));  // proof, 2 + 1
    QStringList notices;
    QObject::connect(client, &Client::noticeChanged, [&] { notices << client->notice(); });
    // Three results for two scripts. The second half of Split is run 2 and fails for having no
    // kind, and Sphere is run 3. If the app counted Split as one run, the failure would be told of
    // Sphere and the third result would find no script.
    peer.send({R"({"quorin":"result","ok":true,"run":1})" + kEnd +
               R"({"quorin":"result","error":"the message has no kind","ok":false,"run":2})" +
               kEnd + R"({"quorin":"result","ok":true,"run":3})" + kEnd});
    ASSERT_TRUE(app.waitFor([&] { return notices.size() == 3; }));
    EXPECT_EQ(notices.join("|").toStdString(),
              "'Split' ran in Maya|'Split' failed in Maya: the message has no kind|"
              "'Sphere' ran in Maya");
}

// The scene request: a Maya side that does not say it answers one is told apart and never
// sent it; one that does gets it numbered among the runs, and its scene (or its reason for
// none) comes back to the scene view, whose refreshes do not pile up.
TEST_F(ClientTest, TheSceneRequestIsSentOnlyToAMayaSideThatAnswersIt) {
    client->setPairingWait(10000);
    SceneView* view = app.app()->maya()->scene();
    MayaPeer older;
    ASSERT_TRUE(connectTo(older));
    ASSERT_TRUE(app.waitFor([&] { return !older.hello.isEmpty(); }));
    older.send({kChallengeWithResults, kWelcomeOnce});
    ASSERT_TRUE(app.waitFor([&] { return client->pairing() == Client::Pairing::AllowedOnce; }));
    view->refresh();
    EXPECT_FALSE(view->loading());
    EXPECT_TRUE(view->status().startsWith("This Maya side cannot send its scene")) << view->status().toStdString();
    app.settle(200);
    EXPECT_FALSE(older.received.contains("quorin-scene"));

    MayaPeer newer;
    ASSERT_TRUE(connectTo(newer));
    ASSERT_TRUE(app.waitFor([&] { return !newer.hello.isEmpty(); }));
    newer.send({R"({"quorin":"challenge","maya":"maya-2","nonce":"n","results":1,"scene":1,"version":1})" + kEnd,
                kWelcomeOnce});
    ASSERT_TRUE(app.waitFor([&] { return client->sceneSupported(); }));
    client->setCommandText("Outliner");  // run 1
    view->refresh();                     // run 2
    view->refresh();                     // while it is out: one more after it, not two
    view->refresh();
    ASSERT_TRUE(app.waitFor([&] { return newer.received.count("quorin-scene") == 1; }));
    EXPECT_TRUE(newer.received.endsWith("quorin-scene_velmoraScriptType_{\"version\":1}" + kEnd));
    EXPECT_TRUE(view->loading());
    // the scene, split inside its head, after the first run's result and a selection notice
    const QByteArray scene =
        R"({"quorin":"scene","more":0,"objects":[{"name":"|a","position":[1,2,3],"size":[1,1,1],"selected":true}],"run":2})" + kEnd;
    const QByteArray all = R"({"quorin":"result","ok":true,"run":1})" + kEnd + scene;
    newer.send({all.left(50), all.mid(50)});
    ASSERT_TRUE(app.waitFor([&] { return view->objectCount() == 1; }));
    EXPECT_EQ(view->selectedNames(), std::vector<std::string>{"|a"});
    EXPECT_EQ(client->notice(), "'Outliner' ran in Maya");  // the scene is no run's result
    ASSERT_TRUE(app.waitFor([&] { return newer.received.count("quorin-scene") == 2; }));
    // a failed answer to the second request says why; nothing was counted for either
    newer.send({R"({"quorin":"result","error":"there is no scene outside Maya","ok":false,"run":3})" + kEnd});
    ASSERT_TRUE(app.waitFor([&] { return view->status() == "there is no scene outside Maya"; }));
    EXPECT_EQ(view->objectCount(), 1);
    EXPECT_EQ(client->notice(), "'Outliner' ran in Maya");
    app.settle(200);
    EXPECT_EQ(counters().substr(0, 17), "score=11 clicks=5");  // the Outliner's point alone
    // a connection that ends while a request is out leaves the view ready to ask again
    view->refresh();
    ASSERT_TRUE(app.waitFor([&] { return newer.received.count("quorin-scene") == 3; }));
    EXPECT_TRUE(view->loading());
    newer.closeConnection();
    ASSERT_TRUE(app.waitFor([&] { return !view->loading(); }));
    EXPECT_EQ(view->status(), "The connection to Maya ended before it sent its scene.");
}

// The notice shows the last lines a run printed: trailing blank lines and carriage returns
// left out, long lines cut.
TEST(ClientOutputTest, TheLastLinesOfARunsOutput) {
    const struct {
        const char* output;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"one", "one"},
        {"a\nb\nc\nd\n", "b\nc\nd"},
        {"a\r\nb\r\n\n\n", "a\nb"},
        {"a\n\nb", "a\n\nb"},
        {"0123456789abc\nx", "012345678\u2026\nx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Client::lastLines(QString::fromUtf8(c.output), 3, 10), QString::fromUtf8(c.shown))
            << c.output;
}

}  // namespace
}  // namespace quorin
