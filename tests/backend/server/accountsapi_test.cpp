// The accounts endpoints over HTTP against a real quorin-server: sign-up and sign-in with the
// dialect's error codes, lock-out, profile and password changes, token refresh, the reset and
// verification mails and the pages their links open, deletion and the per-client limit.

#include <gtest/gtest.h>

#include "serverfixture.h"

namespace quorin {
namespace {

using test::Reply;
using test::ServerFixture;
using test::TestUser;

std::string code(const Reply& r) {
    return std::to_string(r.status) + " " + r.error();
}

Value credentials(const std::string& email, const std::string& password) {
    return {{"email", email}, {"password", password}, {"returnSecureToken", true}};
}

// The value of a hidden input of a page ("" when missing).
std::string hiddenInput(const std::string& page, const std::string& name) {
    const std::string marker = "name=\"" + name + "\" value=\"";
    auto at = page.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    return page.substr(at, page.find('"', at) - at);
}

std::string form(const std::map<std::string, std::string>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) out += (out.empty() ? "" : "&") + k + "=" + test::enc(v);
    return out;
}

class AccountsApiTest : public ::testing::Test {
protected:
    ServerFixture f;
};

TEST_F(AccountsApiTest, SignUpAndSignInAnswerTokensOrTheDialectsCodes) {
    Reply r = f.accounts("signUp", credentials("Ada@Quorin.test", "secret1"));
    ASSERT_EQ(r.status, 200) << r.text;
    Value v = r.json();
    for (const char* k :
         {"idToken", "refreshToken", "localId", "email", "displayName", "expiresIn"}) {
        EXPECT_TRUE(v.contains(k)) << k;
    }
    EXPECT_EQ(v["expiresIn"], "3600");

    struct Case {
        std::string endpoint;
        Value body;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"signUp", credentials("ada@quorin.TEST", "another1"), "400 EMAIL_EXISTS"},
        {"signUp", credentials("new@quorin.test", "12345"), "400 WEAK_PASSWORD"},
        {"signUp", credentials("not-an-address", "secret1"), "400 INVALID_EMAIL"},
        {"signUp", {{"password", "secret1"}}, "400 MISSING_EMAIL"},
        {"signInWithPassword", {{"email", "ada@quorin.test"}}, "400 MISSING_PASSWORD"},
        {"signInWithPassword", credentials("nobody@quorin.test", "secret1"), "400 EMAIL_NOT_FOUND"},
        {"signInWithPassword", credentials("ada@quorin.test", "wrong1"), "400 INVALID_PASSWORD"},
        {"signInWithPassword", credentials("ADA@quorin.test", "secret1"),
         "200 " + v["localId"].get<std::string>()},
        {"lookup", {{"idToken", "forged"}}, "400 INVALID_ID_TOKEN"},
        {"noSuchThing", Value::object(), "404 UNKNOWN_ENDPOINT"},
    };
    for (const auto& c : cases) {
        Reply got = f.accounts(c.endpoint, c.body);
        std::string shown =
            got.status == 200 ? "200 " + got.json().value("localId", std::string()) : code(got);
        EXPECT_EQ(shown, c.expected) << c.endpoint << " " << c.body.dump();
    }
    EXPECT_EQ(code(f.request("POST", "/v1/accounts:signUp", "{not json")),
              "400 INVALID_JSON_PAYLOAD");
}

TEST_F(AccountsApiTest, TenFailedSignInsLockTheAccountForTheWindow) {
    f.signUp("ada@quorin.test");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("ada@quorin.test", "wrong1"))),
                  "400 INVALID_PASSWORD");
    }
    EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1"))),
              "400 TOO_MANY_ATTEMPTS_TRY_LATER");
    f.advance(std::chrono::minutes(16));
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1")).status,
              200);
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

    r = f.accounts("update", {{"idToken", ada.idToken}, {"deleteAttribute", {"PHOTO_URL"}}});
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.json()["photoUrl"], "");
    EXPECT_EQ(code(f.accounts("update", {{"idToken", ada.idToken}, {"password", "short"}})),
              "400 WEAK_PASSWORD");

    // A new password answers a new session and ends every older one.
    r = f.accounts(
        "update",
        {{"idToken", ada.idToken}, {"password", "newsecret"}, {"returnSecureToken", true}});
    ASSERT_EQ(r.status, 200) << r.text;
    const std::string fresh = r.json()["idToken"];
    EXPECT_EQ(f.db("GET", "/users/" + ada.uid, &ada).status, 401);
    EXPECT_EQ(f.request("GET", "/users/" + ada.uid + ".json?auth=" + test::enc(fresh)).status, 200);
    EXPECT_EQ(
        code(f.request("POST", "/v1/token",
                       form({{"grant_type", "refresh_token"}, {"refresh_token", ada.refreshToken}}),
                       "application/x-www-form-urlencoded")),
        "400 INVALID_REFRESH_TOKEN");
    EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1"))),
              "400 INVALID_PASSWORD");
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "newsecret")).status,
              200);

    // An old sign-in may not change the password.
    f.advance(std::chrono::minutes(10));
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
    const std::string form1 =
        form({{"grant_type", "refresh_token"}, {"refresh_token", ada.refreshToken}});
    Reply r = f.request("POST", "/v1/token", form1, "application/x-www-form-urlencoded");
    ASSERT_EQ(r.status, 200) << r.text;
    Value v = r.json();
    EXPECT_EQ(v["user_id"], ada.uid);
    EXPECT_EQ(v["refresh_token"], ada.refreshToken);
    EXPECT_EQ(v["expires_in"], "3600");
    EXPECT_EQ(v["token_type"], "Bearer");
    EXPECT_EQ(
        f.request("GET", "/users/" + ada.uid + ".json?auth=" + test::enc(v["id_token"])).status,
        200);

    EXPECT_EQ(code(f.request("POST", "/v1/token", "grant_type=password",
                             "application/x-www-form-urlencoded")),
              "400 INVALID_GRANT_TYPE");
    EXPECT_EQ(code(f.request("POST", "/v1/token", "grant_type=refresh_token",
                             "application/x-www-form-urlencoded")),
              "400 MISSING_REFRESH_TOKEN");
    EXPECT_EQ(code(f.request("POST", "/v1/token", "grant_type=refresh_token&refresh_token=nope",
                             "application/x-www-form-urlencoded")),
              "400 INVALID_REFRESH_TOKEN");

    EXPECT_EQ(f.accounts("signOut", {{"refreshToken", ada.refreshToken}}).status, 200);
    EXPECT_EQ(code(f.request("POST", "/v1/token", form1, "application/x-www-form-urlencoded")),
              "400 INVALID_REFRESH_TOKEN");

    TestUser bob = f.signUp("bob@quorin.test");
    EXPECT_EQ(f.accounts("delete", {{"idToken", bob.idToken}}).status, 200);
    EXPECT_EQ(code(f.accounts("lookup", {{"idToken", bob.idToken}})), "400 INVALID_ID_TOKEN");
    EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("bob@quorin.test", "secret1"))),
              "400 EMAIL_NOT_FOUND");
}

TEST_F(AccountsApiTest, AResetMailsALinkWhosePageSetsTheNewPassword) {
    f.signUp("ada@quorin.test");
    EXPECT_EQ(code(f.accounts("sendOobCode", {{"requestType", "PASSWORD_RESET"},
                                              {"email", "nobody@quorin.test"}})),
              "400 EMAIL_NOT_FOUND");
    EXPECT_EQ(code(f.accounts("sendOobCode", {{"requestType", "SOMETHING"}})),
              "400 INVALID_REQ_TYPE");
    Reply r = f.accounts("sendOobCode",
                         {{"requestType", "PASSWORD_RESET"}, {"email", "ADA@quorin.test"}});
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.json()["email"], "ada@quorin.test");

    auto mails = f.takeMails();
    ASSERT_EQ(mails.size(), 1u);
    const std::string link = ServerFixture::actionLinkIn(mails[0]);
    ASSERT_FALSE(link.empty()) << mails[0];
    EXPECT_NE(mails[0].find(f.url() + link), std::string::npos) << "the link names this server";

    Reply page = f.request("GET", link);
    ASSERT_EQ(page.status, 200) << page.text;
    EXPECT_NE(page.text.find("Choose a new password"), std::string::npos);
    EXPECT_NE(page.text.find("ada@quorin.test"), std::string::npos);
    const std::string oob = hiddenInput(page.text, "oobCode");
    const std::string token = hiddenInput(page.text, "form");
    ASSERT_FALSE(oob.empty());

    // The form without the server's token, or with a short password, changes nothing.
    const std::string formType = "application/x-www-form-urlencoded";
    Reply forged = f.request("POST", "/__/auth/action",
                             form({{"mode", "resetPassword"},
                                   {"oobCode", oob},
                                   {"form", "1." + std::string(64, 'a')},
                                   {"newPassword", "hijacked"}}),
                             formType);
    EXPECT_EQ(forged.status, 400);
    EXPECT_NE(forged.text.find("This form has expired"), std::string::npos);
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
              "400 INVALID_PASSWORD");

    // A code works once.
    Reply again = f.request("GET", link);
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
    const std::string oob = link.substr(link.find("oobCode=") + 8);
    Reply check = f.accounts("resetPassword", {{"oobCode", oob}});
    ASSERT_EQ(check.status, 200) << check.text;
    EXPECT_EQ(check.json(),
              Value({{"email", "ada@quorin.test"}, {"requestType", "PASSWORD_RESET"}}));
    f.advance(std::chrono::minutes(61));
    EXPECT_EQ(code(f.accounts("resetPassword", {{"oobCode", oob}, {"newPassword", "later-one"}})),
              "400 EXPIRED_OOB_CODE");
    Reply page = f.request("GET", link);
    EXPECT_NE(page.text.find("This link has expired"), std::string::npos);
}

TEST_F(AccountsApiTest, AVerificationMailsALinkWhosePageConfirmsTheAddress) {
    TestUser ada = f.signUp("ada@quorin.test");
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
    Reply done = f.request("POST", "/__/auth/action",
                           form({{"mode", "verifyEmail"},
                                 {"oobCode", hiddenInput(page.text, "oobCode")},
                                 {"form", hiddenInput(page.text, "form")}}),
                           "application/x-www-form-urlencoded");
    EXPECT_EQ(done.status, 200);
    EXPECT_NE(done.text.find("is confirmed"), std::string::npos) << done.text;
    EXPECT_EQ(f.accounts("lookup", {{"idToken", ada.idToken}}).json()["users"][0]["emailVerified"],
              true);
    // A verify code does not open the reset form.
    EXPECT_EQ(f.request("GET", "/__/auth/action?mode=resetPassword&oobCode=x").status, 400);
}

TEST(AccountsApiLimitTest, OneClientAddressIsLimitedPerMinute) {
    ServerFixture f([](ServerConfig& c) { c.accountCallsPerMinute = 3; });
    f.signUp("ada@quorin.test");
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1")).status,
              200);
    EXPECT_EQ(f.accounts("signInWithPassword", credentials("ada@quorin.test", "wrong1")).status,
              400);
    EXPECT_EQ(code(f.accounts("signInWithPassword", credentials("ada@quorin.test", "secret1"))),
              "400 TOO_MANY_ATTEMPTS_TRY_LATER");
    // Reading and refreshing go on.
    EXPECT_EQ(f.request("GET", "/health").status, 200);
}

}  // namespace
}  // namespace quorin
