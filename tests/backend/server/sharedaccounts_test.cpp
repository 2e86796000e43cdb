// Two quorin-servers whose accounts are in one PostgreSQL database (--postgres): a session
// ended on one is refused by the other, and a database that stops makes both answer 503
// until it is back.

#include <gtest/gtest.h>

#include <fstream>

#include "../pg/pgcluster.h"
#include "serverfixture.h"

namespace quorin::test {
namespace {

class SharedAccountsServers : public ::testing::Test {
protected:
    void SetUp() override {
        QUORIN_NEED_POSTGRES();
        std::string why;
        database = quorin::testing::sharedPgCluster().freshDatabase(&why);
        ASSERT_FALSE(database.empty()) << why;
        const auto passwordFile = dir.path() / "pg-password";
        std::ofstream(passwordFile) << quorin::testing::sharedPgCluster().password() << "\n";
        for (auto& server : servers)
            server = std::make_unique<ServerFixture>([&](ServerConfig& c) {
                c.postgres = database;
                c.postgresPasswordFile = passwordFile;
            });
    }
    Reply lookup(ServerFixture& on, const TestUser& user) {
        return on.accounts("lookup", Value{{"idToken", user.idToken}});
    }

    TempDir dir;
    std::string database;
    std::unique_ptr<ServerFixture> servers[2];
};

TEST_F(SharedAccountsServers, ASignOutOnOneServerIsRefusedOnTheOther) {
    ServerFixture &a = *servers[0], &b = *servers[1];
    const TestUser ada = a.signUp("ada@example.com");
    ASSERT_EQ(lookup(b, ada).status, 200) << lookup(b, ada).text;
    ASSERT_EQ(lookup(b, ada).status, 200);
    ASSERT_EQ(a.accounts("signOut", Value{{"idToken", ada.idToken}}).status, 200);
    const Reply after = lookup(b, ada);
    EXPECT_EQ(after.status, 400);
    EXPECT_EQ(after.error(), "INVALID_ID_TOKEN");
    // The address is taken on both.
    EXPECT_EQ(b.accounts("signUp", Value{{"email", "ada@example.com"}, {"password", "secret1"}})
                  .error(),
              "EMAIL_EXISTS");
}

TEST_F(SharedAccountsServers, AStoppedDatabaseAnswers503UntilItIsBack) {
    const TestUser ada = servers[0]->signUp("ada@example.com");
    auto& cluster = quorin::testing::sharedPgCluster();
    ASSERT_TRUE(cluster.stopServer());
    for (auto& s : servers) {
        const Reply health = s->request("GET", "/health");
        EXPECT_EQ(health.status, 503) << health.text;
        EXPECT_NE(health.text.find("the accounts cannot be read"), std::string::npos)
            << health.text;
        EXPECT_EQ(lookup(*s, ada).status, 503);
    }
    ASSERT_TRUE(cluster.startServer());
    for (auto& s : servers) {
        EXPECT_EQ(s->request("GET", "/health").status, 200);
        EXPECT_EQ(lookup(*s, ada).status, 200);
    }
}

}  // namespace
}  // namespace quorin::test
