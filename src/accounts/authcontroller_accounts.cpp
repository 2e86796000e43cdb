// Sign-in, sign-up, sign-out, remember-me, and the password and e-mail maintenance of the
// signed-in account. Texts of log lines and popups are the ones users and support know.
#include <QDebug>

#include "core/preferences.h"
#include "core/utils.h"
#include "shell/authcontroller.h"

namespace quorin {

namespace {
const QString kErrorTitle = QStringLiteral("Error Message");
const QString kInfoTitle = QStringLiteral("Information");

// Completions run on the service's threads, so the popup is posted through the session's link
// instead of being shown directly. Title and message are captured by value because the posted call
// may run after the caller has returned.
void popup(const std::shared_ptr<AuthController::Session>& s, QString title, QString message) {
    s->link.post([title, message](AuthController& c) { c.ShowPopup(title, message); });
}
}  // namespace

// The presence of the old key marks the move as still to be done. After a successful write the key
// is gone and the next call returns at the first check; after a failed write it stays, so a later
// call tries again with the same password.
void AuthController::movePlainPassword() {
    Preferences& prefs = m_services->preferences();
    if (!prefs.hasKey(PrefKey::LegacyPwd)) return;
    const std::string plain = prefs.getString(PrefKey::LegacyPwd);
    // Only a password that made it into the protected store leaves the preferences.
    if (m_services->credentials().write("Pwd", plain).ok()) {
        prefs.deleteKey(PrefKey::LegacyPwd);
        prefs.save();
    } else {
        qDebug() << "the remembered password could not be moved to the credential store";
    }
}

// ---- Sign-in

void AuthController::SignIn_Click() {
    const QString email = fieldText("txtSignInEmail");
    const QString pwd = fieldText("ipfSignInPwd");
    // Trimming here serves only the test: a field of three blanks counts as empty and is refused
    // before any request goes out.
    if (email.trimmed().isEmpty() || pwd.trimmed().isEmpty()) {
        writeLog("SignIn_Click", "Email or Pwd is null");
        ShowPopup(kErrorTitle, QStringLiteral("Email or Password is null"));
        return;
    }
    // The e-mail goes as typed, the password trimmed; remember-me keeps the field as typed.
    signIn(email, pwd.trimmed(), email, pwd);
}

// The same pair is both sent and remembered. Nothing is trimmed or checked for blanks here, so the
// caller passes the texts exactly as the service should get them.
void AuthController::SigninAsync(const QString& email, const QString& pwd) {
    signIn(email, pwd, email, pwd);
}

// Takes two pairs of credentials: the first is sent to the service, the second is what remember-me
// stores if the sign-in succeeds. The outcome is handled in HandleEmailSigninResult.
void AuthController::signIn(const QString& email, const QString& pwd, const QString& rememberEmail,
                            const QString& rememberPwd) {
    writeLog("SigninAsync", "Email: " + email.toStdString());
    // A sign-in may come before m_auth is set, so the services' own account service stands in for
    // it. With neither there is no request and no popup.
    Auth* auth = m_auth ? m_auth : (m_services ? &m_services->auth() : nullptr);
    if (!auth) return;
    auto s = m_session;
    Preferences* prefs = &m_services->preferences();
    CredentialStore* creds = &m_services->credentials();
    // The lambda holds the session and copies of the texts, not the controller. The preferences
    // and the credential store are plain pointers, so both must outlive the request.
    auth->signIn(email.toStdString(), pwd.toStdString(),
                 [s, auth, prefs, creds, e = rememberEmail.toStdString(),
                  p = rememberPwd.toStdString()](Result<User> result) {
                     HandleEmailSigninResult(s, auth, std::move(result), e, p, prefs, creds);
                 });
}

// Runs without a controller: all it needs comes in as arguments, and the screen is reached only
// through the session. The popups stay general and send the user to the log, where the service's
// own message is written.
void AuthController::HandleEmailSigninResult(const std::shared_ptr<Session>& s, Auth* auth,
                                             Result<User> result, std::string rememberEmail,
                                             std::string rememberPwd, Preferences* prefs,
                                             CredentialStore* creds) {
    constexpr const char* op = "HandleEmailSigninResult";
    // Raised before the outcome is examined, so cancelled and failed sign-ins signal it too.
    s->checkLogUpdate.raise();
    // Cancellation is tested ahead of the general failure so that it gets its own log line and
    // popup.
    if (result.status().cancelled()) {
        s->writeLog(op, "SigninAsync was canceled.");
        popup(s, kErrorTitle,
              QStringLiteral("SigninAsync was canceled.\n Please check log for more detail."));
        return;
    }
    if (!result.ok()) {
        s->writeLog(op, "SigninAsync encountered an error: " + result.status().message());
        popup(s, kErrorTitle,
              QStringLiteral(
                  "SigninAsync encountered an error.\n Please check log for more detail."));
        return;
    }
    s->writeLog(op, "Email signin done.");
    // Read when the answer arrives, not when the button was pressed, so a toggle changed during
    // the request still counts. The acquire pairs with the release store in
    // ToggleRememberMe_Click.
    if (s->rememberMeOn.load(std::memory_order_acquire)) {
        prefs->setString("Email", rememberEmail);
        // The e-mail goes to the preferences, the password only to the credential store. If that
        // write fails, the e-mail is still saved and the sign-in carries on.
        if (!creds->write("Pwd", rememberPwd).ok())
            qDebug() << "the remembered password could not be stored";
        prefs->save();
    }
    // The user is asked of the service again rather than taken from the result. It reaches the
    // session before the check below, so the session is also told when there is none.
    const std::optional<User> user = auth->currentUser();
    s->setUser(user);
    if (!user) {
        s->writeLog(op, "User is null.");
        return;
    }
    s->writeLog(op, "User:" + user->displayName + " PhotoUrl:" + user->photoUrl);
}

// ---- Sign-up

void AuthController::SignUp_Click() {
    const QString email = fieldText("txtSignUpEmail");
    const QString pwd = fieldText("ipfSignUpPwd");
    const QString username = fieldText("txtSignUpUsername");
    if (email.trimmed().isEmpty() || pwd.trimmed().isEmpty() || username.trimmed().isEmpty()) {
        writeLog("SignUp_Click", "Email or Pwd or Username is null");
        ShowPopup(kErrorTitle, QStringLiteral("Email or Pwd or Username is null"));
        return;
    }
    // The cover goes up before the request, and from here on CreateUserAsync has to take it down
    // on each of its paths.
    m_screen.show(QStringLiteral("PanelLoading"));
    CreateUserAsync(email, pwd.trimmed(), username);
}

void AuthController::CreateUserAsync(const QString& email, const QString& pwd,
                                     const QString& username) {
    constexpr const char* op = "CreateUserAsync";
    // Unlike signIn, there is no fallback to the services' account service. No completion will run
    // on this path, so the cover must be hidden here.
    if (!m_auth) {
        m_screen.hide(QStringLiteral("PanelLoading"));
        writeLog(op, "Exception:the account service is not ready yet");
        return;
    }
    auto s = m_session;
    m_auth->createUser(email.toStdString(), pwd.toStdString(), [s, username](Result<User> result) {
        if (result.status().cancelled()) {
            s->writeLog(op, "CreateUserAsync was canceled.");
        } else if (!result.ok()) {
            s->writeLog(op, "CreateUserAsync encountered an error: " + result.status().message());
        } else {
            s->writeLog(op, "User created successfully: " + result->email);
            // Only a created account goes on to provisioning. It is posted because it works on the
            // controller's members and the screen, and it does nothing but log unless the service
            // has a current user by then.
            s->link.post([username](AuthController& c) {
                c.UpdateUserProfileAsync(username);
                c.m_screen.hide(QStringLiteral("PanelSignIn"));
                c.m_screen.hide(QStringLiteral("PanelSigned"));
            });
        }
        // The cover shown by the sign-up button goes away on every outcome.
        s->link.post([](AuthController& c) { c.m_screen.hide(QStringLiteral("PanelLoading")); });
    });
}

// ---- Sign-out, remember-me, screen links

void AuthController::Logout_Click() {
    if (m_auth) m_auth->signOut();
    m_session->checkLogUpdate.raise();
    Preferences& prefs = m_services->preferences();
    // Undoes the mark that UpdateUserProfileAsync sets, even when there is no account service to
    // sign out of. The remembered e-mail and password are left alone.
    prefs.setInt(Utils::LOGGED, Utils::NONE);
    prefs.save();
    m_screen.hide(QStringLiteral("SettingsPanel"));
}

void AuthController::ToggleRememberMe_Click() {
    const bool on = m_screen.property(QStringLiteral("toggleRememberMe"), "checked").toBool();
    // The completion of a sign-in cannot read the screen from its thread, so the toggle's state is
    // mirrored in this atomic.
    m_session->rememberMeOn.store(on, std::memory_order_release);
    // While the flag is false, a call only updates the mirror and sets the flag; later calls also
    // store the choice. For example, a first call with the toggle on writes no preference, and a
    // second with it off stores 0.
    if (!m_isToggleClick) {
        m_isToggleClick = true;
        return;
    }
    Preferences& prefs = m_services->preferences();
    prefs.setInt(Utils::REMEMBER_ME, on ? 1 : 0);
    prefs.save();
}

void AuthController::GotoSignUp() {
    m_screen.hide(QStringLiteral("PanelSignIn"));
    m_screen.show(QStringLiteral("PanelSignUp"));
}

void AuthController::GotoSignIn() {
    m_screen.show(QStringLiteral("PanelSignIn"));
    m_screen.hide(QStringLiteral("PanelSignUp"));
    m_screen.hide(QStringLiteral("PanelSigned"));
    m_screen.hide(QStringLiteral("PanelPhoneSignIn"));
}

// ---- Password and e-mail maintenance

void AuthController::ForgotPassword_Click() {
    m_screen.show(QStringLiteral("PanelResetPassword"));
}

void AuthController::CancelResetPassword_Click() {
    m_screen.hide(QStringLiteral("PanelResetPassword"));
}

void AuthController::SendPasswordResetEmail() {
    const QString email = fieldText("ipfResetPassword").trimmed();
    if (email.isEmpty()) {
        ShowPopup(kInfoTitle, QStringLiteral("Email can't be empty"));
        return;
    }
    if (!m_auth) return;
    auto s = m_session;
    // The whole outcome is posted, since each branch uses the controller. Cancellation and failure
    // only leave a log line; success also opens the popup.
    m_auth->sendPasswordReset(email.toStdString(), [s](Status st) {
        s->link.post([st](AuthController& c) {
            constexpr const char* op = "SendPasswordResetEmail";
            if (st.cancelled()) {
                c.writeLog(op, "SendPasswordResetEmailAsync was canceled.");
            } else if (!st.ok()) {
                c.writeLog(op, "SendPasswordResetEmailAsync encountered an error: " + st.message());
            } else {
                c.writeLog(op, "Password reset email sent successfully.");
                // Set before the popup opens, so that its OK finds the pending action. SetPassword
                // does the same with its own value.
                c.m_prevAction = Utils::RESET_PASS;
                c.ShowPopup(kInfoTitle, QStringLiteral("Password reset email sent successfully."));
            }
        });
    });
}

void AuthController::ChangePassword_Click() {
    m_screen.show(QStringLiteral("PanelChangePassword"));
}

void AuthController::CancelChangePassword_Click() {
    m_screen.hide(QStringLiteral("PanelChangePassword"));
}

void AuthController::SetPassword() {
    const QString newPassword = fieldText("ipfNewPassword");
    // The fields are compared exactly as typed, without trimming, so a trailing blank in one of
    // them is a mismatch.
    if (newPassword != fieldText("ipfConfirmPassword")) {
        ShowPopup(QStringLiteral("Password Error"), QStringLiteral("Passwords do not match"));
        return;
    }
    // The update applies to the signed-in account; with no service or no current user the call
    // ends without a popup.
    if (!m_auth || !m_auth->currentUser()) return;
    auto s = m_session;
    m_auth->updatePassword(newPassword.toStdString(), [s](Status st) {
        constexpr const char* op = "SetPassword";
        if (st.cancelled()) {
            s->writeLog(op, "UpdatePasswordAsync was canceled.");
        } else if (!st.ok()) {
            s->writeLog(op, "UpdatePasswordAsync encountered an error: " + st.message());
        } else {
            s->writeLog(op, "Password updated successfully.");
            // Log lines go straight through the session from the service's thread, but
            // m_prevAction and the popup belong to the controller and have to be posted.
            s->link.post([](AuthController& c) {
                c.m_prevAction = Utils::CHANGE_PASS;
                c.ShowPopup(kInfoTitle, QStringLiteral("Password updated successfully."));
            });
        }
    });
}

// Needs a signed-in user, like SetPassword. The outcome appears only in the log, so nothing is
// posted to the screen.
void AuthController::SendVerificationEmail() {
    if (!m_auth || !m_auth->currentUser()) return;
    auto s = m_session;
    m_auth->sendEmailVerification([s](Status st) {
        constexpr const char* op = "SendVerificationEmail";
        if (st.cancelled())
            s->writeLog(op, "SendEmailVerificationAsync was canceled.");
        else if (!st.ok())
            s->writeLog(op, "SendEmailVerificationAsync encountered an error: " + st.message());
        else
            s->writeLog(op, "Email sent successfully.");
    });
}

}  // namespace quorin
