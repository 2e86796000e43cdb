#pragma once
// A private PostgreSQL cluster for the tests of the PostgreSQL engines: initdb in a temporary
// folder, a free port on loopback, password sign-in over TCP, run as `nobody` where the
// tests run as root (PostgreSQL refuses to run as root), and stopped with the test program.
// One cluster per test program; each test takes a fresh database of it.
//
// Where PostgreSQL is not installed, the tests that need it are skipped with a message that
// says so; QUORIN_REQUIRE_POSTGRES=1 (CI sets it) makes that a failure instead.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../tempdir.h"

namespace quorin::testing {

class PgCluster {
public:
    // The folder of Debian's PostgreSQL programs (the newest version), "" when none is there.
    static std::filesystem::path binDir() {
        std::filesystem::path best;
        std::error_code ec;
        int bestVersion = -1;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const int v = std::atoi(e.path().filename().c_str());
            if (v > bestVersion && std::filesystem::exists(e.path() / "bin" / "initdb", ec)) {
                bestVersion = v;
                best = e.path() / "bin";
            }
        }
        return best;
    }

    PgCluster() {
        const auto bin = binDir();
        if (bin.empty()) {
            m_missing =
                "PostgreSQL is not installed (scripts/install-deps installs it): the tests of the "
                "PostgreSQL engine are skipped";
            return;
        }
        m_error = start(bin);
    }
    ~PgCluster() {
        if (m_running) run({m_bin / "pg_ctl", "-D", m_data, "-m", "fast", "-w", "stop"});
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    const std::string& missing() const { return m_missing; }
    const std::string& error() const { return m_error; }
    int port() const { return m_port; }
    const std::string& password() const { return m_password; }
    // The URL of a database, without the password (which password() holds).
    std::string url(const std::string& database) const {
        return "postgresql://quorin@127.0.0.1:" + std::to_string(m_port) + "/" + database;
    }
    // A new empty database; its URL, or "" with the reason in `why`.
    std::string freshDatabase(std::string* why = nullptr) {
        std::lock_guard lock(m_mutex);
        const std::string name = "t" + std::to_string(++m_databases);
        const std::string sql = "CREATE DATABASE " + name;
        std::string err = execute("postgres", sql);
        if (!err.empty()) {
            if (why) *why = err;
            return {};
        }
        return url(name);
    }
    // Runs SQL in a database (a name, or a URL of freshDatabase); "" or the error. `rows`,
    // when given, receives the first column of each row.
    std::string execute(const std::string& database, const std::string& sql,
                        std::vector<std::string>* rows = nullptr) const {
        const std::string u =
            database.find('/') == std::string::npos ? url(database) : database;
        const char* keys[] = {"dbname", "password", nullptr};
        const char* values[] = {u.c_str(), m_password.c_str(), nullptr};
        PGconn* c = PQconnectdbParams(keys, values, 1);
        std::string err;
        if (PQstatus(c) != CONNECTION_OK) {
            err = PQerrorMessage(c);
        } else {
            PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
            PGresult* r = PQexec(c, sql.c_str());
            if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
                err = PQresultErrorMessage(r);
            else if (rows)
                for (int i = 0; i < PQntuples(r); ++i) rows->emplace_back(PQgetvalue(r, i, 0));
            PQclear(r);
        }
        PQfinish(c);
        return err;
    }
    // Stops the server (as a failure of the database would) and starts it again.
    bool stopServer() {
        return run({m_bin / "pg_ctl", "-D", m_data, "-m", "immediate", "-w", "stop"}) == 0;
    }
    bool startServer() { return launch() == 0; }

private:
    std::string start(const std::filesystem::path& bin) {
        m_bin = bin;
        if (sodium_init() < 0) return "libsodium cannot start";
        unsigned char raw[16];
        randombytes_buf(raw, sizeof raw);
        char hex[sizeof raw * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
        m_password = hex;
        m_data = m_dir.path() / "data";
        m_socket = m_dir.path() / "socket";
        std::filesystem::create_directories(m_socket);
        const std::filesystem::path pwfile = m_dir.path() / "pwfile";
        std::ofstream(pwfile) << m_password << "\n";
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) return "there is no user nobody to run PostgreSQL as";
            m_runAs = {"runuser", "-u", "nobody", "--"};
            for (const auto& p : {m_dir.path(), m_socket, pwfile})
                if (::chown(p.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
                    return "cannot give " + p.string() + " to nobody";
        }
        if (run({m_bin / "initdb", "-D", m_data, "-U", "quorin", "--pwfile=" + pwfile.string(),
                 "--auth-local=trust", "--auth-host=scram-sha-256", "-E", "UTF8",
                 "--no-locale", "--no-sync"}) != 0)
            return "initdb failed: " + log();
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = freePort();
            if (launch() == 0) {
                m_running = true;
                return {};
            }
        }
        return "the PostgreSQL server did not start: " + log();
    }
    int launch() {
        const std::string options = "-p " + std::to_string(m_port) + " -k " + m_socket.string() +
                                    " -c listen_addresses=127.0.0.1 -c fsync=off"
                                    " -c full_page_writes=off -c max_connections=200";
        return run({m_bin / "pg_ctl", "-D", m_data, "-l", m_dir.path() / "server.log", "-w",
                    "-t", "60", "-o", options, "start"});
    }
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(fd);
        return port;
    }
    // Runs a program (as nobody where the tests are root), its output into the log; its
    // exit status.
    int run(std::vector<std::string> args) const {
        args.insert(args.begin(), m_runAs.begin(), m_runAs.end());
        const std::string out = (m_dir.path() / "commands.log").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::chdir(m_dir.path().c_str());
            if (FILE* f = std::fopen(out.c_str(), "a")) {
                ::dup2(::fileno(f), 1);
                ::dup2(::fileno(f), 2);
            }
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) < 0) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const {
        std::string text;
        for (const char* name : {"commands.log", "server.log"}) {
            std::ifstream in(m_dir.path() / name);
            text += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
    }

    TempDir m_dir;
    std::filesystem::path m_bin, m_data, m_socket;
    std::vector<std::string> m_runAs;
    std::string m_missing, m_error, m_password;
    int m_port = 0;
    bool m_running = false;
    std::mutex m_mutex;
    int m_databases = 0;
};

// The test program's cluster, started at its first use.
inline PgCluster& sharedPgCluster() {
    static PgCluster cluster;
    return cluster;
}

inline bool postgresRequired() {
    const char* v = std::getenv("QUORIN_REQUIRE_POSTGRES");
    return v && *v && std::string(v) != "0";
}

}  // namespace quorin::testing

// In a test body: skips the test where PostgreSQL is not installed (fails it where it must
// be), fails it where the cluster did not start.
#define QUORIN_NEED_POSTGRES()                                                          \
    do {                                                                                \
        auto& need_cluster = ::quorin::testing::sharedPgCluster();                      \
        if (!need_cluster.missing().empty()) {                                          \
            if (::quorin::testing::postgresRequired()) FAIL() << need_cluster.missing(); \
            GTEST_SKIP() << need_cluster.missing();                                     \
        }                                                                               \
        ASSERT_TRUE(need_cluster.error().empty()) << need_cluster.error();              \
    } while (0)
