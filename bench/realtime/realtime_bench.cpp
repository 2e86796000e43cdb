// Change streams of a real quorin-server against a bare event-loop broadcaster, on loopback.
//
//   realtime_bench [--listeners 1,100,1000,10000] [--writes 40] [--runs 1] [--no-sync]
//
// Each side runs as a process of its own (this program again, with --serve or --bare), so
// that its memory is its own:
//   server  quorin-server in-process with the project's rules. Every listener is an account
//           of its own, streaming /users/<writer> (readable by the signed-in, the e-mail
//           hidden from others), so each event is judged by the rules once per listener; the
//           writer PUTs /users/<writer>/username.
//   bare    one epoll thread that answers every GET with the same event-stream head and, for
//           every PUT, answers 200 and writes one event of the same size to every stream: the
//           least a broadcast over these sockets can cost, with the same client.
// Listeners are added in stages; at each stage the writer makes --writes writes, one at a
// time, and the time from sending each write to each listener's reading its event is
// recorded (min/median/p99/max over every write and listener, and the p99 of the slowest
// listener per write). At the largest stage, before its writes, the side's resident memory
// against before any listener gives the memory per idle stream.
//
// The client raises its descriptor limit to the hard limit and spreads its connections over
// 127.0.0.1-127.0.0.8; they close with a reset, leaving no TIME_WAIT behind.
// Goals: 10,000 idle streams under 200 MB in all; 1,000 listeners p99 under 20 ms. Exit 1 when
// a goal is missed at a stage that was measured.
// QUORIN_BENCH_SMOKE=1: 1 and 8 listeners and 3 writes by default; every listener must get
// every event and every figure must be sane, and the goals are not applied (see smoke.h).

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "accounts/accountstore.h"
#include "server/httpserver.h"
#include "smoke.h"
#include "tree/value.h"

// Compares two broadcasters by driving both through the same client code. The process either
// becomes one side, through serve or bare, or acts as the client: it spawns the sides one after
// another, puts each through measure and prints the Stage and Sustained figures. There one thread
// writes through Writer while the reader threads of Listeners take in the streams, and the two
// meet in atomics and per-reader mutexes. A write is matched to its events by the number in its
// value: "n1042" goes out and the reader takes 1042 back out of the event. So a write has to be
// announced with expect or sent before it is sent, and numbers must keep rising for the life of
// the process.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Filled by startOn and read by die. In a side's own process it stays empty, so die there just
// prints and exits.
std::vector<pid_t> g_children;  // the sides started, ended with the client

// Exit status 2 marks a run that could not be measured, apart from the 1 main returns for a missed
// goal. The children are killed first because std::exit does not run the destructors or the stop
// calls of the frames it leaves.
[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "realtime_bench: %s\n", what.c_str());
    for (pid_t p : g_children) kill(p, SIGKILL);
    std::exit(2);
}

// Steady clock, so a clock adjustment cannot bend a latency. Send and arrival times are both taken
// in the client process, which is what makes their difference meaningful.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// ---- the two sides, each in a process of its own ----

int serve(const std::string& dir, int port, bool sync, const std::string& cpus) {
    // The pin has to come before the server is created: the call affects the calling thread, and
    // threads started later inherit its mask. "2,3" sets processors 2 and 3; "all" or an empty
    // text leaves the mask alone.
    if (!cpus.empty() && cpus != "all") {
        cpu_set_t set;
        CPU_ZERO(&set);
        std::stringstream list(cpus);
        std::string item;
        while (std::getline(list, item, ',')) CPU_SET(std::stoi(item), &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) die("server: cannot pin to " + cpus);
    }
    quorin::ServerConfig c;
    c.listenPort = port;
    c.dataDir = dir;
    c.accessLog = "off";
    // The client opens its thousands of streams from a handful of loopback addresses and signs up
    // one account per listener, so the per-address and per-minute settings are chosen with that
    // load in mind.
    c.connectionsPerAddress = 0;
    c.accountCallsPerMinute = 10000000;
    c.passwordOpsLimit = quorin::AccountStoreOptions::kTestOpsLimit;
    c.passwordMemLimit = quorin::AccountStoreOptions::kTestMemLimit;
    // Comes from --no-sync on the client's command line, passed on as the word "sync" or "nosync".
    c.syncEveryWrite = sync;
    auto s = quorin::QuorinServer::create(std::move(c));
    if (!s.ok()) die("server: " + s.status().toString());
    return (*s)->run().ok() ? 0 : 1;
}

// One epoll loop: GETs become streams, a PUT is answered and broadcast to every stream.
int bare(int port) {
    // The listening socket is non-blocking so that the accept loop below can run until accept4
    // fails, instead of hanging once the queue is empty.
    int lfd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    int one = 1;
    setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(lfd, 4096) != 0)
        die("bare: cannot listen");
    int ep = epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = lfd;
    epoll_ctl(ep, EPOLL_CTL_ADD, lfd, &ev);
    std::vector<int> streams;
    // Flags by descriptor number, so that closing a connection that was no stream, such as the
    // writer's or startOn's probe, skips the search through streams.
    std::vector<char> isStream(1 << 16, 0);
    std::map<int, std::string> inputs;  // each connection's unparsed input
    // The HTTP head and a first put event go out together. Listeners.run counts a listener as
    // ready at its first put event, so grow would wait in vain if the event were left out.
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n"
        "Connection: close\r\n\r\nevent: put\ndata: {\"path\":\"/\",\"data\":{\"clicks\":0,"
        "\"username\":\"writer\"}}\n\n";
    char buf[65536];
    epoll_event events[256];
    for (;;) {
        int n = epoll_wait(ep, events, 256, -1);
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == lfd) {
                // Takes all waiting connections in one go, as grow opens up to 256 at a time.
                for (;;) {
                    int c = accept4(lfd, nullptr, nullptr, SOCK_NONBLOCK);
                    if (c < 0) break;
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    ev.events = EPOLLIN;
                    ev.data.fd = c;
                    epoll_ctl(ep, EPOLL_CTL_ADD, c, &ev);
                }
                continue;
            }
            ssize_t got = recv(fd, buf, sizeof buf, 0);
            // End of stream and errors are treated alike. The descriptor's leftover input and
            // stream flag must go with it, because the kernel hands the same number to a later
            // connection.
            if (got <= 0) {
                epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
                close(fd);
                inputs.erase(fd);
                if (static_cast<std::size_t>(fd) < isStream.size() && isStream[fd]) {
                    isStream[fd] = 0;
                    streams.erase(std::find(streams.begin(), streams.end(), fd));
                }
                continue;
            }
            // TCP may split a request anywhere, so bytes collect per connection until the head and
            // the whole body are in. One request is taken per read, which is enough here: Writer
            // waits for an answer before it sends its next request, and a listener sends just one.
            std::string& pending = inputs[fd];
            pending.append(buf, static_cast<std::size_t>(got));
            const auto headEnd = pending.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            std::size_t length = 0;
            // Looks for the length in the head alone, hence the comparison with headEnd; 16 is the
            // length of "Content-Length: ". A GET has no such line and keeps length 0.
            if (auto cl = pending.find("Content-Length: "); cl != std::string::npos && cl < headEnd)
                length = std::stoul(pending.substr(cl + 16));
            if (pending.size() < headEnd + 4 + length) continue;
            const std::string req = pending.substr(0, headEnd + 4 + length);
            pending.erase(0, req.size());
            if (req.rfind("GET", 0) == 0) {
                send(fd, head.data(), head.size(), MSG_NOSIGNAL);
                streams.push_back(fd);
                if (static_cast<std::size_t>(fd) < isStream.size()) isStream[fd] = 1;
            } else if (req.rfind("PUT", 0) == 0) {
                const std::string value = req.substr(headEnd + 4);
                const std::string answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json; "
                    "charset=utf-8\r\nContent-Length: " +
                    std::to_string(value.size()) + "\r\n\r\n" + value;
                // Same form as the real side's event as far as the reader cares: the written value
                // follows the last "data": key. A body of "n1042", quotes included, becomes
                // {"path":"/username","data":"n1042"}.
                const std::string e =
                    "event: put\ndata: {\"path\":\"/username\",\"data\":" + value + "}\n\n";
                // The broadcast goes before the writer's answer, so the bare side's
                // acknowledgement time includes the sends to all the streams. Swapping the two
                // would lower its ack p50 and leave the work unchanged.
                for (int s : streams) send(s, e.data(), e.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        }
    }
}

// ---- the client ----

struct Listener {
    int fd = -1;
    bool ready = false;  // head and first event read
    std::string in;
    // Starts at -1, below any write number. This and worstUs are touched by the reader thread and
    // by worst and caughtUp, all under the reader's listenersMutex.
    int last = -1;         // the highest write number it has read, under sustained writes
    double worstUs = 0;    // how far behind it was at worst, likewise
};

// Resident memory of another process in kB, as /proc reports it. atol skips the blanks after the 6
// characters of "VmRSS:" and stops at the unit. Returns -1 when the process is gone or the line is
// absent.
long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Readers on a few threads, each with an epoll set of its own listeners; they record when
// each event carrying a write's number arrives.
class Listeners {
public:
    // All readers exist, with their epoll sets, before the first thread starts. Each thread keeps
    // a pointer to its Reader, which stays valid because the vector holds unique_ptrs.
    Listeners(int port, int threads) : m_port(port) {
        for (int i = 0; i < threads; ++i) {
            auto r = std::make_unique<Reader>();
            r->ep = epoll_create1(0);
            m_readers.push_back(std::move(r));
        }
        for (auto& r : m_readers) r->thread = std::thread([this, r = r.get()] { run(*r); });
    }
    // The order matters: the threads are joined first, so no reader can still be using a socket or
    // epoll set when it is closed. A reader idle in epoll_wait notices m_stop within its 50 ms
    // timeout.
    ~Listeners() {
        m_stop = true;
        for (auto& r : m_readers) r->thread.join();
        for (auto& r : m_readers) {
            for (auto& l : r->all) {
                linger lg{1, 0};  // a reset: no TIME_WAIT
                setsockopt(l->fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
                close(l->fd);
            }
            close(r->ep);
        }
    }

    // Opens listeners up to `total` with the targets given, and waits for each first event.
    void grow(std::size_t total, const std::vector<std::string>& targets) {
        // The total is cumulative, so a stage adds to the streams already open. Going from 100 to
        // 1,000 takes four batches: three of 256 and one of 132. Waiting after each batch keeps
        // the number of streams being set up at once to 256.
        while (m_opened < total) {
            const std::size_t batch = std::min<std::size_t>(total - m_opened, 256);
            for (std::size_t k = 0; k < batch; ++k, ++m_opened) {
                int fd = socket(AF_INET, SOCK_STREAM, 0);
                if (fd < 0) die("socket: " + std::string(std::strerror(errno)));
                sockaddr_in from{};
                from.sin_family = AF_INET;
                from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + (m_opened % 8));
                if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
                    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
                }
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(static_cast<std::uint16_t>(m_port));
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                    die("connect: " + std::string(std::strerror(errno)));
                // With one target per listener, listener i streams with account i's token; the
                // bare side passes a single target, which all its listeners share.
                const std::string req = "GET " + targets[m_opened % targets.size()] +
                                        " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                        "Accept: text/event-stream\r\n\r\n";
                send(fd, req.data(), req.size(), MSG_NOSIGNAL);
                Reader& r = *m_readers[m_opened % m_readers.size()];
                auto l = std::make_unique<Listener>();
                l->fd = fd;
                epoll_event ev{};
                ev.events = EPOLLIN;
                // The event carries the Listener's address. Moving the unique_ptr into r.all, or
                // that vector growing later, does not move the Listener itself.
                ev.data.ptr = l.get();
                {
                    std::lock_guard lock(r.mutex);
                    r.all.push_back(std::move(l));
                }
                // Registered last: from here on the reader thread may touch the listener, so its
                // descriptor must already be set and its owner in place.
                epoll_ctl(r.ep, EPOLL_CTL_ADD, fd, &ev);
            }
            const auto deadline = Clock::now() + 30s;
            while (m_ready.load() < m_opened) {
                if (Clock::now() > deadline) die("listeners did not get their first event");
                std::this_thread::sleep_for(1ms);
            }
        }
    }

    // Arrivals of write `n`'s event from now on.
    void expect(int n, std::int64_t sentNs) {
        // Call this before the write is sent. An event with the new number may arrive at once, and
        // it would be missed or measured from the previous write's time if these were stored
        // afterwards. A late event of an earlier write no longer equals m_write and is not
        // counted.
        m_write.store(n);
        m_sentNs.store(sentNs);
        m_arrived.store(0);
    }
    std::size_t arrived() const { return m_arrived.load(); }
    // The latencies recorded since the last call, in microseconds.
    std::vector<double> take() {
        // Emptying the lists is what separates the stages: 100 listeners and 40 writes give 4,000
        // values, none left over for the next stage.
        std::vector<double> out;
        for (auto& r : m_readers) {
            std::lock_guard lock(r->mutex);
            out.insert(out.end(), r->latencies.begin(), r->latencies.end());
            r->latencies.clear();
        }
        return out;
    }
    std::size_t size() const { return m_opened; }

    // Sustained writes: write numbers from `base` on are sent at the times told by sent(),
    // and each listener keeps how far behind it was at worst: at each event, the time since
    // the first write it had not yet seen was sent.
    void sustain(int base) {
        // The old times are cleared before the new base is stored, since a base of 0 or more is
        // what makes the readers call behindAt. A slot still at 0 means "no time known" there and
        // is skipped.
        for (auto& t : m_sentAt) t.store(0);
        m_sustainBase = base;
    }
    void sent(int n, std::int64_t ns) {
        // The slot is the distance from the base: with base 1120, write 1125 goes to slot 5.
        // Numbers past the table's 4,194,304 slots are dropped, and behindAt then records no lag
        // for them.
        if (n - m_sustainBase < static_cast<int>(m_sentAt.size())) m_sentAt[n - m_sustainBase] = ns;
    }
    // Each listener's worst lag in microseconds, and how many have read write `n` or later.
    std::vector<double> worst(int n, std::size_t& caughtUp) {
        std::vector<double> out;
        caughtUp = 0;
        for (auto& r : m_readers) {
            // Both mutexes are needed: one guards the list of listeners, the other their progress
            // fields. scoped_lock takes the pair without risk of deadlock, though a reader already
            // holds listenersMutex when it takes mutex.
            std::scoped_lock lock(r->listenersMutex, r->mutex);
            for (auto& l : r->all) {
                out.push_back(l->worstUs);
                caughtUp += l->last >= n;
            }
        }
        return out;
    }
    // Polled by sustain while the last write spreads. It waits for any batch of events a reader is
    // in the middle of.
    std::size_t caughtUp(int n) {
        std::size_t k = 0;
        for (auto& r : m_readers) {
            std::scoped_lock lock(r->listenersMutex, r->mutex);
            for (auto& l : r->all) k += l->last >= n;
        }
        return k;
    }

private:
    void behindAt(Listener& l, int value, std::int64_t at) {
        // With several writers, events can come out of number order. A lower number than one
        // already read says nothing new about the lag and must not move last back.
        if (value <= l.last) return;
        const int base = m_sustainBase.load();
        // The lag runs from the oldest write not yet seen, not from the one that just arrived.
        // With base 1000 and last 1003, event 1007 is measured from the sending of 1004, slot 4. A
        // listener without sustained events yet has a last below the base, so the base is used.
        const int firstUnseen = std::max(l.last + 1, base);
        const std::size_t i = static_cast<std::size_t>(firstUnseen - m_sustainBase);
        const std::int64_t sentNs = i < m_sentAt.size() ? m_sentAt[i].load() : 0;
        if (sentNs > 0) l.worstUs = std::max(l.worstUs, (at - sentNs) / 1000.0);
        l.last = value;
    }

    // One thread's share of the listeners. The thread reaches them through epoll pointers rather
    // than through the list, so grow can extend the list while events are being read.
    struct Reader {
        int ep = -1;
        std::thread thread;
        std::mutex mutex;
        std::mutex listenersMutex;                   // held while events are read
        std::vector<std::unique_ptr<Listener>> all;  // guarded by mutex
        std::vector<double> latencies;               // guarded by mutex
    };

    void run(Reader& r) {
        epoll_event events[512];
        char buf[65536];
        while (!m_stop) {
            // The timeout bounds how long the destructor waits for an idle reader.
            int n = epoll_wait(r.ep, events, 512, 50);
            // One arrival time for the whole batch, taken before the lock and before parsing.
            // Neither waiting for caughtUp to let go nor working through the listeners ahead in
            // the batch is added to a latency.
            const std::int64_t at = nowNs();
            std::unique_lock held(r.listenersMutex);
            for (int i = 0; i < n; ++i) {
                Listener& l = *static_cast<Listener*>(events[i].data.ptr);
                ssize_t got = recv(l.fd, buf, sizeof buf, 0);
                if (got <= 0) {
                    // Taken out of the epoll set, or the closed stream would be reported again at
                    // once and keep the thread spinning. The descriptor itself stays open until
                    // the destructor closes it.
                    epoll_ctl(r.ep, EPOLL_CTL_DEL, l.fd, nullptr);
                    std::fprintf(stderr, "realtime_bench: a stream ended\n");
                    continue;
                }
                l.in.append(buf, static_cast<std::size_t>(got));
                std::size_t end;
                // A blank line ends an event. One read may bring several events or part of one; an
                // unfinished tail stays in l.in for the next read.
                while ((end = l.in.find("\n\n")) != std::string::npos) {
                    const std::string_view e(l.in.data(), end);
                    if (!l.ready) {
                        // Searched for anywhere, because the HTTP head stands before the first
                        // event. The head's own end, "\r\n\r\n", contains no "\n\n", so head and
                        // first event come out as one piece.
                        if (e.find("event: put") != std::string_view::npos) {
                            l.ready = true;
                            ++m_ready;
                        }
                    } else if (e.rfind("event: put", 0) == 0) {
                        // The search runs from the end to find the inner "data": key, 7 characters
                        // long, and then skips to the first digit. For "n1042" that passes the
                        // quote and the n, and atoi stops at the closing quote.
                        const auto d = e.rfind("\"data\":");
                        std::size_t v = d + 7;
                        while (v < e.size() && (e[v] < '0' || e[v] > '9')) ++v;
                        const int value = std::atoi(e.data() + v);
                        if (m_sustainBase >= 0 && value >= m_sustainBase) behindAt(l, value, at);
                        // During sustained writes m_write still holds the last stage's number, so
                        // those events feed behindAt and add nothing to latencies.
                        if (value == m_write.load()) {
                            std::lock_guard lock(r.mutex);
                            r.latencies.push_back((at - m_sentNs.load()) / 1000.0);
                            // Counted after the latency is stored, so once arrived() reaches the
                            // number of listeners, take() will find all their values.
                            ++m_arrived;
                        }
                    }
                    // Ends the life of the view e, which points into this string; 2 is the length
                    // of the blank line.
                    l.in.erase(0, end + 2);
                }
            }
        }
    }

    int m_port;
    std::vector<std::unique_ptr<Reader>> m_readers;
    std::size_t m_opened = 0;
    std::atomic<std::size_t> m_ready{0};
    std::atomic<int> m_write{-1};
    std::atomic<std::int64_t> m_sentNs{0};
    std::atomic<std::size_t> m_arrived{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sustainBase{-1};
    // Atomics can be neither copied nor moved, so the vector is made at full size once. Its 32 MiB
    // belong to the client and do not show in a side's resident memory.
    std::vector<std::atomic<std::int64_t>> m_sentAt = std::vector<std::atomic<std::int64_t>>(1 << 22);
};

// A keep-alive connection that sends each request in one write (no Nagle wait between a head
// and its body) and reads its answer.
class Writer {
public:
    explicit Writer(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) die("writer: connect");
    }
    ~Writer() { close(m_fd); }
    // The answer's status.
    int put(const std::string& target, const std::string& body) {
        // Returns 0 when the connection fails, which callers treat like any status other than 200.
        // The body is sent as given, so a JSON string must bring its own quotes.
        const std::string req = "PUT " + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
        if (send(m_fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size()))
            return 0;
        std::string in;
        char buf[4096];
        for (;;) {
            const auto end = in.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto cl = in.find("Content-Length: ");
                // If the header is missing, find gives npos, which is not below end, and the
                // length is 0. The answer is read to its last byte so that the next put on this
                // connection starts at a fresh status line.
                const std::size_t length = cl < end ? std::stoul(in.substr(cl + 16)) : 0;
                // The status follows the 9 characters of "HTTP/1.1 ".
                if (in.size() >= end + 4 + length) return std::atoi(in.c_str() + 9);
            }
            const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) return 0;
            in.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
};

// A loopback port that nothing listens on now, chosen by the kernel (a port made from the
// process id could be one that another program on the machine already holds).
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = 0;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        die("cannot find a free port");
    // Closing frees the port for the side to bind, and leaves a short gap in which another program
    // may take it; start covers that by trying again with a new port.
    close(fd);
    return ntohs(a.sin_port);
}

struct Side {
    std::string name;
    pid_t pid = 0;
    int port = 0;
};

Side startOn(const std::string& name, const std::vector<std::string>& args, int port,
             std::string self, bool& up) {
    // argv holds bare pointers into self and copy, so both must outlive the spawn, and copy must
    // be complete before its addresses are taken. That is also why self comes by value.
    std::vector<char*> argv;
    if (self.empty()) self = std::filesystem::read_symlink("/proc/self/exe").string();
    argv.push_back(self.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        die("cannot start " + name);
    g_children.push_back(pid);
    // Listening once a connection is taken; a child that ended could not listen.
    up = false;
    // Up to 500 tries 20 ms apart, about ten seconds. Each try needs a new socket, and a
    // connection that succeeds is closed at once. A child that has already exited ends the wait
    // early.
    for (int i = 0; i < 500 && !up; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (up) break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(20ms);
    }
    return {name, pid, port};
}

// Starts a side on a free port, `args(port)` its arguments; another port when the one chosen
// was taken in between (other programs' connections take ports from the same range).
Side start(const std::string& name, const std::function<std::vector<std::string>(int)>& args,
           std::string self = "") {
    // The arguments are built anew for every attempt, because the port is part of the child's
    // command line.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = freePort();
        bool up = false;
        Side s = startOn(name, args(port), port, self, up);
        if (up) return s;
        kill(s.pid, SIGKILL);
        waitpid(s.pid, nullptr, 0);
    }
    die(name + ": cannot listen on any port");
    return {};
}

// Waiting after the kill reaps the child, so it is really gone before the next side starts and is
// measured.
void stop(Side& s) {
    kill(s.pid, SIGKILL);
    waitpid(s.pid, nullptr, 0);
}

// Nearest rank, and it sorts the caller's vector in place. For 4,000 values the p99 is index 3959;
// for 40 values it is index 39, the largest, so a slowest p99 over 40 writes is simply their
// maximum. An empty vector gives 0.
double at(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * (v.size() - 1) + 0.5))];
}

// Times are in microseconds. rssKb is read after the stage's writes, unlike the idle figure, which
// measure takes before them.
struct Stage {
    std::size_t listeners;
    double min, p50, p99, max, slowestP99, ackP50;
    long rssKb;
};

// Writes as fast as the server acknowledges them, for a while, with every listener reading.
struct Sustained {
    // From the start until the last writer has its answer, so somewhat longer than the time asked
    // for when a write is under way at the end.
    double seconds = 0;
    std::size_t writes = 0;
    std::vector<double> worstUs;  // each listener's, sorted
    double drainUs = 0;           // from the last write's sending to every listener's having it
    std::size_t caughtUp = 0;
};

struct SustainOptions {
    double seconds = 0;  // 0: none
    int writers = 8;
};

Sustained sustain(Listeners& listeners, int port, const std::string& target,
                  const SustainOptions& o, int& next, const std::string& side) {
    Sustained out;
    // The base must be set before any writer starts, since sent() works out its slot from it.
    const int base = next;
    listeners.sustain(base);
    std::atomic<int> number{base};
    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double>(o.seconds);
    std::vector<std::thread> writers;
    for (int w = 0; w < o.writers; ++w) {
        writers.emplace_back([&] {
            Writer writer(port);
            while (Clock::now() < until && !failed) {
                // The shared counter gives each write its own number. The time is noted before the
                // put, so the lag includes the server's handling of the request.
                const int v = number++;
                listeners.sent(v, nowNs());
                if (writer.put(target, "\"n" + std::to_string(v) + "\"") != 200) failed = true;
            }
        });
    }
    for (auto& t : writers) t.join();
    if (failed) die(side + ": a sustained write failed");
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // One more, alone: every listener must end with it.
    Writer last(port);
    // Sent after all the writers have finished, so it carries the highest number, and a listener
    // that has read it is fully caught up.
    const int final = number++;
    const std::int64_t sentNs = nowNs();
    listeners.sent(final, sentNs);
    if (last.put(target, "\"n" + std::to_string(final) + "\"") != 200)
        die(side + ": the last write failed");
    out.writes = static_cast<std::size_t>(final - base + 1);
    // If the wait runs out, nothing is thrown away: drainUs is then about the 120 seconds waited,
    // and caughtUp tells how many listeners made it.
    const auto deadline = Clock::now() + 120s;
    while (listeners.caughtUp(final) < listeners.size() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    out.drainUs = (nowNs() - sentNs) / 1000.0;
    out.worstUs = listeners.worst(final, out.caughtUp);
    std::sort(out.worstUs.begin(), out.worstUs.end());
    // Keeps later numbers above these, so a later side or run does not reuse them.
    next = final + 1;
    return out;
}

// One side through every stage.
std::vector<Stage> measure(Side& side, const std::vector<std::size_t>& stages, int writes,
                           const std::string& writeTarget, const std::vector<std::string>& targets,
                           long& baseKb, long& idleKb, const SustainOptions& so = {},
                           Sustained* sustained = nullptr) {
    std::vector<Stage> out;
    Listeners listeners(side.port, 8);
    // Lets the side settle before its baseline is read. On the server side the accounts have been
    // created by now, so their memory is in the baseline and is not charged to the streams.
    std::this_thread::sleep_for(500ms);
    baseKb = residentKb(side.pid);
    Writer writer(side.port);
    // Static, so the count runs on over later calls instead of starting again at 1000.
    static int next = 1000;  // write numbers, distinct across sides and stages
    for (std::size_t n : stages) {
        listeners.grow(n, targets);
        Stage st{};
        st.listeners = n;
        if (n == stages.back()) {
            // idle: nothing but the streams held
            std::this_thread::sleep_for(quorin::bench::sized(2000ms, 200ms));
            // Read before this stage's writes, while the streams have nothing to deliver.
            idleKb = residentKb(side.pid);
        }
        std::vector<double> slowest, acks;
        for (int w = 0; w < writes; ++w) {
            const int value = next++;
            const std::int64_t sent = nowNs();
            listeners.expect(value, sent);
            const int status = writer.put(writeTarget, "\"n" + std::to_string(value) + "\"");
            if (status != 200) die(side.name + ": a write failed: " + std::to_string(status));
            // Until the writer has its answer. Listeners may get their events before or after
            // this, so the two figures are separate.
            acks.push_back((nowNs() - sent) / 1000.0);
            const auto deadline = Clock::now() + 10s;
            while (listeners.arrived() < n && Clock::now() < deadline)
                std::this_thread::sleep_for(50us);
            // In a full run a missing event is reported and the stage goes on with the latencies
            // it has; a smoke run ends here.
            if (listeners.arrived() < n) {
                std::fprintf(stderr, "realtime_bench: %s: %zu of %zu listeners got write %d\n",
                             side.name.c_str(), listeners.arrived(), n, value);
                if (quorin::bench::smoke()) die(side.name + ": an event did not arrive");
            }
            // Taken by this thread after the writer's answer and its 50 microsecond sleeps, so it
            // can be a little above the largest latency the readers recorded.
            slowest.push_back((nowNs() - sent) / 1000.0);
            std::this_thread::sleep_for(5ms);
        }
        std::vector<double> lat = listeners.take();
        st.min = at(lat, 0);
        st.p50 = at(lat, 0.5);
        st.p99 = at(lat, 0.99);
        st.max = at(lat, 1);
        st.slowestP99 = at(slowest, 0.99);
        st.ackP50 = at(acks, 0.5);
        st.rssKb = residentKb(side.pid);
        out.push_back(st);
    }
    if (sustained && so.seconds > 0)
        *sustained = sustain(listeners, side.port, writeTarget, so, next, side.name);
    return out;
}

std::vector<std::size_t> parseList(const std::string& text) {
    std::vector<std::size_t> out;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ',')) out.push_back(std::stoul(item));
    // The order is relied on: grow can only add streams, and stages.back() is used as the largest
    // stage throughout.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--serve" || args[0] == "--bare"))
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // a side never outlives its client
    // The five arguments are the ones runServer builds: --serve, data directory, port, "sync" or
    // "nosync", and processors. An --other program is started with the same list, so its serve
    // mode has to accept this form.
    if (args.size() == 5 && args[0] == "--serve")
        return serve(args[1], std::stoi(args[2]), args[3] == "sync", args[4]);
    if (args.size() == 2 && args[0] == "--bare") return bare(std::stoi(args[1]));

    std::vector<std::size_t> stages = quorin::bench::sized(
        std::vector<std::size_t>{1, 100, 1000, 10000}, std::vector<std::size_t>{1, 8});
    int writes = quorin::bench::sized(40, 3);
    int runs = 1;
    bool sync = true;
    SustainOptions so;
    so.seconds = quorin::bench::sized(5.0, 1.0);
    std::string serverCpus = "all";
    std::vector<std::string> others;  // other builds' realtime_bench, whose servers take turns
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--listeners" && i + 1 < args.size()) {
            stages = parseList(args[++i]);
        } else if (args[i] == "--writes" && i + 1 < args.size()) {
            writes = std::stoi(args[++i]);
        } else if (args[i] == "--runs" && i + 1 < args.size()) {
            runs = std::stoi(args[++i]);
        } else if (args[i] == "--no-sync") {
            sync = false;
        } else if (args[i] == "--sustain" && i + 1 < args.size()) {
            so.seconds = std::stod(args[++i]);
        } else if (args[i] == "--sustain-writers" && i + 1 < args.size()) {
            so.writers = std::stoi(args[++i]);
        } else if (args[i] == "--server-cpus" && i + 1 < args.size()) {
            serverCpus = args[++i];
        } else if (args[i] == "--other" && i + 1 < args.size()) {
            others.push_back(args[++i]);
        } else {
            die("usage: realtime_bench [--listeners 1,100,1000,10000] [--writes N] [--runs N] "
                "[--no-sync] [--sustain SECONDS] [--sustain-writers N] [--server-cpus 2,3] "
                "[--other REALTIME_BENCH]...");
        }
    }
    // A write to a closed connection then returns an error that can be reported, instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    rlimit lim{};
    getrlimit(RLIMIT_NOFILE, &lim);
    // Raised before any side is started, because spawned processes inherit the limit, and a side
    // holds a descriptor per stream just as the client does.
    lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_NOFILE, &lim);
    // The 256 spare descriptors are for what is not a stream: epoll sets, writers, set-up
    // connections and standard streams.
    if (lim.rlim_cur < stages.back() + 256)
        die("the descriptor limit (" + std::to_string(lim.rlim_cur) + ") is too small for " +
            std::to_string(stages.back()) + " listeners; raise the hard limit (ulimit -Hn)");

    bool missed = false;
    for (int run = 1; run <= runs; ++run) {
        const auto dir =
            std::filesystem::temp_directory_path() /
            ("quorin-realtime-" + std::to_string(getpid()) + "-" + std::to_string(run));
        std::filesystem::create_directories(dir);
        // The bare broadcaster.
        Side b = start("bare", [](int p) { return std::vector<std::string>{"--bare", std::to_string(p)}; });
        long bareBase = 0, bareIdle = 0;
        auto bareStages = measure(b, stages, writes, "/users/w/username.json", {"/users/w.json"},
                                  bareBase, bareIdle);
        // Stopped before the server starts, so the two sides do not compete for processors while
        // they are measured.
        stop(b);

        // quorin-server, with one account per listener and one writer; then the servers of
        // other builds' benchmarks (--other) the same way.
        struct ServerRun {
            std::string name;
            std::vector<Stage> stages;
            Sustained sustained;
            long base = 0, idle = 0;
        };
        auto runServer = [&](const std::string& exe, const std::string& name) {
            ServerRun out;
            out.name = name;
            // Emptied for each server, so that every build starts without data and signs up the
            // same addresses afresh.
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            Side s = start(
                name,
                [&](int p) {
                    return std::vector<std::string>{"--serve", dir.string(), std::to_string(p),
                                                    sync ? "sync" : "nosync", serverCpus};
                },
                exe);
            const int port = s.port;
            httplib::Client setup("127.0.0.1", port);
            auto signUp = [&](httplib::Client& c, const std::string& email) {
                auto r = c.Post("/v1/accounts:signUp",
                                "{\"email\":\"" + email + "\",\"password\":\"secret1\"}",
                                "application/json");
                if (!r || r->status != 200) die("sign-up failed");
                auto v = quorin::Value::parse(r->body);
                return std::make_pair(v["localId"].get<std::string>(),
                                      v["idToken"].get<std::string>());
            };
            auto [writerUid, writerToken] = signUp(setup, "writer@bench.test");
            const std::string record = "/users/" + writerUid;
            // The record must exist before the streams open, and its username field is the one the
            // measured writes replace.
            auto r = setup.Put(record + ".json?auth=" + writerToken,
                               R"({"username":"writer","email":"writer@bench.test"})",
                               "application/json");
            if (!r || r->status != 200) die("the writer's record was refused");
            // Sized in advance so that the eight threads can fill it without a lock: thread 3
            // writes elements 3, 11, 19 and so on, and no two threads share one.
            std::vector<std::string> targets(stages.back());
            std::vector<std::thread> signing;
            for (int t = 0; t < 8; ++t) {
                signing.emplace_back([&, t] {
                    // A client per thread, so the sign-ups run in parallel instead of queueing on
                    // one connection.
                    httplib::Client c("127.0.0.1", port);
                    for (std::size_t i = t; i < targets.size(); i += 8) {
                        auto [uid, token] = signUp(c, "l" + std::to_string(i) + "@bench.test");
                        targets[i] = record + ".json?auth=" + token;
                    }
                });
            }
            for (auto& t : signing) t.join();
            out.stages = measure(s, stages, writes, record + "/username.json?auth=" + writerToken,
                                 targets, out.base, out.idle, so, &out.sustained);
            stop(s);
            return out;
        };
        std::vector<ServerRun> servers;
        servers.push_back(runServer("", "server"));
        for (std::size_t k = 0; k < others.size(); ++k)
            servers.push_back(runServer(others[k], "other" + std::to_string(k + 1)));
        // This reference points into servers, so it is taken after the last push_back; a growing
        // vector would leave it dangling.
        const auto& serverStages = servers.front().stages;
        const long serverBase = servers.front().base, serverIdle = servers.front().idle;
        std::filesystem::remove_all(dir);

        std::printf("run %d of %d (%d writes per stage, %s)\n", run, runs, writes,
                    sync ? "every write synced" : "writes not synced");
        std::printf("%-9s %-7s %9s %9s %9s %9s %12s %9s %9s\n", "listeners", "side", "min us",
                    "p50 us", "p99 us", "max us", "slowest p99", "ack p50", "RSS MB");
        for (std::size_t i = 0; i < stages.size(); ++i) {
            // The cast gives both pointers the same type, which the braced list needs. The address
            // then tells the rows apart when the side's name is printed.
            for (const Stage* st : {static_cast<const Stage*>(&bareStages[i]), &serverStages[i]}) {
                std::printf("%-9zu %-7s %9.0f %9.0f %9.0f %9.0f %12.0f %9.0f %9.1f\n",
                            st->listeners, st == &bareStages[i] ? "bare" : "server", st->min,
                            st->p50, st->p99, st->max, st->slowestP99, st->ackP50,
                            st->rssKb / 1024.0);
            }
            if (!quorin::bench::passes("stage",
                                       {bareStages[i].min, serverStages[i].min,
                                        serverStages[i].ackP50, serverStages[i].rssKb * 1.0},
                                       true))
                missed = true;
            // A p50 of 0 means the bare side recorded no latency, and there is nothing to divide
            // by.
            if (bareStages[i].p50 > 0)
                std::printf("%-9s ratio p50 %.1f, p99 %.1f\n", "",
                            serverStages[i].p50 / bareStages[i].p50,
                            serverStages[i].p99 / bareStages[i].p99);
            for (std::size_t k = 1; k < servers.size(); ++k) {
                const Stage& st = servers[k].stages[i];
                std::printf("%-9zu %-7s %9.0f %9.0f %9.0f %9.0f %12.0f %9.0f %9.1f\n",
                            st.listeners, servers[k].name.c_str(), st.min, st.p50, st.p99, st.max,
                            st.slowestP99, st.ackP50, st.rssKb / 1024.0);
            }
        }
        if (so.seconds > 0) {
            std::printf("sustained writes at %zu listeners (%d writers, server on %s processors):\n",
                        stages.back(), so.writers, serverCpus.c_str());
            for (const auto& sr : servers) {
                const Sustained& su = sr.sustained;
                // A copy, because at() sorts what it is given and the results are const here.
                std::vector<double> w = su.worstUs;
                std::printf(
                    "  %-7s %zu writes in %.1f s (%.0f/s); each listener's worst lag ms "
                    "min/median/p99/max %.1f/%.1f/%.1f/%.1f; the last write reached all %zu in "
                    "%.1f ms (%zu caught up)\n",
                    sr.name.c_str(), su.writes, su.seconds, su.writes / su.seconds,
                    at(w, 0) / 1000, at(w, 0.5) / 1000, at(w, 0.99) / 1000, at(w, 1) / 1000,
                    stages.back(), su.drainUs / 1000, su.caughtUp);
                if (su.caughtUp < stages.back() && quorin::bench::smoke())
                    die(sr.name + ": a listener never got the last write");
            }
            const Sustained& su = servers.front().sustained;
            std::vector<double> w = su.worstUs;
            if (!quorin::bench::passes("sustained", {su.writes * 1.0, su.drainUs}, true))
                missed = true;
            if (stages.back() >= 10000) {
                // Both limits are one second in microseconds. The count is checked too, since a
                // listener that stopped reading could still show a small worst lag.
                const bool ok = su.caughtUp == stages.back() && at(w, 1) <= 1e6 && su.drainUs <= 1e6;
                missed |= !quorin::bench::passes("lag", {su.drainUs}, ok);
                std::printf("goal: every listener of %zu at most 1 s behind: worst %.1f ms, last "
                            "write to all %.1f ms: %s\n",
                            stages.back(), at(w, 1) / 1000, su.drainUs / 1000,
                            ok ? "met" : "NOT MET");
            }
        }
        const std::size_t n = stages.back();
        // Growth in kB turned into bytes per stream: 153,600 kB more over 10,000 streams is about
        // 15,729 bytes each. It covers whatever the side allocated between the two readings, not
        // stream objects alone.
        const double perServer = (serverIdle - serverBase) * 1024.0 / static_cast<double>(n);
        const double perBare = (bareIdle - bareBase) * 1024.0 / static_cast<double>(n);
        std::printf(
            "%zu idle streams: server %.1f MB resident (%.1f MB before them, %.0f bytes "
            "each), bare %.1f MB (%.0f bytes each)\n",
            n, serverIdle / 1024.0, serverBase / 1024.0, perServer, bareIdle / 1024.0, perBare);
        if (n >= 10000) {
            // Judged on the side's whole resident memory, baseline included, and not on the
            // growth; 200 MB here is 204,800 kB.
            const bool ok = serverIdle / 1024.0 < 200;
            missed |= !quorin::bench::passes("idle streams", {serverIdle * 1.0}, ok);
            std::printf("goal: 10,000 idle streams under 200 MB: %.1f MB: %s\n",
                        serverIdle / 1024.0, ok ? "met" : "NOT MET");
        }
        for (std::size_t i = 0; i < stages.size(); ++i) {
            // Applies to a stage of exactly 1,000 listeners; with --listeners 1,500 nothing is
            // checked here. The limit of 20,000 is in microseconds.
            if (stages[i] != 1000) continue;
            const bool ok = serverStages[i].p99 < 20000;
            missed |= !quorin::bench::passes("1,000 listeners", {serverStages[i].p99}, ok);
            std::printf("goal: 1,000 listeners p99 under 20 ms: %.1f ms: %s\n",
                        serverStages[i].p99 / 1000.0, ok ? "met" : "NOT MET");
        }
    }
    // A goal missed in any of the runs is kept, so a later good run does not hide it.
    return missed ? 1 : 0;
}
