// End to end: the app offscreen and the real Maya-side command server, run in its
// standalone mode (python3 -m quorin_maya --standalone) on a free port. A library script
// tapped in the app reaches it as exactly the framed bytes and runs there; a script sent
// from the Maya side is a draft on the add-script panel, whose OK stores it in the library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/appharness.h"
#include "src/core/applog.h"
#include "src/maya/client.h"
#include "maya_app/mayastandalone.h"
#include "maya_app/memoryservices.h"
#include "src/shell/authcontroller.h"

namespace quorin {
namespace {

using testing::AppHarness;
using testing::MayaStandalone;
using testing::MemoryDatabase;
using testing::SignedInAuth;

TEST(MayaStandaloneTest, ScriptsTravelBothWays) {
    QTemporaryDir folder;
    const QString ran = folder.filePath("ran.txt");
    const QString record = folder.filePath("received.bin");
    const QString toSend = folder.filePath("make_sphere.py");
    {
        QFile f(toSend);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("import maya.cmds as cmds\ncmds.polySphere(name='sph\xC3\xA8re')\n");
    }
    MemoryDatabase db;
    SignedInAuth auth{User{"u1", "ann@example.com", "Ann", "", true}};
    db.put("users/u1", Value{{"score", 0}, {"clicks", 0}});
    const std::string command =
        "open(" + Value(ran.toStdString()).dump() + ", 'w').write('caf\u00e9')\n"
        "for i in range(5): print('marked', i)";
    db.put("scripts/u1/largeData/Tools/Mark", Value{{"command", command}, {"type", "python"}});
    db.put("scripts/u1/smallData/Tools/Mark", Value{{"clicks", 0}});
    db.put("scripts/u1/largeData/Tools/Broken",
           Value{{"command", "import sys\nprint('dividing')\nsys.stderr.write('by zero\\n')\nx = 1\nx / 0"},
                 {"type", "python"}});

    MayaStandalone maya;
    const quint16 port = maya.start({"--allow-all", "--record", record, "--send", toSend, "--name",
                                     "Sph\xC3\xA8re", "--description", "from Maya"});
    ASSERT_NE(port, 0) << maya.output().toStdString();

    AppHarness app(db, auth);
    ASSERT_TRUE(app.load());
    auto* client = app.app()->maya()->findChild<Client*>(QStringLiteral("Client"));
    ASSERT_NE(client, nullptr);
    app.settle(100);

    // connect through the connect panel, as the user does
    app.controller->openConnectPanel();
    app.setText("IPInputField", "127.0.0.1");
    app.setText("PortInputField", QString::number(port));
    ASSERT_TRUE(app.click("ConnectButton"));
    // a successful connect closes the panel, storing the address and port
    ASSERT_TRUE(
        app.waitFor([&] { return client->connected() && !app.visible("ConnectPanel"); }, 10000))
        << client->status().toStdString();
    EXPECT_EQ(app.prefs().getString("Port"), std::to_string(port));

    // the Maya side sends its script on connect: a draft, which the add-script panel shows
    Library* library = app.app()->library();
    ASSERT_TRUE(app.waitFor([&] { return library->draft() != nullptr; }, 10000));
    EXPECT_EQ(library->waitingDrafts(), 0);
    QQuickItem* panel = app.item("AddScriptPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->property("draft").value<QObject*>(), library->draft());
    auto field = [&](const char* name) {
        return ScreenSystem::child(panel, QString::fromLatin1(name))->property("text").toString();
    };
    EXPECT_EQ(field("nameText"), QString::fromUtf8("Sph\xC3\xA8re"));
    EXPECT_EQ(field("descriptionText"), "from Maya");
    EXPECT_EQ(field("LanguageValue"), "python");
    EXPECT_EQ(field("SoftwareValue"), "Autodesk Maya");
    EXPECT_EQ(
        field("ScriptValue"),
        QString::fromUtf8("import maya.cmds as cmds\ncmds.polySphere(name='sph\xC3\xA8re')\n"));
    ASSERT_TRUE(QMetaObject::invokeMethod(ScreenSystem::child(panel, "OkScriptButton"), "clicked"));
    EXPECT_EQ(library->draft(), nullptr);
    EXPECT_FALSE(panel->isVisible());
    ASSERT_TRUE(app.waitFor([&] {
        db.drain();
        return textForm(db.at("scripts/u1/largeData/Tools/Sph\xC3\xA8re/command")) ==
               "import maya.cmds as cmds\ncmds.polySphere(name='sph\xC3\xA8re')\n";
    }));

    // a library script runs on the Maya side, sent as exactly the framed bytes
    const std::uint64_t logFrom = AppLog::instance().count();
    app.controller->executeScriptToMaya("Mark", "Tools", "custom");
    auto content = [&] {
        QFile f(ran);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_TRUE(app.waitFor([&] { return content() == QByteArray("caf\xC3\xA9"); }, 10000))
        << maya.output().toStdString();
    QFile received(record);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), QByteArray::fromStdString("python_velmoraScriptType_" + command +
                                                            "_velmora_end_of_script_"));
    db.drain();
    ASSERT_TRUE(app.waitFor([&] {
        db.drain();
        return textForm(db.at("users/u1/clicks")) == "1";
    }));
    EXPECT_EQ(textForm(db.at("users/u1/score")) + " " +
                  textForm(db.at("scripts/u1/smallData/Tools/Mark/clicks")),
              "1 1");

    // the Maya side answers each run: done, or the error and its traceback, which the log
    // keeps
    ASSERT_TRUE(app.waitFor([&] { return client->notice() == "'Mark' ran in Maya"; }, 10000))
        << client->notice().toStdString();
    // with the last lines it printed there, all of them in the log
    EXPECT_EQ(client->noticeOutput(), "marked 2\nmarked 3\nmarked 4");
    EXPECT_EQ(app.text("MayaNoticeOutput"), client->noticeOutput());
    app.controller->executeScriptToMaya("Broken", "Tools", "custom");
    ASSERT_TRUE(app.waitFor(
        [&] {
            return client->notice() ==
                   "'Broken' failed in Maya: ZeroDivisionError: division by zero";
        },
        10000))
        << client->notice().toStdString();
    EXPECT_EQ(app.text("MayaNoticeText"), client->notice());
    std::string logged;
    for (std::uint64_t i = logFrom + 1; i <= AppLog::instance().count(); ++i)
        logged += AppLog::instance().line(i) + "\n";
    EXPECT_NE(logged.find("[MayaResult] 'Broken' failed in Maya: ZeroDivisionError: division by "
                          "zero\nTraceback (most recent call last):"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("line 5"), std::string::npos) << logged;
    EXPECT_NE(logged.find("[MayaResult] 'Mark' ran in Maya\nOutput:\nmarked 0\nmarked 1\nmarked "
                          "2\nmarked 3\nmarked 4\n"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("\nOutput:\ndividing\nby zero\n"), std::string::npos) << logged;
    EXPECT_EQ(client->noticeOutput(), "dividing\nby zero");
    // a notice that is no result shows no output
    client->setCommandText("Outliner");
    EXPECT_EQ(client->notice(), "Sent 'Outliner' to Maya");
    EXPECT_EQ(client->noticeOutput(), "");
}

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(path.toLocal8Bit().constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The artist pairs the app once ("Always"); after both sides start again the app is admitted
// without a question (the Maya side would now refuse any), and without its secret it is not.
// The app connects at start to the Maya it was last connected to, with no tap: the line says
// so, and a quick button's command reaches the Maya side.
TEST(MayaStandaloneTest, TheRememberedMayaIsConnectedAtStart) {
    QTemporaryDir appFolder;
    MemoryDatabase db;
    SignedInAuth auth{User{"u1", "ann@example.com", "Ann", "", true}};
    db.put("users/u1", Value{{"score", 0}, {"clicks", 0}});
    MayaStandalone maya;
    const quint16 port = maya.start({"--approve", "always"});
    ASSERT_NE(port, 0) << maya.output().toStdString();
    {
        // The last session connected, and its connection stood.
        AppHarness first(db, auth, appFolder.path());
        first.prefs().setString("IP", "127.0.0.1");
        first.prefs().setString("Port", std::to_string(port));
        first.prefs().setInt("MayaReconnect", 1);
        ASSERT_TRUE(first.prefs().save().ok());
    }
    AppHarness app(db, auth, appFolder.path());
    ASSERT_TRUE(app.load());
    auto* client = app.app()->maya()->findChild<Client*>(QStringLiteral("Client"));
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(app.waitFor([&] { return app.app()->maya()->ready(); }, 10000))
        << client->status().toStdString() << maya.output().toStdString();
    EXPECT_FALSE(app.visible("ConnectPanel"));
    EXPECT_EQ(app.text("MayaStateText"), QString("Connected to Maya at 127.0.0.1:%1").arg(port));
    client->setCommandText("Outliner");
    ASSERT_TRUE(
        app.waitFor([&] { return maya.output().contains("would open Outliner"); }, 10000))
        << maya.output().toStdString();
}

TEST(MayaStandaloneTest, APairedAppConnectsAfterARestartOfBothSidesWithoutAsking) {
    QTemporaryDir mayaHome, appFolder, folder;
    MemoryDatabase db;
    SignedInAuth auth{User{"u1", "ann@example.com", "Ann", "", true}};
    db.put("users/u1", Value{{"score", 0}, {"clicks", 0}});
    const auto connect = [](AppHarness& app, quint16 port) -> Client* {
        auto* client = app.app()->maya()->findChild<Client*>(QStringLiteral("Client"));
        if (!client) return nullptr;
        app.setText("IPInputField", "127.0.0.1");
        app.setText("PortInputField", QString::number(port));
        app.controller->connectToMaya();
        return client;
    };
    const QString first = folder.filePath("first.bin"), second = folder.filePath("second.bin");
    {
        MayaStandalone maya(mayaHome.path());
        const quint16 port = maya.start({"--approve", "always", "--record", first});
        ASSERT_NE(port, 0) << maya.output().toStdString();
        AppHarness app(db, auth, appFolder.path());
        ASSERT_TRUE(app.load());
        Client* client = connect(app, port);
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(
            app.waitFor([&] { return client->pairing() == Client::Pairing::Paired; }, 10000))
            << client->status().toStdString() << maya.output().toStdString();
        client->setCommandText("Outliner");
        ASSERT_TRUE(
            app.waitFor([&] { return maya.output().contains("would open Outliner"); }, 10000));
        EXPECT_TRUE(maya.output().contains("; it connects without asking from now on"));
        EXPECT_EQ(contentOf(first), "short_velmoraScriptType_Outliner_velmora_end_of_script_");
        // what the Maya side keeps is its owner's alone
        EXPECT_EQ(modeOf(mayaHome.filePath("trusted_devices.json")), 0600u);
        EXPECT_EQ(modeOf(mayaHome.path()), 0700u);
        app.close();
    }
    MayaStandalone maya(mayaHome.path());
    const quint16 port = maya.start({"--approve", "deny", "--record", second});
    ASSERT_NE(port, 0) << maya.output().toStdString();
    AppHarness app(db, auth, appFolder.path());
    ASSERT_TRUE(app.load());
    Client* client = connect(app, port);
    ASSERT_TRUE(
        app.waitFor([&] { return client->pairing() == Client::Pairing::Recognised; }, 10000))
        << client->status().toStdString() << maya.output().toStdString();
    client->setCommandText("Hypershade");
    ASSERT_TRUE(
        app.waitFor([&] { return maya.output().contains("would open Hypershade"); }, 10000));
    EXPECT_EQ(contentOf(second), "short_velmoraScriptType_Hypershade_velmora_end_of_script_");
    EXPECT_FALSE(maya.output().contains("asks to run scripts")) << maya.output().toStdString();

    // the same device id without its secret is asked about again, and this time refused
    app.close();
    const QString mayaId =
        QJsonDocument::fromJson(contentOf(mayaHome.filePath("trusted_devices.json")))
            .object()
            .value("maya")
            .toString();
    AppHarness forgetful(db, auth, appFolder.path());
    ASSERT_TRUE(forgetful.credentials().erase(Client::pairingKey(mayaId).toStdString()).ok());
    ASSERT_TRUE(forgetful.load());
    Client* again = connect(forgetful, port);
    ASSERT_TRUE(
        forgetful.waitFor([&] { return again->status().startsWith("Maya refused"); }, 10000))
        << again->status().toStdString();
    EXPECT_EQ(again->status(), Client::refusal("denied"));
    EXPECT_TRUE(maya.output().contains("asks to run scripts; answered 'deny'"));
}

}  // namespace
}  // namespace quorin
