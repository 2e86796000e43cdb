#pragma once
// Accounts is the controller of signing in, signing up and out, remember-me, password and
// e-mail maintenance and the provisioning of a new account (its records, profile and the copy
// of the shared default set): the account panels bind to its properties and call its
// operations; it provides the AccountSession port. Interface thread only; completions run on
// the account service's and the database's threads, capture the Session and this feature's
// shared state, and reach the controller through the session's link, which drops them after
// teardown.

#include <QtQml/qqmlregistration.h>

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "client/auth.h"
#include "src/core/appservices.h"
#include "src/core/ports/account.h"
#include "src/core/ports/library.h"
#include "src/core/ports/links.h"
#include "src/core/session.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcAccounts)  // this feature's debug lines

class Accounts : public QObject, public ports::AccountSession {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the accounts controller")
    /// @brief Which of the account panels are shown.
    Q_PROPERTY(bool signInShown READ signInShown NOTIFY panelsChanged)
    Q_PROPERTY(bool signUpShown READ signUpShown NOTIFY panelsChanged)
    Q_PROPERTY(bool resetPasswordShown READ resetPasswordShown NOTIFY panelsChanged)
    Q_PROPERTY(bool changePasswordShown READ changePasswordShown NOTIFY panelsChanged)
    /// @brief True while a new account is being created (the cover over the sign-up screen).
    Q_PROPERTY(bool creatingAccount READ creatingAccount NOTIFY panelsChanged)
    /// @brief The remember-me toggle (the stored choice at start).
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY rememberMeChanged)
    /// @brief The terms toggle as last set, and whether the sign-up button takes it.
    Q_PROPERTY(bool termsChecked MEMBER m_termsChecked NOTIFY termsChanged)
    Q_PROPERTY(bool termsAccepted READ termsAccepted NOTIFY termsChanged)
    /// @brief Why the last password change failed; empty while none did.
    Q_PROPERTY(QString changePasswordError READ changePasswordError NOTIFY changePasswordErrorChanged)
    /// @brief The signed-in address and whether the server had it verified at the last sign-in.
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    Q_PROPERTY(bool emailVerified READ emailVerified NOTIFY userChanged)
    /// @brief The forms' fields as typed.
    Q_PROPERTY(QString signInEmail MEMBER m_signInEmail NOTIFY formChanged)
    Q_PROPERTY(QString signInPassword MEMBER m_signInPassword NOTIFY formChanged)
    Q_PROPERTY(QString signUpEmail MEMBER m_signUpEmail NOTIFY formChanged)
    Q_PROPERTY(QString signUpPassword MEMBER m_signUpPassword NOTIFY formChanged)
    Q_PROPERTY(QString signUpUsername MEMBER m_signUpUsername NOTIFY formChanged)
    Q_PROPERTY(QString resetEmail MEMBER m_resetEmail NOTIFY formChanged)
    Q_PROPERTY(QString currentPassword MEMBER m_currentPassword NOTIFY formChanged)
    Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY formChanged)
    Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY formChanged)
    /// @brief The link (or code) pasted from a reset mail, and the new password to set with it.
    Q_PROPERTY(QString resetLink MEMBER m_resetLink NOTIFY formChanged)
    Q_PROPERTY(QString resetNewPassword MEMBER m_resetNewPassword NOTIFY formChanged)
    /// @brief The link (or code) pasted from a verification mail.
    Q_PROPERTY(QString verificationLink MEMBER m_verificationLink NOTIFY formChanged)
    /// @brief Where the account mails are saved on this computer; empty when a server sends
    /// them.
    Q_PROPERTY(QString mailFolder READ mailFolder CONSTANT)

public:
    // The password action that the open popup concludes.
    enum class Pending { None = 0, PasswordChanged = 1, ResetMailSent = 2 };

    // `session` is the automation surface's; the ports are the App's and outlive this.
    Accounts(AppServices& services, std::shared_ptr<Session> session, ports::Notices& notices,
             ports::LibraryAccess& library, QObject* parent = nullptr);

    bool signInShown() const { return m_signInShown; }
    bool signUpShown() const { return m_signUpShown; }
    bool resetPasswordShown() const { return m_resetShown; }
    bool changePasswordShown() const { return m_changeShown; }
    bool creatingAccount() const { return m_creating; }
    bool rememberMe() const { return m_shared->rememberMeOn.load(std::memory_order_acquire); }
    void setRememberMe(bool on);
    bool termsAccepted() const { return m_termsAccepted; }
    QString changePasswordError() const { return m_changeError; }
    QString mailFolder() const;
    Pending pending() const { return m_pending; }
    QString email() const { return m_email; }
    bool emailVerified() const { return m_emailVerified; }

    // The signed-in state as the session's check found it: the sign-in screen while nobody is
    // signed in, neither account screen once someone is.
    void showSignedIn(bool signedIn);
    // The automatic sign-in with the remembered credentials, once the service is bound.
    void signInRemembered();
    // The popup's OK: concludes a pending password action.
    void popupAccepted();
    void signOut() override { logout(); }

    /// @brief Sign-in button: signs in with the form's e-mail and password.
    Q_INVOKABLE void signIn();
    /// @brief Signs in with the given credentials, remembered as given when remember-me is on.
    Q_INVOKABLE void signInWith(const QString& email, const QString& pwd);
    /// @brief Sign-up button: creates the account of the form and provisions it.
    Q_INVOKABLE void signUp();
    /// @brief Creates an account and provisions it with `username`.
    Q_INVOKABLE void createUser(const QString& email, const QString& pwd, const QString& username);
    /// @brief Signs out.
    Q_INVOKABLE void logout();
    /// @brief A change of the remember-me toggle: stored, except the first one.
    Q_INVOKABLE void toggleRememberMe();
    /// @brief The terms toggle changed: the sign-up button follows it.
    Q_INVOKABLE void agreeTerms();
    /// @brief From the sign-in screen to the sign-up screen, and back.
    Q_INVOKABLE void gotoSignUp();
    Q_INVOKABLE void gotoSignIn();
    /// @brief The forgot-password panel: open, cancel, send the reset mail.
    Q_INVOKABLE void openResetPassword();
    Q_INVOKABLE void cancelResetPassword();
    Q_INVOKABLE void sendPasswordResetEmail();
    /// @brief The change-password panel: open (empty), cancel, change.
    Q_INVOKABLE void openChangePassword();
    Q_INVOKABLE void cancelChangePassword();
    Q_INVOKABLE void changePassword();
    /// @brief Sends the address-verification e-mail.
    Q_INVOKABLE void sendVerificationEmail();
    /// @brief Sets the new password with the reset mail's pasted link or code; a popup says
    /// how it went, and a reset that worked closes the panel at OK.
    Q_INVOKABLE void finishPasswordReset();
    /// @brief Verifies the address with the verification mail's pasted link or code; a popup
    /// says how it went.
    Q_INVOKABLE void finishEmailVerification();
    /// @brief Gives the signed-in new account its profile, records and the default set.
    Q_INVOKABLE void provision(const QString& username);
    /// @brief Copies the shared default script set into a user's library, then reloads it.
    Q_INVOKABLE void copyDefaultScripts(const QString& uid);

Q_SIGNALS:
    void panelsChanged();
    void rememberMeChanged();
    void termsChanged();
    void changePasswordErrorChanged();
    void formChanged();
    void userChanged();
    // The user signed out (the settings screen closes).
    void signedOut();

private:
    struct Shared {
        // The remember-me toggle as last seen on the interface thread.
        std::atomic<bool> rememberMeOn{false};
    };
    // The account service once the dependency check has passed; null before and after the
    // session.
    Auth* auth() const;
    void startSignIn(const QString& email, const QString& pwd, const QString& rememberEmail,
                     const QString& rememberPwd);
    void setPanels(bool signIn, bool signUp);
    void setShown(bool& panel, bool shown);
    void setCreating(bool on);
    void setChangePasswordError(const QString& why);
    void movePlainPassword();
    // Reloads the library once every write of a provisioning or copy has completed.
    class Writes;
    void copyDefaultScripts(const std::string& uid, const std::shared_ptr<Writes>& writes);

    AppServices& m_services;
    std::shared_ptr<Session> m_session;
    ports::Notices& m_notices;
    ports::LibraryAccess& m_library;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();

    bool m_signInShown = true;
    bool m_signUpShown = false;
    bool m_resetShown = false;
    bool m_changeShown = false;
    bool m_creating = false;
    bool m_termsChecked = false;
    bool m_termsAccepted = false;
    bool m_isToggleClick = false;
    Pending m_pending = Pending::None;
    QString m_changeError;
    QString m_email;
    bool m_emailVerified = false;
    QString m_signInEmail, m_signInPassword;
    QString m_signUpEmail, m_signUpPassword, m_signUpUsername;
    QString m_resetEmail;
    QString m_currentPassword, m_newPassword, m_confirmPassword;
    QString m_resetLink, m_resetNewPassword, m_verificationLink;
};

}  // namespace quorin
