// The queue of runs of the Maya link: a run's place is taken when it starts, so scripts go out
// in the order they were started however their reads complete; a run that ends without a
// script never holds the ones after it.
#include "src/maya/runqueue.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

std::string take(RunQueue& runs) {
    std::string out;
    for (const auto& [name, head, text, counted] : runs.takeReady())
        out += head + text + (counted ? ";" : " (uncounted);");
    return out;
}

TEST(RunQueueTest, ScriptsGoOutInTheOrderTheirRunsStarted) {
    RunQueue runs;
    const auto a = runs.reserve(), b = runs.reserve(), c = runs.reserve(), d = runs.reserve();
    runs.fill(c, "mel:", "c");
    EXPECT_EQ(take(runs), "") << "c waits for a and b";
    runs.fill(a, "python:", "a");
    EXPECT_EQ(take(runs), "python:a;");
    runs.drop(b);
    EXPECT_EQ(take(runs), "mel:c;") << "a dropped run lets the ready ones go";
    EXPECT_EQ(runs.pending(), 1u);
    runs.fill(d, "python:", "d", false);
    EXPECT_EQ(take(runs), "python:d (uncounted);");
    EXPECT_EQ(runs.pending(), 0u);
}

}  // namespace
}  // namespace quorin
