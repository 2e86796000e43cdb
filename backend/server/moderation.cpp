/*
 * Answers maintainers' requests to list accounts, read the moderation log, remove content and
 * disable, sign out or delete accounts. handle parses the body, verifies the ID token and its
 * maintainer claim and validates the names given before it looks at the action, so the code of
 * each action can rely on those checks. A change that succeeds ends in note, directly or through
 * removeTree, which records who did what to which target; the two listing actions record nothing.
 * A Status from the stores goes through failed, which turns it into an HTTP answer.
 */
#include "server/moderation.h"

#include "layout/paths.h"
#include "tree/path.h"

namespace quorin {

namespace {

// A missing field and one of another type both give an empty string, which callers treat as not
// given: {"job": 5} is answered with MISSING_JOB.
std::string text(const Value& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON integer counts; "50" in quotes or 2.5 gives the fallback.
int number(const Value& body, const char* key, int fallback) {
    auto it = body.find(key);
    return it != body.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

// Lists by hand what a client sees of an account, so a field added to Account stays out of the
// answers until it is named here.
Value accountValue(const Account& a) {
    return Value{{"localId", a.uid},
                 {"email", a.email},
                 {"displayName", a.displayName},
                 {"emailVerified", a.emailVerified},
                 {"maintainer", a.maintainer},
                 {"disabled", a.disabled},
                 {"createdAt", a.createdMs},
                 {"lastLoginAt", a.lastSignInMs}};
}

}  // namespace

ModerationApi::ModerationApi(AccountStore& accounts, AccountsApi& accountsApi, TreeStore& tree,
                             ErrorLog log)
    : m_accounts(accounts), m_accountsApi(accountsApi), m_tree(tree), m_log(std::move(log)) {}

ApiAnswer ModerationApi::failed(const Status& s) {
    switch (s.code()) {
        case Status::Code::FailedPrecondition:
            // The store tells its refusals apart by message alone, so this text has to match the
            // store's exactly for an unknown account to give 404 and not 400.
            return accountError(s.message() == "USER_NOT_FOUND" ? 404 : 400, s.message());
        case Status::Code::Unauthenticated:
            return accountError(401, s.message());
        case Status::Code::InvalidArgument:
            return accountError(400, "INVALID_ARGUMENT : " + s.message());
        case Status::Code::Unavailable:
            return accountError(503, "SERVICE_UNAVAILABLE");
        default:
            // The message of an unexpected failure goes to the log only; the client gets a general
            // code.
            if (m_log) m_log("moderation: " + s.message());
            return accountError(500, "INTERNAL_ERROR");
    }
}

// Called after the change has been made, with the answer already built. A failure to record it
// therefore doesn't alter the answer.
ApiAnswer ModerationApi::note(const TokenClaims& by, const std::string& action,
                              const std::string& target, const std::string& detail,
                              ApiAnswer answer) {
    if (Status s = m_accounts.noteModeration({0, by.uid, by.email, action, target, detail});
        !s.ok()) {
        // Done but not noted: the operator must hear of it.
        if (m_log)
            m_log("moderation: " + action + " " + target + " by " + by.email +
                  " was done but could not be logged: " + s.message());
    }
    if (m_log)
        m_log("moderation: " + by.email + " " + action + " " + target +
              (detail.empty() ? "" : " (" + detail + ")"));
    // This is the maintainer's uid, not that of the account acted on.
    answer.uid = by.uid;
    return answer;
}

// Needs at least one path, since the first is read without a check. All paths go into a single
// update, each with a null value, and the log names only the first: for a script, the one in the
// SmallData half.
ApiAnswer ModerationApi::removeTree(const TokenClaims& by, const std::string& action,
                                    const std::vector<std::string>& paths) {
    UpdateMap removal;
    for (const std::string& p : paths) removal.emplace_back(p, Value());
    if (Status s = m_tree.update(removal); !s.ok()) return failed(s);
    return note(by, action, paths.front(), "", ApiAnswer::json(Value::object()));
}

ApiAnswer ModerationApi::handle(const std::string& action, const std::string& bodyText) {
    Value body = Value::parse(bodyText, nullptr, false);
    // Malformed text gives a discarded value, which isn't an object either, so this one test
    // refuses both it and valid JSON such as [1].
    if (!body.is_object()) return accountError(400, "INVALID_JSON");
    const std::string idToken = text(body, "idToken");
    if (idToken.empty()) return accountError(400, "INVALID_ID_TOKEN");
    auto claims = m_accounts.verifyIdToken(idToken);
    if (!claims.ok()) return failed(claims.status());
    if (!claims->maintainer) return accountError(403, "PERMISSION_DENIED");
    // Refers into claims, which must therefore stay unchanged until handle returns.
    const TokenClaims& by = claims.value();
    const std::string uid = text(body, "localId");
    // Every name given becomes one key of a path, never more: "a/b" is refused, not followed.
    for (const char* field : {"localId", "job", "message", "category", "name"}) {
        const std::string value = text(body, field);
        // An empty name passes here; the action that needs it reports it as missing.
        if (value.empty()) continue;
        if (Status s = validateKey(value); !s.ok())
            return accountError(400,
                                "INVALID_ARGUMENT : " + std::string(field) + ": " + s.message());
    }

    if (action == "listAccounts") {
        const int limit = number(body, "limit", 100);
        auto list = m_accounts.listAccounts(text(body, "after"), limit);
        if (!list.ok()) return failed(list.status());
        Value rows = Value::array();
        for (const Account& a : *list) rows.push_back(accountValue(a));
        Value out{{"accounts", rows}};
        // A full page may have more after it, so its last uid is given for the next request's
        // "after". With a limit of 100, 100 rows bring "next" and 99 don't. The test for an empty
        // list protects back() when the limit is 0 or less.
        if (static_cast<int>(list->size()) >= limit && !list->empty())
            out["next"] = list->back().uid;
        ApiAnswer a = ApiAnswer::json(out);
        a.uid = by.uid;
        return a;
    }
    if (action == "moderationLog") {
        auto entries = m_accounts.moderationLog(number(body, "limit", 100));
        if (!entries.ok()) return failed(entries.status());
        Value rows = Value::array();
        for (const ModerationEntry& e : *entries)
            rows.push_back(Value{{"at", e.atMs},
                                 {"byUid", e.byUid},
                                 {"byEmail", e.byEmail},
                                 {"action", e.action},
                                 {"target", e.target},
                                 {"detail", e.detail}});
        ApiAnswer a = ApiAnswer::json(Value{{"entries", rows}});
        a.uid = by.uid;
        return a;
    }
    if (action == "removeJob") {
        const std::string job = text(body, "job");
        if (job.empty()) return accountError(400, "MISSING_JOB");
        return removeTree(by, "remove-job", {layout::job(job)});
    }

    // The actions below need a localId, so an unknown action without one gets this answer and not
    // UNKNOWN_ENDPOINT.
    if (uid.empty()) return accountError(400, "MISSING_LOCAL_ID");
    // Messages and scripts are removed before the account is looked up, so records left behind by
    // a deleted account can still be reached.
    if (action == "removeMessage") {
        const std::string message = text(body, "message");
        if (message.empty()) return accountError(400, "MISSING_MESSAGE");
        return removeTree(by, "remove-message", {layout::message(uid, message)});
    }
    if (action == "removeScript") {
        const std::string category = text(body, "category"), name = text(body, "name");
        if (category.empty() || name.empty()) return accountError(400, "MISSING_SCRIPT");
        return removeTree(by, "remove-script",
                          {layout::script(uid, layout::Half::SmallData, category, name),
                           layout::script(uid, layout::Half::LargeData, category, name)});
    }

    auto account = m_accounts.findByUid(uid);
    if (!account.ok()) return failed(account.status());
    if (action == "disableAccount") {
        auto it = body.find("disabled");
        // The flag has no default: leaving it out must not disable or enable anybody.
        if (it == body.end() || !it->is_boolean()) return accountError(400, "MISSING_DISABLED");
        // Only disabling oneself is refused; sending false for one's own account goes through.
        if (it->get<bool>() && uid == by.uid) return accountError(400, "CANNOT_DISABLE_SELF");
        auto a = m_accounts.setDisabled(uid, it->get<bool>());
        if (!a.ok()) return failed(a.status());
        // The word logged follows the state the store returned, not the one requested.
        return note(by, a->disabled ? "disable" : "enable", uid, a->email,
                    ApiAnswer::json(accountValue(*a)));
    }
    if (action == "endSessions") {
        if (Status s = m_accounts.endSessions(uid); !s.ok()) return failed(s);
        return note(by, "end-sessions", uid, account->email, ApiAnswer::json(Value::object()));
    }
    if (action == "deleteAccount") {
        if (uid == by.uid) return accountError(400, "CANNOT_DELETE_SELF");
        // The account first: should removing its records fail, nobody can sign in as it, and
        // the records can be removed again by path.
        if (Status s = m_accounts.deleteAccountByUid(uid); !s.ok()) return failed(s);
        if (Status s = m_accountsApi.removeAccountData(uid); !s.ok()) {
            // The account is gone although the request fails, so the deletion is logged all the
            // same. The answer note returns is dropped, and the client gets the error.
            note(by, "delete", uid, account->email + "; its records remain", ApiAnswer{});
            return failed(s);
        }
        // The email comes from the copy fetched before the deletion, as the account can no longer
        // be looked up.
        return note(by, "delete", uid, account->email, ApiAnswer::json(Value::object()));
    }
    return accountError(404, "UNKNOWN_ENDPOINT");
}

}  // namespace quorin
