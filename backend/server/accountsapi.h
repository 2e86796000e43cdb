#pragma once
// AccountsApi answers the accounts half of the REST dialect on an AccountStore:
// POST /v1/accounts:<endpoint> with a JSON body (signUp, signInWithPassword, update,
// sendOobCode, resetPassword, lookup, delete; and three of our own: signOut, which ends the
// session of a refresh or ID token, setMaintainer, by which a maintainer gives or takes the
// role, and emailCollisions, which lists for a maintainer the accounts whose addresses are
// spellings of one mailbox), and POST /v1/token (a refresh, form-encoded). Errors are
// {"error":{"code":400,"message":"<CODE>"}}. Sign-up, sign-in, mail sending and resets are
// also limited per client address, and a password that cannot be hashed now (the hashing
// pool is full) is answered 503 with Retry-After.
//
// Thread-safe: any number of request threads may call it at once.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "accounts/accountstore.h"
#include "rules/rules.h"
#include "server/answer.h"
#include "store/treestore.h"

namespace quorin {

// Counts calls per client address in a sliding minute.
class ClientRateLimit {
public:
    explicit ClientRateLimit(int perMinute) : m_perMinute(perMinute) {}
    // False when `client` has used up its calls; a refused call does not count.
    bool take(const std::string& client, std::chrono::steady_clock::time_point now);

private:
    int m_perMinute;
    std::mutex m_mutex;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> m_calls;
};

// The reverse proxies whose X-Forwarded-For is believed. Immutable after construction; any
// thread may call it.
class TrustedProxies {
public:
    TrustedProxies() = default;
    // IPv4 and IPv6 addresses; an entry that is no address is skipped (see valid()).
    explicit TrustedProxies(const std::vector<std::string>& addresses);
    static bool valid(const std::string& address);

    // The client's address: the peer's own, unless the peer is a trusted proxy; then the
    // right-most address of the X-Forwarded-For headers (in the order received) that is not
    // a trusted proxy, or the peer when there is none that parses.
    std::string clientOf(const std::string& peer,
                         const std::vector<const std::string*>& forwardedFor) const;

private:
    std::set<std::string> m_addresses;
};

// Decodes application/x-www-form-urlencoded text ("a=1&b=x+y%21").
std::multimap<std::string, std::string> parseForm(std::string_view body);

class AccountsApi {
public:
    using ErrorLog = std::function<void(const std::string&)>;

    AccountsApi(AccountStore& accounts, int callsPerMinute, ErrorLog errorLog);

    // `endpoint` is what follows "accounts:"; `client` the caller's address.
    ApiAnswer handle(const std::string& endpoint, const std::string& body,
                     const std::string& client);
    // POST /v1/token: grant_type=refresh_token&refresh_token=...; a JSON body is taken too.
    ApiAnswer token(const std::string& body, const std::string& contentType,
                    const std::string& client);

    // What an ID token proves, as the access rules see it; Unauthenticated when it proves
    // nothing (unknown, expired, revoked).
    Result<RuleAuth> authOf(const std::string& idToken);

    // The tree whose records of an account go with it when the account is deleted; without
    // one, deleting removes the account alone. Set once, before requests arrive.
    void setTree(TreeStore* tree) { m_tree = tree; }
    // Removes everything the tree holds for `uid` (accounts/accountdata.h).
    Status removeAccountData(const std::string& uid);

private:
    ApiAnswer failed(const Status& s);

    AccountStore& m_accounts;
    TreeStore* m_tree = nullptr;
    ClientRateLimit m_limit;
    ErrorLog m_errorLog;
};

// The accounts dialect's error answer.
ApiAnswer accountError(int status, const std::string& code);

}  // namespace quorin
