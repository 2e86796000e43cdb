/*
 * Turns a JSON request body into a call on the DuelBook and its result back into an HTTP answer.
 * handle checks in a fixed order: the body must parse, the ID token must verify, and only then is
 * the action looked at, so a caller with a bad token gets 401 even for an unknown action. The
 * player's uid comes from the verified claims, not from a body field. Failures reported by the
 * DuelBook go through refused, which picks the HTTP status.
 */
#include "server/duelsapi.h"

#include "server/accountsapi.h"

namespace quorin {

namespace {

// A missing key and a value of another type both give an empty string, so callers need only one
// test.
std::string text(const Value& body, const char* key) {
    auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The DuelBook's own codes are matched before the general status code, and their message reaches
// the client unchanged. A failure with none of those codes is answered with a fixed text, which
// keeps its message out of the answer.
ApiAnswer refused(const Status& s) {
    const std::string_view code = DuelBook::codeOf(s);
    int status = 500;
    if (code == DuelBook::kUnknownPlayer || code == DuelBook::kUnknownDuel) status = 404;
    else if (code == DuelBook::kCannotDuelYourself) status = 400;
    else if (code == DuelBook::kCounterNotANumber || code == DuelBook::kAlreadyScored) status = 409;
    else if (code == DuelBook::kDoesNotReplay) status = 422;
    else if (code == DuelBook::kTooManyDuels) status = 429;
    else if (s.code() == Status::Code::Unavailable) return accountError(503, "SERVICE_UNAVAILABLE");
    else return accountError(500, "INTERNAL_ERROR");
    return accountError(status, s.message());
}

}  // namespace

DuelsApi::DuelsApi(AccountStore& accounts, DuelBook& duels) : m_accounts(accounts), m_duels(duels) {}

ApiAnswer DuelsApi::handle(const std::string& action, const std::string& bodyText) {
    // With exceptions off, malformed JSON yields a discarded value, which is not an object and so
    // fails the next test.
    Value body = Value::parse(bodyText, nullptr, false);
    if (!body.is_object()) return accountError(400, "INVALID_JSON");
    const std::string idToken = text(body, "idToken");
    if (idToken.empty()) return accountError(400, "INVALID_ID_TOKEN");
    auto claims = m_accounts.verifyIdToken(idToken);
    if (!claims.ok()) {
        if (claims.status().code() == Status::Code::Unavailable)
            return accountError(503, "SERVICE_UNAVAILABLE");
        if (claims.status().code() == Status::Code::Internal)
            return accountError(500, "INTERNAL_ERROR");
        return accountError(401, claims.status().message());
    }
    const std::string& uid = claims->uid;
    ApiAnswer a;
    if (action == "start") {
        auto d = m_duels.start(uid, text(body, "opponent"));
        if (!d.ok()) {
            a = refused(d.status());
        } else {
            a = ApiAnswer::json(Value{{"duel", d->id},
                                      {"seed", game::seedText(d->seed)},
                                      {"opponent", d->opponent},
                                      {"you", game::countersJson(d->you)},
                                      {"enemy", game::countersJson(d->enemy)}});
        }
    } else if (action == "finish") {
        const std::string duel = text(body, "duel");
        if (duel.empty()) return accountError(400, "MISSING_DUEL");
        auto result = game::outcomeOf(text(body, "result"));
        if (!result || *result == game::Outcome::Running)
            return accountError(400, "INVALID_ARGUMENT : result: \"won\" or \"lost\"");
        auto list = body.find("choices");
        if (list == body.end() || !list->is_array())
            return accountError(400, "INVALID_ARGUMENT : choices: a list of \"attack\" and \"rage\"");
        std::vector<game::Choice> choices;
        for (const Value& c : *list) {
            // Checking the type first keeps a number or null in the list from throwing in get; it
            // is answered 400 like an unknown word.
            auto choice = c.is_string() ? game::choiceOf(c.get<std::string>()) : std::nullopt;
            if (!choice)
                return accountError(400,
                                    "INVALID_ARGUMENT : choices: a list of \"attack\" and \"rage\"");
            choices.push_back(*choice);
            // The test follows the push, so an overlong list keeps one choice above the limit:
            // were the limit 3, a list of 10 would stop at 4. Cutting it to exactly 3 would make
            // it look valid. Entries after the break are not checked.
            if (choices.size() > game::kMaxChoices) break;  // refused by the replay
        }
        auto scored = m_duels.finish(uid, duel, choices, *result);
        if (!scored.ok())
            a = refused(scored.status());
        else
            a = ApiAnswer::json(Value{{"duel", duel},
                                      {"result", game::outcomeName(scored->outcome)},
                                      {"gained", scored->gained}});
    } else {
        return accountError(404, "UNKNOWN_ENDPOINT");
    }
    // Successes and DuelBook refusals carry the uid; the early returns above leave it unset.
    a.uid = uid;
    return a;
}

}  // namespace quorin
