#pragma once
// Accounts is the feature of signing in, signing up and out, remember-me, password and e-mail
// maintenance and the provisioning of a new account (its records, profile and the copy of
// the shared default set). Interface thread only; completions run on the account service's
// threads, capture the Session and this feature's shared state, and reach the screen through
// the session's link.

#include <QLoggingCategory>
#include <QString>
#include <atomic>
#include <memory>

#include "src/core/appcontext.h"
#include "src/core/popups.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcAccounts)  // this feature's debug lines

class Accounts : public Feature {
public:
    Accounts(AppContext& ctx, Popups& popups);

    void registerSteps(RefreshLoop&) override {}  // every change shows through step 20

    // Start of the session: the stored remember-me choice, a plain password of an earlier
    // version moved into the credential store.
    void start();
    // The automatic sign-in with the remembered credentials, once the service is bound.
    void signInRemembered();

    void SignIn_Click();
    void SigninAsync(const QString& email, const QString& pwd);
    void SignUp_Click();
    void CreateUserAsync(const QString& email, const QString& pwd, const QString& username);
    void Logout_Click();
    void ToggleRememberMe_Click();
    void GotoSignUp();
    void GotoSignIn();
    void ForgotPassword_Click();
    void CancelResetPassword_Click();
    void SendPasswordResetEmail();
    void ChangePassword_Click();
    void CancelChangePassword_Click();
    void SetPassword();
    void SendVerificationEmail();
    void UpdateUserProfileAsync(const QString& username);
    void copyDefaultScripts(const QString& userToUpdate);

    // The popup's pending password action: 0 none, 1 change, 2 reset.
    int prevAction() const { return m_prevAction; }

private:
    struct Shared {
        // The remember-me toggle as last seen on the interface thread.
        std::atomic<bool> rememberMeOn{false};
    };
    void signIn(const QString& email, const QString& pwd, const QString& rememberEmail,
                const QString& rememberPwd);
    // Sign-in completion, on the service's thread; `remember` are the credentials to keep
    // when remember-me is on.
    void handleSignIn(const std::shared_ptr<Session>& s, const std::shared_ptr<Shared>& shared,
                      Auth* auth, Result<User> result, std::string rememberEmail,
                      std::string rememberPwd, Preferences* prefs, CredentialStore* creds);
    void popup(const std::shared_ptr<Session>& s, const QString& message);
    // Says on the change-password panel why the change failed ("" clears it).
    void showChangePasswordFailure(const QString& why);
    void postChangePasswordFailure(const std::shared_ptr<Session>& s, const Status& st);
    // After the popup's OK: concludes a pending password action.
    void onPopupOk();
    void movePlainPassword();
    QString fieldText(const QString& name);

    AppContext& m_ctx;
    Popups& m_popups;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    int m_prevAction = 0;
    bool m_isToggleClick = false;
};

}  // namespace quorin
