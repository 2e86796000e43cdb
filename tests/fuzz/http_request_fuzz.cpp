// quorin-server as a peer meets it: a real server in this process (scratch data folder, cheap
// password hashing, no access log) and each input sent as raw bytes on a fresh loopback
// connection, which then half-closes and reads the answers. That runs the HTTP front end's
// parser (request line, headers, chunked bodies, pipelining), the routing, the accounts
// endpoints, the action pages and the database dialect on whatever arrives.
//
// "@TOKEN@" in an input is replaced by the ID token of an account signed up at start, so that
// inputs get past sign-in checks. Each answer must be HTTP and never a 500, which would be the
// server failing on input it should have refused.

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "accounts/accountstore.h"
#include "fuzzdir.h"
#include "server/httpserver.h"
#include "tree/value.h"

namespace {

using namespace quorin;

std::string exchange(int port, const std::string& bytes) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int fd = -1;
    // Thousands of connections a second run the loopback out of ephemeral ports for a while
    // (each close leaves one waiting): wait for one rather than report the fuzzer's own limit.
    for (int attempt = 0; fd < 0; ++attempt) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) std::abort();
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
        const int error = errno;
        ::close(fd);
        fd = -1;
        // The fuzzer's own timers interrupt calls now and then.
        if ((error != EADDRNOTAVAIL && error != EINTR) || attempt == 200) {
            std::fprintf(stderr, "cannot connect to the server: %s\n", std::strerror(error));
            std::abort();
        }
        ::usleep(50000);
    }
    // Closing with a reset leaves no waiting socket behind on this side.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    for (std::size_t sent = 0; sent < bytes.size();) {
        ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the server may close early on a refusal
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            answer.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return answer;
}

struct World {
    std::unique_ptr<QuorinServer> server;
    std::string token;
    World() {
        ServerConfig c;
        c.listenPort = 0;
        c.dataDir = fuzz::scratchDir() / "data";
        c.maintainers = {"maintainer@quorin.test"};
        c.passwordOpsLimit = AccountStoreOptions::kTestOpsLimit;
        c.passwordMemLimit = AccountStoreOptions::kTestMemLimit;
        c.accountCallsPerMinute = 1000000;
        c.maxBodyBytes = 256 * 1024;
        c.threads = 2;
        c.accessLog = "off";
        c.syncEveryWrite = false;
        server = QuorinServer::create(std::move(c)).value();
        server->start();
        const std::string body =
            R"j({"email":"fuzz@quorin.test","password":"secret1","returnSecureToken":true})j";
        const std::string answer =
            exchange(server->port(),
                     "POST /v1/accounts:signUp HTTP/1.1\r\nHost: x\r\n"
                     "Content-Type: application/json\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        const auto at = answer.find("\r\n\r\n");
        Value v = Value::parse(answer.substr(at == std::string::npos ? 0 : at + 4), nullptr, false);
        if (!v.is_object() || !v.contains("idToken")) {
            std::fprintf(stderr, "sign-up failed: %s\n", answer.c_str());
            std::abort();
        }
        token = v["idToken"].get<std::string>();
    }
};

World& world() {
    static World w;
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (std::size_t at; (at = bytes.find("@TOKEN@")) != std::string::npos;)
        bytes.replace(at, 7, w.token);
    const std::string answer = exchange(w.server->port(), bytes);
    if (answer.empty()) return 0;  // nothing complete arrived, or the peer went silent
    if (answer.rfind("HTTP/1.", 0) != 0) {
        std::fprintf(stderr, "not an HTTP answer: %.200s\n", answer.c_str());
        std::abort();
    }
    // A status line opens the answer or follows the end of the previous answer's line.
    for (std::size_t at = 0; (at = answer.find("HTTP/1.1 500", at)) != std::string::npos; ++at) {
        if (at != 0 && answer[at - 1] != '\n') continue;
        std::fprintf(stderr, "internal error on input:\n%.2000s\n", answer.c_str() + at);
        std::abort();
    }
    return 0;
}
