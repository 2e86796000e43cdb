// The queue of runs of the Maya link: a run's place is taken when it starts, so scripts go out
// in the order they were started however their reads complete; a run that ends without a
// script never holds the ones after it.
#include <gtest/gtest.h>

#include "src/maya/mayalink.h"

namespace quorin {
namespace {

std::string take(MayaLink::Runs& runs) {
    std::string out;
    for (const auto& [name, head, text] : runs.takeReady()) out += head + text + ";";
    return out;
}

TEST(RunsTest, ScriptsGoOutInTheOrderTheirRunsStarted) {
    MayaLink::Runs runs;
    const auto a = runs.reserve(), b = runs.reserve(), c = runs.reserve(), d = runs.reserve();
    runs.fill(c, "mel:", "c");
    EXPECT_EQ(take(runs), "") << "c waits for a and b";
    runs.fill(a, "python:", "a");
    EXPECT_EQ(take(runs), "python:a;");
    runs.drop(b);
    EXPECT_TRUE(runs.checkScriptCommand.raised()) << "a dropped run lets the ready ones go";
    EXPECT_EQ(take(runs), "mel:c;");
    EXPECT_EQ(runs.pending(), 1u);
    runs.fill(d, "python:", "d");
    EXPECT_EQ(take(runs), "python:d;");
    EXPECT_EQ(runs.pending(), 0u);
}

}  // namespace
}  // namespace quorin
