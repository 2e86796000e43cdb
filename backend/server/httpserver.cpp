#include "server/httpserver.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "accounts/accountstore.h"
#include "accounts/mail.h"
#include "accounts/smtp.h"
#include "rules/defaultrules.h"
#include "rules/rules.h"
#include "server/accesslog.h"
#include "server/accountsapi.h"
#include "server/actionpages.h"
#include "server/httpfront.h"
#include "server/secret.h"
#include "server/treeapi.h"
#include "store/treestore.h"

namespace quorin {

namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the access log learns from a handler on the same request thread.
thread_local std::string t_uid;
thread_local std::chrono::steady_clock::time_point t_started;

std::mutex g_logMutex;

void serverLog(const std::string& line) {
    std::lock_guard lock(g_logMutex);
    std::cerr << "quorin-server: " << line << std::endl;
}

void sendAnswer(const ApiAnswer& a, httplib::Response& res) {
    res.status = a.status;
    for (const auto& [k, v] : a.headers) res.set_header(k, v);
    if (a.status != 204) res.set_content(a.body, a.contentType);
    t_uid = a.uid;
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

// The path and query parameters of a request target, decoded as the TLS listener's HTTP
// library decodes them, so that both listeners hand the handlers the same request.
bool splitTarget(HttpRequest& req) {
    int count = 0;
    httplib::detail::split(req.target.data(), req.target.data() + req.target.size(), '?',
                           [&](const char* b, const char* e) {
                               if (count == 0)
                                   req.path = httplib::detail::decode_url(std::string(b, e), false);
                               if (count == 1)
                                   httplib::detail::parse_query_text(std::string(b, e), req.params);
                               ++count;
                           });
    return count <= 2;
}

HttpRequest requestOf(const httplib::Request& r) {
    HttpRequest req;
    req.method = r.method;
    req.target = r.target;
    req.version = r.version;
    req.path = r.path;
    req.params = r.params;
    req.headers.assign(r.headers.begin(), r.headers.end());
    req.body = r.body;
    req.remote = r.remote_addr;
    return req;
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

}  // namespace

struct QuorinServer::Impl {
    ServerConfig config;
    std::string secret;
    std::unique_ptr<Rules> rules;
    std::unique_ptr<TreeStore> store;
    std::shared_ptr<MailSender> mail;
    std::unique_ptr<AccountStore> accounts;
    std::unique_ptr<TreeApi> tree;
    std::unique_ptr<AccountsApi> accountsApi;
    std::unique_ptr<ActionPages> pages;
    std::unique_ptr<AccessLog> accessLog;
    // One of the two listeners, declared last: destroyed first. Plain HTTP has a front end of
    // its own; TLS goes through the HTTP library.
    std::unique_ptr<HttpFront> front;
    std::unique_ptr<httplib::Server> http;
    int port = 0;
    std::string url;

    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::thread thread;

    ~Impl() {
        // The listeners (and their threads) must end before what they use.
        http.reset();
        front.reset();
    }

    ApiAnswer shuttingDown() const {
        ApiAnswer a = ApiAnswer::error(503, "The server is shutting down");
        a.headers.emplace_back("Connection", "close");
        return a;
    }

    ApiAnswer route(const HttpRequest& req);
    ApiAnswer database(const HttpRequest& req);
    ApiAnswer answer(const HttpRequest& req);
    // `req` needs only its method, target, path and remote address.
    void logRequest(const HttpRequest& req, int status, std::size_t bytes, const std::string& uid,
                    std::chrono::steady_clock::time_point started);
    void tlsRoutes();
    Status bind();
};

Status QuorinServer::Impl::bind() {
    int threads = config.threads;
    if (threads <= 0)
        threads = std::max(32, 4 * static_cast<int>(std::thread::hardware_concurrency()));
    const bool tls = !config.tlsCert.empty();
    if (tls) {
        auto s =
            std::make_unique<httplib::SSLServer>(config.tlsCert.c_str(), config.tlsKey.c_str());
        if (!s->is_valid()) {
            return Status::InvalidArgument("cannot load the TLS certificate " +
                                           config.tlsCert.string() + " and key " +
                                           config.tlsKey.string());
        }
        http = std::move(s);
        http->new_task_queue = [threads] {
            return new httplib::ThreadPool(static_cast<std::size_t>(threads));
        };
        http->set_payload_max_length(config.maxBodyBytes);
        http->set_keep_alive_max_count(100000);
        http->set_keep_alive_timeout(2);
        http->set_read_timeout(30, 0);
        http->set_write_timeout(30, 0);
        http->set_tcp_nodelay(true);
        if (config.listenPort == 0) {
            port = http->bind_to_any_port(config.listenHost);
            if (port <= 0) return Status::Unavailable("cannot listen on " + config.listenHost);
        } else {
            if (!http->bind_to_port(config.listenHost, config.listenPort)) {
                return Status::Unavailable("cannot listen on " + config.listenHost + ":" +
                                           std::to_string(config.listenPort));
            }
            port = config.listenPort;
        }
    } else {
        HttpFrontOptions o;
        o.host = config.listenHost;
        o.port = config.listenPort;
        o.threads = threads;
        o.maxBody = config.maxBodyBytes;
        o.maxRequestsPerConnection = 100000;
        auto f = HttpFront::listen(std::move(o), [this](HttpRequest& req) {
            auto started = std::chrono::steady_clock::now();
            if (!req.refused && !splitTarget(req)) req.refused = 400;
            ApiAnswer a = answer(req);
            logRequest(req, a.status, a.body.size(), a.uid, started);
            return a;
        });
        if (!f.ok()) return f.status();
        front = std::move(f).value();
        port = front->port();
    }
    std::string host = config.listenHost.find(':') != std::string::npos
                           ? "[" + config.listenHost + "]"
                           : config.listenHost;
    if (host == "0.0.0.0" || host == "[::]") host = "127.0.0.1";
    url = std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(port);
    return Status::Ok();
}

// The answer to any request either listener has read: a refusal of the listener's own, the
// route's answer, or 500 when the route throws; an error with no body gets one.
ApiAnswer QuorinServer::Impl::answer(const HttpRequest& req) {
    ApiAnswer a;
    if (req.refused != 0) {
        a = ApiAnswer::error(req.refused, defaultErrorText(req.refused));
    } else {
        try {
            a = route(req);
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

// The route table: the health check, the account action pages, the accounts API and the
// database, which takes every other path.
ApiAnswer QuorinServer::Impl::route(const HttpRequest& req) {
    const std::string& m = req.method;
    const bool get = m == "GET" || m == "HEAD";
    if (!get && m != "POST" && m != "PUT" && m != "PATCH" && m != "DELETE") {
        return ApiAnswer::error(m == "OPTIONS" ? 404 : 400,
                                defaultErrorText(m == "OPTIONS" ? 404 : 400));
    }
    if (req.path.empty() || req.path[0] != '/') return ApiAnswer::error(404, defaultErrorText(404));
    if (stopping) return shuttingDown();

    if (get && req.path == "/health") {
        Status a = accounts->check();
        Query shallow;
        shallow.shallow = true;
        auto t = store->query(Path{}, shallow);
        if (!a.ok() || !t.ok()) {
            serverLog("health: " + (a.ok() ? t.status().message() : a.message()));
            return ApiAnswer::json(Value{{"status", "unavailable"}}, 503);
        }
        return ApiAnswer::json(Value{{"status", "ok"}});
    }
    if (req.path == "/__/auth/action") {
        if (get) return pages->show(req.params);
        if (m == "POST") return pages->submit(req.body);
    }
    if (m == "POST") {
        constexpr std::string_view kAccounts = "/v1/accounts:";
        if (req.path.size() > kAccounts.size() &&
            req.path.compare(0, kAccounts.size(), kAccounts) == 0) {
            std::string name = req.path.substr(kAccounts.size());
            if (std::all_of(name.begin(), name.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                })) {
                return accountsApi->handle(name, req.body, req.remote);
            }
        }
        if (req.path == "/v1/token") {
            const std::string* type = req.header("Content-Type");
            return accountsApi->token(req.body, type ? *type : std::string(), req.remote);
        }
    }
    return database(req);
}

ApiAnswer QuorinServer::Impl::database(const HttpRequest& req) {
    TreeCall call{req.method, req.path, req.params, req.body, std::nullopt};
    if (auto token = tokenOf(req)) {
        auto auth = accountsApi->authOf(*token);
        if (!auth.ok()) {
            if (auth.status().code() == Status::Code::Internal) {
                serverLog("token check: " + auth.status().message());
                return ApiAnswer::error(500, "Internal server error");
            }
            return ApiAnswer::error(401, "Auth token is invalid or expired");
        }
        call.auth = std::move(auth).value();
    }
    ApiAnswer a = tree->handle(call);
    if (call.auth) a.uid = call.auth->uid;
    return a;
}

void QuorinServer::Impl::logRequest(const HttpRequest& req, int status, std::size_t bytes,
                                    const std::string& uid,
                                    std::chrono::steady_clock::time_point started) {
    AccessRecord r;
    r.when = std::chrono::system_clock::now();
    r.remote = req.remote;
    r.method = req.method.empty() ? "-" : req.method;  // a refused request may have neither
    r.target = !req.target.empty() ? req.target : !req.path.empty() ? req.path : "-";
    r.status = status;
    r.bytes = status == 204 ? 0 : bytes;
    if (started != std::chrono::steady_clock::time_point{}) {
        r.duration = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
    }
    r.uid = uid;
    accessLog->write(r);
}

// The TLS listener: the HTTP library reads the request, the route table answers it. What the
// library refuses itself (a bad request line, an over-large body) gets the same error body.
void QuorinServer::Impl::tlsRoutes() {
    httplib::Server& s = *http;

    s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_started = std::chrono::steady_clock::now();
        t_uid.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        HttpRequest head;  // what the line shows, without copying the body
        head.method = req.method;
        head.target = req.target;
        head.path = req.path;
        head.remote = req.remote_addr;
        logRequest(head, res.status, res.body.size(), t_uid, t_started);
        t_started = {};
        t_uid.clear();
    });

    s.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (res.body.empty() && res.status >= 400) {
                res.set_content(dumpJson(Value{{"error", defaultErrorText(res.status)}}),
                                "application/json; charset=utf-8");
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }));

    s.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
            serverLog(req.method + " " + req.path + " failed");
            sendAnswer(ApiAnswer::error(500, "Internal server error"), res);
        });

    auto any = [this](const httplib::Request& req, httplib::Response& res) {
        sendAnswer(answer(requestOf(req)), res);
    };
    const char* all = R"(.*)";
    s.Get(all, any);
    s.Put(all, any);
    s.Patch(all, any);
    s.Post(all, any);
    s.Delete(all, any);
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
    auto store = TreeStore::open((c.dataDir / "tree.db").string(), std::move(storeOptions));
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
            auto password = readFile(c.smtpPasswordFile);
            if (!password.ok()) return password.status();
            smtp.password = std::move(password).value();
            while (!smtp.password.empty() &&
                   (smtp.password.back() == '\n' || smtp.password.back() == '\r')) {
                smtp.password.pop_back();
            }
        }
        impl->mail = std::make_shared<SmtpRelayMailSender>(std::move(smtp));
    } else {
        impl->mail =
            std::make_shared<OutboxMailSender>(c.outbox.empty() ? c.dataDir / "outbox" : c.outbox);
    }
    AccountStoreOptions accountOptions;
    accountOptions.file = c.dataDir / "accounts.db";
    accountOptions.mail = impl->mail;
    accountOptions.serverUrl = c.publicUrl;
    accountOptions.mailFromAddress = c.mailFrom;
    accountOptions.maintainerEmails = c.maintainers;
    accountOptions.clock = clock;
    if (c.idTokenLifetime.count() > 0) accountOptions.idTokenLifetime = c.idTokenLifetime;
    if (c.passwordOpsLimit) accountOptions.opsLimit = c.passwordOpsLimit;
    if (c.passwordMemLimit) accountOptions.memLimit = c.passwordMemLimit;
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

    impl->tree = std::make_unique<TreeApi>(*impl->store, *impl->rules, clock, serverLog);
    impl->accountsApi =
        std::make_unique<AccountsApi>(*impl->accounts, c.accountCallsPerMinute, serverLog);
    impl->pages = std::make_unique<ActionPages>(*impl->accounts, impl->secret, clock);
    if (impl->http) impl->tlsRoutes();

    serverLog(
        "listening on " + impl->url + "; data in " + c.dataDir.string() + "; rules " +
        (c.rulesFile.empty() ? std::string("built in") : c.rulesFile.string()) + "; mail " +
        (c.smtpHost.empty()
             ? "to the outbox " + (c.outbox.empty() ? c.dataDir / "outbox" : c.outbox).string()
             : "through " + c.smtpHost + ":" + std::to_string(c.smtpPort)) +
        (c.maintainers.empty() ? ""
                               : "; " + std::to_string(c.maintainers.size()) + " maintainer(s)"));
    return std::unique_ptr<QuorinServer>(new QuorinServer(std::move(impl)));
}

int QuorinServer::port() const {
    return m_impl->port;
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
    if (m_impl->front) {
        m_impl->front->run();
        m_impl->running = false;
        return Status::Ok();
    }
    bool clean = m_impl->http->listen_after_bind();
    m_impl->running = false;
    if (!clean && !m_impl->stopping) return Status::Unavailable("the listening socket failed");
    return Status::Ok();
}

void QuorinServer::start() {
    m_impl->thread = std::thread([this] {
        Status s = run();
        if (!s.ok()) serverLog(s.message());
    });
}

void QuorinServer::stop() {
    if (m_impl->stopping.exchange(true)) return;
    if (m_impl->front) return m_impl->front->stop();
    // run() may be about to start listening; wait until it listens or has given up.
    while (m_impl->running && !m_impl->http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_impl->http->stop();
}

}  // namespace quorin
