#include "server/httpserver.h"

#include <sched.h>
#include <strings.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "accounts/accountstore.h"
#include "accounts/mail.h"
#include "accounts/smtp.h"
#include "duels/duelbook.h"
#include "rules/defaultrules.h"
#include "rules/rules.h"
#include "server/accesslog.h"
#include "server/accountnodes.h"
#include "server/accountsapi.h"
#include "server/actionpages.h"
#include "server/backup.h"
#include "server/duelsapi.h"
#include "server/httpfront.h"
#include "server/jobpool.h"
#include "server/metrics.h"
#include "server/moderation.h"
#include "server/secret.h"
#include "server/streams.h"
#include "server/treeapi.h"
#include "store/treestore.h"
#include "version/version.h"

namespace quorin {

namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::mutex g_logMutex;

void serverLog(const std::string& line) {
    std::lock_guard lock(g_logMutex);
    std::cerr << "quorin-server: " << line << std::endl;
}

// The log line of a request that failed outside its route's own handling (short of memory,
// most often): written without building a string, and never throwing.
void logFailure(const HttpRequest& req, const char* what) noexcept {
    try {
        std::lock_guard lock(g_logMutex);
        std::cerr << "quorin-server: " << req.method << ' ' << req.path << " failed: " << what
                  << std::endl;
    } catch (...) {
    }
}

std::optional<std::string> tokenOf(const HttpRequest& req) {
    if (const std::string* h = req.header("Authorization")) {
        if (h->size() > 7 && (h->rfind("Bearer ", 0) == 0 || h->rfind("bearer ", 0) == 0))
            return h->substr(7);
        return std::string();  // present but not a bearer token: refused like a bad one
    }
    if (auto it = req.params.find("auth"); it != req.params.end()) return it->second;
    return std::nullopt;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding; a "%" not followed by two hex digits stays as it is.
std::string decodeUrl(std::string_view s, bool plusIsSpace) {
    if (s.find('%') == std::string_view::npos &&
        (!plusIsSpace || s.find('+') == std::string_view::npos))
        return std::string(s);  // nothing to decode, as most paths
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexDigit(s[i + 1]);
            const int lo = hexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && s[i] == '+' ? ' ' : s[i];
    }
    return out;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The decoded path and query parameters of a request target: the path up to the "?", then
// "&"-separated name=value pairs ("+" a space in them), empty ones skipped, a pair without
// a name dropped. False for a target with a second "?".
bool splitTarget(HttpRequest& req) {
    std::string_view t = req.target;
    const std::size_t q = t.find('?');
    req.path = decodeUrl(t.substr(0, q), false);
    if (q == std::string_view::npos) return true;
    std::string_view query = t.substr(q + 1);
    if (query.find('?') != std::string_view::npos) return false;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        std::string_view pair = trimBlanks(query.substr(0, amp));
        query.remove_prefix(amp == std::string_view::npos ? query.size() : amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        std::string_view name = trimBlanks(pair.substr(0, eq));
        std::string_view value =
            eq == std::string_view::npos ? std::string_view() : trimBlanks(pair.substr(eq + 1));
        if (name.empty()) continue;
        req.params.emplace(decodeUrl(name, true), decodeUrl(value, true));
    }
    return true;
}

std::string defaultErrorText(int status) {
    switch (status) {
        case 400:
            return "Bad request";
        case 404:
            return "Not found";
        case 405:
            return "Method not allowed";
        case 408:
            return "The request took too long";
        case 411:
            return "The request needs a Content-Length";
        case 413:
            return "The request body is too large";
        case 414:
            return "The request address is too long";
        case 431:
            return "The request headers are too large";
        case 501:
            return "The request's transfer coding is not supported";
        case 503:
            return "The server is busy with other large requests; retry shortly";
        case 505:
            return "The HTTP version is not supported";
        default:
            return "HTTP error " + std::to_string(status);
    }
}

Result<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::InvalidArgument("cannot read " + file.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A password kept in a file of its own, without the line break that ends the file.
Result<std::string> readPasswordFile(const std::filesystem::path& file) {
    auto text = readFile(file);
    if (!text.ok()) return text.status();
    std::string password = std::move(text).value();
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();
    return password;
}

// The processors this process may run on (its affinity, as taskset sets it), at least 1.
int processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

struct QuorinServer::Impl {
    ServerConfig config;
    std::string secret;
    std::unique_ptr<Rules> rules;
    // Where the store tells its commits: the change streams once they exist. The store tells
    // them from its own threads (a shared database's log is read on one of its own), so the
    // streams are given to it and taken back under a lock, which the store's observer holds
    // a share of: it outlives the store.
    struct Feed {
        std::mutex mutex;
        ChangeStreams* streams = nullptr;  // guarded by mutex
        void set(ChangeStreams* s) {
            std::lock_guard lock(mutex);
            streams = s;
        }
    };
    std::shared_ptr<Feed> feed = std::make_shared<Feed>();
    std::unique_ptr<TreeStore> store;
    std::shared_ptr<MailSender> mail;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<TreeApi> tree;
    // The change streams; the store's commits go to them (`feed`) once they exist.
    std::unique_ptr<ChangeStreams> streams;
    std::unique_ptr<AccountsApi> accountsApi;
    TrustedProxies proxies;  // whose X-Forwarded-For names the client for the account limits
    std::unique_ptr<ActionPages> pages;
    std::unique_ptr<ModerationApi> moderation;
    std::unique_ptr<DuelBook> duelBook;
    std::unique_ptr<DuelsApi> duels;
    std::unique_ptr<AccessLog> accessLog;
    // Requests that wait for the password hasher, off the event loops; ended after the
    // listener and before what its jobs use. Sign-ins have threads of their own as well
    // (as many as the hasher keeps places for checks), so that sign-ups that take every
    // other waiting thread leave them a way in; a sign-in that finds those taken goes to
    // the others.
    std::unique_ptr<JobPool> waiting;
    std::unique_ptr<JobPool> signingIn;  // null when the hasher keeps no places for checks
    // Requests with a large body (parsed and written off the event loops, so that the small
    // requests of the same loops are not kept waiting meanwhile), as many as --large-requests.
    std::unique_ptr<JobPool> large;
    ServerMetrics metrics;
    const std::chrono::system_clock::time_point startedAt = std::chrono::system_clock::now();
    // The metrics listener (--metrics-listen), or null; served on a thread of its own.
    std::unique_ptr<HttpFront> metricsFront;
    std::thread metricsThread;
    // Scheduled backups (--backup-every), on a thread of their own until the server goes.
    std::thread backups;
    std::mutex backupMutex;
    std::condition_variable backupWake;
    bool backupsEnd = false;  // guarded by backupMutex
    void backupLoop();
    // Writes to the tree when every write is synced: each waits for its commit's sync, so they
    // wait off the event loops (as many as the processors), many at once, and writes that
    // arrive together share a commit. Null when writes are not synced.
    std::unique_ptr<JobPool> writing;
    // The listener, plain or TLS, declared last: destroyed first.
    std::unique_ptr<HttpFront> front;
    int port = 0;
    std::string url;

    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::thread thread;

    ~Impl() {
        if (backups.joinable()) {
            {
                std::lock_guard lock(backupMutex);
                backupsEnd = true;
            }
            backupWake.notify_all();
            backups.join();
        }
        // The listener (and its threads) must end before what it uses, and so must the jobs.
        if (metricsFront) metricsFront->stop();
        if (metricsThread.joinable()) metricsThread.join();
        metricsFront.reset();
        front.reset();
        waiting.reset();
        signingIn.reset();
        large.reset();
        writing.reset();
        feed->set(nullptr);
        streams.reset();
    }
    // Health of the tree's writer as last reported, so that a change is logged once.
    std::mutex healthMutex;
    std::string lastHealth;  // guarded by healthMutex

    ApiAnswer shuttingDown() const {
        ApiAnswer a = ApiAnswer::error(503, "The server is shutting down");
        a.headers.emplace_back("Connection", "close");
        return a;
    }

    ApiAnswer route(const HttpRequest& req);
    // Whether the request hashes or checks a password: then it is answered from the waiting
    // pool, and the event loop goes on with its other connections meanwhile.
    static bool waitsForHashing(const HttpRequest& req);
    // Whether the request writes to the tree (everything but reads, the accounts API and the
    // action pages goes to the database).
    static bool writesTree(const HttpRequest& req);
    ApiAnswer answerLater(HttpRequest& req, std::chrono::steady_clock::time_point started);
    // Hands the request to `first` when one of its threads is free, otherwise to `pool`;
    // answers `busy` when neither takes it, or, without `busy`, answers it on this thread.
    ApiAnswer answerLater(HttpRequest& req, std::chrono::steady_clock::time_point started,
                          JobPool& pool, std::optional<ApiAnswer> busy, JobPool* first = nullptr);
    // The client's address as the account limits count it (see TrustedProxies).
    std::string clientOf(const HttpRequest& req) const {
        std::vector<const std::string*> forwarded;
        for (const auto& [name, value] : req.headers)
            if (name.size() == 15 && strcasecmp(name.c_str(), "X-Forwarded-For") == 0)
                forwarded.push_back(&value);
        return proxies.clientOf(req.remote, forwarded);
    }
    ApiAnswer database(const HttpRequest& req);
    ApiAnswer tokenRefused(const Status& s);
    ApiAnswer stream(const HttpRequest& req);
    // What an ID token proves now, and until when.
    Result<StreamAuth> verifyToken(const std::string& token);
    ApiAnswer answer(const HttpRequest& req);
    // `req` needs only its method, target, path and remote address.
    void logRequest(const HttpRequest& req, int status, std::size_t bytes, const std::string& uid,
                    std::chrono::steady_clock::time_point started);
    ApiAnswer health();
    ServerGauges gauges() const;
    Status bind();
    Status bindMetrics();
};

Status QuorinServer::Impl::bind() {
    // One event loop per processor: more only take turns on the same processors, and the
    // answers that wait their turn longest grow without need (what waits for a password hash,
    // a large body or a synced write waits off the loops).
    int threads = config.threads;
    if (threads <= 0) threads = processors();
    const bool tls = !config.tlsCert.empty();
    HttpFrontOptions o;
    o.host = config.listenHost;
    o.port = config.listenPort;
    o.threads = threads;
    o.maxBody = config.maxBodyBytes;
    o.maxRequestsPerConnection = 100000;
    o.maxLargeBodies = config.largeRequests;
    o.maxConnectionsPerAddress = config.connectionsPerAddress;
    if (tls) {
        o.tlsCert = config.tlsCert.string();
        o.tlsKey = config.tlsKey.string();
    }
    auto f = HttpFront::listen(std::move(o), [this](HttpRequest& req) {
        auto started = std::chrono::steady_clock::now();
        try {
            if (!req.refused && !splitTarget(req)) req.refused = 400;
            if (!req.refused && waitsForHashing(req)) return answerLater(req, started);
            if (!req.refused && req.body.size() >= HttpFrontOptions{}.largeBody && large) {
                ApiAnswer busy = ApiAnswer::error(503,
                                                  "The server is busy with other large "
                                                  "requests; retry shortly");
                busy.headers.emplace_back("Retry-After", "1");
                return answerLater(req, started, *large, std::move(busy));
            }
            if (!req.refused && writing && writesTree(req))
                return answerLater(req, started, *writing, std::nullopt);
            ApiAnswer a = answer(req);
            logRequest(req, a.status, a.body.size(), a.uid, started);
            return a;
        } catch (const std::bad_alloc&) {
            // The front end answers 503 for this; the log says why.
            logFailure(req, "out of memory");
            throw;
        } catch (...) {
            logFailure(req, "unknown exception");
            throw;
        }
    });
    if (!f.ok()) return f.status();
    front = std::move(f).value();
    port = front->port();
    std::string host = config.listenHost.find(':') != std::string::npos
                           ? "[" + config.listenHost + "]"
                           : config.listenHost;
    if (host == "0.0.0.0" || host == "[::]") host = "127.0.0.1";
    url = std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(port);
    return Status::Ok();
}

// The answer to any request the listener has read: a refusal of the listener's own, the
// route's answer, 503 when the request cannot get the memory it needs, or 500 when the route
// throws; an error with no body gets one.
ApiAnswer QuorinServer::Impl::answer(const HttpRequest& req) {
    ApiAnswer a;
    if (req.refused != 0) {
        a = ApiAnswer::error(req.refused, defaultErrorText(req.refused));
        if (req.refused == 503) a.headers.emplace_back("Retry-After", "1");
    } else {
        try {
            a = route(req);
        } catch (const std::bad_alloc&) {
            // Only this request fails: what it held is freed as the exception leaves it.
            logFailure(req, "out of memory");
            a = ApiAnswer::error(503, "The server is out of memory; retry later");
            a.headers.emplace_back("Retry-After", "1");
        } catch (const std::exception& e) {
            serverLog(req.method + " " + req.path + " failed: " + e.what());
            a = ApiAnswer::error(500, "Internal server error");
        } catch (...) {
            serverLog(req.method + " " + req.path + " failed: unknown exception");
            a = ApiAnswer::error(500, "Internal server error");
        }
    }
    if (a.status >= 400 && a.body.empty()) {
        a.body = dumpJson(Value{{"error", defaultErrorText(a.status)}});
        a.contentType = "application/json; charset=utf-8";
    }
    return a;
}

bool QuorinServer::Impl::waitsForHashing(const HttpRequest& req) {
    if (req.method != "POST") return false;
    static const std::set<std::string, std::less<>> kHashing = {
        "/v1/accounts:signUp", "/v1/accounts:signInWithPassword",
        "/v1/accounts:update", "/v1/accounts:resetPassword",
        "/v1/accounts:delete", "/__/auth/action"};
    return kHashing.count(req.path) != 0;
}

ApiAnswer QuorinServer::Impl::answerLater(HttpRequest& req,
                                          std::chrono::steady_clock::time_point started) {
    // Every waiting thread taken means the hasher's queue is full as well.
    ApiAnswer busy = accountError(503, "SERVICE_UNAVAILABLE");
    busy.headers.emplace_back("Retry-After", "1");
    JobPool* first = req.path == "/v1/accounts:signInWithPassword" ? signingIn.get() : nullptr;
    return answerLater(req, started, *waiting, std::move(busy), first);
}

bool QuorinServer::Impl::writesTree(const HttpRequest& req) {
    if (req.method == "GET" || req.method == "HEAD" || req.path == "/__/auth/action") return false;
    if (req.path.starts_with("/v1/duels:")) return true;  // a start and a finish write
    return !(req.method == "POST" && req.path.starts_with("/v1/"));
}

ApiAnswer QuorinServer::Impl::answerLater(HttpRequest& req,
                                          std::chrono::steady_clock::time_point started,
                                          JobPool& pool, std::optional<ApiAnswer> busy,
                                          JobPool* first) {
    HttpResponder respond = req.answerLater();
    std::string body = std::move(req.body);  // handed over, not copied (it may be large)
    HttpRequest job = req;
    job.body = std::move(body);
    job.answerLater = nullptr;
    // Shared by the pools' copies of the job, so that one not taken can still run here.
    auto run = std::make_shared<const std::function<void()>>(
        [this, job = std::move(job), respond, started] {
            try {
                ApiAnswer a = answer(job);
                logRequest(job, a.status, a.body.size(), a.uid, started);
                respond(std::move(a));
            } catch (const std::bad_alloc&) {
                logFailure(job, "out of memory");
                try {
                    ApiAnswer a =
                        ApiAnswer::error(503, "The server is out of memory; retry later");
                    a.headers.emplace_back("Retry-After", "1");
                    respond(std::move(a));
                } catch (...) {
                    // Dropped without an answer, the responder answers 500.
                }
            } catch (...) {
                logFailure(job, "unknown exception");
            }
        });
    auto task = [run] { (*run)(); };
    if (first && first->submit(task)) return ApiAnswer{};
    if (pool.submit(task)) return ApiAnswer{};
    if (!busy) {
        (*run)();
        return ApiAnswer{};
    }
    logRequest(req, busy->status, busy->body.size(), busy->uid, started);
    respond(std::move(*busy));
    return ApiAnswer{};
}

// The route table: the health check, the account action pages, the accounts API, the
// maintainers' actions, the duels and the database, which takes every other path.
ApiAnswer QuorinServer::Impl::route(const HttpRequest& req) {
    const std::string& m = req.method;
    const bool get = m == "GET" || m == "HEAD";
    if (!get && m != "POST" && m != "PUT" && m != "PATCH" && m != "DELETE") {
        return ApiAnswer::error(m == "OPTIONS" ? 404 : 400,
                                defaultErrorText(m == "OPTIONS" ? 404 : 400));
    }
    if (req.path.empty() || req.path[0] != '/') return ApiAnswer::error(404, defaultErrorText(404));
    if (stopping) return shuttingDown();

    if (get && req.path == "/health") return health();
    if (req.path == "/__/auth/action") {
        if (get) return pages->show(req.params);
        if (m == "POST") {
            ApiAnswer a = pages->submit(req.body);
            streams->checkTokensSoon();  // a password reset ends the account's sessions
            return a;
        }
    }
    if (m == "POST") {
        constexpr std::string_view kAccounts = "/v1/accounts:";
        if (req.path.size() > kAccounts.size() &&
            req.path.compare(0, kAccounts.size(), kAccounts) == 0) {
            std::string name = req.path.substr(kAccounts.size());
            if (std::all_of(name.begin(), name.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                })) {
                ApiAnswer a = accountsApi->handle(name, req.body, clientOf(req));
                // A sign-out, a password change, a deletion or a new role may end or change
                // what the tokens of open streams prove.
                if (a.status == 200 && name != "signUp" && name != "signInWithPassword" &&
                    name != "lookup" && name != "sendOobCode")
                    streams->checkTokensSoon();
                return a;
            }
        }
        constexpr std::string_view kAdmin = "/v1/admin:";
        if (req.path.compare(0, kAdmin.size(), kAdmin) == 0) {
            ApiAnswer a = moderation->handle(req.path.substr(kAdmin.size()), req.body);
            if (a.status == 200) streams->checkTokensSoon();  // a disabled account's streams end
            return a;
        }
        constexpr std::string_view kDuels = "/v1/duels:";
        if (req.path.compare(0, kDuels.size(), kDuels) == 0)
            return duels->handle(req.path.substr(kDuels.size()), req.body);
        if (req.path == "/v1/token") {
            const std::string* type = req.header("Content-Type");
            return accountsApi->token(req.body, type ? *type : std::string(), clientOf(req));
        }
    }
    return database(req);
}

// Usable stores: the accounts, the tree for reads and the tree's writer. The answer names a
// full disk or failing writes (never the store's own messages, which go to the log once).
ApiAnswer QuorinServer::Impl::health() {
    Status a = accounts->check();
    Query shallow;
    shallow.shallow = true;
    auto t = store->query(Path{}, shallow);
    Status w = store->writable();
    std::string problem;
    std::string detail;
    if (!a.ok()) {
        problem = "the accounts cannot be read";
        detail = a.message();
    } else if (!t.ok()) {
        problem = "the tree cannot be read";
        detail = t.status().message();
    } else if (!w.ok()) {
        const bool full = w.message().find("disk is full") != std::string::npos;
        problem = full ? "the disk is full: writes fail" : "the tree cannot take writes";
        detail = w.message();
    }
    {
        std::lock_guard lock(healthMutex);
        if (detail != lastHealth) {
            serverLog(detail.empty() ? std::string("health: the stores are usable again")
                                     : "health: " + problem + " (" + detail + ")");
            lastHealth = detail;
        }
    }
    // Each store's state by name, so that a monitor tells which one fails.
    const Value stores{{"accounts", a.ok() ? "ok" : "unreadable"},
                       {"tree", !t.ok()                                             ? "unreadable"
                                : w.ok()                                            ? "ok"
                                : problem.find("disk is full") != std::string::npos ? "disk full"
                                                                                    : "read only"}};
    if (!problem.empty())
        return ApiAnswer::json(Value{{"status", "unavailable"},
                                     {"problem", problem},
                                     {"version", kVersion},
                                     {"stores", stores}},
                               503);
    return ApiAnswer::json(Value{{"status", "ok"}, {"version", kVersion}, {"stores", stores}});
}

Result<StreamAuth> QuorinServer::Impl::verifyToken(const std::string& token) {
    auto claims = accounts->verifyIdToken(token);
    if (!claims.ok()) return claims.status();
    return StreamAuth{
        RuleAuth{claims->uid, claims->email, claims->emailVerified, claims->maintainer},
        claims->expiresAtMs};
}

// The answer to a request whose token could not be verified. A token is refused only when
// the accounts say so: while they cannot be reached (the database is down) the request gets
// 503, so that a client retries instead of signing its user out.
ApiAnswer QuorinServer::Impl::tokenRefused(const Status& s) {
    switch (s.code()) {
        case Status::Code::Internal:
            serverLog("token check: " + s.message());
            return ApiAnswer::error(500, "Internal server error");
        case Status::Code::Unavailable:
        case Status::Code::Cancelled: {
            serverLog("token check: " + s.message());
            ApiAnswer a = ApiAnswer::error(
                503, "The accounts cannot be reached to check the auth token; retry shortly");
            a.headers.emplace_back("Retry-After", "1");
            return a;
        }
        default:
            return ApiAnswer::error(401, "Auth token is invalid or expired");
    }
}

ApiAnswer QuorinServer::Impl::stream(const HttpRequest& req) {
    std::optional<StreamAuth> auth;
    std::string token;
    if (auto t = tokenOf(req)) {
        token = *t;
        auto verified = verifyToken(token);
        if (!verified.ok()) return tokenRefused(verified.status());
        auth = std::move(verified).value();
    }
    ApiAnswer a = streams->open(req, auth, token);
    if (auth) a.uid = auth->auth.uid;
    return a;
}

ApiAnswer QuorinServer::Impl::database(const HttpRequest& req) {
    if (ChangeStreams::wanted(req)) return stream(req);
    // HEAD is a GET whose body the front end leaves out.
    TreeCall call{req.method == "HEAD" ? std::string("GET") : req.method, req.path, req.params,
                  req.body, std::nullopt};
    if (req.method == "GET") call.answerStream = req.answerStream;  // large reads stream out
    call.head = req.method == "HEAD";
    call.client = clientOf(req);
    if (auto token = tokenOf(req)) {
        auto auth = accountsApi->authOf(*token);
        if (!auth.ok()) return tokenRefused(auth.status());
        call.auth = std::move(auth).value();
    }
    ApiAnswer a = tree->handle(call);
    if (call.auth) a.uid = std::move(call.auth->uid);  // the call is done with
    return a;
}

void QuorinServer::Impl::logRequest(const HttpRequest& req, int status, std::size_t bytes,
                                    const std::string& uid,
                                    std::chrono::steady_clock::time_point started) {
    AccessRecord r;
    r.when = std::chrono::system_clock::now();
    r.remote = req.remote;
    // A refused request may have neither method nor target.
    r.method = req.method.empty() ? std::string_view("-") : std::string_view(req.method);
    r.target = !req.target.empty() ? std::string_view(req.target)
               : !req.path.empty() ? std::string_view(req.path)
                                   : std::string_view("-");
    r.status = status;
    r.bytes = status == 204 ? 0 : bytes;
    if (started != std::chrono::steady_clock::time_point{}) {
        r.duration = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
    }
    r.uid = uid;
    metrics.observe(ServerMetrics::routeOf(req.method, req.path, ChangeStreams::wanted(req)),
                    status, r.duration);
    accessLog->write(r);
}

void QuorinServer::Impl::backupLoop() {
    const std::filesystem::path folder =
        config.backupDir.empty() ? config.dataDir / "backups" : config.backupDir;
    std::unique_lock lock(backupMutex);
    while (!backupWake.wait_for(lock, config.backupEvery, [this] { return backupsEnd; })) {
        lock.unlock();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string name = backupFileName(std::chrono::system_clock::now());
        const Status s = writeBackup(config.dataDir, folder / name);
        if (s.ok()) {
            const auto removed = pruneBackups(folder, config.backupKeep);
            serverLog("backup: wrote " + (folder / name).string() +
                      (removed.empty() ? std::string()
                                       : "; removed " + std::to_string(removed.size()) + " older"));
        } else {
            serverLog("backup: failed: " + s.message());
        }
        lock.lock();
    }
}

ServerGauges QuorinServer::Impl::gauges() const {
    ServerGauges g;
    g.version = kVersion;
    g.startedAtSeconds = std::chrono::duration<double>(startedAt.time_since_epoch()).count();
    g.openConnections = front->openConnections();
    g.streams = streams->count();
    g.largeBodies = front->largeBodiesInUse();
    g.largeBodySlots = config.largeRequests;
    g.largeReads = tree->largeReadsInUse();
    g.largeReadSlots = config.largeRequests;
    const auto jobs = accounts->passwordJobs();
    g.hashingRunning = jobs.running;
    g.hashingWaiting = jobs.waiting;
    g.hashingCapacity = accounts->passwordJobsAtOnce();
    g.store = store->stats();
    return g;
}

// The metrics listener: GET /metrics and nothing else, on one thread, with no access log (a
// scrape every few seconds would fill it).
Status QuorinServer::Impl::bindMetrics() {
    HttpFrontOptions o;
    o.host = config.metricsHost;
    o.port = config.metricsPort;
    o.threads = 1;
    o.maxBody = 1024;
    o.maxConnectionsPerAddress = 16;
    auto f = HttpFront::listen(std::move(o), [this](HttpRequest& req) {
        if (req.refused) return ApiAnswer::error(req.refused, defaultErrorText(req.refused));
        const std::string_view target(req.target);
        if (target.substr(0, target.find('?')) != "/metrics")
            return ApiAnswer::error(404, defaultErrorText(404));
        if (req.method != "GET" && req.method != "HEAD")
            return ApiAnswer::error(405, defaultErrorText(405));
        ApiAnswer a;
        a.status = 200;
        a.contentType = "text/plain; version=0.0.4; charset=utf-8";
        a.body = metrics.render(gauges());
        return a;
    });
    if (!f.ok()) return Status::InvalidArgument("--metrics-listen: " + f.status().message());
    metricsFront = std::move(f).value();
    return Status::Ok();
}

QuorinServer::QuorinServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

QuorinServer::~QuorinServer() {
    stop();
    if (m_impl->thread.joinable()) m_impl->thread.join();
}

Result<std::unique_ptr<QuorinServer>> QuorinServer::create(ServerConfig config) {
    if (Status s = validateServerConfig(config); !s.ok()) return s;
    auto impl = std::make_unique<Impl>();
    impl->config = std::move(config);
    ServerConfig& c = impl->config;

    auto secret = loadOrCreateServerSecret(c.dataDir);
    if (!secret.ok()) return secret.status();
    impl->secret = std::move(secret).value();

    std::string rulesText;
    if (c.rulesFile.empty()) {
        rulesText = std::string(defaultRulesText());
    } else {
        auto text = readFile(c.rulesFile);
        if (!text.ok()) return text.status();
        rulesText = std::move(text).value();
    }
    auto rules = Rules::parse(rulesText);
    if (!rules.ok()) {
        return Status::InvalidArgument(
            "the rules " + (c.rulesFile.empty() ? std::string("built in") : c.rulesFile.string()) +
            " do not parse: " + rules.status().message());
    }
    impl->rules = std::make_unique<Rules>(std::move(rules).value());

    std::function<std::int64_t()> clock = c.clock ? c.clock : std::function<std::int64_t()>(nowMs);
    TreeStore::Options storeOptions;
    storeOptions.indexes = impl->rules->indexes();
    storeOptions.clock = clock;
    storeOptions.synchronousFull = c.syncEveryWrite;
    storeOptions.accountNodes = quotaAccountNodes();
    storeOptions.committed = [feed = impl->feed](CommittedWrite&& w) {
        std::lock_guard lock(feed->mutex);
        if (feed->streams) feed->streams->committed(std::move(w));
    };
    std::string postgresPassword;
    if (!c.postgresPasswordFile.empty()) {
        auto password = readPasswordFile(c.postgresPasswordFile);
        if (!password.ok()) return password.status();
        postgresPassword = std::move(password).value();
    }
    const std::filesystem::path treeFile = c.dataDir / "tree.db";
    Result<std::unique_ptr<TreeStore>> store = Status::Internal("no tree store");
    if (c.postgres.empty()) {
        store = TreeStore::open(treeFile.string(), std::move(storeOptions));
    } else {
        // A tree left in the data folder would be hidden by the database's, as if lost.
        std::error_code ec;
        if (std::filesystem::exists(treeFile, ec))
            return Status::FailedPrecondition(
                "with --postgres the tree lives in the database, but " + treeFile.string() +
                " holds a tree of its own: move its data there first (quorin-admin migrate "
                "--from " +
                c.dataDir.string() + " --to URL, with this server stopped) and move the file away");
        store = TreeStore::openPostgres(c.postgres, postgresPassword, std::move(storeOptions));
    }
    if (!store.ok()) return store.status();
    impl->store = std::move(store).value();

    if (Status s = impl->bind(); !s.ok()) return s;
    if (c.publicUrl.empty()) c.publicUrl = impl->url;

    if (!c.smtpHost.empty()) {
        SmtpOptions smtp;
        smtp.host = c.smtpHost;
        smtp.port = c.smtpPort;
        smtp.security =
            c.smtpPlain ? SmtpOptions::Security::Plain : SmtpOptions::Security::StartTls;
        smtp.username = c.smtpUser;
        if (!c.smtpPasswordFile.empty()) {
            auto password = readPasswordFile(c.smtpPasswordFile);
            if (!password.ok()) return password.status();
            smtp.password = std::move(password).value();
        }
        impl->mail = std::make_shared<SmtpRelayMailSender>(std::move(smtp));
    } else {
        impl->mail =
            std::make_shared<OutboxMailSender>(c.outbox.empty() ? c.dataDir / "outbox" : c.outbox);
    }
    AccountStoreOptions accountOptions;
    accountOptions.file = c.dataDir / "accounts.db";
    if (!c.postgres.empty()) {
        accountOptions.postgres = c.postgres;
        accountOptions.postgresPassword = postgresPassword;
    }
    accountOptions.mail = impl->mail;
    accountOptions.serverUrl = c.publicUrl;
    accountOptions.mailFromAddress = c.mailFrom;
    accountOptions.maintainerEmails = c.maintainers;
    accountOptions.clock = clock;
    if (c.idTokenLifetime.count() > 0) accountOptions.idTokenLifetime = c.idTokenLifetime;
    if (c.passwordOpsLimit) accountOptions.opsLimit = c.passwordOpsLimit;
    if (c.passwordMemLimit) accountOptions.memLimit = c.passwordMemLimit;
    accountOptions.hashThreads = c.hashThreads;
    accountOptions.hashQueueLength = c.hashQueue;
    impl->proxies = TrustedProxies(c.trustedProxies);
    auto accounts = AccountStore::open(std::move(accountOptions));
    if (!accounts.ok()) return accounts.status();
    impl->accounts = std::move(accounts).value();

    if (c.accessLogSink) {
        impl->accessLog = std::make_unique<AccessLog>(c.accessLogSink);
    } else {
        auto log = AccessLog::open(c.accessLog);
        if (!log.ok()) return log.status();
        impl->accessLog = std::move(log).value();
    }

    impl->tree =
        std::make_unique<TreeApi>(*impl->store, *impl->rules, clock, serverLog, c.largeRequests);
    impl->tree->setWriteBounds(
        {c.quotaBytes, c.scoreGainsPerMinute, c.scoreGainsPerDay, c.jobPostsPerDay});
    impl->accountsApi =
        std::make_unique<AccountsApi>(*impl->accounts, c.accountCallsPerMinute, serverLog);
    impl->accountsApi->setTree(impl->store.get());  // a deleted account's records go with it
    ChangeStreams::Options streamOptions;
    streamOptions.keepAlive = c.streamKeepAlive;
    streamOptions.tokenCheck = c.streamTokenCheck;
    streamOptions.clock = clock;
    streamOptions.verify = [impl = impl.get()](const std::string& token) {
        return impl->verifyToken(token);
    };
    streamOptions.errorLog = serverLog;
    streamOptions.perAccount = static_cast<std::size_t>(c.streamsPerAccount);
    streamOptions.total = static_cast<std::size_t>(c.maxStreams);
    if (c.maxStreams <= 0) {
        // Streams hold a descriptor each: they may take what the limit leaves after the
        // server's own files and room for requests (a tenth, at least 1,024).
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            const long total = static_cast<long>(limit.rlim_cur);
            const long reserve = 64 + 8L * std::max(1, impl->config.threads) +
                                 std::max(1024L, total / 10);
            streamOptions.total = static_cast<std::size_t>(std::max(1L, total - reserve));
        }
    }
    impl->streams = std::make_unique<ChangeStreams>(*impl->store, *impl->rules, *impl->tree,
                                                    std::move(streamOptions));
    impl->feed->set(impl->streams.get());
    impl->pages = std::make_unique<ActionPages>(*impl->accounts, impl->secret, clock);
    impl->moderation = std::make_unique<ModerationApi>(*impl->accounts, *impl->accountsApi,
                                                       *impl->store, serverLog);
    impl->duelBook = std::make_unique<DuelBook>(*impl->store, DuelLimits{c.duelsPerPairPerDay}, clock);
    impl->duels = std::make_unique<DuelsApi>(*impl->accounts, *impl->duelBook);
    {
        const int checks = impl->accounts->passwordChecksReserved();
        impl->waiting = std::make_unique<JobPool>(impl->accounts->passwordJobsAtOnce() - checks);
        if (checks > 0) impl->signingIn = std::make_unique<JobPool>(checks);
    }
    impl->large = std::make_unique<JobPool>(c.largeRequests > 0 ? c.largeRequests : 4);
    if (!c.metricsHost.empty()) {
        if (Status s = impl->bindMetrics(); !s.ok()) return s;
    }
    if (c.backupEvery.count() > 0)
        impl->backups = std::thread([i = impl.get()] { i->backupLoop(); });
    if (c.syncEveryWrite) impl->writing = std::make_unique<JobPool>(std::max(32, 4 * processors()));

    serverLog(
        "listening on " + impl->url + "; data in " + c.dataDir.string() +
        (c.postgres.empty() ? "" : " (the tree and the accounts in PostgreSQL)") + "; rules " +
        (c.rulesFile.empty() ? std::string("built in") : c.rulesFile.string()) + "; mail " +
        (c.smtpHost.empty()
             ? "to the outbox " + (c.outbox.empty() ? c.dataDir / "outbox" : c.outbox).string()
             : "through " + c.smtpHost + ":" + std::to_string(c.smtpPort)) +
        (c.maintainers.empty() ? ""
                               : "; " + std::to_string(c.maintainers.size()) + " maintainer(s)") +
        (impl->metricsFront
             ? "; metrics on " + c.metricsHost + ":" + std::to_string(impl->metricsFront->port())
             : std::string()));
    return std::unique_ptr<QuorinServer>(new QuorinServer(std::move(impl)));
}

int QuorinServer::port() const {
    return m_impl->port;
}
int QuorinServer::metricsPort() const {
    return m_impl->metricsFront ? m_impl->metricsFront->port() : -1;
}
std::string QuorinServer::url() const {
    return m_impl->url;
}
const ServerConfig& QuorinServer::config() const {
    return m_impl->config;
}

Status QuorinServer::run() {
    m_impl->running = true;
    if (m_impl->stopping) {
        m_impl->running = false;
        return Status::Ok();
    }
    if (m_impl->metricsFront)
        m_impl->metricsThread = std::thread([f = m_impl->metricsFront.get()] { f->run(); });
    m_impl->front->run();
    if (m_impl->metricsFront) m_impl->metricsFront->stop();
    if (m_impl->metricsThread.joinable()) m_impl->metricsThread.join();
    m_impl->running = false;
    return Status::Ok();
}

void QuorinServer::start() {
    m_impl->thread = std::thread([this] {
        Status s = run();
        if (!s.ok()) serverLog(s.message());
    });
}

Status QuorinServer::reload() {
    Status log = m_impl->accessLog->reopen();
    if (!log.ok()) serverLog(log.message() + "; lines go on to the old file");
    Status tls = m_impl->front->reloadTls();
    if (!tls.ok()) serverLog(tls.message() + "; the certificate in use stays");
    const ServerConfig& c = m_impl->config;
    const bool logFile = !c.accessLogSink && c.accessLog != "-" && c.accessLog != "off";
    if (log.ok() && tls.ok())
        serverLog(std::string("reloaded: ") +
                  (logFile ? "the access log reopened" : "the access log needs no reopening") +
                  (c.tlsCert.empty() ? "" : ", the TLS certificate loaded again"));
    return log.ok() ? tls : log;
}

void QuorinServer::stop() {
    if (m_impl->stopping.exchange(true)) return;
    m_impl->front->stop();
    if (m_impl->metricsFront) m_impl->metricsFront->stop();
}

}  // namespace quorin
