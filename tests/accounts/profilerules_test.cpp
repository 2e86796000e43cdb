// The saving of one's own profile without a screen: which typed texts make the update, in
// which order, which links are refused, and what the settings screen reads of a record.
#include "src/accounts/profilerules.h"

#include <gtest/gtest.h>

#include <string>

namespace quorin::profile {
namespace {

// Checks the profile rules on plain values, with no server or app running. accepted() judges one
// typed text, saveOf() turns a whole map of them into ordered updates plus the refused keys, and
// formOf() goes the other way, from a stored record to the texts of the form. This helper prints a
// Save as one line, so a single comparison covers paths, values, order and refusals.
std::string render(const Save& s) {
    std::string out;
    for (const auto& [path, value] : s.updates) out += path + "=" + value.dump() + " ";
    out += "| refused:";
    for (const std::string& k : s.refused) out += " " + k;
    return out;
}

TEST(ProfileRulesTest, EachLinkIsSavedOnlyWhenItNamesItsSiteAndAnEmptiedOneIsCleared) {
    struct Case {
        const char* key;
        const char* text;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"facebook", "https://facebook.com/ana", true},
        {"facebook", "https://fb.me/ana", false},
        {"facebook", "https://Facebook.com/ana", false},  // the site word as typed, lower case
        {"facebook", "", true},                           // emptied: the link goes
        {"linkedin", "linkedin.com/in/ana", true},
        {"linkedin", "https://twitter.com/ana", false},
        {"youtube", "https://www.youtube.com/@ana", true},
        {"youtube", "https://YOUTUBE.com/@ana", false},
        {"vimeo", "https://vimeo.com/ana", true},
        {"twitter", "https://twitter.com/ana", true},
        {"twitter", "https://x.com/ana", false},
        {"video", "https://www.youtube.com/watch?v=1", true},
        {"video", "https://vimeo.com/123", true},
        {"video", "https://example.com/reel.mp4", false},
        {"title", "", true},
        {"title", "Rigging TD", true},
        {"description", "anything at all", true},
        {"company", "", true},
        {"username", "someone else", false},  // never edited here
    };
    for (const Case& c : cases)
        EXPECT_EQ(accepted(c.key, c.text), c.saved) << c.key << " = '" << c.text << "'";
}

// The map iterates alphabetically, company first, yet company is expected last, so the order has
// to come from saveOf(). The username appears neither among the updates nor among the refused: it
// is dropped without a word.
TEST(ProfileRulesTest, TheSaveIsOneUpdateInTheFieldOrderWithTheRefusedLinksNamed) {
    const std::map<std::string, std::string> typed{
        {"title", "Rigger"},
        {"company", ""},
        {"description", "Hi"},
        {"video", "https://example.com/reel"},
        {"facebook", ""},
        {"linkedin", "linkedin.com/in/a"},
        {"youtube", "youtube.com/a"},
        {"vimeo", "vimeo.com/a"},
        {"twitter", "x.com/a"},
        {"username", "renamed"},
    };
    // Emptied fields are written as "" and not left out, which is how company and facebook get
    // cleared. A refused link has no update at all, so its stored value is not touched.
    EXPECT_EQ(render(saveOf("u1", typed)),
              "/users/u1/title/=\"Rigger\" /users/u1/description/=\"Hi\" "
              "/users/u1/facebook/=\"\" /users/u1/linkedin/=\"linkedin.com/in/a\" "
              "/users/u1/youtube/=\"youtube.com/a\" /users/u1/vimeo/=\"vimeo.com/a\" "
              "/users/u1/company/=\"\" | refused: video twitter");
}

// Numbers become text (likes 4 gives "4"), a missing text becomes "" and a missing counter "0".
// The record's clicks are not part of the form.
TEST(ProfileRulesTest, TheFormOfARecordHasEveryFieldAndCountersReadZeroWhenMissing) {
    const Snapshot record("u1",
                          Value{{"username", "ana"}, {"title", "TD"}, {"likes", 4}, {"score", 12}});
    const auto form = formOf(record);
    std::string out;
    for (const auto& [k, v] : form) out += k + "=" + v + " ";
    EXPECT_EQ(out,
              "company= description= facebook= followers=0 likes=4 linkedin= score=12 "
              "scripts=0 title=TD twitter= username=ana video= vimeo= youtube= ");
    // A record without a username gives an empty form, the same as no record, even though it has a
    // title.
    EXPECT_TRUE(formOf(Snapshot("u2", Value{{"title", "no name"}})).empty());
    EXPECT_TRUE(formOf(Snapshot()).empty());
}

// An address of neither site gives an empty name and not an error; accepted() refuses the same
// kind of address as a video.
TEST(ProfileRulesTest, TheVideoSiteIsNamedFromTheAddress) {
    EXPECT_EQ(videoSite("https://www.youtube.com/watch?v=1"), "YouTube");
    EXPECT_EQ(videoSite("https://vimeo.com/1"), "Vimeo");
    EXPECT_EQ(videoSite("https://example.com/reel"), "");
}

}  // namespace
}  // namespace quorin::profile
