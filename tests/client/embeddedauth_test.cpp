/*
 * Runs the embedded accounts end to end over an account file in a temporary folder, with
 * credentials held in memory and a clock the tests move by hand. A request finishes through a
 * completion on another thread, and a helper turns that into a plain return value, so a test reads
 * from top to bottom. Starting a second object with the same credentials plays a restart; starting
 * one with other credentials plays a second device. Signing out has no completion, so tests that
 * check its later effects first wait for one more request behind it.
 */
#include "client/embedded/embeddedauth.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "../backend/accounts/accounts_fixture.h"
#include "../core/memorycredentialstore.h"

namespace quorin {
namespace {

using testing::TempDir;
using testing::TestClock;

// Uses the bare message and not toString(), so a comparison fails if anything but the code is in
// it.
std::string describe(const Result<User>& r) {
    return r.ok() ? "ok " + r->email : r.status().message();
}
std::string describe(const Status& s) {
    return s.ok() ? "ok" : s.message();
}

// Runs one request and waits for its completion, which must come from another thread.
template <typename T, typename Start>
T await(Start start) {
    // The completion refers to this local promise, and waiting on the future keeps the frame alive
    // until the value is set. The wait has no time limit, so a request that never completes hangs
    // the test.
    std::promise<T> p;
    const auto caller = std::this_thread::get_id();
    start([&p, caller](T v) {
        // An EXPECT and not an ASSERT: an ASSERT would leave the lambda before set_value, and the
        // caller would wait forever.
        EXPECT_NE(std::this_thread::get_id(), caller);
        p.set_value(std::move(v));
    });
    return p.get_future().get();
}

class EmbeddedAuthTest : public ::testing::Test {
protected:
    // The same creds passed again continue the stored session, while other creds open a separate
    // one on the same accounts. From the test options only the two limits and the clock are taken;
    // the rest stays as inDataFolder set it.
    std::unique_ptr<EmbeddedAuth> start(std::shared_ptr<MemoryCredentialStore> creds) {
        EmbeddedAuthOptions o = EmbeddedAuthOptions::inDataFolder(dir.path(), creds);
        const AccountStoreOptions fast = testing::testOptions(dir.path(), clock);
        o.store.opsLimit = fast.opsLimit;
        o.store.memLimit = fast.memLimit;
        o.store.clock = fast.clock;
        auto auth = std::make_unique<EmbeddedAuth>(o);
        // Waits for the worker's answer before handing the object out, because tests read
        // currentUser() right after a restart and expect the restored user. It is an EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(await<int>([&](auto done) {
                      auth->checkDependencies([done](int s, std::string) { done(s); });
                  }),
                  0);
        return auth;
    }
    Result<User> signIn(EmbeddedAuth& a, const std::string& email, const std::string& pw) {
        return await<Result<User>>([&](auto done) { a.signIn(email, pw, done); });
    }
    Result<User> createUser(EmbeddedAuth& a, const std::string& email, const std::string& pw) {
        return await<Result<User>>([&](auto done) { a.createUser(email, pw, done); });
    }
    // The callable takes the completion alone; the tests' lambdas bind the other arguments around
    // it.
    template <typename Call>
    Status call(Call c) {
        return await<Status>(c);
    }

    // The objects the tests start are locals, so they are gone before the folder, clock and
    // credentials here are destroyed.
    TempDir dir;
    TestClock clock;
    std::shared_ptr<MemoryCredentialStore> creds = std::make_shared<MemoryCredentialStore>();
};

// Records what the state listener heard, one entry per call ("-" for nobody).
struct Heard {
    std::mutex mutex;
    std::vector<std::string> calls;
    // An empty user, which is what a sign-out reports, becomes "-", so the order of sign-ins and
    // sign-outs can be compared as one list.
    Auth::StateListener listener() {
        return [this](std::optional<User> u) {
            std::lock_guard lock(mutex);
            calls.push_back(u ? u->email : "-");
        };
    }
    // Returns a copy made under the lock, so the comparison needs no lock while a listener may
    // still append.
    std::vector<std::string> get() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

TEST_F(EmbeddedAuthTest, AccountErrorsCarryTheDialectsCodes) {
    auto auth = start(creds);
    ASSERT_EQ(describe(createUser(*auth, "Ada@Example.com", "secret1")), "ok Ada@Example.com");
    auth->signOut();
    // Addresses are compared without regard to case, so this is the account created above.
    EXPECT_EQ(describe(createUser(*auth, "ada@EXAMPLE.com", "secret1")), "EMAIL_EXISTS");
    EXPECT_EQ(describe(createUser(*auth, "bob@example.com", "12345")), "WEAK_PASSWORD");
    // The password has six characters, one more than the one refused above, so only the address
    // can be at fault.
    EXPECT_EQ(describe(createUser(*auth, "bob", "123456")), "INVALID_EMAIL");
    // A wrong password and an unknown address look alike.
    EXPECT_EQ(describe(signIn(*auth, "ada@example.com", "secret2")), "INVALID_LOGIN_CREDENTIALS");
    EXPECT_EQ(describe(signIn(*auth, "bob@example.com", "secret1")), "INVALID_LOGIN_CREDENTIALS");
    // Only the code, as the REST client hands it on.
    EXPECT_EQ(describe(signIn(*auth, "bob@example.com", std::string(4097, 'x'))),
              "PASSWORD_TOO_LONG");
    EXPECT_EQ(auth->currentUser(), std::nullopt);
    EXPECT_EQ(describe(call([&](auto d) { auth->updatePassword("another1", d); })),
              "USER_NOT_SIGNED_IN");
    EXPECT_EQ(describe(call([&](auto d) { auth->sendEmailVerification(d); })),
              "USER_NOT_SIGNED_IN");
    // The user comes back with the spelling given at creation, not the one typed at sign-in.
    EXPECT_EQ(describe(signIn(*auth, "ADA@example.com", "secret1")), "ok Ada@Example.com");
}

TEST_F(EmbeddedAuthTest, TheSessionSurvivesARestartAndEndsAtSignOut) {
    Heard heard;
    User user;
    std::string kept;
    {
        auto auth = start(creds);
        auth->addStateListener(heard.listener());
        auto created = createUser(*auth, "ada@example.com", "secret1");
        ASSERT_TRUE(created.ok());
        user = *created;
        EXPECT_EQ(auth->currentUser(), user);
        const auto secrets = creds->all();
        ASSERT_EQ(secrets.size(), 1u);
        // The refresh token is the one secret kept, and it must not contain the password.
        kept = secrets.at(EmbeddedAuth::kRefreshTokenKey);
        EXPECT_EQ(kept.size(), 43u);
        EXPECT_EQ(kept.find("secret1"), std::string::npos);
    }
    // The first object went out of scope without a sign-out, so its token is still in creds and
    // brings the user back.
    auto auth = start(creds);
    EXPECT_EQ(auth->currentUser(), user);
    auth->addStateListener(heard.listener());

    auth->signOut();
    EXPECT_EQ(auth->currentUser(), std::nullopt);  // at once, before the worker has run
    // A reset for an address without an account is accepted like any other.
    ASSERT_EQ(describe(call([&](auto d) { auth->sendPasswordReset("nobody@example.com", d); })),
              "ok");
    // Two entries only: adding a listener reports nothing by itself, neither with nobody signed in
    // nor after a restored session.
    EXPECT_EQ(heard.get(), (std::vector<std::string>{"ada@example.com", "-"}));
    EXPECT_TRUE(creds->all().empty());
    // Sign-out also ends the token in the account store, so a copy kept from before cannot reopen
    // the session.
    EXPECT_EQ(auth->store()->refresh(kept).status().message(), "INVALID_REFRESH_TOKEN");

    // Without this the new object would be built while the old one still exists, since the
    // assignment destroys the old one last.
    auth.reset();
    auth = start(creds);
    EXPECT_EQ(auth->currentUser(), std::nullopt);
}

TEST_F(EmbeddedAuthTest, ListenersMayCallBackAndAreSilentOnceRemoved) {
    auto auth = start(creds);
    Heard removed;
    const int id = auth->addStateListener(removed.listener());
    std::vector<std::string> tokensSeen;
    // A listener that asks for the token runs outside the session's locks.
    auth->addStateListener([&](std::optional<User> u) {
        auto t = auth->idToken(false);
        // Being signed out is no error for idToken: it succeeds with an empty optional, shown here
        // as "none".
        tokensSeen.push_back(!t.ok() ? t.status().message() : t->has_value() ? "token" : "none");
        EXPECT_EQ(auth->currentUser().has_value(), u.has_value());
    });
    auth->removeStateListener(id);
    ASSERT_TRUE(createUser(*auth, "ada@example.com", "secret1").ok());
    auth->signOut();
    ASSERT_EQ(describe(call([&](auto d) { auth->sendPasswordReset("ada@example.com", d); })), "ok");
    EXPECT_EQ(tokensSeen, (std::vector<std::string>{"token", "none"}));
    EXPECT_TRUE(removed.get().empty());
}

TEST_F(EmbeddedAuthTest, APasswordChangeSignsOutTheOtherDevices) {
    auto creds2 = std::make_shared<MemoryCredentialStore>();
    auto phone = start(creds);
    auto laptop = start(creds2);  // the same account file, a second device's session
    Heard laptopHeard;
    laptop->addStateListener(laptopHeard.listener());
    ASSERT_TRUE(createUser(*phone, "ada@example.com", "secret1").ok());
    ASSERT_TRUE(signIn(*laptop, "ada@example.com", "secret1").ok());

    // The refused password leaves the session usable, as the next call succeeds without a new
    // sign-in.
    EXPECT_EQ(describe(call([&](auto d) { phone->updatePassword("12345", d); })), "WEAK_PASSWORD");
    ASSERT_EQ(describe(call([&](auto d) { phone->updatePassword("new secret", d); })), "ok");
    EXPECT_EQ(describe(call([&](auto d) { phone->updateProfile("Ada", "", d); })), "ok");
    EXPECT_EQ(phone->currentUser()->displayName, "Ada");

    // The laptop's session ended with the phone's password change. Its request is refused, and by
    // then its user, its listener and its stored token all reflect the sign-out.
    EXPECT_EQ(describe(call([&](auto d) { laptop->updateProfile("Eve", "", d); })),
              "USER_NOT_SIGNED_IN");
    EXPECT_EQ(laptop->currentUser(), std::nullopt);
    EXPECT_EQ(laptopHeard.get(), (std::vector<std::string>{"ada@example.com", "-"}));
    EXPECT_TRUE(creds2->all().empty());

    // The phone's new session is the one kept.
    phone.reset();
    // Being signed in again shows that the token issued with the new password replaced the old one
    // in creds.
    phone = start(creds);
    ASSERT_TRUE(phone->currentUser());
    EXPECT_EQ(phone->currentUser()->displayName, "Ada");
    // A restored session is too old to change the password without signing in again.
    clock.advance(6 * 60);
    EXPECT_EQ(describe(call([&](auto d) { phone->updatePassword("third secret", d); })),
              "CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
}

TEST_F(EmbeddedAuthTest, IdTokensAreRenewedBeforeTheyExpire) {
    auto auth = start(creds);
    ASSERT_TRUE(createUser(*auth, "ada@example.com", "secret1").ok());
    const auto first = auth->idToken(false);
    ASSERT_TRUE(first.ok() && first->has_value());
    // While the clock stands still the same token is handed out again; after 56 minutes the same
    // call gives a new one.
    EXPECT_EQ(*auth->idToken(false).value(), **first);
    clock.advance(56 * 60);
    const auto renewed = auth->idToken(false).value();
    ASSERT_TRUE(renewed);
    EXPECT_NE(*renewed, **first);
    EXPECT_TRUE(auth->store()->verifyIdToken(*renewed).ok());
    clock.advance(2 * 3600);
    // Two more hours on, a request still succeeds without the caller renewing anything or signing
    // in again.
    EXPECT_EQ(
        describe(call([&](auto d) { auth->updateProfile("Ada", "https://example.com/a.png", d); })),
        "ok");
    EXPECT_EQ(auth->currentUser()->photoUrl, "https://example.com/a.png");
}

TEST_F(EmbeddedAuthTest, ResetAndVerificationMailsGoToTheOutbox) {
    auto auth = start(creds);
    ASSERT_TRUE(createUser(*auth, "ada@example.com", "secret1").ok());
    ASSERT_EQ(describe(call([&](auto d) { auth->sendEmailVerification(d); })), "ok");
    auto mails = testing::takeMails(dir.path() / "outbox");
    ASSERT_EQ(mails.size(), 1u);
    // The code is redeemed at the store and not through the session, so the flag is checked below
    // on a fresh sign-in.
    ASSERT_TRUE(auth->store()->confirmEmailVerification(testing::oobCodeIn(mails[0])).ok());

    auth->signOut();
    ASSERT_EQ(describe(call([&](auto d) { auth->sendPasswordReset("ADA@example.com", d); })), "ok");
    mails = testing::takeMails(dir.path() / "outbox");
    // One mail and not two, because the first takeMails already removed the verification mail.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("To: <ada@example.com>"), std::string::npos);
    ASSERT_TRUE(auth->store()->resetPassword(testing::oobCodeIn(mails[0]), "brand new").ok());
    EXPECT_EQ(describe(signIn(*auth, "ada@example.com", "secret1")), "INVALID_LOGIN_CREDENTIALS");
    auto in = signIn(*auth, "ada@example.com", "brand new");
    ASSERT_TRUE(in.ok());
    EXPECT_TRUE(in->emailVerified);
}

// The codes of the mails, pasted into the app, finish their own action: a reset's code sets
// no verification and a verification's code no password; a reset ends the session it was
// asked from.
TEST_F(EmbeddedAuthTest, TheMailsCodesFinishAResetAndAVerificationEachOnlyItsOwn) {
    auto auth = start(creds);
    ASSERT_TRUE(createUser(*auth, "ada@example.com", "secret1").ok());
    ASSERT_EQ(describe(call([&](auto d) { auth->sendEmailVerification(d); })), "ok");
    const std::string verify = testing::oobCodeIn(testing::takeMails(dir.path() / "outbox").at(0));
    ASSERT_EQ(describe(call([&](auto d) { auth->sendPasswordReset("ada@example.com", d); })), "ok");
    const std::string reset = testing::oobCodeIn(testing::takeMails(dir.path() / "outbox").at(0));

    // Trying a code on the wrong action does not use it up: both codes are accepted for their own
    // action further down.
    EXPECT_EQ(describe(call([&](auto d) { auth->confirmPasswordReset(verify, "brand new", d); })),
              "INVALID_OOB_CODE");
    EXPECT_EQ(describe(call([&](auto d) { auth->confirmEmailVerification(reset, d); })),
              "INVALID_OOB_CODE");
    EXPECT_FALSE(auth->currentUser()->emailVerified);
    EXPECT_EQ(describe(call([&](auto d) { auth->confirmEmailVerification(verify, d); })), "ok");
    EXPECT_TRUE(auth->currentUser()->emailVerified) << "the signed-in user is verified at once";
    // A weak password does not spend the code either, so the same one works in the next attempt.
    EXPECT_EQ(describe(call([&](auto d) { auth->confirmPasswordReset(reset, "123", d); })),
              "WEAK_PASSWORD");
    ASSERT_TRUE(auth->currentUser()) << "a refused password keeps the session";
    EXPECT_EQ(describe(call([&](auto d) { auth->confirmPasswordReset(reset, "brand new", d); })),
              "ok");
    EXPECT_FALSE(auth->currentUser()) << "the reset ended the session";
    EXPECT_EQ(describe(signIn(*auth, "ada@example.com", "secret1")), "INVALID_LOGIN_CREDENTIALS");
    EXPECT_TRUE(signIn(*auth, "ada@example.com", "brand new").ok());
}

TEST_F(EmbeddedAuthTest, RequestsStillWaitingAtDestructionAreCancelledOnce) {
    auto auth = start(creds);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The first request holds the worker until the owner is going away.
    auth->checkDependencies([released](int, std::string) { released.wait(); });
    std::mutex m;
    std::map<std::string, int> outcomes;
    for (int i = 0; i < 5; ++i)
        auth->signIn("ada@example.com", "secret1", [&](Result<User> r) {
            std::lock_guard lock(m);
            // Counting by outcome catches both faults: a lost completion would give 4, a repeated
            // one 6.
            ++outcomes[r.status().cancelled() ? "Cancelled" : describe(r)];
        });
    // The release must come from another thread, because the reset below waits for the worker,
    // which is itself waiting for the release. The pause lets destruction begin first; released
    // sooner, the worker could start on the queued sign-ins.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        release.set_value();
    });
    auth.reset();
    releaser.join();
    // Read without the lock, since destruction returns only after the completions have run.
    EXPECT_EQ(outcomes, (std::map<std::string, int>{{"Cancelled", 5}}));
}

TEST_F(EmbeddedAuthTest, AFileThatCannotBeOpenedFailsTheDependencyCheck) {
    std::filesystem::create_directories(dir.path() / "accounts.sqlite");  // a folder in its place
    EmbeddedAuthOptions o = EmbeddedAuthOptions::inDataFolder(dir.path(), creds);
    // Construction succeeds even though the file cannot be opened; the failure is reported by the
    // check, and later requests complete as Unavailable instead of hanging.
    EmbeddedAuth auth(o);
    const auto [status, why] = await<std::pair<int, std::string>>([&](auto done) {
        auth.checkDependencies([done](int s, std::string w) { done({s, w}); });
    });
    EXPECT_EQ(status, EmbeddedAuth::kDependencyUnavailable);
    EXPECT_NE(why.find("accounts.sqlite"), std::string::npos) << why;
    EXPECT_EQ(auth.store(), nullptr);
    EXPECT_EQ(await<Result<User>>([&](auto d) { auth.signIn("ada@example.com", "secret1", d); })
                  .status()
                  .code(),
              Status::Code::Unavailable);
}

}  // namespace
}  // namespace quorin
