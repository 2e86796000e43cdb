// Sign-in, sign-up, sign-out, remember-me, the password and e-mail maintenance of the
// signed-in account, and the provisioning of a new one. Texts of log lines and popups are the
// ones users and support know.
#include "src/accounts/accounts.h"

#include <QDateTime>
#include <QLocale>
#include <chrono>

#include "client/database.h"
#include "game/appearance.h"
#include "layout/paths.h"
#include "layout/provisioning.h"
#include "layout/records.h"
#include "src/accounts/accountrules.h"
#include "src/core/preferences.h"

namespace quorin {

// Carries only the debug lines about the credential store; the course of each request goes to the
// session's writeLog instead.
Q_LOGGING_CATEGORY(lcAccounts, "quorin.accounts")

namespace {
// The popups' titles, in the language of the screens.
QString errorTitle() {
    return Accounts::tr("Error Message");
}
QString infoTitle() {
    return Accounts::tr("Information");
}

// A language set in the configuration wins over that of the system.
std::string deviceLanguage(const AppConfig& config) {
    if (!config.language.empty()) return config.language;
    return QLocale::system().bcp47Name().toStdString();
}

// The offset is that of the local zone at this moment, daylight saving included. It comes in
// seconds and is cut to whole minutes: 19800 seconds become 330 minutes.
std::string nowText(const AppConfig& config) {
    const auto offset = std::chrono::seconds(QDateTime::currentDateTime().offsetFromUtc());
    return generalDateText(std::chrono::system_clock::now(), deviceLanguage(config),
                           std::chrono::duration_cast<std::chrono::minutes>(offset));
}
}  // namespace

// The writes of a provisioning (or of a copy of the default set) still open. The issuer holds
// one count until it has issued them all; the last completion reloads the library, on the
// interface thread, unless the session has ended. Safe for concurrent completions.
class Accounts::Writes {
public:
    Writes(std::shared_ptr<Session> session, ports::LibraryAccess* library)
        : m_session(std::move(session)), m_library(library) {}
    // Call this before issuing the operation it counts, while another count is still held.
    // Otherwise the count could reach zero early and reload the library before the operation is
    // finished. Relaxed order is enough, because adding a count hands no data to another thread.
    void add() { m_open.fetch_add(1, std::memory_order_relaxed); }
    // Every add() needs exactly one done(), on failure and cancellation too; a lost one means the
    // library is never reloaded.
    void done() {
        // fetch_sub returns the count before the subtraction, so 1 marks the last holder, and only
        // one thread can see it. Acquire-release order makes the work of the earlier completions
        // visible to that thread.
        if (m_open.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        // Captures the library pointer and not `this`, because the last holder may release this
        // object before the posted call runs.
        m_session->link.post([library = m_library] { library->reload(); });
    }

private:
    // Shared, so that the session lives until the last completion has posted through its link.
    std::shared_ptr<Session> m_session;
    ports::LibraryAccess* m_library;
    // Starts at 1 for the issuer, whose own done() must come after the last operation it issues.
    std::atomic<int> m_open{1};
};

Accounts::Accounts(AppServices& services, std::shared_ptr<Session> session,
                   ports::Notices& notices, ports::LibraryAccess& library, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_session(std::move(session)),
      m_notices(notices),
      m_library(library) {
    // Comes first, so that a password from the old preference key is already in the credential
    // store when signInRemembered() looks for it there.
    movePlainPassword();
    // The toggle shows the stored choice; setting it here is no user change of the toggle.
    m_shared->rememberMeOn = m_services.preferences().getInt(PrefKey::REMEMBER_ME) == 1;
}

// Null until the start-up check has succeeded, and again once the link is detached. Callers ask
// anew for each action and test the result instead of keeping the pointer as a member.
Auth* Accounts::auth() const {
    // The dependency check binds the service; teardown detaches the session's link.
    if (m_session->dependencyStatus.load(std::memory_order_acquire) != 0 ||
        !m_session->link.attached())
        return nullptr;
    return &m_services.auth();
}

void Accounts::setRememberMe(bool on) {
    // exchange returns the former value, so the signal goes out only on a real change. The flag is
    // atomic because the completion of a sign-in reads it too. Nothing is stored in the
    // preferences here; toggleRememberMe() does that.
    if (m_shared->rememberMeOn.exchange(on, std::memory_order_acq_rel) != on)
        Q_EMIT rememberMeChanged();
}

// Sets both flags before the one signal, so that a listener never sees one panel changed and the
// other not yet.
void Accounts::setPanels(bool signIn, bool signUp) {
    if (m_signInShown == signIn && m_signUpShown == signUp) return;
    m_signInShown = signIn;
    m_signUpShown = signUp;
    Q_EMIT panelsChanged();
}

void Accounts::setCreating(bool on) {
    if (m_creating == on) return;
    m_creating = on;
    Q_EMIT panelsChanged();
}

// An empty text takes the message away; changePassword() uses that at the start of each try.
void Accounts::setChangePasswordError(const QString& why) {
    if (m_changeError == why) return;
    m_changeError = why;
    Q_EMIT changePasswordErrorChanged();
}

// Brings the account data and the panels in line with the session. Without a user the e-mail
// becomes empty and the verified mark false.
void Accounts::showSignedIn(bool signedIn) {
    const std::optional<User> user = m_session->user();
    const QString email = user ? QString::fromStdString(user->email) : QString();
    const bool verified = user && user->emailVerified;
    if (email != m_email || verified != m_emailVerified) {
        m_email = email;
        m_emailVerified = verified;
        Q_EMIT userChanged();
    }
    // Signed in hides both panels. Signed out shows the sign-in panel but leaves the sign-up flag
    // alone, so a refresh does not close a sign-up the user has open.
    if (signedIn)
        setPanels(false, false);
    else
        setPanels(true, m_signUpShown);
}

void Accounts::signInRemembered() {
    Preferences& prefs = m_services.preferences();
    // Both marks are needed: the wish to be remembered and a sign-in on record. logout()
    // overwrites the second one.
    if (prefs.getInt(PrefKey::REMEMBER_ME) == 1 && prefs.getInt(PrefKey::LOGGED) == 1) {
        const QString email = QString::fromStdString(prefs.getString(PrefKey::Email));
        const QString pwd = QString::fromStdString(
            m_services.credentials().read(CredentialKey::Pwd).value_or(std::string()));
        // The remembered password is the field as it was typed; the sign-in that succeeded
        // with it sent it trimmed, so the automatic one does the same.
        signInWith(email, pwd.trimmed());
    }
}

// OK on a popup carries no hint of which popup it was; m_pending, set just before the popup is
// shown, tells what is to follow. With Pending::None nothing happens.
void Accounts::popupAccepted() {
    if (m_pending == Pending::PasswordChanged) {
        // Reset before acting, so that the OK of a later, unrelated popup does not sign the user
        // out again.
        m_pending = Pending::None;
        setShown(m_changeShown, false);
        logout();
    }
    // Set both after a reset mail was sent and after a reset was finished from a pasted link;
    // either way the reset panel closes.
    if (m_pending == Pending::ResetMailSent) {
        m_pending = Pending::None;
        setShown(m_resetShown, false);
    }
}

// Does nothing when the old key is absent. When the credential store refuses the write, the key
// stays and the next start of the object tries again.
void Accounts::movePlainPassword() {
    Preferences& prefs = m_services.preferences();
    if (!prefs.hasKey(PrefKey::LegacyPwd)) return;
    const std::string plain = prefs.getString(PrefKey::LegacyPwd);
    // Only a password that made it into the protected store leaves the preferences.
    if (m_services.credentials().write(CredentialKey::Pwd, plain).ok()) {
        // The order matters: deleting before the write has succeeded would lose the password if
        // the store then failed.
        prefs.deleteKey(PrefKey::LegacyPwd);
        prefs.save();
    } else {
        qCDebug(lcAccounts) << "the remembered password could not be moved to the credential store";
    }
}

// ---- Sign-in

void Accounts::signIn() {
    // Blanks alone count as empty, matching the hint that missingFields() gives. Nothing is sent
    // and the fields stay as they are.
    if (m_signInEmail.trimmed().isEmpty() || m_signInPassword.trimmed().isEmpty()) {
        m_session->writeLog("SignIn_Click", "Email or Pwd is null");
        QStringList missing;
        if (m_signInEmail.trimmed().isEmpty()) missing << tr("your e-mail address");
        if (m_signInPassword.trimmed().isEmpty()) missing << tr("your password");
        m_notices.showPopup(errorTitle(), tr("Email or Password is null"),
                            missingFields(missing));
        return;
    }
    // The e-mail goes as typed, the password trimmed; remember-me keeps the field as typed.
    startSignIn(m_signInEmail, m_signInPassword.trimmed(), m_signInEmail, m_signInPassword);
}

// Remembers the same texts it sends. signIn() instead keeps the fields as typed, which may differ
// by outer blanks.
void Accounts::signInWith(const QString& email, const QString& pwd) {
    startSignIn(email, pwd, email, pwd);
}

// The first two texts are sent, the last two are what remember-me stores on success. The answer
// arrives in `done`, and only there does the session get its user.
void Accounts::startSignIn(const QString& email, const QString& pwd, const QString& rememberEmail,
                           const QString& rememberPwd) {
    // The e-mail is logged, the password never is.
    m_session->writeLog("SigninAsync", "Email: " + email.toStdString());
    Auth* service = auth();
    if (!service) {
        // The account service is bound once the server has answered the start-up check.
        m_session->writeLog("SigninAsync", "SigninAsync encountered an error: the server has "
                                           "not answered yet");
        m_notices.showPopup(
            errorTitle(),
            tr("SigninAsync encountered an error.\n Please check log for more detail."),
            serverUnreachable(Status::Unavailable(
                tr("it has not answered since the app started").toStdString())));
        return;
    }
    // Captures no `this`: the session and the shared flags are held by shared pointers, so the
    // completion does not depend on this object. The service, preferences, credentials and notices
    // are plain pointers and must outlive the request.
    auto done = [service, s = m_session, shared = m_shared, prefs = &m_services.preferences(),
                 creds = &m_services.credentials(), notices = &m_notices,
                 rememberEmail = rememberEmail.toStdString(),
                 rememberPwd = rememberPwd.toStdString()](Result<User> result) {
        constexpr const char* op = "HandleEmailSigninResult";
        // Asked for on every outcome, before the branches below return.
        s->requestSignedInRefresh();
        auto popup = [&s, notices, &result](const QString& message) {
            // The detail is worded now and moved into the posted call, because `result` is gone by
            // the time that call runs.
            s->link.post([notices, message, detail = signInFailure(result.status())] {
                notices->showPopup(errorTitle(), message, detail);
            });
        };
        // Must precede the general test, since a cancelled result is not ok either and would be
        // logged as an error.
        if (result.status().cancelled()) {
            s->writeLog(op, "SigninAsync was canceled.");
            popup(tr("SigninAsync was canceled.\n Please check log for more detail."));
            return;
        }
        if (!result.ok()) {
            s->writeLog(op, "SigninAsync encountered an error: " + result.status().message());
            popup(tr("SigninAsync encountered an error.\n Please check log for more detail."));
            return;
        }
        s->writeLog(op, "Email signin done.");
        // Read when the answer comes, so a change of the toggle while the request was open still
        // counts. With the toggle off, whatever was stored earlier is left alone.
        if (shared->rememberMeOn.load(std::memory_order_acquire)) {
            prefs->setString(PrefKey::Email, rememberEmail);
            // A store that refuses the password does not undo the sign-in; the e-mail is still
            // kept and the failure only leaves a debug line.
            if (!creds->write(CredentialKey::Pwd, rememberPwd).ok())
                qCDebug(lcAccounts) << "the remembered password could not be stored";
            prefs->save();
        }
        // Asks the service rather than the result, and hands the session the answer even when
        // there is none, so that no former user stays behind in it.
        const std::optional<User> user = service->currentUser();
        s->setUser(user);
        if (!user) {
            s->writeLog(op, "User is null.");
            return;
        }
        s->writeLog(op, "User:" + user->displayName + " PhotoUrl:" + user->photoUrl);
    };
    service->signIn(email.toStdString(), pwd.toStdString(), std::move(done));
}

// ---- Sign-up

void Accounts::signUp() {
    // The same rule as in signIn(), with the user name as a third field; the hint names the empty
    // ones in the order of the form.
    if (m_signUpEmail.trimmed().isEmpty() || m_signUpPassword.trimmed().isEmpty() ||
        m_signUpUsername.trimmed().isEmpty()) {
        m_session->writeLog("SignUp_Click", "Email or Pwd or Username is null");
        QStringList missing;
        if (m_signUpEmail.trimmed().isEmpty()) missing << tr("your e-mail address");
        if (m_signUpPassword.trimmed().isEmpty()) missing << tr("a password");
        if (m_signUpUsername.trimmed().isEmpty()) missing << tr("a user name");
        m_notices.showPopup(errorTitle(), tr("Email or Pwd or Username is null"),
                            missingFields(missing));
        return;
    }
    // Raised before the request and lowered by createUser() on each of its ways out. A new early
    // return there must lower it as well, or the form stays covered.
    setCreating(true);
    // The password goes trimmed because signIn() trims too; sent as typed, " abc123 " would not
    // match the "abc123" of the next sign-in.
    createUser(m_signUpEmail, m_signUpPassword.trimmed(), m_signUpUsername);
}

void Accounts::createUser(const QString& email, const QString& pwd, const QString& username) {
    constexpr const char* op = "CreateUserAsync";
    Auth* service = auth();
    if (!service) {
        setCreating(false);
        m_session->writeLog(op, "Exception:the account service is not ready yet");
        // The start-up check of the service has not succeeded: its server did not answer.
        m_notices.showPopup(errorTitle(),
                            tr("The server cannot be reached, so no account was created. Check "
                               "your connection and start the app again."));
        return;
    }
    auto s = m_session;
    // The completion itself only logs and chooses the text. Everything that touches this object's
    // state waits for the posted call below.
    service->createUser(
        email.toStdString(), pwd.toStdString(), [this, s, username](Result<User> result) {
            // Stays empty on success; the posted call uses that as its sign that the account
            // exists.
            QString failure;
            if (result.status().cancelled()) {
                s->writeLog(op, "CreateUserAsync was canceled.");
                failure = tr("CreateUserAsync was canceled.\n Please check log for more detail.");
            } else if (!result.ok()) {
                s->writeLog(op,
                            "CreateUserAsync encountered an error: " + result.status().message());
                failure = signUpFailure(result.status());
            } else {
                s->writeLog(op, "User created successfully: " + result->email);
            }
            // The cover shown by the sign-up button goes away on every outcome.
            s->link.post([this, failure, username] {
                setCreating(false);
                if (!failure.isEmpty()) {
                    m_notices.showPopup(errorTitle(), failure);
                    return;
                }
                // Needs the new account to be the service's current user, as provision() reads the
                // uid and e-mail from there.
                provision(username);
                setPanels(false, m_signUpShown);
            });
        });
}

// ---- Sign-out, remember-me, the way between the screens

void Accounts::logout() {
    // Without a service there is no one to sign out there, but the stored login mark and the
    // signal below still follow.
    if (Auth* service = auth()) service->signOut();
    m_session->requestSignedInRefresh();
    Preferences& prefs = m_services.preferences();
    // Only this mark is rewritten; the remembered e-mail, password and toggle are kept.
    prefs.setInt(PrefKey::LOGGED, LoginType::None);
    prefs.save();
    Q_EMIT signedOut();
}

// The first call that finds m_isToggleClick false only sets it and stores nothing; calls after
// that save the choice. The value is taken from rememberMe(), so setRememberMe() has to run before
// this.
void Accounts::toggleRememberMe() {
    if (!m_isToggleClick) {
        m_isToggleClick = true;
        return;
    }
    Preferences& prefs = m_services.preferences();
    prefs.setInt(PrefKey::REMEMBER_ME, rememberMe() ? 1 : 0);
    prefs.save();
}

// Takes over the box in either direction: agreeing with the box cleared withdraws an earlier
// consent.
void Accounts::agreeTerms() {
    if (m_termsAccepted == m_termsChecked) return;
    m_termsAccepted = m_termsChecked;
    Q_EMIT termsChanged();
}

void Accounts::gotoSignUp() {
    setPanels(false, true);
}

void Accounts::gotoSignIn() {
    setPanels(true, false);
}

// ---- Password and e-mail maintenance

void Accounts::setShown(bool& panel, bool shown) {
    if (panel == shown) return;
    panel = shown;
    Q_EMIT panelsChanged();
}

void Accounts::openResetPassword() {
    setShown(m_resetShown, true);
}

void Accounts::cancelResetPassword() {
    setShown(m_resetShown, false);
}

void Accounts::sendPasswordResetEmail() {
    const QString email = m_resetEmail.trimmed();
    if (email.isEmpty()) {
        m_notices.showPopup(infoTitle(), tr("Email can't be empty"),
                            tr("Type the e-mail address of your account; the link to set a new "
                               "password goes there."));
        return;
    }
    Auth* service = auth();
    if (!service) {
        m_notices.showPopup(errorTitle(), tr("The password reset e-mail was not sent."),
                            serverUnreachable(Status::Unavailable(
                                tr("it has not answered since the app started").toStdString())));
        return;
    }
    // `this` is used only within the posted calls; the log goes through the captured session.
    service->sendPasswordReset(email.toStdString(), [this, s = m_session](Status st) {
        constexpr const char* op = "SendPasswordResetEmail";
        if (!st.ok()) {
            s->writeLog(op, st.cancelled() ? std::string("SendPasswordResetEmailAsync was canceled.")
                                           : "SendPasswordResetEmailAsync encountered an error: " +
                                                 st.message());
            s->link.post([this, detail = resetMailFailure(st)] {
                m_notices.showPopup(errorTitle(), tr("The password reset e-mail was not sent."),
                                    detail);
            });
        } else {
            s->writeLog(op, "Password reset email sent successfully.");
            s->link.post([this] {
                // Set before the popup appears, so that its OK finds it and popupAccepted() closes
                // the panel.
                m_pending = Pending::ResetMailSent;
                m_notices.showPopup(infoTitle(), tr("Password reset email sent successfully."));
            });
        }
    });
}

QString Accounts::mailFolder() const {
    return QString::fromStdString(m_services.config().mailFolder);
}

// The mails' links point to an action page of the server; on the embedded backend nothing
// serves it, so the app finishes what the link asks for itself from the pasted text.
void Accounts::finishPasswordReset() {
    const MailLink link = mailLinkOf(m_resetLink);
    // Only a link that says it is for verification is refused. A bare code has an unknown kind and
    // goes on to the service, which decides whether it fits.
    if (link.code.isEmpty() || link.kind == MailLink::Kind::Verify) {
        m_notices.showPopup(infoTitle(),
                            tr("Paste the whole link from the reset mail, or its code."));
        return;
    }
    if (m_resetNewPassword.isEmpty()) {
        m_notices.showPopup(infoTitle(), tr("Type the new password."));
        return;
    }
    Auth* service = auth();
    if (!service) return;
    service->confirmPasswordReset(
        link.code.toStdString(), m_resetNewPassword.toStdString(),
        [this, s = m_session](Status st) {
            // Ends without a log line or popup, and the typed texts stay in place.
            if (st.cancelled()) return;
            s->writeLog("FinishPasswordReset", st.ok() ? std::string("Password reset.")
                                                       : "The reset failed: " + st.message());
            s->link.post([this, st] {
                // A failure leaves the link and the new password in the fields, so the user can
                // correct one and try again.
                if (!st.ok()) return m_notices.showPopup(infoTitle(), mailCodeFailure(st, true));
                m_resetLink.clear();
                m_resetNewPassword.clear();
                Q_EMIT formChanged();
                m_pending = Pending::ResetMailSent;  // OK closes the reset panel
                m_notices.showPopup(infoTitle(),
                                    tr("Your password was changed. Sign in with the new one."));
            });
        });
}

void Accounts::finishEmailVerification() {
    const MailLink link = mailLinkOf(m_verificationLink);
    // The mirror of the test in finishPasswordReset(): a reset link is refused, an unknown kind is
    // let through.
    if (link.code.isEmpty() || link.kind == MailLink::Kind::Reset) {
        m_notices.showPopup(infoTitle(),
                            tr("Paste the whole link from the verification mail, or its code."));
        return;
    }
    Auth* service = auth();
    if (!service) return;
    service->confirmEmailVerification(link.code.toStdString(), [this, s = m_session](Status st) {
        if (st.cancelled()) return;
        s->writeLog("FinishEmailVerification", st.ok()
                                                   ? std::string("E-mail verified.")
                                                   : "The verification failed: " + st.message());
        s->link.post([this, st] {
            // `false` picks the wording for verification links. The pasted text is kept on failure
            // and cleared only on success.
            if (!st.ok()) return m_notices.showPopup(infoTitle(), mailCodeFailure(st, false));
            m_verificationLink.clear();
            Q_EMIT formChanged();
            m_notices.showPopup(infoTitle(), tr("Your e-mail address is verified."));
        });
    });
}

void Accounts::openChangePassword() {
    // Every opening starts from empty fields (the panel empties its own): no hidden text of
    // an earlier try is left for the cursor to land in.
    m_currentPassword.clear();
    m_newPassword.clear();
    m_confirmPassword.clear();
    Q_EMIT formChanged();
    // Drops the message of an earlier try along with its fields.
    setChangePasswordError(QString());
    setShown(m_changeShown, true);
}

void Accounts::cancelChangePassword() {
    setShown(m_changeShown, false);
}

// Runs in two requests, a sign-in with the current password and then the update. Mistakes in the
// form and failures of the service mostly show in the panel's error line, a mismatch of the two
// new passwords in a popup.
void Accounts::changePassword() {
    // Compares the fields as typed, so a trailing blank in one of them counts as a difference
    // although it would be trimmed before sending.
    if (m_newPassword != m_confirmPassword) {
        m_notices.showPopup(tr("Password Error"),
                            tr("Passwords do not match"),
                            tr("The new password and its confirmation differ (letter case "
                               "counts). Type the same new password in both fields."));
        return;
    }
    // Both passwords go trimmed, as sign-in sends them, so that the new one signs in.
    const QString current = m_currentPassword.trimmed();
    if (current.isEmpty()) {
        setChangePasswordError(tr("Type your current password."));
        return;
    }
    Auth* service = auth();
    const std::optional<User> user = service ? service->currentUser() : std::nullopt;
    // Covers both cases, no service and no signed-in user, because `user` is empty in either.
    if (!user) {
        setChangePasswordError(tr("Sign in first, then change your password."));
        return;
    }
    setChangePasswordError(QString());
    // The shared way out of both steps: logs, then posts the worded reason. The session is a
    // parameter because the callbacks hold their own reference to it and pass that in.
    auto failed = [this](const std::shared_ptr<Session>& s, const Status& st) {
        s->writeLog("SetPassword", (st.cancelled() ? std::string("UpdatePasswordAsync was canceled.")
                                                   : "UpdatePasswordAsync encountered an error: " +
                                                         st.message()));
        s->link.post([this, why = changePasswordFailure(st)] { setChangePasswordError(why); });
    };
    // The account service takes a password change only from a recent sign-in, so the
    // current password signs in again first; its fresh session then makes the change.
    service->signIn(
        user->email, current.toStdString(),
        [this, s = m_session, service, failed, next = m_newPassword.trimmed().toStdString()](
            Result<User> signedIn) {
            // A wrong current password ends here, and the update is never sent.
            if (!signedIn.ok()) return failed(s, signedIn.status());
            service->updatePassword(next, [this, s, failed](Status st) {
                if (!st.ok()) return failed(s, st);
                s->writeLog("SetPassword", "Password updated successfully.");
                s->link.post([this] {
                    // The OK of this popup makes popupAccepted() close the panel and sign out, so
                    // the user returns with the new password.
                    m_pending = Pending::PasswordChanged;
                    m_notices.showPopup(infoTitle(), tr("Password updated successfully."));
                });
            });
        });
}

void Accounts::sendVerificationEmail() {
    Auth* service = auth();
    const std::optional<User> user = service ? service->currentUser() : std::nullopt;
    // Without a signed-in user there is no address to verify, and nothing is sent or shown.
    if (!user) return;
    // The address is copied now, so the popup names the one the mail was requested for even if the
    // user has changed by then.
    service->sendEmailVerification([this, s = m_session, email = user->email](Status st) {
        constexpr const char* op = "SendVerificationEmail";
        if (st.cancelled())
            s->writeLog(op, "SendEmailVerificationAsync was canceled.");
        else if (!st.ok())
            s->writeLog(op, "SendEmailVerificationAsync encountered an error: " + st.message());
        else
            s->writeLog(op, "Email sent successfully.");
        // The button says what became of its tap.
        s->link.post([this, st, email = QString::fromStdString(email)] {
            if (st.ok())
                m_notices.showPopup(infoTitle(), tr("Verification e-mail sent."),
                                    tr("It went to %1. Open the link in it to verify the "
                                       "address; the settings show it as verified after your "
                                       "next sign-in.")
                                        .arg(email));
            else
                m_notices.showPopup(errorTitle(), tr("The verification e-mail was not sent."),
                                    verificationMailFailure(st));
        });
    });
}

// ---- Provisioning of a new account

void Accounts::provision(const QString& username) {
    constexpr const char* op = "UpdateUserProfileAsync";
    Auth* service = auth();
    const std::optional<User> current = service ? service->currentUser() : std::nullopt;
    // The session takes over the service's user before any write, and an empty one as well.
    m_session->setUser(current);
    if (!current) {
        m_session->writeLog(op, "Not signed in, unable to update user profile");
        return;
    }
    m_session->writeLog(op, "Updating user profile");

    // Counts run like this: 1 for this function, 2 with the profile, 3 with the records, 5 with
    // the two reads of the default sets. Each read that finds something to copy adds one more
    // before it ends.
    auto writes = std::make_shared<Writes>(m_session, &m_library);
    auto s = m_session;
    Preferences* prefs = &m_services.preferences();
    // Added before the call and not after it, so the count is right even if the completion comes
    // at once.
    writes->add();
    service->updateProfile(
        username.toStdString(), current->photoUrl, [s, service, prefs, writes](Status st) {
            if (st.cancelled()) {
                s->writeLog(op, "UpdateUserProfileAsync was canceled.");
            } else if (!st.ok()) {
                s->writeLog(op, "UpdateUserProfileAsync encountered an error: " + st.message());
            } else {
                s->writeLog(op, "User profile updated completed");
                // The login mark is stored only once the profile is updated; a cancelled or failed
                // update leaves it as it was.
                prefs->setInt(PrefKey::LOGGED, LoginType::Email);
                prefs->save();
                // Read again from the service, so that the session carries the updated profile and
                // not the copy taken above.
                s->setUser(service->currentUser());
            }
            writes->done();
        });

    // The records go out without waiting for the profile.
    Database& db = m_services.database();
    const AppConfig& config = m_services.config();
    NewAccount account;
    account.uid = current->uid;
    account.email = current->email;
    account.username = username.toStdString();
    account.dateText = nowText(config);
    // The key is made up front, so that the message can be part of the one update below instead of
    // needing a write of its own.
    account.messageKey = db.pushKey(layout::inbox(current->uid));
    account.productUrl = config.productUrl;
    account.avatarText = defaultAppearanceText();
    writes->add();
    db.update(provisioningUpdate(account), [writes](Status) { writes->done(); });
    copyDefaultScripts(current->uid, writes);
    // Gives up the issuer's count and so must stay last. From here on the final completion, on
    // whatever thread, triggers the reload.
    writes->done();
}

// For a copy outside provisioning: it makes its own Writes, so the library reloads after this copy
// alone. If the other overload returns early, the done() here is the last one and the reload still
// happens.
void Accounts::copyDefaultScripts(const QString& uid) {
    auto writes = std::make_shared<Writes>(m_session, &m_library);
    copyDefaultScripts(uid.toStdString(), writes);
    writes->done();
}

void Accounts::copyDefaultScripts(const std::string& uid, const std::shared_ptr<Writes>& writes) {
    Auth* service = auth();
    // Returns before any add(), so the caller's count stays balanced.
    if (!service || !service->currentUser()) return;
    Database* db = &m_services.database();
    // `to` points to a string literal, which lives as long as the program, so the completion may
    // keep the bare pointer.
    for (const auto& [large, to] :
         {std::pair{false, "smallDefault"}, std::pair{true, "largeDefault"}}) {
        writes->add();
        db->get(layout::defaultSet(large), [db, uid, to, writes](Result<Snapshot> r) {
            // The two sets are independent: a failed read or an empty copy skips that set only,
            // and its count is still given back below.
            if (r.ok()) {
                UpdateMap copy = defaultSetCopy(r.value(), uid, to);
                if (!copy.empty()) {
                    // Added while the read still holds its own count. After the done() below the
                    // total could touch zero, and the library would reload before the copy was
                    // written.
                    writes->add();
                    db->update(copy, [writes](Status) { writes->done(); });
                }
            }
            writes->done();
        });
    }
}

}  // namespace quorin
