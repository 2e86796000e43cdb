#include "server/httpserver.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include <httplib.h>

#include "accounts/accountstore.h"
#include "accounts/mail.h"
#include "accounts/smtp.h"
#include "rules/defaultrules.h"
#include "rules/rules.h"
#include "server/accesslog.h"
#include "server/accountsapi.h"
#include "server/actionpages.h"
#include "server/secret.h"
#include "server/treeapi.h"
#include "store/treestore.h"

namespace quorin {

namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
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

std::optional<std::string> tokenOf(const httplib::Request& req) {
    if (req.has_header("Authorization")) {
        std::string h = req.get_header_value("Authorization");
        if (h.size() > 7 && (h.rfind("Bearer ", 0) == 0 || h.rfind("bearer ", 0) == 0)) return h.substr(7);
        return std::string();  // present but not a bearer token: refused like a bad one
    }
    if (req.has_param("auth")) return req.get_param_value("auth");
    return std::nullopt;
}

std::string defaultErrorText(int status) {
    switch (status) {
    case 400: return "Bad request";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return "The request body is too large";
    case 414: return "The request address is too long";
    case 431: return "The request headers are too large";
    default: return "HTTP error " + std::to_string(status);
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
    std::unique_ptr<httplib::Server> http;  // declared last: destroyed first
    int port = 0;
    std::string url;

    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::thread thread;

    ~Impl() {
        // The HTTP server (and its request threads) must end before what they use.
        http.reset();
    }

    ApiAnswer shuttingDown() const {
        ApiAnswer a = ApiAnswer::error(503, "The server is shutting down");
        a.headers.emplace_back("Connection", "close");
        return a;
    }

    void routes();
    Status bind();
};

Status QuorinServer::Impl::bind() {
    const bool tls = !config.tlsCert.empty();
    if (tls) {
        auto s = std::make_unique<httplib::SSLServer>(config.tlsCert.c_str(), config.tlsKey.c_str());
        if (!s->is_valid()) {
            return Status::InvalidArgument("cannot load the TLS certificate " + config.tlsCert.string() + " and key " +
                                           config.tlsKey.string());
        }
        http = std::move(s);
    } else {
        http = std::make_unique<httplib::Server>();
    }
    int threads = config.threads;
    if (threads <= 0) threads = std::max(32, 4 * static_cast<int>(std::thread::hardware_concurrency()));
    http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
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
            return Status::Unavailable("cannot listen on " + config.listenHost + ":" + std::to_string(config.listenPort));
        }
        port = config.listenPort;
    }
    std::string host = config.listenHost.find(':') != std::string::npos ? "[" + config.listenHost + "]" : config.listenHost;
    if (host == "0.0.0.0" || host == "[::]") host = "127.0.0.1";
    url = std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(port);
    return Status::Ok();
}

void QuorinServer::Impl::routes() {
    httplib::Server& s = *http;

    s.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_started = std::chrono::steady_clock::now();
        t_uid.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        AccessRecord r;
        r.when = std::chrono::system_clock::now();
        r.remote = req.remote_addr;
        r.method = req.method;
        r.target = req.target.empty() ? req.path : req.target;
        r.status = res.status;
        r.bytes = res.body.size();
        if (t_started != std::chrono::steady_clock::time_point{}) {
            r.duration =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t_started);
        }
        r.uid = t_uid;
        accessLog->write(r);
        t_started = {};
        t_uid.clear();
    });

    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty() && res.status >= 400) {
            res.set_content(dumpJson(Value{{"error", defaultErrorText(res.status)}}), "application/json; charset=utf-8");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }));

    s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        serverLog(req.method + " " + req.path + " failed: " + what);
        sendAnswer(ApiAnswer::error(500, "Internal server error"), res);
    });

    s.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        if (stopping) return sendAnswer(shuttingDown(), res);
        Status a = accounts->check();
        Query shallow;
        shallow.shallow = true;
        auto t = store->query(Path{}, shallow);
        if (!a.ok() || !t.ok()) {
            serverLog("health: " + (a.ok() ? t.status().message() : a.message()));
            return sendAnswer(ApiAnswer::json(Value{{"status", "unavailable"}}, 503), res);
        }
        sendAnswer(ApiAnswer::json(Value{{"status", "ok"}}), res);
    });

    s.Get("/__/auth/action", [this](const httplib::Request& req, httplib::Response& res) {
        if (stopping) return sendAnswer(shuttingDown(), res);
        sendAnswer(pages->show(req.params), res);
    });
    s.Post("/__/auth/action", [this](const httplib::Request& req, httplib::Response& res) {
        if (stopping) return sendAnswer(shuttingDown(), res);
        sendAnswer(pages->submit(req.body), res);
    });

    s.Post(R"(/v1/accounts:([A-Za-z]+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (stopping) return sendAnswer(shuttingDown(), res);
        sendAnswer(accountsApi->handle(req.matches[1], req.body, req.remote_addr), res);
    });
    s.Post("/v1/token", [this](const httplib::Request& req, httplib::Response& res) {
        if (stopping) return sendAnswer(shuttingDown(), res);
        sendAnswer(accountsApi->token(req.body, req.get_header_value("Content-Type"), req.remote_addr), res);
    });

    auto database = [this](const httplib::Request& req, httplib::Response& res) {
        if (stopping) return sendAnswer(shuttingDown(), res);
        TreeCall call{req.method, req.path, req.params, req.body, std::nullopt};
        if (auto token = tokenOf(req)) {
            auto auth = accountsApi->authOf(*token);
            if (!auth.ok()) {
                if (auth.status().code() == Status::Code::Internal) {
                    serverLog("token check: " + auth.status().message());
                    return sendAnswer(ApiAnswer::error(500, "Internal server error"), res);
                }
                return sendAnswer(ApiAnswer::error(401, "Auth token is invalid or expired"), res);
            }
            call.auth = std::move(auth).value();
        }
        ApiAnswer a = tree->handle(call);
        if (call.auth) a.uid = call.auth->uid;
        sendAnswer(a, res);
    };
    const char* any = R"(/.*)";
    s.Get(any, database);
    s.Put(any, database);
    s.Patch(any, database);
    s.Post(any, database);
    s.Delete(any, database);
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
        return Status::InvalidArgument("the rules " + (c.rulesFile.empty() ? std::string("built in") : c.rulesFile.string()) +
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
        smtp.security = c.smtpPlain ? SmtpOptions::Security::Plain : SmtpOptions::Security::StartTls;
        smtp.username = c.smtpUser;
        if (!c.smtpPasswordFile.empty()) {
            auto password = readFile(c.smtpPasswordFile);
            if (!password.ok()) return password.status();
            smtp.password = std::move(password).value();
            while (!smtp.password.empty() && (smtp.password.back() == '\n' || smtp.password.back() == '\r')) {
                smtp.password.pop_back();
            }
        }
        impl->mail = std::make_shared<SmtpRelayMailSender>(std::move(smtp));
    } else {
        impl->mail = std::make_shared<OutboxMailSender>(c.outbox.empty() ? c.dataDir / "outbox" : c.outbox);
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
    impl->accountsApi = std::make_unique<AccountsApi>(*impl->accounts, c.accountCallsPerMinute, serverLog);
    impl->pages = std::make_unique<ActionPages>(*impl->accounts, impl->secret, clock);
    impl->routes();

    serverLog("listening on " + impl->url + "; data in " + c.dataDir.string() + "; rules " +
              (c.rulesFile.empty() ? std::string("built in") : c.rulesFile.string()) + "; mail " +
              (c.smtpHost.empty() ? "to the outbox " + (c.outbox.empty() ? c.dataDir / "outbox" : c.outbox).string()
                                  : "through " + c.smtpHost + ":" + std::to_string(c.smtpPort)) +
              (c.maintainers.empty() ? "" : "; " + std::to_string(c.maintainers.size()) + " maintainer(s)"));
    return std::unique_ptr<QuorinServer>(new QuorinServer(std::move(impl)));
}

int QuorinServer::port() const { return m_impl->port; }
std::string QuorinServer::url() const { return m_impl->url; }
const ServerConfig& QuorinServer::config() const { return m_impl->config; }

Status QuorinServer::run() {
    m_impl->running = true;
    if (m_impl->stopping) {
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
    // run() may be about to start listening; wait until it listens or has given up.
    while (m_impl->running && !m_impl->http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_impl->http->stop();
}

}  // namespace quorin
