// The server's small parts without HTTP: settings from flags and the config file, the access
// log's redaction, bounded JSON and HTML escaping.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <thread>

#include "../accounts/accounts_fixture.h"
#include "server/accesslog.h"
#include "server/actionpages.h"
#include "server/config.h"
#include "server/jsonbody.h"

namespace quorin {
namespace {

using quorin::testing::TempDir;

// Two settings are given in both places, listen and maintainer, and the flag wins for each; data,
// smtp and max-body come from the file alone and must survive beside the flags.
TEST(ServerConfigTest, FlagsOverTheConfigFile) {
    TempDir dir;
    const auto file = dir.path() / "server.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the parser opens it. The text mixes a comment, a blank line, and names with and
    // without spaces around the equals sign.
    std::ofstream(file)
        << "# comment\n\nlisten = 0.0.0.0:9000\ndata=/srv/quorin\nmaintainer = a@x.org, b@x.org\n"
           "smtp = mail.local:2525\nmax-body = 2048\n";
    // Flags are accepted in both shapes: name and value as two arguments, or joined by an equals
    // sign in one.
    auto c = parseServerArguments(
        {"--config", file.string(), "--listen", "127.0.0.1:8000", "--maintainer=c@x.org"});
    ASSERT_TRUE(c.ok()) << c.status().toString();
    EXPECT_EQ(c->listenHost + ":" + std::to_string(c->listenPort), "127.0.0.1:8000");
    EXPECT_EQ(c->dataDir, "/srv/quorin");
    // A flag replaces the file's whole list instead of adding to it: the two addresses from the
    // file are gone and one remains.
    EXPECT_EQ(c->maintainers, std::vector<std::string>{"c@x.org"});
    EXPECT_EQ(c->smtpHost + ":" + std::to_string(c->smtpPort), "mail.local:2525");
    EXPECT_EQ(c->maxBodyBytes, 2048u);

    auto defaults = parseServerArguments({"--data", "d"});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults->listenHost + ":" + std::to_string(defaults->listenPort), "127.0.0.1:8787");
    // 100 << 20 is 104857600 bytes, that is 100 MiB.
    EXPECT_EQ(defaults->quotaBytes, 100 << 20);
    EXPECT_EQ(std::to_string(defaults->scoreGainsPerMinute) + " " +
                  std::to_string(defaults->scoreGainsPerDay) + " " +
                  std::to_string(defaults->jobPostsPerDay),
              "60 2000 20");
    // Zero is a value of its own here, not a request for the default: a quota of 0 stays 0, which
    // means no quota, although the default is 100 MiB.
    auto bounds =
        parseServerArguments({"--data", "d", "--quota-bytes", "0", "--score-gains-per-day", "500",
                              "--job-posts-per-day", "0"});
    ASSERT_TRUE(bounds.ok()) << bounds.status().toString();
    EXPECT_EQ(bounds->quotaBytes, 0);
    EXPECT_EQ(bounds->scoreGainsPerDay, 500);
    EXPECT_EQ(bounds->jobPostsPerDay, 0);

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    std::ofstream(dir.path() / "bad.conf")
        << "listen = 127.0.0.1:1\nthis line has no equals sign\n";
    // Each entry breaks one rule. Port 70000 is past the 16-bit limit of 65535, and the mail
    // address carries a line break that would start a second header in a message.
    const std::vector<Case> bad = {
        {{"--data"}, "--data needs a value"},
        {{"data"}, "unexpected argument \"data\""},
        {{"--listen", "127.0.0.1:70000"}, "--listen: expected HOST:PORT, got \"127.0.0.1:70000\""},
        {{"--threads", "0"}, "--threads: expected a number from 1 to 1024"},
        {{"--public-url", "ftp://x"}, "--public-url: expected an http:// or https:// address"},
        {{"--mail-from", "a@b\r\nBcc: c@d"}, "--mail-from: expected a bare e-mail address"},
        {{"--smtp-security", "tls"}, "--smtp-security: expected starttls or plain"},
        {{"--quota-bytes", "-1"}, "--quota-bytes: expected a number of bytes (0: no quota)"},
        {{"--score-gains-per-minute", "x"}, "--score-gains-per-minute: expected a number"},
        {{"--config", (dir.path() / "bad.conf").string()},
         (dir.path() / "bad.conf").string() + ":2: expected name = value"},
        {{"--config", (dir.path() / "missing.conf").string()}, "cannot read the config file"},
    };
    for (const auto& b : bad) {
        auto r = parseServerArguments(b.args);
        ASSERT_FALSE(r.ok()) << b.error;
        // Just the beginning is compared, cut to the length of the expected text, so a message may
        // go on with further detail.
        EXPECT_EQ(r.status().message().substr(0, b.error.size()), b.error);
    }
    std::string host;
    int port = 0;
    // The brackets separate the colons of an IPv6 address from the one before the port, and they
    // are dropped from the host.
    ASSERT_TRUE(parseListenAddress("[::1]:8787", host, port).ok());
    EXPECT_EQ(host + " " + std::to_string(port), "::1 8787");
}

// Checking has two stages: parsing looks at one setting at a time, and validateServerConfig then
// looks at how they combine.
TEST(ServerConfigTest, PostgresSettingsGoTogether) {
    auto ok = parseServerArguments({"--data", "d", "--postgres", "postgresql://quorin@db/quorin",
                                    "--postgres-password-file", "/etc/quorin/pg"});
    ASSERT_TRUE(ok.ok()) << ok.status().toString();
    EXPECT_TRUE(validateServerConfig(*ok).ok());
    EXPECT_EQ(ok->postgres + " " + ok->postgresPasswordFile.string(),
              "postgresql://quorin@db/quorin /etc/quorin/pg");
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--data", "d", "--postgres-password-file", "f"},
         "--postgres-password-file goes with --postgres"},
        {{"--data", "d", "--postgres", "host=db", "--backup-every", "6h"},
         "--backup-every copies the data folder's SQLite files"},
    };
    for (const auto& [args, error] : refused) {
        auto c = parseServerArguments(args);
        // Both combinations must pass the parser, or the refusal would not come from the
        // validation being tested.
        ASSERT_TRUE(c.ok()) << c.status().toString();
        const Status s = validateServerConfig(*c);
        EXPECT_EQ(s.message().substr(0, error.size()), error);
    }
    // An empty connection string already fails in the parser. The 11 is the length of the expected
    // prefix.
    EXPECT_EQ(parseServerArguments({"--data", "d", "--postgres", ""}).status().message().substr(0, 11),
              "--postgres:");
}

TEST(AccessLogTest, SecretsInTheQueryLoseTheirValues) {
    struct Case {
        std::string target, logged;
    };
    // Names are matched without regard to case and after percent-decoding, so %61uth counts as
    // auth, yet the log keeps the name as it was written. In the last case the space, line feed
    // and quotes become %20, %0A and %22, which keeps a target from splitting its line or its
    // fields.
    const std::vector<Case> cases = {
        {"/users.json", "/users.json"},
        {"/users.json?auth=abc&orderBy=%22score%22",
         "/users.json?auth=[redacted]&orderBy=%22score%22"},
        {"/x.json?print=silent&AUTH=abc", "/x.json?print=silent&AUTH=[redacted]"},
        {"/x.json?%61uth=abc", "/x.json?%61uth=[redacted]"},
        {"/__/auth/action?mode=resetPassword&oobCode=abc",
         "/__/auth/action?mode=resetPassword&oobCode=[redacted]"},
        {"/v1/token?refresh_token=r&x=1", "/v1/token?refresh_token=[redacted]&x=1"},
        {"/a b\n\"x\".json", "/a%20b%0A%22x%22.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(redactTarget(c.target), c.logged) << c.target;

    AccessRecord r;
    r.when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1798000000123));
    r.remote = "127.0.0.1";
    r.method = "GET";
    r.target = "/users.json?auth=secret";
    r.status = 200;
    r.bytes = 12;
    // 1500 microseconds are logged as 1.50ms.
    r.duration = std::chrono::microseconds(1500);
    r.uid = "abc";
    EXPECT_EQ(
        accessLogLine(r),
        "2026-12-23T04:26:40.123Z 127.0.0.1 GET /users.json?auth=[redacted] 200 12 1.50ms uid=abc");
}

// Lines from many threads reach the file whole and in full: within the flush delay while the
// log is open, and every last one when it closes.
TEST(AccessLogTest, ConcurrentLinesReachTheFileWhole) {
    TempDir dir;
    const auto file = dir.path() / "access.log";
    // The file is opened afresh on each call, so the result is what has reached it by then.
    auto lines = [&] {
        std::ifstream in(file);
        std::vector<std::string> all;
        for (std::string l; std::getline(in, l);) all.push_back(l);
        return all;
    };
    AccessRecord r;
    r.remote = "127.0.0.1";
    r.method = "GET";
    r.status = 200;
    {
        // The inner block sets the log's lifetime: leaving it closes the log, and the full count
        // is read after that.
        auto log = AccessLog::open(file.string());
        ASSERT_TRUE(log.ok()) << log.status().toString();
        r.target = "/first";
        (*log)->write(r);
        std::vector<std::string> seen;
        // Polls for at most 200 rounds of 10 ms, about two seconds, and stops at the first line
        // seen. The log is still open, so that line can't owe its arrival to the closing.
        for (int i = 0; i < 200 && seen.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            seen = lines();
        }
        ASSERT_EQ(seen.size(), 1u) << "a line waited past the flush delay";
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([&, t] {
                // Each thread changes the target of its own copy; sharing one record would be a
                // data race.
                AccessRecord mine = r;
                for (int i = 0; i < 5000; ++i) {
                    const std::string target = "/t" + std::to_string(t) + "/" + std::to_string(i);
                    mine.target = target;
                    (*log)->write(mine);
                }
            });
        }
        // The writers use the log by reference, so they must end before the block closes it.
        for (auto& w : writers) w.join();
    }
    const auto all = lines();
    // Four threads with 5000 lines each, plus the first line, make 20001.
    ASSERT_EQ(all.size(), 20001u);
    // Every target is distinct, so a set as large as the line count shows that no line was lost,
    // doubled or merged with another.
    std::set<std::string> targets;
    for (const auto& l : all) {
        std::istringstream fields(l);
        std::string when, remote, method, target, status;
        fields >> when >> remote >> method >> target >> status;
        EXPECT_EQ(remote + " " + method + " " + status, "127.0.0.1 GET 200") << l;
        targets.insert(target);
    }
    EXPECT_EQ(targets.size(), 20001u);
}

TEST(JsonBodyTest, NestingIsBoundedBeforeParsing) {
    // The object, the array and the inner object make three levels; brackets inside a string don't
    // count.
    EXPECT_EQ(jsonNesting(R"({"a":[1,{"b":"[[[{{{"}]})", 10), 3u);
    // Counting stops one past the limit, so a million brackets give 65 and not their real depth.
    EXPECT_EQ(jsonNesting(std::string(1000000, '['), 64), 65u);
    EXPECT_TRUE(parseJsonBody(std::string(64, '[') + std::string(64, ']')).ok());
    EXPECT_EQ(parseJsonBody(std::string(65, '[') + std::string(65, ']')).status().message(),
              "Invalid data; JSON is nested deeper than 64 levels");
    // With the second argument true, a repeated key is refused in the outermost object alone; an
    // empty message means the text was accepted.
    EXPECT_EQ(parseJsonBody(R"({"a":1,"b":{"a":2,"a":3}})", true).status().message(),
              "");  // only the outer keys
    EXPECT_EQ(parseJsonBody(R"({"a":1,"a":2})", true).status().message(),
              "Invalid data; the key \"a\" is given twice");
    // The byte 0xff can't occur in UTF-8, so the string is not valid JSON.
    EXPECT_EQ(parseJsonBody("\"\xff\"").status().message(),
              "Invalid data; couldn't parse JSON object, array, or value.");
}

// Answers are written by a compact writer of our own; it must say exactly what the JSON
// library says, escapes and replaced bytes included.
TEST(JsonBodyTest, AnswersAreWrittenAsTheLibraryWritesThem) {
    Value nested = Value::object();
    nested["a b"]["\n\"key\""] = Value::array({1, -2, 3.25, 1e300, -0.0, true, nullptr});
    // This is above the signed 64-bit range, so a writer that went through a signed integer would
    // print a negative number.
    nested["big"] = std::numeric_limits<std::uint64_t>::max();
    nested["small"] = std::numeric_limits<std::int64_t>::min();
    nested["empty"] = Value::object();
    nested["none"] = Value::array();
    // The byte 0xff appears in a value and in a key, since both are escaped and both need the
    // replacement.
    const std::vector<Value> cases = {Value(),
                                      Value(true),
                                      Value(42),
                                      Value(0.1),
                                      Value("plain"),
                                      Value("tab\there"),
                                      Value("quote \" and \\ slash"),
                                      Value("caf\xc3\xa9 \xe2\x82\xac"),
                                      Value(std::string("bad \xff byte")),
                                      Value(std::string("del \x7f and \x01")),
                                      Value{{"1", 1}, {"10", 2}, {"2", 3}, {"\xff", "x"}},
                                      nested};
    for (const auto& v : cases) {
        // The replace handler puts U+FFFD in place of invalid bytes, where the library's default
        // would throw. The failure text is dumped with non-ASCII characters escaped, so it stays
        // readable in a terminal.
        EXPECT_EQ(dumpJson(v, false), v.dump(-1, ' ', false, Value::error_handler_t::replace))
            << v.dump(-1, ' ', true, Value::error_handler_t::replace);
        // The pretty form has to match an indent of two spaces.
        EXPECT_EQ(dumpJson(v, true), v.dump(2, ' ', false, Value::error_handler_t::replace));
    }
}

TEST(ActionPagesTest, HtmlEscapesEverythingItShows) {
    // Both kinds of quotes are escaped, so the result also fits inside an attribute. The ampersand
    // of the input becomes &amp; once, and those of the entities produced are not escaped again.
    EXPECT_EQ(htmlEscape(R"(<a href="x">'&'</a>)"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

}  // namespace
}  // namespace quorin
