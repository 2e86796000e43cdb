// The merged view of the two halves of a library, the recount and announced tool names.

#include "src/library/catalog.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

std::vector<Snapshot> table(const char* json) {
    return Snapshot("smallData", Value::parse(json)).children();
}

std::string keys(const std::vector<Snapshot>& rows) {
    std::string s;
    for (const Snapshot& r : rows)
        s += (s.empty() ? "" : ",") + r.key() + "=" + r.child("user").text();
    return s;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ",") + n;
    return s;
}

TEST(CatalogTest, CategoryInBothHalvesListedOnceWithScriptsInOrder) {
    const auto user =
        table(R"({"Rigging":{"TestScriptVelmora":{"user":"locked"},"b":{"user":"custom"}},
                                "Animation":{"TestScriptVelmora":{"user":"locked"},"mine":{"user":"custom"}}})");
    const auto defaults =
        table(R"({"Animation":{"curvenudge":{"user":"locked"},"mine":{"user":"locked"}},
                                    "Modeling":{"bevel":{"user":"locked"}}})");
    EXPECT_EQ(joined(categoryNames(user, defaults)), "Animation,Rigging,Modeling");
    // The user's scripts first, then the default copy's; a key in both keeps the user's record.
    EXPECT_EQ(keys(scriptsOf(user, defaults, "Animation")),
              "TestScriptVelmora=locked,mine=custom,curvenudge=locked");
    EXPECT_EQ(keys(scriptsOf(user, defaults, "Modeling")), "bevel=locked");
    EXPECT_EQ(keys(scriptsOf(user, defaults, "animation")), "");  // case-sensitive
    EXPECT_EQ(keys(scriptsOf(user, defaults, "Gone")), "");
    EXPECT_EQ(joined(categoryNames({}, {})), "");
}

TEST(CatalogTest, UserCategoriesOnlyForDuplicateChecks) {
    const auto user = table(R"({"Default":{"TestScriptVelmora":{}}})");
    EXPECT_TRUE(hasCategory(user, "Default"));
    EXPECT_FALSE(hasCategory(user, "default"));
    EXPECT_EQ(categoryScripts(user, "Default").size(), 1u);
    EXPECT_TRUE(categoryScripts(user, "Other").empty());
}

TEST(CatalogTest, RecountDiscountsOnePlaceholderPerCategory) {
    struct Case {
        const char* smallData;
        int count;
    };
    const std::vector<Case> cases = {
        // A: placeholder and two scripts; B: placeholder only.
        {R"({"A":{"TestScriptVelmora":{},"s1":{},"s2":{}},"B":{"TestScriptVelmora":{}}})", 2},
        // "C" was made by a move into a category of the default copy: no placeholder.
        {R"({"A":{"TestScriptVelmora":{},"s1":{}},"C":{"moved":{}}})", 1},
        {"null", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptCount(Snapshot("smallData", Value::parse(c.smallData))), c.count)
            << c.smallData;
}

TEST(CatalogTest, ToolNames) {
    struct Case {
        const char* text;
        const char* parsed;  // "category|script", "" for nothing
    };
    const std::vector<Case> cases = {
        {"Animation/Curvenudge", "Animation|Curvenudge"},
        {"Animation/Curvenudge/extra", "Animation|Curvenudge"},
        {"Animation", ""},
        {"Animation/", ""},
        {"/Curvenudge", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto t = parseToolName(c.text);
        EXPECT_EQ(t ? t->category + "|" + t->script : "", c.parsed) << c.text;
    }
}

}  // namespace
}  // namespace quorin
