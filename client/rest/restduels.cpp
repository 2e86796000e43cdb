/*
 * Turns duel starts and finishes into JSON POSTs on a worker thread and the answers into typed
 * results. start() and finish() build a body and give call() a reader for the answer; call() adds
 * the token, sends, and hands over either an error Status or a JSON object, so the readers may
 * look up keys without checking for an object again.
 */
#include "client/rest/restduels.h"

#include "client/rest/restauth.h"

namespace quorin {

namespace {

Status malformed() {
    return Status::Internal("the server answered the duel with malformed JSON");
}

}  // namespace

RestDuels::RestDuels(RestOptions options, std::shared_ptr<TokenSource> tokens)
    : m_tokens(std::move(tokens)), m_transport([&] {
          // One worker takes jobs from the front of the queue, so duel calls go out one at a time
          // in the order they were issued.
          options.workers = 1;
          return options;
      }()) {}

RestDuels::~RestDuels() {
    m_transport.shutdown();
}

void RestDuels::shutdown() {
    m_transport.shutdown();
}

void RestDuels::call(const std::string& action, Value body,
                     std::function<void(Result<Value>)> done) {
    // Both closures below need the one callback, and the transport runs just one of them, so it
    // completes once.
    auto finish = std::make_shared<std::function<void(Result<Value>)>>(std::move(done));
    m_transport.post(
        [tokens = m_tokens, action, body = std::move(body), finish](RestTransport::Channel& ch) mutable {
            // This stays the result when the loop breaks for want of a token; a null token source
            // counts as that too.
            Result<Value> out = Status::Unauthenticated("nobody is signed in");
            // A token the server no longer takes is renewed once.
            for (bool renew : {false, true}) {
                auto token = tokens ? tokens->idToken(renew) : Result<std::optional<std::string>>(std::nullopt);
                if (!token.ok()) {
                    out = token.status();
                    break;
                }
                if (!token->has_value()) break;
                body["idToken"] = **token;
                RestRequest req{"POST", "/v1/duels:" + action, body.dump()};
                auto r = ch.exchange(req);
                if (!r.ok()) {
                    out = r.status();
                    break;
                }
                // Only a 401 on the first pass loops. On the second pass `renew` is true, so
                // another 401 falls through to the error below.
                if (r->status == 401 && !renew) continue;
                if (r->status != 200) {
                    out = restAccountError(r->status, r->body);
                    break;
                }
                // With exceptions off, bad JSON parses to a discarded value, which is no object
                // and ends as malformed().
                Value v = Value::parse(r->body, nullptr, false);
                out = v.is_object() ? Result<Value>(std::move(v)) : Result<Value>(malformed());
                break;
            }
            (*finish)(std::move(out));
        },
        [finish] { (*finish)(Status::Cancelled("the duel request was cancelled")); });
}

void RestDuels::start(const std::string& opponent, StartDone done) {
    call("start", Value{{"opponent", opponent}}, [done = std::move(done)](Result<Value> v) {
        if (!v.ok()) return done(v.status());
        DuelStart d;
        const Value& a = *v;
        auto you = game::countersFromJson(a.value("you", Value()));
        auto enemy = game::countersFromJson(a.value("enemy", Value()));
        // A missing key reads as null and fails the string checks below.
        const Value id = a.value("duel", Value()), seed = a.value("seed", Value());
        if (!you || !enemy || !id.is_string() || !seed.is_string()) return done(malformed());
        const auto parsed = game::seedOf(seed.get_ref<const std::string&>());
        if (!parsed) return done(malformed());
        d.seed = *parsed;
        d.id = id.get<std::string>();
        d.opponent = a.value("opponent", std::string());
        d.you = *you;
        d.enemy = *enemy;
        done(std::move(d));
    });
}

void RestDuels::finish(const std::string& duelId, const std::vector<game::Choice>& choices,
                       game::Outcome claimed, FinishDone done) {
    Value list = Value::array();
    for (game::Choice c : choices) list.push_back(game::choiceName(c));
    call("finish",
         Value{{"duel", duelId}, {"choices", std::move(list)}, {"result", game::outcomeName(claimed)}},
         [done = std::move(done)](Result<Value> v) {
             if (!v.ok()) return done(v.status());
             auto outcome = game::outcomeOf(v->value("result", std::string()));
             const Value gained = v->value("gained", Value());
             // The score reported is the server's, never `claimed`. A gain of 12 passes; 12.0 or
             // "12" is malformed.
             if (!outcome || !gained.is_number_integer()) return done(malformed());
             done(DuelScore{*outcome, gained.get<std::int64_t>()});
         });
}

}  // namespace quorin
