// The text form, 32-bit parsing and date texts that every reader of the tree relies on.

#include "tree/value.h"

#include <gtest/gtest.h>

#include <chrono>

namespace quorin {
namespace {

// At the top level a float with no fraction loses its ".0", so 12.0 and 12 share the text "12",
// and -0.0 loses its sign. Inside an object the JSON form stays: [true,2.0] keeps 2.0 and
// lowercase true, and the keys come out sorted.
TEST(ValueTest, TextFormTable) {
    struct Case {
        Value value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Value(12.0), "12"},  // a score written as a float after a duel
        {Value(12), "12"},
        {Value(-3), "-3"},
        {Value(-0.0), "0"},
        {Value(12.5), "12.5"},
        {Value(0.1), "0.1"},
        {Value(1e20), "1e+20"},
        {Value(static_cast<double>(12.5f)), "12.5"},
        {Value(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
        {Value(true), "True"},
        {Value(false), "False"},
        {Value("12"), "12"},
        {Value(""), ""},
        {Value(nullptr), ""},
        {Value::parse(R"({"b":1,"a":[true,2.0]})"), R"({"a":[true,2.0],"b":1})"},
    };
    // The dump in the message tells 12.0 from 12 and a string from a number, which their equal
    // texts cannot.
    for (const auto& c : cases) EXPECT_EQ(textForm(c.value), c.text) << c.value.dump();
}

TEST(ValueTest, ParseInt32Table) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> value;
    };
    // Blanks around the number are allowed, but all the rest must be an integer within 32 bits.
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus applies.
    const std::vector<Case> cases = {
        {"12", 12},
        {"-3", -3},
        {"+7", 7},
        {" 42 ", 42},
        {"\t5\n", 5},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"12.0", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"True", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseInt32(c.text), c.value) << '"' << c.text << '"';
}

// Readers chain the two calls: 25.0 becomes "25" and then 25, while 25.5 keeps its fraction and is
// refused rather than rounded.
TEST(ValueTest, ScoreWrittenAsFloatParsesAsInteger) {
    EXPECT_EQ(parseInt32(textForm(Value(25.0))), 25);
    EXPECT_EQ(parseInt32(textForm(Value("25"))), 25);
    EXPECT_EQ(parseInt32(textForm(Value(25.5))), std::nullopt);
}

TEST(ValueTest, GeneralDateTextTable) {
    using namespace std::chrono;
    // 2026-12-23 03:05:41 UTC
    const auto when = sys_days{year{2026} / December / 23} + 3h + 5min + 41s;
    struct Case {
        std::string language;
        // Whole hours in the table convert to minutes implicitly.
        minutes offset;
        std::string text;
    };
    // The offset is added before the date is split up, so -4h turns 03:05 into 11:05 PM of the day
    // before. Midnight and noon both show as 12, reached here with -3h and 9h. A language without
    // a region works, and an unknown or empty one falls back to the en-US form.
    const std::vector<Case> cases = {
        {"en-US", 0min, "12/23/2026 3:05:41 AM"}, {"en-US", 12h, "12/23/2026 3:05:41 PM"},
        {"en-US", -4h, "12/22/2026 11:05:41 PM"}, {"en-US", -3h, "12/23/2026 12:05:41 AM"},
        {"en-US", 9h, "12/23/2026 12:05:41 PM"},  {"en-GB", 0min, "23/12/2026 03:05:41"},
        {"de-DE", 0min, "23.12.2026 03:05:41"},   {"de", 0min, "23.12.2026 03:05:41"},
        {"ja-JP", 0min, "2026/12/23 3:05:41"},    {"xx-YY", 0min, "12/23/2026 3:05:41 AM"},
        {"", 0min, "12/23/2026 3:05:41 AM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generalDateText(when, c.language, c.offset), c.text)
            << c.language << " " << c.offset.count();
    }
}

TEST(ValueTest, ServerValueForms) {
    EXPECT_EQ(serverTimestamp().dump(), R"({".sv":"timestamp"})");
    EXPECT_EQ(serverIncrement(1).dump(), R"({".sv":{"increment":1}})");
    // A whole step must stay an integer in the JSON, even when negative.
    EXPECT_TRUE(serverIncrement(-1).at(".sv").at("increment").is_number_integer());
    EXPECT_EQ(serverIncrement(0.5).dump(), R"({".sv":{"increment":0.5}})");
}

}  // namespace
}  // namespace quorin
