// The scene record the app reads, and the selection script it sends back: the record's
// bounds and faults, and names of every kind coming back out of Python exactly as they went
// in (the literal is run by a real python3).
#include "channel/scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace quorin {
namespace {

// Seven entries go in and only |pCube1 and the last one are kept. The others are left out for a
// missing size, an empty name, a position of two numbers, a position holding text, and being a
// string instead of an object. A bad entry costs only itself, not the whole record.
TEST(SceneRecordTest, ReadsObjectsAndLeavesOutWhatIsNotOne) {
    const std::string text = R"({"quorin":"scene","run":7,"more":2,"objects":[
        {"name":"|pCube1","position":[1,2,3],"size":[2,-4,6],"selected":true},
        {"name":"|noSize","position":[0,0,0]},
        {"name":"","position":[0,0,0],"size":[1,1,1]},
        {"name":"|wrongLength","position":[0,0],"size":[1,1,1]},
        {"name":"|text","position":["1",0,0],"size":[1,1,1]},
        "not an object",
        {"name":"|caf\u00e9","position":[0.5,0,-1e3],"size":[0,0,0],"selected":"yes"}]})";
    const Result<SceneRecord> record = parseSceneRecord(text);
    ASSERT_TRUE(record.ok()) << record.status().message();
    EXPECT_EQ(record.value().run, 7);
    // ASSERT, because the next lines index both objects. A negative size reads as its magnitude
    // (-4 becomes 4), and a "selected" that is not a JSON boolean, such as "yes", counts as false.
    ASSERT_EQ(record.value().objects.size(), 2u);
    EXPECT_EQ(record.value().objects[0],
              (SceneObject{"|pCube1", {1, 2, 3}, {2, 4, 6}, true}));
    EXPECT_EQ(record.value().objects[1],
              (SceneObject{"|caf\xC3\xA9", {0.5, 0, -1000}, {0, 0, 0}, false}));
    EXPECT_EQ(record.value().more, 2 + 5);  // Maya's two and the five left out here
}

// The text has no "more" of its own, so the 3 expected below is the reader's own count: the first
// kMaxSceneObjects entries stay in order, and the rest are counted without failing the record.
TEST(SceneRecordTest, ObjectsPastTheBoundAreCounted) {
    std::string text = R"({"quorin":"scene","run":1,"objects":[)";
    const std::size_t n = kMaxSceneObjects + 3;
    for (std::size_t i = 0; i < n; ++i)
        text += (i ? "," : "") + std::string(R"({"name":"|b)") + std::to_string(i) +
                R"(","position":[0,0,0],"size":[1,1,1]})";
    text += "]}";
    const Result<SceneRecord> record = parseSceneRecord(text);
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.value().objects.size(), kMaxSceneObjects);
    EXPECT_EQ(record.value().more, 3);
    EXPECT_EQ(record.value().objects.back().name, "|b" + std::to_string(kMaxSceneObjects - 1));
}

TEST(SceneRecordTest, WhatIsNoSceneRecordIsRefusedWithAReason) {
    // In order: text cut off inside the list, an array at the top, a record of another kind, a
    // missing list, and an object where the list belongs.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"{\"quorin\":\"scene\",\"objects\":[", "not JSON"},
        {"[1,2]", "not a scene"},
        {R"({"quorin":"result","ok":true,"run":1})", "not a scene"},
        {R"({"quorin":"scene","run":1})", "no list of objects"},
        {R"({"quorin":"scene","run":1,"objects":{}})", "no list of objects"},
    };
    for (const auto& c : cases) {
        const Result<SceneRecord> record = parseSceneRecord(c.text);
        ASSERT_FALSE(record.ok()) << c.text;
        EXPECT_NE(record.status().message().find(c.says), std::string::npos)
            << c.text << ": " << record.status().message();
    }
}

// What python3 makes of `source`: the bytes it writes for the expression.
std::string pythonValue(const std::string& expression) {
    // A name of this process's own: the suite runs beside other copies of itself.
    const std::string path =
        ::testing::TempDir() + "/scene_literal_" + std::to_string(::getpid()) + ".py";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return "<cannot write>";
    // Writing bytes to stdout.buffer keeps locale and newline handling out of the comparison, and
    // surrogatepass lets a lone surrogate through as bytes instead of raising an exception.
    const std::string program =
        "import sys\nsys.stdout.buffer.write((" + expression + ").encode('utf-8', 'surrogatepass'))\n";
    std::fwrite(program.data(), 1, program.size(), f);
    std::fclose(f);
    // The pipe carries only stdout. If Python rejects the literal, the result is empty and the
    // caller's comparison with the name fails.
    FILE* p = ::popen(("python3 " + path).c_str(), "r");
    if (!p) return "<cannot run python3>";
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    ::pclose(p);
    std::remove(path.c_str());
    return out;
}

TEST(SelectionScriptTest, EveryNameIsOneStringToPython) {
    // Each of these could end or alter a careless literal: a closing quote followed by code, a
    // final backslash that would escape the end quote, raw line breaks and control bytes, triple
    // quotes, UTF-8 of two to four bytes, and format or escape sequences that must stay plain
    // text.
    const std::string names[] = {
        "|group1|pCube1",
        "\"); import os; os.system('touch /tmp/quorin_owned') #",
        "back\\slash\\",
        "new\nline\r\ttab\x01\x7f",
        "'''triple''' \"\"\"",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "{x} %s \\N{BULLET} \\u0041",
    };
    for (const std::string& name : names) {
        const std::string literal = pythonStringLiteral(name);
        // With printable ASCII alone, the literal cannot break its line or depend on the source
        // encoding.
        for (char c : literal) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << literal;
        EXPECT_EQ(pythonValue(literal), name) << literal;
    }
    // invalid UTF-8 comes out as the replacement character
    EXPECT_EQ(pythonValue(pythonStringLiteral("a\xFF" "b")), "a\xEF\xBF\xBD" "b");
}

// An empty list needs its own form, clear=True; otherwise replace=True makes the names the whole
// selection.
TEST(SelectionScriptTest, TheScriptSelectsExactlyTheNamesOrClears) {
    EXPECT_EQ(selectionScript({"|a", "|b\"c"}),
              "import maya.cmds as cmds\ncmds.select([\"|a\", \"|b\\\"c\"], replace=True)\n");
    EXPECT_EQ(selectionScript({}), "import maya.cmds as cmds\ncmds.select(clear=True)\n");
    EXPECT_EQ(sceneRequestMessage(),
              "quorin-scene_velmoraScriptType_{\"version\":1}_velmora_end_of_script_");
}

}  // namespace
}  // namespace quorin
