/*
 * Checks the JSON form in which a script travels over the channel, in both directions. A table of
 * texts goes through the reader, and each result, value or error, is flattened to one string so
 * that one comparison covers both outcomes. The writer is checked against exact text, and its
 * output goes back through the reader to show that nothing is lost. The last test joins the writer
 * to ChannelReceiver: a framed script must come out as one message equal to the script that went
 * in.
 */
#include "channel/scriptdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/channelreceiver.h"

namespace quorin {
namespace {

// Empty members still leave their bars, so five bars alone stand for a script with nothing set.
// The members stand in the order toJSON() writes them.
std::string render(const Result<ScriptData>& r) {
    if (!r.ok()) return "error: " + r.status().message();
    return r->name + "|" + r->icon + "|" + r->language + "|" + r->command + "|" + r->software +
           "|" + r->description;
}

TEST(ScriptDataTest, ReadsTheSixMembers) {
    struct Case {
        std::string json, expected;
    };
    const std::vector<Case> cases = {
        {R"j({"name":"Cube","icon":"iVBO","language":"python","command":"print(1)",)j"
         R"j("software":"Autodesk Maya","description":"makes a cube"})j",
         "Cube|iVBO|python|print(1)|Autodesk Maya|makes a cube"},
        // Order does not matter; missing members and null stay empty; others are ignored.
        {R"j( {"description":"d","extra":{"name":"inner"},"list":[1,{"a":2}],"name":"n","icon":null} )j",
         "n|||||d"},
        {"{}", "|||||"},
        // The reader takes the first object and ignores what follows it.
        {R"j({"name":"first"} {"name":"second"} trailing text)j", "first|||||"},
        {R"j({"name":"caf\u00e9 \ud83d\ude00","command":"a\nb\u005fc"})j",
         "caf\xC3\xA9 \xF0\x9F\x98\x80|||a\nb_c||"},
        {"{\"name\":\"caf\xC3\xA9\"}", "caf\xC3\xA9|||||"},
        // Every escape; a member given twice keeps its last value.
        {R"j({"name":"q\" b\\ s\/ \b\f\n\r\t","name":"again","icon":"\u0041\u00DF"})j",
         "again|A\xC3\x9F||||"},
        {R"j({"command":"q\" b\\ s\/ \b\f\n\r\t"})j", "|||q\" b\\ s/ \b\f\n\r\t||"},
        {"\t{ \"name\" :\n\"n\" , \"language\":\"mel\" }\r\n", "n||mel|||"},
        {R"j({"name":"\ud800"})j", "error: unreadable script from Maya: ..."},
        {R"j({"name":"\udc00x"})j", "error: unreadable script from Maya: ..."},
        {R"j({"name":"bad \x"})j", "error: unreadable script from Maya: ..."},
        {"{\"name\":\"raw\ttab\"}", "error: unreadable script from Maya: ..."},
        {"{\"name\":\"bad \xFF\"}", "error: unreadable script from Maya: ..."},
        {R"j({"name":"n",})j", "error: unreadable script from Maya: ..."},
        {"",
         "error: unreadable script from Maya: [json.exception.parse_error.101] parse error at line "
         "1, column 1: ..."},
        {R"j({"name":"Cube",)j",
         "error: unreadable script from Maya: [json.exception.parse_error.101] parse error at line "
         "1, column 16: ..."},
        {"garbage",
         "error: unreadable script from Maya: [json.exception.parse_error.101] parse error at line "
         "1, column 1: ..."},
        {"[1,2]",
         "error: unreadable script from Maya: a script from Maya must be a JSON object, "
         "not an array"},
        {"\"Cube\"",
         "error: unreadable script from Maya: a script from Maya must be a JSON "
         "object, not a string"},
        {"42",
         "error: unreadable script from Maya: a script from Maya must be a JSON object, "
         "not a number"},
        {R"j({"name":12})j",
         "error: unreadable script from Maya: member \"name\" must be a string, not a number"},
        {R"j({"command":["print(1)"]})j",
         "error: unreadable script from Maya: member \"command\" must be a string, not an array"},
        {R"j({"icon":{"png":""}})j",
         "error: unreadable script from Maya: member \"icon\" must be a string, not an object"},
    };
    for (const auto& c : cases) {
        // With the three dots dropped, only the prefix is compared. A result shorter than the
        // prefix is taken whole by substr, so it fails the comparison instead of throwing.
        const std::string got = render(ScriptData::CreateFromJSON(c.json));
        // An expectation ending in "..." fixes our part of the message, not the JSON library's.
        if (c.expected.ends_with("..."))
            EXPECT_EQ(got.substr(0, c.expected.size() - 3),
                      c.expected.substr(0, c.expected.size() - 3))
                << c.json;
        else
            EXPECT_EQ(got, c.expected) << c.json;
    }
}

TEST(ScriptDataTest, WritesTheSixMembersInOrder) {
    const ScriptData s{"Cube", "iVBO", "python", "print(\"hi\")\n", "Autodesk Maya", "caf\xC3\xA9"};
    EXPECT_EQ(s.toJSON(),
              R"j({"name":"Cube","icon":"iVBO","language":"python","command":"print(\"hi\")\n",)j"
              "\"software\":\"Autodesk Maya\",\"description\":\"caf\xC3\xA9\"}");
    EXPECT_EQ(ScriptData::CreateFromJSON(s.toJSON()).value(), s);
    // The writer turns a byte that is not UTF-8 into U+FFFD, where the reader refuses the same
    // byte. Members left unset are still written, as empty strings.
    EXPECT_EQ(ScriptData{"bad \xFF"}.toJSON(),
              "{\"name\":\"bad \xEF\xBF\xBD\",\"icon\":\"\",\"language\":\"\",\"command\":\"\","
              "\"software\":\"\",\"description\":\"\"}");
}

TEST(ScriptDataTest, FramedScriptKeepsAMarkerInsideAField) {
    // A script that mentions the end marker itself must not end its own message early.
    const ScriptData s{"marker",        "",
                       "python",        "END = '_velmora_end_of_script_velmora_end_of_script_'",
                       "Autodesk Maya", ""};
    const std::string framed = s.frame();
    // The marker is 23 bytes long, so its first occurrence must be the one that closes the frame.
    // The command holds two markers that share an underscore: changing the start of the first and
    // then skipping its whole length would leave the second intact.
    EXPECT_EQ(framed.find("_velmora_end_of_script_"), framed.size() - 23);
    ChannelReceiver receiver;
    auto got = receiver.feed(framed);
    // One result means the frame was not split inside the command; the equality below shows that
    // the reader undoes whatever hid the markers there.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value(), s);
    EXPECT_EQ(ScriptData{"plain"}.frame(),
              ScriptData{"plain"}.toJSON() + "_velmora_end_of_script_");
}

}  // namespace
}  // namespace quorin
