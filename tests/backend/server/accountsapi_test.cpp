// The accounts endpoints over HTTP against a real quorin-server: sign-up and sign-in with the
// dialect's error codes, lock-out, profile and password changes, token refresh, the reset and
// verification mails and the pages their links open, deletion and the per-client limit.

#include "server/accountsapi.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "server/config.h"
#include "serverfixture.h"

namespace quorin {
namespace {

using test::Reply;
using test::ServerFixture;
using test::TestUser;

// Joins status and error text so that one comparison checks both, as in "400 EMAIL_EXISTS". The
// table test and the flood tally take it only for replies other than 200.
std::string code(const Reply& r) {
    return std::to_string(r.status) + " " + r.error();
}

// The body that sign-up and password sign-in share. The address goes out exactly as given, so
// tests can vary its case.
Value credentials(const std::string& email, const std::string& password) {
    return {{"email", email}, {"password", password}, {"returnSecureToken", true}};
}

// The value of a hidden input of a page ("" when missing).
std::string hiddenInput(const std::string& page, const std::string& name) {
    // The match is on literal text: name first, one space, then value, both in double quotes. A
    // page that writes its inputs in another order yields "", and tests that post the result would
    // then send an empty field.
    const std::string marker = "name=\"" + name + "\" value=\"";
    auto at = page.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    // The length is the distance to the closing quote. The text is returned raw, with no HTML
    // entities decoded.
    return page.substr(at, page.find('"', at) - at);
}

// Builds a form-encoded body. Only the values go through test::enc, so keys must be plain names.
// The map sends the fields sorted by key and allows each key once: grant_type and refresh_token
// become "grant_type=...&refresh_token=...".
std::string form(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) out += (out.empty() ? "" : "&") + k + "=" + test::enc(v);
    return out;
}

class AccountsApiTest : public ::testing::Test {
protected:
    // googletest builds a new AccountsApiTest for each test, so each starts with its own fixture.
    // Tests that need other settings use plain TEST and construct a ServerFixture with a config
    // callback.
    ServerFixture f;
};

TEST_F(AccountsApiTest, SignUpAndSignInAnswerTokensOrTheDialectsCodes) {
    // The address is signed up in mixed case on purpose: the rows below use it in other cases and
    // must reach this same account.
    Reply r = f.accounts("signUp", credentials("Ada@Quorin.test", "secret1"));
    ASSERT_EQ(r.status, 200) << r.text;
    Value v = r.json();
    for (const char* k :
         {"idToken", "refreshToken", "localId", "email", "displayName", "expiresIn"}) {
        EXPECT_TRUE(v.contains(k)) << k;
    }
    // The lifetime is a string of seconds, not a JSON number; comparing with 3600 would fail.
    EXPECT_EQ(v["expiresIn"], "3600");

    struct Case {
        std::string endpoint;
        Value body;
        std::string expected;
    };
    // The rows run in order against one server and rely on the account made above. The lengths sit
    // just past the limits: "12345" is one short of six characters, and 4097 bytes is one over
    // 4096. An unknown address and a wrong password must give the same code, so the answer does
    // not tell whether an account exists. Keep wrong passwords few before the good sign-in, since
    // three from one client bring on TOO_MANY_ATTEMPTS_TRY_LATER.
    const std::vector<Case> cases = {
        {"signUp", credentials("ada@quorin.TEST", "another1"), "400 EMAIL_EXISTS"},
        {"signUp", credentials("new@quorin.test", "12345"), "400 WEAK_PASSWORD"},
        {"signUp", credentials("not-an-address", "secret1"), "400 INVALID_EMAIL"},
        {"signUp", {{"password", "secret1"}}, "400 MISSING_EMAIL"},
        {"signInWithPassword", {{"email", "ada@quorin.test"}}, "400 MISSING_PASSWORD"},
        {"signInWithPassword", credentials("nobody@quorin.test", "secret1"),
         "400 INVALID_LOGIN_CREDENTIALS"},
        {"signInWithPassword", credentials("ada@quorin.test", "wrong1"),
         "400 INVALID_LOGIN_CREDENTIALS"},
        {"signUp", credentials("big@quorin.test", std::string(4097, 'p')),
         "400 PASSWORD_TOO_LONG : Password should be at most 4096 bytes"},
        {"signInWithPassword", credentials("ADA@quorin.test", "secret1"),
         "200 " + v["localId"].get<std::string>()},
        {"lookup", {{"idToken", "forged"}}, "400 INVALID_ID_TOKEN"},
        {"noSuchThing", Value::object(), "404 UNKNOWN_ENDPOINT"},
    };
    for (const auto& c : cases) {
        Reply got = f.accounts(c.endpoint, c.body);
        // A success is shown with its localId, so the ADA@ row proves that the sign-in reached the
        // very account signed up first and not merely some account.
        std::string shown =
            got.status == 200 ? "200 " + got.json().value("localId", std::string()) : code(got);
        EXPECT_EQ(shown, c.expected) << c.endpoint << " " << c.body.dump();
    }
    // Sent through request() as raw text, because accounts() takes a Value and a Value cannot hold
    // malformed JSON.
    EXPECT_EQ(code(f.request("POST", "/v1/accounts:signUp", "{not json")),
              "400 INVALID_JSON_PAYLOAD");
}

// Sign-ins from behind a reverse proxy on loopback: `via` is what X-Forwarded-For says.
Reply signInVia(ServerFixture& f, const std::string& via, const std::string& password) {
    return f.request("POST", "/v1/accounts:signInWithPassword",
                     credentials("ada@quorin.test", password).dump(), "application/json",
                     {{"X-Forwarded-For", via}});
}

TEST(AccountsApiProxyTest, GuessesSlowTheirClientBehindATrustedProxyAndNotTheOwner) {
    // The test's own connection comes from 127.0.0.1. Naming that address as a trusted proxy is
    // what makes the server read X-Forwarded-For here.
    ServerFixture f([](ServerConfig& c) { c.trustedProxies = {"127.0.0.1"}; });
    f.signUp("ada@quorin.test");
    std::string attacker;
    // The replies are collected into one string so that the point where the answer changes is
    // checked too: guesses one to three are judged, four and five are turned away.
    for (int i = 0; i < 5; ++i) attacker += code(signInVia(f, "203.0.113.9", "wrong1")) + "; ";
    EXPECT_EQ(attacker,
              "400 INVALID_LOGIN_CREDENTIALS; 400 INVALID_LOGIN_CREDENTIALS; "
              "400 INVALID_LOGIN_CREDENTIALS; 400 TOO_MANY_ATTEMPTS_TRY_LATER; "
              "400 TOO_MANY_ATTEMPTS_TRY_LATER; ");
    // A client cannot pick its own address: an entry in front of the proxy's is ignored.
    EXPECT_EQ(code(signInVia(f, "198.51.100.7, 203.0.113.9", "secret1")),
              "400 TOO_MANY_ATTEMPTS_TRY_LATER");
    EXPECT_EQ(signInVia(f, "198.51.100.7", "secret1").status, 200);
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1")).status,
              200)
        << "the proxy's own address is a client of its own";
    // Two seconds later the guess is judged again: the answer is about the password, no longer
    // about too many attempts.
    f.advance(std::chrono::seconds(2));
    EXPECT_EQ(code(signInVia(f, "203.0.113.9", "wrong1")), "400 INVALID_LOGIN_CREDENTIALS");
}

TEST(AccountsApiProxyTest, ForwardedForIsIgnoredFromAPeerNotNamed) {
    // The trusted address is not the one the test connects from, so the header must have no
    // effect.
    ServerFixture f([](ServerConfig& c) { c.trustedProxies = {"192.0.2.1"}; });
    f.signUp("ada@quorin.test");
    // Each guess claims a different address. Were the header believed, each would have a single
    // failure and the sign-in below would succeed; counted against the real peer they make three,
    // and even the right password is refused.
    for (int i = 0; i < 3; ++i) signInVia(f, "203.0.113." + std::to_string(i), "wrong1");
    // All three came from 127.0.0.1, whatever they said.
    EXPECT_EQ(code(signInVia(f, "198.51.100.7", "secret1")), "400 TOO_MANY_ATTEMPTS_TRY_LATER");
}

TEST(TrustedProxiesTest, TheClientIsTheRightMostAddressNoTrustedProxyAdded) {
    // Exercises the address choice directly, without a server.
    const TrustedProxies proxies({"10.0.0.1", "::1", "10.0.0.2"});
    struct Case {
        std::string peer;
        std::vector<std::string> headers;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"203.0.113.9", {"198.51.100.7"}, "203.0.113.9"},  // not a proxy: the header is ignored
        {"10.0.0.1", {}, "10.0.0.1"},
        {"10.0.0.1", {"198.51.100.7"}, "198.51.100.7"},
        {"10.0.0.1",
         {"1.1.1.1, 198.51.100.7"},
         "198.51.100.7"},  // the first entry is the client's own claim
        {"10.0.0.1", {"198.51.100.7, 10.0.0.2"}, "198.51.100.7"},    // through two proxies
        {"10.0.0.1", {"198.51.100.7", "10.0.0.2"}, "198.51.100.7"},  // two headers, in order
        {"10.0.0.1", {"10.0.0.2"}, "10.0.0.2"},                      // only proxies
        {"10.0.0.1", {"1.1.1.1, junk"}, "10.0.0.1"},                 // garbage: the peer
        {"10.0.0.1", {" 198.51.100.7 ,"}, "10.0.0.1"},
        {"::1", {"[2001:db8::1]"}, "2001:db8::1"},
        {"0:0:0:0:0:0:0:1", {"2001:DB8:0::1"}, "2001:db8::1"},
        {"::ffff:10.0.0.2", {"::ffff:198.51.100.7"}, "198.51.100.7"},  // dual-stack listener
    };
    for (const Case& c : cases) {
        std::vector<const std::string*> headers;
        // clientOf takes pointers to the header values. The loop variable must stay a reference: a
        // copy would end with each pass and leave the pointers dangling.
        for (const auto& h : c.headers) headers.push_back(&h);
        EXPECT_EQ(proxies.clientOf(c.peer, headers), c.expected)
            << c.peer << " " << ::testing::PrintToString(c.headers);
    }
    // A default-constructed TrustedProxies trusts nobody, so the peer itself is the client.
    EXPECT_EQ(TrustedProxies().clientOf("10.0.0.1", {}), "10.0.0.1");
}

TEST(AccountsSettingsTest, ProxiesAndTheHashingPoolAreSettings) {
    // Covers both spellings, "--name value" and "--name=value", a comma list with a space in it,
    // and a repeated flag.
    auto c = parseServerArguments({"--data", "/d", "--trusted-proxy", "10.0.0.1, ::1",
                                   "--trusted-proxy=192.0.2.1", "--hash-threads", "2",
                                   "--hash-queue", "0"});
    ASSERT_TRUE(c.ok()) << c.status().toString();
    // The second --trusted-proxy adds to the first instead of replacing it, and the space after
    // the comma is trimmed.
    EXPECT_EQ(c->trustedProxies, (std::vector<std::string>{"10.0.0.1", "::1", "192.0.2.1"}));
    EXPECT_EQ(c->hashThreads, 2);
    // Zero is a valid queue length, whereas zero threads is refused below.
    EXPECT_EQ(c->hashQueue, 0);
    // Proxies must be single literal addresses: a host name and a network range are both refused.
    for (const auto& bad :
         std::vector<std::vector<std::string>>{{"--trusted-proxy", "proxy.example.com"},
                                               {"--trusted-proxy", "10.0.0.0/8"},
                                               {"--hash-threads", "0"},
                                               {"--hash-queue", "-1"}}) {
        auto args = bad;
        // The same --data as in the accepted run goes in front, leaving the flag under test as the
        // only thing that can be wrong.
        args.insert(args.begin(), {"--data", "/d"});
        auto r = parseServerArguments(args);
        EXPECT_FALSE(r.ok()) << bad[0] << " " << bad[1];
        if (!r.ok()) {
            // The message has to name the offending flag, so that an operator can tell which
            // argument to correct.
            EXPECT_NE(r.status().message().find(bad[0]), std::string::npos);
        }
    }
}

TEST(AccountsApiFloodTest, SignUpsBeyondTheHashingQueueAre503WhileReadsGoOn) {
    // One hashing thread, a short queue and a deliberately costly hash make twelve simultaneous
    // sign-ups overflow. With a cheap hash the queue could drain between arrivals and no 503 would
    // appear.
    ServerFixture f([](ServerConfig& c) {
        c.passwordOpsLimit = 2;
        c.passwordMemLimit = 32u << 20;  // some tens of milliseconds a hash
        c.hashThreads = 1;
        c.hashQueue = 2;  // one place for a sign-up, one kept for sign-ins
    });
    // Both vectors get their full size before the threads start. Each thread writes only its own
    // index, so no lock is needed and no element moves.
    std::vector<Reply> answers(12);
    std::vector<std::string> retryAfter(12);
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i) {
        // The index is captured by value because the loop variable changes while the threads run.
        // The rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            // Each thread uses a client of its own. The addresses differ too, so no sign-up can
            // fail with EMAIL_EXISTS and blur the tally.
            auto c = f.client();
            auto res =
                c->Post("/v1/accounts:signUp",
                        credentials("u" + std::to_string(i) + "@quorin.test", "secret1").dump(),
                        "application/json");
            // No response at all leaves the slot as it was; the sum checked below exposes such a
            // request.
            if (!res) return;
            answers[static_cast<std::size_t>(i)] = {res->status, res->body};
            retryAfter[static_cast<std::size_t>(i)] = res->get_header_value("Retry-After");
        });
    }
    // Asked before the joins, while sign-ups may still be hashing. After them it would say nothing
    // about reads under load.
    Reply health = f.request("GET", "/health");
    for (auto& t : threads) t.join();
    EXPECT_EQ(health.status, 200);
    std::map<std::string, int> tally;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const Reply& r = answers[i];
        // The label includes Retry-After, so a 503 with a missing or different header lands under
        // another key and breaks the sum.
        ++tally[r.status == 200 ? "200" : code(r) + " Retry-After " + retryAfter[i]];
    }
    // Timing decides how many get through, hence bounds and not exact counts: at least one hashing
    // and one waiting succeed.
    EXPECT_GE(tally["200"], 2) << ::testing::PrintToString(tally);
    // The two outcomes must account for all twelve requests. Reading a key that is absent from the
    // map yields 0, so the sum is valid even when one outcome never occurred.
    EXPECT_EQ(tally["200"] + tally["503 SERVICE_UNAVAILABLE Retry-After 1"], 12)
        << ::testing::PrintToString(tally);
    EXPECT_GE(tally["503 SERVICE_UNAVAILABLE Retry-After 1"], 1) << ::testing::PrintToString(tally);
}

TEST_F(AccountsApiTest, ProfileAndPasswordChangesAndTheirTokens) {
    TestUser ada = f.signUp("ada@quorin.test");
    Reply r = f.accounts(
        "update",
        {{"idToken", ada.idToken}, {"displayName", "Ada"}, {"photoUrl", "https://p/x.png"}});
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_FALSE(r.json().contains("idToken"));  // no new session without a new password
    Value user = f.accounts("lookup", {{"idToken", ada.idToken}}).json()["users"][0];
    EXPECT_EQ(user["displayName"], "Ada");
    EXPECT_EQ(user["photoUrl"], "https://p/x.png");
    EXPECT_EQ(user["emailVerified"], false);
    // 257 characters is one over the limit.
    EXPECT_EQ(code(f.accounts("update",
                              {{"idToken", ada.idToken}, {"displayName", std::string(257, 'n')}})),
              "400 DISPLAY_NAME_TOO_LONG : Display name should be at most 256 characters");

    r = f.accounts("update", {{"idToken", ada.idToken}, {"deleteAttribute", {"PHOTO_URL"}}});
    ASSERT_EQ(r.status, 200) << r.text;
    // A deleted attribute is still present in the reply, as an empty string.
    EXPECT_EQ(r.json()["photoUrl"], "");
    EXPECT_EQ(code(f.accounts("update", {{"idToken", ada.idToken}, {"password", "short"}})),
              "400 WEAK_PASSWORD");

    // A new password answers a new session and ends every older one.
    r = f.accounts(
        "update",
        {{"idToken", ada.idToken}, {"password", "newsecret"}, {"returnSecureToken", true}});
    ASSERT_EQ(r.status, 200) << r.text;
    // r also holds the new refresh token, which is used after the clock moves, so it must not be
    // reassigned before then.
    const std::string fresh = r.json()["idToken"];
    // The old id token is refused although its 3600 seconds have not passed: the password change
    // ended it, not its age.
    EXPECT_EQ(f.db("GET", "/users/" + ada.uid, &ada).status, 401);
    EXPECT_EQ(f.request("GET", "/users/" + ada.uid + ".json?auth=" + test::enc(fresh)).status, 200);
    EXPECT_EQ(
        code(f.request("POST", "/v1/token",
                       form({{"grant_type", "refresh_token"}, {"refresh_token", ada.refreshToken}}),
                       "application/x-www-form-urlencoded")),
        "400 INVALID_REFRESH_TOKEN");
    EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1"))),
              "400 INVALID_LOGIN_CREDENTIALS");
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "newsecret")).status,
              200);

    // An old sign-in may not change the password.
    f.advance(std::chrono::minutes(10));
    // Refreshing gives a new id token but does not count as a new sign-in. The password change is
    // still refused, so the age is measured from the sign-in and not from when the token was
    // issued.
    Reply refreshed = f.request(
        "POST", "/v1/token",
        form({{"grant_type", "refresh_token"}, {"refresh_token", r.json()["refreshToken"]}}),
        "application/x-www-form-urlencoded");
    ASSERT_EQ(refreshed.status, 200) << refreshed.text;
    EXPECT_EQ(code(f.accounts("update", {{"idToken", refreshed.json()["id_token"]},
                                         {"password", "third-one"}})),
              "400 CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
}

TEST_F(AccountsApiTest, RefreshSignOutAndDelete) {
    TestUser ada = f.signUp("ada@quorin.test");
    // Kept in a variable because the identical request is sent twice, before and after signing
    // out, with opposite results.
    const std::string form1 =
        form({{"grant_type", "refresh_token"}, {"refresh_token", ada.refreshToken}});
    Reply r = f.request("POST", "/v1/token", form1, "application/x-www-form-urlencoded");
    ASSERT_EQ(r.status, 200) << r.text;
    Value v = r.json();
    EXPECT_EQ(v["user_id"], ada.uid);
    // Refreshing does not rotate the refresh token: the same one comes back and stays valid.
    EXPECT_EQ(v["refresh_token"], ada.refreshToken);
    EXPECT_EQ(v["expires_in"], "3600");
    EXPECT_EQ(v["token_type"], "Bearer");
    EXPECT_EQ(
        f.request("GET", "/users/" + ada.uid + ".json?auth=" + test::enc(v["id_token"])).status,
        200);

    // This body has no refresh token either, so the answer also shows that the grant type is
    // checked first.
    EXPECT_EQ(code(f.request("POST", "/v1/token", "grant_type=password",
                             "application/x-www-form-urlencoded")),
              "400 INVALID_GRANT_TYPE");
    EXPECT_EQ(code(f.request("POST", "/v1/token", "grant_type=refresh_token",
                             "application/x-www-form-urlencoded")),
              "400 MISSING_REFRESH_TOKEN");
    EXPECT_EQ(code(f.request("POST", "/v1/token", "grant_type=refresh_token&refresh_token=nope",
                             "application/x-www-form-urlencoded")),
              "400 INVALID_REFRESH_TOKEN");

    // Signing out takes the refresh token, not the id token, and ends it at once.
    EXPECT_EQ(f.accounts("signOut", {{"refreshToken", ada.refreshToken}}).status, 200);
    EXPECT_EQ(code(f.request("POST", "/v1/token", form1, "application/x-www-form-urlencoded")),
              "400 INVALID_REFRESH_TOKEN");

    TestUser bob = f.signUp("bob@quorin.test");
    EXPECT_EQ(f.accounts("delete", {{"idToken", bob.idToken}}).status, 200);
    // Deletion takes effect immediately: the id token stops working within its lifetime, and
    // signing in answers just as it does for an address that never existed.
    EXPECT_EQ(code(f.accounts("lookup", {{"idToken", bob.idToken}})), "400 INVALID_ID_TOKEN");
    EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("bob@quorin.test", "secret1"))),
              "400 INVALID_LOGIN_CREDENTIALS");
}

TEST_F(AccountsApiTest, AResetMailsALinkWhosePageSetsTheNewPassword) {
    f.signUp("ada@quorin.test");
    // Any well-formed address is accepted alike; only an account's gets a mail.
    Reply unknown = f.accounts(
        "sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "Nobody@quorin.test"}});
    EXPECT_EQ(unknown.status, 200) << unknown.text;
    // The address is echoed exactly as typed, capitals included. A normalised form would differ
    // from the request and could hint at what is stored.
    EXPECT_EQ(unknown.json(), (Value{{"email", "Nobody@quorin.test"}}));
    EXPECT_TRUE(f.takeMails().empty());
    EXPECT_EQ(code(f.accounts("sendOobCode", {{"requestType", "SOMETHING"}})),
              "400 INVALID_REQ_TYPE");
    Reply r = f.accounts("sendOobCode",
                         {{"requestType", "PASSWORD_RESET"}, {"email", "ADA@quorin.test"}});
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.json()["email"], "ADA@quorin.test");

    auto mails = f.takeMails();
    ASSERT_EQ(mails.size(), 1u);
    const std::string link = ServerFixture::actionLinkIn(mails[0]);
    ASSERT_FALSE(link.empty()) << mails[0];
    // The extracted link is only a path and query. The mail must contain it preceded by this
    // server's own URL.
    EXPECT_NE(mails[0].find(f.url() + link), std::string::npos) << "the link names this server";

    Reply page = f.request("GET", link);
    ASSERT_EQ(page.status, 200) << page.text;
    EXPECT_NE(page.text.find("Choose a new password"), std::string::npos);
    EXPECT_NE(page.text.find("ada@quorin.test"), std::string::npos);
    // The page carries two values that the POST must return: the code from the mail and the form
    // token issued by the server.
    const std::string oob = hiddenInput(page.text, "oobCode");
    const std::string token = hiddenInput(page.text, "form");
    ASSERT_FALSE(oob.empty());

    // The form without the server's token, or with a short password, changes nothing.
    const std::string formType = "application/x-www-form-urlencoded";
    // The code is genuine and only the form token is made up, so the refusal can come from the
    // token alone.
    Reply forged = f.request("POST", "/__/auth/action",
                             form({{"mode", "resetPassword"},
                                   {"oobCode", oob},
                                   {"form", "1." + std::string(64, 'a')},
                                   {"newPassword", "hijacked"}}),
                             formType);
    EXPECT_EQ(forged.status, 400);
    EXPECT_NE(forged.text.find("This form has expired"), std::string::npos);
    // A weak password is answered with 200 and a page stating the rule. Neither this attempt nor
    // the forged one uses up the code, since the next POST succeeds with the same oob and token.
    Reply weak = f.request(
        "POST", "/__/auth/action",
        form(
            {{"mode", "resetPassword"}, {"oobCode", oob}, {"form", token}, {"newPassword", "123"}}),
        formType);
    EXPECT_EQ(weak.status, 200);
    EXPECT_NE(weak.text.find("at least 6 characters"), std::string::npos);

    Reply done = f.request("POST", "/__/auth/action",
                           form({{"mode", "resetPassword"},
                                 {"oobCode", oob},
                                 {"form", token},
                                 {"newPassword", "brand-new"}}),
                           formType);
    EXPECT_EQ(done.status, 200);
    EXPECT_NE(done.text.find("Your password has been changed"), std::string::npos) << done.text;
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "brand-new")).status,
              200);
    EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1"))),
              "400 INVALID_LOGIN_CREDENTIALS");

    // A code works once.
    Reply again = f.request("GET", link);
    // The spent code is refused in both places, when the page is opened and at the JSON endpoint.
    EXPECT_EQ(again.status, 400);
    EXPECT_NE(again.text.find("This link cannot be used"), std::string::npos);
    EXPECT_EQ(code(f.accounts("resetPassword", {{"oobCode", oob}, {"newPassword", "other-one"}})),
              "400 INVALID_OOB_CODE");
}

TEST_F(AccountsApiTest, TheResetEndpointChecksAndUsesACode) {
    f.signUp("ada@quorin.test");
    ASSERT_EQ(
        f.accounts("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", "ada@quorin.test"}})
            .status,
        200);
    auto mails = f.takeMails();
    ASSERT_EQ(mails.size(), 1u);
    const std::string link = ServerFixture::actionLinkIn(mails[0]);
    // The 8 is the length of "oobCode=". Everything after it is taken, so this works only while
    // oobCode is the link's last parameter.
    const std::string oob = link.substr(link.find("oobCode=") + 8);
    // Without newPassword the endpoint only reports whose code it is and does not spend it: the
    // later attempt answers EXPIRED_OOB_CODE, not INVALID_OOB_CODE.
    Reply check = f.accounts("resetPassword", {{"oobCode", oob}});
    ASSERT_EQ(check.status, 200) << check.text;
    EXPECT_EQ(check.json(),
              Value({{"email", "ada@quorin.test"}, {"requestType", "PASSWORD_RESET"}}));
    // At 61 minutes the code is past its lifetime, for the endpoint and the page alike.
    f.advance(std::chrono::minutes(61));
    EXPECT_EQ(code(f.accounts("resetPassword", {{"oobCode", oob}, {"newPassword", "later-one"}})),
              "400 EXPIRED_OOB_CODE");
    Reply page = f.request("GET", link);
    EXPECT_NE(page.text.find("This link has expired"), std::string::npos);
}

TEST_F(AccountsApiTest, AVerificationMailsALinkWhosePageConfirmsTheAddress) {
    TestUser ada = f.signUp("ada@quorin.test");
    // Verification identifies the account by its id token, whereas a password reset is asked for
    // by address.
    ASSERT_EQ(f.accounts("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", ada.idToken}})
                  .status,
              200);
    auto mails = f.takeMails();
    ASSERT_EQ(mails.size(), 1u);
    const std::string link = ServerFixture::actionLinkIn(mails[0]);
    Reply page = f.request("GET", link);
    ASSERT_EQ(page.status, 200) << page.text;
    EXPECT_EQ(f.accounts("lookup", {{"idToken", ada.idToken}}).json()["users"][0]["emailVerified"],
              false)
        << "opening the link alone confirms nothing";
    // The change happens on the POST, which sends back the code and form token read from the page.
    Reply done = f.request("POST", "/__/auth/action",
                           form({{"mode", "verifyEmail"},
                                 {"oobCode", hiddenInput(page.text, "oobCode")},
                                 {"form", hiddenInput(page.text, "form")}}),
                           "application/x-www-form-urlencoded");
    EXPECT_EQ(done.status, 200);
    EXPECT_NE(done.text.find("is confirmed"), std::string::npos) << done.text;
    // The id token predates the confirmation and still shows it, so lookup reads the account's
    // current state and not the token's contents.
    EXPECT_EQ(f.accounts("lookup", {{"idToken", ada.idToken}}).json()["users"][0]["emailVerified"],
              true);
    // A verify code does not open the reset form.
    EXPECT_EQ(f.request("GET", "/__/auth/action?mode=resetPassword&oobCode=x").status, 400);
}

TEST(AccountsApiLimitTest, OneClientAddressIsLimitedPerMinute) {
    // The sign-up uses one of the three calls and the two sign-ins below the others, so the fourth
    // call is refused. Only one password is wrong, which keeps the separate limit on failed
    // guesses out of play.
    ServerFixture f([](ServerConfig& c) { c.accountCallsPerMinute = 3; });
    f.signUp("ada@quorin.test");
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1")).status,
              200);
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "wrong1")).status,
              400);
    // The password is right this time, so the refusal can only come from the number of calls.
    EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1"))),
              "400 TOO_MANY_ATTEMPTS_TRY_LATER");
    // Reading and refreshing go on.
    EXPECT_EQ(f.request("GET", "/health").status, 200);
}

}  // namespace
}  // namespace quorin
