#pragma once
// QuorinServer is quorin-server without its main(): it opens the data folder (tree,
// accounts, server secret, outbox), reads the access rules, binds the listen address and
// serves the REST dialect (database and accounts), the account action pages and
// GET /health over HTTP or HTTPS, writing one access-log line per request. Tests and
// benchmarks start it in-process; the executable adds flags and signals.
//
// Lifecycle: create() binds (so port() is known at once), run() serves until stop(), stop()
// refuses new requests, lets those in progress finish (a write that has begun is completed
// and acknowledged) and then makes run() return. stop() may be called from any thread,
// including a signal-handling one, and more than once.

#include <filesystem>
#include <memory>
#include <string>

#include "server/config.h"
#include "tree/status.h"

namespace quorin {

class QuorinServer {
public:
    // Logs what it does at start (never the secret) to `log` (stderr by default).
    static Result<std::unique_ptr<QuorinServer>> create(ServerConfig config);
    ~QuorinServer();
    QuorinServer(const QuorinServer&) = delete;
    QuorinServer& operator=(const QuorinServer&) = delete;

    int port() const;
    // The port of the metrics listener (--metrics-listen), or -1 without one.
    int metricsPort() const;
    // "http://127.0.0.1:<port>" (https with TLS).
    std::string url() const;
    const ServerConfig& config() const;

    // Serves until stop(). Ok after a clean stop.
    Status run();
    // run() on a thread of its own; stop() or the destructor ends it.
    void start();
    void stop();
    // What SIGHUP does: opens the access log's file again (after logrotate moved it) and loads
    // the TLS certificate and key again (after a renewal), without closing any connection.
    // Each failure is logged and leaves the old one in use; the first is returned. Any thread.
    Status reload();

    struct Impl;

private:
    explicit QuorinServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quorin
