// The in-process halves of the server benchmark, and the contended counter over HTTP. run.sh
// starts a real quorin-server and calls this program for what wrk cannot do:
//
//   server_bench store-writes DIR THREADS SECONDS put|patch [alone]
//       the tree store's own write rate, in-process, with the server's indexes and sync
//       setting: THREADS threads write small values for SECONDS, the same paths and values
//       that run.sh's wrk scripts send (PUT: one small script record at one of 1,000 keys
//       per thread; PATCH: two leaves of one of those records). Prints "writes/s <rate>".
//       With "alone", every write commits and syncs on its own instead of sharing a commit
//       with the writes that arrive beside it.
//   server_bench sqlite-group DIR THREADS SECONDS
//       the peer of store-writes put: plain SQLite on a file of its own, with the store's
//       journal and sync settings (WAL, synchronous FULL), THREADS threads upserting the same
//       two leaves per write (one row each, keyed by path) and sharing commits as the store
//       does: the first writer to find no commit under way commits every write waiting, in
//       one transaction and one sync. Prints "writes/s <rate>" and "writes <n>".
//   server_bench store-increments DIR THREADS COUNT
//       THREADS threads each raise one counter COUNT times with the server increment.
//   server_bench http-increments URL TOKEN PATH CONNECTIONS COUNT
//       CONNECTIONS keep-alive connections each PUT {".sv":{"increment":1}} at PATH COUNT
//       times; afterwards the counter must have grown by exactly the acknowledged steps.
//
// The increment modes print "increments/s <rate>" and "acknowledged <n> final <value>" and
// exit 1 when the counter and the acknowledged steps disagree.

#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "rules/defaultrules.h"
#include "rules/rules.h"
#include "store/treestore.h"

namespace {

using quorin::Path;
using quorin::TreeStore;
using quorin::Value;
using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "server_bench: %s\n", what.c_str());
    std::exit(2);
}

int number(const char* text) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n <= 0) die(std::string("not a positive number: ") + text);
    return static_cast<int>(n);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A store as quorin-server opens it: the project rules' indexes, every commit synced, each
// account's bytes counted (without them when QUORIN_BENCH_UNCOUNTED is set, for comparison).
std::unique_ptr<TreeStore> openStore(const std::filesystem::path& dir, bool shareCommits = true) {
    auto rules = quorin::Rules::parse(std::string(quorin::defaultRulesText()));
    if (!rules.ok()) die("the built-in rules do not parse: " + rules.status().message());
    TreeStore::Options options;
    options.indexes = rules->indexes();
    options.synchronousFull = true;
    options.shareCommits = shareCommits;
    if (!std::getenv("QUORIN_BENCH_UNCOUNTED"))
        options.accountNodes = {"users", "avatars", "scripts", "messages", "likes"};
    std::filesystem::create_directories(dir);
    auto store = TreeStore::open((dir / "tree.db").string(), std::move(options));
    if (!store.ok()) die(store.status().message());
    return std::move(store).value();
}

// Thread t's n-th write goes to one of its 1,000 script records, as run.sh's wrk scripts do.
std::string scriptKey(int t, long n) {
    return "/scripts/bench/smallData/Bench/t" + std::to_string(t + 1) + "k" +
           std::to_string(n % 1000);
}

// Runs `threads` threads making writes (write(t, n): thread t's n-th) for `seconds`; prints
// "writes/s <rate>" and "writes <n>", and fails when a write failed.
int runWriters(int threads, int seconds, const std::function<bool(int, long)>& write) {
    std::atomic<long> done{0}, failed{0};
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (long n = 1; Clock::now() < deadline; ++n) ++(write(t, n) ? done : failed);
        });
    }
    for (auto& w : workers) w.join();
    const double elapsed = secondsSince(start);
    if (failed) die(std::to_string(failed.load()) + " writes failed");
    std::printf("writes/s %.0f\n", static_cast<double>(done) / elapsed);
    std::printf("writes %ld\n", done.load());
    return 0;
}

int storeWrites(const std::filesystem::path& dir, int threads, int seconds, const std::string& kind,
                bool shareCommits) {
    if (kind != "put" && kind != "patch") die("the write kind is put or patch");
    auto store = openStore(dir, shareCommits);
    return runWriters(threads, seconds, [&](int t, long n) {
        const std::string key = scriptKey(t, n);
        return (kind == "put" ? store->set(Path::parse(key), Value{{"type", "Bench"}, {"clicks", n}})
                              : store->update({{key + "/type", "Bench"}, {key + "/clicks", n}}))
            .ok();
    });
}

// Plain SQLite sharing commits between the writes that arrive together (see the usage).
int sqliteGroup(const std::filesystem::path& dir, int threads, int seconds) {
    std::filesystem::create_directories(dir);
    sqlite3* db = nullptr;
    if (sqlite3_open((dir / "peer.db").c_str(), &db) != SQLITE_OK) die("cannot open the peer");
    auto exec = [&](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            die(std::string("peer: ") + sqlite3_errmsg(db));
    };
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE leaf(path BLOB PRIMARY KEY, v) WITHOUT ROWID");
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO leaf(path, v) VALUES(?1, ?2) "
                           "ON CONFLICT(path) DO UPDATE SET v = excluded.v",
                           -1, &upsert, nullptr) != SQLITE_OK)
        die(std::string("peer: ") + sqlite3_errmsg(db));
    struct Write {
        std::string type, clicks;
        long n = 0;
        bool done = false;
    };
    std::mutex m;
    std::condition_variable cv;
    std::deque<Write*> waiting;
    bool committing = false;
    auto put = [&](const std::string& path, auto bind) {
        sqlite3_reset(upsert);
        sqlite3_bind_blob(upsert, 1, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
        bind();
        if (sqlite3_step(upsert) != SQLITE_DONE) die(std::string("peer: ") + sqlite3_errmsg(db));
    };
    auto commit = [&](std::vector<Write*>& group) {
        exec("BEGIN IMMEDIATE");
        for (Write* w : group) {
            put(w->type, [&] { sqlite3_bind_text(upsert, 2, "Bench", 5, SQLITE_STATIC); });
            put(w->clicks, [&] { sqlite3_bind_int64(upsert, 2, w->n); });
        }
        exec("COMMIT");
    };
    const int status = runWriters(threads, seconds, [&](int t, long n) {
        Write me;
        const std::string key = scriptKey(t, n);
        me.type = key + "/type";
        me.clicks = key + "/clicks";
        me.n = n;
        std::unique_lock lock(m);
        waiting.push_back(&me);
        cv.wait(lock, [&] { return me.done || !committing; });
        while (!me.done) {
            committing = true;
            std::vector<Write*> group(waiting.begin(), waiting.end());
            waiting.clear();
            lock.unlock();
            commit(group);
            lock.lock();
            for (Write* w : group) w->done = true;
            committing = false;
            cv.notify_all();
        }
        return true;
    });
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    return status;
}

int report(long acknowledged, const Value& before, const Value& after, double elapsed) {
    const long grown =
        after.is_number() ? after.get<long>() - (before.is_number() ? before.get<long>() : 0) : -1;
    std::printf("increments/s %.0f\n", static_cast<double>(acknowledged) / elapsed);
    std::printf("acknowledged %ld final %s grown %ld\n", acknowledged, after.dump().c_str(), grown);
    if (grown != acknowledged) {
        std::fprintf(
            stderr, "server_bench: the counter grew by %ld, but %ld increments were acknowledged\n",
            grown, acknowledged);
        return 1;
    }
    return 0;
}

int storeIncrements(const std::filesystem::path& dir, int threads, int count) {
    auto store = openStore(dir);
    const Path counter = Path::parse("/general/jobsClicked");
    auto before = store->get(counter);
    if (!before.ok()) die(before.status().message());
    std::atomic<long> acknowledged{0};
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < count; ++i) {
                if (store->set(counter, quorin::serverIncrement(1)).ok()) ++acknowledged;
            }
        });
    }
    for (auto& w : workers) w.join();
    const double elapsed = secondsSince(start);
    auto after = store->get(counter);
    if (!after.ok()) die(after.status().message());
    return report(acknowledged, before.value(), after.value(), elapsed);
}

Value httpValue(const std::string& url, const httplib::Headers& headers, const std::string& path) {
    httplib::Client client(url);
    auto res = client.Get(path.c_str(), headers);
    if (!res || res->status != 200) die("cannot read " + path);
    return Value::parse(res->body);
}

int httpIncrements(const std::string& url, const std::string& token, const std::string& path,
                   int connections, int count) {
    const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    const Value before = httpValue(url, headers, path);
    const std::string body = quorin::serverIncrement(1).dump();
    std::atomic<long> acknowledged{0}, refused{0};
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int c = 0; c < connections; ++c) {
        workers.emplace_back([&] {
            httplib::Client client(url);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);  // the body follows the headers in a write of its own
            for (int i = 0; i < count; ++i) {
                auto res = client.Put(path.c_str(), headers, body, "application/json");
                ++(res && res->status == 200 ? acknowledged : refused);
            }
        });
    }
    for (auto& w : workers) w.join();
    const double elapsed = secondsSince(start);
    if (refused) std::printf("refused or failed %ld\n", refused.load());
    return report(acknowledged, before, httpValue(url, headers, path), elapsed);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if ((a.size() == 5 || (a.size() == 6 && a[5] == "alone")) && a[0] == "store-writes")
        return storeWrites(a[1], number(argv[3]), number(argv[4]), a[4], a.size() == 5);
    if (a.size() == 4 && a[0] == "sqlite-group")
        return sqliteGroup(a[1], number(argv[3]), number(argv[4]));
    if (a.size() == 4 && a[0] == "store-increments")
        return storeIncrements(a[1], number(argv[3]), number(argv[4]));
    if (a.size() == 6 && a[0] == "http-increments") {
        return httpIncrements(a[1], a[2], a[3], number(argv[5]), number(argv[6]));
    }
    std::fprintf(stderr,
                 "usage: server_bench store-writes DIR THREADS SECONDS put|patch [alone]\n"
                 "       server_bench sqlite-group DIR THREADS SECONDS\n"
                 "       server_bench store-increments DIR THREADS COUNT\n"
                 "       server_bench http-increments URL TOKEN PATH CONNECTIONS COUNT\n");
    return 2;
}
