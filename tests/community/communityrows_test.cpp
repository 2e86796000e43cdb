// The community's rows and rules without a screen: the jobs board's rows and the posting
// form's required fields, the inbox's rows, unread count, featured actions and which change
// brings a message, a profile's fields and public scripts.

#include <gtest/gtest.h>

#include "src/community/inboxrows.h"
#include "src/community/jobrows.h"
#include "src/community/playersrows.h"

namespace quorin {
namespace {

// Parses a JSON object and returns its members as the child snapshots that the job and inbox
// readers take. The tests join what comes back into one string, so a single comparison checks ids,
// flags and order together. The player tests build their Snapshot directly, because those
// functions read one whole record.
std::vector<Snapshot> childrenOf(const char* json) {
    return Snapshot("n", Value::parse(json)).children();
}

TEST(JobRows, ARecordLackingAFieldIsListedButDoesNotOpen) {
    // Record a has all six fields. Record b has only a title and a company, so its location reads
    // as empty and it ends up as "b:Partial::partial".
    const auto jobs = jobs::jobsOf(childrenOf(
        R"({"a":{"title":"Rigger","company":"S","rate":"1","location":"Oslo","content":"c",)"
        R"("website":"w"},"b":{"title":"Partial","company":"S"}})"));
    std::string s;
    for (const jobs::Job& j : jobs)
        s += j.id + ":" + j.title + ":" + j.location + (j.complete ? ":whole " : ":partial ");
    EXPECT_EQ(s, "a:Rigger:Oslo:whole b:Partial::partial ");
}

TEST(JobRows, ThePostingFormNamesEveryBlankRequiredField) {
    struct Case {
        jobs::Job posting;
        std::string missing;
    };
    // The initializers are positional: the id comes first, then title and company, and the website
    // is last. Blank includes whitespace only, as " " and "\t\n" show. A website of "w" passes
    // because only its presence is checked here, not its form.
    const Case cases[] = {
        {{"", "T", "C", "", "", "", "https://w"}, ""},
        {{"", " ", "C", "", "", "", "https://w"}, "the job title,"},
        {{"", "", "", "L", "R", "D", ""},
         "the job title,the company,the web address to apply at,"},
        {{"", "T", "\t\n", "", "", "", "w"}, "the company,"},
    };
    for (const Case& c : cases) {
        std::string got;
        for (const std::string& m : jobs::missingFields(c.posting)) got += m + ",";
        EXPECT_EQ(got, c.missing) << c.posting.title << "|" << c.posting.company;
    }
}

TEST(JobRows, AnAddressToApplyAtIsHttpOrHttpsOrNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://studio.test/jobs", "https://studio.test/jobs"},
        {"  HTTP://studio.test/a b ", "HTTP://studio.test/a b"},
        {"studio.test/rigger", "https://studio.test/rigger"},
        {"studio.test:8080/jobs", "https://studio.test:8080/jobs"},
        {"file:///etc/passwd", "-"},
        {"javascript:alert(1)", "-"},
        {"ftp://studio.test/", "-"},
        {"http:studio.test", "-"},
        {"   ", "-"},
    };
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(jobs::applyAddress(typed).value_or("-"), stored) << typed;
}

TEST(InboxRows, RowsKeepTheAnswersOrderAndTheUnreadCountReadsFalseOnly) {
    // Only m1 has all the fields. Most of them are empty texts, so being whole depends on a field
    // being present, not on its having content.
    const auto answer = childrenOf(
        R"({"m1":{"subject":"a","read":false,"content":"","from":"","date":"",)"
        R"("featuredText":"","featuredWarrior":"","featuredWebsite":"","featuredWarriorName":""},)"
        R"("m2":{"subject":"b","read":true},"m3":{"subject":"c"}})");
    std::string s;
    for (const inbox::Message& m : inbox::messagesOf(answer))
        s += m.id + (m.read ? ":read" : ":unread") + (m.complete ? ":whole " : ":partial ");
    EXPECT_EQ(s, "m1:unread:whole m2:read:partial m3:read:partial ");
    // A message without a read flag is not counted as unread.
    EXPECT_EQ(inbox::unreadOf(answer), 1);
}

TEST(InboxRows, TheFeaturedTextChoosesTheAction) {
    using F = inbox::Featured;
    // The match is exact, colon and case included: "new tool:" falls back to None.
    EXPECT_EQ(inbox::featuredOf("Content:"), F::None);
    EXPECT_EQ(inbox::featuredOf("Featured warrior:"), F::Player);
    EXPECT_EQ(inbox::featuredOf("View more:"), F::Website);
    EXPECT_EQ(inbox::featuredOf("New tool:"), F::Tool);
    EXPECT_EQ(inbox::featuredOf("new tool:"), F::None);
}

TEST(InboxChanges, OnlyAnArrivingMessageCountsAgain) {
    struct Case {
        ChangeEvent::Kind kind;
        const char* path;
        const char* data;
        bool brings;
    };
    using K = ChangeEvent::Kind;
    // After the first event, a change counts when it carries a subject, whether in a whole record,
    // at the field's own path or under a patch key such as "m4/subject". Marking as read and
    // removing a message (null data) do not count.
    const Case cases[] = {
        {K::Value, "/", R"({"m1":{"subject":"a"}})", false},  // the first event: what is there
        {K::Put, "/m2", R"({"subject":"b","read":false})", true},
        {K::Put, "/m2/subject", R"("b")", true},
        {K::Put, "/m2/read", "true", false},
        {K::Put, "/m2", "null", false},
        {K::Put, "/", R"({"m3":{"subject":"c"}})", true},
        {K::Patch, "/", R"({"m4/subject":"d","m4/read":false})", true},
        {K::Patch, "/", R"({"m4/read":true})", false},
        {K::Patch, "/m5", R"({"subject":"e"})", true},
        {K::Patch, "/", R"({"m6":{"subject":"f"}})", true},
        {K::Error, "/", "null", false},
    };
    for (const Case& c : cases) {
        ChangeEvent e;
        e.kind = c.kind;
        e.path = c.path;
        e.data = Value::parse(c.data);
        EXPECT_EQ(inbox::bringsMessage(e), c.brings) << c.path << " " << c.data;
    }
}

TEST(PlayerRows, AProfileReadsZeroForMissingCountersAndNothingWithoutAUsername) {
    std::string s;
    // Only four fields are compared, so others may be added freely. Their order is the function's
    // own: title comes before score although the record has no title.
    for (const auto& [k, v] :
         players::profileFieldsOf(Snapshot("u", Value::parse(R"({"username":"Ada","score":7})"))))
        if (k == "username" || k == "score" || k == "wins" || k == "title") s += k + "=" + v + " ";
    EXPECT_EQ(s, "username=Ada title= score=7 wins=0 ");
    EXPECT_TRUE(players::profileFieldsOf(Snapshot("u", Value::parse(R"({"score":7})"))).empty());
    EXPECT_TRUE(players::profileFieldsOf(Snapshot("u", Value::parse("null"))).empty());
}

TEST(PlayerRows, OnlyScriptsMarkedPublicAreListed) {
    // Priv is marked false and Only has no flag at all; both are left out, so a script must be
    // marked public explicitly. The category and name come from the keys, the player from the
    // argument.
    const Snapshot half("smallData",
                        Value::parse(R"({"Tools":{"Pub":{"public":true,"description":"d"},)"
                                     R"("Priv":{"public":false}},"Hidden":{"Only":{}}})"));
    std::string s;
    for (const players::PublicScript& p : players::publicScriptsOf("rig", half))
        s += p.player + "/" + p.category + "/" + p.name + ":" + p.description + " ";
    EXPECT_EQ(s, "rig/Tools/Pub:d ");
}

}  // namespace
}  // namespace quorin
