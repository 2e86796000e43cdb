// A duel replayed from any seed, counters (extreme ones included) and choices: the replay ends
// or refuses without fault, twice the same, within the bound of attacks, no hit raising
// the struck side's health, and a finished duel's gain never negative.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/duel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorin::game;
    if (size < 8 + 32) return 0;
    std::uint64_t seed = 0;
    std::memcpy(&seed, data, 8);
    std::int32_t c[8];
    std::memcpy(c, data + 8, 32);
    const Counters you{c[0], c[1], c[2], c[3]}, enemy{c[4], c[5], c[6], c[7]};
    std::vector<Choice> choices;
    for (std::size_t i = 40; i < size && choices.size() < 16; ++i)
        choices.push_back(data[i] & 1 ? Choice::Rage : Choice::Attack);

    const Replay a = replay(seed, you, enemy, choices);
    const Replay b = replay(seed, you, enemy, choices);
    if (describe(a.events) != describe(b.events) || a.outcome != b.outcome || a.gained != b.gained)
        std::abort();
    std::size_t attacks = 0;
    for (const DuelEvent& e : a.events) {
        if (e.kind == DuelEvent::Kind::Attack && e.side == Side::You) ++attacks;
        if (e.kind == DuelEvent::Kind::Hit && !(e.damage > 0 && e.healthAfter <= e.healthBefore))
            std::abort();
    }
    if (attacks > kMaxChoices) std::abort();
    if (a.outcome != Outcome::Running && a.gained < 0) std::abort();
    return 0;
}
