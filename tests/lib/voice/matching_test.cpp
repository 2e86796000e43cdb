#include "voice/matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorin::voice {
namespace {

// The matches as one line: "script@category/user, ...", with "!" when the search ended early.
std::string render(const MatchResult& r) {
    std::string out;
    for (const auto& m : r.matches) {
        if (!out.empty()) out += ", ";
        out += m.script + "@" + m.category + "/" + m.user;
    }
    if (r.incomplete) out += " !";
    return out;
}

const std::vector<Category> kOwn = {
    {"Rigging",
     {{"PaintSkinWeights", "custom"}, {"PaintSkinTool", "custom"}, {"Mirror Joints", "custom"}}},
    {"Modeling", {{"Bevel", "custom"}, {"paint_skin_fix", "custom"}}},
};
const std::vector<Category> kDefaults = {
    {"Basics", {{"Outliner", "locked"}, {"PaintSkinWeights", "locked"}}},
};

TEST(MatchingTest, NormalisationDropsOnlyPlainSpacesAndLowersCase) {
    EXPECT_EQ(normalise("Paint Skin"), "paintskin");
    EXPECT_EQ(normalise("  "), "");
    EXPECT_EQ(normalise("paint\tskin"), "paint\tskin");
    EXPECT_EQ(normalise("Caf\xC3\xA9 X"), "caf\xC3\xA9x");
}

TEST(MatchingTest, OneScriptPerCategoryOwnBeforeDefault) {
    struct Case {
        std::string phrase, expected;
    };
    const std::vector<Case> cases = {
        // Contained after normalisation; the first of two in a category only; the user's
        // categories before the default ones.
        {"paint skin", "PaintSkinWeights@Rigging/custom, PaintSkinWeights@Basics/locked"},
        {"PAINTSKINTOOL", "PaintSkinTool@Rigging/custom"},
        {"mirrorjoints", "Mirror Joints@Rigging/custom"},
        {"outliner", "Outliner@Basics/locked"},
        // A tab stays, so it matches neither a space nor nothing.
        {"paint\tskin", ""},
        // Spaces only: the empty key is in every name, so each category's first script runs.
        {"   ", "PaintSkinWeights@Rigging/custom, Bevel@Modeling/custom, Outliner@Basics/locked"},
        {"", ""},
        {"nothing like it", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(render(findMatches(c.phrase, kOwn, kDefaults)), c.expected) << c.phrase;
}

TEST(MatchingTest, ARecordWithoutUserEndsTheSearchThere) {
    const std::vector<Category> own = {
        {"A", {{"Bevel", "custom"}}},
        {"B", {{"BevelMore", std::nullopt}, {"BevelLess", "custom"}}},
        {"C", {{"Bevel2", "custom"}}},
    };
    EXPECT_EQ(render(findMatches("bevel", own, kDefaults)), "Bevel@A/custom !");
    EXPECT_EQ(render(findMatches("x", own, {})), "");
}

}  // namespace
}  // namespace quorin::voice
