#pragma once
// The rules of a duel, one code for the app that plays it and the server that replays it:
// each side's strength from its public counters, the damage and kind of a hit, the turn order
// with its one-second steps, the rage attack that becomes available by chance, and the gain in
// score of a victory or a defeat. Every random draw comes from one seeded generator of our own
// in a fixed order, and the arithmetic is 32-bit float as written here (the library is built
// without contracted multiply-adds), so that the same seed, counters and choices give the same
// duel bit for bit on every machine. Plain values; safe to copy between threads.

#include <nlohmann/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree/status.h"

namespace quorin::game {

// The public counters a fighter's strength comes from ("exp" is the player's score).
struct Counters {
    std::int32_t exp = 0;
    std::int32_t scripts = 0;
    std::int32_t likes = 0;
    std::int32_t followers = 0;
    friend bool operator==(const Counters&, const Counters&) = default;
};

// {"exp","scripts","likes","followers"}, as the duel requests carry them; nullopt for an
// object that lacks one or holds another kind.
nlohmann::json countersJson(const Counters& c);
std::optional<Counters> countersFromJson(const nlohmann::json& v);

// A counter's text as a 32-bit integer ("12", "-3"); nullopt for anything else ("", "1.5",
// "12a", a number past 32 bits).
std::optional<std::int32_t> parseCounter(std::string_view text);

// exp + 2 scripts + 5 likes + 10 followers + 10, a negative counter counting as 0 (so that a
// strength is never below 10 and no division is by zero), in 64 bits (no overflow).
std::int64_t strength(const Counters& c);
// strength(attacker) / strength(defender) * 10, in 32-bit float.
float baseDamage(const Counters& attacker, const Counters& defender);

enum class HitKind { Normal, Critical, Magic1, Magic2 };
std::string_view hitKindName(HitKind kind);

struct Hit {
    HitKind kind = HitKind::Normal;
    float damage = 0;
};
// The hit of one attack for a draw `r` in [0, 1): a rage (special) attack is Magic1 below 0.5
// and Magic2 above, at double damage; a plain one Normal below 0.6, else Critical at 1.5 times.
Hit strike(float base, bool special, double r);

// The generator every draw of a duel comes from: xoshiro256** seeded through splitmix64, and
// a draw in [0, 1) made of the top 53 bits of the next output.
class Random {
public:
    explicit Random(std::uint64_t seed);
    std::uint64_t next();
    double unit();

private:
    std::uint64_t m_s[4];
};

// The score a duel adds: a victory the opponent's score over one's own times 10 (in 32-bit
// float; an own score of 0 or below counts as 10, the score every account starts with, and a
// negative opponent's score as 0), rounded half to even; a defeat 1.
std::int64_t victoryGain(std::int32_t enemyScore, std::int32_t ownScore);
inline constexpr std::int64_t kDefeatGain = 1;
// Rounds half to even (2.5 to 2, 3.5 to 4), whatever the floating-point rounding mode.
std::int64_t roundHalfToEven(double x);

enum class Side { You, Enemy };
enum class Choice { Attack, Rage };
enum class Outcome { Running, Won, Lost };

// One step of a duel, at `atMs` after the player's attack that began its exchange.
struct DuelEvent {
    enum class Kind {
        Attack,  // `side` attacks (`special`: a rage attack, or the opponent's magic)
        Hit,     // the hit lands on `side`: its bar goes from healthBefore to healthAfter in 1 s
        Die,     // `side` has no health left
        Turn,    // the player's turn again; `rage` says whether the rage attack is available
        End,     // the result panel: `gained` is the score the duel adds
    };
    Kind kind = Kind::Attack;
    Side side = Side::You;
    int atMs = 0;
    bool special = false;
    HitKind hit = HitKind::Normal;
    float damage = 0;
    float healthBefore = 0;
    float healthAfter = 0;
    bool rage = false;
    Outcome outcome = Outcome::Running;  // End: won or lost
    std::int64_t gained = 0;
};

// The steps after a player's attack: the hit lands 1 s later and its bar animates for 1 s;
// a side left without health dies then and the result panel follows 2 s later; otherwise the
// opponent attacks 1 s after that, its hit lands 1 s later and animates for 1 s, and the
// player's turn comes back.
inline constexpr int kStepMs = 1000;
inline constexpr int kResultDelayMs = 2000;

class Duel {
public:
    Duel(std::uint64_t seed, const Counters& you, const Counters& enemy);

    // The whole exchange that the player's attack begins, its steps in order with their
    // times, played on the state. Fails (and changes nothing) when the duel is over or the
    // rage attack is chosen while not available.
    Result<std::vector<DuelEvent>> attack(Choice choice);

    float youHealth() const { return m_youHealth; }
    float enemyHealth() const { return m_enemyHealth; }
    bool rageAvailable() const { return m_rage; }
    Outcome outcome() const { return m_outcome; }
    std::int64_t gained() const { return m_gained; }
    const Counters& you() const { return m_you; }
    const Counters& enemy() const { return m_enemy; }

private:
    // One attack and its hit; true when the struck side died.
    bool exchange(Side attacker, bool special, int atMs, std::vector<DuelEvent>& out);

    Random m_random;
    Counters m_you;
    Counters m_enemy;
    float m_youHealth = 100;
    float m_enemyHealth = 100;
    bool m_rage = false;
    Outcome m_outcome = Outcome::Running;
    std::int64_t m_gained = 0;
};

// A duel played again from its seed, counters and the player's choices: every step, and how
// it ended. `error` says why the choices do not make a duel (a rage attack not available, a
// choice after the end); a duel whose choices end before it does stays Running.
struct Replay {
    std::vector<DuelEvent> events;
    Outcome outcome = Outcome::Running;
    std::int64_t gained = 0;
    Status error;
};
Replay replay(std::uint64_t seed, const Counters& you, const Counters& enemy,
              const std::vector<Choice>& choices);

// A duel lasts at most this many player attacks: the stronger side deals at least 10 a hit
// and health starts at 100.
inline constexpr std::size_t kMaxChoices = 10;

// A duel as the backend started it: its id, the seed of its draws and both players' counters
// then; and how a finished one was scored.
struct StartedDuel {
    std::string id;
    std::uint64_t seed = 0;
    std::string opponent;
    Counters you;
    Counters enemy;
};
struct ScoredDuel {
    Outcome outcome = Outcome::Running;
    std::int64_t gained = 0;
};

// The steps as one line each ("0 you attack: Normal 10"), floats in their shortest form.
std::string describe(const std::vector<DuelEvent>& events);
// A float in its shortest round-trip form (7, not 7.0; 2.5).
std::string shortest(float f);

std::string_view outcomeName(Outcome o);  // "running", "won", "lost"
std::optional<Outcome> outcomeOf(std::string_view name);
std::string_view choiceName(Choice c);  // "attack", "rage"
std::optional<Choice> choiceOf(std::string_view name);
// A duel's seed as the server names it: 16 lowercase hex digits; anything else is none.
std::string seedText(std::uint64_t seed);
std::optional<std::uint64_t> seedOf(std::string_view text);

}  // namespace quorin::game
