/*
 * Turns the outcome of a failed account request into a sentence for the user, and a text pasted
 * from a mail into a code and its kind. The failure functions compare the start of the Status
 * message with the service's codes, look at the status code as well, and end in a general sentence
 * that carries the raw message. The first test that matches wins, so a code the function knows
 * gets its own words even when the status is Unavailable. Nothing here logs or shows a popup; the
 * caller does that with the returned text.
 */
#include "src/accounts/accountrules.h"

#include <QCoreApplication>
#include <QObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <string>

namespace quorin {

namespace {
// Looks at the start of the message only, since rfind from position 0 can match nowhere else. A
// code followed by more text still counts: "WEAK_PASSWORD : too short" matches "WEAK_PASSWORD",
// "ERROR WEAK_PASSWORD" does not.
bool startsWith(const Status& st, const char* code) {
    return st.message().rfind(code, 0) == 0;
}
// The context of the texts below for translators.
struct AccountRules {
    // Texts of this tr() are looked up under "AccountRules", those of QObject::tr under "QObject".
    // Moving a sentence from one to the other loses its translation until the translation files
    // follow.
    Q_DECLARE_TR_FUNCTIONS(AccountRules)
};
}  // namespace

// Has no branch for a cancelled request: Accounts::createUser words that case itself and asks here
// only about other failures.
QString signUpFailure(const Status& st) {
    auto is = [&st](const char* c) { return startsWith(st, c); };
    if (is("EMAIL_EXISTS"))
        return QObject::tr(
            "That e-mail address already has an account. Sign in with it, "
            "or sign up with another address.");
    if (is("WEAK_PASSWORD"))
        return QObject::tr("The password is too short: use at least 6 characters.");
    if (is("PASSWORD_TOO_LONG"))
        return QObject::tr("The password is too long: use at most 4,096 bytes.");
    if (is("INVALID_EMAIL") || is("MISSING_EMAIL"))
        return QObject::tr("That is not an e-mail address. Check it and try again.");
    if (is("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return QObject::tr(
            "Too many attempts from this device. Wait a few minutes and try "
            "again.");
    // One status code covers two situations. Only the message tells a server that answered it is
    // too busy from one that gave no answer.
    if (st.code() == Status::Code::Unavailable) {
        if (is("SERVICE_UNAVAILABLE"))
            return QObject::tr(
                "The server is too busy to create your account right now. "
                "Try again in a moment.");
        return QObject::tr(
            "The server cannot be reached, so no account was created. Check "
            "your connection and try again.");
    }
    return QObject::tr(
               "Your account could not be created (%1). Please check the log for "
               "more detail.")
        .arg(QString::fromStdString(st.message()));
}

// Words the failures of both steps of Accounts::changePassword, the renewed sign-in with the
// current password and the update itself, so codes of either step can arrive here.
QString changePasswordFailure(const Status& st) {
    auto is = [&st](const char* c) { return startsWith(st, c); };
    // The message of a cancelled Status is free text ("cancelled" by default), so the status code
    // decides and not the message.
    if (st.cancelled()) return QObject::tr("The change was cancelled; the password is unchanged.");
    if (is("INVALID_LOGIN_CREDENTIALS") || is("INVALID_PASSWORD") || is("EMAIL_NOT_FOUND"))
        return QObject::tr("The current password is not right.");
    if (is("WEAK_PASSWORD"))
        return QObject::tr("The new password is too short: use at least 6 characters.");
    if (is("PASSWORD_TOO_LONG"))
        return QObject::tr("The new password is too long: use at most 4,096 bytes.");
    if (is("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return QObject::tr("Too many attempts from this device. Wait a few minutes and try again.");
    if (is("CREDENTIAL_TOO_OLD_LOGIN_AGAIN") || is("INVALID_ID_TOKEN") || is("USER_NOT_FOUND") ||
        is("TOKEN_EXPIRED"))
        return QObject::tr("Your session has ended. Sign in again, then change your password.");
    if (st.code() == Status::Code::Unavailable)
        return QObject::tr(
            "The server cannot be reached, so the password was not changed. Check your "
            "connection and try again.");
    return QObject::tr("The password could not be changed (%1).")
        .arg(QString::fromStdString(st.message()));
}

// A text with "oobCode=" is read as a link, any other as a bare code.
// "page?mode=resetPassword&oobCode=abc123" gives the code "abc123" and Kind::Reset; "abc123" alone
// gives the same code and Kind::Unknown.
MailLink mailLinkOf(const QString& text) {
    const QString t = text.trimmed();
    MailLink link;
    if (!t.contains(QLatin1String("oobCode="))) {
        // A bare code is one word of the characters codes are made of.
        static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]{6,200}$"));
        // A blank or other punctuation inside the text, or a length outside 6 to 200, leaves the
        // code empty, and the callers then ask for the link again.
        if (word.match(t).hasMatch()) link.code = t;
        return link;
    }
    const QUrl url(t);
    // Where QUrl finds no query, the part after the first "?" is taken. With no "?" either,
    // indexOf gives -1 and mid starts at 0, so a pasted tail such as
    // "mode=verifyEmail&oobCode=abc123" is read whole.
    const QUrlQuery query(url.hasQuery() ? url.query() : t.mid(t.indexOf(QLatin1Char('?')) + 1));
    // Percent escapes are decoded, so "%2D" in the link becomes "-" in the code. A link without a
    // value here leaves the code empty.
    link.code = query.queryItemValue(QStringLiteral("oobCode"), QUrl::FullyDecoded);
    const QString mode = query.queryItemValue(QStringLiteral("mode"));
    // Any other mode, or none, leaves the kind Unknown, which both forms in Accounts accept.
    if (mode == QLatin1String("resetPassword")) link.kind = MailLink::Kind::Reset;
    if (mode == QLatin1String("verifyEmail")) link.kind = MailLink::Kind::Verify;
    return link;
}

// `reset` changes the wording for expired and refused codes only. Both callers return on a
// cancelled Status before they get here.
QString mailCodeFailure(const Status& st, bool reset) {
    auto is = [&st](const char* c) { return startsWith(st, c); };
    if (is("EXPIRED_OOB_CODE"))
        return reset ? QObject::tr("That reset link has expired. Ask for a new one.")
                     : QObject::tr("That verification link has expired. Send a new one.");
    if (is("INVALID_OOB_CODE"))
        return reset ? QObject::tr("That is not the link of a reset mail, or it was used already.")
                     : QObject::tr(
                           "That is not the link of a verification mail, or it was used "
                           "already.");
    if (is("WEAK_PASSWORD"))
        return QObject::tr("The new password is too short: use at least 6 characters.");
    if (is("PASSWORD_TOO_LONG"))
        return QObject::tr("The new password is too long: use at most 4,096 bytes.");
    if (is("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return QObject::tr("Too many attempts from this device. Wait a few minutes and try again.");
    if (st.code() == Status::Code::Unavailable)
        return QObject::tr("The server cannot be reached. Check your connection and try again.");
    return QObject::tr("It did not work (%1).").arg(QString::fromStdString(st.message()));
}

// The Status message becomes the reason within the sentence. A caller that never reached the
// service builds an Unavailable Status with a translated reason of its own, as
// Accounts::startSignIn does.
QString serverUnreachable(const Status& st) {
    return AccountRules::tr(
               "The server cannot be reached: %1. Check your connection; the app tries "
               "again by itself.")
        .arg(QString::fromStdString(st.message()));
}

QString signInFailure(const Status& st) {
    auto is = [&st](const char* c) { return startsWith(st, c); };
    if (st.cancelled())
        return AccountRules::tr("The sign-in was interrupted before the server answered. Try again.");
    // The server answers a wrong password and an unknown address alike.
    if (is("INVALID_LOGIN_CREDENTIALS") || is("INVALID_PASSWORD") || is("EMAIL_NOT_FOUND"))
        return AccountRules::tr(
            "The e-mail or the password is not right. Check both and try again, or use "
            "\"Forgot password\" to set a new password.");
    if (is("INVALID_EMAIL") || is("MISSING_EMAIL"))
        return AccountRules::tr("That is not an e-mail address. Check it and try again.");
    if (is("USER_DISABLED"))
        return AccountRules::tr("This account has been switched off. Ask the studio's administrator.");
    if (is("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return AccountRules::tr("Too many attempts from this device. Wait a few minutes and try again.");
    if (st.code() == Status::Code::Unavailable) return serverUnreachable(st);
    return AccountRules::tr("The sign-in failed (%1).").arg(QString::fromStdString(st.message()));
}

QString resetMailFailure(const Status& st) {
    if (startsWith(st, "INVALID_EMAIL") || startsWith(st, "MISSING_EMAIL"))
        return AccountRules::tr("That is not an e-mail address. Check it and try again.");
    if (startsWith(st, "TOO_MANY_ATTEMPTS_TRY_LATER"))
        return AccountRules::tr("Too many attempts from this device. Wait a few minutes and try again.");
    if (st.code() == Status::Code::Unavailable) return serverUnreachable(st);
    if (st.cancelled()) return AccountRules::tr("The request was interrupted. Try again.");
    return AccountRules::tr("No e-mail was sent (%1).").arg(QString::fromStdString(st.message()));
}

QString verificationMailFailure(const Status& st) {
    if (startsWith(st, "TOO_MANY_ATTEMPTS_TRY_LATER"))
        return AccountRules::tr("Too many attempts from this device. Wait a few minutes and try again.");
    if (startsWith(st, "INVALID_ID_TOKEN") || startsWith(st, "USER_NOT_FOUND") ||
        startsWith(st, "TOKEN_EXPIRED"))
        return AccountRules::tr("Your session has ended. Sign in again, then send the e-mail.");
    if (st.code() == Status::Code::Unavailable) return serverUnreachable(st);
    if (st.cancelled()) return AccountRules::tr("The request was interrupted. Try again.");
    return AccountRules::tr("No e-mail was sent (%1).").arg(QString::fromStdString(st.message()));
}

// The names must come in already translated. Three names give "Type your e-mail address, a
// password and a user name.", followed by the remark on spaces; an empty list gives an empty text.
QString missingFields(const QStringList& names) {
    if (names.isEmpty()) return QString();
    QString list = names.first();
    // The last name is the one where i + 1 equals the size: of three, i = 1 is joined with ", "
    // and i = 2 with " and ". A single name skips the loop.
    for (qsizetype i = 1; i < names.size(); ++i)
        list += (i + 1 == names.size() ? AccountRules::tr(" and ") : AccountRules::tr(", ")) + names[i];
    return AccountRules::tr("Type %1. Spaces alone do not count.").arg(list);
}

}  // namespace quorin
