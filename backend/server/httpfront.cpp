#include "server/httpfront.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <list>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>

namespace quorin {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kOutHighWater = 1 << 20;  // stop answering pipelined requests above this
constexpr std::size_t kCoalesce = 64 * 1024;    // answers up to this share one buffer
constexpr std::size_t kTlsRecord = 16 * 1024;   // the most one SSL_write is given
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr auto kShedAge = std::chrono::seconds(1);

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isTokenChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// `bytes` as one chunk of a chunked body (nothing for none: an empty chunk would end it).
std::string chunkOf(std::string_view bytes) {
    if (bytes.empty()) return {};
    char size[24];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    std::string out;
    out.reserve(bytes.size() + 32);
    out += size;
    out += bytes;
    out += "\r\n";
    return out;
}

bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (!isTokenChar(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Whether a comma-separated header value lists `token`.
bool listsToken(std::string_view list, std::string_view token) {
    while (!list.empty()) {
        std::size_t comma = list.find(',');
        if (iequals(trim(list.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

const char* reasonOf(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        case 507:
            return "Insufficient Storage";
        default:
            return "Status";
    }
}

// Where the blank line ending a request head ends, searching from `from`; npos if not yet.
std::size_t headEnd(const std::string& s, std::size_t from) {
    for (std::size_t i = s.find('\n', from); i != std::string::npos; i = s.find('\n', i + 1)) {
        if (i + 1 < s.size() && s[i + 1] == '\n') return i + 2;
        if (i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') return i + 3;
    }
    return std::string::npos;
}

// Memory kept back for the unwinding of a request whose allocation failed: destroying a large
// JSON value allocates, and an allocation that fails inside a destructor would end the process.
// There is one reserve for each request that may hold a large body at once, and one more, so
// that several large requests failing together each find one. The loops take them again once
// memory is back, and no large body is taken until all are held.
constexpr std::size_t kMemoryReserve = 32u << 20;
constexpr int kMaxReserves = 17;
std::array<std::atomic<void*>, kMaxReserves> g_reserves{};
std::atomic<int> g_reservesWanted{2};
std::once_flag g_reserveInstalled;

void onAllocationFailure() {
    // An allocation that fails outside of unwinding fails its request (bad_alloc, answered
    // 503). While an exception unwinds this thread, the allocation comes from a destructor,
    // which cannot fail: it is tried again on what a reserve frees.
    if (std::uncaught_exceptions() > 0) {
        for (auto& reserve : g_reserves) {
            if (void* r = reserve.exchange(nullptr)) {
                std::free(r);
                return;
            }
        }
    }
    throw std::bad_alloc();
}

bool reservesHeld() {
    const int wanted = g_reservesWanted.load(std::memory_order_relaxed);
    for (int i = 0; i < wanted; ++i)
        if (!g_reserves[i].load(std::memory_order_relaxed)) return false;
    return true;
}

void armMemoryReserve() {
    const int wanted = g_reservesWanted.load(std::memory_order_relaxed);
    for (int i = 0; i < wanted; ++i) {
        if (g_reserves[i].load(std::memory_order_relaxed)) continue;
        void* r = std::malloc(kMemoryReserve);
        if (!r) break;
        void* none = nullptr;
        if (!g_reserves[i].compare_exchange_strong(none, r)) std::free(r);
    }
    std::set_new_handler(onAllocationFailure);
}

std::string tlsErrorText() {
    char text[256] = "unknown error";
    if (unsigned long e = ERR_get_error(); e != 0) ERR_error_string_n(e, text, sizeof text);
    ERR_clear_error();
    return text;
}

// A server context: TLS 1.2 and later, the certificate chain and its key from PEM files.
Result<SSL_CTX*> tlsContext(const std::string& cert, const std::string& key) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return Status::Unavailable("TLS: " + tlsErrorText());
    auto fail = [ctx](std::string what) {
        SSL_CTX_free(ctx);
        return Status::InvalidArgument(std::move(what));
    };
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    // Idle connections keep no record buffers; a write may resume from a moved buffer.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER |
                              SSL_MODE_RELEASE_BUFFERS);
    if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) != 1)
        return fail("cannot load the TLS certificate " + cert + ": " + tlsErrorText());
    if (SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1)
        return fail("cannot load the TLS key " + key + ": " + tlsErrorText());
    if (SSL_CTX_check_private_key(ctx) != 1)
        return fail("the TLS key " + key + " does not belong to the certificate " + cert);
    return ctx;
}

std::string addressText(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    } else if (a.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(a).sin6_addr, text, sizeof text);
    }
    return text;
}

struct StreamChannel;

// Answers given later, from any thread, for one loop's connections: posted here and signalled
// on the eventfd, which the loop waits on beside its sockets. Streams with new bytes likewise.
struct Mailbox {
    std::mutex mutex;
    int fd = -1;  // -1 once the loop's front end is gone; guarded by mutex
    std::vector<std::pair<std::uint64_t, ApiAnswer>> answers;  // guarded by mutex
    std::vector<std::shared_ptr<StreamChannel>> streams;       // guarded by mutex

    void postStream(std::shared_ptr<StreamChannel> stream);

    void post(std::uint64_t conn, ApiAnswer a) {
        std::lock_guard lock(mutex);
        if (fd < 0) return;  // nobody left to answer
        answers.emplace_back(conn, std::move(a));
        const std::uint64_t one = 1;
        ssize_t ignored = write(fd, &one, sizeof one);
        (void)ignored;
    }
    void closeBox();
};

// One stream's bytes on their way to its loop. The channel is in its mailbox's list at most
// once (`posted`); the loop takes what is pending, so many small sends cost one wake-up.
struct StreamChannel : HttpStream, std::enable_shared_from_this<StreamChannel> {
    std::shared_ptr<Mailbox> box;
    std::uint64_t conn = 0;
    std::size_t bound = 0;  // pending bytes past this cut the stream off
    mutable std::mutex mutex;
    std::string pending;  // guarded by mutex, like the flags
    bool posted = false;
    bool ending = false;                 // end() was called
    bool failing = false;                // by fail(): the answer ends short
    bool cut = false;                    // too far behind: the loop closes it
    bool closed = false;                 // the connection is gone
    std::atomic<std::size_t> onLoop{0};  // queued on the connection, not yet written

    bool send(std::string_view bytes) override {
        bool post = false;
        {
            std::lock_guard lock(mutex);
            if (closed || ending || cut) return false;
            if (pending.size() + bytes.size() > bound) {
                cut = true;
                std::string().swap(pending);
            } else {
                pending.append(bytes);
            }
            post = !posted;
            posted = true;
        }
        if (post) box->postStream(shared_from_this());
        return true;
    }
    void end() override {
        bool post = false;
        {
            std::lock_guard lock(mutex);
            if (closed || ending) return;
            ending = true;
            post = !posted;
            posted = true;
        }
        if (post) box->postStream(shared_from_this());
    }
    void fail() override {
        {
            std::lock_guard lock(mutex);
            if (closed || ending) return;
            failing = true;
        }
        end();
    }
    bool ended() const override {
        std::lock_guard lock(mutex);
        return closed || ending || cut;
    }
    std::size_t unsent() const override {
        std::lock_guard lock(mutex);
        return pending.size() + onLoop.load(std::memory_order_relaxed);
    }
    void markClosed() {
        std::lock_guard lock(mutex);
        closed = true;
        std::string().swap(pending);
    }
};

// The mailboxes whose loops the batches open on this thread will wake.
thread_local std::vector<std::shared_ptr<Mailbox>>* t_batchWakes = nullptr;
thread_local HttpStreamBatch* t_batch = nullptr;

void Mailbox::postStream(std::shared_ptr<StreamChannel> stream) {
    {
        std::lock_guard lock(mutex);
        if (fd >= 0) {
            // The loop takes the whole list at its next wake-up: one signal wakes it for all.
            const bool wake = streams.empty();
            streams.push_back(std::move(stream));
            if (!wake) return;
            if (t_batchWakes) {
                std::shared_ptr<Mailbox> self = streams.back()->box;
                if (std::find(t_batchWakes->begin(), t_batchWakes->end(), self) ==
                    t_batchWakes->end())
                    t_batchWakes->push_back(std::move(self));
                return;
            }
            const std::uint64_t one = 1;
            ssize_t ignored = write(fd, &one, sizeof one);
            (void)ignored;
            return;
        }
    }
    stream->markClosed();  // nobody left to send it
}

void Mailbox::closeBox() {
    std::vector<std::shared_ptr<StreamChannel>> left;
    {
        std::lock_guard lock(mutex);
        if (fd >= 0) ::close(fd);
        fd = -1;
        answers.clear();
        left.swap(streams);
    }
    for (auto& s : left) s->markClosed();
}

// One answer to be given later: sent once; when its last responder goes without sending,
// the request is answered 500 so that its connection does not wait for ever.
struct Pending {
    std::shared_ptr<Mailbox> box;
    std::uint64_t conn = 0;
    std::atomic<bool> sent{false};

    Pending(std::shared_ptr<Mailbox> b, std::uint64_t c) : box(std::move(b)), conn(c) {}
    ~Pending() {
        if (sent.load()) return;
        try {
            box->post(conn, ApiAnswer::error(500, "Internal server error"));
        } catch (...) {
        }
    }
    void send(ApiAnswer a) {
        if (!sent.exchange(true)) box->post(conn, std::move(a));
    }
};

}  // namespace

HttpStreamBatch::HttpStreamBatch() : m_outer(t_batch) {
    if (!m_outer) t_batchWakes = new std::vector<std::shared_ptr<Mailbox>>();
    t_batch = this;
}

HttpStreamBatch::~HttpStreamBatch() {
    t_batch = m_outer;
    if (m_outer) return;
    flush();
    delete t_batchWakes;
    t_batchWakes = nullptr;
}

void HttpStreamBatch::flush() {
    if (!t_batchWakes) return;
    std::vector<std::shared_ptr<Mailbox>> wakes;
    wakes.swap(*t_batchWakes);
    for (auto& box : wakes) {
        std::lock_guard lock(box->mutex);
        if (box->fd < 0 || box->streams.empty()) continue;
        const std::uint64_t one = 1;
        ssize_t ignored = write(box->fd, &one, sizeof one);
        (void)ignored;
    }
}

namespace {

struct Conn {
    enum class Phase { Head, Body, Chunked, Lingering };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    int fd = -1;
    std::uint64_t id = 0;   // the loop's name for it, which outlives it in later answers
    bool awaiting = false;  // its handler answers later; nothing more is read or handled
    // Its answer is a stream: nothing more is read or handled, and it closes when that ends.
    std::shared_ptr<StreamChannel> stream;
    std::size_t streamBound = 0;  // unsent bytes past this cut the stream off
    bool chunked = false;         // the stream's bytes go out as chunks
    SSL* ssl = nullptr;           // with TLS
    bool tlsWantsWrite = false;   // TLS must write before it can read on
    std::string remote;
    std::string in;
    std::size_t pos = 0;      // where the unread input starts
    std::size_t scanned = 0;  // the head has no end before this
    // Answers not yet sent, in order: small ones share a buffer, a large body has its own.
    std::deque<std::string> out;
    std::size_t outPos = 0;  // what of out.front() has gone
    std::size_t unsent = 0;  // bytes in out not yet sent
    bool largeSlot = false;  // holds one of the slots for large bodies
    bool inHeads = false;    // in the loop's list of connections waiting in a request head
    std::list<Conn*>::iterator headsAt;
    Clock::time_point headSince;  // when it joined that list
    Phase phase = Phase::Head;
    Chunk chunk = Chunk::Size;
    HttpRequest req;
    bool http10 = false;
    bool keepAlive = true;
    bool isHead = false;
    bool expectContinue = false;
    bool closeAfterWrite = false;
    // Input may follow the last answer (a refusal was not read to its end).
    bool mayHaveMore = false;
    bool stalled = false;  // stopped answering at the output's high water
    std::size_t bodyLeft = 0;
    std::size_t trailerBytes = 0;
    int served = 0;
    std::uint32_t events = 0;
    Clock::time_point since;     // idle since, or the output stalled since, or lingering since
    Clock::time_point lastRead;  // for a body in progress
};

}  // namespace

const std::string* HttpRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (iequals(k, name)) return &v;
    }
    return nullptr;
}

struct HttpFront::Impl {
    HttpFrontOptions options;
    Handler handler;
    // The TLS context new connections begin with; replaced whole by reloadTls(), never set to
    // null once set. Taking it for a new SSL and replacing it hold tlsMutex, so that a context
    // is not freed between the two.
    std::atomic<SSL_CTX*> tls{nullptr};
    std::mutex tlsMutex;
    SSL* newSsl() {
        std::lock_guard lock(tlsMutex);
        return SSL_new(tls.load());
    }
    int listenFd = -1;
    int stopFd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    int maxConnections = 0;
    std::atomic<int> largeBodies{0};
    // Set after a large request or answer; a loop gives the freed memory back to the system.
    std::atomic<bool> trimWanted{false};
    std::mutex addressMutex;
    std::unordered_map<std::string, int> perAddress;  // guarded by addressMutex

    int openConnections() const {
        int n = 0;
        for (const auto& l : loops) n += l->load.load(std::memory_order_relaxed);
        return n;
    }
    bool takeLarge() {
        // Short of memory (a reserve is spent): no large body until it is back.
        if (!reservesHeld()) return false;
        if (options.maxLargeBodies <= 0) return true;
        int n = largeBodies.load(std::memory_order_relaxed);
        while (n < options.maxLargeBodies) {
            if (largeBodies.compare_exchange_weak(n, n + 1)) return true;
        }
        return false;
    }
    // Counts a connection from `remote`; false when the address is at its bound.
    bool admit(const std::string& remote) {
        if (options.maxConnectionsPerAddress <= 0) return true;
        std::lock_guard lock(addressMutex);
        int& n = perAddress[remote];
        if (n >= options.maxConnectionsPerAddress) return false;
        ++n;
        return true;
    }
    void release(const std::string& remote) {
        if (options.maxConnectionsPerAddress <= 0) return;
        std::lock_guard lock(addressMutex);
        auto it = perAddress.find(remote);
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    }

    struct Loop {
        Impl* front = nullptr;
        int epfd = -1;
        std::unordered_map<int, std::unique_ptr<Conn>> conns;
        bool stopping = false;
        // Connections handed over by the loop that accepted them, with an eventfd to say so.
        int inboxFd = -1;
        std::mutex inboxMutex;
        std::vector<std::pair<int, std::string>> inbox;
        std::atomic<int> load{0};  // open connections, counting those still in the inbox
        // Out of descriptors, the loop stops listening for a moment instead of spinning on a
        // listening socket that stays readable.
        std::optional<Clock::time_point> listenAgainAt;
        // Connections waiting in a request head (idle between requests, or part of a head
        // sent), the longest waiting first: the first to go when descriptors run short.
        std::list<Conn*> heads;
        std::vector<std::unique_ptr<Conn>> graveyard;  // closed during this batch of events
        // Answers that handlers give later, and the connections waiting for one.
        std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
        std::unordered_map<std::uint64_t, Conn*> awaiting;
        std::unordered_map<std::uint64_t, Conn*> streams;  // connections answering with a stream
        std::uint64_t nextId = 0;
        char buffer[kReadChunk];

        void serve();
        void accept();
        void refuse(int fd, const char* why);
        bool shedOne();
        void adopt(int fd, const std::string& remote);
        void enterHead(Conn& c);
        void leaveHead(Conn& c);
        void queue(Conn& c, std::string&& bytes);
        ssize_t receive(Conn& c);
        ssize_t transmit(Conn& c);
        void releaseLarge(Conn& c);
        void takeInbox();
        void onEvent(Conn& c, std::uint32_t events, Clock::time_point now);
        void drive(Conn& c, Clock::time_point now);
        void pump(Conn& c, Clock::time_point now);
        int parseHead(Conn& c, std::string_view head);
        int chunkStep(Conn& c);
        void dispatch(Conn& c, Clock::time_point now);
        void respond(Conn& c, ApiAnswer&& a, Clock::time_point now);
        void respondStream(Conn& c, ApiAnswer&& a, std::shared_ptr<StreamChannel> stream,
                           Clock::time_point now);
        void feedStream(Conn& c, Clock::time_point now);
        void takeAnswers(Clock::time_point now);
        bool flush(Conn& c, Clock::time_point now);
        void interest(Conn& c, std::uint32_t events);
        void linger(Conn& c, Clock::time_point now);
        void close(Conn& c);
        void sweep(Clock::time_point now);
        bool idle(const Conn& c) const {
            return c.phase == Conn::Phase::Head && c.pos == c.in.size() && c.unsent == 0;
        }
    };
    std::vector<std::unique_ptr<Loop>> loops;

    ~Impl() {
        for (auto& l : loops) {
            for (auto& [fd, c] : l->conns) {
                if (c->ssl) SSL_free(c->ssl);
                if (c->stream) c->stream->markClosed();
                ::close(fd);
            }
            for (auto& [fd, peer] : l->inbox) ::close(fd);
            if (l->epfd >= 0) ::close(l->epfd);
            if (l->inboxFd >= 0) ::close(l->inboxFd);
            l->mailbox->closeBox();
        }
        if (listenFd >= 0) ::close(listenFd);
        if (stopFd >= 0) ::close(stopFd);
        if (tls) SSL_CTX_free(tls.load());
    }
};

void HttpFront::Impl::Loop::serve() {
    Clock::time_point lastSweep = Clock::now();
    epoll_event events[128];
    while (!(stopping && conns.empty())) {
        // With no connection there is nothing to time out: sleep until one comes.
        // (Nor, with memory to give back, before it has been.)
        const bool nothingDue = conns.empty() && !front->trimWanted.load(std::memory_order_relaxed);
        int n = epoll_wait(epfd, events, 128,
                           stopping || listenAgainAt ? 100
                           : nothingDue              ? -1
                                                     : 1000);
        Clock::time_point now = Clock::now();
        if (listenAgainAt && now >= *listenAgainAt) {
            listenAgainAt.reset();
            if (!stopping) {
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLEXCLUSIVE;
                ev.data.ptr = nullptr;
                epoll_ctl(epfd, EPOLL_CTL_ADD, front->listenFd, &ev);
            }
        }
        bool sweepNow = false;
        for (int i = 0; i < n; ++i) {
            void* tag = events[i].data.ptr;
            if (tag == nullptr) {
                try {
                    if (!stopping) accept();
                } catch (const std::bad_alloc&) {
                }
            } else if (tag == &inboxFd) {
                takeInbox();
            } else if (tag == mailbox.get()) {
                takeAnswers(now);
            } else if (tag == &front->stopFd) {
                if (!stopping) {
                    stopping = true;
                    epoll_ctl(epfd, EPOLL_CTL_DEL, front->stopFd, nullptr);
                    epoll_ctl(epfd, EPOLL_CTL_DEL, front->listenFd, nullptr);
                    sweepNow = true;  // after this batch, whose events may name idle connections
                }
            } else {
                Conn& c = *static_cast<Conn*>(tag);
                if (c.fd < 0) continue;  // closed earlier in this batch
                try {
                    onEvent(c, events[i].events, now);
                } catch (const std::bad_alloc&) {
                    // Out of memory for this connection's input or answer: it ends alone,
                    // told so where no answer is under way.
                    if (c.fd >= 0) {
                        if (c.unsent == 0 && !c.ssl) {
                            static constexpr std::string_view kNoMemory =
                                "HTTP/1.1 503 Service Unavailable\r\nContent-Type: "
                                "application/json; charset=utf-8\r\nContent-Length: 52\r\n"
                                "Retry-After: 1\r\nConnection: close\r\n\r\n"
                                "{\"error\":\"The server is out of memory; retry later\"}";
                            ssize_t ignored = send(c.fd, kNoMemory.data(), kNoMemory.size(),
                                                   MSG_NOSIGNAL | MSG_DONTWAIT);
                            (void)ignored;
                        }
                        close(c);
                    }
                }
            }
        }
        if (n < 0 && errno != EINTR) break;
        graveyard.clear();
        if (sweepNow || now - lastSweep >= std::chrono::milliseconds(stopping ? 100 : 500)) {
            sweep(now);
            lastSweep = now;
            // After a burst of large requests the allocator keeps what they freed; give it back.
            if (front->trimWanted.exchange(false)) malloc_trim(0);
            armMemoryReserve();
        }
    }
    while (!conns.empty()) close(*conns.begin()->second);
    graveyard.clear();
    stopping = true;
    takeInbox();  // closes what was handed over at the last moment
}

// One connection per wake-up, handed to the loop with the fewest open connections. Wake-ups
// of the shared listening socket go to whichever loop waits first, mostly the same few, so
// without the hand-over a burst of connections would pile onto one or two loops while the
// others sleep.
void HttpFront::Impl::Loop::accept() {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    int fd = accept4(front->listenFd, reinterpret_cast<sockaddr*>(&peer), &len,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE) && shedOne()) {
        fd = accept4(front->listenFd, reinterpret_cast<sockaddr*>(&peer), &len,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
    }
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            epoll_ctl(epfd, EPOLL_CTL_DEL, front->listenFd, nullptr);
            listenAgainAt = Clock::now() + std::chrono::milliseconds(100);
        }
        return;  // none left (EAGAIN), or the peer gave up already
    }
    std::string remote = addressText(peer);
    if (!front->admit(remote)) return refuse(fd, "Too many connections from this address");
    // At the bound the longest-waiting head makes room; with none to close, the new one goes.
    if (front->maxConnections > 0 && front->openConnections() >= front->maxConnections &&
        !shedOne()) {
        front->release(remote);
        return refuse(fd, "The server has too many connections; retry shortly");
    }
    Loop* target = this;
    int least = load.load(std::memory_order_relaxed);
    for (auto& l : front->loops) {
        const int n = l->load.load(std::memory_order_relaxed);
        if (n < least) {
            least = n;
            target = l.get();
        }
    }
    target->load.fetch_add(1, std::memory_order_relaxed);
    if (target == this) return adopt(fd, remote);
    {
        std::lock_guard lock(target->inboxMutex);
        target->inbox.emplace_back(fd, std::move(remote));
    }
    std::uint64_t one = 1;
    ssize_t ignored = write(target->inboxFd, &one, sizeof one);
    (void)ignored;
}

// A connection that is not taken: a short answer where the socket has room (over TLS the
// peer would not read it, so none), then the descriptor goes at once.
void HttpFront::Impl::Loop::refuse(int fd, const char* why) {
    if (!front->tls) {
        std::string body = std::string("{\"error\":\"") + why + "\"}";
        std::string a =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; "
            "charset=utf-8\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
        ssize_t ignored = send(fd, a.data(), a.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        (void)ignored;
        shutdown(fd, SHUT_WR);
    }
    ::close(fd);
}

// Closes the connection of this loop that has waited longest in a request head, for a second
// at least, with nothing left to send; false when there is none. (A connection just taken may
// have a request waiting unread: closing it would reset it.)
bool HttpFront::Impl::Loop::shedOne() {
    const Clock::time_point before = Clock::now() - kShedAge;
    for (Conn* c : heads) {
        if (c->headSince > before) break;
        if (c->unsent == 0) {
            close(*c);
            return true;
        }
    }
    return false;
}

void HttpFront::Impl::Loop::takeInbox() {
    std::uint64_t count = 0;
    ssize_t ignored = read(inboxFd, &count, sizeof count);
    (void)ignored;
    std::vector<std::pair<int, std::string>> taken;
    {
        std::lock_guard lock(inboxMutex);
        taken.swap(inbox);
    }
    for (auto& [fd, remote] : taken) {
        if (stopping) {
            ::close(fd);
            front->release(remote);
            load.fetch_sub(1, std::memory_order_relaxed);
        } else {
            adopt(fd, remote);
        }
    }
}

void HttpFront::Impl::Loop::adopt(int fd, const std::string& remote) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::unique_ptr<Conn> c;
    try {
        c = std::make_unique<Conn>();
        c->remote = remote;
        c->req.remote = c->remote;
    } catch (const std::bad_alloc&) {
    }
    SSL* ssl = c && front->tls ? front->newSsl() : nullptr;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = c.get();
    if (!c || (front->tls && (!ssl || SSL_set_fd(ssl, fd) != 1)) ||
        epoll_ctl(epfd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        if (ssl) SSL_free(ssl);
        ::close(fd);
        front->release(remote);
        load.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    if (ssl) SSL_set_accept_state(ssl);
    c->fd = fd;
    c->id = ++nextId;
    c->ssl = ssl;
    c->since = c->lastRead = Clock::now();
    c->events = EPOLLIN;
    Conn& added = *conns.emplace(fd, std::move(c)).first->second;
    enterHead(added);
}

void HttpFront::Impl::Loop::enterHead(Conn& c) {
    if (c.inHeads) heads.erase(c.headsAt);
    c.headsAt = heads.insert(heads.end(), &c);
    c.headSince = Clock::now();
    c.inHeads = true;
}

void HttpFront::Impl::Loop::leaveHead(Conn& c) {
    if (!c.inHeads) return;
    heads.erase(c.headsAt);
    c.inHeads = false;
}

void HttpFront::Impl::Loop::queue(Conn& c, std::string&& bytes) {
    if (bytes.empty()) return;
    c.unsent += bytes.size();
    if (!c.out.empty() && c.out.back().size() + bytes.size() <= kCoalesce) {
        c.out.back() += bytes;
    } else {
        c.out.push_back(std::move(bytes));
    }
}

// Input from the peer into `buffer`: bytes, 0 at its end, -1 with errno (EAGAIN: none yet).
ssize_t HttpFront::Impl::Loop::receive(Conn& c) {
    if (!c.ssl || c.phase == Conn::Phase::Lingering) return recv(c.fd, buffer, sizeof buffer, 0);
    c.tlsWantsWrite = false;
    ERR_clear_error();
    const int n = SSL_read(c.ssl, buffer, sizeof buffer);
    if (n > 0) return n;
    switch (SSL_get_error(c.ssl, n)) {
        case SSL_ERROR_WANT_WRITE:
            c.tlsWantsWrite = true;
            [[fallthrough]];
        case SSL_ERROR_WANT_READ:
            errno = EAGAIN;
            return -1;
        case SSL_ERROR_ZERO_RETURN:
            return 0;
        default:
            errno = ECONNRESET;  // a failed handshake, a bad record, a reset
            return -1;
    }
}

// Sends from the front of the output: bytes sent, or -1 with errno (EAGAIN: no room yet).
ssize_t HttpFront::Impl::Loop::transmit(Conn& c) {
    if (!c.ssl) {
        iovec parts[16];
        int n = 0;
        std::size_t skip = c.outPos;
        for (auto it = c.out.begin(); it != c.out.end() && n < 16; ++it, ++n) {
            parts[n].iov_base = it->data() + skip;
            parts[n].iov_len = it->size() - skip;
            skip = 0;
        }
        msghdr m{};
        m.msg_iov = parts;
        m.msg_iovlen = static_cast<std::size_t>(n);
        return sendmsg(c.fd, &m, MSG_NOSIGNAL);
    }
    // A write that must be retried is retried with the same first bytes: the front buffer
    // only ever grows at its end.
    const std::string& front = c.out.front();
    const int len = static_cast<int>(std::min(front.size() - c.outPos, kTlsRecord));
    ERR_clear_error();
    const int n = SSL_write(c.ssl, front.data() + c.outPos, len);
    if (n > 0) return n;
    const int e = SSL_get_error(c.ssl, n);
    errno = e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ ? EAGAIN : EPIPE;
    return -1;
}

void HttpFront::Impl::Loop::releaseLarge(Conn& c) {
    if (!c.largeSlot) return;
    c.largeSlot = false;
    front->largeBodies.fetch_sub(1, std::memory_order_relaxed);
    front->trimWanted.store(true, std::memory_order_relaxed);
}

void HttpFront::Impl::Loop::onEvent(Conn& c, std::uint32_t events, Clock::time_point now) {
    if ((events & (EPOLLIN | EPOLLERR | EPOLLHUP)) || (c.tlsWantsWrite && (events & EPOLLOUT))) {
        ssize_t n = receive(c);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return close(c);
        if (n > 0) {
            c.lastRead = now;
            if (c.phase == Conn::Phase::Lingering) return;  // what follows a refusal is dropped
            if (c.stream) return drive(c, now);             // and what follows a stream's request
            if (c.pos == c.in.size()) {
                c.in.clear();
                c.pos = c.scanned = 0;
            } else if (c.pos >= kReadChunk) {
                c.in.erase(0, c.pos);
                c.scanned -= c.pos;
                c.pos = 0;
            }
            c.in.append(buffer, static_cast<std::size_t>(n));
        }
    }
    if (c.phase == Conn::Phase::Lingering) return;
    drive(c, now);
}

void HttpFront::Impl::Loop::drive(Conn& c, Clock::time_point now) {
    for (;;) {
        c.stalled = false;
        if (!c.closeAfterWrite) pump(c, now);
        if (!flush(c, now)) return;
        if (!c.stalled || c.unsent != 0 || c.phase == Conn::Phase::Lingering) return;
    }
}

void HttpFront::Impl::Loop::pump(Conn& c, Clock::time_point now) {
    const HttpFrontOptions& o = front->options;
    while (!c.closeAfterWrite && !c.awaiting && !c.stream) {
        if (c.unsent >= kOutHighWater) {
            c.stalled = true;
            return;
        }
        if (c.phase == Conn::Phase::Head) {
            // Empty lines before a request line are allowed (and skipped).
            while (c.pos < c.in.size() && (c.in[c.pos] == '\r' || c.in[c.pos] == '\n')) ++c.pos;
            if (c.pos == c.in.size()) return;
            // A request line starts with its method: anything else (a TLS handshake sent to
            // the plain port, say) is refused at once rather than waited on for a head.
            if (!isTokenChar(static_cast<unsigned char>(c.in[c.pos]))) {
                c.pos = c.in.size();
                c.req.refused = 400;
                return dispatch(c, now);
            }
            std::size_t end = headEnd(c.in, std::max(c.scanned, c.pos));
            if (end == std::string::npos) {
                c.scanned = std::max(c.pos, c.in.size() < 2 ? 0 : c.in.size() - 2);
                if (c.in.size() - c.pos > o.maxHead) {
                    c.req.refused = 431;
                    return dispatch(c, now);
                }
                return;
            }
            std::string_view head(c.in.data() + c.pos, end - c.pos);
            c.pos = c.scanned = end;
            int refused = head.size() > o.maxHead ? 431 : parseHead(c, head);
            if (refused != 0) {
                c.req.refused = refused;
                return dispatch(c, now);
            }
            if (c.phase == Conn::Phase::Head) dispatch(c, now);
        } else if (c.phase == Conn::Phase::Body) {
            if (c.in.size() - c.pos < c.bodyLeft) break;
            if (c.bodyLeft >= kReadChunk) {
                // A large body is the input buffer itself, not a copy of it.
                std::string rest(c.in, c.pos + c.bodyLeft);
                c.in.resize(c.pos + c.bodyLeft);
                c.in.erase(0, c.pos);
                c.req.body = std::move(c.in);
                c.in = std::move(rest);
                c.pos = c.scanned = 0;
            } else {
                c.req.body.assign(c.in, c.pos, c.bodyLeft);
                c.pos += c.bodyLeft;
            }
            dispatch(c, now);
        } else if (c.phase == Conn::Phase::Chunked) {
            int step = chunkStep(c);
            if (step < 0) break;
            if (step > 0) c.req.refused = step;
            dispatch(c, now);
        } else {
            return;
        }
    }
    if (c.expectContinue && !c.awaiting &&
        (c.phase == Conn::Phase::Body || c.phase == Conn::Phase::Chunked)) {
        c.expectContinue = false;
        queue(c, "HTTP/1.1 100 Continue\r\n\r\n");
    }
}

int HttpFront::Impl::Loop::parseHead(Conn& c, std::string_view head) {
    const HttpFrontOptions& o = front->options;
    c.req = HttpRequest{};
    c.req.remote = c.remote;
    auto nextLine = [&head]() {
        std::size_t nl = head.find('\n');
        std::string_view line = head.substr(0, nl);
        head.remove_prefix(nl == std::string_view::npos ? head.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };

    std::string_view line = nextLine();
    std::string_view parts[3];
    int count = 0;
    while (!line.empty()) {
        std::size_t sp = line.find(' ');
        if (sp != 0) {
            if (count == 3) return 400;
            parts[count++] = line.substr(0, sp);
        }
        line.remove_prefix(sp == std::string_view::npos ? line.size() : sp + 1);
    }
    if (count != 3 || !isToken(parts[0])) return 400;
    for (char ch : parts[1]) {
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7f) return 400;
    }
    c.req.method.assign(parts[0]);
    c.req.target.assign(parts[1]);
    c.req.version.assign(parts[2]);
    if (parts[2] == "HTTP/1.1") {
        c.http10 = false;
    } else if (parts[2] == "HTTP/1.0") {
        c.http10 = true;
    } else {
        std::string_view v = parts[2];
        bool wellFormed = v.size() == 8 && v.substr(0, 5) == "HTTP/" &&
                          std::isdigit(static_cast<unsigned char>(v[5])) && v[6] == '.' &&
                          std::isdigit(static_cast<unsigned char>(v[7]));
        return wellFormed ? 505 : 400;
    }
    if (c.req.target.size() > o.maxTarget) return 414;

    std::optional<std::string_view> length, coding, connection, expect;  // views into the head
    for (line = nextLine(); !line.empty(); line = nextLine()) {
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return 400;
        std::string_view value = trim(line.substr(colon + 1));
        for (char ch : value) {
            if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7f) return 400;
        }
        std::string_view name = line.substr(0, colon);
        if (c.req.headers.empty()) c.req.headers.reserve(8);  // one allocation for most heads
        c.req.headers.emplace_back(std::string(name), std::string(value));
        if (iequals(name, "Content-Length")) {
            if (length && *length != value) return 400;
            length = value;
        } else if (iequals(name, "Transfer-Encoding")) {
            if (coding) return 501;
            coding = value;
        } else if (iequals(name, "Connection")) {
            connection = value;
        } else if (iequals(name, "Expect")) {
            expect = value;
        }
    }

    c.keepAlive = !connection ? !c.http10
                              : (c.http10 ? listsToken(*connection, "keep-alive")
                                          : !listsToken(*connection, "close"));
    c.isHead = c.req.method == "HEAD";
    c.expectContinue = !c.http10 && expect && iequals(*expect, "100-continue");
    if (coding) {
        if (length) return 400;  // both: a request that two readers could split differently
        if (!iequals(*coding, "chunked")) return 501;
        c.phase = Conn::Phase::Chunked;
        c.chunk = Conn::Chunk::Size;
        c.trailerBytes = 0;
        leaveHead(c);
        return 0;
    }
    if (length) {
        if (length->empty() || length->size() > 18) return length->empty() ? 400 : 413;
        std::size_t n = 0;
        for (char ch : *length) {
            if (ch < '0' || ch > '9') return 400;
            n = n * 10 + static_cast<std::size_t>(ch - '0');
        }
        if (n > o.maxBody) return 413;
        if (n > o.largeBody) {
            if (!front->takeLarge()) return 503;
            c.largeSlot = true;
            // Room for the whole body at once: no doubling and copying while it comes.
            c.in.reserve(c.in.size() + n);
        }
        if (n > 0) {
            c.phase = Conn::Phase::Body;
            c.bodyLeft = n;
            leaveHead(c);
        }
    }
    return 0;
}

// One step through a chunked body: 0 when it is whole, -1 for more input, else a status.
int HttpFront::Impl::Loop::chunkStep(Conn& c) {
    const HttpFrontOptions& o = front->options;
    for (;;) {
        std::size_t avail = c.in.size() - c.pos;
        switch (c.chunk) {
            case Conn::Chunk::Size: {
                std::size_t nl = c.in.find('\n', c.pos);
                if (nl == std::string::npos) return avail > 1024 ? 400 : -1;
                std::string_view line(c.in.data() + c.pos, nl - c.pos);
                c.pos = nl + 1;
                line = trim(line.substr(0, line.find(';')));
                if (!line.empty() && line.back() == '\r')
                    line = trim(line.substr(0, line.size() - 1));
                if (line.empty() || line.size() > 15) return 400;
                std::size_t size = 0;
                for (char ch : line) {
                    int d = ch >= '0' && ch <= '9'                 ? ch - '0'
                            : lower(ch) >= 'a' && lower(ch) <= 'f' ? lower(ch) - 'a' + 10
                                                                   : -1;
                    if (d < 0) return 400;
                    size = size * 16 + static_cast<std::size_t>(d);
                }
                if (size == 0) {
                    c.chunk = Conn::Chunk::Trailer;
                } else if (size > o.maxBody || c.req.body.size() + size > o.maxBody) {
                    return 413;
                } else if (!c.largeSlot && c.req.body.size() + size > o.largeBody) {
                    if (!front->takeLarge()) return 503;
                    c.largeSlot = true;
                    c.bodyLeft = size;
                    c.chunk = Conn::Chunk::Data;
                } else {
                    c.bodyLeft = size;
                    c.chunk = Conn::Chunk::Data;
                }
                break;
            }
            case Conn::Chunk::Data: {
                std::size_t take = std::min(avail, c.bodyLeft);
                c.req.body.append(c.in, c.pos, take);
                c.pos += take;
                c.bodyLeft -= take;
                if (c.bodyLeft > 0) return -1;
                c.chunk = Conn::Chunk::DataEnd;
                break;
            }
            case Conn::Chunk::DataEnd:
                if (avail < 1 || (c.in[c.pos] == '\r' && avail < 2)) return -1;
                if (c.in[c.pos] == '\n') {
                    c.pos += 1;
                } else if (c.in.compare(c.pos, 2, "\r\n") == 0) {
                    c.pos += 2;
                } else {
                    return 400;
                }
                c.chunk = Conn::Chunk::Size;
                break;
            case Conn::Chunk::Trailer: {
                std::size_t nl = c.in.find('\n', c.pos);
                if (nl == std::string::npos) return c.trailerBytes + avail > o.maxHead ? 431 : -1;
                std::size_t len = nl - c.pos;
                bool blank = len == 0 || (len == 1 && c.in[c.pos] == '\r');
                c.trailerBytes += len + 1;
                c.pos = nl + 1;
                if (blank) return 0;
                if (c.trailerBytes > o.maxHead) return 431;
                break;  // trailer fields are read and dropped
            }
        }
    }
}

void HttpFront::Impl::Loop::dispatch(Conn& c, Clock::time_point now) {
    ++c.served;
    ApiAnswer a;
    // What the handler may ask for, reached through one pointer so that neither hook
    // allocates (a std::function keeps a capture of one pointer in place).
    struct Hooks {
        Loop& loop;
        Conn& c;
        std::shared_ptr<Pending> later;
        std::shared_ptr<StreamChannel> stream;
    } hooks{*this, c, nullptr, nullptr};
    std::shared_ptr<Pending>& later = hooks.later;
    std::shared_ptr<StreamChannel>& stream = hooks.stream;
    c.req.answerLater = [h = &hooks]() -> HttpResponder {
        if (!h->later) h->later = std::make_shared<Pending>(h->loop.mailbox, h->c.id);
        return [p = h->later](ApiAnswer answer) { p->send(std::move(answer)); };
    };
    c.req.answerStream = [h = &hooks]() -> std::shared_ptr<HttpStream> {
        if (!h->stream) {
            h->stream = std::make_shared<StreamChannel>();
            h->stream->box = h->loop.mailbox;
            h->stream->conn = h->c.id;
            h->stream->bound = h->loop.front->options.maxStreamBacklog;
        }
        return h->stream;
    };
    try {
        a = front->handler(c.req);
    } catch (const std::bad_alloc&) {
        a = ApiAnswer::error(503, "The server is out of memory; retry later");
        if (later) later->sent = true;  // answered here instead
        later.reset();
    } catch (...) {
        a = ApiAnswer::error(500, "Internal server error");
        if (later) later->sent = true;
        later.reset();
    }
    c.req.answerLater = nullptr;
    c.req.answerStream = nullptr;
    if (stream) {
        if (a.status == 200 && !later && c.req.refused == 0)
            return respondStream(c, std::move(a), std::move(stream), now);
        stream->markClosed();
    }
    if (later) {
        // Nothing more of this connection is read or handled until the answer comes; it is
        // neither idle nor shed meanwhile.
        c.awaiting = true;
        awaiting.emplace(c.id, &c);
        leaveHead(c);
        c.req.body = std::string();
        return;
    }
    respond(c, std::move(a), now);
}

// Answers that handlers gave later: each is sent as if its handler had just returned it, and
// the connection goes on with what it has pipelined since.
void HttpFront::Impl::Loop::takeAnswers(Clock::time_point now) {
    std::uint64_t count = 0;
    ssize_t ignored = read(mailbox->fd, &count, sizeof count);
    (void)ignored;
    std::vector<std::pair<std::uint64_t, ApiAnswer>> taken;
    std::vector<std::shared_ptr<StreamChannel>> fed;
    {
        std::lock_guard lock(mailbox->mutex);
        taken.swap(mailbox->answers);
        fed.swap(mailbox->streams);
    }
    for (auto& s : fed) {
        auto it = streams.find(s->conn);
        if (it == streams.end() || it->second->stream != s) {
            s->markClosed();  // closed meanwhile
            continue;
        }
        try {
            feedStream(*it->second, now);
        } catch (const std::bad_alloc&) {
            if (it->second->fd >= 0) close(*it->second);
        }
    }
    for (auto& [id, a] : taken) {
        auto it = awaiting.find(id);
        if (it == awaiting.end()) continue;  // closed meanwhile
        Conn& c = *it->second;
        awaiting.erase(it);
        c.awaiting = false;
        try {
            respond(c, std::move(a), now);
            drive(c, now);
        } catch (const std::bad_alloc&) {
            if (c.fd >= 0) close(c);
        }
    }
}

void HttpFront::Impl::Loop::respond(Conn& c, ApiAnswer&& a, Clock::time_point now) {
    const bool refused = c.req.refused != 0;
    const bool large = c.largeSlot || a.body.size() >= kOutHighWater;
    if (large) front->trimWanted.store(true, std::memory_order_relaxed);
    releaseLarge(c);
    c.req.body = std::string();
    bool close = refused || !c.keepAlive || stopping || front->stopping ||
                 c.served >= front->options.maxRequestsPerConnection;
    const bool bodyless = a.status == 204 || a.status == 304 || (a.status >= 100 && a.status < 200);

    // An answer that names chunked framing (the head of a streamed read, answered to HEAD)
    // keeps it: its body, if any, goes as one chunk.
    bool chunked = false;
    for (const auto& [k, v] : a.headers)
        chunked = chunked || (iequals(k, "Transfer-Encoding") && iequals(v, "chunked"));
    chunked = chunked && !c.http10 && !bodyless;
    if (chunked && !c.isHead) a.body = chunkOf(a.body) + "0\r\n\r\n";
    std::string out;
    const bool withBody = !bodyless && !c.isHead;
    const bool inline_ = a.body.size() <= kCoalesce / 4;
    out.reserve(160 + (withBody && inline_ ? a.body.size() : 0));
    out += "HTTP/1.1 ";
    out += std::to_string(a.status);
    out += ' ';
    out += reasonOf(a.status);
    out += "\r\n";
    if (!bodyless) {
        if (!a.contentType.empty()) {
            out += "Content-Type: ";
            out += a.contentType;
            out += "\r\n";
        }
        if (chunked) {
            out += "Transfer-Encoding: chunked\r\n";
        } else {
            out += "Content-Length: ";
            out += std::to_string(a.body.size());
            out += "\r\n";
        }
    }
    for (const auto& [k, v] : a.headers) {
        if (iequals(k, "Connection")) {
            close = close || listsToken(v, "close");
            continue;
        }
        if (iequals(k, "Content-Length") || iequals(k, "Transfer-Encoding") ||
            k.find_first_of("\r\n:") != std::string::npos ||
            v.find_first_of("\r\n") != std::string::npos) {
            continue;
        }
        out += k;
        out += ": ";
        out += v;
        out += "\r\n";
    }
    if (close) {
        out += "Connection: close\r\n";
    } else if (c.http10) {
        out += "Connection: keep-alive\r\n";
    }
    out += "\r\n";
    if (withBody && inline_) out += a.body;
    queue(c, std::move(out));
    if (withBody && !inline_) queue(c, std::move(a.body));

    c.req = HttpRequest{};
    c.req.remote = c.remote;
    c.phase = Conn::Phase::Head;
    c.expectContinue = false;
    c.isHead = false;
    c.since = now;
    enterHead(c);
    if (close) c.closeAfterWrite = true;
    if (refused) c.mayHaveMore = true;
}

// The head and the first bytes of a stream; then what was sent meanwhile.
void HttpFront::Impl::Loop::respondStream(Conn& c, ApiAnswer&& a,
                                          std::shared_ptr<StreamChannel> stream,
                                          Clock::time_point now) {
    releaseLarge(c);
    std::string out = "HTTP/1.1 200 OK\r\n";
    if (!a.contentType.empty()) {
        out += "Content-Type: ";
        out += a.contentType;
        out += "\r\n";
    }
    c.chunked = false;
    for (const auto& [k, v] : a.headers)
        c.chunked = c.chunked || (iequals(k, "Transfer-Encoding") && iequals(v, "chunked"));
    c.chunked = c.chunked && !c.http10;
    if (c.chunked) out += "Transfer-Encoding: chunked\r\n";
    for (const auto& [k, v] : a.headers) {
        if (iequals(k, "Connection") || iequals(k, "Content-Length") ||
            iequals(k, "Transfer-Encoding") ||
            k.find_first_of("\r\n:") != std::string::npos ||
            v.find_first_of("\r\n") != std::string::npos) {
            continue;
        }
        out += k + ": " + v + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    if (!c.isHead) out += c.chunked ? chunkOf(a.body) : a.body;
    if (c.unsent == 0) c.since = now;
    queue(c, std::move(out));
    c.req = HttpRequest{};
    c.req.remote = c.remote;
    std::string().swap(c.in);  // what follows is read and dropped
    c.pos = c.scanned = 0;
    c.expectContinue = false;
    leaveHead(c);
    c.stream = std::move(stream);
    c.streamBound = front->options.maxStreamBacklog + c.unsent;
    streams.emplace(c.id, &c);
    feedStream(c, now);
}

// Moves a stream's pending bytes to its output; cuts it off when too far behind.
void HttpFront::Impl::Loop::feedStream(Conn& c, Clock::time_point now) {
    std::string bytes;
    bool ending = false;
    bool failing = false;
    bool cut = false;
    {
        std::lock_guard lock(c.stream->mutex);
        bytes.swap(c.stream->pending);
        c.stream->posted = false;
        ending = c.stream->ending;
        failing = c.stream->failing;
        cut = c.stream->cut;
    }
    if (cut || c.unsent + bytes.size() > c.streamBound) return close(c);
    if (c.unsent == 0) c.since = now;  // the write timeout counts from here
    if (c.chunked) {
        bytes = chunkOf(bytes);
        // The last chunk says the answer is whole; a failed one closes without it.
        if (ending && !failing) bytes += "0\r\n\r\n";
    }
    queue(c, std::move(bytes));
    c.stream->onLoop.store(c.unsent, std::memory_order_relaxed);
    if (ending) c.closeAfterWrite = true;
    flush(c, now);
}

// Writes what is pending; false when the connection was closed.
bool HttpFront::Impl::Loop::flush(Conn& c, Clock::time_point now) {
    while (c.unsent > 0) {
        ssize_t n = transmit(c);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            close(c);
            return false;
        }
        std::size_t sent = static_cast<std::size_t>(n);
        c.unsent -= sent;
        while (sent > 0) {
            const std::size_t left = c.out.front().size() - c.outPos;
            if (sent < left) {
                c.outPos += sent;
                break;
            }
            sent -= left;
            c.out.pop_front();
            c.outPos = 0;
        }
        c.since = now;
    }
    if (c.stream) c.stream->onLoop.store(c.unsent, std::memory_order_relaxed);
    if (c.unsent > 0) {
        interest(c, EPOLLOUT);
        return true;
    }
    if (c.stream) c.streamBound = front->options.maxStreamBacklog;
    if (c.closeAfterWrite && c.phase != Conn::Phase::Lingering) {
        if (!c.mayHaveMore && c.pos == c.in.size()) {
            close(c);  // all read: nothing unread to reset the connection with
            return false;
        }
        linger(c, now);
    } else {
        interest(c, c.awaiting ? 0u : std::uint32_t{EPOLLIN});  // awaiting: hang-ups, errors
    }
    return true;
}

void HttpFront::Impl::Loop::interest(Conn& c, std::uint32_t events) {
    if (c.tlsWantsWrite) events |= EPOLLOUT;
    if (c.events == events) return;
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = &c;
    epoll_ctl(epfd, EPOLL_CTL_MOD, c.fd, &ev);
    c.events = events;
}

// After the last answer: no more writing, and what the peer still sends (the rest of a
// refused body, say) is read and dropped for a while, so that closing with unread input
// does not reset the connection before the peer has read the answer.
void HttpFront::Impl::Loop::linger(Conn& c, Clock::time_point now) {
    if (c.ssl) {
        ERR_clear_error();
        SSL_shutdown(c.ssl);  // close_notify, where the socket has room for it
        c.tlsWantsWrite = false;
    }
    shutdown(c.fd, SHUT_WR);
    leaveHead(c);
    c.phase = Conn::Phase::Lingering;
    c.in.clear();
    c.pos = c.scanned = 0;
    c.since = now;
    interest(c, EPOLLIN);
}

void HttpFront::Impl::Loop::close(Conn& c) {
    int fd = c.fd;
    // Out of the epoll set first: close() alone leaves it there while another process still
    // holds the socket (a child forked by the embedding program, before its exec), and the
    // set would go on naming a connection that no longer exists.
    epoll_ctl(epfd, EPOLL_CTL_DEL, fd, nullptr);
    if (c.ssl) SSL_free(c.ssl);
    c.ssl = nullptr;
    ::close(fd);
    c.fd = -1;
    leaveHead(c);
    releaseLarge(c);
    if (c.awaiting) awaiting.erase(c.id);
    c.awaiting = false;
    if (c.stream) {
        streams.erase(c.id);
        c.stream->markClosed();
        c.stream.reset();
    }
    front->release(c.remote);
    // Kept until the end of the batch of events: a later event of the batch may name it.
    if (auto it = conns.find(fd); it != conns.end()) {
        graveyard.push_back(std::move(it->second));
        conns.erase(it);
    }
    load.fetch_sub(1, std::memory_order_relaxed);
}

void HttpFront::Impl::Loop::sweep(Clock::time_point now) {
    const HttpFrontOptions& o = front->options;
    std::vector<Conn*> expired;
    for (auto& [fd, c] : conns) {
        bool over = false;
        if (c->awaiting) {
            continue;  // its handler has it; the answer comes
        } else if (c->stream && c->phase != Conn::Phase::Lingering) {
            // A stream lasts until it ends, unless its reader stops taking its bytes.
            over = stopping || (c->unsent > 0 && now - c->since >= o.writeTimeout);
        } else if (c->phase == Conn::Phase::Lingering) {
            over = now - c->since >= kLingerTime;
        } else if (c->unsent > 0) {
            over = now - c->since >= o.writeTimeout;
        } else if (idle(*c)) {
            over = stopping || now - c->since >= o.idleTimeout;
        } else if (c->phase == Conn::Phase::Head) {
            over = now - c->since >= o.readTimeout;
        } else {
            over = now - c->lastRead >= o.readTimeout;
        }
        if (over) expired.push_back(c.get());
    }
    for (Conn* c : expired) close(*c);
}

long raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<long>::max()
                                           : static_cast<long>(limit.rlim_cur);
}

HttpFront::HttpFront(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
HttpFront::~HttpFront() = default;

Result<std::unique_ptr<HttpFront>> HttpFront::listen(HttpFrontOptions options, Handler handler) {
    auto impl = std::make_unique<Impl>();
    impl->options = std::move(options);
    impl->handler = std::move(handler);
    const HttpFrontOptions& o = impl->options;
    const std::string where = o.host + ":" + std::to_string(o.port);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(o.host.c_str(), std::to_string(o.port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        return Status::Unavailable("cannot listen on " + where + ": unknown address");
    }
    std::string failure = "no address";
    for (addrinfo* a = found; a != nullptr && impl->listenFd < 0; a = a->ai_next) {
        int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            impl->listenFd = fd;
        } else {
            failure = std::strerror(errno);
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (impl->listenFd < 0)
        return Status::Unavailable("cannot listen on " + where + ": " + failure);

    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    getsockname(impl->listenFd, reinterpret_cast<sockaddr*>(&bound), &len);
    impl->port =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                          : reinterpret_cast<sockaddr_in&>(bound).sin_port);

    if (!o.tlsCert.empty() || !o.tlsKey.empty()) {
        auto ctx = tlsContext(o.tlsCert, o.tlsKey);
        if (!ctx.ok()) return ctx.status();
        impl->tls = ctx.value();
    }
    std::call_once(g_reserveInstalled, [&o] {
        g_reservesWanted.store(std::clamp(o.maxLargeBodies + 1, 2, kMaxReserves),
                               std::memory_order_relaxed);
        armMemoryReserve();
    });
    impl->maxConnections = o.maxConnections;
    if (impl->maxConnections <= 0) {
        // What the descriptor limit leaves after the server's own: the store's and the
        // accounts' connections (three descriptors each, up to one per thread), the loops'
        // own, the logs and files, and a margin.
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            const long total = static_cast<long>(limit.rlim_cur);
            const long reserve = 64 + 8L * std::max(1, o.threads);
            impl->maxConnections = static_cast<int>(std::min<long>(
                std::max(total - reserve, total / 2), std::numeric_limits<int>::max()));
        }
    }

    impl->stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (impl->stopFd < 0)
        return Status::Unavailable(std::string("eventfd: ") + std::strerror(errno));
    for (int i = 0; i < std::max(1, o.threads); ++i) {
        auto loop = std::make_unique<Impl::Loop>();
        loop->front = impl.get();
        loop->epfd = epoll_create1(EPOLL_CLOEXEC);
        if (loop->epfd < 0)
            return Status::Unavailable(std::string("epoll: ") + std::strerror(errno));
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLEXCLUSIVE;
        ev.data.ptr = nullptr;
        epoll_ctl(loop->epfd, EPOLL_CTL_ADD, impl->listenFd, &ev);
        ev.events = EPOLLIN;
        ev.data.ptr = &impl->stopFd;
        epoll_ctl(loop->epfd, EPOLL_CTL_ADD, impl->stopFd, &ev);
        loop->inboxFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (loop->inboxFd < 0)
            return Status::Unavailable(std::string("eventfd: ") + std::strerror(errno));
        ev.data.ptr = &loop->inboxFd;
        epoll_ctl(loop->epfd, EPOLL_CTL_ADD, loop->inboxFd, &ev);
        loop->mailbox->fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (loop->mailbox->fd < 0)
            return Status::Unavailable(std::string("eventfd: ") + std::strerror(errno));
        ev.data.ptr = loop->mailbox.get();
        epoll_ctl(loop->epfd, EPOLL_CTL_ADD, loop->mailbox->fd, &ev);
        impl->loops.push_back(std::move(loop));
    }
    return std::unique_ptr<HttpFront>(new HttpFront(std::move(impl)));
}

int HttpFront::port() const {
    return m_impl->port;
}

int HttpFront::openConnections() const {
    return m_impl->openConnections();
}

int HttpFront::largeBodiesInUse() const {
    return m_impl->largeBodies.load(std::memory_order_relaxed);
}

Status HttpFront::reloadTls() {
    if (!m_impl->tls) return Status::Ok();
    auto ctx = tlsContext(m_impl->options.tlsCert, m_impl->options.tlsKey);
    if (!ctx.ok()) return ctx.status();
    SSL_CTX* old = nullptr;
    {
        std::lock_guard lock(m_impl->tlsMutex);
        old = m_impl->tls;
        m_impl->tls = ctx.value();
    }
    // Each open connection's SSL holds a reference of its own to the context it began with.
    SSL_CTX_free(old);
    return Status::Ok();
}

void HttpFront::run() {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < m_impl->loops.size(); ++i) {
        threads.emplace_back([loop = m_impl->loops[i].get()] { loop->serve(); });
    }
    m_impl->loops[0]->serve();
    for (auto& t : threads) t.join();
}

void HttpFront::stop() {
    if (m_impl->stopping.exchange(true)) return;
    shutdown(m_impl->listenFd, SHUT_RD);  // no new connections; the descriptor stays for run()
    std::uint64_t one = 1;
    ssize_t ignored = write(m_impl->stopFd, &one, sizeof one);
    (void)ignored;
}

}  // namespace quorin
