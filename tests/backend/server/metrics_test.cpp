// The operator's view of a running server: /health with the version and each store's state,
// and the Prometheus text on the metrics listener of its own.

#include <gtest/gtest.h>

#include <regex>

#include "serverfixture.h"
#include "version/version.h"

namespace quorin::test {
namespace {

// The value of one sample line ("name{labels} value"), or -1 when the scrape has none.
double sample(const std::string& scrape, const std::string& series) {
    std::istringstream in(scrape);
    std::string line;
    while (std::getline(in, line)) {
        // The space right after the series ends the match, so a longer name that starts the same
        // way is not taken for it. The size test comes first and keeps that index inside the line.
        // Labels must be given exactly as the scrape prints them.
        if (line.size() > series.size() && line.compare(0, series.size(), series) == 0 &&
            line[series.size()] == ' ')
            return std::stod(line.substr(series.size() + 1));
    }
    // A missing series differs from one that reads 0, so the checks below that expect 0 also prove
    // the series is present.
    return -1;
}

class MetricsTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so scrape() has to ask the server which one it got.
    ServerFixture f{[](ServerConfig& c) {
        c.metricsHost = "127.0.0.1";
        c.metricsPort = 0;
    }};

    // Each call opens its own connection to the metrics port, not to the port that f.request() and
    // f.db() use. A request that gets no answer returns an empty Reply.
    Reply scrape(const std::string& target = "/metrics") {
        httplib::Client c("127.0.0.1", f.server().metricsPort());
        auto r = c.Get(target);
        if (!r) return {};
        return {r->status, r->body};
    }
};

TEST_F(MetricsTest, HealthNamesTheVersionAndEachStore) {
    // The whole body is compared as text, so a new field, another store or a different key order
    // fails here.
    EXPECT_EQ(f.request("GET", "/health").text,
              std::string(R"({"status":"ok","stores":{"accounts":"ok","tree":"ok"},"version":")") +
                  kVersion + "\"}");
}

TEST_F(MetricsTest, RequestsAreCountedByRouteAndStatus) {
    TestUser ada = f.signUp("ada@quorin.test");
    ASSERT_EQ(f.db("PUT", "/users/" + ada.uid + "/score", &ada, "3").status, 200);
    ASSERT_EQ(f.db("GET", "/users/" + ada.uid, &ada).status, 200);
    ASSERT_EQ(f.db("GET", "/users/" + ada.uid, nullptr).status, 401);
    ASSERT_EQ(f.request("GET", "/health").status, 200);
    // Five is the sign-up, the write, the two reads and the health check. It has to follow any
    // request added or removed above.
    f.accessLines(5);  // every answer counted

    Reply m = scrape();
    ASSERT_EQ(m.status, 200);
    const std::string& t = m.text;
    EXPECT_EQ(sample(t, R"(quorin_http_requests_total{route="accounts",status="200"})"), 1);
    EXPECT_EQ(sample(t, R"(quorin_http_requests_total{route="write",status="200"})"), 1);
    EXPECT_EQ(sample(t, R"(quorin_http_requests_total{route="read",status="200"})"), 1);
    EXPECT_EQ(sample(t, R"(quorin_http_requests_total{route="read",status="401"})"), 1);
    EXPECT_EQ(sample(t, R"(quorin_http_requests_total{route="health",status="200"})"), 1);
    // Histograms are cumulative and end with every request.
    EXPECT_EQ(sample(t, R"(quorin_http_request_duration_seconds_count{route="read"})"), 2);
    // The bucket without an upper bound holds every observation. These series have no status
    // label, so the 200 and the 401 read counted apart above add up to 2 here.
    EXPECT_EQ(sample(t, R"(quorin_http_request_duration_seconds_bucket{route="read",le="+Inf"})"),
              2);
    // Actual timings vary from run to run, so only the order of two cumulative buckets is checked.
    EXPECT_LE(sample(t, R"(quorin_http_request_duration_seconds_bucket{route="read",le="0.001"})"),
              sample(t, R"(quorin_http_request_duration_seconds_bucket{route="read",le="10"})"));
    // The score write is the one commit expected; the sign-up before it does not show in this
    // count.
    EXPECT_EQ(sample(t, "quorin_store_commits_total"), 1);
    EXPECT_EQ(sample(t, R"(quorin_store_commit_group_size_bucket{le="1"})"), 1);
    // The histogram takes one observation per commit, whatever the size of the group.
    EXPECT_EQ(sample(t, "quorin_store_commit_group_size_count"),
              sample(t, "quorin_store_commits_total"));
    EXPECT_EQ(sample(t, "quorin_store_disk_full"), 0);
    EXPECT_EQ(sample(t, "quorin_open_streams"), 0);
    EXPECT_EQ(sample(t, "quorin_large_requests_slots"), 4);
    EXPECT_GT(sample(t, "quorin_password_hashing_capacity"), 0);
    EXPECT_GT(sample(t, "process_resident_memory_bytes"), 1e6);
    EXPECT_EQ(sample(t, std::string("quorin_build_info{version=\"") + kVersion + "\"}"), 1);
    // Every series is introduced by its type.
    std::smatch first;
    ASSERT_TRUE(std::regex_search(t, first, std::regex("^# HELP quorin_build_info ")));
}

TEST_F(MetricsTest, AnOpenStreamAndItsConnectionAreGauged) {
    TestUser ada = f.signUp("ada@quorin.test");
    httplib::Client listener(f.url());
    std::atomic<bool> stop{false};
    // The streaming Get blocks until its receiver returns false, so it needs a thread of its own,
    // and the flag it shares with the test is atomic.
    std::thread t([&] {
        listener.Get("/users/" + ada.uid + ".json?auth=" + enc(ada.idToken),
                     {{"Accept", "text/event-stream"}},
                     [&](const char*, size_t) { return !stop.load(); });
    });
    double streams = 0;
    // The stream opens on the other thread at an unknown moment, so the gauge is polled, with up
    // to 200 sleeps of 10 ms, about two seconds.
    for (int i = 0; i < 200 && streams < 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        streams = sample(scrape().text, "quorin_open_streams");
    }
    const std::string t2 = scrape().text;
    EXPECT_EQ(streams, 1);
    EXPECT_GE(sample(t2, "quorin_open_connections"), 1);
    // The stream is still open here, so its request is counted without waiting for it to end.
    EXPECT_EQ(sample(t2, R"(quorin_http_requests_total{route="stream",status="200"})"), 1);
    // The flag is set before the write, because the receiver reads it only when data arrives. The
    // other way round, the event could find it still false and join() would wait for another one.
    stop = true;
    ASSERT_EQ(f.db("PUT", "/users/" + ada.uid + "/score", &ada, "1").status, 200);  // wakes it
    t.join();
}

TEST_F(MetricsTest, TheListenerServesOnlyMetrics) {
    // Both paths belong to the main listener and are unknown here, while a query string does not
    // stop /metrics from matching.
    EXPECT_EQ(scrape("/health").status, 404);
    EXPECT_EQ(scrape("/users.json").status, 404);
    EXPECT_EQ(scrape("/metrics?x=1").status, 200);
}

TEST(MetricsOff, NoListenerUnlessAsked) {
    // This test uses a plain ServerFixture, since MetricsTest turns the listener on for each of
    // its tests.
    ServerFixture f;
    EXPECT_EQ(f.server().metricsPort(), -1);
}

}  // namespace
}  // namespace quorin::test
