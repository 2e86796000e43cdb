#pragma once
// DuelBook keeps the duels of a tree and scores them, so that no client can write a result:
// start() gives a duel its id, a random seed and both players' counters as they stand, and
// keeps them under duels/<uid>/open (one open duel a player: a new one replaces the last);
// finish() plays the duel again from them with the player's choices (game/duel.h) and, only
// when it ends as the player claims, writes the score, wins and losses of both records and
// marks the duel scored, in one write. A duel is scored once, and the scored duels of two
// players are bounded in any 24 hours. Shared by quorin-server and the app's embedded
// backend.
//
// Failures carry a code as their message, as the accounts dialect does, then " : " and
// the reason: UNKNOWN_PLAYER (NotFound), CANNOT_DUEL_YOURSELF (InvalidArgument),
// COUNTER_NOT_A_NUMBER (FailedPrecondition), UNKNOWN_DUEL (NotFound), DUEL_ALREADY_SCORED
// (FailedPrecondition), DUEL_DOES_NOT_REPLAY (InvalidArgument), TOO_MANY_DUELS
// (FailedPrecondition); the store's own errors as they are.
//
// Thread-safe: finishes are taken one at a time.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "game/duel.h"
#include "store/treestore.h"
#include "tree/status.h"

namespace quorin {

struct DuelLimits {
    // Scored duels of one pair of players in any 24 hours (0: no bound).
    int perPairPerDay = 10;
};

using game::ScoredDuel;
using game::StartedDuel;

class DuelBook {
public:
    static constexpr std::string_view kUnknownPlayer = "UNKNOWN_PLAYER";
    static constexpr std::string_view kCannotDuelYourself = "CANNOT_DUEL_YOURSELF";
    static constexpr std::string_view kCounterNotANumber = "COUNTER_NOT_A_NUMBER";
    static constexpr std::string_view kUnknownDuel = "UNKNOWN_DUEL";
    static constexpr std::string_view kAlreadyScored = "DUEL_ALREADY_SCORED";
    static constexpr std::string_view kDoesNotReplay = "DUEL_DOES_NOT_REPLAY";
    static constexpr std::string_view kTooManyDuels = "TOO_MANY_DUELS";
    // The code of a failure of start() or finish() (its message up to " : ").
    static std::string_view codeOf(const Status& s);

    using Clock = std::function<std::int64_t()>;  // ms since the epoch
    DuelBook(TreeStore& tree, DuelLimits limits, Clock clock = {});

    // `uid` challenges `opponent`.
    Result<StartedDuel> start(const std::string& uid, const std::string& opponent);
    // `uid` ends its open duel `duelId` with `choices`, claiming `claimed` (won or lost).
    Result<ScoredDuel> finish(const std::string& uid, const std::string& duelId,
                              const std::vector<game::Choice>& choices, game::Outcome claimed);

private:
    Result<game::Counters> countersOf(const std::string& uid);
    // The times of the pair's scored duels (ms), all of them.
    Result<std::vector<std::int64_t>> scoredTimes(const std::string& uid,
                                                  const std::string& other);
    std::int64_t now() const;

    TreeStore& m_tree;
    DuelLimits m_limits;
    Clock m_clock;
    std::mutex m_finishing;
};

}  // namespace quorin
