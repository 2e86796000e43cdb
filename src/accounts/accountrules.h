#pragma once
// The rules of the account forms that need no screen: why a sign-up, a password change or a
// mail's link failed, in words the user can act on, from the account service's codes; what a
// text pasted from an account mail holds. Plain functions; any thread.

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

// What a text pasted from an account mail holds: the mail's whole link (its "mode" says a
// reset or a verification) or the bare code of it. `code` is empty when the text holds none.
struct MailLink {
    enum class Kind { Unknown, Reset, Verify };
    Kind kind = Kind::Unknown;
    QString code;
};
MailLink mailLinkOf(const QString& text);

// Why finishing a reset or a verification with a mail's code failed, in plain words.
QString mailCodeFailure(const Status& st, bool reset);

}  // namespace quorin
