#pragma once
// DuelsApi answers POST /v1/duels:<action> for a signed-in player, on a DuelBook. The body is
// JSON with the player's "idToken"; errors are the accounts dialect's
// {"error":{"code":...,"message":"<CODE> : <reason>"}}.
//
//   start  {"opponent": uid}
//          -> {"duel": id, "seed": "<16 hex digits>", "opponent": uid,
//              "you": {"exp","scripts","likes","followers"}, "enemy": {...}}
//   finish {"duel": id, "choices": ["attack"|"rage", ...], "result": "won"|"lost"}
//          -> {"duel": id, "result": "won"|"lost", "gained": n}
//
// Refusals: UNKNOWN_PLAYER and UNKNOWN_DUEL 404, CANNOT_DUEL_YOURSELF 400,
// COUNTER_NOT_A_NUMBER and DUEL_ALREADY_SCORED 409, DUEL_DOES_NOT_REPLAY 422, TOO_MANY_DUELS
// 429. Thread-safe, like the stores it stands on.

#include <string>

#include "accounts/accountstore.h"
#include "duels/duelbook.h"
#include "server/answer.h"

namespace quorin {

class DuelsApi {
public:
    DuelsApi(AccountStore& accounts, DuelBook& duels);

    // `action` is what follows "duels:".
    ApiAnswer handle(const std::string& action, const std::string& body);

private:
    AccountStore& m_accounts;
    DuelBook& m_duels;
};

}  // namespace quorin
