// Sign-in, sign-up, sign-out, remember-me, and the password and e-mail maintenance of the
// signed-in account. Texts of log lines and popups are the ones users and support know.
#include "src/accounts/accounts.h"

#include <QDateTime>
#include <QLocale>
#include <QLoggingCategory>
#include <chrono>

#include "src/accounts/elements.h"
#include "client/database.h"
#include "src/core/elements.h"
#include "src/core/preferences.h"
#include "src/core/utils.h"
#include "game/appearance.h"
#include "layout/paths.h"
#include "layout/provisioning.h"
#include "layout/records.h"

namespace quorin {

namespace el = accounts_elements;
namespace core_el = core_elements;

Q_LOGGING_CATEGORY(lcAccounts, "quorin.accounts")

namespace {
const QString kErrorTitle = QStringLiteral("Error Message");
const QString kInfoTitle = QStringLiteral("Information");

std::string deviceLanguage(const AppConfig& config) {
    if (!config.language.empty()) return config.language;
    return QLocale::system().bcp47Name().toStdString();
}

// Why a sign-up failed, in words the user can act on. The account service answers the
// dialect's codes (EMAIL_EXISTS, WEAK_PASSWORD, ...); a server that cannot be reached, or is
// too busy, answers Unavailable.
QString signUpFailure(const Status& st) {
    const std::string& code = st.message();
    auto is = [&code](const char* c) { return code.rfind(c, 0) == 0; };
    if (is("EMAIL_EXISTS"))
        return QStringLiteral(
            "That e-mail address already has an account. Sign in with it, "
            "or sign up with another address.");
    if (is("WEAK_PASSWORD"))
        return QStringLiteral("The password is too short: use at least 6 characters.");
    if (is("PASSWORD_TOO_LONG"))
        return QStringLiteral("The password is too long: use at most 4,096 bytes.");
    if (is("INVALID_EMAIL") || is("MISSING_EMAIL"))
        return QStringLiteral("That is not an e-mail address. Check it and try again.");
    if (is("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return QStringLiteral(
            "Too many attempts from this device. Wait a few minutes and try "
            "again.");
    if (st.code() == Status::Code::Unavailable) {
        if (is("SERVICE_UNAVAILABLE"))
            return QStringLiteral(
                "The server is too busy to create your account right now. "
                "Try again in a moment.");
        return QStringLiteral(
            "The server cannot be reached, so no account was created. Check "
            "your connection and try again.");
    }
    return QStringLiteral(
               "Your account could not be created (%1). Please check the log for "
               "more detail.")
        .arg(QString::fromStdString(code));
}

// Why a password change failed, in words the user can act on.
QString changePasswordFailure(const Status& st) {
    const std::string& code = st.message();
    auto is = [&code](const char* c) { return code.rfind(c, 0) == 0; };
    if (st.cancelled())
        return QStringLiteral("The change was cancelled; the password is unchanged.");
    if (is("INVALID_LOGIN_CREDENTIALS") || is("INVALID_PASSWORD") || is("EMAIL_NOT_FOUND"))
        return QStringLiteral("The current password is not right.");
    if (is("WEAK_PASSWORD"))
        return QStringLiteral("The new password is too short: use at least 6 characters.");
    if (is("PASSWORD_TOO_LONG"))
        return QStringLiteral("The new password is too long: use at most 4,096 bytes.");
    if (is("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return QStringLiteral(
            "Too many attempts from this device. Wait a few minutes and try again.");
    if (is("CREDENTIAL_TOO_OLD_LOGIN_AGAIN") || is("INVALID_ID_TOKEN") ||
        is("USER_NOT_FOUND") || is("TOKEN_EXPIRED"))
        return QStringLiteral("Your session has ended. Sign in again, then change your password.");
    if (st.code() == Status::Code::Unavailable)
        return QStringLiteral(
            "The server cannot be reached, so the password was not changed. Check your "
            "connection and try again.");
    return QStringLiteral("The password could not be changed (%1).")
        .arg(QString::fromStdString(code));
}

std::string nowText(const AppConfig& config) {
    const auto offset = std::chrono::seconds(QDateTime::currentDateTime().offsetFromUtc());
    return generalDateText(std::chrono::system_clock::now(), deviceLanguage(config),
                           std::chrono::duration_cast<std::chrono::minutes>(offset));
}
}  // namespace

// Shows a popup from a completion, on the interface thread.
void Accounts::popup(const std::shared_ptr<Session>& s, const QString& message) {
    s->link.post([this, message] { m_popups.ShowPopup(kErrorTitle, message); });
}

Accounts::Accounts(AppContext& ctx, Popups& popups) : m_ctx(ctx), m_popups(popups) {
    m_popups.setOkHook([this] { onPopupOk(); });
}

QString Accounts::fieldText(const QString& name) {
    return m_ctx.screen().text(name);
}

void Accounts::start() {
    Preferences& prefs = m_ctx.services()->preferences();
    movePlainPassword();
    // The toggle shows the stored choice; setting it here is no user change of the toggle.
    const bool remember = prefs.getInt(PrefKey::REMEMBER_ME) == 1;
    m_shared->rememberMeOn = remember;
    m_ctx.screen().setProperty(el::toggleRememberMe, "checked", remember);
}

void Accounts::signInRemembered() {
    AppServices* services = m_ctx.services();
    Preferences& prefs = services->preferences();
    if (prefs.getInt(PrefKey::REMEMBER_ME) == 1 && prefs.getInt(PrefKey::LOGGED) == 1) {
        const QString email = QString::fromStdString(prefs.getString(PrefKey::Email));
        const QString pwd = QString::fromStdString(
            services->credentials().read(CredentialKey::Pwd).value_or(std::string()));
        // The remembered password is the field as it was typed; the sign-in that succeeded
        // with it sent it trimmed, so the automatic one does the same.
        SigninAsync(email, pwd.trimmed());
    }
}

void Accounts::onPopupOk() {
    ScreenSystem& screen = m_ctx.screen();
    if (m_prevAction == Utils::CHANGE_PASS) {
        m_prevAction = 0;
        screen.hide(el::PanelChangePassword);
        Logout_Click();
    }
    if (m_prevAction == Utils::RESET_PASS) {
        m_prevAction = 0;
        screen.hide(el::PanelResetPassword);
    }
}

void Accounts::movePlainPassword() {
    Preferences& prefs = m_ctx.services()->preferences();
    if (!prefs.hasKey(PrefKey::LegacyPwd)) return;
    const std::string plain = prefs.getString(PrefKey::LegacyPwd);
    // Only a password that made it into the protected store leaves the preferences.
    if (m_ctx.services()->credentials().write(CredentialKey::Pwd, plain).ok()) {
        prefs.deleteKey(PrefKey::LegacyPwd);
        prefs.save();
    } else {
        qCDebug(lcAccounts) << "the remembered password could not be moved to the credential store";
    }
}

// ---- Sign-in

void Accounts::SignIn_Click() {
    const QString email = fieldText(el::txtSignInEmail);
    const QString pwd = fieldText(el::ipfSignInPwd);
    if (email.trimmed().isEmpty() || pwd.trimmed().isEmpty()) {
        m_ctx.writeLog("SignIn_Click", "Email or Pwd is null");
        m_popups.ShowPopup(kErrorTitle, QStringLiteral("Email or Password is null"));
        return;
    }
    // The e-mail goes as typed, the password trimmed; remember-me keeps the field as typed.
    signIn(email, pwd.trimmed(), email, pwd);
}

void Accounts::SigninAsync(const QString& email, const QString& pwd) {
    signIn(email, pwd, email, pwd);
}

void Accounts::signIn(const QString& email, const QString& pwd, const QString& rememberEmail,
                      const QString& rememberPwd) {
    m_ctx.writeLog("SigninAsync", "Email: " + email.toStdString());
    AppServices* services = m_ctx.services();
    Auth* auth = m_ctx.auth() ? m_ctx.auth() : (services ? &services->auth() : nullptr);
    if (!auth) return;
    auth->signIn(
        email.toStdString(), pwd.toStdString(),
        [this, s = m_ctx.session(), shared = m_shared, auth, prefs = &services->preferences(),
         creds = &services->credentials(), e = rememberEmail.toStdString(),
         p = rememberPwd.toStdString()](Result<User> result) {
            handleSignIn(s, shared, auth, std::move(result), e, p, prefs, creds);
        });
}

void Accounts::handleSignIn(const std::shared_ptr<Session>& s,
                            const std::shared_ptr<Shared>& shared, Auth* auth, Result<User> result,
                            std::string rememberEmail, std::string rememberPwd, Preferences* prefs,
                            CredentialStore* creds) {
    constexpr const char* op = "HandleEmailSigninResult";
    s->checkLogUpdate.raise();
    if (result.status().cancelled()) {
        s->writeLog(op, "SigninAsync was canceled.");
        popup(s, QStringLiteral("SigninAsync was canceled.\n Please check log for more detail."));
        return;
    }
    if (!result.ok()) {
        s->writeLog(op, "SigninAsync encountered an error: " + result.status().message());
        popup(s, QStringLiteral(
                     "SigninAsync encountered an error.\n Please check log for more detail."));
        return;
    }
    s->writeLog(op, "Email signin done.");
    if (shared->rememberMeOn.load(std::memory_order_acquire)) {
        prefs->setString(PrefKey::Email, rememberEmail);
        if (!creds->write(CredentialKey::Pwd, rememberPwd).ok())
            qCDebug(lcAccounts) << "the remembered password could not be stored";
        prefs->save();
    }
    const std::optional<User> user = auth->currentUser();
    s->setUser(user);
    if (!user) {
        s->writeLog(op, "User is null.");
        return;
    }
    s->writeLog(op, "User:" + user->displayName + " PhotoUrl:" + user->photoUrl);
}

// ---- Sign-up

void Accounts::SignUp_Click() {
    const QString email = fieldText(el::txtSignUpEmail);
    const QString pwd = fieldText(el::ipfSignUpPwd);
    const QString username = fieldText(el::txtSignUpUsername);
    if (email.trimmed().isEmpty() || pwd.trimmed().isEmpty() || username.trimmed().isEmpty()) {
        m_ctx.writeLog("SignUp_Click", "Email or Pwd or Username is null");
        m_popups.ShowPopup(kErrorTitle, QStringLiteral("Email or Pwd or Username is null"));
        return;
    }
    m_ctx.screen().show(el::PanelLoading);
    CreateUserAsync(email, pwd.trimmed(), username);
}

void Accounts::CreateUserAsync(const QString& email, const QString& pwd, const QString& username) {
    constexpr const char* op = "CreateUserAsync";
    Auth* auth = m_ctx.auth();
    if (!auth) {
        m_ctx.screen().hide(el::PanelLoading);
        m_ctx.writeLog(op, "Exception:the account service is not ready yet");
        // The start-up check of the service has not succeeded: its server did not answer.
        m_popups.ShowPopup(kErrorTitle,
                           QStringLiteral("The server cannot be reached, so no account was "
                                          "created. Check your connection and start the app "
                                          "again."));
        return;
    }
    auto s = m_ctx.session();
    auth->createUser(
        email.toStdString(), pwd.toStdString(), [this, s, username](Result<User> result) {
            if (result.status().cancelled()) {
                s->writeLog(op, "CreateUserAsync was canceled.");
                popup(s, QStringLiteral(
                             "CreateUserAsync was canceled.\n Please check log for more detail."));
            } else if (!result.ok()) {
                s->writeLog(op,
                            "CreateUserAsync encountered an error: " + result.status().message());
                popup(s, signUpFailure(result.status()));
            } else {
                s->writeLog(op, "User created successfully: " + result->email);
                s->link.post([this, username] {
                    UpdateUserProfileAsync(username);
                    m_ctx.screen().hide(el::PanelSignIn);
                    m_ctx.screen().hide(el::PanelSigned);
                });
            }
            // The cover shown by the sign-up button goes away on every outcome.
            s->link.post([this] { m_ctx.screen().hide(el::PanelLoading); });
        });
}

// ---- Sign-out, remember-me, screen links

void Accounts::Logout_Click() {
    if (Auth* auth = m_ctx.auth()) auth->signOut();
    m_ctx.session()->checkLogUpdate.raise();
    Preferences& prefs = m_ctx.services()->preferences();
    prefs.setInt(PrefKey::LOGGED, Utils::NONE);
    prefs.save();
    m_ctx.screen().hide(core_el::SettingsPanel);
}

void Accounts::ToggleRememberMe_Click() {
    const bool on = m_ctx.screen().property(el::toggleRememberMe, "checked").toBool();
    m_shared->rememberMeOn.store(on, std::memory_order_release);
    if (!m_isToggleClick) {
        m_isToggleClick = true;
        return;
    }
    Preferences& prefs = m_ctx.services()->preferences();
    prefs.setInt(PrefKey::REMEMBER_ME, on ? 1 : 0);
    prefs.save();
}

void Accounts::GotoSignUp() {
    m_ctx.screen().hide(el::PanelSignIn);
    m_ctx.screen().show(el::PanelSignUp);
}

void Accounts::GotoSignIn() {
    m_ctx.screen().show(el::PanelSignIn);
    m_ctx.screen().hide(el::PanelSignUp);
    m_ctx.screen().hide(el::PanelSigned);
    m_ctx.screen().hide(el::PanelPhoneSignIn);
}

// ---- Password and e-mail maintenance

void Accounts::ForgotPassword_Click() {
    m_ctx.screen().show(el::PanelResetPassword);
}

void Accounts::CancelResetPassword_Click() {
    m_ctx.screen().hide(el::PanelResetPassword);
}

void Accounts::SendPasswordResetEmail() {
    const QString email = fieldText(el::ipfResetPassword).trimmed();
    if (email.isEmpty()) {
        m_popups.ShowPopup(kInfoTitle, QStringLiteral("Email can't be empty"));
        return;
    }
    Auth* auth = m_ctx.auth();
    if (!auth) return;
    auth->sendPasswordReset(email.toStdString(), [this, s = m_ctx.session()](Status st) {
        s->link.post([this, st] {
            constexpr const char* op = "SendPasswordResetEmail";
            if (st.cancelled()) {
                m_ctx.writeLog(op, "SendPasswordResetEmailAsync was canceled.");
            } else if (!st.ok()) {
                m_ctx.writeLog(op,
                               "SendPasswordResetEmailAsync encountered an error: " + st.message());
            } else {
                m_ctx.writeLog(op, "Password reset email sent successfully.");
                m_prevAction = Utils::RESET_PASS;
                m_popups.ShowPopup(kInfoTitle,
                                   QStringLiteral("Password reset email sent successfully."));
            }
        });
    });
}

void Accounts::ChangePassword_Click() {
    // Every opening starts from empty fields: no hidden text of an earlier try is left for
    // the cursor to land in.
    ScreenSystem& screen = m_ctx.screen();
    for (const QString& field : {el::ipfCurrentPassword, el::ipfNewPassword,
                                 el::ipfConfirmPassword, el::txtChangePasswordError})
        screen.setText(field, QString());
    screen.show(el::PanelChangePassword);
}

void Accounts::CancelChangePassword_Click() {
    m_ctx.screen().hide(el::PanelChangePassword);
}

void Accounts::SetPassword() {
    const QString newPassword = fieldText(el::ipfNewPassword);
    if (newPassword != fieldText(el::ipfConfirmPassword)) {
        m_popups.ShowPopup(QStringLiteral("Password Error"),
                           QStringLiteral("Passwords do not match"));
        return;
    }
    // Both passwords go trimmed, as sign-in sends them, so that the new one signs in.
    const QString current = fieldText(el::ipfCurrentPassword).trimmed();
    if (current.isEmpty()) {
        showChangePasswordFailure(QStringLiteral("Type your current password."));
        return;
    }
    Auth* auth = m_ctx.auth();
    const std::optional<User> user = auth ? auth->currentUser() : std::nullopt;
    if (!user) {
        showChangePasswordFailure(QStringLiteral("Sign in first, then change your password."));
        return;
    }
    showChangePasswordFailure(QString());
    // The account service takes a password change only from a recent sign-in, so the
    // current password signs in again first; its fresh session then makes the change.
    auth->signIn(
        user->email, current.toStdString(),
        [this, s = m_ctx.session(), auth, next = newPassword.trimmed().toStdString()](
            Result<User> signedIn) {
            constexpr const char* op = "SetPassword";
            if (!signedIn.ok()) {
                s->writeLog(op, "UpdatePasswordAsync encountered an error: " +
                                    signedIn.status().message());
                postChangePasswordFailure(s, signedIn.status());
                return;
            }
            auth->updatePassword(next, [this, s](Status st) {
                if (st.cancelled()) {
                    s->writeLog(op, "UpdatePasswordAsync was canceled.");
                    postChangePasswordFailure(s, st);
                } else if (!st.ok()) {
                    s->writeLog(op, "UpdatePasswordAsync encountered an error: " + st.message());
                    postChangePasswordFailure(s, st);
                } else {
                    s->writeLog(op, "Password updated successfully.");
                    s->link.post([this] {
                        m_prevAction = Utils::CHANGE_PASS;
                        m_popups.ShowPopup(kInfoTitle,
                                           QStringLiteral("Password updated successfully."));
                    });
                }
            });
        });
}

void Accounts::showChangePasswordFailure(const QString& why) {
    m_ctx.screen().setText(el::txtChangePasswordError, why);
}

void Accounts::postChangePasswordFailure(const std::shared_ptr<Session>& s, const Status& st) {
    s->link.post([this, why = changePasswordFailure(st)] { showChangePasswordFailure(why); });
}

void Accounts::SendVerificationEmail() {
    Auth* auth = m_ctx.auth();
    if (!auth || !auth->currentUser()) return;
    auth->sendEmailVerification([s = m_ctx.session()](Status st) {
        constexpr const char* op = "SendVerificationEmail";
        if (st.cancelled())
            s->writeLog(op, "SendEmailVerificationAsync was canceled.");
        else if (!st.ok())
            s->writeLog(op, "SendEmailVerificationAsync encountered an error: " + st.message());
        else
            s->writeLog(op, "Email sent successfully.");
    });
}

// ---- Provisioning of a new account

void Accounts::UpdateUserProfileAsync(const QString& username) {
    constexpr const char* op = "UpdateUserProfileAsync";
    Auth* auth = m_ctx.auth();
    const std::optional<User> current = m_ctx.currentUser();
    if (!current) {
        m_ctx.writeLog(op, "Not signed in, unable to update user profile");
        return;
    }
    m_ctx.writeLog(op, "Updating user profile");

    auto s = m_ctx.session();
    AppServices* services = m_ctx.services();
    Preferences* prefs = &services->preferences();
    auth->updateProfile(username.toStdString(), current->photoUrl, [s, auth, prefs](Status st) {
        if (st.cancelled()) {
            s->writeLog(op, "UpdateUserProfileAsync was canceled.");
        } else if (!st.ok()) {
            s->writeLog(op, "UpdateUserProfileAsync encountered an error: " + st.message());
        } else {
            s->writeLog(op, "User profile updated completed");
            prefs->setInt(PrefKey::LOGGED, Utils::EM);
            prefs->save();
            s->setUser(auth->currentUser());
        }
    });

    // The records go out without waiting for the profile.
    Database& db = services->database();
    NewAccount account;
    account.uid = current->uid;
    account.email = current->email;
    account.username = username.toStdString();
    account.dateText = nowText(services->config());
    account.messageKey = db.pushKey(layout::inbox(current->uid));
    account.productUrl = services->config().productUrl;
    account.avatarText = defaultAppearanceText();
    db.update(provisioningUpdate(account), [](Status) {});
    copyDefaultScripts(QString::fromStdString(current->uid));
}

void Accounts::copyDefaultScripts(const QString& userToUpdate) {
    Database* db = &m_ctx.services()->database();
    const std::string uid = userToUpdate.toStdString();
    auto copyHalf = [db, uid](const std::string& from, const char* to) {
        db->get(from, [db, uid, to](Result<Snapshot> r) {
            if (!r.ok()) return;
            UpdateMap copy = defaultSetCopy(r.value(), uid, to);
            if (!copy.empty()) db->update(copy, [](Status) {});
        });
    };
    Auth* auth = m_ctx.auth();
    if (m_ctx.currentUser()) copyHalf(layout::defaultSet(false), "smallDefault");
    if (auth && auth->currentUser()) copyHalf(layout::defaultSet(true), "largeDefault");
    m_ctx.callLater("refreshCategories", 2000);
}

}  // namespace quorin
