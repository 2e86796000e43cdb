#pragma once
// RestTransport carries HTTP exchanges to one quorin-server (or any server of the same REST
// dialect) for RestDatabase, RestAuth and the tools. It owns a few worker threads, each with
// its own kept-alive connection; requests queue in order and their completions run on the
// worker that made the exchange, never on the thread that posted them. A server that does
// not answer fails the exchange with a clear error after the time limit. shutdown() (and the
// destructor) stops the workers: requests still queued complete as Cancelled, and one in
// flight is aborted and completes as Cancelled too.
//
// Thread-safe: any thread may post, exchange or shut down at any time.

#include <signal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/status.h"

namespace quorin {

struct RestOptions {
    std::string baseUrl = "http://127.0.0.1:8787";  // scheme, host and port
    int workers = 4;
    std::chrono::milliseconds timeout{10000};  // connecting, sending and waiting for the answer
    std::string caCertFile;  // for https with a certificate no system authority signed
    // Change streams: a stream silent for this long (the server sends a keep-alive every
    // 30 s) is taken for lost; a lost one is opened again after a pause from the first to the
    // second time, doubling at each failure; an event larger than the limit breaks the stream.
    std::chrono::milliseconds streamIdleTimeout{45000};
    std::chrono::milliseconds streamRetryMin{250};
    std::chrono::milliseconds streamRetryMax{30000};
    std::size_t streamEventLimit = std::size_t(256) << 20;
};

struct RestRequest {
    std::string method;  // GET, PUT, PATCH, POST, DELETE
    std::string target;  // path and query, already percent-encoded
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
};

struct RestReply {
    int status = 0;
    std::string body;
};

// Percent-encodes one key or query value: everything but A-Z a-z 0-9 - _ ~ is escaped.
std::string percentEncode(std::string_view text);

// The HTTP library writes without MSG_NOSIGNAL, so a server that hangs up while a request is
// being written would raise SIGPIPE, whose default action ends the whole app. While one of
// these lives, the calling thread blocks SIGPIPE and such a write fails with EPIPE instead;
// a SIGPIPE raised meanwhile is taken off the thread before the old mask comes back.
class SigpipeBlocked {
public:
    SigpipeBlocked();
    ~SigpipeBlocked();
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t m_old;
    bool m_wasPending = false;
};

class RestTransport {
public:
    // One exchange on the calling worker's connection; used inside posted work.
    class Channel {
    public:
        virtual ~Channel() = default;
        virtual Result<RestReply> exchange(const RestRequest& request) = 0;
    };
    using Work = std::function<void(Channel&)>;
    using Cancel = std::function<void()>;

    explicit RestTransport(RestOptions options);
    ~RestTransport();
    RestTransport(const RestTransport&) = delete;
    RestTransport& operator=(const RestTransport&) = delete;

    // Queues `work` for a worker. If the transport shuts down first, `cancel` runs instead,
    // on a worker as well. After shutdown, `cancel` runs at once on a worker-like thread.
    void post(Work work, Cancel cancel);
    // Convenience: one request, its reply or error handed to `done` on a worker.
    void send(RestRequest request, std::function<void(Result<RestReply>)> done);
    // A blocking exchange on a connection of its own, for code already on a worker.
    Result<RestReply> exchangeNow(const RestRequest& request);

    void shutdown();
    bool stopping() const;
    const RestOptions& options() const;

    struct State;

private:
    std::shared_ptr<State> m_state;  // shared with the worker threads, which may outlive this
};

}  // namespace quorin
