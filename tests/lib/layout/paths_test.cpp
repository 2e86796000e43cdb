// Every path of the layout, rendered together so that a change to one shows beside the others.
#include "layout/paths.h"

#include <gtest/gtest.h>

namespace quorin::layout {
namespace {

TEST(PathsTest, EveryNodeOfTheLayout) {
    // Paths are joined by newlines in call order, so a new call needs its expected line at the
    // same position below. The bool arguments choose the half: true gives largeData and false
    // gives smallData.
    const std::string all =
        userField("u1", "score") + "\n" + following("u1", "u2") + "\n" + avatar("u1") + "\n" +
        library("u1") + "\n" + half("u1", Half::SmallDefault) + "\n" +
        category("u1", Half::LargeData, "Rig") + "\n" +
        script("u1", Half::LargeDefault, "Rig", "Arm") + "\n" +
        scriptField("u1", Half::SmallData, "Rig", "Arm", "clicks") + "\n" + defaultSet(true) +
        "\n" + defaultScript(false, "Rig", "Arm") + "\n" + primeset(false) + "\n" +
        primesetScript(true, "Grid") + "\n" + primesetField("Grid", "clicks") + "\n" + inbox("u1") +
        "\n" + message("u1", "-Nk") + "\n" + jobs() + "\n" + job("-Nj") + "\n" +
        general("jobsClicked") + "\n" + key(userField("u1", "score"));
    // Builders return paths without outer slashes; key() adds one at each end, as the last line
    // shows. primesetField() takes no half and lands in smallData, where the click counter is.
    EXPECT_EQ(all,
              "users/u1/score\n"
              "users/u1/following/u2\n"
              "avatars/u1\n"
              "scripts/u1\n"
              "scripts/u1/smallDefault\n"
              "scripts/u1/largeData/Rig\n"
              "scripts/u1/largeDefault/Rig/Arm\n"
              "scripts/u1/smallData/Rig/Arm/clicks\n"
              "defaultScripts/largeData\n"
              "defaultScripts/smallData/Rig/Arm\n"
              "primeset/smallData\n"
              "primeset/largeData/Grid\n"
              "primeset/smallData/Grid/clicks\n"
              "messages/u1\n"
              "messages/u1/-Nk\n"
              "jobs\n"
              "jobs/-Nj\n"
              "general/jobsClicked\n"
              "/users/u1/score/");
    // largeOf() changes the size but keeps the kind: a Default half stays Default and a Data half
    // stays Data.
    EXPECT_EQ(largeOf(Half::SmallDefault), Half::LargeDefault);
    EXPECT_EQ(largeOf(Half::SmallData), Half::LargeData);
}

}  // namespace
}  // namespace quorin::layout
