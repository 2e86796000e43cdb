#pragma once
// ModerationApi answers POST /v1/admin:<action> for maintainers: listing accounts, disabling,
// enabling and deleting one, ending its sessions, and removing a public script, a job posting
// or a message. Every change is noted in the moderation log (who, what, whom, when), which
// moderationLog reads back. The body is JSON with the maintainer's "idToken"; errors are the
// accounts dialect's {"error":{"code":...,"message":"<CODE>"}} (PERMISSION_DENIED for an
// account without the role).
//
//   listAccounts   {"after": uid?, "limit": n?}   -> {"accounts": [...], "next": uid?}
//   disableAccount {"localId", "disabled": bool}  -> the account
//   deleteAccount  {"localId"}                    -> {} (the tree's records go with it)
//   endSessions    {"localId"}                    -> {}
//   removeScript   {"localId", "category", "name"} -> {} (both halves of the user's script)
//   removeJob      {"job"}                        -> {}
//   removeMessage  {"localId", "message"}         -> {}
//   moderationLog  {"limit": n?}                  -> {"entries": [...]}, newest first
//
// Thread-safe, like the stores it stands on.

#include <functional>
#include <string>

#include "accounts/accountstore.h"
#include "server/accountsapi.h"
#include "server/answer.h"
#include "store/treestore.h"

namespace quorin {

class ModerationApi {
public:
    using ErrorLog = std::function<void(const std::string&)>;
    ModerationApi(AccountStore& accounts, AccountsApi& accountsApi, TreeStore& tree, ErrorLog log);

    // `action` is what follows "admin:".
    ApiAnswer handle(const std::string& action, const std::string& body);

private:
    ApiAnswer failed(const Status& s);
    // Removes tree paths in one write and notes it.
    ApiAnswer removeTree(const TokenClaims& by, const std::string& action,
                         const std::vector<std::string>& paths);
    ApiAnswer note(const TokenClaims& by, const std::string& action, const std::string& target,
                   const std::string& detail, ApiAnswer answer);

    AccountStore& m_accounts;
    AccountsApi& m_accountsApi;
    TreeStore& m_tree;
    ErrorLog m_log;
};

}  // namespace quorin
