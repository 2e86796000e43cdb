// The server-sent events framing: the same events however the bytes are split, every line
// end, comments, joined data lines, fields without a value, and the size limit.

#include <gtest/gtest.h>

#include "client/rest/eventstream_internal.h"

namespace quorin {
namespace {

// Feeds `pieces` and renders each event as "<name>=<data>|".
std::string parse(const std::vector<std::string_view>& pieces, std::size_t limit = 1 << 20) {
    EventStreamParser parser(limit);
    std::string out;
    for (std::string_view p : pieces) {
        if (!parser.feed(p, [&](const std::string& name, const std::string& data) {
                out += name + "=" + data + "|";
            }))
            return out + "<limit>";
    }
    return out;
}

TEST(EventStreamParserTest, GivesTheSameEventsHoweverTheBytesAreSplit) {
    const std::string text =
        "event: put\r\ndata: {\"a\":1}\r\n\r\n"
        ": a comment\n"
        "event: patch\rdata:x\rdata: y\r\r"
        "event: keep-alive\ndata\n\n"
        "id: 7\nretry: 10\ndata: plain\n\n"
        "\n\n";
    const std::string want = "put={\"a\":1}|patch=x\ny|keep-alive=|message=plain|";
    EXPECT_EQ(parse({text}), want);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        std::string_view t(text);
        EXPECT_EQ(parse({t.substr(0, cut), t.substr(cut)}), want) << "split at " << cut;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes.push_back(std::string_view(text).substr(i, 1));
    EXPECT_EQ(parse(bytes), want);
}

TEST(EventStreamParserTest, AnEventBeyondTheLimitBreaksTheStream) {
    EXPECT_EQ(parse({"event: put\ndata: 0123456789\n\n"}, 64), "put=0123456789|");
    EXPECT_EQ(parse({"event: put\ndata: 0123456789\ndata: 0123456789\n\n"}, 24), "<limit>");
    EXPECT_EQ(parse({"data: 0123456789", "0123456789", "0123456789"}, 24), "<limit>");
}

}  // namespace
}  // namespace quorin
