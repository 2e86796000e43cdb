// The REST client's change streams against a real quorin-server on loopback (and, for what
// a server of ours never sends, a TCP peer of the test's own): one connection per path
// however many listen, coming back after the server restarts with the value as it is then,
// a token renewed when the server revokes it, the stream ended when the rules or the sign-in
// end it, and nothing heard after shutdown.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

#include "../backend/accounts/accounts_fixture.h"
#include "../core/memorycredentialstore.h"
#include "../tempdir.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"
#include "heard.h"
#include "server/httpserver.h"
#include "store/treestore.h"

namespace quorin {
namespace {

using quorin::testing::Heard;
using quorin::testing::TempDir;
using namespace std::chrono_literals;

// A quorin-server that can be stopped and started again on the same port and data.
class StreamServer {
public:
    explicit StreamServer(std::chrono::seconds idTokenLifetime = 0s)
        : m_idTokenLifetime(idTokenLifetime) {
        std::ofstream(m_dir.path() / "rules.json") << R"({"rules": {
            "open": {".read": "auth != null", ".write": "auth != null"},
            "notes": {".read": "auth != null", ".write": "auth != null"},
            "guarded": {".read": "auth != null && root.child('open').val() == true",
                        ".write": "auth != null"}
        }})";
        start();
    }
    void start() {
        ServerConfig c;
        c.listenPort = m_port;
        c.dataDir = m_dir.path() / "data";
        c.rulesFile = m_dir.path() / "rules.json";
        c.passwordOpsLimit = AccountStoreOptions::kTestOpsLimit;
        c.passwordMemLimit = AccountStoreOptions::kTestMemLimit;
        c.accountCallsPerMinute = 100000;
        c.syncEveryWrite = false;
        c.idTokenLifetime = m_idTokenLifetime;
        c.streamTokenCheck = 100ms;
        c.accessLogSink = [](const std::string&) {};
        auto s = QuorinServer::create(std::move(c));
        if (!s.ok()) throw std::runtime_error(s.status().toString());
        m_server = std::move(s).value();
        m_server->start();
        m_port = m_server->port();
    }
    void stop() { m_server.reset(); }
    RestOptions options() const {
        RestOptions o;
        o.baseUrl = "http://127.0.0.1:" + std::to_string(m_port);
        o.streamRetryMin = 50ms;
        o.streamRetryMax = 800ms;
        return o;
    }
    std::string treeFile() const { return (m_dir.path() / "data" / "tree.db").string(); }

private:
    TempDir m_dir;
    std::chrono::seconds m_idTokenLifetime;
    int m_port = 0;
    std::unique_ptr<QuorinServer> m_server;
};

// A signed-in app's Database and Auth.
struct App {
    std::shared_ptr<RestAuth> auth;
    std::unique_ptr<RestDatabase> db;
};

App signUp(const StreamServer& server, const std::string& email) {
    App app;
    app.auth =
        std::make_shared<RestAuth>(server.options(), std::make_shared<MemoryCredentialStore>());
    std::promise<Result<User>> p;
    app.auth->createUser(email, "secret1", [&p](Result<User> u) { p.set_value(std::move(u)); });
    auto u = p.get_future().get();
    EXPECT_TRUE(u.ok()) << u.status().toString();
    app.db = std::make_unique<RestDatabase>(server.options(), app.auth);
    return app;
}

Status set(Database& db, const std::string& path, const Value& v) {
    std::promise<Status> p;
    db.set(path, v, [&p](Status s) { p.set_value(std::move(s)); });
    return p.get_future().get();
}

TEST(RestStreamsTest, OnePathIsOneStreamHoweverManyListen) {
    StreamServer server;
    App app = signUp(server, "one@quorin.test");
    Heard a, b, c;
    auto sa = app.db->listen("/notes/x", a.handler());
    auto sb = app.db->listen("notes/x/", b.handler());  // the same node, spelt otherwise
    auto sc = app.db->listen("/notes/y", c.handler());
    a.waitFor(1);
    b.waitFor(1);
    c.waitFor(1);
    EXPECT_EQ(app.db->openStreams(), 2u);
    sa.reset();
    EXPECT_EQ(app.db->openStreams(), 2u);
    sb->end();
    EXPECT_EQ(app.db->openStreams(), 1u);
    ASSERT_TRUE(set(*app.db, "/notes/y/k", 1).ok());
    EXPECT_EQ(c.waitFor(2), "value null\nput /k 1\n");
}

TEST(RestStreamsTest, AStreamComesBackAfterTheServerRestartsWithTheValueAsItIsThen) {
    StreamServer server;
    App app = signUp(server, "restart@quorin.test");
    Heard heard;
    auto sub = app.db->listen("/notes", heard.handler());
    EXPECT_EQ(heard.waitFor(1), "value null\n");
    ASSERT_TRUE(set(*app.db, "/notes/k", 1).ok());
    EXPECT_EQ(heard.waitFor(2), "value null\nput /k 1\n");

    // While the server is down the tree changes behind its back (a restore, say).
    server.stop();
    {
        auto store = TreeStore::open(server.treeFile(), {});
        ASSERT_TRUE(store.ok()) << store.status().toString();
        ASSERT_TRUE((*store)->update({{"/notes/k", 2}, {"/notes/m", 3}}).ok());
    }
    std::this_thread::sleep_for(300ms);  // a few failed attempts to come back
    server.start();
    EXPECT_EQ(heard.waitFor(3), "value null\nput /k 1\nvalue {\"k\":2,\"m\":3}\n");
    ASSERT_TRUE(set(*app.db, "/notes/m", 4).ok());
    EXPECT_EQ(heard.waitFor(4), "value null\nput /k 1\nvalue {\"k\":2,\"m\":3}\nput /m 4\n");
    EXPECT_EQ(app.db->openStreams(), 1u);
}

TEST(RestStreamsTest, AnExpiredTokenIsRenewedAndTheStreamGoesOn) {
    StreamServer server(2s);  // the server revokes each stream when its token expires
    App app = signUp(server, "renew@quorin.test");
    Heard heard;
    auto sub = app.db->listen("/notes", heard.handler());
    heard.waitFor(1);
    // Past the token's lifetime the stream was revoked, renewed and read again from its value.
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(set(*app.db, "/notes/k", 1).ok());
    ASSERT_TRUE(heard.waitForWhole(Value::parse(R"({"k":1})"))) << heard.text();
    const std::string text = heard.text();
    EXPECT_EQ(text.rfind("value null\nvalue null\n", 0), 0u) << text;
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
}

TEST(RestStreamsTest, TheRulesOrTheSignInEndingEndTheStream) {
    StreamServer server;
    App app = signUp(server, "ends@quorin.test");

    // Refused from the start.
    Heard refused;
    auto r = app.db->listen("/guarded", refused.handler());
    EXPECT_EQ(refused.waitFor(1), "error Permission denied\n");

    // Refused once the rules no longer let the reader in.
    ASSERT_TRUE(set(*app.db, "/open", true).ok());
    Heard cancelled;
    auto c = app.db->listen("/guarded", cancelled.handler());
    EXPECT_EQ(cancelled.waitFor(1), "value null\n");
    ASSERT_TRUE(set(*app.db, "/open", false).ok());
    EXPECT_EQ(cancelled.waitFor(2), "value null\nerror Permission denied\n");

    // The password changed on another device: the session cannot be renewed.
    Heard signedOut;
    auto s = app.db->listen("/notes", signedOut.handler());
    EXPECT_EQ(signedOut.waitFor(1), "value null\n");
    auto elsewhere =
        std::make_shared<RestAuth>(server.options(), std::make_shared<MemoryCredentialStore>());
    std::promise<Status> changed;
    elsewhere->signIn("ends@quorin.test", "secret1", [&](Result<User> u) {
        if (!u.ok()) return changed.set_value(u.status());
        elsewhere->updatePassword("secret2", [&](Status st) { changed.set_value(st); });
    });
    ASSERT_TRUE(changed.get_future().get().ok());
    EXPECT_EQ(signedOut.waitFor(2), "value null\nerror Unauthenticated\n");
    EXPECT_EQ(app.db->openStreams(), 0u);
}

TEST(RestStreamsTest, NothingIsHeardAfterShutdownAndSubscriptionsMayOutliveTheDatabase) {
    StreamServer server;
    App app = signUp(server, "quiet@quorin.test");
    App writer = signUp(server, "writer@quorin.test");
    Heard x, y;
    auto sx = app.db->listen("/notes/x", x.handler());
    auto sy = app.db->listen("/notes/y", y.handler());
    x.waitFor(1);
    y.waitFor(1);
    app.db->shutdown();
    EXPECT_EQ(app.db->openStreams(), 0u);
    ASSERT_TRUE(set(*writer.db, "/notes/x/k", 1).ok());
    ASSERT_TRUE(set(*writer.db, "/notes/y/k", 1).ok());
    Heard late;
    auto sl = app.db->listen("/notes/x", late.handler());  // after shutdown: never called
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(x.count() + y.count() + late.count(), 2u);
    app.db.reset();
    sx.reset();
    sy->end();
}

// A TCP peer that answers each connection with the next of `answers` (written whole, then
// the connection closed; an answer ending in kHold keeps it open, silent, until the client
// closes it), and keeps the requests it read.
class Peer {
public:
    static constexpr std::string_view kHold = "<hold>";
    explicit Peer(std::vector<std::string> answers) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, answers = std::move(answers)] {
            for (const std::string& answer : answers) {
                const int c = ::accept(m_fd, nullptr, nullptr);
                if (c < 0) return;
                std::string request;
                char buf[4096];
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const ssize_t n = ::read(c, buf, sizeof buf);
                    if (n <= 0) break;
                    request.append(buf, static_cast<std::size_t>(n));
                }
                {
                    std::lock_guard lock(m_mutex);
                    m_requests.push_back(request);
                }
                const bool hold = answer.ends_with(kHold);
                const std::string bytes =
                    hold ? answer.substr(0, answer.size() - kHold.size()) : answer;
                (void)::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                while (hold && ::read(c, buf, sizeof buf) > 0) {
                }
                ::close(c);
            }
        });
    }
    ~Peer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

TEST(RestStreamsTest, AStreamOutsideTheDialectIsReadAgainFromItsValueOrRefused) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n";
    Peer peer({
        // An event that is no JSON: the stream is opened again.
        head +
            "event: put\ndata: {\"path\":\"/\",\"data\":{\"a\":1}}\n\nevent: put\ndata: oops\n\n",
        // CR LF line ends, a comment, a keep-alive; then the server ends it: opened again.
        head + "event: put\r\ndata: {\"path\":\"/\",\r\ndata: \"data\":{\"a\":2}}\r\n\r\n" +
            ": a comment\n\nevent: keep-alive\ndata: null\n\n" +
            "event: patch\ndata: {\"path\":\"/\",\"data\":{\"b\":3}}\n\n",
        // Silent past the idle limit: taken for lost and opened again.
        head + "event: put\ndata: {\"path\":\"/\",\"data\":{\"a\":3}}\n\n" +
            std::string(Peer::kHold),
        // A first event that is not the node's value: opened again.
        head + "event: patch\ndata: {\"path\":\"/\",\"data\":{\"c\":1}}\n\n",
        // No stream at all: a server that streams no changes.
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 4\r\n\r\nnull",
    });
    RestOptions o;
    o.baseUrl = peer.url();
    o.streamRetryMin = 20ms;
    o.streamRetryMax = 100ms;
    o.streamIdleTimeout = 300ms;
    RestDatabase db(o, nullptr);
    Heard heard;
    auto sub = db.listen("/notes", heard.handler());
    EXPECT_EQ(heard.waitFor(5),
              "value {\"a\":1}\nvalue {\"a\":2}\npatch / {\"b\":3}\n"
              "value {\"a\":3}\nerror Failed precondition\n");
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].rfind("GET /notes.json HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("Accept: text/event-stream\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quorin
