// The counter rule: what one read counter turns into.

#include "data/counter.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(CounterTest, WriteForEachStoredForm) {
    struct Case {
        const char* stored;  // JSON of the node, "null" for a missing one
        int step;
        const char* write;  // JSON of what is written, "" for nothing
    };
    const std::vector<Case> cases = {
        {"41", 1, R"({".sv":{"increment":1}})"},
        {"12.0", 10, R"({".sv":{"increment":10}})"},  // a score written as a float
        {"-3", -1, R"({".sv":{"increment":-1}})"},
        {"\"2\"", 1, "3"},  // the script count after a recount
        {"\" 7 \"", 10, "17"},
        {"\"-2\"", 1, "-1"},
        {"null", 1, ""},  // missing stays missing
        {"\"abc\"", 1, ""},
        {"\"\"", 1, ""},
        {"\"2.5\"", 1, ""},
        {"12.5", 1, ""},
        {"true", 1, ""},
        {"{\"a\":1}", 1, ""},
    };
    for (const Case& c : cases) {
        const auto write = counterWrite(Snapshot("n", Value::parse(c.stored)), c.step);
        EXPECT_EQ(write ? write->dump() : "", c.write) << c.stored;
    }
}

}  // namespace
}  // namespace quorin
