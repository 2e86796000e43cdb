// Names that cannot become one key of the tree are refused before anything is written.

#include "src/library/names.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(NamesTest, RefusedAndAcceptedNames) {
    struct Case {
        std::string name;
        const char* message;  // "" when accepted
    };
    const char* forbidden =
        "A script name must not contain \".\", \"#\", \"$\", \"/\", \"[\", \"]\" or control "
        "characters. Please choose another name.";
    const std::vector<Case> cases = {
        {"Curve Nudge", ""},
        {"Kurvenschieber \xc3\xa4", ""},
        {"rig-tool_2 (v3)", ""},
        {"a.b", forbidden},
        {"a#b", forbidden},
        {"$x", forbidden},
        {"[x]", forbidden},
        {"tab\there", forbidden},
        {std::string("nul\0x", 5), forbidden},
        {"del\x7f", forbidden},
        {"Anim/Curve", "A script name cannot contain \"/\". Please choose another name."},
        {std::string(769, 'x'),
         "A script name must be at most 768 bytes. Please choose another name."},
        {"bad\xff", "A script name must be valid UTF-8. Please choose another name."},
        {"", "The script needs a name."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkName(NameKind::Script, c.name).message(), c.message) << c.name;
    EXPECT_EQ(checkName(NameKind::Category, "A/B").message(),
              "A category name cannot contain \"/\". Please choose another name.");
}

}  // namespace
}  // namespace quorin
