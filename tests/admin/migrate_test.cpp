// quorin-admin migrate: a single-machine server's data folder copied into the private
// PostgreSQL cluster, then a quorin-server on --postgres answers the same reads (an ordered
// query on an index included) and signs the same users in; and the sources and targets it
// refuses, each with its reason.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../backend/pg/pgcluster.h"
#include "../backend/server/serverfixture.h"
#include "admin/cli.h"
#include "server/accountnodes.h"
#include "store/treestore.h"

namespace quorin::test {
namespace {

// Runs the migrate command inside the test process against real server folders and a fresh
// PostgreSQL database, and judges it by its exit code, its printed text and what servers and
// stores read afterwards. The fixture prepares the target database, the password file and the
// rules file; the tests fill the source through a running server, which has to stop before a copy
// can succeed. migrate() captures what a run returned and printed, and args() builds a command
// line aimed at the fixture's database. Both kinds of server get the rules below, so any signed-in
// user may write and scores are indexed by points.
constexpr const char* kRules = R"({"rules": {".read": true, ".write": "auth != null",
    "scores": {".indexOn": ["points"]}}})";

struct MigrateRun {
    int code = -1;
    std::string out, err;
};

// Puts "migrate" in front of its own copy of the arguments and calls runAdmin directly. The input
// stream is empty, so reading from it meets the end at once. Output and errors go to separate
// strings, which lets a test check that a refusal is explained on the error stream.
MigrateRun migrate(std::vector<std::string> args) {
    args.insert(args.begin(), "migrate");
    std::istringstream in;
    std::ostringstream out, err;
    admin::Io io{in, out, err, nullptr, false};
    MigrateRun r;
    r.code = admin::runAdmin(args, io);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The token goes through enc() first, because a bare & inside a form body would end the field
// early.
std::string form(const std::string& refreshToken) {
    return "grant_type=refresh_token&refresh_token=" + enc(refreshToken);
}

class Migrate : public ::testing::Test {
protected:
    void SetUp() override {
        QUORIN_NEED_POSTGRES();
        std::string why;
        // An empty name means that no database could be made; why then holds the reason, and the
        // assertion ends the set-up before the files are written.
        database = cluster().freshDatabase(&why);
        ASSERT_FALSE(database.empty()) << why;
        passwordFile = dir.path() / "pg-password";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a command or server opens it. The same holds for the rules file.
        std::ofstream(passwordFile) << cluster().password() << "\n";
        rules = dir.path() / "rules.json";
        std::ofstream(rules) << kRules;
    }
    static testing::PgCluster& cluster() { return testing::sharedPgCluster(); }
    std::vector<std::string> to(const std::string& url) const {
        return {"--to",    url,           "--postgres-password-file", passwordFile.string(),
                "--rules", rules.string()};
    }
    // Builds a complete, valid command line: the source, then the fixture's target with its
    // password and rules files, then the extra flags. Tests that need a wrong or missing target
    // write their arguments out themselves.
    std::vector<std::string> args(const std::string& from, std::vector<std::string> more = {}) {
        std::vector<std::string> a{"--from", from};
        for (auto& s : to(database)) a.push_back(s);
        for (auto& s : more) a.push_back(std::move(s));
        return a;
    }
    // The folder is the same on each call, and the caller owns the server. Destroying it is what
    // stops the server and frees the folder for a copy, so tests limit its life with a block or
    // reset().
    std::unique_ptr<ServerFixture> sqliteServer() {
        return std::make_unique<ServerFixture>([&](ServerConfig& c) {
            c.dataDir = dir.path() / "single";
            c.rulesFile = rules;
        });
    }

    TempDir dir;
    std::string database;
    std::filesystem::path passwordFile, rules;
};

TEST_F(Migrate, APostgresServerServesWhatTheSingleServerHeld) {
    const std::filesystem::path data = dir.path() / "single";
    // Declared outside the block because these answers and users must outlive the source server;
    // they are compared with the second server's at the end.
    Value before;
    std::string scores;
    TestUser ada, bob;
    {
        auto single = sqliteServer();
        ada = single->signUp("ada@example.com", "ada-secret");
        bob = single->signUp("bob@example.com", "bob-secret");
        const std::string longText(200 * 1024, 'q');
        ASSERT_EQ(single
                      ->db("PUT", "/users/" + ada.uid, &ada,
                           Value{{"name", "Ada"}, {"level", 7}, {"ok", true}}.dump())
                      .status,
                  200);
        ASSERT_EQ(single
                      ->db("PUT", "/scripts/" + ada.uid + "/tool", &ada,
                           Value{{"code", longText}, {"lang", "python"}}.dump())
                      .status,
                  200);
        // The keys run from k10000 to k12499. With this write the tree has 2525 leaves: 3 under
        // Ada's user node, 2 in her script, 2500 here and 20 scores.
        Value many = Value::object();  // more leaves than one batch of the copy
        for (int i = 0; i < 2500; ++i) many["k" + std::to_string(10000 + i)] = i;
        ASSERT_EQ(single->db("PUT", "/bulk", &bob, many.dump()).status, 200);
        // Since 7 and 20 share no factor, the scores take each value from 0 to 19 once, in an
        // order unlike that of the keys. The last three by points are therefore unambiguous: s11
        // with 17, s14 with 18 and s17 with 19.
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(single
                          ->db("PUT", "/scores/s" + std::to_string(i), &bob,
                               Value{{"points", (i * 7) % 20}}.dump())
                          .status,
                      200);
        // Taken after the last write, so it is the whole tree that the copy has to reproduce.
        // Reading without a user works because the rules open reads to everyone.
        before = single->db("GET", "", nullptr).json();
        scores =
            single->db("GET", "/scores", nullptr, "", "orderBy=%22points%22&limitToLast=3").text;
        ASSERT_NE(scores.find("points"), std::string::npos) << scores;

        // The server still runs on its files: nothing is copied.
        const MigrateRun busy = migrate(args(data.string()));
        EXPECT_EQ(busy.code, 1);
        EXPECT_NE(busy.err.find("is in use"), std::string::npos) << busy.err;
    }
    // The block above has ended and stopped the source server, so the same command now gets
    // through. Without --sessions the refresh checks further down would have no claim to succeed.
    const MigrateRun done = migrate(args(data.string(), {"--sessions"}));
    ASSERT_EQ(done.code, 0) << done.out << done.err;
    EXPECT_NE(done.out.find("tree leaves: 2525 in the source, 2525 copied, 2525 in the target"),
              std::string::npos)
        << done.out;
    EXPECT_NE(done.out.find("accounts:    2 in the source, 2 copied, 2 in the target"),
              std::string::npos)
        << done.out;
    EXPECT_EQ(done.out.find(cluster().password()), std::string::npos);

    // Into a database that holds data now: refused, and nothing changes.
    const MigrateRun again = migrate(args(data.string()));
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("already holds 2 accounts"), std::string::npos) << again.err;

    // Each account's bytes were counted as the server counts them for its quota.
    for (const auto& user : {ada, bob}) {
        TreeStore::Options o;
        o.accountNodes = quotaAccountNodes();
        auto single = TreeStore::open((data / "tree.db").string(), o);
        ASSERT_TRUE(single.ok());
        auto shared = TreeStore::openPostgres(database, cluster().password(), o);
        ASSERT_TRUE(shared.ok()) << shared.status().toString();
        // Only Ada wrote below paths that carry her own id. Bob's data went to /bulk and /scores,
        // so a count above zero is not demanded of him, only an equal one.
        if (user.uid == ada.uid) {
            EXPECT_GT(single.value()->accountBytes(user.uid).value(), 0);
        }
        EXPECT_EQ(single.value()->accountBytes(user.uid).value(),
                  shared.value()->accountBytes(user.uid).value());
    }

    ServerFixture onPostgres([&](ServerConfig& c) {
        c.postgres = database;
        c.postgresPasswordFile = passwordFile;
        c.rulesFile = rules;
    });
    // Has to come before the sign-up and the PATCH at the end of the test, which add to what the
    // target holds.
    EXPECT_EQ(onPostgres.db("GET", "", nullptr).json(), before);
    // Compares the raw text and not the parsed value, so the order of the three results counts as
    // well.
    EXPECT_EQ(
        onPostgres.db("GET", "/scores", nullptr, "", "orderBy=%22points%22&limitToLast=3").text,
        scores);
    // The same passwords sign the same accounts in; the sessions carried over refresh.
    for (const auto& [user, password] : {std::pair{ada, "ada-secret"}, {bob, "bob-secret"}}) {
        const Reply in = onPostgres.accounts(
            "signInWithPassword",
            Value{{"email", user.email}, {"password", password}, {"returnSecureToken", true}});
        ASSERT_EQ(in.status, 200) << in.text;
        EXPECT_EQ(in.json()["localId"], user.uid);
        const Reply refreshed = onPostgres.request("POST", "/v1/token", form(user.refreshToken),
                                                   "application/x-www-form-urlencoded");
        EXPECT_EQ(refreshed.status, 200) << refreshed.text;
        // This ID token was issued by the source server, which no longer runs; the new server
        // still has to accept it.
        EXPECT_EQ(onPostgres.accounts("lookup", Value{{"idToken", user.idToken}}).status, 200);
    }
    // The counterpart of the loop above: Bob's password on Ada's address must fail, which shows
    // that the copied passwords stayed with their own accounts.
    EXPECT_EQ(onPostgres
                  .accounts("signInWithPassword",
                            Value{{"email", "ada@example.com"}, {"password", "bob-secret"}})
                  .status,
              400);
    // A new account after the copied ones, and a write as a migrated user.
    const TestUser cy = onPostgres.signUp("cy@example.com");
    // Cy can write below Ada's id because the rules ask only for a signed-in user.
    EXPECT_EQ(onPostgres.db("PATCH", "/users/" + ada.uid, &cy, R"({"seen": 1})").status, 200);
}

// Told to, it copies into a database that holds a tree already, and counts what both held.
TEST_F(Migrate, IntoExistingAddsToWhatTheTargetHolds) {
    {
        auto single = sqliteServer();
        const TestUser ada = single->signUp("ada@example.com");
        ASSERT_EQ(single->db("PUT", "/users/" + ada.uid, &ada, R"({"a": 1, "b": 2})").status, 200);
    }
    {
        // Writes one leaf straight into the target and creates no account there, so the refusal
        // that follows must come from the tree alone.
        auto shared = TreeStore::openPostgres(database, cluster().password(), {});
        ASSERT_TRUE(shared.ok()) << shared.status().toString();
        ASSERT_TRUE(shared.value()->set(Path::parse("jobs/j1"), Value("kept")).ok());
    }
    const std::string data = (dir.path() / "single").string();
    const MigrateRun refused = migrate(args(data));
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("already holds a tree"), std::string::npos) << refused.err;
    const MigrateRun done = migrate(args(data, {"--into-existing"}));
    ASSERT_EQ(done.code, 0) << done.out << done.err;
    // The target's count covers both origins: a and b from the source plus jobs/j1, 2 + 1 = 3.
    EXPECT_NE(done.out.find("tree leaves: 2 in the source, 2 copied, 3 in the target"),
              std::string::npos)
        << done.out;
}

TEST_F(Migrate, RefusesWhatItCannotCopy) {
    sqliteServer().reset();  // a stopped server's folder
    const std::string data = (dir.path() / "single").string();
    // A source can also be named as two files joined by a comma, the tree first and the accounts
    // second. The swapped case turns that order round.
    const std::string tree = data + "/tree.db", accounts = data + "/accounts.db";
    // Each row changes one thing about an otherwise workable command and names the text the error
    // must contain. The unreachable target points at port 1 of the local machine; the wrong
    // password comes from passing the rules file as the password file, so its JSON text is what
    // gets tried.
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {"no folder", args((dir.path() / "none").string()), "is not there"},
        {"swapped files", args(accounts + "," + tree), "holds no tree"},
        {"not a database", args(rules.string() + "," + accounts), "is no SQLite database"},
        {"no target", {"--from", data}, "needs --from"},
        {"unreachable target",
         {"--from", data, "--to", "postgresql://quorin@127.0.0.1:1/none",
          "--postgres-password-file", passwordFile.string()},
         "cannot open the target database"},
        {"wrong password",
         {"--from", data, "--to", database, "--postgres-password-file", rules.string()},
         "cannot open the target database"},
    };
    for (const auto& c : cases) {
        const MigrateRun r = migrate(c.args);
        // Only a code other than zero is required here; the error text is what tells the cases
        // apart.
        EXPECT_NE(r.code, 0) << c.what;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    }
    // Nothing was made in the target: a refused source is refused before it is opened.
    std::vector<std::string> tables;
    // execute() answers with an empty string on success and puts the result in tables as text,
    // hence the comparison with "0".
    ASSERT_EQ(cluster().execute(database,
                                "SELECT count(*) FROM information_schema.tables WHERE "
                                "table_schema = 'public'",
                                &tables),
              "");
    EXPECT_EQ(tables, std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace quorin::test
