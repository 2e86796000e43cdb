// Duels on a real quorin-server: the server gives the seed and the counters, replays the
// player's choices and writes the result to both records only when the duel ends as claimed;
// a duel counts once, and two players' scored duels are bounded in a day.

#include <gtest/gtest.h>

#include <thread>

#include "game/duel.h"
#include "serverfixture.h"

namespace quorin {
namespace {

using test::Reply;
using test::ServerFixture;
using test::TestUser;

// A duel as the app plays it: rage whenever it is offered.
struct Played {
    // Taken from the start reply; finish sends it back to name the duel.
    std::string id;
    // Choice names in the order they were made. The server replays them in that order, so neither
    // order nor length may change on the way.
    std::vector<std::string> choices;
    game::Outcome outcome = game::Outcome::Running;
    // What the local replay says the starting player's score rises by. It is never sent, only
    // compared with what the server worked out.
    std::int64_t gained = 0;
};

// gtest builds a new fixture for each test, so each one starts from its own server setup, with ada
// at score 20, bob at score 50 and no wins or losses.
class DuelsTest : public ::testing::Test {
protected:
    // The default of 10 is more than the plain tests score for one pair, so the daily bound stays
    // out of their way; DuelBoundTest lowers it.
    explicit DuelsTest(int perPair = 10)
        : f([perPair](ServerConfig& c) { c.duelsPerPairPerDay = perPair; }) {}
    // The sign-ups come first because their uids are the keys of the tree written below. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override {
        boss = f.signUp(ServerFixture::kMaintainerEmail);
        ada = f.signUp("ada@quorin.test");
        bob = f.signUp("bob@quorin.test");
        // scripts is stored as text and the other counters as numbers, so start has to read both
        // forms: "3" here is expected back as 3.
        auto user = [](int score, int scripts) {
            return Value{{"username", "u"}, {"score", score}, {"scripts", std::to_string(scripts)},
                         {"likes", 1},      {"followers", 2}, {"wins", 0},
                         {"loses", 0}};
        };
        Value tree = {{"users", {{ada.uid, user(20, 3)}, {bob.uid, user(50, 0)}}}};
        ASSERT_EQ(f.db("PATCH", "/", &boss, tree.dump(), "print=silent").status, 204);
    }
    // Takes the body by value so the token can be added to it. A request without a token has to
    // bypass this helper.
    Reply duels(const std::string& action, const TestUser& who, Value body) {
        body["idToken"] = who.idToken;
        return f.request("POST", "/v1/duels:" + action, body.dump());
    }
    // Starts a duel on the server and plays it to its end locally, without finishing it: the duel
    // stays open and both records unchanged until finish() is called. Uses EXPECT because ASSERT
    // needs a function returning void.
    Played play(const TestUser& who, const TestUser& opponent) {
        Reply r = duels("start", who, {{"opponent", opponent.uid}});
        EXPECT_EQ(r.status, 200) << r.text;
        Value v = r.json();
        Played p;
        p.id = v["duel"].get<std::string>();
        // The seed travels as hex text, 16 digits for 64 bits, hence base 16.
        game::Duel duel(std::stoull(v["seed"].get<std::string>(), nullptr, 16),
                        *game::countersFromJson(v["you"]), *game::countersFromJson(v["enemy"]));
        while (duel.outcome() == game::Outcome::Running) {
            // Asked anew before each attack, since an attack can change whether rage is offered.
            const auto c = duel.rageAvailable() ? game::Choice::Rage : game::Choice::Attack;
            EXPECT_TRUE(duel.attack(c).ok());
            p.choices.emplace_back(game::choiceName(c));
        }
        p.outcome = duel.outcome();
        p.gained = duel.gained();
        return p;
    }
    // The claim is separate from p.outcome so that a test can send a false one. The gain is left
    // out of the request, so the server must compute it.
    Reply finish(const TestUser& who, const Played& p, game::Outcome claimed) {
        return duels("finish", who,
                     {{"duel", p.id}, {"choices", p.choices}, {"result", game::outcomeName(claimed)}});
    }
    // Reads as boss and gives one comparable line, such as "score=20 wins=0 loses=0".
    std::string record(const TestUser& u) {
        Value v = f.db("GET", "/users/" + u.uid, &boss).json();
        std::string s;
        for (const char* c : {"score", "wins", "loses"})
            s += std::string(s.empty() ? "" : " ") + c + "=" + v.value(c, Value()).dump();
        return s;
    }
    // Meant for a finished duel; Running would also give Won.
    static game::Outcome other(game::Outcome o) {
        return o == game::Outcome::Won ? game::Outcome::Lost : game::Outcome::Won;
    }

    ServerFixture f;
    TestUser boss, ada, bob;
};

TEST_F(DuelsTest, StartGivesTheCountersAsTheyStandAndAGoodDuelIsScoredOnBothRecords) {
    Reply r = duels("start", ada, {{"opponent", bob.uid}});
    ASSERT_EQ(r.status, 200) << r.text;
    Value v = r.json();
    EXPECT_EQ(v["you"], (Value{{"exp", 20}, {"scripts", 3}, {"likes", 1}, {"followers", 2}}));
    EXPECT_EQ(v["enemy"], (Value{{"exp", 50}, {"scripts", 0}, {"likes", 1}, {"followers", 2}}));
    EXPECT_EQ(v["seed"].get<std::string>().size(), 16u);
    // Clients can neither read nor write what the server keeps of a duel.
    EXPECT_EQ(f.db("GET", "/duels/" + ada.uid, &ada).status, 401);
    EXPECT_EQ(f.db("PATCH", "/duels/" + ada.uid + "/open", &ada, R"({"seed":"0000000000000000"})")
                  .status,
              401);

    // play() starts a duel of its own, which takes the place of the one opened above.
    const Played p = play(ada, bob);
    Reply done = finish(ada, p, p.outcome);
    ASSERT_EQ(done.status, 200) << done.text;
    EXPECT_EQ(done.json()["gained"], p.gained);
    EXPECT_EQ(done.json()["result"], game::outcomeName(p.outcome));
    const bool won = p.outcome == game::Outcome::Won;
    EXPECT_EQ(record(ada), "score=" + std::to_string(20 + p.gained) +
                               (won ? " wins=1 loses=0" : " wins=0 loses=1"));
    // Only the player who started gains score. Bob stays at 50 either way, and just his win or
    // loss is counted.
    EXPECT_EQ(record(bob), won ? "score=50 wins=0 loses=1" : "score=50 wins=1 loses=0");

    // The same duel id again, by the same finish or any other, counts no more.
    EXPECT_EQ(finish(ada, p, p.outcome).status, 409);
    // rfind from position 0 can match only at the start, so this checks the prefix and lets the
    // message go on after the code.
    EXPECT_EQ(finish(ada, p, p.outcome).error().rfind("DUEL_ALREADY_SCORED", 0), 0u);
    EXPECT_EQ(finish(bob, p, p.outcome).status, 404);  // not bob's duel
    EXPECT_EQ(record(ada), "score=" + std::to_string(20 + p.gained) +
                               (won ? " wins=1 loses=0" : " wins=0 loses=1"));
}

TEST_F(DuelsTest, AResultThatDoesNotReplayIsRefusedAndWritesNothing) {
    const Played p = play(ada, bob);
    const std::string before = record(ada) + " / " + record(bob);
    struct Case {
        const char* what;
        std::vector<std::string> choices;
        game::Outcome claimed;
    };
    std::vector<std::string> longer = p.choices;
    longer.push_back("attack");
    // play() stops at the first outcome that is not Running, so dropping the last choice leaves a
    // duel still undecided.
    std::vector<std::string> shorter(p.choices.begin(), p.choices.end() - 1);
    const Case forged[] = {
        {"the other result", p.choices, other(p.outcome)},
        {"a rage attack before any was offered", {"rage"}, p.outcome},
        {"a choice after the end", longer, p.outcome},
        {"a duel not played to its end", shorter, p.outcome},
        {"more attacks than any duel takes", std::vector<std::string>(40, "attack"), game::Outcome::Won},
    };
    for (const Case& c : forged) {
        // The copy keeps the real duel id, so a refusal comes from the choices or the claim and
        // not from an unknown duel.
        Played forgedDuel = p;
        forgedDuel.choices = c.choices;
        Reply r = finish(ada, forgedDuel, c.claimed);
        EXPECT_EQ(r.status, 422) << c.what << ": " << r.text;
        EXPECT_EQ(r.error().rfind("DUEL_DOES_NOT_REPLAY", 0), 0u) << c.what << ": " << r.text;
    }
    EXPECT_EQ(record(ada) + " / " + record(bob), before);
    // Malformed requests get 400, unlike the well-formed but false ones above with 422: an unknown
    // choice, an unknown result, and no choices at all.
    for (const Value& bad : {Value{{"duel", p.id}, {"choices", {"kick"}}, {"result", "won"}},
                             Value{{"duel", p.id}, {"choices", p.choices}, {"result", "draw"}},
                             Value{{"duel", p.id}, {"result", "won"}}})
        EXPECT_EQ(duels("finish", ada, bad).status, 400) << bad.dump();
    EXPECT_EQ(duels("finish", ada, {{"duel", "nope"}, {"choices", p.choices}, {"result", "won"}})
                  .error()
                  .rfind("UNKNOWN_DUEL", 0),
              0u);

    // The honest claim still counts, once, even when sent by many at once.
    std::vector<std::thread> racers;
    std::atomic<int> scored{0}, refused{0};
    for (int i = 0; i < 6; ++i)
        racers.emplace_back([&] {
            // Any status but 200 or 409 adds 0 to refused. One 500 among the six would leave 1
            // scored and 4 refused, and fail the count below.
            const int s = finish(ada, p, p.outcome).status;
            (s == 200 ? scored : refused) += s == 200 || s == 409;
        });
    for (auto& t : racers) t.join();
    EXPECT_EQ(scored.load(), 1);
    EXPECT_EQ(refused.load(), 5);
}

TEST_F(DuelsTest, StartRefusesWhatMakesNoDuel) {
    EXPECT_EQ(duels("start", ada, {{"opponent", ada.uid}}).status, 400);
    EXPECT_EQ(duels("start", ada, {{"opponent", "nobody"}}).status, 404);
    // An id with a slash, which would reach deeper into the tree as a path, is answered like any
    // unknown player.
    EXPECT_EQ(duels("start", ada, {{"opponent", "a/b"}}).status, 404);
    // Sent without duels(), which would add the token.
    EXPECT_EQ(f.request("POST", "/v1/duels:start", Value{{"opponent", bob.uid}}.dump()).status, 400);
    // Text alone is not the trouble, as scripts "3" is accepted; "many" has no number in it.
    ASSERT_EQ(f.db("PUT", "/users/" + bob.uid + "/likes", &boss, "\"many\"").status, 200);
    Reply r = duels("start", ada, {{"opponent", bob.uid}});
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.error().rfind("COUNTER_NOT_A_NUMBER", 0), 0u) << r.text;
}

TEST_F(DuelsTest, DeletingAnAccountTakesItsDuelsAndItsOpenDuelsCannotBeScored) {
    // Gives bob an entry under /duels, so that its absence after the deletion proves something.
    play(bob, ada);
    const Played p = play(ada, bob);
    ASSERT_FALSE(f.db("GET", "/duels/" + bob.uid, &boss).json().is_null());
    ASSERT_EQ(f.accounts("delete", Value{{"idToken", bob.idToken}}).status, 200);
    EXPECT_TRUE(f.db("GET", "/duels/" + bob.uid, &boss).json().is_null());
    // Ada's duel is still found; it is the missing opponent that refuses it, hence UNKNOWN_PLAYER
    // and not UNKNOWN_DUEL.
    Reply r = finish(ada, p, p.outcome);
    EXPECT_EQ(r.status, 404) << r.text;
    EXPECT_EQ(r.error().rfind("UNKNOWN_PLAYER", 0), 0u) << r.text;
    EXPECT_TRUE(f.db("GET", "/users/" + bob.uid, &boss).json().is_null());  // no stray counter
}

// TEST_F needs a fixture it can build without arguments, so the lower bound of 2 gets a class of
// its own.
class DuelBoundTest : public DuelsTest {
protected:
    DuelBoundTest() : DuelsTest(2) {}
};

TEST_F(DuelBoundTest, ScoredDuelsOfAPairAreBoundedInAnyDay) {
    // A new start replaces the player's open duel.
    const Played replaced = play(ada, bob);
    const Played first = play(ada, bob);
    EXPECT_EQ(finish(ada, replaced, replaced.outcome).status, 404);
    ASSERT_EQ(finish(ada, first, first.outcome).status, 200);
    // Both started while the pair had one scored duel; the second to finish is one too many.
    const Played byAda = play(ada, bob);
    // Bob's open duel does not replace ada's, as each player holds their own, yet both count
    // towards the same pair.
    const Played byBob = play(bob, ada);
    ASSERT_EQ(finish(ada, byAda, byAda.outcome).status, 200);
    // The pair's count is now 2, so the bound is checked at finish too and not only at start.
    Reply late = finish(bob, byBob, byBob.outcome);
    EXPECT_EQ(late.status, 429) << late.text;
    EXPECT_EQ(late.error().rfind("TOO_MANY_DUELS", 0), 0u);
    // Taken after the refused finish; the starts that follow must leave both records as they are.
    const std::string held = record(ada) + " / " + record(bob);
    Reply r = duels("start", bob, {{"opponent", ada.uid}});
    EXPECT_EQ(r.status, 429) << r.text;
    // Another pair is not held by it.
    TestUser cy = f.signUp("cy@quorin.test");
    // This record has no scripts, likes or followers, and start still accepts it.
    ASSERT_EQ(f.db("PUT", "/users/" + cy.uid, &boss, R"({"username":"c","score":10})").status, 200);
    EXPECT_EQ(duels("start", ada, {{"opponent", cy.uid}}).status, 200);
    EXPECT_EQ(record(ada) + " / " + record(bob), held);

    f.advance(std::chrono::hours(24));
    // Signs in again after the clock has moved, so the last duel runs on a token issued at the new
    // time.
    ada.idToken = f.accounts("signInWithPassword", Value{{"email", ada.email},
                                                         {"password", "secret1"},
                                                         {"returnSecureToken", true}})
                      .json()["idToken"];
    const Played later = play(ada, bob);
    EXPECT_EQ(finish(ada, later, later.outcome).status, 200);
}

}  // namespace
}  // namespace quorin
