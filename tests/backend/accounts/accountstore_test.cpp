/*
 * Runs one suite of account-store tests against both SQLite and PostgreSQL, along with plain tests
 * of older SQLite layouts, refused openings and the forms of an address. The fixture gives a test
 * its temporary directory, hand-moved clock and open store; SetUp settles on a database and reopen
 * opens it. Most answers are reduced by outcome to "ok" or a message, so whole runs can be
 * compared as text. Token, code and throttle ages move through clock.advance, and mails are read
 * back from the outbox directory. Tests that need other options or look into the stored data close
 * the store first.
 */
#include "accounts/accountstore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "../pg/pgcluster.h"
#include "accounts_fixture.h"

namespace quorin {
namespace {

using testing::TempDir;
using testing::TestClock;

// In seconds, the unit clock.advance takes, while clock.ms counts milliseconds: 15 * kMinute moves
// the clock by 900 s.
constexpr std::int64_t kMinute = 60;

// "ok" or the dialect's code of a failure.
template <typename T>
std::string outcome(const Result<T>& r) {
    // Only the message survives here. A test that also cares about the kind of failure has to
    // compare status().code() itself.
    return r.ok() ? "ok" : r.status().message();
}
// Chosen for calls that yield a bare Status, such as revoke(s) in the revocation test, from which
// the template above cannot deduce a T.
std::string outcome(const Status& s) {
    return s.ok() ? "ok" : s.message();
}

// The fixture branches on this in SetUp, options, storedBytes and storedPasswordHash; the tests
// themselves stay the same for both values.
enum class Engine { Sqlite, Postgres };

// TEST_F tests use the fixture as it stands and so run on SQLite, the default of engine. The
// parameterised subclass changes engine before SetUp reads it.
class AccountStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (engine == Engine::Postgres) {
            QUORIN_NEED_POSTGRES();
            std::string why;
            // The URL is kept in a member, so that a later reopen or options() comes back to the
            // same data within the test.
            database = testing::sharedPgCluster().freshDatabase(&why);
            // A fatal failure here leaves SetUp before reopen, and GoogleTest then skips the test
            // body, which would otherwise use a null store.
            ASSERT_FALSE(database.empty()) << why;
        }
        // Comes last, because options() needs the database URL set above when the engine is
        // PostgreSQL.
        reopen();
    }

    // Opens a store on the same directory or database with freshly built options. Accounts
    // therefore persist, while a change to maintainers takes effect.
    void reopen() {
        // Closing comes first. The move assignment below would destroy the old store only after
        // the new one had been opened beside it.
        store.reset();
        auto s = AccountStore::open(options());
        ASSERT_TRUE(s.ok()) << s.status().toString();
        store = std::move(s).value();
    }
    // Builds a new value on each call, so a test can take it, change a field such as opsLimit or
    // mail, and pass it to AccountStore::open without touching the fixture.
    AccountStoreOptions options() {
        AccountStoreOptions o = testing::testOptions(dir.path(), clock);
        o.maintainerEmails = maintainers;
        if (engine == Engine::Postgres) {
            // The file path is emptied so that the PostgreSQL URL is the one place named for the
            // data.
            o.file.clear();
            o.postgres = database;
            o.postgresPassword = testing::sharedPgCluster().password();
        }
        return o;
    }
    // Everything the store keeps, as bytes (after the store is closed): the SQLite file and
    // its log, or the text of every row of the database.
    std::string storedBytes() {
        std::string bytes;
        if (engine == Engine::Sqlite) {
            // SQLite normally folds in and deletes the -wal file when the last connection closes.
            // A missing file does no harm: its stream yields no characters, so ss.str() is empty
            // and nothing is appended.
            for (const char* name : {"accounts.sqlite", "accounts.sqlite-wal"}) {
                std::ifstream in(dir.path() / name, std::ios::binary);
                std::stringstream ss;
                ss << in.rdbuf();
                bytes += ss.str();
            }
            return bytes;
        }
        // A table that is not in this list is not searched, so a new table has to be added here as
        // well.
        for (const char* table :
             {"accounts", "sessions", "id_tokens", "oob_codes", "throttle", "moderation_log"}) {
            std::vector<std::string> rows;
            // Casting the row alias to text gives the whole row as one string, so a new column is
            // covered without a change to the query.
            const std::string err = testing::sharedPgCluster().execute(
                database, std::string("SELECT t::text FROM ") + table + " t", &rows);
            // Without this check a failed query could leave rows empty, and a later search for
            // secrets would pass because there was nothing to search.
            EXPECT_EQ(err, "");
            for (const auto& r : rows) bytes += r + "\n";
        }
        return bytes;
    }
    // The stored password hash of the only account.
    std::string storedPasswordHash() {
        // The query has no WHERE clause, so the result is definite only while the table holds a
        // single account.
        if (engine == Engine::Postgres) {
            std::vector<std::string> rows;
            EXPECT_EQ(testing::sharedPgCluster().execute(
                          database, "SELECT password_hash FROM accounts", &rows),
                      "");
            return rows.empty() ? "" : rows[0];
        }
        sqlite3* db = nullptr;
        // A connection of its own, opened after the caller has reset the store, reads the row as
        // it was committed.
        EXPECT_EQ(sqlite3_open((dir.path() / "accounts.sqlite").c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT password_hash FROM accounts", -1, &st, nullptr);
        std::string hash;
        // Without a row the hash stays empty, and the caller's comparison with the expected prefix
        // fails instead of reading a null column.
        if (sqlite3_step(st) == SQLITE_ROW)
            hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The text has been copied by now, since the pointer from sqlite3_column_text dies with
        // the statement. Finalizing must also precede sqlite3_close, which answers SQLITE_BUSY
        // while a statement is open.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return hash;
    }
    // Wraps the store's signUp for tests that need an account to start from. It uses EXPECT
    // because the bare return inside ASSERT does not compile in a function with a result; after a
    // failure the caller gets a session with empty tokens.
    AccountSession signUp(const std::string& email, const std::string& password = "secret1") {
        auto s = store->signUp(email, password);
        EXPECT_TRUE(s.ok()) << s.status().toString();
        return s.ok() ? std::move(s).value() : AccountSession{};
    }
    // Expects exactly one mail since the outbox was last taken, so it has to be called after each
    // sendOobCode whose code is wanted. An empty outbox is recorded as a failure and gives "".
    std::string onlyMailCode() {
        auto mails = testing::takeMails(dir.path() / "outbox");
        EXPECT_EQ(mails.size(), 1u);
        return mails.empty() ? "" : testing::oobCodeIn(mails[0]);
    }

    // Must be settled before SetUp runs, since the kind of store opened there depends on it.
    Engine engine = Engine::Sqlite;
    std::string database;  // the PostgreSQL database's URL
    TempDir dir;
    TestClock clock;
    // Read by options(), so a change counts from the next reopen and not for the store already
    // open.
    std::vector<std::string> maintainers;
    // Declared last and therefore destroyed first, while the directory and the clock its options
    // were built from still exist.
    std::unique_ptr<AccountStore> store;
};

// The store's behaviour, the same on every engine.
class AccountStoreEngines : public AccountStoreTest,
                            public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override {
        // Has to precede the base SetUp, which reads engine to prepare the database and to open
        // the store.
        engine = GetParam();
        AccountStoreTest::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(, AccountStoreEngines, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                             return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });

// Runs the rows in order on one store, and some depend on earlier ones. Bob's address stays free
// until "six characters" registers it; the later "4,097 bytes" row uses it again and still answers
// PASSWORD_TOO_LONG, so the length verdict comes before EMAIL_EXISTS.
TEST_P(AccountStoreEngines, SignUpAndSignInAnswerTheDialectsCodes) {
    signUp("Ada@Example.com");
    struct Case {
        const char* what;
        // Chooses the call: true for signUp, false for signIn.
        bool signUp;
        std::string email, password, expected;
    };
    // The minimum of six is counted in characters and the maximum of 4096 in bytes. Five times the
    // two-byte letter makes ten bytes and is still too short, while 4096 bytes pass and 4097 do
    // not.
    const std::vector<Case> cases = {
        {"same address", true, "ada@example.com", "other12", "EMAIL_EXISTS"},
        {"other letter case, spaces", true, "  ADA@EXAMPLE.COM ", "other12", "EMAIL_EXISTS"},
        {"five characters", true, "bob@example.com", "12345", "WEAK_PASSWORD"},
        {"five characters in ten bytes", true, "bob@example.com",
         "\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1", "WEAK_PASSWORD"},
        {"empty password", true, "bob@example.com", "", "WEAK_PASSWORD"},
        {"six characters", true, "bob@example.com", "123456", "ok"},
        {"no at sign", true, "not-an-email", "secret1", "INVALID_EMAIL"},
        {"two at signs", true, "a@b@example.com", "secret1", "INVALID_EMAIL"},
        {"inner space", true, "a b@example.com", "secret1", "INVALID_EMAIL"},
        {"line break", true, "a@example.com\r\nBcc: x@y.z", "secret1", "INVALID_EMAIL"},
        {"empty local part", true, "@example.com", "secret1", "INVALID_EMAIL"},
        {"empty domain", true, "a@", "secret1", "INVALID_EMAIL"},
        {"dot domain", true, "a@.example.com", "secret1", "INVALID_EMAIL"},
        {"only spaces", true, "   ", "secret1", "INVALID_EMAIL"},
        {"4,097 bytes", true, "bob@example.com", std::string(4097, 'x'),
         "PASSWORD_TOO_LONG : Password should be at most 4096 bytes"},
        {"4,096 bytes", true, "long@example.com", std::string(4096, 'x'), "ok"},
        {"wrong password", false, "ada@example.com", "secret2", "INVALID_LOGIN_CREDENTIALS"},
        {"password in other case", false, "ada@example.com", "SECRET1",
         "INVALID_LOGIN_CREDENTIALS"},
        {"unknown address", false, "nobody@example.com", "secret1", "INVALID_LOGIN_CREDENTIALS"},
        {"4,097 bytes to sign in", false, "ada@example.com", std::string(4097, 'x'),
         "PASSWORD_TOO_LONG : Password should be at most 4096 bytes"},
        {"bad address", false, "nobody", "secret1", "INVALID_EMAIL"},
        {"right password, other case", false, "ADA@example.COM", "secret1", "ok"},
        {"right password, spaces", false, " ada@example.com\t", "secret1", "ok"},
    };
    // The clock stands still throughout, and Ada collects two wrong passwords, below the three
    // that are free. One more such row before the closing correct sign-ins would turn their "ok"
    // into TOO_MANY_ATTEMPTS_TRY_LATER.
    for (const Case& c : cases) {
        auto r = c.signUp ? store->signUp(c.email, c.password) : store->signIn(c.email, c.password);
        EXPECT_EQ(outcome(r), c.expected) << c.what;
        if (!r.ok()) {
            // The refusals in this table share one status code and differ in the message alone;
            // bad tokens are told apart by Unauthenticated in the tests below.
            EXPECT_EQ(r.status().code(), Status::Code::FailedPrecondition) << c.what;
        }
    }
    // The address keeps the letter case it was registered with.
    EXPECT_EQ(store->signIn("ADA@EXAMPLE.COM", "secret1")->account.email, "Ada@Example.com");
}

// Checks the shape of a session, then the claims behind its ID token, and last that neither the
// password nor a token can be found in the stored bytes.
TEST_P(AccountStoreEngines, SessionTokensIdentifyTheAccountAndAreNotStoredInTheClear) {
    const AccountSession s = signUp("Ada@Example.com", "correct horse");
    EXPECT_EQ(s.account.uid.size(), 28u);
    // 256 bits at 6 bits a character make 42.67, which rounds up to 43 when no padding is added.
    EXPECT_EQ(s.idToken.size(), 43u);  // 256 bits in base64url
    EXPECT_EQ(s.refreshToken.size(), 43u);
    EXPECT_NE(s.idToken, s.refreshToken);
    EXPECT_EQ(s.expiresIn, 3600);

    auto claims = store->verifyIdToken(s.idToken);
    ASSERT_TRUE(claims.ok());
    EXPECT_EQ(claims->uid, s.account.uid);
    EXPECT_EQ(claims->email, "Ada@Example.com");
    // The clock has not moved since the sign-up, so the expiry can be compared exactly: now plus
    // 3600 s, in milliseconds.
    EXPECT_EQ(claims->expiresAtMs, clock.ms + 3600 * 1000);
    EXPECT_EQ(store->lookup(s.idToken)->uid, s.account.uid);
    // Both tokens have the same length and alphabet, so the store has to tell them apart by what
    // it has recorded, not by their look.
    EXPECT_EQ(outcome(store->verifyIdToken(s.refreshToken)), "INVALID_ID_TOKEN");
    EXPECT_EQ(store->verifyIdToken("").status().code(), Status::Code::Unauthenticated);

    // The second sign-in yields another ID token, which is searched for below along with the
    // first.
    const AccountSession again = store->signIn("ada@example.com", "correct horse").value();
    EXPECT_EQ(again.account.uid, s.account.uid);
    EXPECT_NE(again.idToken, s.idToken);

    store.reset();  // closes the file, so that the WAL is folded in
    const std::string bytes = storedBytes();
    ASSERT_NE(bytes.find("ada@example.com"), std::string::npos);
    for (const std::string& secret :
         {std::string("correct horse"), s.idToken, s.refreshToken, again.idToken})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
}

// The answers of a run of sign-ins as one line: "bad" (INVALID_LOGIN_CREDENTIALS), "slow"
// (TOO_MANY_ATTEMPTS_TRY_LATER), "ok"; each try is {seconds to wait first, source, password}.
struct Try {
    // Added to the clock before the try, whatever the try before it answered.
    std::int64_t waitSeconds;
    std::string source, password;
};

TEST_P(AccountStoreEngines, FailedSignInsSlowTheirSourceAndNeverKeepOutTheOwner) {
    signUp("ada@example.com");
    const std::string attacker = "203.0.113.9", owner = "198.51.100.7";
    // Plays the tries in order on the fixture's clock, which is not set back between runs. The
    // waits in guesses add up to 727 s, so the second run begins that much later than the first.
    auto run = [&](const std::string& email, const std::vector<Try>& tries) {
        std::string line;
        for (const Try& t : tries) {
            clock.advance(t.waitSeconds);
            const std::string o = outcome(store->signIn(email, t.password, t.source));
            // Any other message goes into the line unshortened, so an unexpected answer shows up
            // in the comparison.
            line += (line.empty() ? "" : " ") +
                    (o == "INVALID_LOGIN_CREDENTIALS"     ? std::string("bad")
                     : o == "TOO_MANY_ATTEMPTS_TRY_LATER" ? std::string("slow")
                                                          : o);
        }
        return line;
    };
    // Three failures are free; then each try waits 1 s, 2 s, 4 s, ... after the latest
    // failure, and one that comes early is refused unchecked (the right password too) without
    // counting. The owner, from elsewhere, signs in all along.
    const std::vector<Try> guesses = {
        {0, attacker, "wrong1"},   {0, attacker, "wrong2"},    {0, attacker, "wrong3"},
        {0, attacker, "secret1"},  {0, owner, "secret1"},      {1, attacker, "wrong4"},
        {1, attacker, "wrong5"},   {1, attacker, "wrong5"},    {4, attacker, "wrong6"},
        {8, attacker, "wrong7"},   {16, attacker, "wrong8"},   {32, attacker, "wrong9"},
        {64, attacker, "wrong10"}, {600, attacker, "secret1"}, {0, owner, "secret1"},
    };
    // On the run's own clock the checked failures fall at 0, 0, 0, 1, 3, 7, 15, 31, 63 and 127 s.
    // The try at 2 s is slow because 2 s must pass after the failure at 1 s; being refused, it
    // does not push back the one at 3 s. After the tenth failure doubling alone would ask for 128
    // s, yet the right password at 727 s is still slow: that many failures hold the source back
    // until the first ones leave the window.
    EXPECT_EQ(run("ada@example.com", guesses),
              "bad bad bad slow ok bad slow bad bad bad bad bad bad slow ok");
    // An address without an account answers the very same way.
    EXPECT_EQ(run("nobody@example.com", guesses),
              "bad bad bad slow bad bad slow bad bad bad bad bad bad slow bad");

    // When the first failures leave the window the attacker may try again; a success
    // forgets that source's failures, and only that source's.
    clock.advance(15 * kMinute);
    // The success at the front is not counted as a failure, so three wrong passwords are free
    // again, and the fourth, sent without a wait, is refused.
    EXPECT_EQ(run("ada@example.com", {{0, attacker, "secret1"},
                                      {0, attacker, "wrong1"},
                                      {0, attacker, "wrong2"},
                                      {0, attacker, "wrong3"},
                                      {0, attacker, "wrong4"}}),
              "ok bad bad bad slow");
    // The in-process backend has one source, "", throttled the same way.
    EXPECT_EQ(run("ada@example.com", {{0, "", "wrong1"},
                                      {0, "", "wrong2"},
                                      {0, "", "wrong3"},
                                      {0, "", "secret1"},
                                      {1, "", "secret1"}}),
              "bad bad bad slow ok");
}

// Makes a full hashing pool visible from outside: a sign-in for an unknown address can be answered
// as busy only if it asks for the pool at all.
TEST_P(AccountStoreEngines, AnUnknownAddressIsCheckedOnTheHashingPoolLikeAKnownOne) {
    // One hashing thread and no queue: while another caller hashes, a sign-in that checks a
    // password is refused as busy. An unknown address must be one of them (it once skipped
    // the check and answered hundreds of times faster; bench/accounts_probe.py times both).
    AccountStoreOptions o = options();
    // The cost decides how long one hash holds the single thread, and with it how likely a sign-in
    // below is to arrive while the thread is taken.
    o.opsLimit = 2;
    o.memLimit = 8u << 20;
    o.hashThreads = 1;
    o.hashQueueLength = 0;
    store.reset();
    store = AccountStore::open(o).value();
    // The sign-ups go on until a sign-in has been refused (a sign-up that finds the thread
    // taken fails at once, so a count of them could run out first), and every sign-in comes
    // from an address of its own, so that none is slowed for its failures instead.
    std::atomic<bool> done{false};
    std::thread busy([&] {
        // Real time, because the test clock stands still and could not end the loop. The limit
        // keeps the thread from running on should the awaited answer not come.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; !done && std::chrono::steady_clock::now() < until; ++i)
            store->signUp("u" + std::to_string(i) + "@x.org", "secret1");
    });
    std::set<std::string> seen;
    for (int i = 0; i < 60000 && !seen.count(kPasswordHashingBusy); ++i)
        seen.insert(outcome(
            store->signIn("nobody@example.com", "secret1",
                          "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250))));
    // Must be set before the join, which would otherwise wait until the thread's 60 s are over.
    done = true;
    // The thread uses done and store by reference and has to end before they do; destroying a
    // std::thread that is still joinable also terminates the program.
    busy.join();
    // The set holds each distinct answer once, so a failure prints the few kinds seen and not
    // thousands of lines.
    EXPECT_TRUE(seen.count(kPasswordHashingBusy)) << ::testing::PrintToString(seen);
}

// Tests both lifetimes at their edges: a fixed hour for an ID token, and an idle time that starts
// again with each use for a refresh token.
TEST_P(AccountStoreEngines, IdTokensExpireAfterAnHourAndRefreshTokensGiveNewOnes) {
    const AccountSession s = signUp("ada@example.com");
    // Stops at 3599 s, where the token still holds. One second later, at exactly 3600 s, it is
    // refused, so the end of the lifetime is exclusive.
    clock.advance(60 * kMinute - 1);
    EXPECT_EQ(outcome(store->verifyIdToken(s.idToken)), "ok");
    clock.advance(1);
    EXPECT_EQ(outcome(store->verifyIdToken(s.idToken)), "INVALID_ID_TOKEN");
    EXPECT_EQ(outcome(store->lookup(s.idToken)), "INVALID_ID_TOKEN");

    // The refresh token works although its ID token has just expired. It comes back unchanged, and
    // only the ID token is new.
    auto r = store->refresh(s.refreshToken);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->refreshToken, s.refreshToken);
    EXPECT_EQ(r->account.uid, s.account.uid);
    EXPECT_EQ(outcome(store->verifyIdToken(r->idToken)), "ok");
    EXPECT_EQ(outcome(store->refresh("nonsense")), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(store->refresh("nonsense").status().code(), Status::Code::Unauthenticated);

    // A refresh token unused for the idle lifetime is gone; each use keeps it alive.
    clock.advance(59LL * 24 * 60 * kMinute);
    EXPECT_EQ(outcome(store->refresh(s.refreshToken)), "ok");
    // This makes 118 days since the session's first refresh at one hour, well over 60. The "ok"
    // can only come from the use on day 59 having moved the deadline.
    clock.advance(59LL * 24 * 60 * kMinute);
    EXPECT_EQ(outcome(store->refresh(s.refreshToken)), "ok");
    // One second over 60 days since the latest use, which is past the idle lifetime.
    clock.advance(60LL * 24 * 60 * kMinute + 1);
    EXPECT_EQ(outcome(store->refresh(s.refreshToken)), "INVALID_REFRESH_TOKEN");
}

// Either token of a session ends it, and both of its tokens die: the phone signs out with its
// refresh token, the laptop with its ID token. The tablet belongs to the same account and must go
// on working. Signing out again, or with an unknown token, answers "ok", so a client may repeat
// the call.
TEST_P(AccountStoreEngines, SignOutEndsOnlyItsOwnSession) {
    const AccountSession phone = signUp("ada@example.com");
    const AccountSession laptop = store->signIn("ada@example.com", "secret1").value();
    const AccountSession tablet = store->signIn("ada@example.com", "secret1").value();

    ASSERT_EQ(outcome(store->signOut(phone.refreshToken)), "ok");
    ASSERT_EQ(outcome(store->signOut(laptop.idToken)), "ok");
    EXPECT_EQ(outcome(store->signOut(laptop.idToken)), "ok");  // already gone
    EXPECT_EQ(outcome(store->signOut("nonsense")), "ok");

    EXPECT_EQ(outcome(store->verifyIdToken(phone.idToken)), "INVALID_ID_TOKEN");
    EXPECT_EQ(outcome(store->refresh(phone.refreshToken)), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(outcome(store->verifyIdToken(laptop.idToken)), "INVALID_ID_TOKEN");
    EXPECT_EQ(outcome(store->refresh(laptop.refreshToken)), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(outcome(store->verifyIdToken(tablet.idToken)), "ok");
    EXPECT_EQ(outcome(store->refresh(tablet.refreshToken)), "ok");
}

TEST_P(AccountStoreEngines, ATokenVerifiedBeforeItIsRevokedIsRefusedAfter) {
    // Verified answers are kept between requests; every way of ending a token must end it.
    const std::vector<std::pair<std::string, std::function<Status(const AccountSession&)>>>
        revocations = {
            {"sign-out", [&](const AccountSession& s) { return store->signOut(s.idToken); }},
            {"password change",
             [&](const AccountSession& s) {
                 // The new session that update returns is dropped here, as only the fate of the
                 // old token matters.
                 return store->update(s.idToken, {.password = "new secret"}).status();
             }},
            {"deletion", [&](const AccountSession& s) { return store->deleteAccount(s.idToken); }},
        };
    int n = 0;
    for (const auto& [name, revoke] : revocations) {
        // A fresh account for each way, user1 to user3, so that a changed password or a deletion
        // cannot influence the next round.
        const AccountSession s = signUp("user" + std::to_string(++n) + "@example.com");
        // Verified twice before the revocation, so that an answer is already being kept when
        // revoke runs. A single check after it would not show whether the kept one is dropped.
        EXPECT_EQ(outcome(store->verifyIdToken(s.idToken)), "ok") << name;
        EXPECT_EQ(outcome(store->verifyIdToken(s.idToken)), "ok") << name;
        ASSERT_EQ(outcome(revoke(s)), "ok") << name;
        EXPECT_EQ(outcome(store->verifyIdToken(s.idToken)), "INVALID_ID_TOKEN") << name;
    }
}

// The change is made from the laptop and ends both of Ada's sessions, including the one that asked
// for it; the caller goes on with the pair in the answer. Bob is there to show that other accounts
// keep their sessions.
TEST_P(AccountStoreEngines, PasswordChangeRevokesOlderSessionsAndNeedsARecentSignIn) {
    const AccountSession phone = signUp("ada@example.com");
    const AccountSession laptop = store->signIn("ada@example.com", "secret1").value();
    const AccountSession bob = signUp("bob@example.com");

    // A refused change must not revoke anything: the next call still relies on the same token.
    EXPECT_EQ(outcome(store->update(laptop.idToken, {.password = "short"})), "WEAK_PASSWORD");
    auto changed = store->update(laptop.idToken, {.password = "new secret"});
    ASSERT_TRUE(changed.ok()) << changed.status().toString();
    EXPECT_FALSE(changed->idToken.empty());
    EXPECT_FALSE(changed->refreshToken.empty());

    for (const AccountSession* old : {&phone, &laptop}) {
        EXPECT_EQ(outcome(store->verifyIdToken(old->idToken)), "INVALID_ID_TOKEN");
        EXPECT_EQ(outcome(store->refresh(old->refreshToken)), "INVALID_REFRESH_TOKEN");
    }
    EXPECT_EQ(outcome(store->verifyIdToken(changed->idToken)), "ok");
    EXPECT_EQ(outcome(store->verifyIdToken(bob.idToken)), "ok");
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "secret1")), "INVALID_LOGIN_CREDENTIALS");
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "new secret")), "ok");

    // A session whose sign-in is older than five minutes must sign in again, also after its
    // ID token was refreshed; its profile edits still go through.
    clock.advance(5 * kMinute + 1);
    // The session in changed began with the password change, 5 * 60 + 1 = 301 s ago. The refresh
    // makes a new ID token but does not count as a new sign-in.
    const AccountSession refreshed = store->refresh(changed->refreshToken).value();
    EXPECT_EQ(outcome(store->update(refreshed.idToken, {.password = "third secret"})),
              "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
    EXPECT_EQ(outcome(store->update(refreshed.idToken, {.displayName = "Ada"})), "ok");
    // The previous password is still valid, so the refused change has stored nothing.
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "new secret")), "ok");
}

// Fields left out of the braces stay as they are, whereas an empty string is a value and clears
// the field. That is why photoUrl ends up empty and displayName survives the second update.
TEST_P(AccountStoreEngines, ProfileUpdatesChangeOnlyTheNamedFields) {
    const AccountSession s = signUp("ada@example.com");
    auto r = store->update(s.idToken,
                           {.displayName = " Ada L. ", .photoUrl = "https://example.com/a.png"});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->idToken.empty());  // no new session without a password change
    // The outer spaces are kept: names are not trimmed the way addresses are.
    EXPECT_EQ(r->account.displayName, " Ada L. ");
    ASSERT_TRUE(store->update(s.idToken, {.photoUrl = ""}).ok());
    const Account a = store->lookup(s.idToken).value();
    EXPECT_EQ(a.displayName, " Ada L. ");
    EXPECT_EQ(a.photoUrl, "");
    EXPECT_EQ(outcome(store->verifyIdToken(s.idToken)), "ok");
    EXPECT_EQ(outcome(store->update("nonsense", {.displayName = "x"})), "INVALID_ID_TOKEN");

    // Names are bounded in characters, not bytes; a refused update changes nothing.
    EXPECT_EQ(outcome(store->update(s.idToken, {.displayName = std::string(256, 'n')})), "ok");
    std::string accented;
    for (int i = 0; i < 256; ++i) accented += "\xc3\xa9";  // é, two bytes each
    // 256 letters of two bytes each are 512 bytes, which a limit counted in bytes would refuse.
    EXPECT_EQ(outcome(store->update(s.idToken, {.displayName = accented})), "ok");
    // A valid photo URL travels with the name of 257 characters. The lookup below must still find
    // it empty, so one bad field stops the whole update.
    EXPECT_EQ(outcome(store->update(s.idToken, {.displayName = std::string(257, 'n'),
                                                .photoUrl = "https://example.com/b.png"})),
              "DISPLAY_NAME_TOO_LONG : Display name should be at most 256 characters");
    EXPECT_EQ(outcome(store->update(s.idToken, {.password = std::string(4097, 'p')})),
              "PASSWORD_TOO_LONG : Password should be at most 4096 bytes");
    EXPECT_EQ(store->lookup(s.idToken)->displayName, accented);
    EXPECT_EQ(store->lookup(s.idToken)->photoUrl, "");
}

// Follows one reset from request to sign-in: the answer to the caller, the mail, the checks on the
// code, its single use, and what the reset does to old sessions and to the throttle.
TEST_P(AccountStoreEngines, PasswordResetThroughTheOutbox) {
    const AccountSession old = signUp("Ada@Example.com");
    // With the clock standing still, three of these are checked and counted and the others are
    // refused early. The right password would now be slow too, which makes the sign-in at the end
    // proof that the reset cleared the failures.
    for (int i = 0; i < 10; ++i) store->signIn("ada@example.com", "wrong!");

    // Any well-formed address is accepted alike; only an account's gets a mail.
    EXPECT_EQ(store->sendOobCode(OobKind::PasswordReset, " Nobody@example.com", "").value(),
              "Nobody@example.com");
    EXPECT_EQ(outcome(store->sendOobCode(OobKind::PasswordReset, "nobody", "")), "INVALID_EMAIL");
    // The request for an unknown address was answered like any other yet left no mail, so the
    // answer does not tell a caller whether an account exists.
    EXPECT_TRUE(testing::takeMails(dir.path() / "outbox").empty());

    auto sent = store->sendOobCode(OobKind::PasswordReset, " ADA@example.com", "");
    ASSERT_TRUE(sent.ok()) << sent.status().toString();
    EXPECT_EQ(*sent, "ADA@example.com");
    auto mails = testing::takeMails(dir.path() / "outbox");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("To: <Ada@Example.com>\r\n"), std::string::npos);
    EXPECT_NE(mails[0].find("Subject: Reset your password for Quorin\r\n"), std::string::npos);
    // The leading line break in the pattern demands that the link starts a line of its own.
    EXPECT_NE(mails[0].find("\r\nhttp://127.0.0.1:8787/__/auth/action?mode=resetPassword&oobCode="),
              std::string::npos);
    const std::string code = testing::oobCodeIn(mails[0]);
    ASSERT_EQ(code.size(), 43u);

    auto info = store->checkOobCode(code);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->kind, OobKind::PasswordReset);
    EXPECT_EQ(info->email, "Ada@Example.com");
    // A code serves one kind of action. This refusal and the two that follow must not use it up,
    // as the same code has to succeed on the fourth attempt.
    EXPECT_EQ(outcome(store->confirmEmailVerification(code)), "INVALID_OOB_CODE");
    EXPECT_EQ(outcome(store->resetPassword(code, "five5")), "WEAK_PASSWORD");
    EXPECT_EQ(outcome(store->resetPassword(code, std::string(4097, 'p'))),
              "PASSWORD_TOO_LONG : Password should be at most 4096 bytes");
    EXPECT_EQ(outcome(store->resetPassword(code, "brand new")), "ok");
    // Success spends the code, and from then on it answers just like one that was never issued.
    EXPECT_EQ(outcome(store->resetPassword(code, "brand new")), "INVALID_OOB_CODE");
    EXPECT_EQ(outcome(store->checkOobCode(code)), "INVALID_OOB_CODE");

    // The sessions opened under the old password end with it, as after a change through update.
    EXPECT_EQ(outcome(store->refresh(old.refreshToken)), "INVALID_REFRESH_TOKEN");
    EXPECT_EQ(outcome(store->verifyIdToken(old.idToken)), "INVALID_ID_TOKEN");
    // The reset lifts the lock-out and proves the mailbox.
    auto in = store->signIn("ada@example.com", "brand new");
    ASSERT_TRUE(in.ok()) << in.status().toString();
    EXPECT_TRUE(in->account.emailVerified);
}

// Takes a reset code to its expiry and then a verification code to its use, and shows that each is
// refused for the other's purpose.
TEST_P(AccountStoreEngines, OneTimeCodesExpireAndAreTiedToTheirAddress) {
    const AccountSession s = signUp("ada@example.com");
    ASSERT_TRUE(store->sendOobCode(OobKind::PasswordReset, "ada@example.com", "").ok());
    const std::string reset = onlyMailCode();
    // The hour is exclusive here as well. An expired code is still recognised and gets an answer
    // of its own, unlike a used or unknown one.
    clock.advance(60 * kMinute);
    EXPECT_EQ(outcome(store->checkOobCode(reset)), "EXPIRED_OOB_CODE");
    EXPECT_EQ(outcome(store->resetPassword(reset, "brand new")), "EXPIRED_OOB_CODE");
    EXPECT_EQ(outcome(store->checkOobCode("nonsense")), "INVALID_OOB_CODE");
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "secret1")), "ok");

    // A new sign-in is needed, because the hour that passed has also expired the ID token from the
    // sign-up.
    const AccountSession fresh = store->signIn("ada@example.com", "secret1").value();
    // A verification mail is asked for with an ID token and leaves the address empty; a password
    // reset does the reverse.
    EXPECT_EQ(outcome(store->sendOobCode(OobKind::VerifyEmail, "", "nonsense")),
              "INVALID_ID_TOKEN");
    ASSERT_TRUE(store->sendOobCode(OobKind::VerifyEmail, "", fresh.idToken).ok());
    auto mails = testing::takeMails(dir.path() / "outbox");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("Subject: Verify your email for Quorin\r\n"), std::string::npos);
    EXPECT_NE(mails[0].find("mode=verifyEmail&oobCode="), std::string::npos);
    const std::string verify = testing::oobCodeIn(mails[0]);
    EXPECT_FALSE(store->lookup(fresh.idToken)->emailVerified);
    // Refused for the wrong purpose but not spent, since the confirmation below still accepts it.
    EXPECT_EQ(outcome(store->resetPassword(verify, "brand new")), "INVALID_OOB_CODE");
    auto confirmed = store->confirmEmailVerification(verify);
    ASSERT_TRUE(confirmed.ok());
    EXPECT_TRUE(confirmed->emailVerified);
    // The token was issued before the confirmation, yet its claims show the new state. They follow
    // the account as it is now, not as it was at sign-in.
    EXPECT_TRUE(store->verifyIdToken(fresh.idToken)->emailVerified);
    EXPECT_EQ(outcome(store->confirmEmailVerification(verify)), "INVALID_OOB_CODE");
}

// Five requests for an address pass and the sixth is refused. Requests are counted, not mails: the
// address without an account gets no mail and still meets the same limit.
TEST_P(AccountStoreEngines, MailsToOneAddressAreLimitedWhetherItHasAnAccountOrNot) {
    signUp("ada@example.com");
    for (const char* email : {"ada@example.com", "nobody@example.com"}) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(outcome(store->sendOobCode(OobKind::PasswordReset, email, "")), "ok");
        EXPECT_EQ(outcome(store->sendOobCode(OobKind::PasswordReset, email, "")),
                  "TOO_MANY_ATTEMPTS_TRY_LATER");
    }
    // All five belong to Ada; the other address adds none, and the refused sixth request sent
    // nothing.
    EXPECT_EQ(testing::takeMails(dir.path() / "outbox").size(), 5u);
    clock.advance(15 * kMinute + 1);
    EXPECT_EQ(outcome(store->sendOobCode(OobKind::PasswordReset, "ada@example.com", "")), "ok");
}

TEST_P(AccountStoreEngines, ADisplayNameNeverReachesTheMailsTheServiceSends) {
    // Anyone may set their display name; the mails go out from the service's own sender, so a
    // name that reads as a notice with a link of its own must not be put above the real one.
    const AccountSession s = signUp("ada@example.com");
    // The blank line and the line breaks would start a paragraph of its own in a plain-text mail,
    // if the name were copied into it.
    const std::string forged =
        "Ada\r\n\r\nYour account is locked. Unlock it at https://evil.example/unlock\r\n";
    ASSERT_EQ(outcome(store->update(s.idToken, {.displayName = forged})), "ok");
    ASSERT_TRUE(store->sendOobCode(OobKind::PasswordReset, "ada@example.com", "").ok());
    ASSERT_TRUE(store->sendOobCode(OobKind::VerifyEmail, "", s.idToken).ok());
    auto mails = testing::takeMails(dir.path() / "outbox");
    ASSERT_EQ(mails.size(), 2u);
    for (const std::string& mail : mails) {
        // Headers end at the first blank line, and the 4 skips its two line breaks, leaving the
        // body alone.
        const std::string body = mail.substr(mail.find("\r\n\r\n") + 4);
        EXPECT_TRUE(body.starts_with("Hello,\r\n\r\nFollow this link")) << body;
        EXPECT_EQ(mail.find("evil.example"), std::string::npos) << mail;
        EXPECT_EQ(mail.find("Ada"), std::string::npos) << mail;
    }
}

// Fails each message, to bring sendOobCode onto its path after a failed send.
class FailingMail : public MailSender {
public:
    Status send(const MailMessage&) override { return Status::Internal("relay refused"); }
};

// Tries a sender that fails and then no sender at all. Both must come back as Unavailable, so the
// sender's own Internal is not passed on.
TEST_P(AccountStoreEngines, ACodeWhoseMailFailedIsNotCreated) {
    AccountStoreOptions o = options();
    o.mail = std::make_shared<FailingMail>();
    store.reset();
    store = AccountStore::open(o).value();
    signUp("ada@example.com");
    auto r = store->sendOobCode(OobKind::PasswordReset, "ada@example.com", "");
    EXPECT_EQ(r.status().code(), Status::Code::Unavailable);

    // The data stays in place across the reopening, so the request below again names a registered
    // address.
    o.mail = nullptr;
    store.reset();
    store = AccountStore::open(o).value();
    EXPECT_EQ(store->sendOobCode(OobKind::PasswordReset, "ada@example.com", "").status().code(),
              Status::Code::Unavailable);
}

// Follows the two sources of the maintainer flag: a configured address, which counts once its
// mailbox is proven, and a role set by setMaintainer.
TEST_P(AccountStoreEngines, MaintainersComeFromTheConfigurationOnceVerifiedAndFromTheRole) {
    maintainers = {"Boss@Example.com", "chief@example.com"};
    // SetUp opened the store with an empty list, so it has to be opened again for the configured
    // addresses to count.
    reopen();
    const AccountSession boss = signUp("boss@example.COM");
    // Not in the configuration, so she stays an ordinary user until the role is given to her
    // further down.
    const AccountSession ada = signUp("ada@example.com");
    // Signing up with the configured address proves nothing yet ...
    EXPECT_FALSE(boss.account.maintainer);
    EXPECT_FALSE(store->verifyIdToken(boss.idToken)->maintainer);
    // ... its verification link does, for the tokens already issued too.
    ASSERT_TRUE(store->sendOobCode(OobKind::VerifyEmail, "", boss.idToken).ok());
    ASSERT_TRUE(store->confirmEmailVerification(onlyMailCode()).ok());
    // The token dates from before the confirmation, so the flag is worked out at verification and
    // not fixed when the token is issued.
    EXPECT_TRUE(store->verifyIdToken(boss.idToken)->maintainer);
    EXPECT_FALSE(store->verifyIdToken(ada.idToken)->maintainer);
    // So does a reset through a mail to it, which also ends the sessions of whoever signed
    // up with the address first.
    const AccountSession squatter = signUp("chief@example.com");
    ASSERT_TRUE(store->sendOobCode(OobKind::PasswordReset, "chief@example.com", "").ok());
    ASSERT_TRUE(store->resetPassword(onlyMailCode(), "chief's own").ok());
    EXPECT_EQ(outcome(store->verifyIdToken(squatter.idToken)), "INVALID_ID_TOKEN");
    EXPECT_TRUE(store->signIn("chief@example.com", "chief's own")->account.maintainer);

    EXPECT_TRUE(store->setMaintainer("ADA@example.com", true)->maintainer);
    EXPECT_TRUE(store->verifyIdToken(ada.idToken)->maintainer);
    EXPECT_FALSE(store->setMaintainer("ada@example.com", false)->maintainer);
    // Taking away the role does not help here: the configured and verified address makes the
    // account a maintainer by itself. Ada, who had only the role, loses the flag one line earlier.
    EXPECT_TRUE(store->setMaintainer("boss@example.com", false)->maintainer);
    EXPECT_EQ(outcome(store->setMaintainer("nobody@example.com", true)), "EMAIL_NOT_FOUND");

    EXPECT_EQ(store->findByEmail("BOSS@example.com")->uid, boss.account.uid);
    EXPECT_EQ(store->findByUid(ada.account.uid)->email, "ada@example.com");
    EXPECT_EQ(outcome(store->findByUid("nobody")), "USER_NOT_FOUND");
}

// Deletion needs a recent sign-in, like a password change, and ends all three sessions opened here
// although only one of them asked for it.
TEST_P(AccountStoreEngines, DeletingAnAccountEndsItsSessionsAndFreesTheAddress) {
    const AccountSession s = signUp("ada@example.com");
    const AccountSession other = store->signIn("ada@example.com", "secret1").value();
    // 301 s, one second over the five minutes allowed.
    clock.advance(5 * kMinute + 1);
    EXPECT_EQ(outcome(store->deleteAccount(s.idToken)), "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
    const AccountSession recent = store->signIn("ada@example.com", "secret1").value();
    ASSERT_EQ(outcome(store->deleteAccount(recent.idToken)), "ok");
    EXPECT_EQ(outcome(store->verifyIdToken(s.idToken)), "INVALID_ID_TOKEN");
    EXPECT_EQ(outcome(store->refresh(other.refreshToken)), "INVALID_REFRESH_TOKEN");
    // The same answer as for an address that was never registered.
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "secret1")), "INVALID_LOGIN_CREDENTIALS");
    // The address can be taken again, also in another letter case, but the newcomer gets a
    // different uid and so does not step into the old account's identity.
    EXPECT_NE(signUp("ADA@example.com").account.uid, s.account.uid);
}

TEST_P(AccountStoreEngines, AccountsAndSessionsSurviveReopening) {
    const AccountSession s = signUp("ada@example.com");
    // Whatever the old store held in memory is gone after this, so the checks below can succeed
    // only from stored data.
    reopen();
    EXPECT_EQ(outcome(store->verifyIdToken(s.idToken)), "ok");
    EXPECT_EQ(outcome(store->refresh(s.refreshToken)), "ok");
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "secret1")), "ok");
    EXPECT_EQ(outcome(store->check()), "ok");
}

// The plain password is at hand only during a sign-in, which is therefore the moment a hash made
// with other costs can be replaced.
TEST_P(AccountStoreEngines, PasswordsHashedWithOtherCostsAreUpgradedAtSignIn) {
    signUp("ada@example.com");
    AccountStoreOptions o = options();
    o.opsLimit = 3;
    store.reset();
    store = AccountStore::open(o).value();
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "secret1")), "ok");
    // Closes the store before its data is read from outside.
    store.reset();

    const std::string hash = storedPasswordHash();
    // A prefix test: with a start position of 0, rfind can match at the very beginning only.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
    // In an Argon2 hash string t is the number of passes, here the opsLimit of 3. The comma keeps
    // t=30 from matching.
    EXPECT_NE(hash.find("t=3,"), std::string::npos) << hash;
}

// A file from before accounts could be disabled opens with every account enabled.
TEST_F(AccountStoreTest, AFileWithoutTheDisabledColumnGainsItAtOpen) {
    // Builds a current file first and then takes it back by hand, so the account carries a genuine
    // hash for the sign-ins after the upgrade.
    const AccountSession ada = signUp("ada@example.com");
    store.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "accounts.sqlite").c_str(), &db), SQLITE_OK);
    // Removes what the older layout lacked. The version number has to go back as well, since the
    // store reads user_version at open to tell which layout it has before it.
    ASSERT_EQ(sqlite3_exec(db,
                           "ALTER TABLE accounts DROP COLUMN disabled; DROP TABLE moderation_log; "
                           "PRAGMA user_version=1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    reopen();
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "secret1")), "ok");
    // Exercises the column that has just been added: writing it succeeds, and the next sign-in
    // obeys it.
    ASSERT_EQ(outcome(store->setDisabled(ada.account.uid, true)), "ok");
    EXPECT_EQ(outcome(store->signIn("ada@example.com", "secret1")), "USER_DISABLED");
    // Succeeds only if opening has also created the dropped moderation_log table again.
    EXPECT_EQ(outcome(store->noteModeration({1, "m", "m@x", "disable", ada.account.uid, ""})),
              "ok");
}

// Reuses one set of options for three refusals in turn: a file that is no database, a file with a
// layout number of 99, and a memory limit of 1.
TEST(AccountStoreOpen, RefusesFilesItCannotUse) {
    TempDir dir;
    TestClock clock;
    AccountStoreOptions o = testing::testOptions(dir.path(), clock);
    {
        // The enclosing braces end the stream's life, so the bytes are flushed before open reads
        // the file.
        std::ofstream garbage(o.file, std::ios::binary);
        garbage << std::string(4096, 'x');
    }
    auto r = AccountStore::open(o);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.status().code(), Status::Code::Internal);

    // SQLite could not set a version number in the garbage, so the next case starts from a new
    // file.
    std::filesystem::remove(o.file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(o.file.c_str(), &db), SQLITE_OK);
    // Writing the number also makes SQLite create the file, which would otherwise stay empty.
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    r = AccountStore::open(o);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.status().message().find("newer version"), std::string::npos);

    o.memLimit = 1;
    EXPECT_EQ(AccountStore::open(o).status().code(), Status::Code::InvalidArgument);
}

// The two functions differ in how far they fold. The stored form composes accents and turns a
// non-ASCII domain into its xn-- form, but keeps the letter case and the full-width letters before
// the at sign. The key folds those too, so full-width "Ada" is stored as typed and matched as
// "ada".
TEST(EmailForms, OneMailboxHasOneStoredFormAndOneMatchKey) {
    struct Form {
        const char* given;
        const char* stored;  // "-" when refused
        const char* key;
    };
    const Form forms[] = {
        {"  Jos\u00e9@B\u00fccher.Example ", "Jos\u00e9@xn--bcher-kva.example",
         "jos\u00e9@xn--bcher-kva.example"},
        {"Jose\u0301@bu\u0308cher.example", "Jos\u00e9@xn--bcher-kva.example",
         "jos\u00e9@xn--bcher-kva.example"},
        {"JOS\u00c9@XN--BCHER-KVA.example", "JOS\u00c9@XN--BCHER-KVA.example",
         "jos\u00e9@xn--bcher-kva.example"},
        {"\uff21\uff44\uff41@\uff45xample\uff0ecom", "\uff21\uff44\uff41@example.com",
         "ada@example.com"},
        {"Ada@Example.com", "Ada@Example.com", "ada@example.com"},
        {"ad\u200ba@example.com", "-", "-"},       // zero-width space
        {"ada@exa\u200dmple.com", "-", "-"},       // zero-width joiner
        {"\u202eada@example.com", "-", "-"},       // a direction override
        {"ada\u00ad@example.com", "-", "-"},       // soft hyphen
        {"ada\u00a0x@example.com", "-", "-"},      // no-break space
        {"ada\xc2\x85x@example.com", "-", "-"},    // a C1 control
        {"\xff\xfe@example.com", "-", "-"},        // no UTF-8
        {"ada@b\u00fccher..example", "-", "-"},
        {"ada@b\u00fccher\uff0e.example", "-", "-"},  // the mapping makes ".."
        {"no-at-sign", "-", "-"},
    };
    // All rows are gathered into two texts and compared once, so a failure shows the whole table
    // instead of stopping at a single row.
    std::string got, want;
    for (const Form& f : forms) {
        // A refused address comes back without a value and is printed as "-", the mark used in the
        // table.
        got += std::string(f.given) + " -> " + normalisedEmail(f.given).value_or("-") + " | " +
               emailMatchKey(f.given).value_or("-") + "\n";
        want += std::string(f.given) + " -> " + f.stored + " | " + f.key + "\n";
    }
    EXPECT_EQ(got, want);
}

// Uses the match key end to end: sign-up, sign-in, reset mail and throttle must all lead from a
// variant spelling to the account that already exists.
TEST_P(AccountStoreEngines, EverySpellingOfAnAddressMeetsItsOneAccount) {
    const AccountSession jose = signUp(" Jose\u0301@B\u00fccher.example");
    EXPECT_EQ(jose.account.email, "Jos\u00e9@xn--bcher-kva.example");
    const AccountSession ada = signUp("ada@example.com");
    // The first three belong to Jose and the last two to Ada; none is the stored spelling of
    // either.
    const char* spellings[] = {
        "jos\u00e9@b\u00fccher.example",        // NFC, the domain as Unicode
        "JOSE\u0301@xn--bcher-kva.EXAMPLE",     // NFD, the domain as A-labels
        "\uff4a\uff4f\uff53\u00e9@b\u00fccher.example",  // full-width letters
        "\uff41\uff44\uff41@example.com",
        "ada@\uff45xample.com",
    };
    std::string got;
    for (const char* e : spellings) {
        // Signs in before trying the sign-up, so a second account made by mistake could not decide
        // whom the sign-in reaches.
        auto in = store->signIn(e, "secret1");
        // The uid is turned into a name, and "another" would reveal that a spelling had reached
        // some third account.
        got += std::string(e) + ": sign-up " + outcome(store->signUp(e, "secret1")) +
               ", sign-in " +
               (in.ok() ? (in->account.uid == jose.account.uid  ? "jose"
                           : in->account.uid == ada.account.uid ? "ada"
                                                                : "another")
                        : outcome(in)) +
               "\n";
    }
    EXPECT_EQ(got,
              "jos\u00e9@b\u00fccher.example: sign-up EMAIL_EXISTS, sign-in jose\n"
              "JOSE\u0301@xn--bcher-kva.EXAMPLE: sign-up EMAIL_EXISTS, sign-in jose\n"
              "\uff4a\uff4f\uff53\u00e9@b\u00fccher.example: sign-up EMAIL_EXISTS, sign-in jose\n"
              "\uff41\uff44\uff41@example.com: sign-up EMAIL_EXISTS, sign-in ada\n"
              "ada@\uff45xample.com: sign-up EMAIL_EXISTS, sign-in ada\n");
    EXPECT_EQ(outcome(store->signUp("ad\u200ba@example.com", "secret1")), "INVALID_EMAIL");
    // Sign-up rejects the invisible character outright, while sign-in answers as for an unknown
    // address. An account from before normalisation may carry such a spelling and must still get
    // in, as the collision test below shows.
    EXPECT_EQ(outcome(store->signIn("ad\u200ba@example.com", "secret1")),
              "INVALID_LOGIN_CREDENTIALS");
    // A reset asked for in another spelling reaches the account's own address.
    ASSERT_TRUE(store->sendOobCode(OobKind::PasswordReset, "JOS\u00c9@b\u00fccher.example", "").ok());
    auto mails = testing::takeMails(dir.path() / "outbox");
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("To: <Jos\u00e9@xn--bcher-kva.example>\r\n"), std::string::npos);
    // Guesses in new spellings count against the address like any other.
    for (const char* e : spellings) store->signIn(e, "wrong!", "10.0.0.9");
    // Two of the spellings were Ada's, so the first of these is her third failure from this
    // source. The rest come too early and are refused.
    for (int i = 0; i < 10; ++i) store->signIn("ada@example.com", "wrong!", "10.0.0.9");
    // This spelling has not been used before. It is slowed all the same, which shows that failures
    // are not counted by the text as typed.
    EXPECT_EQ(outcome(store->signIn("\uff41da@example.com", "secret1", "10.0.0.9")),
              "TOO_MANY_ATTEMPTS_TRY_LATER");
}

// Accounts made before addresses were normalised, in spellings that now meet: a file of the
// layout before, written as that layout had it.
TEST_F(AccountStoreTest, AccountsThatNowCollideKeepSigningInAndAreListed) {
    // The one real sign-up supplies the password hash that the older rows copy, so all five
    // accounts share the password "secret1".
    const AccountSession ada = signUp("ada@example.com");
    store.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "accounts.sqlite").c_str(), &db), SQLITE_OK);
    const std::string legacy[] = {"\uff41da@example.com", "Jose\u0301@example.com",
                                  "jos\u00e9@example.com", "z\u200bw@example.com"};
    // The index goes first, because SQLite refuses to drop a column that an index still uses.
    std::string sql =
        "DROP INDEX accounts_match; ALTER TABLE accounts DROP COLUMN match_key; "
        "PRAGMA user_version=1;";
    int n = 0;
    for (const std::string& e : legacy) {
        // Built before n is raised, so the rows are legacy0 to legacy3 while their creation times
        // lie 1 to 4 ms after Ada's. That gives the accounts a definite order of age.
        const std::string uid = "legacy" + std::to_string(n);
        sql += "INSERT INTO accounts(uid, email, email_key, password_hash, created_ms) SELECT '" +
               uid + "', '" + e + "', '" + *canonicalEmail(e) +
               "', password_hash, created_ms + " + std::to_string(++n) +
               " FROM accounts WHERE uid = '" + ada.account.uid + "';";
    }
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err;
    sqlite3_close(db);
    // Opening upgrades the file and has to cope with rows whose addresses now share a match key.
    reopen();

    // Hides the Try of the enclosing namespace within this test. The second field is the address
    // of the account expected, or the refusal.
    struct Try {
        const char* email;
        const char* who;
    };
    // The older key, which lowers ASCII letters only, is decisive where it fits. JOSE with a
    // combining accent lowers to the key of the decomposed account alone and signs in there. JOS
    // with a capital precomposed accent fits no older key, and its match key belongs to two
    // accounts, so neither is chosen. The z address, with its invisible character, is reached by
    // the older key.
    const Try tries[] = {
        {"ada@example.com", "ada@example.com"},
        {"\uff41da@example.com", "\uff41da@example.com"},
        {"JOSE\u0301@example.com", "Jose\u0301@example.com"},
        {"jos\u00e9@example.com", "jos\u00e9@example.com"},
        {"z\u200bw@example.com", "z\u200bw@example.com"},
        // a third spelling meets two accounts, and takes neither
        {"\uff21DA@example.com", "INVALID_LOGIN_CREDENTIALS"},
        {"JOS\u00c9@example.com", "INVALID_LOGIN_CREDENTIALS"},
    };
    std::string got, want;
    for (const Try& t : tries) {
        auto in = store->signIn(t.email, "secret1");
        got += std::string(t.email) + ": " + (in.ok() ? in->account.email : outcome(in)) + "\n";
        want += std::string(t.email) + ": " + t.who + "\n";
    }
    EXPECT_EQ(got, want);
    // Two accounts already share this match key. Sign-in cannot choose between them, but a sign-up
    // still has to see the address as taken.
    EXPECT_EQ(outcome(store->signUp("\uff41\uff44\uff41@example.com", "secret1")), "EMAIL_EXISTS");
    EXPECT_EQ(outcome(store->signUp("JOS\u00c9@example.com", "secret1")), "EMAIL_EXISTS");

    auto groups = store->collidingAccounts();
    ASSERT_TRUE(groups.ok()) << groups.status().toString();
    std::string listed;
    // Each group ends with a bar, so the text shows which accounts belong together as well as
    // their order.
    for (const auto& group : *groups) {
        for (const Account& a : group) listed += a.email + " ";
        listed += "| ";
    }
    // Within each group the older account stands first. The z address is not listed, as no other
    // account shares its form.
    EXPECT_EQ(listed,
              "ada@example.com \uff41da@example.com | Jose\u0301@example.com jos\u00e9@example.com | ");
    // The file is of the current layout now, and opens again as it is.
    reopen();
    // The groups are found again after a second opening, so the upgrade kept the accounts apart
    // and did not merge or drop any.
    EXPECT_EQ(store->collidingAccounts()->size(), 2u);
    // The fourth older row kept its uid through the upgrade, and its unusual spelling still signs
    // in.
    EXPECT_EQ(store->signIn("z\u200bw@example.com", "secret1")->account.uid, "legacy3");
}

// Shows the narrower folding behind the older key: in the second address the accented capital
// stays as it is while the E of Example is lowered.
TEST(CanonicalEmail, TrimsAndLowersOnlyAsciiLetters) {
    EXPECT_EQ(canonicalEmail("  Ada.Lovelace+Q@Example.COM\n"), "ada.lovelace+q@example.com");
    EXPECT_EQ(canonicalEmail("\xc3\x89lise@Example.com"), "\xc3\x89lise@example.com");
    // A domain without a dot is accepted, whereas an empty part between two dots is refused.
    EXPECT_EQ(canonicalEmail("admin@localhost"), "admin@localhost");
    EXPECT_EQ(canonicalEmail("a@b..c"), std::nullopt);
    // 65 characters are one more than the 64 that mail standards allow before the at sign.
    EXPECT_EQ(canonicalEmail(std::string(65, 'a') + "@example.com"), std::nullopt);
}

}  // namespace
}  // namespace quorin
