// The progress bar: drawn in place on a terminal with the lines of the command kept clear of
// it, and nothing at all elsewhere.

#include "admin/progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorin::admin {
namespace {

TEST(ProgressTest, RedrawsInPlaceOnATerminalAndKeepsLinesClear) {
    std::ostringstream bar, lines;
    {
        Progress p(bar, true, 3, "accounts");
        p.step();
        p.line(bar, "skipped u2");
        p.step();
        p.step();
    }
    const std::string empty(30, '.'), third = std::string(10, '#') + std::string(20, '.');
    const std::string twoThirds = std::string(20, '#') + std::string(10, '.'), full(30, '#');
    EXPECT_EQ(bar.str(), "\r[" + empty + "] 0/3 accounts" + "\r[" + third + "] 1/3 accounts" +
                             "\r\033[Kskipped u2\n" + "\r[" + third + "] 1/3 accounts" + "\r[" +
                             twoThirds + "] 2/3 accounts" + "\r[" + full + "] 3/3 accounts" +
                             "\r\033[K");

    std::ostringstream plain;
    Progress none(plain, false, 0, "accounts");
    none.step();
    none.line(lines, "copied into u1");
    none.finish();
    EXPECT_EQ(plain.str(), "");
    EXPECT_EQ(lines.str(), "copied into u1\n");
}

}  // namespace
}  // namespace quorin::admin
