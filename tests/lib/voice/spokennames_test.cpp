/*
 * Checks the steps from a script's name to a grammar of things to say: names are split into words,
 * numbers are spelled out, compounds are broken up, and runs of words become the grammar's
 * alternatives. A phrase also has to lead back to text that occurs in the name it came from.
 */
#include "voice/spokennames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quorin::voice {
namespace {

// In a run of capitals the last one starts the next word, so XMLExport gives xml and export. Bytes
// outside ASCII stay inside their word.
TEST(SpokenNamesTest, SplitsCamelSnakeAndDigits) {
    struct Case {
        std::string name, words;
    };
    const std::vector<Case> cases = {
        {"PaintSkinWeights", "paint skin weights"},
        {"paint_skin_weights", "paint skin weights"},
        {"XMLExport", "xml export"},
        {"exportFBX", "export fbx"},
        {"skin2Joint", "skin 2 joint"},
        {"Rig_v12-final", "rig v 12 final"},
        {"Mirror  Joints", "mirror joints"},
        {"__", ""},
        {"Caf\xC3\xA9Tool", "caf\xC3\xA9 tool"},
    };
    for (const auto& c : cases) EXPECT_EQ(joinWords(splitName(c.name)), c.words) << c.name;
}

TEST(SpokenNamesTest, APhrasesTextIsFoundInItsName) {
    struct Case {
        std::string name;
        std::size_t first, count;
        std::string text;
    };
    // Here first and count index the split words. Name matching ignores only case and spaces, so
    // "v 12" is found in rig_v12-final, but "12 final" would not be; there the name's own
    // "12-final" is used. A range past the last word gives empty text.
    const std::vector<Case> cases = {
        {"PaintSkinWeights", 0, 2, "paint skin"},
        {"Mirror Joints", 0, 2, "mirror joints"},
        {"skinCluster_2", 0, 3, "skinCluster_2"},
        {"rig_v12-final", 1, 2, "v 12"},
        {"rig_v12-final", 2, 2, "12-final"},
        {"Outliner", 0, 1, "outliner"},
        {"Outliner", 0, 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phraseText(c.name, splitNameWords(c.name), c.first, c.count), c.text) << c.name;
}

TEST(SpokenNamesTest, NumbersAreSaidAsWords) {
    struct Case {
        std::string digits, words;
    };
    // A leading zero or a long number is read digit by digit, and anything but digits gives no
    // words.
    const std::vector<Case> cases = {
        {"0", "zero"},
        {"7", "seven"},
        {"12", "twelve"},
        {"40", "forty"},
        {"105", "one hundred five"},
        {"2024", "two thousand twenty four"},
        {"100000", "one hundred thousand"},
        {"007", "zero zero seven"},
        {"1234567", "one two three four five six seven"},
        {"12a", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(joinWords(numberWords(c.digits)), c.words) << c.digits;
    EXPECT_EQ(joinWords(digitWords("42")), "four two");
}

TEST(SpokenNamesTest, CompoundsSplitIntoFewestDictionaryWords) {
    // The short entries offer longer splits, such as pl + ay + blast, which must lose to play +
    // blast. The transparent std::less<> lets the set be searched with a string_view.
    const std::set<std::string, std::less<>> dict = {"play",    "blast", "pl", "ay",     "skin",
                                                     "cluster", "clust", "er", "outline"};
    auto in = [&](std::string_view w) { return dict.count(w) > 0; };
    struct Case {
        std::string word, parts;
    };
    const std::vector<Case> cases = {
        {"playblast", "play blast"},
        {"skincluster", "skin cluster"},
        {"outliner", "-"},  // "r" is no word of two letters
        {"skin", "-"},      // a dictionary word is not split
        {"zzzz", "-"},
    };
    for (const auto& c : cases) {
        auto parts = splitCompound(c.word, in);
        EXPECT_EQ(parts ? joinWords(*parts) : "-", c.parts) << c.word;
    }
}

// Runs go from longest to shortest, and from left to right within a length. A repeated run is
// listed once: "a b" starts at both the first and third word of a b a b. Single words of a longer
// name are left out.
TEST(SpokenNamesTest, PhrasesAreTheNameAndItsRunsOfTwoOrMore) {
    auto render = [](const std::vector<Phrase>& ps) {
        std::string out;
        for (const auto& p : ps) out += "[" + joinWords(p) + "]";
        return out;
    };
    EXPECT_EQ(render(phrasesOf({"paint", "skin", "weights"})),
              "[paint skin weights][paint skin][skin weights]");
    EXPECT_EQ(render(phrasesOf({"outliner"})), "[outliner]");
    EXPECT_EQ(render(phrasesOf({"a", "b", "a", "b"})), "[a b a b][a b a][b a b][a b][b a]");
}

TEST(SpokenNamesTest, GrammarListsThePhrasesAndQuotesOddWords) {
    EXPECT_EQ(jsgfGrammar({{"paint", "skin"}, {"rig", "2"}, {"caf\xC3\xA9"}}),
              "#JSGF V1.0;\ngrammar commands;\npublic <command> = ( paint skin\n    | rig 2\n"
              "    | \"caf\xC3\xA9\" );\n");
    // In JSGF <VOID> can never be spoken, so an empty list still gives a valid grammar that
    // matches nothing.
    EXPECT_EQ(jsgfGrammar({}), "#JSGF V1.0;\ngrammar commands;\npublic <command> = <VOID>;\n");
}

}  // namespace
}  // namespace quorin::voice
