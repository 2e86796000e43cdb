// The Maya channel in the running app (real screens offscreen) against real TCP peers on
// loopback: the bytes of short commands and script runs, what every run counts, the connect
// panel and its tutorial, receiving scripts in any chunking, the add-script panel, and the
// channel's state after the peer closes, after garbage and after an oversized message.
#include "maya/client.h"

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
#include "channel/framing.h"
#include "client/auth.h"
#include "maya_app/memoryservices.h"
#include "shell/authcontroller.h"

namespace quorin {
namespace {

using testing::AppHarness;
using testing::DebugCapture;
using testing::MemoryDatabase;
using testing::SignedInAuth;

const QByteArray kEnd("_velmora_end_of_script_");

const QByteArray kHelloHead("quorin-hello_velmoraScriptType_");

// A command server that knows no pairing: accepts the app's connections, keeps what the
// newest one sent (its opening hello apart, in `hello`), and writes chunks to it. It answers
// nothing to the hello, as such a Maya side does.
class MayaPeer {
public:
    MayaPeer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                socket = s;
                ++connections;
                m_first.clear();
                m_inHello = true;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { take(s->readAll()); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Each chunk in a write of its own, with a pause so that each arrives apart.
    void send(const QList<QByteArray>& chunks) {
        for (const QByteArray& c : chunks) {
            socket->write(c);
            socket->flush();
            QTest::qWait(40);
        }
    }
    void closeConnection() {
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState) socket->waitForDisconnected(1000);
    }
    void stopListening() { m_server.close(); }

    QPointer<QTcpSocket> socket;
    QByteArray hello;     // the newest connection's hello
    QByteArray received;  // everything the app sent after its hellos
    int connections = 0;

private:
    void take(const QByteArray& bytes) {
        if (!m_inHello) {
            received += bytes;
            return;
        }
        m_first += bytes;
        const qsizetype known = std::min(m_first.size(), kHelloHead.size());
        const qsizetype end = m_first.indexOf(kEnd);
        if (m_first.left(known) != kHelloHead.left(known)) {
            m_inHello = false;
        } else if (end >= 0) {
            hello = m_first.left(end + kEnd.size());
            m_first.remove(0, hello.size());
            m_inHello = false;
        } else {
            return;
        }
        received += std::exchange(m_first, {});
    }

    QTcpServer m_server;
    QByteArray m_first;
    bool m_inHello = true;
};

QByteArray scriptMessage(const ScriptData& sd) {
    return QByteArray::fromStdString(sd.frame());
}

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
        ASSERT_TRUE(app.load());
        controller = app.controller;
        client = app.window()->findChild<Client*>(QStringLiteral("Client"));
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
    std::vector<QQuickItem*> addScriptPanels() {
        std::vector<QQuickItem*> out;
        for (QQuickItem* i : app.item("MainCanvas")->childItems())
            if (i->objectName() == QLatin1String("AddScriptPanel") && i->isVisible())
                out.push_back(i);
        return out;
    }
    QString panelText(QQuickItem* panel, const char* child) {
        QQuickItem* c = ScreenSystem::child(panel, QString::fromLatin1(child));
        return c ? c->property("text").toString() : QStringLiteral("<missing>");
    }
    QStringList categoryKeys() const {
        QStringList keys;
        for (const Snapshot& c : *controller->library().shared().categoriesDict.take())
            keys << QString::fromStdString(c.key());
        return keys;
    }
    int tutorials() {
        int n = 0;
        for (QQuickItem* i : app.item("MainCanvas")->childItems())
            n += i->objectName() == QLatin1String("ConnectTutorialPanel") && i->isVisible();
        return n;
    }

    MemoryDatabase db;
    SignedInAuth auth{User{"u1", "ann@example.com", "Ann", "", true}};
    AppHarness app{db, auth};
    AuthController* controller = nullptr;
    Client* client = nullptr;
};

TEST_F(ClientTest, QuickButtonsSendTheirShortCommandsAndCountEach) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    EXPECT_FALSE(app.visible("ConnectPanel"));
    const char* buttons[] = {"outlinerButton",        "graphEditorButton",  "hypershadeButton",
                             "nodeEditorButton",      "dopeSheetButton",    "traxEditorButton",
                             "modelingToolkitButton", "scriptEditorButton", "renderSettingsButton"};
    for (const char* b : buttons) ASSERT_TRUE(app.click(QString::fromLatin1(b))) << b;
    QByteArray expected;
    for (const char* w : {"Outliner", "GraphEditor", "Hypershade", "NodeEditor", "DopeSheet",
                          "TraxEditor", "ModelingToolkit", "ScriptEditor", "RenderSettings"})
        expected += "short_velmoraScriptType_" + QByteArray(w) + kEnd;
    ASSERT_TRUE(app.waitFor([&] { return peer.received.size() >= expected.size(); }));
    EXPECT_EQ(peer.received, expected);
    EXPECT_EQ(client->resultText(), QString());
    EXPECT_EQ(counters(),
              "score=19 clicks=13 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");
}

TEST_F(ClientTest, NotConnectedOpensTheConnectPanelWithStoredValuesAndTheTutorialOnce) {
    app.prefs().setString("IP", "");
    app.prefs().setString("Port", "8888");
    app.prefs().setInt("ConnectTutorial", 0);
    client->setCommandText("Outliner");
    EXPECT_TRUE(app.visible("ConnectPanel"));
    EXPECT_EQ(app.text("IPInputField"), "");
    EXPECT_EQ(app.text("PortInputField"), "8888");
    EXPECT_EQ(tutorials(), 1);
    EXPECT_EQ(app.prefs().getInt("ConnectTutorial"), 1);
    EXPECT_EQ(client->resultText(), QString());
    // connect with an empty address, or a port that is no port: nothing is attempted
    for (const auto& [ip, port] :
         std::vector<std::pair<QString, QString>>{{"", "8888"},
                                                  {"127.0.0.1", ""},
                                                  {"127.0.0.1", "88x"},
                                                  {"127.0.0.1", "70000"},
                                                  {"maya.local", "8888"}}) {
        app.setText("IPInputField", ip);
        app.setText("PortInputField", port);
        controller->connectToMaya();
        EXPECT_FALSE(client->connecting()) << ip.toStdString() << " " << port.toStdString();
    }
    // the tutorial's button closes it; closing the panel stores what was typed
    QQuickItem* overlay = nullptr;
    for (QQuickItem* i : app.item("MainCanvas")->childItems())
        if (i->objectName() == QLatin1String("ConnectTutorialPanel")) overlay = i;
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
        {"public script",
         [](AuthController& c) { c.executePublicScriptToMaya("p2", "Shared", "Rig"); },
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
        {cases[2].run, "score=31 clicks=10 publicClicks=2 sphere=2 cube=4 rig=7 owner=106 grid=41"},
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
    db.put("scripts/u1/largeData/Tools/NoType", Value{{"command", "x"}});
    db.put("scripts/u1/smallData/Tools/NoType", Value{{"clicks", 0}});
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    controller->executeScriptToMaya("NoType", "Tools", "custom");
    controller->executeScriptToMaya("Missing", "Tools", "custom");
    app.settle(200);
    EXPECT_EQ(peer.received, QByteArray());
    EXPECT_EQ(textForm(db.at("scripts/u1/smallData/Tools/NoType/clicks")), "0");
    EXPECT_EQ(counters(),
              "score=10 clicks=4 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");
}

TEST_F(ClientTest, ReceivedScriptsInAnyChunkingBuildOnePanelEach) {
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
        for (QQuickItem* p : addScriptPanels()) ScreenSystem::destroy(p);
        app.settle();
        DebugCapture debug;
        peer.send(c.chunks);
        ASSERT_TRUE(app.waitFor([&] { return !addScriptPanels().empty(); })) << c.what;
        app.settle(100);
        ASSERT_EQ(addScriptPanels().size(), 1u) << c.what;
        EXPECT_EQ(panelText(addScriptPanels()[0], "nameText"), c.name) << c.what;
        EXPECT_EQ(debug.matching({"just buffer", "end buffer"}), c.debug) << c.what;
    }
}

TEST_F(ClientTest, TheAddScriptPanelShowsTheScriptAndItsButtonsWork) {
    controller->library().shared().categoriesDict.publish(
        Table{Snapshot("Tools", Value{{"a", 1}}), Snapshot("Rigging", Value{{"b", 1}})});
    // The category options are those of the cache when the panel is built (the library may
    // publish its own list meanwhile).
    QStringList keysWhenBuilt;
    QObject::connect(client, &Client::scriptPanelBuilt, [&] { keysWhenBuilt = categoryKeys(); });
    const ScriptData sd{"Sphere",        pngBase64().toStdString(),
                        "python",        "import maya.cmds as cmds\ncmds.polySphere()",
                        "Autodesk Maya", "makes a sphere"};
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    peer.send({scriptMessage(sd)});
    ASSERT_TRUE(app.waitFor([&] { return !addScriptPanels().empty(); }));
    QQuickItem* panel = addScriptPanels()[0];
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
    EXPECT_EQ(icon->property("sourceSize").toSize(), QSize(4, 3));
    EXPECT_EQ(AuthController::newScriptInstance().data(), panel);
    EXPECT_EQ(panel->width(), app.item("MainCanvas")->width());

    // SaveScript keeps the record under the script's name, apart from the settings
    client->SaveScript();
    EXPECT_EQ(app.savedScripts().get("Sphere").value_or(""), sd.toJSON());
    // OK hands the newest panel to the library's store step; Cancel destroys its panel
    AuthController::checkAddScript().clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(ScreenSystem::child(panel, "OkScriptButton"), "clicked"));
    EXPECT_TRUE(AuthController::checkAddScript().raised());
    ASSERT_TRUE(
        QMetaObject::invokeMethod(ScreenSystem::child(panel, "CancelScriptButton"), "clicked"));
    ASSERT_TRUE(app.waitFor([&] { return addScriptPanels().empty(); }));
}

TEST_F(ClientTest, BadMessagesBuildNoPanelAndTheChannelStaysUsable) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    QStringList keysWhenBuilt;
    QObject::connect(client, &Client::scriptPanelBuilt, [&] { keysWhenBuilt = categoryKeys(); });
    DebugCapture debug;
    const QByteArray good = scriptMessage({"After", "not base64 !!", "python", "x", "", ""});
    peer.send({"{not json" + kEnd, "[1,2]" + kEnd, "{\"name\": 5}" + kEnd,
               QByteArray(Client::kReceiveChunk, 'x') + kEnd, good});
    ASSERT_TRUE(app.waitFor([&] { return !addScriptPanels().empty(); }));
    app.settle(100);
    ASSERT_EQ(addScriptPanels().size(), 1u);
    QQuickItem* panel = addScriptPanels()[0];
    EXPECT_EQ(panelText(panel, "nameText"), "After");
    EXPECT_EQ(ScreenSystem::child(panel, "Dropdown")->property("model").toStringList(),
              keysWhenBuilt);
    EXPECT_EQ(debug.matching({"unreadable script from Maya"}).count('|'), 3);  // four lines
    EXPECT_FALSE(debug.matching({"the icon of the received script"}).isEmpty());
    EXPECT_TRUE(client->connected());
}

TEST_F(ClientTest, AMessageOverTheBoundIsDroppedAndTheNextOneArrives) {
    MayaPeer peer;
    ASSERT_TRUE(connectTo(peer));
    DebugCapture debug;
    QByteArray huge(33 << 20, 'a');
    peer.socket->write(huge + kEnd);
    peer.send({scriptMessage({"Small", "", "python", "x", "", ""})});
    ASSERT_TRUE(app.waitFor([&] { return !addScriptPanels().empty(); }, 20000));
    EXPECT_EQ(panelText(addScriptPanels()[0], "nameText"), "Small");
    EXPECT_EQ(debug.matching({"dropped a message"}).count("dropped"), 1);
    EXPECT_TRUE(client->connected());
}

TEST_F(ClientTest, AfterThePeerClosesSendsOpenTheConnectPanelAndAFreshConnectWorks) {
    MayaPeer first;
    ASSERT_TRUE(connectTo(first));
    first.closeConnection();
    ASSERT_TRUE(app.waitFor([&] { return !client->connected(); }));
    client->setCommandText("Outliner");
    EXPECT_TRUE(app.visible("ConnectPanel"));
    EXPECT_EQ(counters(),
              "score=10 clicks=4 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");

    // a refused connect leaves the panel open and the channel unconnected
    MayaPeer gone;
    const quint16 closedPort = gone.port();
    gone.stopListening();
    app.setText("IPInputField", "127.0.0.1");
    app.setText("PortInputField", QString::number(closedPort));
    controller->connectToMaya();
    ASSERT_TRUE(app.waitFor([&] { return !client->connecting(); }));
    EXPECT_TRUE(client->status().startsWith("Could not connect")) << client->status().toStdString();
    EXPECT_TRUE(app.visible("ConnectPanel"));
    EXPECT_FALSE(client->connected());

    MayaPeer second;
    ASSERT_TRUE(connectTo(second));
    client->setCommandText("Hypershade");
    ASSERT_TRUE(app.waitFor([&] { return second.received.endsWith(kEnd); }));
    EXPECT_EQ(second.received, "short_velmoraScriptType_Hypershade" + kEnd);
    EXPECT_EQ(counters(),
              "score=11 clicks=5 publicClicks=0 sphere=0 cube=3 rig=5 owner=100 grid=40");
}

TEST_F(ClientTest, AConnectThatGetsNoAnswerEndsAtItsTimeLimitWithoutBlockingTheScreen) {
    // A listener whose queue of connections is full drops further handshakes unanswered.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    QTest::qWait(100);
    client->setConnectTimeout(300);
    app.setText("IPInputField", "127.0.0.1");
    app.setText("PortInputField", QString::number(ntohs(addr.sin_port)));
    controller->connectToMaya();
    EXPECT_TRUE(client->connecting());  // the call returned; the attempt runs in the background
    ASSERT_TRUE(app.waitFor([&] { return !client->connecting(); }, 5000));
    EXPECT_EQ(client->status(), "Could not connect: no answer within 0.3 s");
    EXPECT_FALSE(client->connected());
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
                              QByteArray::fromStdString(*device) + "\",\"version\":1}" + kEnd);
    EXPECT_EQ(peer.received, "short_velmoraScriptType_Outliner" + kEnd);
    EXPECT_EQ(client->pairing(), Client::Pairing::Unknown);
    // a script from it still opens the panel
    peer.send({scriptMessage({"Old", "", "python", "x", "", ""})});
    ASSERT_TRUE(app.waitFor([&] { return !addScriptPanels().empty(); }));
    EXPECT_EQ(panelText(addScriptPanels()[0], "nameText"), "Old");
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
        ASSERT_TRUE(app.waitFor([&] { return !addScriptPanels().empty(); }));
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
        EXPECT_EQ(client->status(), "Maya refused this device (denied)");
        client->setCommandText("Outliner");
        EXPECT_TRUE(app.visible("ConnectPanel"));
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
    EXPECT_EQ(controller->maya().runs().pending(), 0u);
}

}  // namespace
}  // namespace quorin
