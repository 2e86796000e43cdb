#include "channel/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorin {
namespace {

TEST(FramingTest, MessagesToMayaAreKindSeparatorTextMarker) {
    EXPECT_EQ(frameMessage("python", "print(1)"),
              "python_velmoraScriptType_print(1)_velmora_end_of_script_");
    EXPECT_EQ(frameShortCommand("Outliner"),
              "short_velmoraScriptType_Outliner_velmora_end_of_script_");
    // The text goes out unchanged: markers inside it are not escaped, UTF-8 is kept byte for byte.
    EXPECT_EQ(frameMessage("mel", "print \"_velmoraScriptType_ caf\xC3\xA9\";"),
              "mel_velmoraScriptType_print \"_velmoraScriptType_ caf\xC3\xA9\";"
              "_velmora_end_of_script_");
    EXPECT_EQ(frameMessage("", ""), "_velmoraScriptType__velmora_end_of_script_");
}

TEST(FramingTest, DecodingReplacesEachInvalidSubpartOnce) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain ascii", "plain ascii"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\x80z", "a" + fffd + "z"},                     // stray continuation byte
        {"a\xC3z", "a" + fffd + "z"},                     // truncated two-byte sequence
        {"a\xE2\x82z", "a" + fffd + "z"},                 // truncated three-byte sequence
        {"\xC0\xAF", fffd + fffd},                        // overlong lead bytes
        {"\xE0\x80\xAF", fffd + fffd + fffd},             // overlong three-byte form
        {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\xF0\x9F\x98", fffd},                           // truncated at the end
        {"\xFF\xFE", fffd + fffd},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUtf8Lossy(c.in), c.out) << c.in;
        EXPECT_EQ(isValidUtf8(c.in), c.in == c.out) << c.in;
    }
}

}  // namespace
}  // namespace quorin
