/*
 * Counts answered requests in memory and writes the counts out as Prometheus text on demand.
 * routeOf sorts a request into one of a fixed set of routes, observe adds its status and duration
 * to that route's counters, and render reads those counters and joins them with the gauges its
 * caller passes and the memory of the process. observe and render share m_routes through relaxed
 * atomics alone, so a scrape taken while requests finish may show a request in one figure and not
 * yet in another.
 */
#include "server/metrics.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace quorin {

namespace {

// Resident and virtual memory of this process in bytes, from /proc/self/statm; zeros where
// it cannot be read.
std::pair<std::uint64_t, std::uint64_t> memoryOfProcess() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pagesVirtual = 0, pagesResident = 0;
    if (!(statm >> pagesVirtual >> pagesResident)) return {0, 0};
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    // statm counts in pages and gives the total size before the resident one, while the result
    // puts resident first. With pages of 4096 bytes, "2000 500" becomes {2048000, 8192000}.
    return {pagesResident * page, pagesVirtual * page};
}

std::string number(double v) {
    char text[32];
    // Seventeen significant digits let any double be read back exactly; the longest such text has
    // 24 characters, so the array has room to spare.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

}  // namespace

ServerMetrics::Route ServerMetrics::routeOf(std::string_view method, std::string_view path,
                                            bool stream) {
    if (path == "/health") return Route::Health;
    if (path == "/__/auth/action") return Route::ActionPage;
    if (path == "/v1/token") return Route::Token;
    if (path.starts_with("/v1/accounts:")) return Route::Accounts;
    if (path.starts_with("/v1/admin:")) return Route::Admin;
    if (path.starts_with("/v1/duels:")) return Route::Duels;
    // The fixed paths and prefixes are tested before this, so the stream flag and the method
    // matter only for paths ending in ".json". There the flag wins over the method: a GET that
    // asks for a stream counts as Stream, not Read.
    if (!path.ends_with(".json")) return Route::Other;
    if (stream) return Route::Stream;
    return method == "GET" || method == "HEAD" ? Route::Read : Route::Write;
}

void ServerMetrics::observe(Route route, int status, std::chrono::microseconds took) {
    PerRoute& r = m_routes[static_cast<int>(route)];
    // A status outside 0 to 599 is counted in slot 0 instead of indexing past the array, and shows
    // up as status="0".
    if (status < 0 || status >= static_cast<int>(r.statuses.size())) status = 0;
    r.statuses[status].fetch_add(1, std::memory_order_relaxed);
    const double seconds = static_cast<double>(took.count()) / 1e6;
    // The index stops at the first bound that isn't below the duration. 3 ms passes 0.0005, 0.001
    // and 0.0025 and stops at index 3, the bound 0.005; a duration equal to a bound belongs to
    // that bound, as "le" demands. Anything over 10 s ends at kBuckets.size(), the additional last
    // slot.
    std::size_t b = 0;
    while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
    r.buckets[b].fetch_add(1, std::memory_order_relaxed);
    // The sum is kept in whole microseconds so that one integer addition is enough; render divides
    // by 1e6 to give seconds.
    r.micros.fetch_add(static_cast<std::uint64_t>(took.count()), std::memory_order_relaxed);
}

std::string ServerMetrics::render(const ServerGauges& g) const {
    std::ostringstream out;
    // The format wants HELP and TYPE once per metric name, ahead of its samples. Metrics with
    // several samples therefore call head once and then write their lines in a loop.
    auto head = [&](const char* name, const char* type, const char* help) {
        out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
    };
    auto gauge = [&](const char* name, double value, const char* help) {
        head(name, "gauge", help);
        out << name << ' ' << number(value) << '\n';
    };

    head("quorin_build_info", "gauge", "The version of this server; always 1.");
    out << "quorin_build_info{version=\"" << g.version << "\"} 1\n";
    gauge("quorin_start_time_seconds", g.startedAtSeconds,
          "When the server started, since the epoch.");

    head("quorin_http_requests_total", "counter", "Requests answered, by route and status.");
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        const PerRoute& r = m_routes[i];
        for (std::size_t s = 0; s < r.statuses.size(); ++s) {
            const std::uint64_t n = r.statuses[s].load(std::memory_order_relaxed);
            // Only statuses that have occurred get a line; otherwise ten routes with 600 slots
            // each would make 6000 lines in every scrape.
            if (n == 0) continue;
            out << "quorin_http_requests_total{route=\"" << kRouteNames[i] << "\",status=\"" << s
                << "\"} " << n << '\n';
        }
    }
    head("quorin_http_request_duration_seconds", "histogram",
         "Time from a request's arrival to its answer (a stream: to its first event), by route.");
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        const PerRoute& r = m_routes[i];
        // There is no separate request counter: the total is the sum of the buckets, and it serves
        // both the +Inf bucket and the count, which the format requires to be equal.
        std::uint64_t total = 0;
        for (const auto& b : r.buckets) total += b.load(std::memory_order_relaxed);
        if (total == 0) continue;
        const std::string route = "route=\"" + std::string(kRouteNames[i]) + "\"";
        std::uint64_t below = 0;
        for (std::size_t b = 0; b < kBuckets.size(); ++b) {
            // Each slot holds just its own range, but the format wants running totals: slots of 2,
            // 3 and 1 are written as 2, 5 and 6.
            below += r.buckets[b].load(std::memory_order_relaxed);
            out << "quorin_http_request_duration_seconds_bucket{" << route << ",le=\""
                << number(kBuckets[b]) << "\"} " << below << '\n';
        }
        out << "quorin_http_request_duration_seconds_bucket{" << route << ",le=\"+Inf\"} " << total
            << '\n';
        out << "quorin_http_request_duration_seconds_sum{" << route << "} "
            << number(static_cast<double>(r.micros.load(std::memory_order_relaxed)) / 1e6) << '\n';
        out << "quorin_http_request_duration_seconds_count{" << route << "} " << total << '\n';
    }

    gauge("quorin_open_connections", g.openConnections,
          "Open client connections, streams included.");
    gauge("quorin_open_streams", static_cast<double>(g.streams), "Open change streams.");
    gauge("quorin_large_requests_in_use", g.largeBodies,
          "Requests with a body over 1 MiB being read or handled.");
    gauge("quorin_large_requests_slots", g.largeBodySlots,
          "How many such requests are taken at once.");
    gauge("quorin_large_reads_in_use", g.largeReads, "Large reads being answered.");
    gauge("quorin_large_reads_slots", g.largeReadSlots,
          "How many large reads are answered at once.");
    gauge("quorin_password_hashing_running", g.hashingRunning,
          "Password hashes and checks running.");
    gauge("quorin_password_hashing_waiting", g.hashingWaiting,
          "Password hashes and checks waiting for a hashing thread.");
    gauge("quorin_password_hashing_capacity", g.hashingCapacity,
          "Password jobs taken at once, running and waiting; past that they are answered 503.");

    head("quorin_store_commits_total", "counter",
         "Transactions the tree's writer committed (one sync each).");
    out << "quorin_store_commits_total " << g.store.commits << '\n';
    head("quorin_store_writes_total", "counter", "Writes those commits held.");
    out << "quorin_store_writes_total " << g.store.writes << '\n';
    head("quorin_store_commit_group_size", "histogram", "Writes per commit.");
    std::uint64_t below = 0;
    for (int i = 0; i < TreeStore::kGroupBuckets; ++i) {
        below += g.store.groups[i];
        // The finite bounds are powers of two: 1, 2, 4 and so on. The last group has no finite
        // bound, so it is added to the running total but appears only in the +Inf line.
        if (i + 1 < TreeStore::kGroupBuckets)
            out << "quorin_store_commit_group_size_bucket{le=\"" << (1u << i) << "\"} " << below
                << '\n';
    }
    out << "quorin_store_commit_group_size_bucket{le=\"+Inf\"} " << below << '\n';
    // The sum of all group sizes is the number of writes and the count is the number of commits,
    // so 12 writes in 4 commits read as a mean group of 3.
    out << "quorin_store_commit_group_size_sum " << g.store.writes << '\n';
    out << "quorin_store_commit_group_size_count " << g.store.commits << '\n';
    gauge("quorin_store_writes_failing", g.store.writesFailing ? 1 : 0,
          "1 while the tree's writes fail (a full disk or another storage failure).");
    gauge("quorin_store_disk_full", g.store.diskFull ? 1 : 0,
          "1 while writes fail for a full disk.");

    // Measured anew at each render rather than passed in through g; where it can't be read, both
    // gauges show 0.
    const auto [resident, virt] = memoryOfProcess();
    gauge("process_resident_memory_bytes", static_cast<double>(resident),
          "Resident memory size in bytes.");
    gauge("process_virtual_memory_bytes", static_cast<double>(virt),
          "Virtual memory size in bytes.");
    return out.str();
}

}  // namespace quorin
