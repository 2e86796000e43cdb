// The refresh loop: raised steps run in the order of their numbers whatever the order they were
// registered in, a failed step stops alone with its flag lowered, and only flags that keep the
// app awake ask for more frames.
#include "src/core/refreshloop.h"

#include <gtest/gtest.h>

#include <string>

namespace quorin {
namespace {

TEST(RefreshLoopTest, StepsRunInTheirOrderAndAFailureStopsOnlyItsStep) {
    CheckFlag seven{"seven"}, two{"two"}, eleven{"eleven"}, nine{"nine"};
    RefreshLoop loop;
    std::string ran;
    loop.add(7, seven, [&] {
        ran += "7 ";
        seven.clear();
        return Status::Ok();
    });
    loop.add(2, two, [&] {
        ran += "2 ";
        return Status::InvalidArgument("malformed layout");  // leaves its flag raised
    });
    loop.add(
        11, eleven,
        [&] {
            ran += "11 ";
            return Status::Ok();  // stays raised, runs in frames that run anyway
        },
        false);
    loop.add(9, nine, [&] {
        ran += "9 ";
        nine.clear();
        return Status::Ok();
    });
    EXPECT_EQ(loop.steps(), (std::vector<int>{2, 7, 9, 11}));

    seven.raise();
    two.raise();
    eleven.raise();
    EXPECT_FALSE(loop.pass()) << "only the step that keeps no frames awake is still raised";
    EXPECT_EQ(ran, "2 7 11 ");
    EXPECT_FALSE(two.raised()) << "the failed step's flag is lowered";

    ran.clear();
    nine.raise();
    std::vector<int> observed;
    loop.setObserver([&](int n) { observed.push_back(n); });
    EXPECT_FALSE(loop.pass());
    EXPECT_EQ(ran, "9 11 ");
    EXPECT_EQ(observed, (std::vector<int>{9, 11}));
}

// A flag raised during a pass after its step has run (a completion meanwhile) asks for
// another frame, and its step runs in that one.
TEST(RefreshLoopTest, AFlagRaisedAfterItsStepRunsInTheNextPass) {
    CheckFlag early{"early"}, late{"late"};
    RefreshLoop loop;
    std::vector<int> ran;
    loop.add(4, early, [&] {
        early.clear();
        return Status::Ok();
    });
    loop.add(20, late, [&] {
        late.clear();
        early.raise();  // past step 4 already
        return Status::Ok();
    });
    loop.setObserver([&](int n) { ran.push_back(n); });
    late.raise();
    EXPECT_TRUE(loop.pass()) << "the new flag must ask for another frame";
    EXPECT_EQ(ran, (std::vector<int>{20}));
    ran.clear();
    EXPECT_FALSE(loop.pass());
    EXPECT_EQ(ran, (std::vector<int>{4}));
}

}  // namespace
}  // namespace quorin
