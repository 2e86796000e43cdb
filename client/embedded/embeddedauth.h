#pragma once
// EmbeddedAuth is the Auth of the embedded backend: the account store of quorin-server run
// in-process, with its mails written as .eml files to the outbox folder under the data
// folder. Like the hosted service it keeps its user signed in across restarts: the session's
// refresh token (only that, never the password) is kept in the CredentialStore and turned into
// a fresh ID token at start, and the ID token is renewed before it expires. A session that
// the store has ended (the password was reset, the account deleted) signs the user out and
// tells the listeners.
//
// Thread-safe: requests from any thread. Requests run one after another on the object's own
// worker thread, where their completions and the state listeners run too. Destroying the
// object completes every request still waiting as cancelled; after removeStateListener
// returns, that listener is not called again.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "accounts/accountstore.h"
#include "store/treestore.h"
#include "client/auth.h"
#include "tree/listenerlist.h"

namespace quorin {

struct EmbeddedAuthOptions {
    AccountStoreOptions store;
    // Where the session is kept; without one, a restart finds nobody signed in.
    std::shared_ptr<CredentialStore> credentials;
    // The tree whose records of an account go with it when the account is deleted; without
    // one, deleting removes the account alone.
    std::shared_ptr<TreeStore> tree;

    // accounts.sqlite in the data folder and mail to its outbox/ folder.
    static EmbeddedAuthOptions inDataFolder(const std::filesystem::path& dataFolder,
                                            std::shared_ptr<CredentialStore> credentials);
};

class EmbeddedAuth : public Auth {
public:
    // The dependency check's answer when the account file cannot be used.
    static constexpr int kDependencyUnavailable = 1;
    // Credential key of the kept session.
    static constexpr const char* kRefreshTokenKey = "session/refreshToken";

    explicit EmbeddedAuth(EmbeddedAuthOptions options);
    ~EmbeddedAuth() override;
    EmbeddedAuth(const EmbeddedAuth&) = delete;
    EmbeddedAuth& operator=(const EmbeddedAuth&) = delete;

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
    void sendEmailVerification(Done done) override;
    void deleteAccount(const std::string& password, Done done) override;
    void confirmPasswordReset(const std::string& code, const std::string& newPassword,
                              Done done) override;
    void confirmEmailVerification(const std::string& code, Done done) override;

    // The signed-in user's ID token, renewed first when it is close to expiring (or always,
    // with `forceRefresh`); nullopt when nobody is signed in. Blocks; for the embedded
    // database's workers.
    Result<std::optional<std::string>> idToken(bool forceRefresh);

    // The store itself, for the parts of the embedded backend that check tokens; null when
    // the file could not be opened.
    std::shared_ptr<AccountStore> store() const { return m_store; }

private:
    // `run` does the work and answers the completion to call once the listeners have heard
    // of any change; `cancel` completes the request as cancelled instead.
    struct Job {
        std::function<std::function<void()>()> run;
        std::function<void()> cancel;
    };
    void post(std::function<std::function<void()>()> run, std::function<void()> cancel);
    template <typename Value>
    void request(std::function<void(Value)> done, std::function<Value()> work);
    void workerLoop();

    // With m_sessionMutex held.
    Status ensureToken(bool forceRefresh);
    Status withToken(const std::function<Status(const std::string& idToken)>& call);
    void adopt(const AccountSession& session);
    void endSession(bool revoke);
    void restore();
    Result<User> adoptResult(Result<AccountSession> r);

    void setUser(std::optional<User> user);
    // On the worker after each job: tells the listeners when the signed-in account changed.
    void notifyListeners();
    Status storeStatus() const;

    EmbeddedAuthOptions m_options;
    std::shared_ptr<AccountStore> m_store;
    Status m_openStatus;

    // The session, used by the worker and by idToken().
    std::mutex m_sessionMutex;
    std::string m_refreshToken;
    std::string m_idToken;
    std::int64_t m_idTokenExpiresMs = 0;

    mutable std::mutex m_userMutex;
    std::optional<User> m_user;
    std::optional<std::string> m_notifiedUid;  // the account the listeners last heard of

    ListenerList<std::optional<User>> m_listeners;

    std::mutex m_queueMutex;
    std::condition_variable m_queueReady;
    std::deque<Job> m_queue;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace quorin
