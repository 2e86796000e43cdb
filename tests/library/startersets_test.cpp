// The starter sets built into the programs: both sets are whole and readable (names the store
// takes, both languages, code as UTF-8 text, a PNG icon and a description each), and the one
// update of both writes every script's two halves.
#include "src/library/startersets.h"

#include <gtest/gtest.h>

#include <set>

#include "channel/framing.h"
#include "src/library/names.h"

namespace quorin {
namespace {

TEST(StarterSetsTest, BothSetsHoldADozenCompleteScriptsInBothLanguages) {
    for (StarterSet set : {StarterSet::Default, StarterSet::Maker}) {
        auto scripts = starterScripts(set);
        ASSERT_TRUE(scripts.ok()) << scripts.status().toString();
        EXPECT_EQ(scripts->size(), 12u);
        std::set<std::string> names, languages;
        for (const StarterScript& s : *scripts) {
            SCOPED_TRACE(s.name);
            names.insert(s.name);
            languages.insert(s.fields.type);
            EXPECT_TRUE(checkName(NameKind::Script, s.name).ok());
            EXPECT_EQ(s.category.empty(), set == StarterSet::Maker);
            EXPECT_FALSE(s.fields.description.empty());
            EXPECT_TRUE(isValidUtf8(s.fields.command));
            EXPECT_GT(s.fields.command.size(), 40u);
            // The icon: Base64 of a PNG file (its signature, encoded).
            EXPECT_EQ(s.fields.icon.rfind("iVBORw0KGgo", 0), 0u);
            EXPECT_EQ(s.fields.icon.size() % 4, 0u);
        }
        EXPECT_EQ(names.size(), scripts->size()) << "names repeat";
        EXPECT_EQ(languages, (std::set<std::string>{"mel", "python"}));
    }
}

TEST(StarterSetsTest, TheUpdateWritesBothHalvesOfEveryScript) {
    auto update = starterSetsUpdate();
    ASSERT_TRUE(update.ok()) << update.status().toString();
    std::set<std::string> commands;
    for (const auto& [path, value] : *update)
        if (path.ends_with("/command/")) commands.insert(path);
    EXPECT_EQ(commands.size(), 24u);
    EXPECT_TRUE(
        commands.count("/defaultScripts/largeData/Default/Freeze Transformations/command/"));
    EXPECT_TRUE(commands.count("/primeset/largeData/Jitter Keys/command/"));
}

TEST(StarterSetsTest, Base64MatchesTheStandardAlphabetAndPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(base64(in), out) << in;
}

}  // namespace
}  // namespace quorin
