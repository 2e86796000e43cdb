// The connection to the server as the main screen shows it, over a real quorin-server on
// loopback: offline with the reason once a request finds it stopped, requests refused with a
// word meanwhile, and back by itself once it runs again (the retries on the test's clock); a
// start while it is away; and TLS with a certificate of a studio's own authority.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "../core/memorycredentialstore.h"
#include "accounts/accountstore.h"
#include "app/appharness.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"
#include "server/httpserver.h"
#include "src/core/preferences.h"

namespace quorin {
namespace {

using testing::AppHarness;

class ServerConnectionTest : public ::testing::Test {
protected:
    // The in-process server writes to connections that a refused TLS handshake closed; as
    // quorin-server's main() does, such a write fails rather than ending the run.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
    void startServer(int port = 0, std::filesystem::path cert = {}, std::filesystem::path key = {}) {
        ServerConfig c;
        c.listenPort = port;
        c.dataDir = std::filesystem::path(dir.path().toStdString()) / "server";
        c.tlsCert = std::move(cert);
        c.tlsKey = std::move(key);
        c.passwordOpsLimit = AccountStoreOptions::kTestOpsLimit;
        c.passwordMemLimit = AccountStoreOptions::kTestMemLimit;
        auto s = QuorinServer::create(std::move(c));
        ASSERT_TRUE(s.ok()) << s.status().toString();
        server = std::move(s).value();
        server->start();
    }
    void connectApp(const std::string& url, const std::string& caCert = {}) {
        RestOptions o;
        o.baseUrl = url;
        o.timeout = std::chrono::milliseconds(3000);
        o.caCertFile = caCert;
        rest = std::make_shared<RestAuth>(o, creds);
        db = std::make_unique<RestDatabase>(o, rest);
        app = std::make_unique<AppHarness>(*db, *rest);
        app->useManualClock();
        AppConfig config;
        config.serverUrl = url;
        ASSERT_TRUE(app->load(config));
    }
    void closeApp() {
        app.reset();
        if (rest) rest->shutdown();
        if (db) db->shutdown();
        db.reset();
        rest.reset();
    }
    void TearDown() override {
        closeApp();
        server.reset();
    }
    ServerConnection& line() { return *app->app()->connection(); }
    // A request of the app's own, through the database its features use.
    Status appRequest() {
        std::promise<Status> answer;
        app->app()->services()->database().set("/jobs/probe", Value(1), [&](Status st) {
            answer.set_value(std::move(st));
        });
        auto f = answer.get_future();
        while (f.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            app->settle(5);
        return f.get();
    }
    // Advances the app's clock by the longest wait between tries.
    void nextTry() { app->clock().advance(std::chrono::milliseconds(15000)); }

    QTemporaryDir dir;
    std::shared_ptr<MemoryCredentialStore> creds = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<QuorinServer> server;
    std::shared_ptr<RestAuth> rest;
    std::unique_ptr<RestDatabase> db;
    std::unique_ptr<AppHarness> app;
};

TEST_F(ServerConnectionTest, AStoppedServerIsToldRefusedAndFoundAgainByItself) {
    startServer();
    const std::string url = server->url();
    const int port = server->port();
    connectApp(url);
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Connected; }));
    EXPECT_TRUE(app->visible("ServerStatusBar"));
    EXPECT_EQ(app->text("ServerStateText").toStdString(), "Connected to " + url);

    server->stop();
    server.reset();
    const Status first = appRequest();
    EXPECT_EQ(first.code(), Status::Code::Unavailable) << first.toString();
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Offline; }));
    EXPECT_EQ(app->text("ServerStateText").toStdString(),
              "Offline: cannot connect to " + url + ". Trying again by itself; tap to try now.");

    // Meanwhile a request is refused at once, and the screen says so.
    const Status refused = appRequest();
    EXPECT_EQ(refused.message(), "offline: cannot connect to " + url);
    EXPECT_EQ(refused.code(), Status::Code::Unavailable);
    ASSERT_TRUE(app->waitFor([&] { return app->visible("ServerNotice"); }));
    EXPECT_EQ(app->text("ServerNoticeText").toStdString(),
              "Not done: the server cannot be reached (cannot connect to " + url +
                  "). The app reconnects by itself.");

    // A try while it is still away keeps the line offline.
    nextTry();
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Offline; }));

    startServer(port);
    nextTry();
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Connected; }))
        << line().line().toStdString();
    EXPECT_NE(appRequest().code(), Status::Code::Unavailable);
}

TEST_F(ServerConnectionTest, AStartWhileTheServerIsAwayBindsTheAccountsOnceItAnswers) {
    startServer();
    const std::string url = server->url();
    const int port = server->port();
    server->stop();
    server.reset();
    connectApp(url);
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Offline; }));
    EXPECT_TRUE(line().reason().startsWith("cannot connect to")) << line().reason().toStdString();
    // The sign-in screen says so too.
    EXPECT_TRUE(app->visible("ServerOfflineBanner"));
    EXPECT_EQ(app->text("ServerOfflineText"), line().line());
    // a tap on the line tries at once
    app->click("ServerStateButton");
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Offline; }));

    startServer(port);
    nextTry();
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Connected; }));
    ASSERT_TRUE(app->waitForFirstSignInCheck());
    EXPECT_FALSE(app->visible("ServerOfflineBanner"));
    EXPECT_EQ(app->controller->session()->dependencyStatus.load(), 0);
    EXPECT_TRUE(app->visible("PanelSignIn"));
}

// A CA and a server certificate made for 127.0.0.1, as a studio's own authority makes them.
struct StudioCertificates {
    explicit StudioCertificates(const QString& folder) : dir(folder.toStdString()) {
        const std::string ext = (dir / "san.ext").string();
        QFile f(QString::fromStdString(ext));
        if (f.open(QIODevice::WriteOnly)) f.write("subjectAltName=IP:127.0.0.1\n");
        f.close();
        const std::string d = dir.string();
        const std::string script =
            "cd '" + d + "' && "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
            "-subj /CN=StudioCA && "
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr "
            "-subj /CN=127.0.0.1 && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
            "-out server.pem -days 2 -extfile san.ext";
        made = std::system(("(" + script + ") >/dev/null 2>&1").c_str()) == 0;
    }
    std::filesystem::path dir;
    bool made = false;
};

TEST_F(ServerConnectionTest, AnUntrustedCertificateIsNamedAndTheStudiosAuthorityTrustsIt) {
    const StudioCertificates certs(dir.path());
    ASSERT_TRUE(certs.made) << "openssl could not make the certificates";
    startServer(0, certs.dir / "server.pem", certs.dir / "server.key");
    const std::string url = server->url();
    ASSERT_EQ(url.rfind("https://", 0), 0u) << url;

    connectApp(url);
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Offline; }));
    EXPECT_EQ(line().reason().toStdString(),
              "the certificate of " + url +
                  " is not trusted (unable to get local issuer certificate): no known "
                  "certificate authority signed it; give the app your studio's certificate "
                  "authority file");
    closeApp();

    connectApp(url, (certs.dir / "ca.pem").string());
    ASSERT_TRUE(app->waitFor([&] { return line().state() == ServerConnection::Connected; }))
        << line().line().toStdString();

    // The settings keep the file for the next start.
    app->app()->connection()->setCaCertFile(QString::fromStdString((certs.dir / "ca.pem").string()));
    EXPECT_EQ(app->prefs().getString(PrefKey::ServerCaCert), (certs.dir / "ca.pem").string());
}

}  // namespace
}  // namespace quorin
