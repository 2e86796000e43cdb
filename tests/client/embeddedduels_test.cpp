// Duels on the embedded backend: the server's own replay scores them in the app's process, for
// the user signed in to the embedded accounts.

#include "client/embedded/embeddedduels.h"

#include <gtest/gtest.h>

#include <future>

#include "../backend/accounts/accounts_fixture.h"
#include "../core/memorycredentialstore.h"

namespace quorin {
namespace {

using testing::TempDir;

// Works on whichever thread the completion comes, the caller's own included: the future is then
// ready before get() is called.
template <typename T, typename Start>
T await(Start start) {
    std::promise<T> p;
    start([&p](T v) { p.set_value(std::move(v)); });
    return p.get_future().get();
}

TEST(EmbeddedDuels, TheSameReplayScoresAGoodDuelAndRefusesAForgedOne) {
    TempDir dir;
    // One tree is shared by the accounts, the duels and the test, so the test can write records
    // and read the scores directly.
    auto tree = std::shared_ptr<TreeStore>(TreeStore::open((dir.path() / "tree.sqlite").string(), {}).value());
    EmbeddedAuthOptions o =
        EmbeddedAuthOptions::inDataFolder(dir.path(), std::make_shared<MemoryCredentialStore>());
    o.store.opsLimit = AccountStoreOptions::kTestOpsLimit;
    o.store.memLimit = AccountStoreOptions::kTestMemLimit;
    o.tree = tree;
    auto auth = std::make_shared<EmbeddedAuth>(o);
    EmbeddedDuels duels(tree, auth);

    auto start = [&] {
        return await<Result<DuelStart>>([&](auto done) { duels.start("bob", done); });
    };
    // Nobody is signed in yet, so no duel is handed out.
    EXPECT_EQ(start().status().code(), Status::Code::Unauthenticated);

    auto ada = await<Result<User>>([&](auto done) { auth->createUser("ada@example.com", "secret1", done); });
    ASSERT_TRUE(ada.ok());
    // Both players get the same record, which makes the gain below predictable.
    const Value record = {{"score", 10}, {"scripts", 0}, {"likes", 0}, {"followers", 0}, {"wins", 0}, {"loses", 0}};
    ASSERT_TRUE(tree->update({{"/users/" + ada->uid, record}, {"/users/bob", record}}).ok());

    auto d = start();
    ASSERT_TRUE(d.ok()) << d.status().toString();
    EXPECT_EQ(d->you, (game::Counters{10, 0, 0, 0}));
    // Plays the duel locally from the seed and counters received, recording each choice; the
    // replay must reach the same outcome from that list.
    game::Duel duel(d->seed, d->you, d->enemy);
    std::vector<game::Choice> choices;
    while (duel.outcome() == game::Outcome::Running) {
        choices.push_back(duel.rageAvailable() ? game::Choice::Rage : game::Choice::Attack);
        ASSERT_TRUE(duel.attack(choices.back()).ok());
    }
    auto finish = [&](game::Outcome claimed) {
        return await<Result<DuelScore>>(
            [&](auto done) { duels.finish(d->id, choices, claimed, done); });
    };
    // The seed decides who wins, so the expectations cover both results.
    const bool won = duel.outcome() == game::Outcome::Won;
    // Claims the opposite of what the choices lead to. The refusal leaves the duel open, as the
    // honest claim is scored next.
    auto forged = finish(won ? game::Outcome::Lost : game::Outcome::Won);
    EXPECT_EQ(DuelBook::codeOf(forged.status()), DuelBook::kDoesNotReplay);
    auto scored = finish(duel.outcome());
    ASSERT_TRUE(scored.ok()) << scored.status().toString();
    EXPECT_EQ(scored->gained, won ? 10 : 1);  // equal scores: 10 for a victory
    // From 10, a victory leads to 20 and a defeat to 11.
    EXPECT_EQ(tree->get(Path::parse("users/" + ada->uid + "/score")).value(), 10 + scored->gained);
    // The opponent's record gets the mirrored result: a loss for bob if ada won, otherwise a win.
    EXPECT_EQ(tree->get(Path::parse(std::string("users/bob/") + (won ? "loses" : "wins"))).value(), 1);
    // Repeating the honest claim is refused, so a duel pays out once.
    EXPECT_EQ(DuelBook::codeOf(finish(duel.outcome()).status()), DuelBook::kAlreadyScored);
}

}  // namespace
}  // namespace quorin
