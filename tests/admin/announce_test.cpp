// quorin-admin's announcements against a real quorin-server: a broadcast to every inbox that
// is stopped and resumed (also from a journal that lags behind what was written, as after a
// crash), the one-recipient message, and the options that are refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "adminfixture.h"

namespace quorin {
namespace {

using test::AdminFixture;
using test::AdminRun;
using ::testing::HasSubstr;

std::string outcome(const AdminRun& r) {
    return std::to_string(r.code) + " " + r.out + r.err;
}

std::string uidOf(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "u%03d", i);
    return name;
}

class AnnounceTest : public AdminFixture {
protected:
    static constexpr int kUsers = 450;

    void SetUp() override {
        AdminFixture::SetUp();
        Value users = Value::object();
        for (int i = 0; i < kUsers; ++i) users[uidOf(i)] = Value{{"username", "artist" + uidOf(i)}};
        put("/users", users);
        // An inbox that holds a message already keeps it.
        put("/messages/u007/-Old", Value{{"subject", "Welcome to the Quorin!"}, {"read", true}});
    }

    // For every inbox, the keys of its messages other than the old one, and how many inboxes
    // hold `key` with what it must say.
    struct Tally {
        int withMessage = 0;
        int extra = 0;  // messages that are neither the old one nor `key`
        std::string firstWrong;
    };
    Tally tally(const std::string& key, const std::string& subject) {
        const Value inboxes = tree("/messages");
        Tally t;
        for (int i = 0; i < kUsers; ++i) {
            const std::string uid = uidOf(i);
            if (!inboxes.contains(uid)) continue;
            for (const auto& [k, m] : inboxes[uid].items()) {
                if (k == "-Old") continue;
                if (k != key) {
                    ++t.extra;
                    continue;
                }
                ++t.withMessage;
                if (t.firstWrong.empty() &&
                    (m.value("subject", "") != subject || m.value("to", "") != uid ||
                     !m.contains("featuredText") || m.size() != 13))
                    t.firstWrong = uid + ": " + m.dump();
            }
        }
        return t;
    }
    Value journal() {
        std::ifstream in(journalFile());
        return Value::parse(in);
    }
    void setJournal(const Value& j) { std::ofstream(journalFile()) << j.dump(); }
    std::string journalFile() { return (dir.path() / "announce.journal").string(); }
};

TEST_F(AnnounceTest, BroadcastStoppedAndResumedReachesEveryInboxExactlyOnce) {
    const std::vector<std::string> common = {"--journal", journalFile(), "--page", "50"};
    auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> args = {"send-new-message"};
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), common.begin(), common.end());
        return admin(args);
    };

    AdminRun first = run({"--subject", "Spring update", "--website", "https://quorin.test/spring",
                          "--at-most", "120"});
    ASSERT_EQ(first.code, 0) << outcome(first);
    EXPECT_THAT(first.out, HasSubstr("to 450 inboxes"));
    EXPECT_THAT(first.out, HasSubstr("Stopped after 120 inboxes"));
    const std::string key = journal()["key"];
    Tally t = tally(key, "Spring update");
    EXPECT_EQ(t.withMessage, 120);
    EXPECT_EQ(t.extra, 0);

    // A new broadcast is refused while this one is unfinished, and so is a changed resume.
    EXPECT_EQ(run({"--subject", "Other"}).code, admin::kExitUsage);
    EXPECT_EQ(run({"--resume", "--subject", "Other"}).code, admin::kExitUsage);

    // As after a crash between a page's write and the journal's save: the journal says 70.
    Value lagging = journal();
    lagging["after"] = uidOf(69);
    lagging["sent"] = 70;
    setJournal(lagging);
    // Someone read the message meanwhile; the resume must not make it unread again.
    put("/messages/u100/" + key + "/read", true);

    AdminRun second = run({"--resume", "--at-most", "200"});
    ASSERT_EQ(second.code, 0) << outcome(second);
    EXPECT_THAT(second.out, HasSubstr("Stopped after 200 inboxes in this run (270 in all)"));
    AdminRun third = run({"--resume"});
    ASSERT_EQ(third.code, 0) << outcome(third);
    EXPECT_THAT(third.out, HasSubstr("Sent \"Spring update\" to 450 inboxes"));

    t = tally(key, "Spring update");
    EXPECT_EQ(t.withMessage, kUsers);
    EXPECT_EQ(t.extra, 0);
    EXPECT_EQ(t.firstWrong, "");
    const Value inbox7 = tree("/messages/u007");
    EXPECT_EQ(inbox7.size(), 2u) << inbox7.dump();
    const Value m = tree("/messages/u100/" + key);
    EXPECT_EQ(m["read"], true);
    EXPECT_EQ(m["featuredText"], "View more:");
    EXPECT_EQ(m["featuredWebsite"], "https://quorin.test/spring");
    EXPECT_EQ(tree("/messages/u300/" + key)["read"], false);

    // Once complete, a resume sends nothing more.
    AdminRun again = run({"--resume"});
    EXPECT_EQ(again.code, 0) << outcome(again);
    EXPECT_THAT(again.out, HasSubstr("complete: 450 inboxes"));
    EXPECT_EQ(tally(key, "Spring update").withMessage, kUsers);
}

TEST_F(AnnounceTest, SingleMessageFeaturesTheNewToolByDefault) {
    AdminRun r = admin({"send-single-message", "u042"});
    ASSERT_EQ(r.code, 0) << outcome(r);
    const Value inbox = tree("/messages/u042");
    ASSERT_EQ(inbox.size(), 1u) << inbox.dump();
    Value m = inbox.begin().value();
    EXPECT_FALSE(m["date"].get<std::string>().empty());
    m.erase("date");
    const std::string body = m["content"];
    EXPECT_THAT(body, HasSubstr("Curvenudge"));
    EXPECT_THAT(body, HasSubstr("\r\n"));
    m.erase("content");
    EXPECT_EQ(m.dump(), Value::parse(R"({"deleted":false,"featuredText":"New tool:",)"
                                     R"("featuredWarrior":"","featuredWarriorName":"",)"
                                     R"("featuredWebsite":"","from":"Velmora","newTool":)"
                                     R"("Animation/Curvenudge","read":false,"senderID":"",)"
                                     R"("subject":"New tool added: Curvenudge","to":"u042"})")
                            .dump());
}

TEST_F(AnnounceTest, RefusedOptionsWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"send-new-message", "--website", "javascript:alert(1)"}, admin::kExitUsage, "https://"},
        {{"send-new-message", "--website", "https://a.test", "--tool", "Animation/Curvenudge"},
         admin::kExitUsage,
         "features one thing"},
        {{"send-new-message", "--tool", "Curvenudge"}, admin::kExitUsage, "CATEGORY/SCRIPT"},
        {{"send-new-message", "--warrior-name", "Ada"}, admin::kExitUsage, "needs --warrior"},
        {{"send-new-message", "--subject", ""}, admin::kExitUsage, "--subject is empty"},
        {{"send-new-message", "--page", "0"}, admin::kExitUsage, "--page"},
        {{"send-new-message", "--resume"}, admin::kExitUsage, "cannot resume"},
        {{"send-single-message", "nobody"}, admin::kExitFailed, "no account nobody"},
        {{"send-single-message", "u001", "--website", "ftp://x.test"},
         admin::kExitUsage,
         "https://"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--journal");
        args.push_back((dir.path() / "j").string());
        if (c.args[0] == "send-single-message") args.resize(c.args.size());
        AdminRun r = admin(args);
        EXPECT_EQ(r.code, c.code) << c.args[1] << ": " << outcome(r);
        EXPECT_THAT(r.err, HasSubstr(c.says)) << c.args[1];
    }
    const Value inboxes = tree("/messages");
    EXPECT_EQ(inboxes.size(), 1u) << inboxes.dump();  // the old message alone
}

}  // namespace
}  // namespace quorin
