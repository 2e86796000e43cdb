// The words a failed sign-up or password change shows, from the account service's answers:
// each code the service gives, a server that cannot be reached, and a code nobody expected.
#include "src/accounts/accountrules.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(AccountRulesTest, EachFailureOfAPasswordChangeSaysWhatToDo) {
    struct Case {
        Status status;
        const char* said;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(changePasswordFailure(c.status).toStdString(), c.said) << c.status.toString();
}

TEST(AccountRulesTest, ABusyServerAndAnUnreachableOneAreToldApartAtSignUp) {
    EXPECT_EQ(signUpFailure(Status::Unavailable("SERVICE_UNAVAILABLE")).toStdString(),
              "The server is too busy to create your account right now. Try again in a moment.");
    EXPECT_EQ(signUpFailure(Status::Unavailable("connection refused")).toStdString(),
              "The server cannot be reached, so no account was created. Check your connection and "
              "try again.");
    EXPECT_EQ(signUpFailure(Status::InvalidArgument("ODD")).toStdString(),
              "Your account could not be created (ODD). Please check the log for more detail.");
}

}  // namespace
}  // namespace quorin
