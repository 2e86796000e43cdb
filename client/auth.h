#pragma once
// Auth is the e-mail and password account service as the app sees it: sign in, create a user
// (which signs the new user in), sign out, the current user, the sign-in state event, profile
// and password updates, the reset and verification mails, and the dependency check.
// Implementations: the embedded accounts (same SQLite file as the store) and the REST client
// of quorin-server.
//
// Requests may be issued from any thread and complete exactly once, off the calling thread.
// Failures carry the dialect's account codes as the Status message ("EMAIL_EXISTS",
// "INVALID_LOGIN_CREDENTIALS" for an unknown address and a wrong password alike,
// "WEAK_PASSWORD", "PASSWORD_TOO_LONG", "INVALID_EMAIL", "TOO_MANY_ATTEMPTS_TRY_LATER",
// "CREDENTIAL_TOO_OLD_LOGIN_AGAIN", "INVALID_ID_TOKEN", ...); a server too busy to check a
// password now answers Status::Unavailable. A password reset is accepted for any well-formed
// address.
// State listeners run off the calling thread too, after every change of the signed-in user,
// by the rule of ListenerList (tree/listenerlist.h).

#include <functional>
#include <optional>
#include <string>

#include "tree/status.h"

namespace quorin {

struct User {
    std::string uid;
    std::string email;
    std::string displayName;
    std::string photoUrl;
    bool emailVerified = false;
    friend bool operator==(const User&, const User&) = default;
};

class Auth {
public:
    using UserDone = std::function<void(Result<User>)>;
    using Done = std::function<void(Status)>;
    using StateListener = std::function<void(std::optional<User>)>;
    // 0: the service is usable; any other value names why not (the store cannot be opened,
    // the server does not answer).
    using DependencyDone = std::function<void(int status, std::string why)>;

    virtual ~Auth() = default;

    // Stops the service's own threads before the app exits: requests still open complete as
    // cancelled and later ones are cancelled at once. Services without threads of their own
    // have nothing to stop. Any thread; safe to call twice.
    virtual void shutdown() {}

    virtual void checkDependencies(DependencyDone done) = 0;
    virtual void signIn(const std::string& email, const std::string& password, UserDone done) = 0;
    virtual void createUser(const std::string& email, const std::string& password,
                            UserDone done) = 0;
    virtual void signOut() = 0;
    // The signed-in user as last known; also restored at start from the kept session.
    virtual std::optional<User> currentUser() const = 0;
    virtual int addStateListener(StateListener listener) = 0;
    virtual void removeStateListener(int id) = 0;

    virtual void updateProfile(const std::string& displayName, const std::string& photoUrl,
                               Done done) = 0;
    virtual void updatePassword(const std::string& newPassword, Done done) = 0;
    virtual void sendPasswordReset(const std::string& email, Done done) = 0;
    virtual void sendEmailVerification(Done done) = 0;
    // Finishes a password reset with the code of its mail: sets `newPassword` (WEAK_PASSWORD or
    // PASSWORD_TOO_LONG, and the code stays usable), ends every session of the account, and
    // answers INVALID_OOB_CODE or EXPIRED_OOB_CODE for a code that is no (longer a) reset code.
    // A service that cannot do it answers FailedPrecondition.
    virtual void confirmPasswordReset(const std::string& code, const std::string& newPassword,
                                      Done done) {
        (void)code;
        (void)newPassword;
        if (done) done(Status::FailedPrecondition("this service cannot finish a reset"));
    }
    // Marks an address verified with the code of its verification mail (INVALID_OOB_CODE,
    // EXPIRED_OOB_CODE). A service that cannot do it answers FailedPrecondition.
    virtual void confirmEmailVerification(const std::string& code, Done done) {
        (void)code;
        if (done) done(Status::FailedPrecondition("this service cannot verify an address"));
    }
    // Deletes the signed-in account, after checking its `password` again, with everything the
    // database holds for it (its user record, avatar, scripts and inbox); nobody is signed in
    // afterwards. A wrong password fails with INVALID_LOGIN_CREDENTIALS and changes nothing.
    // A service that cannot delete accounts answers FailedPrecondition.
    virtual void deleteAccount(const std::string& password, Done done) {
        (void)password;
        if (done) done(Status::FailedPrecondition("this service cannot delete accounts"));
    }
};

// Where a session's secrets live: the platform's protected storage on a device, an encrypted
// owner-only file otherwise. Keys are short names ("session/refreshToken", "Pwd"). Safe for
// concurrent callers.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual std::optional<std::string> read(const std::string& key) = 0;
    virtual Status write(const std::string& key, const std::string& secret) = 0;
    virtual Status erase(const std::string& key) = 0;
};

}  // namespace quorin
