#pragma once
// RestAuth is the Auth over HTTP: the accounts endpoints of quorin-server (the dialect's
// /v1/accounts:* and /v1/token). It keeps the session as the hosted services do: the
// refresh token and the signed-in user are kept in the CredentialStore (never in plain
// preferences, never in a log), so a restart finds the user still signed in, and the short
// ID token is refreshed before it expires. A session the server has ended (password changed
// elsewhere, account deleted) signs the user out and tells the listeners.
//
// Thread-safe: requests from any thread; completions and state listeners run on workers.

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "client/auth.h"
#include "client/rest/restdatabase.h"
#include "client/rest/resttransport.h"

namespace quorin {

// The Status of a non-2xx answer of the accounts dialect
// ({"error":{"code":400,"message":"EMAIL_EXISTS"}}): the code is the message.
Status restAccountError(int httpStatus, const std::string& body);

class RestAuth : public Auth, public TokenSource {
public:
    static constexpr int kDependencyUnavailable = 1;  // the server does not answer
    // Credential keys of the kept session.
    static constexpr const char* kRefreshTokenKey = "session/refreshToken";
    static constexpr const char* kUserKey = "session/user";

    RestAuth(RestOptions options, std::shared_ptr<CredentialStore> credentials);
    ~RestAuth() override;

    void checkDependencies(DependencyDone done) override;
    void signIn(const std::string& email, const std::string& password, UserDone done) override;
    void createUser(const std::string& email, const std::string& password, UserDone done) override;
    void signOut() override;
    std::optional<User> currentUser() const override;
    int addStateListener(StateListener listener) override;
    void removeStateListener(int id) override;
    void updateProfile(const std::string& displayName, const std::string& photoUrl,
                       Done done) override;
    void updatePassword(const std::string& newPassword, Done done) override;
    void sendPasswordReset(const std::string& email, Done done) override;
    void confirmPasswordReset(const std::string& code, const std::string& newPassword,
                              Done done) override;
    void confirmEmailVerification(const std::string& code, Done done) override;
    void sendEmailVerification(Done done) override;
    void deleteAccount(const std::string& password, Done done) override;

    Result<std::optional<std::string>> idToken(bool forceRefresh) override;

    void shutdown() override;

    struct Session;

private:
    std::shared_ptr<Session> m_session;  // shared with work in flight
    std::shared_ptr<RestTransport> m_transport;
};

}  // namespace quorin
