// The plain HTTP front end on loopback, spoken to over raw sockets: what HTTP/1.1 asks of a
// server (pipelining, split and chunked input, keep-alive and its ends, 100-continue), what it
// refuses and that it closes after, its timeouts, many connections at once, and stop().

#include "server/httpfront.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace quorin {
namespace {

struct Answer {
    int status = 0;
    std::string head;
    std::string body;
};

// A raw client socket with a read buffer; every read waits at most 5 s. `from` is the
// loopback address it connects from (127.0.0.1 by default; any of 127.0.0.0/8 serves as
// another peer address).
class Peer {
public:
    explicit Peer(int port, const char* from = nullptr) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Peer() { close(m_fd); }
    bool connected = false;

    void send(std::string_view s) const {
        while (!s.empty()) {
            ssize_t n = ::send(m_fd, s.data(), s.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            s.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // The next answer (to a HEAD request: without its body), or status 0 when the
    // connection ended first.
    Answer answer(bool toHead = false) {
        Answer a;
        std::size_t end;
        while ((end = m_in.find("\r\n\r\n")) == std::string::npos) {
            if (!fill()) return a;
        }
        a.head = m_in.substr(0, end + 2);
        m_in.erase(0, end + 4);
        a.status = std::atoi(a.head.c_str() + 9);
        std::size_t length = 0;
        if (auto at = a.head.find("Content-Length: "); at != std::string::npos) {
            length = std::stoul(a.head.substr(at + 16));
        }
        if (toHead || a.head.rfind("HTTP/1.1 100", 0) == 0 || a.head.rfind("HTTP/1.1 204", 0) == 0)
            length = 0;
        while (m_in.size() < length) {
            if (!fill()) return Answer{};
        }
        a.body = m_in.substr(0, length);
        m_in.erase(0, length);
        return a;
    }

    // Whether the server ends the connection within `ms` (without sending anything).
    bool endedWithin(int ms) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, ms) != 1) return false;
        char c;
        return recv(m_fd, &c, 1, 0) <= 0;
    }

    // Ends what this side sends; the server sees the end of its input.
    void shutdownWrites() const { ::shutdown(m_fd, SHUT_WR); }

    // Everything the server sends until it closes the connection.
    std::string readAll() {
        while (fill()) {
        }
        return m_in;
    }

    // Whether the server closes the connection (reads to the end within 5 s).
    bool closedByServer() {
        while (fill()) {
        }
        return m_eof;
    }

private:
    bool fill() {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return false;
        char buf[65536];
        ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_in.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    std::string m_in;
    bool m_eof = false;
};

// A front end whose handler echoes "<method> <target> <body>"; "/slow" waits 300 ms first;
// "/later" is answered "later" from another thread 300 ms on, "/dropped" never.
class FrontFixture {
public:
    explicit FrontFixture(HttpFrontOptions o = small()) {
        auto f = HttpFront::listen(std::move(o), [this](HttpRequest& req) {
            if (req.refused) return ApiAnswer::error(req.refused, "refused");
            ++handled;
            {
                std::lock_guard lock(threadsMutex);
                threadOf[req.target] = std::this_thread::get_id();
            }
            if (req.target == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (req.target == "/later") {
                std::lock_guard lock(threadsMutex);
                answerers.emplace_back([this, respond = req.answerLater()] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    ++answeredLater;
                    ApiAnswer a;
                    a.contentType = "text/plain";
                    a.body = "later";
                    respond(std::move(a));
                });
                return ApiAnswer{};
            }
            if (req.target == "/dropped") {
                (void)req.answerLater();
                return ApiAnswer{};
            }
            if (req.target == "/streamed" || req.target == "/streamed-cut") {
                // A chunked stream of two pieces, ended whole or failed after the first.
                std::lock_guard lock(threadsMutex);
                answerers.emplace_back([stream = req.answerStream(), cut = req.target != "/streamed"] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    stream->send("[1,");
                    if (cut) return stream->fail();
                    stream->send("2]");
                    stream->end();
                });
                ApiAnswer head;
                head.headers.emplace_back("Transfer-Encoding", "chunked");
                return head;
            }
            ApiAnswer a;
            a.contentType = "text/plain";
            if (req.target == "/big") {
                a.body.assign(256 * 1024, 'b');
                return a;
            }
            a.body = req.method + " " + req.target + " " + req.body;
            if (const std::string* h = req.header("x-echo")) a.headers.emplace_back("X-Echo", *h);
            return a;
        });
        EXPECT_TRUE(f.ok()) << f.status().toString();
        front = std::move(f).value();
        thread = std::thread([this] { front->run(); });
    }
    ~FrontFixture() {
        for (auto& t : answerers) t.join();
        front->stop();
        thread.join();
    }
    static HttpFrontOptions small() {
        HttpFrontOptions o;
        o.threads = 4;
        o.maxBody = 1000;
        o.maxHead = 2000;
        o.idleTimeout = std::chrono::milliseconds(300);
        o.readTimeout = std::chrono::milliseconds(600);
        return o;
    }

    std::atomic<int> handled{0};
    std::atomic<int> answeredLater{0};
    std::vector<std::thread> answerers;  // guarded by threadsMutex
    std::mutex threadsMutex;
    std::map<std::string, std::thread::id> threadOf;  // the loop that answered each target
    std::unique_ptr<HttpFront> front;
    std::thread thread;
};

TEST(HttpFrontTest, PipelinedRequestsAreAnsweredInOrderEachInOneWrite) {
    FrontFixture f;
    Peer p(f.front->port());
    p.send(
        "GET /a HTTP/1.1\r\nHost: x\r\n\r\nPUT /b HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
        "POST /c?q=1 HTTP/1.1\r\nX-Echo: yes\r\nContent-Length: 0\r\n\r\nHEAD /d HTTP/1.1\r\n\r\n");
    Answer a = p.answer(), b = p.answer(), c = p.answer(), d = p.answer(true);
    EXPECT_EQ(a.body, "GET /a ");
    EXPECT_EQ(b.body, "PUT /b abc");
    EXPECT_EQ(c.body, "POST /c?q=1 ");
    EXPECT_NE(c.head.find("\r\nX-Echo: yes\r\n"), std::string::npos) << c.head;
    EXPECT_NE(a.head.find("\r\nContent-Length: 7\r\n"), std::string::npos) << a.head;
    EXPECT_EQ(a.head.find("Connection"), std::string::npos) << "keep-alive is the default in 1.1";
    // HEAD: the length of what GET would send, and no body (the next answer follows at once).
    EXPECT_NE(d.head.find("Content-Length: 8"), std::string::npos) << d.head;
    p.send("GET /e HTTP/1.1\r\n\r\n");
    EXPECT_EQ(p.answer().body, "GET /e ");
}

TEST(HttpFrontTest, InputSplitByteByByteAndChunkedBodiesAreReadWhole) {
    FrontFixture f;
    Peer p(f.front->port());
    const std::string req =
        "\r\nPATCH /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
        "3;ext=1\r\nabc\r\n10\r\n0123456789abcdef\r\n0\r\nTrailer: t\r\n\r\n"
        "GET /y HTTP/1.1\nContent-Length: 2\n\nhi";
    for (char ch : req) {
        p.send(std::string(1, ch));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(p.answer().body, "PATCH /x abc0123456789abcdef");
    EXPECT_EQ(p.answer().body, "GET /y hi");
}

TEST(HttpFrontTest, WhatCannotBeReadIsRefusedAndTheConnectionCloses) {
    struct Case {
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"GET / HTTP/1.1\r\nX-Long: " + std::string(3000, 'a') + "\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nX-Long: " + std::string(3000, 'a'), 431},  // no end in sight
        {"PUT / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n" + std::string(1001, 'x'), 413},
        {"PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" + std::string(1024, 'x') +
             "\r\n0\r\n\r\n",
         413},
        {"PUT / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 413},
        {"\x16\x03\x01\x02\x05\x01\x07\x01\xfc\x03\x03\r\n\r\n", 400},
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nNo colon here\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n folded: header\r\n\r\n", 400},
        {"PUT / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"PUT / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"PUT / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"PUT / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET /" + std::string(1500, 'a') + " HTTP/1.1\r\n\r\n", 414},
    };
    HttpFrontOptions o = FrontFixture::small();
    o.maxTarget = 1000;
    FrontFixture f(o);
    for (const Case& c : cases) {
        Peer p(f.front->port());
        p.send(c.request);
        Answer a = p.answer();
        EXPECT_EQ(a.status, c.status) << c.request.substr(0, 60);
        EXPECT_NE(a.head.find("Connection: close"), std::string::npos) << c.request.substr(0, 60);
        EXPECT_TRUE(p.closedByServer()) << c.request.substr(0, 60);
    }
    EXPECT_EQ(f.handled.load(), 0);
    Peer p(f.front->port());
    p.send("GET /still HTTP/1.1\r\n\r\n");
    EXPECT_EQ(p.answer().body, "GET /still ");
}

TEST(HttpFrontTest, KeepAliveEndsAsTheClientAsks) {
    FrontFixture f;
    const int port = f.front->port();
    {
        Peer p(port);
        p.send("GET /a HTTP/1.1\r\nConnection: close\r\n\r\nGET /never HTTP/1.1\r\n\r\n");
        Answer a = p.answer();
        EXPECT_EQ(a.body, "GET /a ");
        EXPECT_NE(a.head.find("Connection: close"), std::string::npos);
        EXPECT_TRUE(p.closedByServer());
    }
    {
        Peer p(port);
        p.send("GET /a HTTP/1.0\r\n\r\n");
        EXPECT_EQ(p.answer().body, "GET /a ");
        EXPECT_TRUE(p.closedByServer());
    }
    {
        Peer p(port);
        p.send("GET /a HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n");
        Answer a = p.answer();
        EXPECT_NE(a.head.find("Connection: keep-alive"), std::string::npos) << a.head;
        p.send("GET /b HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
        EXPECT_EQ(p.answer().body, "GET /b ");
    }
    {
        // 100-continue: the interim answer comes before the body is sent.
        Peer p(port);
        p.send("PUT /a HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
        EXPECT_EQ(p.answer().status, 100);
        p.send("ok");
        EXPECT_EQ(p.answer().body, "PUT /a ok");
    }
    EXPECT_EQ(f.handled.load(), 5);
}

TEST(HttpFrontTest, IdleAndSlowConnectionsAreClosed) {
    FrontFixture f;
    Peer idle(f.front->port());
    idle.send("GET /a HTTP/1.1\r\n\r\n");
    EXPECT_EQ(idle.answer().status, 200);
    Peer silent(f.front->port());
    Peer slow(f.front->port());
    // A request trickling in for longer than the peer waits for the end (5 s): its trickle
    // does not keep it open past the read timeout.
    slow.send("GET /a HTTP/1.1\r\nX-A: ");
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int i = 0; i < 50 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            slow.send("a");
        }
    });
    EXPECT_TRUE(idle.closedByServer());
    EXPECT_TRUE(silent.closedByServer());
    EXPECT_TRUE(slow.closedByServer());
    done = true;
    trickle.join();
    EXPECT_EQ(f.handled.load(), 1);
}

// Kept-alive connections opened one after another are each served by a loop of their own
// while there are idle loops, rather than piling onto the loop that happened to wake.
TEST(HttpFrontTest, ConnectionsSpreadOverTheLoops) {
    FrontFixture f;  // four loops
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<Peer>(f.front->port()));
        peers.back()->send("GET /" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
        ASSERT_EQ(peers.back()->answer().status, 200);
    }
    std::set<std::thread::id> loops;
    {
        std::lock_guard lock(f.threadsMutex);
        for (const auto& [target, id] : f.threadOf) loops.insert(id);
    }
    EXPECT_EQ(loops.size(), 4u);
}

// Out of descriptors, connections wait in the backlog; once descriptors are free again every
// one of them is served.
TEST(HttpFrontTest, ConnectionsWaitingWhileOutOfDescriptorsAreServedLater) {
    FrontFixture f;
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    int open = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++open;
    }
    rlimit tight = original;
    tight.rlim_cur = static_cast<rlim_t>(open + 8);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 8; ++i) {
        auto p = std::make_unique<Peer>(f.front->port());
        if (!p->connected) break;
        p->send("GET /" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
        peers.push_back(std::move(p));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the loops hit the limit
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &original), 0);
    ASSERT_GE(peers.size(), 5u);
    for (std::size_t i = 0; i < peers.size(); ++i)
        EXPECT_EQ(peers[i]->answer().body, "GET /" + std::to_string(i) + " ") << i;
}

// A child forked while a connection is open holds its socket too, so closing it on the server
// does not end it: what the peer sends after the close must not reach a connection already gone
// (under AddressSanitizer a use after free).
TEST(HttpFrontTest, AConnectionClosedWhileAForkedChildHoldsItsSocketStaysGone) {
    HttpFrontOptions o = FrontFixture::small();
    o.threads = 1;
    FrontFixture f(o);
    auto p = std::make_unique<Peer>(f.front->port());
    p->send("GET /a HTTP/1.1\r\n\r\n");
    ASSERT_EQ(p->answer().body, "GET /a ");  // adopted by the loop
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sleep(5);
        _exit(0);
    }
    p->send("GET /b HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(p->answer().body, "GET /b ");
    p->send("GET /late HTTP/1.1\r\n\r\n");  // wakes the loop if the socket is still in its set
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Peer q(f.front->port());
    q.send("GET /c HTTP/1.1\r\n\r\n");
    EXPECT_EQ(q.answer().body, "GET /c ");
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(HttpFrontTest, TwoHundredKeepAliveConnectionsAreAllServed) {
    HttpFrontOptions o = FrontFixture::small();
    o.idleTimeout = std::chrono::seconds(5);
    FrontFixture f(o);
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 200; ++i) peers.push_back(std::make_unique<Peer>(f.front->port()));
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i)
            peers[i]->send("GET /" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
        int right = 0;
        for (int i = 0; i < 200; ++i)
            right += peers[i]->answer().body == "GET /" + std::to_string(i) + " ";
        EXPECT_EQ(right, 200) << "round " << round;
    }
}

// Streams made of pieces of real requests and random bytes, cut anywhere and sent in random
// slices: each connection ends (answered or refused, never hung), and the front end still
// serves a good request afterwards.
TEST(HttpFrontTest, GarbageNeverHangsOrBreaksTheFrontEnd) {
    FrontFixture f;
    const std::vector<std::string> pieces = {"GET / HTTP/1.1\r\n",
                                             "POST /x HTTP/1.1\r\n",
                                             "Content-Length: 5\r\n",
                                             "Content-Length: 99999999999999999999\r\n",
                                             "Transfer-Encoding: chunked\r\n",
                                             "Transfer-Encoding: gzip\r\n",
                                             "Connection: close\r\n",
                                             "Expect: 100-continue\r\n",
                                             "\r\n",
                                             "\n",
                                             "5\r\nhello\r\n",
                                             "0\r\n\r\n",
                                             "fffffffffffffffffff\r\n",
                                             ": \r\n",
                                             "GET /a b HTTP/1.1\r\n",
                                             "HTTP/9.9",
                                             " ",
                                             "\0",
                                             "\x7f\xff\xfe"};
    std::mt19937 random(20261223);
    for (int round = 0; round < 40; ++round) {
        std::string stream;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            if (random() % 4 == 0) {
                const std::size_t n = random() % 40;
                for (std::size_t j = 0; j < n; ++j) stream += static_cast<char>(random() % 256);
            } else {
                stream += pieces[random() % pieces.size()];
            }
        }
        Peer p(f.front->port());
        ASSERT_TRUE(p.connected);
        std::string_view rest = stream;
        while (!rest.empty()) {
            const std::size_t n = std::min<std::size_t>(rest.size(), 1 + random() % 16);
            p.send(rest.substr(0, n));
            rest.remove_prefix(n);
        }
        p.shutdownWrites();
        EXPECT_TRUE(p.closedByServer()) << "round " << round << " left the connection open";
    }
    Peer good(f.front->port());
    good.send("GET /still HTTP/1.1\r\nHost: x\r\n\r\n");
    Answer a = good.answer();
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "GET /still ");
}

// One address may hold only so many connections; the next is answered 503 and closed, while
// another address is served as before, and a closed connection frees its place.
TEST(HttpFrontTest, ConnectionsFromOneAddressAreCapped) {
    HttpFrontOptions o = FrontFixture::small();
    o.maxConnectionsPerAddress = 20;
    o.idleTimeout = std::chrono::seconds(10);
    o.readTimeout = std::chrono::seconds(10);
    FrontFixture f(o);
    std::vector<std::unique_ptr<Peer>> held;
    for (int i = 0; i < 20; ++i) {
        held.push_back(std::make_unique<Peer>(f.front->port(), "127.0.0.2"));
        held.back()->send("GET /half HTTP/1.1\r\nHost:");  // a head that never ends
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Peer over(f.front->port(), "127.0.0.2");
    Answer refused = over.answer();
    EXPECT_EQ(refused.status, 503) << refused.head;
    EXPECT_NE(refused.head.find("Retry-After: 1"), std::string::npos) << refused.head;
    EXPECT_TRUE(over.closedByServer());

    Peer other(f.front->port());
    other.send("GET /other HTTP/1.1\r\n\r\n");
    EXPECT_EQ(other.answer().body, "GET /other ");

    held.pop_back();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Peer again(f.front->port(), "127.0.0.2");
    again.send("GET /again HTTP/1.1\r\n\r\n");
    EXPECT_EQ(again.answer().body, "GET /again ");
}

// At the bound on connections (as when descriptors run short), the connections that have
// waited longest in an unfinished head make room, so that a new client is still answered;
// one that is mid-answer is left alone.
TEST(HttpFrontTest, AtTheConnectionBoundTheOldestUnfinishedHeadsMakeRoom) {
    HttpFrontOptions o = FrontFixture::small();
    o.threads = 1;  // one loop holds them all: the order of shedding is the order of arrival
    o.maxConnections = 30;
    o.idleTimeout = std::chrono::seconds(10);
    o.readTimeout = std::chrono::seconds(10);
    FrontFixture f(o);
    std::vector<std::unique_ptr<Peer>> slow;
    for (int i = 0; i < 30; ++i) {
        const std::string from = "127.0.1." + std::to_string(1 + i);
        slow.push_back(std::make_unique<Peer>(f.front->port(), from.c_str()));
        slow.back()->send("GET /half HTTP/1.1\r\n");
        if (i == 9) std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Each newcomer (kept open) pushes out the oldest head; only the first ten are old enough.
    std::vector<std::unique_ptr<Peer>> fresh;
    for (int i = 0; i < 3; ++i) {
        fresh.push_back(std::make_unique<Peer>(f.front->port()));
        fresh.back()->send("GET /fresh" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(fresh.back()->answer().body, "GET /fresh" + std::to_string(i) + " ");
    }
    std::string ended;
    for (int i = 0; i < 30; ++i) ended += slow[i]->endedWithin(i < 3 ? 1000 : 20) ? "x" : ".";
    EXPECT_EQ(ended, "xxx...........................");
}

// Large bodies take a slot each while they are read and handled; with none free the next is
// refused at once, before its body is read, and later ones go through again.
TEST(HttpFrontTest, LargeBodiesBeyondTheirSlotsAreRefusedBeforeTheyAreRead) {
    HttpFrontOptions o = FrontFixture::small();
    o.largeBody = 100;
    o.maxLargeBodies = 1;
    FrontFixture f(o);
    const std::string body(500, 'x');
    const std::string head = "PUT /large HTTP/1.1\r\nContent-Length: 500\r\n\r\n";
    Peer first(f.front->port());
    first.send(head + body.substr(0, 200));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Peer second(f.front->port());
    second.send(head);
    EXPECT_EQ(second.answer().status, 503);
    Peer chunked(f.front->port());
    chunked.send("PUT /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n200\r\n" +
                 std::string(0x200, 'y') + "\r\n0\r\n\r\n");
    EXPECT_EQ(chunked.answer().status, 503);
    Peer small(f.front->port());
    small.send("PUT /small HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
    EXPECT_EQ(small.answer().body, "PUT /small hello");

    first.send(body.substr(200));
    EXPECT_EQ(first.answer().body, "PUT /large " + body);
    Peer third(f.front->port());
    third.send(head + body);
    EXPECT_EQ(third.answer().body, "PUT /large " + body);
}

// A client that pipelines requests and reads no answer: the front end stops reading and
// answering once about 1 MiB waits unsent, instead of building every answer; when the
// client reads, the rest are answered in order.
TEST(HttpFrontTest, AClientThatDoesNotReadHoldsBoundedAnswers) {
    HttpFrontOptions o = FrontFixture::small();
    o.idleTimeout = std::chrono::seconds(10);
    o.readTimeout = std::chrono::seconds(10);
    o.writeTimeout = std::chrono::seconds(10);
    FrontFixture f(o);
    Peer p(f.front->port());
    std::string requests;
    for (int i = 0; i < 200; ++i) requests += "GET /big HTTP/1.1\r\n\r\n";
    std::thread sender([&] { p.send(requests); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // 1 MiB unsent is four answers; the socket buffers on both sides hold a few more.
    EXPECT_LT(f.handled.load(), 40) << "answers were built for a client that reads none";
    int whole = 0;
    for (int i = 0; i < 200; ++i) whole += p.answer().body.size() == 256 * 1024;
    sender.join();
    EXPECT_EQ(whole, 200);
}

TEST(HttpFrontTest, StopFinishesTheRequestInProgressAndRefusesNewConnections) {
    auto f = std::make_unique<FrontFixture>();
    const int port = f->front->port();
    Peer busy(port);
    Peer idle(port);
    busy.send("GET /slow HTTP/1.1\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    f->front->stop();
    Answer a = busy.answer();
    EXPECT_EQ(a.body, "GET /slow ");
    EXPECT_NE(a.head.find("Connection: close"), std::string::npos);
    EXPECT_TRUE(busy.closedByServer());
    EXPECT_TRUE(idle.closedByServer());
    f.reset();  // run() has returned: the fixture's thread joins
    Peer late(port);
    late.send("GET / HTTP/1.1\r\n\r\n");
    EXPECT_EQ(late.answer().status, 0);
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// A handler that answers later frees its loop: with one loop, another connection is served
// while the first waits; what was pipelined behind the later answer follows it in order; a
// responder dropped unused answers 500; a connection gone before its answer costs nothing.
TEST(HttpFrontTest, AnAnswerGivenLaterLeavesTheLoopServingOthers) {
    HttpFrontOptions o = FrontFixture::small();
    o.threads = 1;
    FrontFixture f(o);
    const int port = f.front->port();
    Peer waiting(port);
    waiting.send("GET /later HTTP/1.1\r\n\r\nGET /after HTTP/1.1\r\n\r\n");
    Peer other(port);
    other.send("GET /now HTTP/1.1\r\n\r\n");
    EXPECT_EQ(other.answer().body, "GET /now ");
    EXPECT_EQ(f.answeredLater, 0) << "the loop waited for the later answer";
    Answer a = waiting.answer();
    Answer b = waiting.answer();
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "later");
    EXPECT_EQ(b.body, "GET /after ");

    Peer dropped(port);
    dropped.send("GET /dropped HTTP/1.1\r\n\r\n");
    EXPECT_EQ(dropped.answer().status, 500);

    {
        Peer gone(port);
        gone.send("GET /later HTTP/1.1\r\n\r\n");
        while (f.handled < 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    while (f.answeredLater < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Peer after(port);
    after.send("GET /again HTTP/1.1\r\n\r\n");
    EXPECT_EQ(after.answer().body, "GET /again ");
}

// A streamed answer in chunks reads whole when it ends and as an error when it fails after
// its head (before, it ended short with nothing to tell it from a whole one); to an HTTP/1.0
// request it is the body up to the close.
TEST(HttpFrontTest, AStreamedAnswerThatFailsAfterItsHeadIsAnErrorToTheClient) {
    FrontFixture f;
    httplib::Client client("127.0.0.1", f.front->port());
    auto whole = client.Get("/streamed");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_EQ(whole->body, "[1,2]");
    auto cut = client.Get("/streamed-cut");
    EXPECT_FALSE(cut) << "taken for a whole answer: " << (cut ? cut->body : "");

    Peer old(f.front->port());
    old.send("GET /streamed HTTP/1.0\r\n\r\n");
    std::string all = old.readAll();
    EXPECT_EQ(all.find("Transfer-Encoding"), std::string::npos) << all;
    EXPECT_TRUE(all.ends_with("\r\n\r\n[1,2]")) << all;
}

// A TLS handshake sent to the plain port is no request line: it is refused at once, not after
// the 30 s a request head may take.
TEST(HttpFrontTest, ATlsHandshakeOnThePlainPortIsRefusedAtOnce) {
    HttpFrontOptions o = FrontFixture::small();
    o.readTimeout = std::chrono::seconds(30);
    FrontFixture f(o);
    Peer peer(f.front->port());
    const auto started = std::chrono::steady_clock::now();
    peer.send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11));
    Answer a = peer.answer();
    EXPECT_EQ(a.status, 400);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

}  // namespace
}  // namespace quorin
