#include "game/duel.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorin::game {
namespace {

const Counters kZero{};

TEST(DuelRules, StrengthAndDamageTable) {
    const Counters tenth{90, 0, 0, 0};          // strength 100 against 10
    const Counters strong{1, 2, 3, 4};          // 1 + 4 + 15 + 40 + 10 = 70
    const Counters negative{-50, -1, -1, -1};   // counts as zero: no division by zero
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const struct {
        Counters attacker, defender;
        bool special;
        double r;
        HitKind kind;
        float damage;
    } cases[] = {
        {kZero, kZero, false, 0.0, HitKind::Normal, 10.0f},  // both 10: damage 10
        {strong, strong, false, 0.59, HitKind::Normal, 10.0f},
        {strong, strong, false, 0.6, HitKind::Critical, 15.0f},
        {strong, strong, true, 0.49, HitKind::Magic1, 20.0f},
        {strong, strong, true, 0.5, HitKind::Magic2, 20.0f},
        {tenth, kZero, false, 0.1, HitKind::Normal, 100.0f},   // one hit takes all 100
        {kZero, tenth, false, 0.9, HitKind::Critical, 1.5f},
        {negative, kZero, false, 0.0, HitKind::Normal, 10.0f},
        {kZero, negative, true, 0.0, HitKind::Magic1, 20.0f},
        // No overflow in 32 bits: 18 * (2^31 - 1) + 10 against 10.
        {Counters{big, big, big, big}, kZero, false, 0.0, HitKind::Normal,
         static_cast<float>(18.0 * big + 10) / 10.0f * 10.0f},
    };
    for (const auto& c : cases) {
        const Hit h = strike(baseDamage(c.attacker, c.defender), c.special, c.r);
        EXPECT_EQ(h.kind, c.kind) << c.r;
        EXPECT_EQ(h.damage, c.damage) << c.r;
    }
    EXPECT_EQ(strength(strong), 70);
    EXPECT_EQ(strength(negative), 10);
}

TEST(DuelRules, CountersParseAs32BitIntegers) {
    EXPECT_EQ(parseCounter("12"), 12);
    EXPECT_EQ(parseCounter("-3"), -3);
    EXPECT_EQ(parseCounter("2147483647"), 2147483647);
    for (const char* bad : {"", "1.5", "12a", " 1", "2147483648", "abc"})
        EXPECT_EQ(parseCounter(bad), std::nullopt) << bad;
}

TEST(DuelRules, GainRoundsHalfToEvenAndNeverDividesByZero) {
    for (auto [x, rounded] : std::initializer_list<std::pair<double, std::int64_t>>{
             {2.5, 2}, {3.5, 4}, {0.5, 0}, {1.5, 2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7}})
        EXPECT_EQ(roundHalfToEven(x), rounded) << x;
    EXPECT_EQ(victoryGain(25, 10), 25);  // 2.5 times one's own score
    EXPECT_EQ(victoryGain(5, 20), 2);    // 2.5 adds 2
    EXPECT_EQ(victoryGain(7, 20), 4);    // 3.5 adds 4
    EXPECT_EQ(victoryGain(30, 0), 30);   // an own score of 0 counts as the start score 10
    EXPECT_EQ(victoryGain(30, -5), 30);
    EXPECT_EQ(victoryGain(-30, 10), 0);
    EXPECT_EQ(kDefeatGain, 1);
    EXPECT_EQ(shortest(7.0f), "7");
    EXPECT_EQ(shortest(2.5f), "2.5");
}

TEST(DuelRules, SeedsTravelAsSixteenHexDigits) {
    EXPECT_EQ(seedText(0), "0000000000000000");
    EXPECT_EQ(seedText(0xfedcba9876543210ull), "fedcba9876543210");
    EXPECT_EQ(seedOf(seedText(0x0123456789abcdefull)), 0x0123456789abcdefull);
    for (const char* bad : {"", "123", "FEDCBA9876543210", "0x23456789abcdef", "fedcba98765432100"})
        EXPECT_EQ(seedOf(bad), std::nullopt) << bad;
}

TEST(DuelRules, GeneratorIsXoshiroFromSplitmixWithDrawsOf53Bits) {
    // The reference values come from a separate implementation of the published algorithms.
    Random r(42);
    EXPECT_EQ(r.next(), 0x15780b2e0c2ec716ULL);
    EXPECT_EQ(r.next(), 0x6104d9866d113a7eULL);
    EXPECT_EQ(r.next(), 0xae17533239e499a1ULL);
    EXPECT_EQ(Random(42).unit(), 0.08386297105988216);
}

TEST(DuelRules, WholeDuelWithAFixedSeed) {
    const Counters you{10, 3, 1, 0};    // strength 31
    const Counters enemy{20, 0, 2, 1};  // strength 50
    Duel duel(7, you, enemy);
    std::vector<Choice> choices;
    std::vector<DuelEvent> all;
    while (duel.outcome() == Outcome::Running) {
        const Choice c = duel.rageAvailable() ? Choice::Rage : Choice::Attack;
        auto steps = duel.attack(c);
        ASSERT_TRUE(steps.ok()) << steps.status().toString();
        choices.push_back(c);
        all.insert(all.end(), steps->begin(), steps->end());
        ASSERT_LE(choices.size(), kMaxChoices);
    }
    // Each exchange's steps are timed from the attack that began it; 31 against 50 deals 6.2
    // a plain hit and takes 16.129032.
    EXPECT_EQ(describe(all), R"(0 you attack: Critical 9.299999
1000 enemy 100 -> 90.7
3000 enemy attacks: Critical 24.193548
4000 you 100 -> 75.80645
5000 your turn
0 you attack: Critical 9.299999
1000 enemy 90.7 -> 81.399994
3000 enemy attacks: Normal 16.129032
4000 you 75.80645 -> 59.677418
5000 your turn, rage available
0 you attack (special): Magic1 12.4
1000 enemy 81.399994 -> 68.99999
3000 enemy attacks (special): Magic2 32.258064
4000 you 59.677418 -> 27.419353
5000 your turn
0 you attack: Critical 9.299999
1000 enemy 68.99999 -> 59.699993
3000 enemy attacks: Normal 16.129032
4000 you 27.419353 -> 11.290321
5000 your turn
0 you attack: Normal 6.2
1000 enemy 59.699993 -> 53.499992
3000 enemy attacks: Normal 16.129032
4000 you 11.290321 -> -4.838711
5000 you die
7000 lost +1
)");
    // The replay of the same choices gives the same steps, bit for bit, and the same end.
    const Replay r = replay(7, you, enemy, choices);
    EXPECT_TRUE(r.error.ok());
    EXPECT_EQ(describe(r.events), describe(all));
    EXPECT_EQ(r.outcome, duel.outcome());
    EXPECT_EQ(r.gained, duel.gained());
}

TEST(DuelRules, ChoicesThatMakeNoDuelAreRefused) {
    Duel duel(7, kZero, kZero);
    // No rage before the opponent's first turn; nothing changes.
    EXPECT_FALSE(duel.attack(Choice::Rage).ok());
    EXPECT_EQ(duel.enemyHealth(), 100.0f);

    const Replay early = replay(7, kZero, kZero, {Choice::Rage});
    EXPECT_FALSE(early.error.ok());
    EXPECT_TRUE(early.events.empty());

    // A strong player ends it in one hit: a second choice is past the end.
    const Counters strong{1000, 0, 0, 0};
    const Replay past = replay(7, strong, kZero, {Choice::Attack, Choice::Attack});
    EXPECT_FALSE(past.error.ok());
    EXPECT_EQ(past.outcome, Outcome::Won);
    EXPECT_EQ(past.gained, 0);  // the opponent's score is 0

    const Replay unfinished = replay(7, kZero, kZero, {Choice::Attack});
    EXPECT_TRUE(unfinished.error.ok());
    EXPECT_EQ(unfinished.outcome, Outcome::Running);
}

}  // namespace
}  // namespace quorin::game
