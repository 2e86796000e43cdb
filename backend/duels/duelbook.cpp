/*
 * Scores duels by playing them again from what was stored when they began, so a claimed result is
 * checked and not believed. A start saves a seed and both players' counters in the tree as one
 * open duel; a finish reads that record back, replays the choices on it and gathers its changes
 * into a single update. The tree is the shared state between the two calls, and each finish holds
 * a mutex from its first read to its write. Since other writes can land in between, the update
 * carries a check that looks at the open duel and the players again at the moment of writing.
 */
#include "duels/duelbook.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "layout/paths.h"
#include "tree/path.h"

namespace quorin {

namespace {

// The window for counting a pair's duels. A duel exactly this old no longer counts, because the
// comparisons use a strict less-than.
constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
// The order matters: countersOf() fills its array by this index and then builds game::Counters by
// position.
constexpr const char* kCounterFields[] = {"score", "scripts", "likes", "followers"};

// Joins code and reason as "UNKNOWN_PLAYER : no player x", the form that codeOf() splits again. A
// code must therefore not contain " : " itself. Any status code without a case of its own becomes
// FailedPrecondition.
Status failure(Status::Code code, std::string_view what, const std::string& why) {
    std::string m = std::string(what) + " : " + why;
    switch (code) {
        case Status::Code::NotFound:
            return Status::NotFound(std::move(m));
        case Status::Code::InvalidArgument:
            return Status::InvalidArgument(std::move(m));
        default:
            return Status::FailedPrecondition(std::move(m));
    }
}

// A stored counter as a 32-bit integer: a whole number, or its decimal text (a recount stores
// the script count as text); a missing one is 0.
std::optional<std::int32_t> counterValue(const Value& v) {
    if (v.is_null()) return 0;
    if (v.is_string()) return game::parseCounter(v.get_ref<const std::string&>());
    if (!v.is_number()) return std::nullopt;
    // A double holds each 32-bit integer exactly, so the whole-number and range tests lose
    // nothing: 3.0 gives 3, while 3.5 and 2147483648 give no value. NaN differs from itself and so
    // fails the first test.
    const double d = v.get<double>();
    if (std::trunc(d) != d || d < std::numeric_limits<std::int32_t>::min() ||
        d > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(d);
}

std::uint64_t random64(std::random_device& rd) {
    // The cast comes before the shift, since random_device yields an unsigned int that is too
    // narrow to be moved up by 32 bits.
    return static_cast<std::uint64_t>(rd()) << 32 | rd();
}

}  // namespace

std::string_view DuelBook::codeOf(const Status& s) {
    std::string_view m = s.message();
    // Without a separator find() gives npos and the whole message comes back, as for the store's
    // own errors. The result is a view, so it must not be used after the status is gone.
    return m.substr(0, m.find(" : "));
}

DuelBook::DuelBook(TreeStore& tree, DuelLimits limits, Clock clock)
    : m_tree(tree), m_limits(limits), m_clock(std::move(clock)) {}

std::int64_t DuelBook::now() const {
    // An empty clock means the system's time; a given one lets the caller decide what "a day" is
    // measured against.
    if (m_clock) return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Result<game::Counters> DuelBook::countersOf(const std::string& uid) {
    bool exists = false;
    // The callback sets the flag and returns false, which stops the scan at the first key: one
    // child is enough to show that the player exists.
    if (Status s = m_tree.scanChildKeys(Path::parse(layout::user(uid)),
                                        [&](std::string_view) { return !(exists = true); });
        !s.ok())
        return s;
    if (!exists) return failure(Status::Code::NotFound, kUnknownPlayer, "no player " + uid);
    std::int32_t values[4] = {};
    for (int i = 0; i < 4; ++i) {
        auto v = m_tree.get(Path::parse(layout::userField(uid, kCounterFields[i])));
        if (!v.ok()) return v.status();
        auto n = counterValue(*v);
        if (!n)
            return failure(Status::Code::FailedPrecondition, kCounterNotANumber,
                           "the " + std::string(kCounterFields[i]) + " of " + uid +
                               " is not a whole number");
        values[i] = *n;
    }
    return game::Counters{values[0], values[1], values[2], values[3]};
}

Result<std::vector<std::int64_t>> DuelBook::scoredTimes(const std::string& uid,
                                                       const std::string& other) {
    std::vector<std::int64_t> times;
    Status s = m_tree.scanChildKeys(Path::parse(layout::duelPair(uid, other)),
                                    [&](std::string_view key) {
                                        std::int64_t v = 0;
                                        // Only keys that are a whole decimal number count as
                                        // times. The end pointer must reach the key's end, so
                                        // "12x" is skipped instead of being read as 12.
                                        auto [p, ec] = std::from_chars(key.data(),
                                                                       key.data() + key.size(), v);
                                        if (ec == std::errc() && p == key.data() + key.size())
                                            times.push_back(v);
                                        return true;
                                    });
    if (!s.ok()) return s;
    return times;
}

Result<StartedDuel> DuelBook::start(const std::string& uid, const std::string& opponent) {
    // The name becomes part of tree paths, so it is checked before any path is built from it.
    if (Status s = validateKey(opponent); !s.ok() || opponent.empty())
        return failure(Status::Code::NotFound, kUnknownPlayer, "no player named so");
    if (opponent == uid)
        return failure(Status::Code::InvalidArgument, kCannotDuelYourself,
                       "a duel is with another player");
    auto you = countersOf(uid);
    if (!you.ok()) return you.status();
    auto enemy = countersOf(opponent);
    if (!enemy.ok()) return enemy.status();
    // A limit of 0 or less turns the bound off. This early test spares the player a duel that
    // could not be scored; finish() counts again, because other duels may be scored before this
    // one ends.
    if (m_limits.perPairPerDay > 0) {
        auto times = scoredTimes(uid, opponent);
        if (!times.ok()) return times.status();
        const std::int64_t t = now();
        std::size_t recent = 0;
        // Adds the comparison's 0 or 1. A time ahead of the clock gives a negative difference and
        // counts as recent.
        for (std::int64_t at : *times) recent += t - at < kDayMs;
        if (recent >= static_cast<std::size_t>(m_limits.perPairPerDay))
            return failure(Status::Code::FailedPrecondition, kTooManyDuels,
                           "two players may have " + std::to_string(m_limits.perPairPerDay) +
                               " duels scored in a day");
    }

    std::random_device rd;
    StartedDuel d;
    // The id joins the texts of two 64-bit draws, and the seed is a third draw of its own.
    d.id = game::seedText(random64(rd)) + game::seedText(random64(rd));
    d.seed = random64(rd);
    d.opponent = opponent;
    d.you = *you;
    d.enemy = *enemy;
    // Holds all that finish() needs to replay the duel, so later changes to either player's
    // counters do not alter its course. The seed goes in as text and comes back through seedOf(),
    // as a 64-bit number can lose its low bits when it is read as a double.
    const Value open{{"id", d.id},
                     {"opponent", opponent},
                     {"seed", game::seedText(d.seed)},
                     {"started", now()},
                     {"you", game::countersJson(d.you)},
                     {"enemy", game::countersJson(d.enemy)}};
    if (Status s = m_tree.set(Path::parse(layout::openDuel(uid)), open); !s.ok()) return s;
    return d;
}

Result<ScoredDuel> DuelBook::finish(const std::string& uid, const std::string& duelId,
                                    const std::vector<game::Choice>& choices,
                                    game::Outcome claimed) {
    // Covers counting and writing together. Without it, two finishes under a limit of 10 could
    // both count 9 and both write. start() does not take this lock.
    std::lock_guard lock(m_finishing);
    auto open = m_tree.get(Path::parse(layout::openDuel(uid)));
    if (!open.ok()) return open.status();
    const Value& o = *open;
    // The object test comes first because value() needs an object; a player with no open duel ends
    // here too.
    if (!o.is_object() || o.value("id", Value()) != Value(duelId))
        return failure(Status::Code::NotFound, kUnknownDuel, "no open duel " + duelId);
    // The mark stays on the open record until the next start() replaces it, so a repeated finish
    // is told that the duel counted already.
    if (o.contains("scored"))
        return failure(Status::Code::FailedPrecondition, kAlreadyScored,
                       "duel " + duelId + " counted already");
    const Value& seedValue = o.value("seed", Value());
    const auto seed = seedValue.is_string() ? game::seedOf(seedValue.get_ref<const std::string&>())
                                            : std::nullopt;
    const auto you = game::countersFromJson(o.value("you", Value()));
    const auto enemy = game::countersFromJson(o.value("enemy", Value()));
    const Value opponentValue = o.value("opponent", Value());
    if (!seed || !you || !enemy || !opponentValue.is_string())
        return Status::Internal("the open duel of " + uid + " is damaged");
    const std::string opponent = opponentValue.get<std::string>();

    // Tested before the replay so that an overlong list costs no work.
    if (choices.size() > game::kMaxChoices)
        return failure(Status::Code::InvalidArgument, kDoesNotReplay,
                       "a duel ends within " + std::to_string(game::kMaxChoices) + " attacks");
    const game::Replay r = game::replay(*seed, *you, *enemy, choices);
    if (!r.error.ok())
        return failure(Status::Code::InvalidArgument, kDoesNotReplay, r.error.message());
    // A running duel is refused before the claim is compared, so claiming "running" cannot match.
    if (r.outcome == game::Outcome::Running)
        return failure(Status::Code::InvalidArgument, kDoesNotReplay,
                       "the duel has not ended after these choices");
    if (r.outcome != claimed)
        return failure(Status::Code::InvalidArgument, kDoesNotReplay,
                       "the duel was " + std::string(game::outcomeName(r.outcome)) + ", not " +
                           std::string(game::outcomeName(claimed)));

    // The pair's scored duels of the last day, in the records of both; older ones go.
    const std::int64_t t = now();
    auto mine = scoredTimes(uid, opponent);
    if (!mine.ok()) return mine.status();
    auto theirs = scoredTimes(opponent, uid);
    if (!theirs.ok()) return theirs.status();
    UpdateMap write;
    std::size_t recent = 0;
    // The key for this duel. It only grows, and ends above every recent time in both records: with
    // t = 1000, a 1000 in the first list makes it 1001, and a 1001 in the second makes it 1002.
    std::int64_t at = t;
    for (std::int64_t when : *mine) {
        if (t - when < kDayMs) {
            ++recent;
            if (when >= at) at = when + 1;  // one key a duel, even within one millisecond
        } else {
            write.emplace_back("/" + layout::duelPair(uid, opponent) + "/" + std::to_string(when),
                               Value());
        }
    }
    if (m_limits.perPairPerDay > 0 && recent >= static_cast<std::size_t>(m_limits.perPairPerDay))
        return failure(Status::Code::FailedPrecondition, kTooManyDuels,
                       "two players may have " + std::to_string(m_limits.perPairPerDay) +
                           " duels scored in a day");
    for (std::int64_t when : *theirs) {
        if (t - when >= kDayMs)
            write.emplace_back("/" + layout::duelPair(opponent, uid) + "/" + std::to_string(when),
                               Value());
        else if (when >= at)
            at = when + 1;
    }
    const bool won = r.outcome == game::Outcome::Won;
    // Both records get the same key, so either player's list alone shows the duels of the pair.
    write.emplace_back("/" + layout::duelPair(uid, opponent) + "/" + std::to_string(at), true);
    write.emplace_back("/" + layout::duelPair(opponent, uid) + "/" + std::to_string(at), true);
    write.emplace_back("/" + layout::openDuel(uid) + "/scored", t);
    const std::string mineScore = layout::userField(uid, "score");
    const std::string mineCount = layout::userField(uid, won ? "wins" : "loses");
    const std::string theirCount = layout::userField(opponent, won ? "loses" : "wins");
    // Increments, not totals: the replay used the counters as they stood at the start, and what
    // has been added since must be kept.
    write.emplace_back("/" + mineScore, serverIncrement(static_cast<double>(r.gained)));
    write.emplace_back("/" + mineCount, serverIncrement(1));
    write.emplace_back("/" + theirCount, serverIncrement(1));

    // Inside the write: the duel is still open and unscored, both players still exist, and
    // the counters it raises hold numbers.
    auto check = [&](const TreeView& before, const ResolvedWrite&) -> Status {
        // The same tests as above, but on the tree as the update finds it, since a new start() may
        // have replaced the duel in the meantime.
        const Value now = before.get(Path::parse(layout::openDuel(uid)));
        if (!now.is_object() || now.value("id", Value()) != Value(duelId))
            return failure(Status::Code::NotFound, kUnknownDuel, "no open duel " + duelId);
        if (now.contains("scored"))
            return failure(Status::Code::FailedPrecondition, kAlreadyScored,
                           "duel " + duelId + " counted already");
        for (const std::string* who : {&uid, &opponent})
            if (!before.exists(Path::parse(layout::user(*who))))
                return failure(Status::Code::NotFound, kUnknownPlayer, "no player " + *who);
        // A missing counter passes. The win and loss fields are looked at here for the first time,
        // as start() does not read them.
        for (const std::string* field : {&mineScore, &mineCount, &theirCount}) {
            const Value v = before.get(Path::parse(*field));
            if (!v.is_null() && !v.is_number())
                return failure(Status::Code::FailedPrecondition, kCounterNotANumber,
                               *field + " is not a number");
        }
        return Status::Ok();
    };
    if (Status s = m_tree.update(write, check); !s.ok()) return s;
    return ScoredDuel{r.outcome, r.gained};
}

}  // namespace quorin
