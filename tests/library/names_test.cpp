// Names that cannot become one key of the tree are refused before anything is written.

#include "src/library/names.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

// Runs a table of script names through checkName and compares the whole message, so a change of
// wording fails here just as a change of rule does. One category name then shows that the noun
// follows the NameKind.
TEST(NamesTest, RefusedAndAcceptedNames) {
    struct Case {
        std::string name;
        std::string message;  // "" when accepted
    };
    // Builds the singular wording, for a name with one kind of forbidden character; `what` arrives
    // already in quotes. Names with several kinds need the plural "they have", so those cases
    // spell their message out.
    auto refused = [](const char* what) {
        return std::string("A script name cannot contain ") + what +
               ": the library keeps each name as one part of a path, where it has a meaning of "
               "its own. Please choose another name.";
    };
    const std::string control =
        "A script name cannot contain control characters (such as a tab or a line break): the "
        "library keeps each name as one part of a path, where they have a meaning of their "
        "own. Please choose another name.";
    // The repeated "[" in "[x].y[" is reported once. The NUL case passes its length, 5, because a
    // plain literal would end at "nul" and be accepted. 769 is one byte past the limit.
    const std::vector<Case> cases = {
        {"Curve Nudge", ""},
        {"Kurvenschieber \xc3\xa4", ""},
        {"rig-tool_2 (v3)", ""},
        {"a.b", refused("\".\"")},
        {"a#b", refused("\"#\"")},
        {"$x", refused("\"$\"")},
        {"[x].y[", "A script name cannot contain \"[\", \"]\" or \".\": the library keeps each "
                   "name as one part of a path, where they have a meaning of their own. Please "
                   "choose another name."},
        {"tab\there", control},
        {std::string("nul\0x", 5), control},
        {"del\x7f", control},
        {"Anim/Curve", refused("\"/\"")},
        {std::string(769, 'x'),
         "A script name must be at most 768 bytes. Please choose another name."},
        {"bad\xff", "A script name must be valid UTF-8. Please choose another name."},
        {"", "The script needs a name."},
    };
    // An accepted name must give an empty message.
    for (const Case& c : cases)
        EXPECT_EQ(checkName(NameKind::Script, c.name).message(), c.message) << c.name;
    EXPECT_EQ(checkName(NameKind::Category, "v1.2#3").message(),
              "A category name cannot contain \".\" or \"#\": the library keeps each name as "
              "one part of a path, where they have a meaning of their own. Please choose another "
              "name.");
}

}  // namespace
}  // namespace quorin
