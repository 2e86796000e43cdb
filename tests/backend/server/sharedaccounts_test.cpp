// Two quorin-servers whose tree and accounts are in one PostgreSQL database (--postgres): a
// write on one is read on the other and increments from both lose no step, a session ended
// on one is refused by the other and ends the other's change streams, and a database that
// stops makes both answer 503 until it is back.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "../pg/pgcluster.h"
#include "serverfixture.h"
#include "store/treestore.h"

namespace quorin::test {
namespace {

// Runs two servers in this process on one fresh PostgreSQL database and checks that what is done
// through one holds on the other. SetUp writes the password and rules files and starts both
// servers with the same settings; tests then act through servers[0] and observe through
// servers[1], or drive both at once. Change streams are read by streamText over a raw socket,
// which runs the test's action once the first event has arrived. The PostgreSQL cluster is shared
// beyond a single test, so a test that stops it has to start it again.
class SharedAccountsServers : public ::testing::Test {
protected:
    void SetUp() override {
        QUORIN_NEED_POSTGRES();
        std::string why;
        database = quorin::testing::sharedPgCluster().freshDatabase(&why);
        ASSERT_FALSE(database.empty()) << why;
        const auto passwordFile = dir.path() / "pg-password";
        // The temporary stream closes the file at the end of the statement, before a server reads
        // it.
        std::ofstream(passwordFile) << quorin::testing::sharedPgCluster().password() << "\n";
        const auto rules = dir.path() / "rules.json";
        // Signed-in users read everything, but each may write only under counts and their own uid.
        // Tests that write therefore use /counts/ plus the uid.
        std::ofstream(rules) << R"({"rules": {".read": "auth != null", ".write": false,
            "counts": {"$uid": {".write": "auth != null && auth.uid == $uid"}}}})";
        for (auto& server : servers)
            server = std::make_unique<ServerFixture>([&](ServerConfig& c) {
                c.postgres = database;
                c.postgresPasswordFile = passwordFile;
                c.rulesFile = rules;
                // Streams check their token this often, so a sign-out shows well within the
                // seconds a test listens.
                c.streamTokenCheck = std::chrono::milliseconds(200);
            });
    }
    // Asks the given server about the user's token: 200 while it is accepted, 400 with
    // INVALID_ID_TOKEN after a sign-out, 503 while the database is down.
    Reply lookup(ServerFixture& on, const TestUser& user) {
        return on.accounts("lookup", Value{{"idToken", user.idToken}});
    }

    TempDir dir;
    std::string database;
    // Declared last and so destroyed first: the servers are gone before the folder with their
    // files.
    std::unique_ptr<ServerFixture> servers[2];
};

TEST_F(SharedAccountsServers, ASignOutOnOneServerIsRefusedOnTheOther) {
    ServerFixture &a = *servers[0], &b = *servers[1];
    const TestUser ada = a.signUp("ada@example.com");
    ASSERT_EQ(lookup(b, ada).status, 200) << lookup(b, ada).text;
    ASSERT_EQ(lookup(b, ada).status, 200);
    ASSERT_EQ(a.accounts("signOut", Value{{"idToken", ada.idToken}}).status, 200);
    // Asked without any delay. This server accepted the same token just before, so the refusal
    // shows that an earlier acceptance does not outlive the sign-out.
    const Reply after = lookup(b, ada);
    EXPECT_EQ(after.status, 400);
    EXPECT_EQ(after.error(), "INVALID_ID_TOKEN");
    // The address is taken on both.
    EXPECT_EQ(b.accounts("signUp", Value{{"email", "ada@example.com"}, {"password", "secret1"}})
                  .error(),
              "EMAIL_EXISTS");
}

TEST_F(SharedAccountsServers, BothServersReadAndWriteOneTree) {
    const TestUser ada = servers[0]->signUp("ada@example.com");
    const std::string at = "/counts/" + ada.uid + ".json?auth=" + enc(ada.idToken);
    ASSERT_EQ(servers[0]->request("PUT", at, R"({"n": 0, "by": "a"})").status, 200);
    EXPECT_EQ(Value::parse(servers[1]->request("GET", at).text), (Value{{"n", 0}, {"by", "a"}}));
    // Starting from 0, 15 increments through each server must end at 30. A step computed from a
    // stale value on either server would leave the sum lower.
    constexpr int kSteps = 15;
    // The server does the addition, so the client need not read first. PATCH touches only n, which
    // is why "by" still has its value at the end.
    const std::string step = R"({"n": {".sv": {"increment": 1}}})";
    std::vector<std::thread> writers;
    for (auto& server : servers)
        writers.emplace_back([&, s = server.get()] {
            for (int i = 0; i < kSteps; ++i) EXPECT_EQ(s->request("PATCH", at, step).status, 200);
        });
    for (auto& w : writers) w.join();
    for (auto& server : servers)
        EXPECT_EQ(Value::parse(server->request("GET", at).text), (Value{{"n", 2 * kSteps}, {"by", "a"}}));
}

// A data folder that holds a tree of its own is not hidden behind the database's.
TEST_F(SharedAccountsServers, RefusesToStartOverATreeFileOfItsOwn) {
    ServerConfig c;
    c.dataDir = dir.path() / "own";
    std::filesystem::create_directories(c.dataDir);
    // Creates a tree file in the folder; the temporary result is gone at the end of the statement,
    // before the server looks at the folder.
    ASSERT_TRUE(TreeStore::open((c.dataDir / "tree.db").string(), {}).ok());
    c.postgres = database;
    c.postgresPasswordFile = dir.path() / "pg-password";
    auto s = QuorinServer::create(std::move(c));
    ASSERT_FALSE(s.ok());
    // The message is checked because a start can fail for other reasons, such as a database it
    // cannot reach.
    EXPECT_NE(s.status().message().find("holds a tree of its own"), std::string::npos)
        << s.status().toString();
}

// What a change stream of `user` on `port` receives until it ends or `seconds` pass, after
// `then` has run once the stream is open.
std::string streamText(int port, const TestUser& user, const std::function<void()>& then,
                       int seconds = 5, const std::string& path = "/x") {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return "no connection";
    const std::string req = "GET " + path + ".json?auth=" + enc(user.idToken) +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string text;
    bool ran = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // The first put carries the value at the opening, so from then on the stream is live and
        // the action's effects must arrive as later events. The flag keeps the action from running
        // again, as the text still matches on each round.
        if (!ran && text.find("event: put") != std::string::npos) {
            then();
            ran = true;
        }
        pollfd p{fd, POLLIN, 0};
        // The short wait lets the loop look at the deadline again even when nothing arrives.
        if (::poll(&p, 1, 100) != 1) continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero bytes mean that the server closed the stream, which ends the call before its time
        // is up.
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

TEST_F(SharedAccountsServers, ASignOutOnOneServerEndsStreamsOnTheOther) {
    const TestUser ada = servers[0]->signUp("ada@example.com");
    // Returns early if the server closes the stream after the revocation; otherwise it listens for
    // the default 5 s.
    const std::string text = streamText(servers[1]->server().port(), ada, [&] {
        ASSERT_EQ(servers[0]->accounts("signOut", Value{{"idToken", ada.idToken}}).status, 200);
    });
    EXPECT_NE(text.find("event: auth_revoked"), std::string::npos) << text;
}

// A write taken by one server reaches a change stream held by the other, in commit order.
TEST_F(SharedAccountsServers, AWriteOnOneServerReachesStreamsOnTheOther) {
    const TestUser ada = servers[0]->signUp("ada@example.com");
    const std::string at = "/counts/" + ada.uid;
    // Nothing in this test ends the stream, so the call is expected to last its full 2 s.
    const std::string text = streamText(
        servers[1]->server().port(), ada,
        [&] {
            for (int i = 1; i <= 3; ++i)
                ASSERT_EQ(servers[0]
                              ->request("PUT", at + "/n.json?auth=" + enc(ada.idToken),
                                        std::to_string(i))
                              .status,
                          200);
        },
        2, at);
    // npos is the largest value, so a missing "1" or "2" already fails the comparisons. A missing
    // "3" would pass as the greatest position and needs its own check.
    const auto one = text.find(R"("data":1)"), two = text.find(R"("data":2)"),
               three = text.find(R"("data":3)");
    EXPECT_TRUE(one != std::string::npos && one < two && two < three &&
                three != std::string::npos)
        << text;
}

TEST_F(SharedAccountsServers, AStoppedDatabaseAnswers503UntilItIsBack) {
    const TestUser ada = servers[0]->signUp("ada@example.com");
    const std::string at = "/counts/" + ada.uid + ".json?auth=" + enc(ada.idToken);
    ASSERT_EQ(servers[0]->request("PUT", at, R"({"n": 1})").status, 200);
    auto& cluster = quorin::testing::sharedPgCluster();
    // Only EXPECTs may stand between here and the restart: an ASSERT would leave the test with the
    // shared cluster stopped for those that follow.
    ASSERT_TRUE(cluster.stopServer());
    for (auto& s : servers) {
        const Reply health = s->request("GET", "/health");
        EXPECT_EQ(health.status, 503) << health.text;
        EXPECT_NE(health.text.find("the accounts cannot be read"), std::string::npos)
            << health.text;
        EXPECT_EQ(lookup(*s, ada).status, 503);
        // The tree's reads and writes, signed in (the token cannot be checked) or not (a write
        // reaches the tree before its rules): 503 with the reason, never a refused token.
        for (const auto& [method, path, body] :
             {std::tuple{"GET", at, ""},
              {"PUT", at, R"({"n": 2})"},
              {"PATCH", at, R"({"n": {".sv": {"increment": 1}}})"},
              {"PUT", "/counts/" + ada.uid + ".json", R"({"n": 3})"}}) {
            const Reply r = s->request(method, path, body);
            EXPECT_EQ(r.status, 503) << method << " " << path << " " << r.text;
            EXPECT_TRUE(r.text.find("cannot be reached") != std::string::npos ||
                        r.text.find("PostgreSQL database") != std::string::npos)
                << method << " " << path << " " << r.text;
        }
    }
    ASSERT_TRUE(cluster.startServer());
    for (auto& s : servers) {
        // The same server objects are asked again, so they must have found their way back to the
        // database without a restart.
        EXPECT_EQ(s->request("GET", "/health").status, 200);
        EXPECT_EQ(lookup(*s, ada).status, 200);
        // Still 1: the writes answered 503 during the outage were not kept and applied later.
        EXPECT_EQ(Value::parse(s->request("GET", at).text), (Value{{"n", 1}}));
    }
    // An increment through one server, read as 2 on the other, shows that both write and read the
    // shared tree again.
    ASSERT_EQ(servers[1]->request("PATCH", at, R"({"n": {".sv": {"increment": 1}}})").status, 200);
    EXPECT_EQ(Value::parse(servers[0]->request("GET", at).text), (Value{{"n", 2}}));
}

}  // namespace
}  // namespace quorin::test
