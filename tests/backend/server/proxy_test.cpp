// quorin-server behind the sample nginx configuration (packaging/nginx/quorin.conf), with a
// real nginx on loopback terminating TLS: requests pass, and change-stream events reach the
// listener as they happen rather than when nginx's buffer fills.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "serverfixture.h"

// Starts a server fixture, puts a real nginx child process in front of it and checks the way from
// client to server and back over TLS. Nginx's constructor writes a localised configuration and
// forks the child; ready() has to succeed before requests go to url(), and the destructor stops
// the child again. One client writes while a second one, on its own thread, collects the stream
// into a string shared under a mutex. The test waits there for each write's event before the next
// goes out.
extern char** environ;

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
const char* const kNginx = "/usr/sbin/nginx";

// Leaves sin_port at zero so that the kernel picks an unused port, then reads the choice back with
// getsockname. The socket is closed before returning, since nginx has to bind that number itself.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// nginx in the foreground with the sample site, its ports, paths and certificate made local.
class Nginx {
public:
    // When making the certificate fails, the constructor returns early and m_pid stays -1; ready()
    // then answers false at once and the destructor has nothing to stop.
    Nginx(const fs::path& dir, int upstreamPort) : m_dir(dir), m_port(freePort()) {
        const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=proxy "
            "-keyout " +
            key + " -out " + cert + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        std::string site = slurp(fs::path(QUORIN_SOURCE_DIR) / "packaging/nginx/quorin.conf");
        site = std::regex_replace(site, std::regex("127\\.0\\.0\\.1:8787;"),
                                  "127.0.0.1:" + std::to_string(upstreamPort) + ";");
        // The IPv6 line goes altogether: the next pattern does not match it, so nginx would still
        // try to bind port 443 there.
        site = std::regex_replace(site, std::regex("listen \\[::\\]:443[^\\n]*\\n"), "");
        site = std::regex_replace(site, std::regex("listen 443"),
                                  "listen 127.0.0.1:" + std::to_string(m_port));
        // The blank after the directive's name keeps this pattern off ssl_certificate_key, which
        // gets its own path below.
        site = std::regex_replace(site, std::regex("ssl_certificate [^;]*;"),
                                  "ssl_certificate " + cert + ";");
        site = std::regex_replace(site, std::regex("ssl_certificate_key [^;]*;"),
                                  "ssl_certificate_key " + key + ";");
        std::ofstream(dir / "quorin.conf") << site;
        const std::string d = dir.string();
        // With no daemon and no master process, the forked pid is the one that serves, so a signal
        // to m_pid reaches it. The temp paths move into the test's folder because nginx's built-in
        // ones may not be writable for an ordinary user.
        std::ofstream(dir / "nginx.conf")
            << "daemon off;\nmaster_process off;\npid " << d << "/nginx.pid;\nerror_log " << d
            << "/error.log;\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
            << "  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d << "/proxy;\n"
            << "  fastcgi_temp_path " << d << "/fastcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n"
            << "  scgi_temp_path " << d << "/scgi;\n  include " << d << "/quorin.conf;\n}\n";
        std::vector<std::string> args = {kNginx, "-p", d, "-c", d + "/nginx.conf"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // nginx ends with this process, even when a timeout kills the test.
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execve(kNginx, argv.data(), environ);
            _exit(127);
        }
    }
    ~Nginx() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }
    // Whether it answers on its port, waiting up to ~10 s.
    bool ready() {
        for (int i = 0; i < 1000 && m_pid > 0; ++i) {
            httplib::Client c("https://127.0.0.1:" + std::to_string(m_port));
            c.enable_server_certificate_verification(false);
            // An HTTP answer counts whatever its status; a request that gets no answer leads to
            // another try.
            if (auto r = c.Get("/health")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(m_port); }
    std::string errors() const { return slurp(m_dir / "error.log"); }

private:
    fs::path m_dir;
    int m_port;
    pid_t m_pid = -1;
};

TEST(ProxyTest, TheSampleNginxSitePassesRequestsAndStreamsEachEventAtOnce) {
    if (!fs::exists(kNginx)) GTEST_SKIP() << "nginx is not installed (scripts/install-deps)";
    ServerFixture f([](ServerConfig& c) {
        c.trustedProxies = {"127.0.0.1"};
        c.connectionsPerAddress = 0;
    });
    // Declared before nginx so that it is destroyed after it: the child is reaped before its
    // folder goes.
    TempDir dir;
    Nginx nginx(dir.path(), f.server().port());
    ASSERT_TRUE(nginx.ready()) << nginx.errors();

    httplib::Client c(nginx.url());
    c.enable_server_certificate_verification(false);
    auto up = c.Post("/v1/accounts:signUp",
                     Value{{"email", "ada@quorin.test"}, {"password", "secret1"}}.dump(),
                     "application/json");
    ASSERT_TRUE(up && up->status == 200) << (up ? up->body : "no answer");
    const Value ada = Value::parse(up->body);
    const std::string score = "/users/" + ada["localId"].get<std::string>() +
                              "/score.json?auth=" + enc(ada["idToken"].get<std::string>());

    std::mutex m;
    std::condition_variable arrived;
    std::string events;
    httplib::Client listener(nginx.url());
    listener.enable_server_certificate_verification(false);
    listener.set_read_timeout(std::chrono::seconds(30));
    std::thread t([&] {
        listener.Get(score, {{"Accept", "text/event-stream"}}, [&](const char* d, size_t n) {
            std::lock_guard lock(m);
            events.append(d, n);
            arrived.notify_all();
            // Returning false ends the Get once the third value is in, which lets the join below
            // finish. The search covers the text collected so far, since an event may be split
            // over several calls.
            return events.find("\"data\":3") == std::string::npos;
        });
    });
    auto seen = [&](const std::string& what) {
        std::unique_lock lock(m);
        return arrived.wait_for(lock, std::chrono::seconds(20),
                                [&] { return events.find(what) != std::string::npos; });
    };
    // The score does not exist yet, hence the null. Waiting for this first event also makes sure
    // that the listener is attached before the first write.
    ASSERT_TRUE(seen("event: put\ndata: {\"path\":\"/\",\"data\":null}")) << events;
    for (int v = 1; v <= 3; ++v) {
        auto put = c.Put(score, std::to_string(v), "application/json");
        ASSERT_TRUE(put && put->status == 200);
        // Each event comes through before the next write: nothing waits in nginx's buffer.
        EXPECT_TRUE(seen("\"data\":" + std::to_string(v) + "}")) << events;
    }
    t.join();
    EXPECT_NE(f.accessLines(1).back().find("uid="), std::string::npos);
}

}  // namespace
}  // namespace quorin::test
