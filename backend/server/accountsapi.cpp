/*
 * Turns account requests, in JSON or form encoding, into calls on the account store and the
 * results into JSON answers. AccountsApi::handle parses the body, picks a branch by endpoint,
 * checks that branch's fields and, where the branch is limited, takes a call from the client's
 * allowance before the costly work. Store errors pass through failed(), which decides what the
 * client sees and what is logged. The limiter's map is the state that requests change here,
 * guarded by its own mutex; the tree pointer and the proxy set are only read while requests run.
 */
#include "server/accountsapi.h"

#include <arpa/inet.h>

#include <algorithm>

#include "accounts/accountdata.h"

namespace quorin {

namespace {

// The map size above which take() sweeps out clients idle for a minute. Up to that size idle
// entries simply stay, which spares ordinary calls the scan.
constexpr std::size_t kMaxTrackedClients = 100000;

// An absent key, a value of another type and an empty string all come back as "", so one empty()
// test in handle() covers the three cases.
std::string text(const Value& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// True for a key with any value, even null or a number. Branches that choose by presence therefore
// go on with "" from text() when the value is no string.
bool has(const Value& body, const char* key) {
    return body.contains(key);
}

// expiresIn goes out as decimal text, so 3600 is sent as "3600". Sign-up and sign-in share this
// shape; a renamed key changes both.
Value sessionAnswer(const AccountSession& s) {
    return Value{{"localId", s.account.uid},
                 {"email", s.account.email},
                 {"displayName", s.account.displayName},
                 {"idToken", s.idToken},
                 {"refreshToken", s.refreshToken},
                 {"expiresIn", std::to_string(s.expiresIn)}};
}

// Carries no tokens, so it can also describe accounts other than the caller's, as emailCollisions
// does. Both times are milliseconds sent as decimal text.
Value accountAnswer(const Account& a) {
    return Value{{"localId", a.uid},
                 {"email", a.email},
                 {"emailVerified", a.emailVerified},
                 {"displayName", a.displayName},
                 {"photoUrl", a.photoUrl},
                 {"createdAt", std::to_string(a.createdMs)},
                 {"lastLoginAt", std::to_string(a.lastSignInMs)}};
}

// The -1 lets formDecode tell a malformed escape from the digit 0.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one name or value: "x+y%21" gives "x y!", since %21 is 2 * 16 + 1 = 33. A % without two
// hex digits after it is kept as it stands, so "50%" stays "50%" and nothing is rejected.
std::string formDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
                   hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            // Steps over both digits, so decoded output is not decoded again: "%2541" becomes
            // "%41", not "A".
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Splits on & and = before decoding, so an escaped %26 or %3D inside a value does not cut it. Only
// the first = separates: "a=b=c" gives a with "b=c". "a=1&&b" gives a with "1" and b with "", the
// empty pair being skipped. Repeated names are all kept.
std::multimap<std::string, std::string> parseForm(std::string_view body) {
    std::multimap<std::string, std::string> out;
    while (!body.empty()) {
        auto amp = body.find('&');
        std::string_view pair = body.substr(0, amp);
        // Without a further & the rest becomes empty and ends the loop; a trailing & leaves an
        // empty rest too.
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        if (eq == std::string_view::npos) {
            out.emplace(formDecode(pair), std::string());
        } else {
            out.emplace(formDecode(pair.substr(0, eq)), formDecode(pair.substr(eq + 1)));
        }
    }
    return out;
}

namespace {

// The address in canonical text form (an IPv4 address mapped into IPv6, as a dual-stack
// listener reports it, as the IPv4 one), or "" when `text` is no IPv4 or IPv6 address.
std::string canonicalAddress(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // IPv6 addresses may come in brackets. Only a pair that encloses the whole text is removed, so
    // a port after the closing bracket makes the text no address.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // inet_pton needs a terminated string, which a view into a longer header is not.
    const std::string s(text);
    char out[INET6_ADDRSTRLEN];
    unsigned char raw[16];
    if (inet_pton(AF_INET, s.c_str(), raw) == 1)
        return inet_ntop(AF_INET, raw, out, sizeof out) ? out : "";
    if (inet_pton(AF_INET6, s.c_str(), raw) == 1) {
        // A mapped address holds its IPv4 part in the last four of the sixteen bytes, hence raw +
        // 12 below. Without this step a proxy listed by its IPv4 address would not match when a
        // dual-stack socket reports it.
        static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::equal(raw, raw + 12, kMapped))
            return inet_ntop(AF_INET, raw + 12, out, sizeof out) ? out : "";
        return inet_ntop(AF_INET6, raw, out, sizeof out) ? out : "";
    }
    return "";
}

}  // namespace

// Entries are stored in canonical form because clientOf looks them up in that form; two spellings
// of one IPv6 address become one entry.
TrustedProxies::TrustedProxies(const std::vector<std::string>& addresses) {
    for (const std::string& a : addresses)
        if (std::string c = canonicalAddress(a); !c.empty()) m_addresses.insert(std::move(c));
}

// Uses the constructor's own test, so an address is valid exactly when the constructor would keep
// it.
bool TrustedProxies::valid(const std::string& address) {
    return !canonicalAddress(address).empty();
}

// With proxy1 and proxy2 trusted, a request from proxy1 carrying "x, client, proxy2" is read
// backwards: proxy2 is trusted, so the walk goes on; client is not, so it is the answer and x is
// never looked at.
std::string TrustedProxies::clientOf(const std::string& peer,
                                     const std::vector<const std::string*>& forwardedFor) const {
    // A peer that is not a listed proxy has its headers ignored altogether, and its address is
    // returned as given, not in canonical form.
    if (m_addresses.empty() || !m_addresses.count(canonicalAddress(peer))) return peer;
    // Each proxy appends the address it was reached from, so the list is read from its end:
    // the first entry that is not one of ours is the client as far as anyone we trust saw.
    // Entries before it are whatever the client chose to send.
    std::vector<std::string_view> hops;
    // Repeated headers are joined into one list in the order received. The hops are views into the
    // header strings, which must stay alive until the walk ends.
    for (const std::string* header : forwardedFor) {
        std::string_view rest(*header);
        while (true) {
            const std::size_t comma = rest.find(',');
            hops.push_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    // The starting value is the answer when the last hop does not parse. If every hop is trusted,
    // the walk ends on the first one in the list, the farthest from this server.
    std::string client = peer;
    for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
        const std::string hop = canonicalAddress(*it);
        if (hop.empty()) break;  // garbage: keep the last address a trusted proxy gave
        client = hop;
        if (!m_addresses.count(hop)) break;
    }
    return client;
}

// With a limit of 3 and calls at 0, 10 and 20 seconds, a call at 30 is refused. At 61 seconds the
// window starts at 1, the call at 0 drops out and the new one is accepted.
bool ClientRateLimit::take(const std::string& client, std::chrono::steady_clock::time_point now) {
    const auto windowStart = now - std::chrono::minutes(1);
    std::lock_guard lock(m_mutex);
    if (m_calls.size() > kMaxTrackedClients) {
        // Forget clients whose last call has left the window; memory stays bounded.
        std::erase_if(m_calls,
                      [&](const auto& entry) { return entry.second.back() < windowStart; });
    }
    // Creates the entry on a client's first call. Times are appended at the back, so old ones are
    // dropped from the front.
    auto& calls = m_calls[client];
    while (!calls.empty() && calls.front() < windowStart) calls.pop_front();
    // Returns before the time is stored, so a client that keeps retrying does not prolong its own
    // wait.
    if (static_cast<int>(calls.size()) >= m_perMinute) return false;
    calls.push_back(now);
    return true;
}

// The status is both the HTTP status and the number in the body, so the two cannot disagree.
ApiAnswer accountError(int status, const std::string& code) {
    return ApiAnswer::json(Value{{"error", {{"code", status}, {"message", code}}}}, status);
}

AccountsApi::AccountsApi(AccountStore& accounts, int callsPerMinute, ErrorLog errorLog)
    : m_accounts(accounts), m_limit(callsPerMinute), m_errorLog(std::move(errorLog)) {}

// Decides by the kind of failure how much the client learns. Internal details go to the log alone,
// with a general code in the answer.
ApiAnswer AccountsApi::failed(const Status& s) {
    switch (s.code()) {
        case Status::Code::Internal:
            if (m_errorLog) m_errorLog("accounts: " + s.message());
            return accountError(500, "INTERNAL_ERROR");
        case Status::Code::Unavailable: {
            // Told apart from other unavailability by its exact message, so the store must keep
            // returning this constant. This case is answered without a log line.
            if (s.message() == kPasswordHashingBusy) {
                // Expected under a flood of sign-ups; the client comes back a little later.
                ApiAnswer busy = accountError(503, "SERVICE_UNAVAILABLE");
                busy.headers.emplace_back("Retry-After", "1");
                return busy;
            }
            if (m_errorLog) m_errorLog("accounts: " + s.message());
            return accountError(503, "SERVICE_UNAVAILABLE");
        }
        case Status::Code::Cancelled:
            return accountError(503, "SERVICE_UNAVAILABLE");
        default:
            // The store's message becomes the code the client receives, so for these kinds of
            // failure it must be a text meant for clients.
            return accountError(400, s.message().empty() ? "INVALID_ARGUMENT" : s.message());
    }
}

Result<RuleAuth> AccountsApi::authOf(const std::string& idToken) {
    auto claims = m_accounts.verifyIdToken(idToken);
    if (!claims.ok()) return claims.status();
    // The strings are moved out because claims is local and ends here; the two flags are read from
    // it afterwards, which the moves do not disturb.
    return RuleAuth{std::move(claims->uid), std::move(claims->email), claims->emailVerified,
                    claims->maintainer};
}

ApiAnswer AccountsApi::handle(const std::string& endpoint, const std::string& bodyText,
                              const std::string& client) {
    auto parsed = parseJsonBody(bodyText);
    if (!parsed.ok() || !parsed->is_object()) return accountError(400, "INVALID_JSON_PAYLOAD");
    const Value& body = parsed.value();
    const std::string idToken = text(body, "idToken");
    // Each call of this lambda uses up one of the client's calls, so a path through handle() must
    // reach it at most once. Field checks come before it, so a request with a missing field costs
    // nothing.
    auto limited = [&] { return !m_limit.take(client, std::chrono::steady_clock::now()); };

    if (endpoint == "signUp" || endpoint == "signInWithPassword") {
        const std::string email = text(body, "email");
        const std::string password = text(body, "password");
        if (email.empty()) return accountError(400, "MISSING_EMAIL");
        if (password.empty()) return accountError(400, "MISSING_PASSWORD");
        if (limited()) return accountError(400, "TOO_MANY_ATTEMPTS_TRY_LATER");
        auto s = endpoint == "signUp" ? m_accounts.signUp(email, password)
                                      : m_accounts.signIn(email, password, client);
        if (!s.ok()) return failed(s.status());
        Value answer = sessionAnswer(s.value());
        // Added for sign-in only; the rest of the answer is the same for both endpoints.
        if (endpoint == "signInWithPassword") answer["registered"] = true;
        ApiAnswer a = ApiAnswer::json(answer);
        // Set only on success, so the access log names no account for a refused sign-in.
        a.uid = s->account.uid;
        return a;
    }
    if (endpoint == "lookup") {
        if (idToken.empty()) return accountError(400, "INVALID_ID_TOKEN");
        auto a = m_accounts.lookup(idToken);
        if (!a.ok()) return failed(a.status());
        ApiAnswer answer =
            ApiAnswer::json(Value{{"users", Value::array({accountAnswer(a.value())})}});
        answer.uid = a->uid;
        return answer;
    }
    if (endpoint == "update") {
        // A verification code stands in for the ID token, so this comes before the token check.
        // Any other fields in the same body are ignored.
        if (has(body, "oobCode")) {
            auto a = m_accounts.confirmEmailVerification(text(body, "oobCode"));
            if (!a.ok()) return failed(a.status());
            return ApiAnswer::json(accountAnswer(a.value()));
        }
        if (idToken.empty()) return accountError(400, "INVALID_ID_TOKEN");
        AccountUpdate u;
        // A displayName or photoUrl of the wrong type is passed over as if absent, leaving the
        // stored value alone.
        if (body.contains("displayName") && body["displayName"].is_string())
            u.displayName = text(body, "displayName");
        if (body.contains("photoUrl") && body["photoUrl"].is_string())
            u.photoUrl = text(body, "photoUrl");
        if (body.contains("password")) {
            // Unlike the names above, a password of the wrong type is an error; otherwise the
            // client would be told of success while its password had not changed.
            if (!body["password"].is_string()) return accountError(400, "WEAK_PASSWORD");
            u.password = text(body, "password");
        }
        // Runs after the plain fields, so removal wins: displayName "Ann" together with
        // DISPLAY_NAME leaves an empty name. Unknown attributes are ignored.
        if (auto it = body.find("deleteAttribute"); it != body.end() && it->is_array()) {
            for (const auto& attr : *it) {
                if (attr == "DISPLAY_NAME") u.displayName = "";
                if (attr == "PHOTO_URL") u.photoUrl = "";
            }
        }
        auto s = m_accounts.update(idToken, u);
        if (!s.ok()) return failed(s.status());
        Value answer = accountAnswer(s->account);
        // Tokens are included only when the store returned new ones; without them in the answer
        // the client has nothing to replace.
        if (!s->idToken.empty()) {
            answer["idToken"] = s->idToken;
            answer["refreshToken"] = s->refreshToken;
            answer["expiresIn"] = std::to_string(s->expiresIn);
        }
        ApiAnswer a = ApiAnswer::json(answer);
        a.uid = s->account.uid;
        return a;
    }
    if (endpoint == "sendOobCode") {
        const std::string type = text(body, "requestType");
        // Set by both accepted types; the third path returns. A reset finds its account by email,
        // as the user cannot sign in, while verification needs the ID token.
        OobKind kind;
        if (type == "PASSWORD_RESET") {
            kind = OobKind::PasswordReset;
            if (text(body, "email").empty()) return accountError(400, "MISSING_EMAIL");
        } else if (type == "VERIFY_EMAIL") {
            kind = OobKind::VerifyEmail;
            if (idToken.empty()) return accountError(400, "INVALID_ID_TOKEN");
        } else {
            return accountError(400, "INVALID_REQ_TYPE");
        }
        if (limited()) return accountError(400, "TOO_MANY_ATTEMPTS_TRY_LATER");
        auto email = m_accounts.sendOobCode(kind, text(body, "email"), idToken);
        if (!email.ok()) return failed(email.status());
        return ApiAnswer::json(Value{{"email", email.value()}});
    }
    if (endpoint == "resetPassword") {
        const std::string code = text(body, "oobCode");
        if (code.empty()) return accountError(400, "INVALID_OOB_CODE");
        // Without newPassword the request only asks what the code is for, so a client can show the
        // address before asking for a password. That form does not count against the limit.
        if (!has(body, "newPassword")) {
            auto info = m_accounts.checkOobCode(code);
            if (!info.ok()) return failed(info.status());
            return ApiAnswer::json(
                Value{{"email", info->email},
                      {"requestType",
                       info->kind == OobKind::PasswordReset ? "PASSWORD_RESET" : "VERIFY_EMAIL"}});
        }
        if (limited()) return accountError(400, "TOO_MANY_ATTEMPTS_TRY_LATER");
        auto email = m_accounts.resetPassword(code, text(body, "newPassword"));
        if (!email.ok()) return failed(email.status());
        return ApiAnswer::json(Value{{"email", email.value()}, {"requestType", "PASSWORD_RESET"}});
    }
    if (endpoint == "delete") {
        if (idToken.empty()) return accountError(400, "INVALID_ID_TOKEN");
        std::string token = idToken;
        if (has(body, "password")) {
            // The password asked for again: checked as a sign-in is (and limited like one),
            // whose fresh session then proves a recent sign-in.
            auto account = m_accounts.lookup(idToken);
            if (!account.ok()) return failed(account.status());
            if (limited()) return accountError(400, "TOO_MANY_ATTEMPTS_TRY_LATER");
            auto s = m_accounts.signIn(account->email, text(body, "password"), client);
            if (!s.ok()) return failed(s.status());
            // Sign-in goes by email address, so its account is compared with the token's; should
            // the address belong to another account by now, nothing is deleted.
            if (s->account.uid != account->uid) return accountError(400, "INVALID_ID_TOKEN");
            token = s->idToken;
        }
        // Checks whichever token will be used, the fresh one or the caller's own, and yields the
        // uid whose records are removed.
        auto claims = m_accounts.verifyIdToken(token);
        if (!claims.ok()) return failed(claims.status());
        // The records go first: when they cannot be removed the account stays, and deleting
        // it again later finds them still there.
        if (Status s = removeAccountData(claims->uid); !s.ok()) {
            if (m_errorLog) m_errorLog("deleting the records of an account: " + s.toString());
            return accountError(500, "INTERNAL_ERROR");
        }
        if (Status s = m_accounts.deleteAccount(token); !s.ok()) return failed(s);
        ApiAnswer a = ApiAnswer::json(Value::object());
        a.uid = claims->uid;
        return a;
    }
    if (endpoint == "signOut") {
        std::string token = text(body, "refreshToken");
        // The refresh token is preferred when both are sent.
        if (token.empty()) token = idToken;
        if (token.empty()) return accountError(400, "MISSING_REFRESH_TOKEN");
        if (Status s = m_accounts.signOut(token); !s.ok()) return failed(s);
        return ApiAnswer::json(Value::object());
    }
    if (endpoint == "setMaintainer") {
        if (idToken.empty()) return accountError(400, "INVALID_ID_TOKEN");
        auto claims = m_accounts.verifyIdToken(idToken);
        if (!claims.ok()) return failed(claims.status());
        // Tested before the remaining fields, so a caller without the role gets 403 whatever else
        // the body holds.
        if (!claims->maintainer) return accountError(403, "PERMISSION_DENIED");
        if (text(body, "email").empty()) return accountError(400, "MISSING_EMAIL");
        // Only a real boolean is taken, so the text "false" is refused rather than interpreted.
        if (!body.contains("maintainer") || !body["maintainer"].is_boolean()) {
            return accountError(400, "MISSING_MAINTAINER");
        }
        auto a = m_accounts.setMaintainer(text(body, "email"), body["maintainer"].get<bool>());
        if (!a.ok()) return failed(a.status());
        ApiAnswer answer = ApiAnswer::json(
            Value{{"localId", a->uid}, {"email", a->email}, {"maintainer", a->maintainer}});
        // The log gets the maintainer who made the change; localId in the body is the account that
        // was changed.
        answer.uid = claims->uid;
        return answer;
    }
    if (endpoint == "emailCollisions") {
        if (idToken.empty()) return accountError(400, "INVALID_ID_TOKEN");
        auto claims = m_accounts.verifyIdToken(idToken);
        if (!claims.ok()) return failed(claims.status());
        if (!claims->maintainer) return accountError(403, "PERMISSION_DENIED");
        auto groups = m_accounts.collidingAccounts();
        if (!groups.ok()) return failed(groups.status());
        // Starts as an array so that no collisions gives [] rather than null. Each group is an
        // array of its own: [[a, b], [c, d]].
        Value list = Value::array();
        for (const auto& group : *groups) {
            Value accounts = Value::array();
            for (const Account& a : group) accounts.push_back(accountAnswer(a));
            list.push_back(std::move(accounts));
        }
        ApiAnswer answer = ApiAnswer::json(Value{{"collisions", std::move(list)}});
        answer.uid = claims->uid;
        return answer;
    }
    return accountError(404, "UNKNOWN_ENDPOINT");
}

Status AccountsApi::removeAccountData(const std::string& uid) {
    // The quorin:: is needed: inside the class the plain name finds this member, not the free
    // function that does the work.
    return m_tree ? quorin::removeAccountData(*m_tree, uid) : Status::Ok();
}

ApiAnswer AccountsApi::token(const std::string& body, const std::string& contentType,
                             const std::string& client) {
    (void)client;
    std::string grant;
    std::string refresh;
    // A prefix test, so a charset parameter after the type is accepted. Any other type, or none,
    // is read as a form.
    if (contentType.rfind("application/json", 0) == 0) {
        auto v = parseJsonBody(body);
        if (!v.ok() || !v->is_object()) return accountError(400, "INVALID_JSON_PAYLOAD");
        grant = text(*v, "grant_type");
        refresh = text(*v, "refresh_token");
    } else {
        auto form = parseForm(body);
        if (auto it = form.find("grant_type"); it != form.end()) grant = it->second;
        if (auto it = form.find("refresh_token"); it != form.end()) refresh = it->second;
    }
    if (grant != "refresh_token") return accountError(400, "INVALID_GRANT_TYPE");
    if (refresh.empty()) return accountError(400, "MISSING_REFRESH_TOKEN");
    auto s = m_accounts.refresh(refresh);
    if (!s.ok()) return failed(s.status());
    // This endpoint's keys are in snake case, unlike the idToken and refreshToken of handle(), so
    // sessionAnswer cannot be reused here.
    ApiAnswer a = ApiAnswer::json(Value{{"expires_in", std::to_string(s->expiresIn)},
                                        {"token_type", "Bearer"},
                                        {"refresh_token", s->refreshToken},
                                        {"id_token", s->idToken},
                                        {"user_id", s->account.uid}});
    a.uid = s->account.uid;
    return a;
}

}  // namespace quorin
