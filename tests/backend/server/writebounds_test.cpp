// What one account may write on a real quorin-server beside the rules: how often its writes
// raise a score, the jobs it posts (each with its poster and the server's time, removable by
// its poster, read newest first in pages) and the bytes it keeps.

#include <gtest/gtest.h>

#include "layout/community.h"
#include "layout/paths.h"
#include "serverfixture.h"
#include "tree/path.h"

namespace quorin {
namespace {

using test::inc;
using test::Reply;
using test::ServerFixture;
using test::TestUser;

// An UpdateMap of the layout as the body of a PATCH at the root.
Value body(const UpdateMap& m) {
    Value v = Value::object();
    for (const auto& [path, value] : m) v[Path::parse(path).toString().substr(1)] = value;
    return v;
}

class WriteBoundsTest : public ::testing::Test {
protected:
    // Tokens outlive the days the tests move the clock by.
    explicit WriteBoundsTest(const std::function<void(ServerConfig&)>& adjust = {})
        : f([adjust](ServerConfig& c) {
              c.idTokenLifetime = std::chrono::hours(72);
              if (adjust) adjust(c);
          }) {}
    void SetUp() override {
        boss = f.signUp(ServerFixture::kMaintainerEmail);
        ada = f.signUp("ada@quorin.test");
        bob = f.signUp("bob@quorin.test");
        Value user = {{"username", "u"}, {"score", 10}, {"likes", 0}, {"clicks", 0}};
        ASSERT_EQ(f.db("PATCH", "/", &boss,
                       Value{{"users", {{ada.uid, user}, {bob.uid, user}}}}.dump(), "print=silent")
                      .status,
                  204);
    }
    Reply write(const TestUser* who, const Value& update) {
        return f.db("PATCH", "/", who, update.dump());
    }
    Value score(const TestUser& u) {
        return f.db("GET", "/users/" + u.uid + "/score", &boss).json();
    }

    ServerFixture f;
    TestUser boss, ada, bob;
};

class SmallDayTest : public WriteBoundsTest {
protected:
    SmallDayTest()
        : WriteBoundsTest([](ServerConfig& c) {
              c.scoreGainsPerDay = 70;
              c.jobPostsPerDay = 3;
          }) {}
};

TEST_F(WriteBoundsTest, AScoreRisesAtMostSixtyTimesAMinute) {
    const std::string mine = "users/" + ada.uid + "/score";
    // Writes the rules refuse take nothing.
    for (int i = 0; i < 70; ++i) ASSERT_EQ(write(&ada, {{mine, inc(999)}}).status, 401);
    for (int i = 0; i < 60; ++i) ASSERT_EQ(write(&ada, {{mine, inc(1)}}).status, 200) << i;
    Reply refused = write(&ada, {{mine, inc(1)}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_NE(refused.error().find("at most 60 times a minute and 2000 times a day"),
              std::string::npos)
        << refused.text;
    EXPECT_EQ(score(ada), 70);
    // Other counters, other accounts and maintainers are not held back.
    EXPECT_EQ(write(&ada, {{"users/" + ada.uid + "/clicks", inc(1)}}).status, 200);
    EXPECT_EQ(write(&bob, {{"users/" + bob.uid + "/score", inc(1)}}).status, 200);
    EXPECT_EQ(write(&boss, {{mine, inc(1)}}).status, 200);
    // A like counts for the liker, whose own score it does not touch.
    UpdateMap like = likeRecord(ada.uid, bob.uid);
    like.emplace_back("/users/" + bob.uid + "/likes/", inc(1));
    like.emplace_back("/users/" + bob.uid + "/score/", inc(3));
    EXPECT_EQ(write(&ada, body(like)).status, 429);
    EXPECT_EQ(score(bob), 11);
    f.advance(std::chrono::seconds(61));
    EXPECT_EQ(write(&ada, body(like)).status, 200);
    EXPECT_EQ(write(&ada, {{mine, inc(10)}}).status, 200);
    EXPECT_EQ(score(ada), 81);
}

TEST_F(SmallDayTest, AScoreRisesAtMostTheDaysAllowance) {
    const std::string mine = "users/" + ada.uid + "/score";
    for (int minute = 0; minute < 2; ++minute) {
        for (int i = 0; i < 35; ++i) ASSERT_EQ(write(&ada, {{mine, inc(1)}}).status, 200) << i;
        f.advance(std::chrono::seconds(61));
    }
    Reply refused = write(&ada, {{mine, inc(1)}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_NE(refused.error().find("70 times a day"), std::string::npos) << refused.text;
    f.advance(std::chrono::hours(25));  // counted in hours: gone within 25 h
    EXPECT_EQ(write(&ada, {{mine, inc(1)}}).status, 200);
    EXPECT_EQ(score(ada), 81);
}

TEST_F(SmallDayTest, JobsCarryTheirPosterAndTimeAndAreBoundedPerDay) {
    const JobFields job{"Rigger", "Studio", "$40", "Remote", "Rig things", "https://jobs.test/1"};
    auto post = [&](const TestUser& who, JobFields fields, const std::string& poster) {
        const std::string key = "-J" + std::to_string(rand());
        return std::pair{key, write(&who, body(jobPostUpdate(key, poster, fields)))};
    };
    struct Case {
        const char* what;
        Value update;
    };
    Value good = body(jobPostUpdate("-Jx", ada.uid, job));
    auto without = [&](const char* field) {
        Value v = good;
        v.erase("jobs/-Jx/" + std::string(field));
        return v;
    };
    auto with = [&](const char* field, Value value) {
        Value v = good;
        v["jobs/-Jx/" + std::string(field)] = std::move(value);
        return v;
    };
    const std::vector<Case> refused = {
        {"no poster", without("poster")},
        {"no time", without("posted")},
        {"another's uid as poster", with("poster", bob.uid)},
        {"a time of the writer's own", with("posted", 1000)},
        {"a file address", with("website", "file:///etc/passwd")},
        {"a script address", with("website", "javascript:alert(1)")},
        {"a field of its own", with("extra", "x")},
    };
    for (const Case& c : refused) EXPECT_EQ(write(&ada, c.update).status, 401) << c.what;
    // Jobs posted together count one by one.
    Value four = Value::object();
    for (const char* key : {"-Ja", "-Jb", "-Jc", "-Jd"}) {
        const Value one = body(jobPostUpdate(key, ada.uid, job));
        for (const auto& [path, value] : one.items()) four[path] = value;
    }
    EXPECT_EQ(write(&ada, four).status, 429);
    EXPECT_EQ(f.db("GET", "/jobs", &ada).text, "null");

    auto [first, posted] = post(ada, job, ada.uid);
    ASSERT_EQ(posted.status, 200) << posted.text;
    Value stored = f.db("GET", "/jobs/" + first, &bob).json();
    EXPECT_EQ(stored["poster"], ada.uid);
    EXPECT_TRUE(stored["posted"].is_number_integer());
    JobFields plain = job;
    plain.website = "HTTP://jobs.test/2";
    EXPECT_EQ(post(ada, plain, ada.uid).second.status, 200);
    plain.website = "";
    auto [third, ok] = post(ada, plain, ada.uid);
    EXPECT_EQ(ok.status, 200);
    Reply fourth = post(ada, job, ada.uid).second;
    EXPECT_EQ(fourth.status, 429);
    EXPECT_NE(fourth.error().find("at most 3 jobs a day"), std::string::npos) << fourth.text;
    EXPECT_EQ(post(bob, job, bob.uid).second.status, 200);

    // Only its poster (or a maintainer) removes a job, and removing gives no new post.
    EXPECT_EQ(f.db("DELETE", "/jobs/" + first, &bob).status, 401);
    EXPECT_EQ(f.db("PUT", "/jobs/" + first + "/title", &ada, "\"Other\"").status, 401);
    EXPECT_EQ(f.db("DELETE", "/jobs/" + first, &ada).status, 200);
    EXPECT_EQ(f.db("GET", "/jobs/" + first, &ada).text, "null");
    EXPECT_EQ(f.db("DELETE", "/jobs/" + third, &boss).status, 200);
    EXPECT_EQ(post(ada, job, ada.uid).second.status, 429);
    f.advance(std::chrono::hours(25));  // counted in hours: gone within 25 h
    EXPECT_EQ(post(ada, job, ada.uid).second.status, 200);

    // The board reads newest first, a page at a time.
    Reply page = f.db("GET", "/jobs", &bob, "", "orderBy=%22posted%22&limitToLast=2");
    ASSERT_EQ(page.status, 200) << page.text;
    EXPECT_EQ(page.json().size(), 2u);
}

class QuotaTest : public WriteBoundsTest {
protected:
    QuotaTest() : WriteBoundsTest([](ServerConfig& c) { c.quotaBytes = 64 << 10; }) {}
    std::string script(const TestUser& u, int i) {
        return "/scripts/" + u.uid + "/largeData/Cat/s" + std::to_string(i);
    }
    Value command(std::size_t bytes) {
        return Value{{"command", std::string(bytes, 'x')}, {"type", "python"}};
    }
};

TEST_F(QuotaTest, AnAccountKeepsNoMoreThanItsQuota) {
    int stored = 0;
    Reply refused;
    for (int i = 0; i < 20; ++i) {
        Reply r = f.db("PUT", script(ada, i), &ada, command(8000).dump(), "print=silent");
        if (r.status != 204) {
            refused = r;
            break;
        }
        ++stored;
    }
    // Each takes its 8,006 bytes and its two paths' 117: the ninth passes 64 KiB.
    EXPECT_EQ(stored, 8);
    EXPECT_EQ(refused.status, 412);
    EXPECT_NE(refused.error().find("Over the storage quota: each account may keep 65536 bytes"),
              std::string::npos)
        << refused.text;
    EXPECT_EQ(f.db("GET", script(ada, stored), &ada).text, "null");
    // A smaller write and a removal pass; the room they free can be used again.
    EXPECT_EQ(f.db("PUT", script(ada, 0), &ada, command(10).dump(), "print=silent").status, 204);
    EXPECT_EQ(f.db("PUT", script(ada, stored), &ada, command(7000).dump(), "print=silent").status,
              204);
    EXPECT_EQ(f.db("DELETE", script(ada, 1), &ada).status, 200);
    EXPECT_EQ(f.db("PATCH", "/", &ada,
                   Value{{"scripts/" + ada.uid + "/largeData/Cat/s1", command(7000)},
                         {"scripts/" + ada.uid + "/largeData/Cat/s2/command", std::string(1, 'y')}}
                       .dump(),
                   "print=silent")
                  .status,
              204);
    // Every account node counts, other accounts have their own room, and a maintainer's
    // writes (an announcement, a restore) are not held back.
    EXPECT_EQ(
        f.db("PUT", "/avatars/" + ada.uid, &ada, Value(std::string(20000, 'a')).dump()).status,
        412);
    EXPECT_EQ(f.db("PUT", script(bob, 0), &bob, command(8000).dump(), "print=silent").status, 204);
    EXPECT_EQ(f.db("PUT", script(ada, 30), &boss, command(8000).dump(), "print=silent").status,
              204);
}

}  // namespace
}  // namespace quorin
