/*
 * Plays a duel as a pure function of seed, counters and choices, and converts its values to and
 * from text and JSON. Duel::attack runs one round: exchange for the player, then, if the opponent
 * lives, exchange for the opponent and a draw for the next rage attack. exchange gets its damage
 * from baseDamage and strike, appends the events and settles the outcome when a side falls. The
 * draws share one Random, so adding, dropping or reordering a draw changes the rest of the duel
 * for a given seed. replay feeds recorded choices through the same Duel code.
 */
#include "game/duel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quorin::game {

namespace {

// Advances the caller's `state`, so repeated calls on one variable give a sequence.
std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// `k` must be 1 to 63, because a shift by 64 bits is undefined; the calls here pass 7 and 45.
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// Widens to 64 bits, which is what keeps the weighted sum in strength from overflowing.
std::int64_t nonNegative(std::int32_t v) {
    return v < 0 ? 0 : v;
}

const char* sideName(Side s) {
    return s == Side::You ? "you" : "enemy";
}

}  // namespace

nlohmann::json countersJson(const Counters& c) {
    return {{"exp", c.exp}, {"scripts", c.scripts}, {"likes", c.likes}, {"followers", c.followers}};
}

std::optional<Counters> countersFromJson(const nlohmann::json& v) {
    if (!v.is_object()) return std::nullopt;
    Counters c;
    std::int32_t* fields[] = {&c.exp, &c.scripts, &c.likes, &c.followers};
    // Runs parallel to `fields`: a name and its pointer must stay at the same index.
    const char* names[] = {"exp", "scripts", "likes", "followers"};
    for (int i = 0; i < 4; ++i) {
        auto it = v.find(names[i]);
        if (it == v.end() || !it->is_number_integer()) return std::nullopt;
        const auto n = it->get<std::int64_t>();
        // The range is checked on the 64-bit value before narrowing, so 2147483648 is refused
        // instead of wrapping to a negative counter.
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        *fields[i] = static_cast<std::int32_t>(n);
    }
    return c;
}

std::optional<std::int32_t> parseCounter(std::string_view text) {
    std::int32_t v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it can't use, so "12a" parses as 12 and is caught
    // only by `ptr != end`.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return v;
}

std::int64_t strength(const Counters& c) {
    return nonNegative(c.exp) + 2 * nonNegative(c.scripts) + 5 * nonNegative(c.likes) +
           10 * nonNegative(c.followers) + 10;
}

float baseDamage(const Counters& attacker, const Counters& defender) {
    const float a = static_cast<float>(strength(attacker));
    const float d = static_cast<float>(strength(defender));
    // Division comes before multiplication, and swapping them could change the last bits of the
    // result. Strengths 30 and 10 give 30, and equal strengths give 10.
    return a / d * 10.0f;
}

std::string_view hitKindName(HitKind kind) {
    switch (kind) {
        case HitKind::Normal:
            return "Normal";
        case HitKind::Critical:
            return "Critical";
        case HitKind::Magic1:
            return "Magic1";
        case HitKind::Magic2:
            return "Magic2";
    }
    return "Normal";
}

// With a base of 10, a special attack deals 20 whatever `r` is, and a plain one deals 10 or, from
// 0.6 up, 15.
Hit strike(float base, bool special, double r) {
    if (special) return {r < 0.5 ? HitKind::Magic1 : HitKind::Magic2, base * 2.0f};
    if (r < 0.6) return {HitKind::Normal, base};
    return {HitKind::Critical, base * 1.5f};
}

Random::Random(std::uint64_t seed) {
    // Each word comes from a different splitmix64 state and the mixing is one-to-one, so the four
    // can't all be zero, a state the generator would never leave.
    for (std::uint64_t& s : m_s) s = splitmix64(seed);
}

std::uint64_t Random::next() {
    // The result and `t` are taken from the old m_s[1], so both must be computed before the
    // updates. The updates are order-bound too, as later ones read words already changed.
    const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
    const std::uint64_t t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
}

double Random::unit() {
    // The 53 bits left fit a double exactly, so the largest draw is 1 - 2^-53 and 1.0 never comes
    // out.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::int64_t roundHalfToEven(double x) {
    double f = std::floor(x);
    const double rest = x - f;
    // For 2.5, `f` is 2 and even, so it stays; for 3.5, `f` is 3 and goes to 4. Since floor goes
    // downward, -2.5 starts from -3 and ends at -2.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
    // Casting a double outside the int64 range is undefined, so the value is clamped first.
    constexpr double kMax = 9.2e18;  // inside int64
    return static_cast<std::int64_t>(std::clamp(f, -kMax, kMax));
}

// A score of 5 beaten by one of 20 gives 0.25 * 10 = 2.5, which rounds to 2. A much weaker
// opponent can give 0.
std::int64_t victoryGain(std::int32_t enemyScore, std::int32_t ownScore) {
    const float enemy = static_cast<float>(nonNegative(enemyScore));
    const float own = static_cast<float>(ownScore > 0 ? ownScore : 10);
    return roundHalfToEven(enemy / own * 10.0f);
}

Duel::Duel(std::uint64_t seed, const Counters& you, const Counters& enemy)
    : m_random(seed), m_you(you), m_enemy(enemy) {}

// Uses exactly one draw. With `atMs` 0 the hit lands at 1000, a death comes at 2000 and the end at
// 4000.
bool Duel::exchange(Side attacker, bool special, int atMs, std::vector<DuelEvent>& out) {
    const bool yours = attacker == Side::You;
    const float base = yours ? baseDamage(m_you, m_enemy) : baseDamage(m_enemy, m_you);
    const Hit hit = strike(base, special, m_random.unit());
    DuelEvent a;
    a.kind = DuelEvent::Kind::Attack;
    a.side = attacker;
    a.atMs = atMs;
    a.special = special;
    a.hit = hit.kind;
    a.damage = hit.damage;
    out.push_back(a);

    float& health = yours ? m_enemyHealth : m_youHealth;
    // Copied from the attack so that the hit keeps its kind, damage and `special`; only side and
    // time change, and the health is added.
    DuelEvent h = a;
    h.kind = DuelEvent::Kind::Hit;
    h.side = yours ? Side::Enemy : Side::You;
    h.atMs = atMs + kStepMs;
    h.healthBefore = health;
    health -= hit.damage;
    // Health isn't held at 0: 5 left and 15 damage gives -10, and that is what the event carries.
    h.healthAfter = health;
    out.push_back(h);
    if (health > 0) return false;

    DuelEvent d;
    d.kind = DuelEvent::Kind::Die;
    d.side = h.side;
    d.atMs = atMs + 2 * kStepMs;
    out.push_back(d);
    m_outcome = yours ? Outcome::Won : Outcome::Lost;
    m_gained = yours ? victoryGain(m_enemy.exp, m_you.exp) : kDefeatGain;
    DuelEvent e;
    e.kind = DuelEvent::Kind::End;
    e.atMs = d.atMs + kResultDelayMs;
    e.outcome = m_outcome;
    e.gained = m_gained;
    out.push_back(e);
    return true;
}

Result<std::vector<DuelEvent>> Duel::attack(Choice choice) {
    // Both refusals come before any draw or state change, so a refused choice leaves the sequence
    // of draws where it was.
    if (m_outcome != Outcome::Running) return Status::FailedPrecondition("the duel is over");
    const bool rage = choice == Choice::Rage;
    if (rage && !m_rage) return Status::FailedPrecondition("the rage attack is not available");
    std::vector<DuelEvent> out;
    // The chance lasts one turn: it lapses here even when the player chose the plain attack.
    m_rage = false;
    if (exchange(Side::You, rage, 0, out)) return out;
    // The opponent's turn: whether it is a magic attack, then its hit.
    const bool magic = m_random.unit() < 0.25;
    // The player's attack is at 0, its hit at 1000 and its bar done at 2000, so the opponent
    // starts one step later, at 3000.
    if (exchange(Side::Enemy, magic, 3 * kStepMs, out)) return out;
    m_rage = m_random.unit() < 0.35;
    DuelEvent t;
    t.kind = DuelEvent::Kind::Turn;
    t.atMs = 5 * kStepMs;
    t.rage = m_rage;
    out.push_back(t);
    return out;
}

// Stops at the first refused choice but keeps the events, outcome and gain reached so far, so
// callers need to look at `error` as well. Event times start again from 0 with each choice.
Replay replay(std::uint64_t seed, const Counters& you, const Counters& enemy,
              const std::vector<Choice>& choices) {
    Replay r;
    Duel duel(seed, you, enemy);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        auto steps = duel.attack(choices[i]);
        if (!steps.ok()) {
            // Choices are numbered from 1 in the message.
            r.error = Status::InvalidArgument("choice " + std::to_string(i + 1) + " (" +
                                              std::string(choiceName(choices[i])) +
                                              "): " + steps.status().message());
            break;
        }
        r.events.insert(r.events.end(), steps->begin(), steps->end());
    }
    r.outcome = duel.outcome();
    r.gained = duel.gained();
    return r;
}

std::string shortest(float f) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

std::string describe(const std::vector<DuelEvent>& events) {
    std::string out;
    for (const DuelEvent& e : events) {
        out += std::to_string(e.atMs) + " ";
        switch (e.kind) {
            case DuelEvent::Kind::Attack:
                out += std::string(sideName(e.side)) + " attack" +
                       (e.side == Side::Enemy ? "s" : "") + (e.special ? " (special)" : "") +
                       ": " + std::string(hitKindName(e.hit)) + " " + shortest(e.damage);
                break;
            case DuelEvent::Kind::Hit:
                out += std::string(sideName(e.side)) + " " + shortest(e.healthBefore) + " -> " +
                       shortest(e.healthAfter);
                break;
            case DuelEvent::Kind::Die:
                out += std::string(sideName(e.side)) + " die" + (e.side == Side::Enemy ? "s" : "");
                break;
            case DuelEvent::Kind::Turn:
                out += e.rage ? "your turn, rage available" : "your turn";
                break;
            case DuelEvent::Kind::End:
                out += std::string(outcomeName(e.outcome)) + " +" + std::to_string(e.gained);
                break;
        }
        out += "\n";
    }
    return out;
}

// The return after the switch covers a value outside the enumerators.
std::string_view outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Running:
            return "running";
        case Outcome::Won:
            return "won";
        case Outcome::Lost:
            return "lost";
    }
    return "running";
}

std::optional<Outcome> outcomeOf(std::string_view name) {
    // Searches through outcomeName so the two directions agree; a new outcome has to be added to
    // this list as well.
    for (Outcome o : {Outcome::Running, Outcome::Won, Outcome::Lost})
        if (outcomeName(o) == name) return o;
    return std::nullopt;
}

std::string_view choiceName(Choice c) {
    return c == Choice::Rage ? "rage" : "attack";
}

std::optional<Choice> choiceOf(std::string_view name) {
    if (name == "attack") return Choice::Attack;
    if (name == "rage") return Choice::Rage;
    return std::nullopt;
}

std::string seedText(std::uint64_t seed) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Fills from the last digit backwards and keeps leading zeros, so 255 becomes fourteen zeros
    // and "ff".
    for (int i = 15; i >= 0; --i, seed >>= 4) out[static_cast<std::size_t>(i)] = digits[seed & 15];
    return out;
}

std::optional<std::uint64_t> seedOf(std::string_view text) {
    // Sixteen digits of four bits fill the 64 bits exactly, so the shifts below lose nothing.
    if (text.size() != 16) return std::nullopt;
    std::uint64_t out = 0;
    for (char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        out = out << 4 | static_cast<std::uint64_t>(d);
    }
    return out;
}

}  // namespace quorin::game
