// The database half of the REST dialect over HTTP against a real quorin-server: answers and
// status codes of every method, queries, server values, and bad input answered with a clear
// 4xx that writes nothing and leaves the server serving.

#include <gtest/gtest.h>

#include <thread>

#include "serverfixture.h"

namespace quorin {
namespace {

using test::Reply;
using test::ServerFixture;
using test::TestUser;

// Puts status and body into one string, so that a single comparison covers both. An answer without
// a body leaves the space at the end, as in "204 ".
std::string shown(const Reply& r) {
    return std::to_string(r.status) + " " + r.text;
}

// Every test gets a new instance, and so a server and users of its own; nothing written by one
// test is seen by another. tree() reads as the maintainer so that a before and after comparison
// covers all of the data and not just what ada may see.
class DialectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The requests made here are in the access log too. The log test counts its lines exactly,
        // so another request in SetUp would change its number.
        boss = f.signUp(ServerFixture::kMaintainerEmail);
        ada = f.signUp("ada@quorin.test");
    }
    // The whole tree as the maintainer reads it.
    std::string tree() { return f.db("GET", "/", &boss).text; }

    ServerFixture f;
    TestUser boss, ada;
};

TEST_F(DialectTest, EachMethodAnswersAsTheDialectDoes) {
    const std::string u = "/users/" + ada.uid, s = "/scripts/" + ada.uid;
    struct Case {
        std::string method, path, body, query, expected;
    };
    // The cases run in order on one tree and build on each other. The increment turns the score of
    // 10 into 11, and the PATCH answers with the resolved number, not with the server value sent.
    // Deleting x and then writing {} to y empties the script branch, so reading it gives null.
    // title is gone again by the next read, since writing null removes it.
    const std::vector<Case> cases = {
        {"PUT", u, R"j({"username":"ada","score":10})j", "",
         R"j(200 {"score":10,"username":"ada"})j"},
        {"GET", u, "", "", R"j(200 {"score":10,"username":"ada"})j"},
        {"GET", u + "/missing", "", "", "200 null"},
        {"PATCH", u, R"j({"score":{".sv":{"increment":1}},"title":"t"})j", "",
         R"j(200 {"score":11,"title":"t"})j"},
        {"PATCH", s, R"j({"largeData/C/x/command":"X","largeData/C/y/command":"Y"})j", "",
         R"j(200 {"largeData/C/x/command":"X","largeData/C/y/command":"Y"})j"},
        {"PUT", u + "/title", "null", "", "200 null"},
        {"DELETE", s + "/largeData/C/x", "", "", "200 null"},
        {"PATCH", s, R"j({"largeData/C/y":{}})j", "", R"j(200 {"largeData/C/y":{}})j"},
        {"GET", s, "", "", "200 null"},
        {"GET", u, "", "", R"j(200 {"score":11,"username":"ada"})j"},
        {"GET", u, "", "print=pretty", "200 {\n  \"score\": 11,\n  \"username\": \"ada\"\n}"},
        {"PUT", u + "/company", R"j("ACME")j", "print=silent", "204 "},
        {"PATCH", u, R"j({"video":"v"})j", "print=silent", "204 "},
        {"DELETE", u + "/video", "", "print=silent", "204 "},
        {"GET", u, "", "print=silent", "204 "},
        {"GET", u, "", "shallow=true", R"j(200 {"company":true,"score":true,"username":true})j"},
        {"GET", u + "/score", "", "shallow=true", "200 11"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown(f.db(c.method, c.path, &ada, c.body, c.query)), c.expected)
            << c.method << " " << c.path << "?" << c.query;
    }
}

// The two requests follow each other closely, so the keys must rise even if both are made within
// the same millisecond.
TEST_F(DialectTest, PushAnswersAKeyThatSortsByTime) {
    Reply first = f.db("POST", "/jobs", &boss, R"j({"title":"first"})j");
    Reply second = f.db("POST", "/jobs", &boss, R"j({"title":"second"})j");
    ASSERT_EQ(first.status, 200) << first.text;
    ASSERT_EQ(second.status, 200) << second.text;
    std::string k1 = first.json()["name"], k2 = second.json()["name"];
    EXPECT_EQ(k1.size(), 20u);
    EXPECT_LT(k1, k2);
    // The keys sort in the order of the posts, so the first job also comes first in the answer.
    EXPECT_EQ(f.db("GET", "/jobs", &ada).text,
              Value({{k1, {{"title", "first"}}}, {k2, {{"title", "second"}}}}).dump());
}

TEST_F(DialectTest, TimestampsComeFromTheServersClock) {
    f.advance(std::chrono::hours(1000));
    // ada is signed up again under the shifted clock, because the ID token from SetUp lives an
    // hour and has long run out 1,000 hours later.
    ada = f.signUp("later@quorin.test");
    // Taken before the request and moved by the same 1,000 hours, so it is a lower bound for the
    // server's time. The minute allowed above it leaves room for a slow run.
    auto before =
        std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(1000))
            .count();
    Reply r = f.db("PUT", "/avatars/" + ada.uid, &ada, R"j({"at":{".sv":"timestamp"}})j");
    f.advance(-std::chrono::hours(1000));
    ASSERT_EQ(r.status, 200) << r.text;
    std::int64_t at = r.json()["at"];
    EXPECT_GE(at, before);
    EXPECT_LT(at, before + 60000);
}

TEST_F(DialectTest, QueriesOrderFilterAndLimit) {
    Value users = Value::object();
    // Ordered by score these come as u3 (none), u2 (10), u4 and u6 (20 each, by key), u1 (30), u5
    // (text): a missing value before numbers, numbers before strings. limitToLast=2 thus takes u1
    // and u5, limitToFirst=2 takes u3 and u2, and the range 15 to 30 takes u4, u6 and u1.
    const std::vector<std::pair<std::string, Value>> scores = {
        {"u1", 30}, {"u2", 10}, {"u3", nullptr}, {"u4", 20}, {"u5", "text"}, {"u6", 20}};
    for (const auto& [k, s] : scores) {
        // The username keeps u3 in the tree although it has no score; an empty record would not be
        // stored.
        users[k] = {{"username", k}};
        if (!s.is_null()) users[k]["score"] = s;
    }
    ASSERT_EQ(f.db("PUT", "/users", &boss, users.dump(), "print=silent").status, 204);
    // Gives the keys of the answer in one line. If the query was refused, it gives status and text
    // instead, so that the failed comparison shows the reason.
    auto keys = [&](const std::string& query) {
        Reply r = f.db("GET", "/users", &ada, "", query);
        if (r.status != 200) return shown(r);
        std::string out;
        // Held in a variable because items() refers to the value it was called on, and a temporary
        // would be gone before the loop reads it.
        const Value answer = r.json();
        for (const auto& [k, v] : answer.items()) out += k + " ";
        return out;
    };
    struct Case {
        std::string query, expected;
    };
    // Answers are objects; the keys come back in key order, clients order them again.
    const std::vector<Case> cases = {
        {R"j(orderBy="score"&limitToLast=2)j", "u1 u5 "},
        {R"j(orderBy="score"&limitToFirst=2)j", "u2 u3 "},
        {R"j(orderBy="score"&equalTo=20)j", "u4 u6 "},
        {R"j(orderBy="score"&startAt=15&endAt=30)j", "u1 u4 u6 "},
        {R"j(orderBy="score"&startAt="a")j", "u5 "},
        {R"j(orderBy="$key"&startAt="u3"&limitToFirst=2)j", "u3 u4 "},
        {R"j(orderBy="$key"&endAt="u2")j", "u1 u2 "},
        {"shallow=true", "u1 u2 u3 u4 u5 u6 "},
    };
    for (const auto& c : cases) {
        // Percent-encode each value as a client would.
        std::string q;
        // Splits at each & and encodes only what follows the first = of a pair, so the separators
        // survive. When no & is left, the length npos - from reaches past the end and substr takes
        // the rest; the loop then stops.
        std::size_t from = 0;
        while (from < c.query.size()) {
            auto amp = c.query.find('&', from);
            std::string pair = c.query.substr(from, amp - from);
            auto eq = pair.find('=');
            q += (q.empty() ? "" : "&") + pair.substr(0, eq + 1) + test::enc(pair.substr(eq + 1));
            if (amp == std::string::npos) break;
            from = amp + 1;
        }
        EXPECT_EQ(keys(q), c.expected) << c.query;
    }
    EXPECT_EQ(shown(f.db("GET", "/users", &ada, "", "shallow=true")),
              R"j(200 {"u1":true,"u2":true,"u3":true,"u4":true,"u5":true,"u6":true})j");
}

TEST_F(DialectTest, BadQueriesAreRefusedWithTheReason) {
    struct Case {
        std::string path, query, expected;
    };
    // These queries are already percent-encoded: %22 is the quote, %24 the dollar sign and %5B1%5D
    // is [1]. The second one leaves out the quotes on purpose, which makes score no JSON value.
    const std::vector<Case> cases = {
        {"/jobs", "orderBy=%22title%22",
         R"j(400 {"error":"Index not defined, add \".indexOn\": \"title\", for path \"/jobs\", to the rules"})j"},
        {"/users", "orderBy=score",
         R"j(400 {"error":"orderBy must be a JSON value (a string needs its quotes)"})j"},
        {"/users", "orderBy=%22score%22&limitToFirst=-1",
         R"j(400 {"error":"limitToFirst must be a positive integer"})j"},
        {"/users", "limitToFirst=2",
         R"j(400 {"error":"orderBy must be defined when other query parameters are defined"})j"},
        {"/users", "orderBy=%22score%22&limitToFirst=1&limitToLast=1",
         R"j(400 {"error":"limitToFirst and limitToLast cannot be used together"})j"},
        {"/users", "orderBy=%22score%22&shallow=true",
         R"j(400 {"error":"Mixing 'shallow' and querying parameters is not supported"})j"},
        {"/users", "orderBy=%22score%22&startAt=%5B1%5D",
         R"j(400 {"error":"startAt must be a JSON primitive: a string, number, boolean or null"})j"},
        {"/users", "orderBy=%22%24key%22&startAt=1",
         R"j(400 {"error":"startAt must be a string when orderBy is \"$key\""})j"},
        {"/users", "print=loud", R"j(400 {"error":"print must be \"pretty\" or \"silent\""})j"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(f.db("GET", c.path, &ada, "", c.query)), c.expected) << c.query;
}

TEST_F(DialectTest, BadInputIsRefusedClearlyAndWritesNothing) {
    const std::string u = "/users/" + ada.uid;
    ASSERT_EQ(f.db("PUT", u, &ada, R"j({"score":1})j").status, 200);
    // The state after the one good write, compared again once the bad requests are done.
    const std::string before = tree();

    // 100 levels, over the parser's 64, so this body is refused while it is being parsed.
    std::string deepArrays(100, '[');
    deepArrays += std::string(100, ']');
    // 31 levels pass the JSON parser, but they count on from the path: with users, the uid and x
    // there are 34 keys down to the 1.
    std::string deep33 = "1";
    for (int i = 0; i < 31; ++i) deep33 = "{\"k\":" + deep33 + "}";  // users/<uid>/x plus 31 levels
    struct Case {
        std::string method, path, body, expected;
    };
    // Several PATCH bodies pair a good score of 2 with something bad. The score must still be 1 at
    // the end, so an update that is refused may not leave its good part behind. The cases with an
    // empty expected text are checked by status only.
    const std::vector<Case> cases = {
        {"PUT", u + "/x", R"j({"a":)j",
         "400 Invalid data; couldn't parse JSON object, array, or value."},
        {"PUT", u + "/x", "", "400 Invalid data; couldn't parse JSON object, array, or value."},
        {"PUT", u + "/x", deepArrays, "400 Invalid data; JSON is nested deeper than 64 levels"},
        {"PUT", u + "/x", deep33, "400 "},
        {"PUT", u + "/a%23b", "1",
         "400 Invalid key \"a#b\" in path \"/users/" + ada.uid +
             "/a#b\": keys must not contain \".\", \"#\", \"$\", \"/\", \"[\", \"]\" or control "
             "characters"},
        {"PUT", u + "/x", R"j({"ok":1,"bad]":2})j",
         "400 Invalid key \"bad]\" in path \"/users/" + ada.uid +
             "/x/bad]\": keys must not contain \".\", \"#\", \"$\", \"/\", \"[\", \"]\" or control "
             "characters"},
        {"PATCH", u, R"j({"score":2,"a":{"b.c":1}})j",
         "400 Invalid key \"b.c\" in path \"/users/" + ada.uid +
             "/a/b.c\": keys must not contain \".\", \"#\", \"$\", \"/\", \"[\", \"]\" or control "
             "characters"},
        {"PATCH", u, R"j({"score":2,"following":{"a":"b"},"following/a":"c"})j",
         "400 Invalid data; the update names \"following\" and \"following/a\", one inside the "
         "other; nothing was written"},
        {"PATCH", u, R"j({"score":2,"score":3})j",
         "400 Invalid data; the key \"score\" is given twice"},
        {"PATCH", u, R"j([1,2])j", "400 Invalid data; a multi-path update must be a JSON object"},
        {"PUT", u + "/x", R"j({"a":{".sv":"yesterday"}})j", ""},
        {"GET", "/users/" + ada.uid, "", ""},  // the control: still readable
    };
    for (const auto& c : cases) {
        Reply r = f.db(c.method, c.path, &ada, c.body);
        if (c.expected.empty()) {
            // Without an expected text the method decides: the PUT must be refused and the GET,
            // which is the control, must succeed.
            EXPECT_EQ(r.status, c.method == "PUT" ? 400 : 200) << r.text;
            continue;
        }
        // The expected text is the start of the answer: it names the problem first.
        std::string got = std::to_string(r.status) + " " + r.error();
        // Only as many characters as the expected text has are compared, so "400 " checks the
        // status and accepts any message.
        EXPECT_EQ(got.substr(0, c.expected.size()), c.expected)
            << c.method << " " << c.path << ": " << got;
    }
    EXPECT_EQ(tree(), before);

    // The path of a request: not a database path, and one whose key is bad before decoding.
    EXPECT_EQ(shown(f.request("GET", "/users")),
              R"j(404 {"error":"Not found: database paths end in \".json\""})j");
    EXPECT_EQ(f.request("GET", "/users/%00x.json").status, 400);
    // %2E decodes to a dot, which a key may not contain. The token is a good one, so the refusal
    // is about the key.
    EXPECT_EQ(f.request("PUT", "/users/a%2Eb.json?auth=" + test::enc(ada.idToken), "1").status,
              400);
    EXPECT_EQ(tree(), before);
    EXPECT_EQ(f.request("GET", "/health").status, 200);
}

TEST_F(DialectTest, AnOverLargeBodyIsRefusedAndTheServerServesOn) {
    // With its quotes the body has 307,202 bytes. It is valid JSON, so only its size can be the
    // reason for the refusal.
    std::string big = "\"" + std::string(300 * 1024, 'x') + "\"";
    Reply r = f.db("PUT", "/users/" + ada.uid + "/big", &ada, big);
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(r.error(), "The request body is too large");
    // ada has no record yet, and null shows that the refused body created none.
    EXPECT_EQ(f.db("GET", "/users/" + ada.uid, &ada).text, "null");
    EXPECT_EQ(f.request("GET", "/health").json()["status"], "ok");
}

TEST_F(DialectTest, TokensAreCheckedBeforeAnythingElse) {
    const std::string u = "/users/" + ada.uid;
    EXPECT_EQ(shown(f.db("GET", u, nullptr)), R"j(401 {"error":"Permission denied"})j");
    // A token that is wrong gets another message than no token at all, so a client can tell when
    // to sign in again.
    EXPECT_EQ(shown(f.request("GET", u + ".json?auth=not-a-token")),
              R"j(401 {"error":"Auth token is invalid or expired"})j");
    // The token may come in the header as well as in the query, but only as a Bearer token; the
    // next line shows another scheme refused.
    EXPECT_EQ(
        f.request("GET", u + ".json", "", "", {{"Authorization", "Bearer " + ada.idToken}}).status,
        200);
    EXPECT_EQ(f.request("GET", u + ".json", "", "", {{"Authorization", "Basic abc"}}).status, 401);
    // An empty auth value does not count as a sign-in.
    EXPECT_EQ(f.request("PUT", u + ".json?auth=", R"j({"score":1})j").status, 401);

    f.advance(std::chrono::minutes(61));  // ID tokens live an hour
    EXPECT_EQ(shown(f.db("GET", u, &ada)), R"j(401 {"error":"Auth token is invalid or expired"})j");
    EXPECT_EQ(f.db("PUT", u, &ada, R"j({"score":1})j").status, 401);
    // Once the clock is back, the same token works again, and the null shows that the PUT made
    // with the expired token stored nothing.
    f.advance(-std::chrono::minutes(61));
    EXPECT_EQ(f.db("GET", u, &ada).text, "null");
}

// An increment has to be read, added and written as one step on the server. If two clients could
// both start from the same number, one step would be lost and the total would fall short of 8 × 40
// = 320.
TEST_F(DialectTest, ConcurrentIncrementsFromManyClientsEndExact) {
    constexpr int kClients = 8;
    constexpr int kSteps = 40;
    std::vector<TestUser> users;
    for (int i = 0; i < kClients; ++i)
        users.push_back(f.signUp("c" + std::to_string(i) + "@quorin.test"));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // i is captured by value, as the loop goes on while the thread runs. The users are shared
        // by reference, which works because the list is complete before the first thread starts
        // and is only read afterwards.
        threads.emplace_back([&, i] {
            // One connection for each thread, kept open over its 40 requests.
            auto c = f.client();
            c->set_keep_alive(true);
            for (int s = 0; s < kSteps; ++s) {
                // The PATCH goes to the root and names the counter by a path in its body, so the
                // increment is resolved inside a multi-path update.
                Reply r = ServerFixture::requestOn(
                    *c, "PATCH", "/.json?print=silent&auth=" + test::enc(users[i].idToken),
                    R"j({"general/jobsClicked":{".sv":{"increment":1}}})j");
                if (r.status != 204) ++failures;
            }
        });
    }
    // All threads must be done before the failures and the total are read.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(f.db("GET", "/general/jobsClicked", &ada).text, std::to_string(kClients * kSteps));
}

TEST_F(DialectTest, EveryRequestLeavesOneLogLineWithoutItsToken) {
    f.db("GET", "/users/" + ada.uid, &ada);
    f.request("POST", "/v1/accounts:signInWithPassword",
              Value{{"email", "ada@quorin.test"}, {"password", "secret1"}}.dump());
    std::vector<std::string> lines = f.accessLines(6);
    // Two sign-ups, the maintainer's verification (its mail and its code), the read, the sign-in.
    ASSERT_EQ(lines.size(), 6u);
    // Only one GET was sent, so this finds the line of ada's read. If there were none, the text
    // would stay empty and the checks below would fail.
    std::string read;
    for (const auto& l : lines) {
        if (l.find(" GET ") != std::string::npos) read = l;
    }
    // 200 is the status and 4 the length of the body: ada has no record, so the answer is null.
    // The path stays readable and only the token is replaced.
    EXPECT_NE(read.find(" GET /users/" + ada.uid + ".json?auth=[redacted] 200 4 "),
              std::string::npos)
        << read;
    EXPECT_NE(read.find(" uid=" + ada.uid), std::string::npos) << read;
    // Neither the ID token nor the password may turn up in any line, including those of the
    // sign-ups and the sign-in, where the password was in the body.
    for (const auto& l : lines) {
        EXPECT_EQ(l.find(ada.idToken), std::string::npos) << l;
        EXPECT_EQ(l.find("secret1"), std::string::npos) << l;
    }
}

}  // namespace
}  // namespace quorin
