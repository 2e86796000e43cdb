#pragma once
// The rules of the account forms that need no screen: why a sign-up or a password change
// failed, in words the user can act on, from the account service's codes. Plain functions;
// any thread.

#include <QString>

#include "tree/status.h"

namespace quorin {

// The account service answers the dialect's codes (EMAIL_EXISTS, WEAK_PASSWORD, ...); a
// server that cannot be reached, or is too busy, answers Unavailable.
QString signUpFailure(const Status& st);
QString changePasswordFailure(const Status& st);

}  // namespace quorin
