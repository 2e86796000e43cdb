// The REST client against a real quorin-server on loopback: the Database conformance suite,
// and what only the client over HTTP promises: the kept session, tokens refreshed before
// they expire, a session ended elsewhere, the time limit, cancellation at shutdown.

#include "client/rest/restdatabase.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "../backend/accounts/accounts_fixture.h"
#include "../core/memorycredentialstore.h"
#include "client/rest/restauth.h"
#include "database_conformance.h"
#include "listen_conformance.h"
#include "server/httpserver.h"

namespace quorin {
namespace {

using quorin::testing::TempDir;

// A quorin-server in this process with the rules the conformance suite needs.
class TestServer {
public:
    // ASSERT_* cannot be used in a constructor, so a server that cannot be created throws and ends
    // the test there. The rules file is written before create(), which is given its path.
    explicit TestServer(std::chrono::seconds idTokenLifetime = std::chrono::seconds(0)) {
        const auto rules = m_dir.path() / "rules.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the server can open the file.
        std::ofstream(rules) << conformance::rulesJson().dump();
        ServerConfig c;
        // Port 0 lets the system pick a free port, so several servers can run side by side.
        // Clients learn the real one from url() in options().
        c.listenPort = 0;
        c.dataDir = m_dir.path() / "data";
        c.rulesFile = rules;
        c.passwordOpsLimit = AccountStoreOptions::kTestOpsLimit;
        c.passwordMemLimit = AccountStoreOptions::kTestMemLimit;
        c.accountCallsPerMinute = 100000;
        c.syncEveryWrite = false;
        c.idTokenLifetime = idTokenLifetime;
        // The sink keeps `this` and shares m_mutex with lines(), since requests may be logged
        // while a test reads the log.
        c.accessLogSink = [this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        };
        auto s = QuorinServer::create(std::move(c));
        if (!s.ok()) throw std::runtime_error(s.status().toString());
        m_server = std::move(s).value();
        m_server->start();
    }
    RestOptions options() const {
        RestOptions o;
        o.baseUrl = m_server->url();
        return o;
    }
    // Returns a copy taken under the lock, so a test can walk the lines while the server goes on
    // logging.
    std::vector<std::string> lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // The tests read at(0) after each mail they cause, so they count on a call not returning mails
    // that an earlier call returned.
    std::vector<std::string> takeMails() {
        return testing::takeMails(m_dir.path() / "data" / "outbox");
    }

private:
    TempDir m_dir;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    // Declared last so that it is destroyed first: the server is gone before the log, the mutex
    // and the directory it uses.
    std::unique_ptr<QuorinServer> m_server;
};

// Waits for one completion and returns what it was given.
template <typename R, typename Call>
R await(Call call) {
    // The promise is shared with the completion because this function may give up after 30 s. A
    // completion that arrives later then still has a live promise to set, not a dead stack frame.
    auto p = std::make_shared<std::promise<R>>();
    auto f = p->get_future();
    call([p](R r) { p->set_value(std::move(r)); });
    if (f.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "a request did not complete";
        // Status and Result take the timeout as an error. A type that cannot, such as the pair
        // from checkDependencies, comes back as {0, ""}, so there it is the failure recorded above
        // that marks the test as failed.
        if constexpr (std::is_constructible_v<R, Status>) {
            return R(Status::Internal("timed out"));
        } else {
            return R{};
        }
    }
    return f.get();
}

// Leaves `auth` signed in as the new user, so a database built on it can make requests at once.
// Tests that sign in again rely on the default password "secret1".
Result<User> createUser(RestAuth& auth, const std::string& email,
                        const std::string& password = "secret1") {
    return await<Result<User>>([&](auto done) { auth.createUser(email, password, done); });
}
Result<Snapshot> get(Database& db, const std::string& path) {
    return await<Result<Snapshot>>([&](auto done) { db.get(path, done); });
}
Status set(Database& db, const std::string& path, const Value& v) {
    return await<Status>([&](auto done) { db.set(path, v, done); });
}

// Built on first use and kept until the process ends, so accounts and data pile up across the
// tests that use it. Tests that read the log or mails, or need a token lifetime of their own, make
// their own TestServer.
TestServer& sharedServer() {
    static TestServer server;
    return server;
}

std::unique_ptr<Database> makeRest() {
    static std::atomic<int> users{0};
    auto auth = std::make_shared<RestAuth>(sharedServer().options(),
                                           std::make_shared<MemoryCredentialStore>());
    auto u = createUser(*auth, "conformance" + std::to_string(++users) + "@quorin.test");
    EXPECT_TRUE(u.ok()) << u.status().toString();
    return std::make_unique<RestDatabase>(sharedServer().options(), auth);
}

using conformance::DatabaseConformance;
INSTANTIATE_TEST_SUITE_P(Rest, DatabaseConformance,
                         ::testing::Values(conformance::Target{"rest", makeRest, 8, 50}),
                         conformance::targetName);
using conformance::ListenConformance;
// To GoogleTest this is a suite of its own although its fixture derives from DatabaseConformance,
// so it has to be instantiated separately or its tests would not run against this client.
INSTANTIATE_TEST_SUITE_P(Rest, ListenConformance,
                         ::testing::Values(conformance::Target{"rest", makeRest}),
                         conformance::targetName);

// Requests issued from several threads at once, a read and a write of one node each time and
// more from the completions (as counters do), on a single worker: every one completes. A
// request that waits for one issued before it must never be queued ahead of it, or the worker
// waits for work queued behind itself for good.
TEST(RestDatabaseTest, RequestsIssuedFromManyThreadsAtOnceAllComplete) {
    auto auth = std::make_shared<RestAuth>(sharedServer().options(),
                                           std::make_shared<MemoryCredentialStore>());
    // Counts the runs within one process: when the test is repeated the shared server still holds
    // the earlier account, and a fixed address would be refused.
    static int runs = 0;
    ASSERT_TRUE(createUser(*auth, "many-threads" + std::to_string(++runs) + "@quorin.test").ok());
    RestOptions one = sharedServer().options();
    one.workers = 1;
    RestDatabase db(one, auth);
    const std::string node = "/conformance/" + db.pushKey("/conformance");
    // Each round ends in three completions: the read, the write issued from it and the write
    // beside it. In all that is 4 * 150 * 3 = 1800.
    constexpr int kThreads = 4, kRounds = 150;
    std::atomic<int> completed{0};
    std::promise<void> all;
    // The atomic increment gives each completion its own number, so exactly one sees 1800 and sets
    // the promise; setting it twice would throw. Completions hold this lambda and its counters by
    // reference, so the test must not return while some are still to come.
    auto count = [&] {
        if (++completed == kThreads * kRounds * 3) all.set_value();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                db.get(node, [&](Result<Snapshot>) {
                    count();
                    db.set(node, 1, [&](Status) { count(); });
                });
                // Issued without waiting for the read above, so reads and writes of the one node
                // from four threads interleave in the queue. The values written do not matter;
                // only the completions are counted.
                db.set(node, i, [&](Status) { count(); });
            }
        });
    }
    for (auto& t : threads) t.join();
    if (all.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // The worker is stuck for good and shutdown would wait for it: end here, loudly.
        std::fprintf(stderr, "stalled after %d of %d completions\n", completed.load(),
                     kThreads * kRounds * 3);
        std::abort();
    }
}

// A listening TCP socket on loopback; a receive buffer of `receiveBuffer` bytes when not 0.
class LoopbackListener {
public:
    explicit LoopbackListener(int receiveBuffer = 0) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The size has to be set before listen(): accepted sockets inherit it from the listening
        // one, and it bounds the window offered to the client from the start of the connection.
        if (receiveBuffer > 0) {
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 16);
        // The address was bound with port 0, so the port the kernel chose has to be read back
        // before options() can name it.
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~LoopbackListener() { ::close(m_fd); }
    RestOptions options(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        RestOptions o;
        o.baseUrl = "http://127.0.0.1:" + std::to_string(m_port);
        o.timeout = timeout;
        return o;
    }

protected:
    int m_fd = -1;
    int m_port = 0;
};

// A TCP peer that accepts connections and never answers.
using SilentPeer = LoopbackListener;

// A TCP peer that reads the start of each request, says it is done and then hangs up on the
// rest: the way a server closing a kept-alive connection meets a request being written. Its
// small receive buffer makes the writer stall on a full window rather than finish first.
class HangingUpPeer : public LoopbackListener {
public:
    // The base constructor has already bound the socket and begun to listen when the thread
    // starts, so m_fd is ready for accept().
    HangingUpPeer() : LoopbackListener(4096) {
        m_thread = std::thread([this] {
            for (;;) {
                int c = ::accept(m_fd, nullptr, nullptr);
                // The destructor shuts the listening socket down, which makes a waiting accept()
                // fail; that is the way out of this loop.
                if (c < 0) return;
                char some[512];
                (void)::recv(c, some, sizeof some, 0);
                ::shutdown(c, SHUT_WR);
                // Gives the client time to fill the small window and stall in its write before the
                // connection is closed under it.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ::close(c);  // unread input left: the writer meets a reset
            }
        });
    }
    // The order matters: shutdown() wakes the thread, join() waits for it, and only then does the
    // base destructor close m_fd. Were it closed earlier, the thread could call accept() on a
    // descriptor number that had been reused.
    ~HangingUpPeer() {
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
    }

private:
    std::thread m_thread;
};

// A mail's code pasted into the app finishes its own action through the server's API, and a
// code of the other kind does nothing.
TEST(RestAuthTest, TheMailsCodesFinishAResetAndAVerificationEachOnlyItsOwn) {
    TestServer server;
    auto auth =
        std::make_shared<RestAuth>(server.options(), std::make_shared<MemoryCredentialStore>());
    // Runs one call and boils its outcome down to "ok" or the first word of the message, so a code
    // followed by an explanation compares equal to the bare code. A message without a space is
    // kept whole, since find() then gives npos.
    auto status = [](auto start) {
        std::promise<Status> p;
        start([&p](Status s) { p.set_value(std::move(s)); });
        const Status s = p.get_future().get();
        return s.ok() ? std::string("ok") : s.message().substr(0, s.message().find(' '));
    };
    ASSERT_TRUE(createUser(*auth, "ada@quorin.test", "secret1").ok());
    ASSERT_EQ(status([&](auto d) { auth->sendEmailVerification(d); }), "ok");
    const std::string verify = testing::oobCodeIn(server.takeMails().at(0));
    ASSERT_EQ(status([&](auto d) { auth->sendPasswordReset("ada@quorin.test", d); }), "ok");
    const std::string reset = testing::oobCodeIn(server.takeMails().at(0));

    // Each code is tried on the wrong action first. Both must be refused without being used up,
    // because the same codes succeed on their own actions below.
    EXPECT_EQ(status([&](auto d) { auth->confirmPasswordReset(verify, "brand new", d); }),
              "INVALID_OOB_CODE");
    EXPECT_EQ(status([&](auto d) { auth->confirmEmailVerification(reset, d); }),
              "INVALID_OOB_CODE");
    EXPECT_EQ(status([&](auto d) { auth->confirmEmailVerification(verify, d); }), "ok");
    EXPECT_EQ(status([&](auto d) { auth->confirmEmailVerification(verify, d); }),
              "INVALID_OOB_CODE");
    // A password that is refused must not use up the code: the next call finishes the reset with
    // it, and only after that success is the code invalid.
    EXPECT_EQ(status([&](auto d) { auth->confirmPasswordReset(reset, "123", d); }),
              "WEAK_PASSWORD");
    EXPECT_EQ(status([&](auto d) { auth->confirmPasswordReset(reset, "brand new", d); }), "ok");
    EXPECT_EQ(status([&](auto d) { auth->confirmPasswordReset(reset, "again new", d); }),
              "INVALID_OOB_CODE");
    // Signing in afresh shows that the new password took effect, and gives a User fetched after
    // the verification rather than the one held since sign-up.
    auth->signOut();
    std::promise<Result<User>> in;
    auth->signIn("ada@quorin.test", "brand new", [&in](Result<User> u) { in.set_value(u); });
    const Result<User> user = in.get_future().get();
    ASSERT_TRUE(user.ok()) << user.status().toString();
    EXPECT_TRUE(user->emailVerified);
}

TEST(RestAuthTest, TheSessionIsKeptInTheCredentialStoreAcrossRestarts) {
    TestServer server;
    auto creds = std::make_shared<MemoryCredentialStore>();
    std::string uid;
    {
        // The inner block stands for the first run of the app. At its end the auth and the
        // database are gone, and only `creds` and the server carry over to the second.
        auto auth = std::make_shared<RestAuth>(server.options(), creds);
        // A promise takes one value, so the test counts on the listener being called once in this
        // block, with the new user, and not on being added.
        std::promise<std::optional<User>> heard;
        auth->addStateListener([&heard](std::optional<User> u) { heard.set_value(u); });
        auto u = createUser(*auth, "ada@quorin.test", "secret1");
        ASSERT_TRUE(u.ok()) << u.status().toString();
        uid = u->uid;
        auto seen = heard.get_future();
        ASSERT_EQ(seen.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(seen.get()->uid, uid);
        RestDatabase db(server.options(), auth);
        ASSERT_TRUE(set(db, "/conformance/" + uid, "kept").ok());
    }
    auto items = creds->all();
    EXPECT_EQ(items.count(RestAuth::kRefreshTokenKey), 1u);
    // The store may hold a refresh token but never the password the user typed.
    for (const auto& [k, v] : items) EXPECT_EQ(v.find("secret1"), std::string::npos) << k;

    // A new process: the user is signed in at once, and the first request fetches an ID token.
    auto again = std::make_shared<RestAuth>(server.options(), creds);
    ASSERT_TRUE(again->currentUser());
    EXPECT_EQ(again->currentUser()->uid, uid);
    EXPECT_EQ(again->currentUser()->email, "ada@quorin.test");
    RestDatabase db(server.options(), again);
    auto read = get(db, "/conformance/" + uid);
    ASSERT_TRUE(read.ok()) << read.status().toString();
    EXPECT_EQ(read->text(), "kept");

    // Signing out has to empty the store as well as the current user, or the next start would sign
    // the user in again.
    again->signOut();
    EXPECT_FALSE(again->currentUser());
    EXPECT_TRUE(creds->all().empty());
}

TEST(RestAuthTest, TokensAreRefreshedBeforeTheyExpire) {
    TestServer server(std::chrono::seconds(3));  // refreshed once less than half is left
    auto auth =
        std::make_shared<RestAuth>(server.options(), std::make_shared<MemoryCredentialStore>());
    auto u = createUser(*auth, "ada@quorin.test");
    ASSERT_TRUE(u.ok()) << u.status().toString();
    RestDatabase db(server.options(), auth);
    ASSERT_TRUE(set(db, "/conformance/" + u->uid, 1).ok());
    // With a lifetime of 3 s, half is 1.5 s. After 1.7 s the first token has 1.3 s left, so the
    // write renews it, and the new one lasts until about 4.7 s. The read at about 3.4 s finds 1.3
    // s left again and renews it a second time. A pause under 1.5 s would cause no refresh, and
    // one over 3 s would let the token expire.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    ASSERT_TRUE(set(db, "/conformance/" + u->uid, 2).ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    auto r = get(db, "/conformance/" + u->uid);
    ASSERT_TRUE(r.ok()) << r.status().toString();
    EXPECT_EQ(r->text(), "2");

    int refreshes = 0;
    for (const auto& l : server.lines()) {
        if (l.find(" POST /v1/token ") != std::string::npos) ++refreshes;
        EXPECT_EQ(l.find(" 401 "), std::string::npos)
            << "a request went out with a stale token: " << l;
    }
    // One refresh for each pause. More would mean tokens renewed too eagerly; fewer, together with
    // no 401 in the log, would mean the pauses were not long enough to call for one.
    EXPECT_EQ(refreshes, 2);
}

TEST(RestAuthTest, ASessionEndedElsewhereSignsTheUserOut) {
    TestServer server;
    auto phone =
        std::make_shared<RestAuth>(server.options(), std::make_shared<MemoryCredentialStore>());
    auto laptopCreds = std::make_shared<MemoryCredentialStore>();
    auto laptop = std::make_shared<RestAuth>(server.options(), laptopCreds);
    ASSERT_TRUE(createUser(*phone, "ada@quorin.test").ok());
    ASSERT_TRUE(await<Result<User>>([&](auto done) {
                    laptop->signIn("ada@quorin.test", "secret1", done);
                }).ok());
    RestDatabase laptopDb(server.options(), laptop);
    // Shows that the laptop's session works and may read this path, so the failure after the
    // password change can only come from the session having ended.
    ASSERT_TRUE(get(laptopDb, "/conformance/x").ok());

    std::promise<bool> signedOut;
    laptop->addStateListener([&](std::optional<User> u) {
        if (!u) signedOut.set_value(true);
    });
    // The password changes on the phone; the laptop's tokens are revoked with it.
    ASSERT_TRUE(await<Status>([&](auto done) { phone->updatePassword("changed1", done); }).ok());
    // The temporary database lives until the end of the full expression, and so throughout the
    // wait inside get().
    EXPECT_TRUE(
        get(*std::make_unique<RestDatabase>(server.options(), phone), "/conformance/x").ok())
        << "the phone carries on with its new session";
    // The request reports Unauthenticated, not a refusal by the rules, and the same failure has to
    // sign the user out, tell the listener and empty the credential store.
    auto r = get(laptopDb, "/conformance/x");
    EXPECT_EQ(r.status().code(), Status::Code::Unauthenticated) << r.status().toString();
    // The listener may run on another thread after the request completes, so the test waits for it
    // before it looks at the current user.
    auto heard = signedOut.get_future();
    EXPECT_EQ(heard.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(laptop->currentUser());
    EXPECT_TRUE(laptopCreds->all().empty());
}

TEST(RestAuthTest, FailuresCarryTheDialectsCodes) {
    TestServer server;
    auto auth =
        std::make_shared<RestAuth>(server.options(), std::make_shared<MemoryCredentialStore>());
    ASSERT_TRUE(createUser(*auth, "ada@quorin.test").ok());
    // Addresses are compared without regard to case: ADA@ meets the account made as ada@.
    EXPECT_EQ(createUser(*auth, "ADA@quorin.test").status().message(), "EMAIL_EXISTS");
    EXPECT_EQ(createUser(*auth, "bob@quorin.test", "123").status().message(), "WEAK_PASSWORD");
    EXPECT_EQ(createUser(*auth, "bob@quorin.test", std::string(4097, 'x')).status().message(),
              "PASSWORD_TOO_LONG");
    // A wrong password and an unknown address give the same code, and a reset for an unknown
    // address reports success, so the answers do not tell which addresses have accounts.
    auto wrong =
        await<Result<User>>([&](auto done) { auth->signIn("ada@quorin.test", "nope12", done); });
    EXPECT_EQ(wrong.status().message(), "INVALID_LOGIN_CREDENTIALS");
    auto unknown =
        await<Result<User>>([&](auto done) { auth->signIn("bob@quorin.test", "nope12", done); });
    EXPECT_EQ(unknown.status().message(), "INVALID_LOGIN_CREDENTIALS");
    EXPECT_TRUE(await<Status>([&](auto done) {
                    auth->sendPasswordReset("nobody@quorin.test", done);
                }).ok());

    RestDatabase db(server.options(), auth);
    // Three refusals to tell apart: a path the rules do not open, a key with a character that is
    // not allowed, which the message quotes, and a client with no auth, which is denied by the
    // rules rather than told that its session ended.
    EXPECT_EQ(set(db, "/elsewhere", 1).code(), Status::Code::PermissionDenied);
    Status bad = set(db, "/conformance/a#b", 1);
    EXPECT_EQ(bad.code(), Status::Code::InvalidArgument);
    EXPECT_NE(bad.message().find("Invalid key \"a#b\""), std::string::npos) << bad.message();
    RestDatabase anonymous(server.options(), nullptr);
    EXPECT_EQ(get(anonymous, "/conformance").status().code(), Status::Code::PermissionDenied);

    // checkDependencies completes with two arguments while await() takes one value, so they are
    // packed into a pair.
    auto ok = await<std::pair<int, std::string>>([&](auto done) {
        auth->checkDependencies([done](int s, std::string why) { done({s, why}); });
    });
    EXPECT_EQ(ok.first, 0) << ok.second;
}

TEST(RestTransportTest, AServerThatDoesNotAnswerFailsAfterTheTimeLimit) {
    // Nothing calls accept() on this socket. The kernel completes the connection from the backlog,
    // so the client connects and sends its request, and only the answer is missing.
    SilentPeer peer;
    RestDatabase db(peer.options(std::chrono::milliseconds(300)), nullptr);
    auto started = std::chrono::steady_clock::now();
    auto r = get(db, "/x");
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(r.status().code(), Status::Code::Unavailable);
    EXPECT_NE(r.status().message().find("did not answer within 300 ms"), std::string::npos)
        << r.status().message();
    // A loose bound for slow machines, yet far below the 10 s default of options(), so it still
    // shows that the 300 ms limit was used.
    EXPECT_LT(took, std::chrono::seconds(5));

    RestOptions nobody;
    // Nothing is expected to listen on port 1 of loopback, so connecting is refused at once, which
    // has to be reported as a failed connection and not as a timeout.
    nobody.baseUrl = "http://127.0.0.1:1";
    RestAuth auth(nobody, nullptr);
    auto dep = await<std::pair<int, std::string>>([&](auto done) {
        auth.checkDependencies([done](int s, std::string why) { done({s, why}); });
    });
    EXPECT_EQ(dep.first, RestAuth::kDependencyUnavailable);
    EXPECT_EQ(dep.second, "cannot connect to http://127.0.0.1:1");
}

TEST(RestTransportTest, AServerThatHangsUpMidRequestGivesAnError) {
    HangingUpPeer peer;
    RestDatabase db(peer.options(), nullptr);
    // 4 << 20 is 4194304 bytes, far more than the peer's 4096-byte receive buffer can take, so the
    // hang-up arrives while the body is still being written.
    const std::string big(4 << 20, 'x');
    // Repeated on one client, because a connection lost in one request must not spoil the next:
    // each attempt gives the same clean error.
    for (int i = 0; i < 3; ++i) {
        Status s = set(db, "/x", big);
        EXPECT_EQ(s.code(), Status::Code::Unavailable) << s.toString();
    }
}

// SIGPIPE keeps its default action in this test, so a write that raised it would end the run.
TEST(RestTransportTest, AWriteToAClosedConnectionFailsWithoutSigpipe) {
    for (bool alreadyBlocked : {false, true}) {
        SCOPED_TRACE(alreadyBlocked ? "SIGPIPE blocked by the caller" : "SIGPIPE unblocked");
        sigset_t pipe, old;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // Sets the state the guard will find. It has to hand back either one unchanged, so both
        // are tried.
        pthread_sigmask(alreadyBlocked ? SIG_BLOCK : SIG_UNBLOCK, &pipe, &old);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ::close(fds[1]);
        {
            // A blocked SIGPIPE is not discarded but stays pending for the thread. The guard has
            // to take it away before it restores the mask, or unblocking would deliver it and end
            // the run.
            SigpipeBlocked quiet;
            errno = 0;
            EXPECT_EQ(::write(fds[0], "x", 1), -1);
            EXPECT_EQ(errno, EPIPE);
        }
        ::close(fds[0]);
        sigset_t now, pending;
        pthread_sigmask(SIG_SETMASK, nullptr, &now);
        EXPECT_EQ(sigismember(&now, SIGPIPE) == 1, alreadyBlocked) << "the mask came back";
        sigpending(&pending);
        // Matters most when the caller had SIGPIPE blocked: a signal left over would do no harm
        // here but would go off when the caller unblocked it later.
        EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "nothing is left to go off later";
        // Puts back the mask the thread had before this round, so later tests are not affected.
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
}

TEST(RestTransportTest, OpenRequestsCompleteAsCancelledAtShutdown) {
    SilentPeer peer;
    // The 60 s limit is far beyond the 5 s waits below, so a request that completes in time was
    // ended by shutdown() and not by its timeout.
    auto db = std::make_unique<RestDatabase>(peer.options(std::chrono::seconds(60)), nullptr);
    std::vector<std::future<Status>> open;
    for (int i = 0; i < 10; ++i) {  // more than the workers: some in flight, some queued
        auto p = std::make_shared<std::promise<Status>>();
        open.push_back(p->get_future());
        db->get("/x", [p](Result<Snapshot> r) { p->set_value(r.status()); });
    }
    // Time for the workers to take up their first requests and wait on the silent peer while the
    // rest stay queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto started = std::chrono::steady_clock::now();
    db->shutdown();
    // Each promise can be set only once, so this also relies on no request completing twice, be it
    // in flight or queued at shutdown.
    for (auto& f : open) {
        ASSERT_EQ(f.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_TRUE(f.get().cancelled());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // After shutdown every request still completes once, off the caller, as cancelled.
    const auto caller = std::this_thread::get_id();
    auto late = await<Status>([&](auto done) {
        db->set("/x", 1, [done, caller](Status s) {
            EXPECT_NE(std::this_thread::get_id(), caller);
            done(s);
        });
    });
    EXPECT_TRUE(late.cancelled());
}

}  // namespace
}  // namespace quorin
