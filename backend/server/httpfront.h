#pragma once
// HttpFront: quorin-server's HTTP/1.1 front end on Linux epoll, plain or inside TLS (OpenSSL,
// non-blocking, on the same loops, so that every bound below holds for both). Each of `threads`
// event loops waits on the one listening socket (exclusive wake-ups: a loop busy in a handler is
// not woken for a new connection) and on its own connections; a loop reads, parses, runs the
// handler for each complete request in order (pipelined ones too) and writes each answer,
// status line, headers and body, with one send.
//
// What it refuses itself, through the handler with HttpRequest::refused set so that the
// answer and its log line come from the same place as any other: garbage (400), a request
// line and headers over maxHead (431), a target over maxTarget (414), a body over maxBody
// (413), a transfer coding other than chunked (501), a version other than 1.0 and 1.1 (505).
// A body over largeBody while maxLargeBodies such bodies are already being read or handled is
// refused at once with 503, before it is read. After a refusal the connection closes. Keep-alive
// ends after idleTimeout without a request, after maxRequestsPerConnection answers, with
// "Connection: close" and with HTTP/1.0 unless it asks for keep-alive. A request must arrive whole
// within readTimeout (its head from the end of the previous answer, its body from its last bytes),
// an answer must drain within writeTimeout, or the connection closes. While more than 1 MiB of
// answers waits to be sent, a connection's next requests are neither read nor answered. A
// handler may answer with a stream (HttpRequest::answerStream, server-sent events say): the
// connection then carries only that answer until it ends, no idle timeout ends it, and it is cut
// off when its reader lets more than maxStreamBacklog wait or takes nothing for writeTimeout.
//
// Connections: at most maxConnectionsPerAddress from one peer address (more are answered 503
// and closed); at most maxConnections in all, by default what the descriptor limit leaves
// after a reserve for the server's own files. When that is reached, or accept runs out of
// descriptors, the connection that has waited longest in an unfinished or idle request head
// is closed to make room for the new one.
//
// stop() refuses new connections, closes idle ones, lets requests in progress finish (their
// answers close the connection) and then makes run() return. Thread-safe, repeatable.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/answer.h"
#include "tree/status.h"

namespace quorin {

// The rest of a long-lived answer (server-sent events, say): bytes given from any thread go
// out on the connection's loop in the order given. Thread-safe.
class HttpStream {
public:
    virtual ~HttpStream() = default;
    // Queues bytes to send; false once the stream has ended (the peer left, the stream fell
    // further behind than HttpFrontOptions::maxStreamBacklog and was cut off, the server
    // stops, or end() was called), and then nothing is queued.
    virtual bool send(std::string_view bytes) = 0;
    // Sends what is queued, then closes the connection.
    virtual void end() = 0;
    // Ends the stream as failed: what is queued goes, then the connection closes without the
    // answer's proper end (a chunked answer lacks its last chunk), so that the peer sees an
    // answer cut short rather than a whole one.
    virtual void fail() { end(); }
    virtual bool ended() const = 0;
    // Bytes given and not yet written to the peer: a sender with much to send waits for this
    // to fall rather than be cut off.
    virtual std::size_t unsent() const { return 0; }
};

// While one lives on a thread, the loops of the streams that thread sends to are woken once,
// when it ends (or at flush()), rather than at every send: a sender that feeds many streams at
// once holds one around them. Batches on one thread nest.
class HttpStreamBatch {
public:
    HttpStreamBatch();
    ~HttpStreamBatch();
    HttpStreamBatch(const HttpStreamBatch&) = delete;
    HttpStreamBatch& operator=(const HttpStreamBatch&) = delete;
    void flush();

private:
    HttpStreamBatch* m_outer;
};

// Sends the answer to a request whose handler chose to answer later; callable from any
// thread, once (later calls do nothing). Dropped without a call, it answers 500.
using HttpResponder = std::function<void(ApiAnswer)>;

struct HttpRequest {
    std::string method;
    std::string target;  // as received: the path and query, still encoded
    std::string version;
    std::string path;                                // decoded; filled by whoever routes
    std::multimap<std::string, std::string> params;  // decoded query parameters; likewise
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remote;  // the peer's address
    int refused = 0;     // the HTTP status when the request could not be read
    // Set by the front end during the handler's call: a handler that must wait (for the
    // password hasher, say) calls it, returns anything, and later gives the answer to the
    // responder. Meanwhile the loop serves its other connections; this connection's next
    // requests wait for the answer. The request is the handler's only during the call.
    std::function<HttpResponder()> answerLater;
    // Likewise for a handler that answers with a stream: it calls this and returns the
    // stream's head (status 200, its type and headers) with the first bytes as the body. That
    // answer has no length: its body runs until the stream ends and the connection closes
    // (with a "Transfer-Encoding: chunked" header in the head, to an HTTP/1.1 request, it is
    // sent in chunks, ended by the last chunk unless it fails: see HttpStream::fail);
    // nothing more is read from the connection, which no idle timeout ends. Bytes sent before
    // the head has gone follow it. An answer with another status goes out as usual and the
    // stream ends unused.
    std::function<std::shared_ptr<HttpStream>()> answerStream;

    // The first header of that name (case-insensitive), or null.
    const std::string* header(std::string_view name) const;
};

struct HttpFrontOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    int threads = 1;
    std::size_t maxBody = 16u << 20;
    std::size_t maxHead = 64 * 1024;
    std::size_t maxTarget = 8192;
    std::chrono::milliseconds idleTimeout{5000};
    std::chrono::milliseconds readTimeout{30000};
    std::chrono::milliseconds writeTimeout{30000};
    int maxRequestsPerConnection = 100000;
    std::size_t largeBody = 1u << 20;
    int maxLargeBodies = 0;            // 0: no bound
    int maxConnectionsPerAddress = 0;  // 0: no bound
    int maxConnections = 0;            // 0: from the descriptor limit
    // A stream whose unsent bytes grow past this (beyond its first answer) is cut off: its
    // connection closes rather than buffering without limit for a reader that does not read.
    std::size_t maxStreamBacklog = 1u << 20;
    // PEM files; both set: TLS on every connection.
    std::string tlsCert;
    std::string tlsKey;
};

// Raises the soft limit on open descriptors to the hard one; the limit now in force.
long raiseDescriptorLimit();

class HttpFront {
public:
    // Runs on the event loop's thread; may block (the loop's other connections wait), or
    // answer later (HttpRequest::answerLater).
    using Handler = std::function<ApiAnswer(HttpRequest&)>;

    // Binds and listens at once, so that port() is known.
    static Result<std::unique_ptr<HttpFront>> listen(HttpFrontOptions options, Handler handler);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    int port() const;
    // Open connections now (streams included) and large bodies being read or handled, for an
    // operator's metrics. Any thread.
    int openConnections() const;
    int largeBodiesInUse() const;
    // Loads the TLS certificate and key again from their files (after a renewal): new
    // connections use them, open ones keep theirs. On failure the old ones stay in use and
    // the Status says why. Without TLS it does nothing. Any thread.
    Status reloadTls();
    // Serves on options.threads threads until stop(); returns when they have all ended.
    void run();
    void stop();

    struct Impl;

private:
    explicit HttpFront(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quorin
