// The words a failed sign-up or password change shows, from the account service's answers:
// each code the service gives, a server that cannot be reached, and a code nobody expected.
#include "src/accounts/accountrules.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

// An InvalidArgument is told apart by the code in its text. The last case keeps an unknown code
// visible in parentheses, so that a user can still report it.
TEST(AccountRulesTest, EachFailureOfAPasswordChangeSaysWhatToDo) {
    struct Case {
        Status status;
        const char* said;
    };
    // "WEAK_PASSWORD : at least 6" must still give the too-short message: text after the code may
    // not defeat the match. The unreachable and cancelled cases also have to say that the old
    // password still holds.
    const std::vector<Case> cases = {
        {Status::InvalidArgument("INVALID_LOGIN_CREDENTIALS"), "The current password is not right."},
        {Status::InvalidArgument("WEAK_PASSWORD : at least 6"),
         "The new password is too short: use at least 6 characters."},
        {Status::InvalidArgument("PASSWORD_TOO_LONG"),
         "The new password is too long: use at most 4,096 bytes."},
        {Status::InvalidArgument("TOO_MANY_ATTEMPTS_TRY_LATER"),
         "Too many attempts from this device. Wait a few minutes and try again."},
        {Status::InvalidArgument("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"),
         "Your session has ended. Sign in again, then change your password."},
        {Status::Unavailable("connection refused"),
         "The server cannot be reached, so the password was not changed. Check your connection "
         "and try again."},
        {Status::Cancelled("shutting down"), "The change was cancelled; the password is unchanged."},
        {Status::InvalidArgument("SOMETHING_NEW"), "The password could not be changed (SOMETHING_NEW)."},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed status tells which case it
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(changePasswordFailure(c.status).toStdString(), c.said) << c.status.toString();
}

// The first two cases share the Unavailable kind, so the text alone decides between "too busy" and
// "cannot be reached".
TEST(AccountRulesTest, ABusyServerAndAnUnreachableOneAreToldApartAtSignUp) {
    EXPECT_EQ(signUpFailure(Status::Unavailable("SERVICE_UNAVAILABLE")).toStdString(),
              "The server is too busy to create your account right now. Try again in a moment.");
    EXPECT_EQ(signUpFailure(Status::Unavailable("connection refused")).toStdString(),
              "The server cannot be reached, so no account was created. Check your connection and "
              "try again.");
    EXPECT_EQ(signUpFailure(Status::InvalidArgument("ODD")).toStdString(),
              "Your account could not be created (ODD). Please check the log for more detail.");
}

// Unlike the sign-up and password-change messages, the one for an unreachable server carries the
// status text along, here the address tried. The Cancelled case has no text and still needs a full
// sentence.
TEST(AccountRulesTest, ASignInFailureSaysWhatHappenedAndWhatToDo) {
    struct Case {
        Status status;
        const char* said;
    };
    const std::vector<Case> cases = {
        {Status::InvalidArgument("INVALID_LOGIN_CREDENTIALS"),
         "The e-mail or the password is not right. Check both and try again, or use \"Forgot "
         "password\" to set a new password."},
        {Status::InvalidArgument("INVALID_EMAIL"),
         "That is not an e-mail address. Check it and try again."},
        {Status::Unavailable("cannot connect to http://127.0.0.1:9"),
         "The server cannot be reached: cannot connect to http://127.0.0.1:9. Check your "
         "connection; the app tries again by itself."},
        {Status::Cancelled(), "The sign-in was interrupted before the server answered. Try again."},
        {Status::Internal("ODD"), "The sign-in failed (ODD)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(signInFailure(c.status).toStdString(), c.said) << c.status.toString();
}

TEST(AccountRulesTest, MissingFieldsAreNamedInTheFormsOrder) {
    // No missing field gives an empty string, not a sentence with a gap in it.
    EXPECT_EQ(missingFields({}).toStdString(), "");
    EXPECT_EQ(missingFields({"your password"}).toStdString(),
              "Type your password. Spaces alone do not count.");
    // Three names are joined as "A, B and C" in the order given; the function does not sort them.
    EXPECT_EQ(missingFields({"your e-mail address", "a password", "a user name"}).toStdString(),
              "Type your e-mail address, a password and a user name. Spaces alone do not count.");
}

}  // namespace
}  // namespace quorin
