#pragma once
// DuelService is how the app plays a duel against its backend, which alone scores it: start()
// asks for a duel with another player and answers its id, the seed of its random draws and
// both players' counters as they stand; the app plays it with the game's rules (game/duel.h)
// and finish() hands over the player's choices and the result they led to, which the backend
// replays and, only when it ends so, writes to both players' records. Implementations: the
// embedded backend (the same replay in the app's process) and the REST client of
// quorin-server (POST /v1/duels:start and :finish).
//
// Requests may be issued from any thread and complete exactly once, off the calling thread.
// Failures carry the backend's code first in their message ("UNKNOWN_DUEL : ...",
// "DUEL_ALREADY_SCORED", "DUEL_DOES_NOT_REPLAY", "TOO_MANY_DUELS", "UNKNOWN_PLAYER",
// "CANNOT_DUEL_YOURSELF", "COUNTER_NOT_A_NUMBER"); nobody signed in fails Unauthenticated.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/duel.h"
#include "tree/status.h"

namespace quorin {

using DuelStart = game::StartedDuel;
using DuelScore = game::ScoredDuel;

class DuelService {
public:
    using StartDone = std::function<void(Result<DuelStart>)>;
    using FinishDone = std::function<void(Result<DuelScore>)>;

    virtual ~DuelService() = default;
    // Requests still open complete as cancelled, later ones at once. Safe to call twice.
    virtual void shutdown() {}
    virtual void start(const std::string& opponent, StartDone done) = 0;
    virtual void finish(const std::string& duelId, const std::vector<game::Choice>& choices,
                        game::Outcome claimed, FinishDone done) = 0;
};

}  // namespace quorin
