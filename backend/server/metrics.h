#pragma once
// ServerMetrics counts what quorin-server answers, for an operator's monitoring: requests by
// route and status and their latency as histograms, and renders them with the server's
// gauges (connections, streams, large-request slots, the hashing pool, the store's commits,
// memory) in the Prometheus text format, version 0.0.4. Counting takes a few relaxed atomic
// additions and no lock; any thread may count and render at once.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/treestore.h"

namespace quorin {

// What the rest of the server reports at the moment of a scrape.
struct ServerGauges {
    std::string version;
    int openConnections = 0;
    std::size_t streams = 0;
    int largeBodies = 0;  // requests with a large body being read or handled
    int largeBodySlots = 0;
    int largeReads = 0;  // large reads being answered
    int largeReadSlots = 0;
    int hashingRunning = 0;
    int hashingWaiting = 0;
    int hashingCapacity = 0;
    TreeStore::Stats store;
    double startedAtSeconds = 0;  // since the epoch
};

class ServerMetrics {
public:
    // The routes requests are counted by: a handful of fixed names, so that no request can
    // make a new series.
    enum class Route {
        Health,
        Read,
        Write,
        Stream,
        Accounts,
        Token,
        ActionPage,
        Admin,
        Duels,
        Other,
        Count
    };
    static constexpr std::array<std::string_view, static_cast<int>(Route::Count)> kRouteNames{
        "health", "read", "write", "stream", "accounts", "token", "action_page", "admin", "duels",
        "other"};
    // The route of a request from its method and decoded path; `stream` when it asks for
    // server-sent events.
    static Route routeOf(std::string_view method, std::string_view path, bool stream);

    // Upper bounds of the latency buckets, in seconds (+Inf follows).
    static constexpr std::array<double, 14> kBuckets{
        0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};

    void observe(Route route, int status, std::chrono::microseconds took);
    std::string render(const ServerGauges& gauges) const;

private:
    struct PerRoute {
        std::array<std::atomic<std::uint64_t>, 600> statuses{};  // by HTTP status
        std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> buckets{};
        std::atomic<std::uint64_t> micros{0};
    };
    std::array<PerRoute, static_cast<int>(Route::Count)> m_routes;
};

}  // namespace quorin
