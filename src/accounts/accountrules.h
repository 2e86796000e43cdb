#pragma once
// The rules of the account forms that need no screen: why a sign-up or a password change
// failed, in words the user can act on, from the account service's codes. Plain functions;
// any thread.

#include <QString>
#include <QStringList>

#include "tree/status.h"

namespace quorin {

// The account service answers the dialect's codes (EMAIL_EXISTS, WEAK_PASSWORD, ...); a
// server that cannot be reached, or is too busy, answers Unavailable.
QString signUpFailure(const Status& st);
QString changePasswordFailure(const Status& st);
// The detail lines beside the account popups: what went wrong and what to do.
QString signInFailure(const Status& st);
QString resetMailFailure(const Status& st);
QString verificationMailFailure(const Status& st);
// A server that did not answer, with the transport's reason.
QString serverUnreachable(const Status& st);
// The fields of a form that are empty, named in one sentence ("Type your e-mail address and
// a password."); `names` are the missing fields in the order of the form.
QString missingFields(const QStringList& names);

}  // namespace quorin
