#pragma once
// An AdminSession is one maintainer's sign-in to a quorin-server for the length of one
// command: blocking reads and writes of the tree over the REST client, and the accounts
// endpoint that gives or takes the maintainer role. The session lives only in this process's
// memory (no credential store, nothing on disk) and is ended on the server when the
// AdminSession goes; no token is ever printed. One thread at a time.

#include <memory>
#include <string>

#include "client/auth.h"
#include "client/rest/resttransport.h"
#include "tree/query.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {
class RestAuth;
class RestDatabase;
}  // namespace quorin

namespace quorin::admin {

class AdminSession {
public:
    // Signs in; the failure's message is meant for the operator ("wrong e-mail or password").
    static Result<std::unique_ptr<AdminSession>> signIn(const RestOptions& options,
                                                        const std::string& email,
                                                        const std::string& password);
    ~AdminSession();
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    const User& user() const { return m_user; }
    const std::string& serverUrl() const { return m_url; }

    // The value at `path` (null when missing); with `shallow`, an object's children as true
    // and a leaf as itself.
    Result<Value> get(const std::string& path, bool shallow = false);
    // The children of `path` that `query` selects, as an object (null when none).
    Result<Value> query(const std::string& path, const Query& query);
    Status set(const std::string& path, const Value& value);
    Status update(const UpdateMap& updates);
    // Gives (`maintainer`) or takes the role; answers the account as it now is
    // ({"localId", "email", "maintainer"}).
    Result<Value> setMaintainer(const std::string& email, bool maintainer);
    // The accounts whose addresses are spellings of one mailbox, made before addresses were
    // normalised: {"collisions": [[account, ...], ...]}, each account as lookup gives it.
    Result<Value> emailCollisions();
    // One of the server's moderation calls (POST /v1/admin:<action>) with `body` and this
    // session's token; its answer. A refusal of the role is PermissionDenied; another error
    // of the server comes as its code (USER_NOT_FOUND, ...).
    Result<Value> moderate(const std::string& action, Value body);

    // A failure of this session's requests as the operator reads it; a refusal of the rules
    // names the signed-in account.
    std::string explain(const Status& failure) const;

private:
    AdminSession() = default;
    // POST of `body` with the session's ID token added, to an accounts-dialect endpoint.
    Result<Value> call(const std::string& target, Value body);

    std::string m_url;
    User m_user;
    std::shared_ptr<RestAuth> m_auth;
    std::unique_ptr<RestDatabase> m_db;
    std::unique_ptr<RestTransport> m_accounts;
};

}  // namespace quorin::admin
