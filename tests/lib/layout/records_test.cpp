// The library's writes, each rendered whole so that paths, order and values are checked
// together.

#include "layout/records.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

// Entries appear in the map's own iteration order, so a test that compares the whole string also
// fixes the order of the writes. dump() keeps the JSON form, which tells the number 0 from the
// string "0".
std::string render(const UpdateMap& m) {
    std::string s;
    for (const auto& [path, value] : m) s += path + " = " + value.dump() + "\n";
    return s;
}

// Removals carry paths alone, so there is no value to show.
std::string render(const std::vector<std::string>& paths) {
    std::string s;
    for (const auto& p : paths) s += p + "\n";
    return s;
}

// The values differ from one another, so a field written under the wrong name shows up in the
// comparison. The type is mel because python is what an unset type gives, as the test of the
// maintainers' sets shows.
ScriptFields sample() {
    ScriptFields f;
    f.type = "mel";
    f.description = "Nudges keys";
    f.icon = "iVBOR";
    f.documentation = "https://docs";
    f.video = "https://video";
    f.isPublic = true;
    f.command = "print 1;";
    return f;
}

TEST(RecordsTest, AddWritesEveryFieldReplaceKeepsCountersAndTags) {
    // The command goes to largeData while the descriptive fields go to smallData; type is written
    // to both halves. The user and software values are not taken from the sample but supplied by
    // addScriptUpdate().
    EXPECT_EQ(render(addScriptUpdate("u1", "Anim", "Nudge", sample())),
              "/scripts/u1/smallData/Anim/Nudge/type/ = \"mel\"\n"
              "/scripts/u1/smallData/Anim/Nudge/user/ = \"custom\"\n"
              "/scripts/u1/smallData/Anim/Nudge/description/ = \"Nudges keys\"\n"
              "/scripts/u1/smallData/Anim/Nudge/icon/ = \"iVBOR\"\n"
              "/scripts/u1/smallData/Anim/Nudge/documentation/ = \"https://docs\"\n"
              "/scripts/u1/smallData/Anim/Nudge/video/ = \"https://video\"\n"
              "/scripts/u1/smallData/Anim/Nudge/software/ = \"Autodesk Maya\"\n"
              "/scripts/u1/smallData/Anim/Nudge/public/ = true\n"
              "/scripts/u1/smallData/Anim/Nudge/clicks/ = 0\n"
              "/scripts/u1/smallData/Anim/Nudge/publicClicks/ = 0\n"
              "/scripts/u1/smallData/Anim/Nudge/tags/ = \"\"\n"
              "/scripts/u1/smallData/Anim/Nudge/keywords/ = \"\"\n"
              "/scripts/u1/largeData/Anim/Nudge/command/ = \"print 1;\"\n"
              "/scripts/u1/largeData/Anim/Nudge/type/ = \"mel\"\n");
    // A replace writes the same but for the counters and tags, which keep their stored values.
    std::string kept = render(addScriptUpdate("u1", "Anim", "Nudge", sample()));
    // The expected replace text is made by cutting four lines out of the add text. The slashes
    // around the name keep clicks from matching inside publicClicks.
    for (const char* field : {"clicks", "publicClicks", "tags", "keywords"}) {
        const auto at = kept.find(std::string("/Nudge/") + field + "/");
        // The cut starts after the previous newline and includes the line's own. With newlines at
        // 99 and 149, for example, it erases 50 characters from position 100, so no blank line is
        // left behind.
        kept.erase(kept.rfind('\n', at) + 1, kept.find('\n', at) - kept.rfind('\n', at));
    }
    EXPECT_EQ(render(replaceScriptUpdate("u1", "Anim", "Nudge", sample())), kept);
}

TEST(RecordsTest, NewCategoryHoldsThePlaceholder) {
    // The placeholder gives the category a node in both data halves. It differs from an added
    // script in being locked, not public and without a software name, and its fields come in
    // another order: software follows the counters and public is last.
    EXPECT_EQ(render(newCategoryUpdate("u1", "Rig")),
              "/scripts/u1/smallData/Rig/TestScriptVelmora/type/ = \"python\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/user/ = \"locked\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/description/ = \"This is the default "
              "script!\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/icon/ = \"image.png\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/documentation/ = \"\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/video/ = \"\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/clicks/ = 0\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/publicClicks/ = 0\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/software/ = \"\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/tags/ = \"\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/keywords/ = \"\"\n"
              "/scripts/u1/smallData/Rig/TestScriptVelmora/public/ = false\n"
              "/scripts/u1/largeData/Rig/TestScriptVelmora/command/ = \"import maya.cmds as cmds; "
              "cmds.ls(selection=True);\"\n"
              "/scripts/u1/largeData/Rig/TestScriptVelmora/type/ = \"python\"\n");
}

TEST(RecordsTest, MoveCopyAndRemovals) {
    // The snapshot's key supplies the script name and its value the content, so the caller passes
    // only the target half and category.
    const Snapshot read("Nudge", Value::parse(R"({"clicks":4,"user":"custom"})"));
    // The node is written as one entry holding the whole object, not field by field, so clicks
    // keeps its 4 instead of starting again at 0. Its path has no closing slash, unlike the field
    // paths above.
    EXPECT_EQ(render(moveCopyUpdate("u1", "smallData", "Modeling", read)),
              "/scripts/u1/smallData/Modeling/Nudge = {\"clicks\":4,\"user\":\"custom\"}\n");
    // Both data halves and both default halves are listed, so nothing of the category stays behind
    // in a half. The two Default paths come in the opposite order in the script removals below;
    // each order is fixed by its own expectation.
    EXPECT_EQ(render(categoryRemovals("u1", "Anim")),
              "/scripts/u1/smallData/Anim\n/scripts/u1/largeData/Anim\n"
              "/scripts/u1/largeDefault/Anim\n/scripts/u1/smallDefault/Anim\n");
    EXPECT_EQ(render(scriptRemovals("u1", "Anim", "Nudge")),
              "/scripts/u1/smallData/Anim/Nudge\n/scripts/u1/largeData/Anim/Nudge\n"
              "/scripts/u1/smallDefault/Anim/Nudge\n/scripts/u1/largeDefault/Anim/Nudge\n");
}

TEST(RecordsTest, MaintainersSets) {
    // Only two fields are set, so the other values below show what defaultScriptUpdate() writes
    // for an untouched record: type python, empty strings and public false.
    ScriptFields f;
    f.description = "d";
    f.command = "c";
    const std::string small = render(defaultScriptUpdate("Rigging", "Bind", f));
    // The text is cut where "/clicks/" begins, in the middle of a line, which is why the expected
    // text ends in a bare path without a newline. The counters and tags that follow are not
    // compared here.
    EXPECT_EQ(small.substr(0, small.find("/clicks/")),
              "/defaultScripts/smallData/Rigging/Bind/type/ = \"python\"\n"
              "/defaultScripts/smallData/Rigging/Bind/user/ = \"locked\"\n"
              "/defaultScripts/smallData/Rigging/Bind/description/ = \"d\"\n"
              "/defaultScripts/smallData/Rigging/Bind/icon/ = \"\"\n"
              "/defaultScripts/smallData/Rigging/Bind/documentation/ = \"\"\n"
              "/defaultScripts/smallData/Rigging/Bind/video/ = \"\"\n"
              "/defaultScripts/smallData/Rigging/Bind/software/ = \"Autodesk Maya\"\n"
              "/defaultScripts/smallData/Rigging/Bind/public/ = false\n"
              "/defaultScripts/smallData/Rigging/Bind");
    EXPECT_NE(small.find("/defaultScripts/largeData/Rigging/Bind/command/ = \"c\"\n"),
              std::string::npos);
    // The name and the record come from the library's own sample, so changing that sample means
    // changing the strings below.
    const std::string jolter =
        render(primesetScriptUpdate(std::string(kSamplePrimesetName), samplePrimesetScript()));
    // A primeset script is marked custom, while a default script is marked locked.
    EXPECT_NE(jolter.find("/primeset/smallData/Jolter/user/ = \"custom\"\n"), std::string::npos);
    EXPECT_NE(jolter.find("/primeset/smallData/Jolter/description/ = \"Add random noise to your "
                          "animation curves.\"\n"),
              std::string::npos);
    EXPECT_NE(jolter.find("/primeset/largeData/Jolter/command/ = \"import Jolter; Jolter.run();\"\n"
                          "/primeset/largeData/Jolter/type/ = \"python\"\n"),
              std::string::npos);
}

}  // namespace
}  // namespace quorin
