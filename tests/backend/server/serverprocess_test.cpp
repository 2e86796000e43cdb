// The quorin-server executable as an operator runs it: flags and the config file, the secret
// made at the first start, the access log, and stopping: SIGTERM during writes exits 0 with
// every acknowledged write kept, and SIGKILL during writes loses no acknowledged write either.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "../accounts/accounts_fixture.h"
#include "client/rest/resttransport.h"
#include "tree/value.h"

// Starts the real server binary as a child process and judges it from outside, by its exit status,
// its captured output, the files it leaves and its HTTP answers. A test constructs a
// ServerProcess, calls waitUntilListening to learn the address, talks to it through httplib, then
// sends a signal and checks wait(). Processes of one test share a temporary folder, so a second
// one given the same data folder continues from what the first stored. Nothing is known of the
// child at once: its output and exit are polled every 10 ms up to a limit.
extern char** environ;

namespace quorin {
namespace {

using quorin::testing::TempDir;

// QUORIN_BINARY_DIR has to be defined by the build. posix_spawn does not search PATH, so this must
// lead to the file itself.
const std::string kServer = std::string(QUORIN_BINARY_DIR) + "/backend/server/quorin-server";

// Reads the file as raw bytes, which the size check on the secret relies on. A file that cannot be
// opened reads as "", the same as an empty one.
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One quorin-server process with its standard output and error in files; `wrapper` is a
// command line that runs it (prlimit, say).
class ServerProcess {
public:
    // The child is started here, not by a later call. An argument list holds only what follows the
    // program name, since the constructor puts that in front itself.
    ServerProcess(const std::filesystem::path& dir, std::vector<std::string> args,
                  std::vector<std::string> wrapper = {})
        : m_dir(dir) {
        // Counted over all instances, so that two processes given the same folder, like a server
        // and its restart, do not write over each other's output files. It is a plain int:
        // construct these objects from one thread at a time.
        static int runs = 0;
        ++runs;
        m_out = dir / ("stdout-" + std::to_string(runs));
        m_err = dir / ("stderr-" + std::to_string(runs));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        args.insert(args.begin(), kServer);
        // The server's path goes in first and the wrapper in front of it, giving for example:
        // prlimit --as=N -- quorin-server --data DIR. Either way args[0] is the program to start.
        args.insert(args.begin(), wrapper.begin(), wrapper.end());
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args must not change between here and
        // the spawn.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns an error number and does not promise a usable pid on failure. The -1
        // keeps the destructor from signalling some unrelated process.
        if (posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A failed ASSERT leaves a test early, and this is then what stops the server. Once the child
    // has been reaped its pid may belong to another process, hence the check of m_exited before
    // the kill; wait() then collects the killed child so that no zombie stays.
    ~ServerProcess() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }

    // The address it listens on, once it says so; "" when it ended first or took too long.
    std::string waitUntilListening() {
        static const std::regex listening("listening on (https?://[^;\\s]+)");
        for (int i = 0; i < 1000; ++i) {
            std::smatch m;
            // Kept in a variable because the match results point into this string.
            std::string err = stderrText();
            if (std::regex_search(err, m, listening)) return m[1];
            // A server that refuses its settings ends the wait here rather than after the full
            // 1000 rounds, about 10 s.
            if (exitedNow()) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }
    void signal(int sig) { ::kill(m_pid, sig); }
    // The exit status (or 128 + signal), waiting at most ~20 s.
    int wait() {
        for (int i = 0; i < 2000 && !exitedNow(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Still -1 after a timeout, which equals no status a test expects. A second call after the
        // exit returns the stored status again.
        return m_status;
    }
    std::string stderrText() const { return slurp(m_err); }
    std::string stdoutText() const { return slurp(m_out); }
    bool started() const { return m_pid > 0; }

private:
    // The one place that reaps the child. A pid can be waited for only once, so the result is kept
    // and later calls answer from m_exited.
    bool exitedNow() {
        if (m_exited) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            // A signal is reported as a shell does it: SIGKILL is 9, so a killed server gives 137.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_exited;
    }

    std::filesystem::path m_dir, m_out, m_err;
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = -1;
};

// An empty uid means that the sign-up failed.
struct Session {
    std::string uid, idToken;
};

// Each account gets the password "secret1". The restore test signs in with it, and the secret test
// looks for it in the logs, so a change here has to be made there too.
Session signUp(const std::string& url, const std::string& email) {
    httplib::Client c(url);
    auto r = c.Post("/v1/accounts:signUp", Value{{"email", email}, {"password", "secret1"}}.dump(),
                    "application/json");
    if (!r || r->status != 200) return {};
    Value v = Value::parse(r->body);
    return {v["localId"], v["idToken"]};
}

// Writers that keep putting numbered leaves until the server goes away; returns the
// leaves the server acknowledged.
std::vector<std::string> writeUntilGone(const std::string& url, const Session& s,
                                        std::atomic<bool>& started) {
    constexpr int kWriters = 4;
    // One list for each writer, so the threads append without a lock; they are merged after the
    // joins.
    std::vector<std::vector<std::string>> acked(kWriters);
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            httplib::Client c(url);
            c.set_keep_alive(true);
            // Bounds how long a request without an answer can hold up the join.
            c.set_read_timeout(std::chrono::seconds(10));
            for (int i = 0; i < 100000; ++i) {
                std::string leaf = "w" + std::to_string(w) + "-" + std::to_string(i);
                auto r = c.Put(
                    "/users/" + s.uid + "/log/" + leaf + ".json?auth=" + percentEncode(s.idToken),
                    std::to_string(i), "application/json");
                // No answer means the connection went away, and 503 is accepted as a server that
                // is stopping; another status fails the test. The leaf of this last request is not
                // recorded: it may have been stored or not, and only acknowledged writes are
                // promised.
                if (!r || r->status != 200) {
                    if (r && r->status != 503)
                        ADD_FAILURE() << "refused: " << r->status << " " << r->body;
                    return;
                }
                acked[w].push_back(leaf);
                if (i == 5) started = true;
            }
        });
    }
    for (auto& t : threads) t.join();
    std::vector<std::string> all;
    for (auto& a : acked) all.insert(all.end(), a.begin(), a.end());
    return all;
}

// Gives null when the request fails, which the caller's is_object check then reports.
Value readLog(const std::string& url, const Session& s) {
    httplib::Client c(url);
    auto r = c.Get("/users/" + s.uid + "/log.json?auth=" + percentEncode(s.idToken));
    if (!r || r->status != 200) return nullptr;
    return Value::parse(r->body);
}

class ServerProcessTest : public ::testing::Test {
protected:
    std::vector<std::string> baseArgs() {
        // Port 0 lets tests run side by side without fighting over a fixed port.
        return {"--data", (dir.path() / "data").string(), "--listen", "127.0.0.1:0"};
    }
    // A fixture member outlives the local ServerProcess objects of a test body, so the folder is
    // there as long as a server uses it.
    TempDir dir;
};

// Rules that give each account a free log of its own: the durability tests write many small
// leaves that the project's rules, which bound every field of a user record, would refuse.
std::string writeLogRules(const std::filesystem::path& folder) {
    auto file = folder / "log.rules.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a server reads it.
    std::ofstream(file) << R"({"rules": {"users": {"$uid": {
        ".read": "auth != null && auth.uid == $uid",
        ".write": "auth != null && auth.uid == $uid"}}}})";
    return file.string();
}

// Runs a server, signals it in the middle of writes, then starts another on the same folder with
// the same arguments and looks for the acknowledged leaves. An ASSERT in here leaves only this
// function.
void stopDuringWrites(TempDir& dir, int sig, int expectedExit) {
    std::vector<std::string> args = {"--data",   (dir.path() / "data").string(),
                                     "--listen", "127.0.0.1:0",
                                     "--rules",  writeLogRules(dir.path())};
    ServerProcess first(dir.path(), args);
    std::string url = first.waitUntilListening();
    ASSERT_FALSE(url.empty()) << first.stderrText();
    Session s = signUp(url, "ada@quorin.test");
    ASSERT_FALSE(s.uid.empty());

    std::atomic<bool> started{false};
    std::vector<std::string> acked;
    // acked belongs to the thread until the join. No ASSERT may stand between here and the join,
    // because returning with a joinable thread ends the whole test program.
    std::thread writers([&] { acked = writeUntilGone(url, s, started); });
    // The writers set started after their sixth writes; they stop at once on a refusal.
    for (int i = 0; i < 10000 && !started; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Lets more writes through, so that the signal meets requests under way and not the first few.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    first.signal(sig);
    writers.join();
    EXPECT_EQ(first.wait(), expectedExit) << first.stderrText();
    // Without a fair number of acknowledged writes, finding none missing would prove little.
    ASSERT_GT(acked.size(), 20u);

    ServerProcess second(dir.path(), args);
    std::string url2 = second.waitUntilListening();
    ASSERT_FALSE(url2.empty()) << second.stderrText();
    Value log = readLog(url2, s);  // the session outlives the restart
    ASSERT_TRUE(log.is_object()) << log.dump();
    std::size_t missing = 0;
    // Checked in one direction only: the log may hold extra leaves whose answers were lost when
    // the server stopped.
    for (const auto& leaf : acked) missing += log.contains(leaf) ? 0 : 1;
    EXPECT_EQ(missing, 0u) << "of " << acked.size() << " acknowledged writes";
    second.signal(SIGTERM);
    EXPECT_EQ(second.wait(), 0);
}

TEST_F(ServerProcessTest, SigtermDuringWritesExitsCleanlyAndKeepsEveryAcknowledgedWrite) {
    // Zero needs a handler that shuts down in order; a process that SIGTERM simply ended would
    // give 128 + 15 = 143.
    stopDuringWrites(dir, SIGTERM, 0);
}

TEST_F(ServerProcessTest, SigkillDuringWritesLosesNoAcknowledgedWrite) {
    // SIGKILL cannot be handled, so the server gets no chance to flush anything and what survives
    // must have been stored before its answer.
    stopDuringWrites(dir, SIGKILL, 128 + SIGKILL);
}

TEST_F(ServerProcessTest, TheSecretIsMadeOnceOwnerOnlyAndNeverShown) {
    const auto data = dir.path() / "data";
    std::string secretBefore;
    // The first run finds no data folder and makes the secret; the second starts over the same
    // folder and must find it.
    for (int run = 0; run < 2; ++run) {
        ServerProcess p(dir.path(), baseArgs());
        std::string url = p.waitUntilListening();
        ASSERT_FALSE(url.empty()) << p.stderrText();
        struct stat st {};
        ASSERT_EQ(::stat((data / "server.secret").c_str(), &st), 0);
        // The file mode is compared exactly, while the checks with 077 below only require that
        // group and others have nothing: 0700 & 077 is 0.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(data.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << "the data folder is the owner's";
        ASSERT_EQ(::stat((data / "tree.db").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << "so is the tree";
        std::string secret = slurp(data / "server.secret");
        EXPECT_EQ(secret.size(), 32u);
        if (run == 1) {
            EXPECT_EQ(secret, secretBefore) << "a restart keeps the secret";
        }
        secretBefore = secret;
        // The accounts of the first run are still in the folder, so the second needs another
        // address.
        Session s = signUp(url, "user" + std::to_string(run) + "@quorin.test");
        httplib::Client c(url);
        // Puts a real token in a request target, which the access log must then show redacted.
        c.Get("/users.json?auth=" + percentEncode(s.idToken));
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(), 0);
        // Read after the exit, so that what the server wrote while stopping is searched as well.
        const std::string logs = p.stderrText() + p.stdoutText();
        EXPECT_EQ(logs.find(secret), std::string::npos);
        EXPECT_EQ(logs.find(s.idToken), std::string::npos);
        EXPECT_EQ(logs.find("secret1"), std::string::npos);
        // Shows that the request was logged at all; otherwise the searches above could pass on an
        // empty log.
        EXPECT_NE(p.stdoutText().find("GET /users.json?auth=[redacted] 200"), std::string::npos)
            << p.stdoutText();
    }
}

TEST_F(ServerProcessTest, FlagsAndTheConfigFile) {
    const auto config = dir.path() / "server.conf";
    // The config file takes the flag names without their dashes, with or without spaces around the
    // equals sign, and comment lines starting with #.
    std::ofstream(config) << "# a deployment\nlisten = 127.0.0.1:0\ndata = "
                          << (dir.path() / "data").string()
                          << "\naccess-log = " << (dir.path() / "access.log").string() << "\n";
    {
        ServerProcess p(dir.path(), {"--config", config.string()});
        std::string url = p.waitUntilListening();
        ASSERT_FALSE(url.empty()) << p.stderrText();
        httplib::Client c(url);
        auto r = c.Get("/health");
        ASSERT_TRUE(r);
        EXPECT_EQ(Value::parse(r->body)["status"], "ok");
        // SIGINT has to stop the server as orderly as SIGTERM does.
        p.signal(SIGINT);
        EXPECT_EQ(p.wait(), 0);
        EXPECT_NE(slurp(dir.path() / "access.log").find("GET /health 200"), std::string::npos);
    }
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string message;
    };
    // Status 2 stands for wrong settings and 1 for a start that failed with well-formed ones. The
    // last case hands over the config file as the rules, which is not JSON.
    const std::vector<Case> cases = {
        {{"--version"}, 0, "quorin-server "},
        {{"--listen", "127.0.0.1:0"}, 2, "--data DIR is required"},
        {{"--data", "x", "--metrics-listen", "8080"}, 2, "--metrics-listen: expected HOST:PORT"},
        {{"--data", "x", "--listen", "nowhere"}, 2, "--listen: expected HOST:PORT"},
        {{"--data", "x", "--frobnicate", "1"}, 2, "unknown setting --frobnicate"},
        {{"--data", "x", "--tls-cert", "c.pem"}, 2, "--tls-cert and --tls-key go together"},
        {{"--data", (dir.path() / "d2").string(), "--listen", "127.0.0.1:0", "--rules",
          config.string()},
         1,
         "do not parse"},
    };
    for (const auto& c : cases) {
        ServerProcess p(dir.path(), c.args);
        // No signal is sent, since each of these must end by itself. One that went on serving
        // would give -1 here after about 20 s and be killed by the destructor.
        EXPECT_EQ(p.wait(), c.exit) << c.message;
        // Both outputs are searched together, so a case need not say which of them carries its
        // message.
        EXPECT_NE((p.stderrText() + p.stdoutText()).find(c.message), std::string::npos)
            << p.stderrText();
    }
}

// The backup and restore commands as an operator runs them: a backup of a running server's
// folder, restored into a fresh one, serves the same account; a restore onto a folder in use
// and wrong arguments are refused.
TEST_F(ServerProcessTest, BackupOfARunningServerRestoresOntoAFreshOne) {
    const auto data = dir.path() / "data", fresh = dir.path() / "fresh";
    const auto file = dir.path() / "b.qbak";
    {
        ServerProcess p(dir.path(), {"--data", data.string(), "--listen", "127.0.0.1:0"});
        const std::string url = p.waitUntilListening();
        ASSERT_FALSE(url.empty()) << p.stderrText();
        ASSERT_FALSE(signUp(url, "ada@quorin.test").uid.empty());
        // Runs while p still serves from the same data folder; p is stopped only after the backup
        // and the refused restore.
        ServerProcess backup(dir.path(),
                             {"backup", "--data", data.string(), "--to", file.string()});
        EXPECT_EQ(backup.wait(), 0) << backup.stderrText();
        ServerProcess onto(dir.path(), {"restore", "--data", data.string(), file.string()});
        EXPECT_EQ(onto.wait(), 1);
        EXPECT_NE(onto.stderrText().find("restore into the folder of a fresh server"),
                  std::string::npos)
            << onto.stderrText();
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(), 0);
    }
    ServerProcess restore(dir.path(), {"restore", "--data", fresh.string(), file.string()});
    ASSERT_EQ(restore.wait(), 0) << restore.stderrText();
    ServerProcess p(dir.path(), {"--data", fresh.string(), "--listen", "127.0.0.1:0"});
    const std::string url = p.waitUntilListening();
    ASSERT_FALSE(url.empty()) << p.stderrText();
    httplib::Client c(url);
    // Signing in with the old password shows that the account's credentials came along with the
    // backup.
    auto in = c.Post("/v1/accounts:signInWithPassword",
                     Value{{"email", "ada@quorin.test"}, {"password", "secret1"}}.dump(),
                     "application/json");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->status, 200) << in->body;
    // No folder or target at all, a restore without its backup file, and an operand too many. The
    // first element spells out its type because the list's element type cannot be deduced from the
    // bare braces after it.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"backup"},
                                                 {"restore", "--data", fresh.string()},
                                                 {"backup", "--data", data.string(), "extra"}}) {
        ServerProcess bad(dir.path(), args);
        EXPECT_EQ(bad.wait(), 2) << args.back();
    }
}

// A self-signed certificate and key for 127.0.0.1 whose subject names `name`.
void makeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key,
                     const std::string& name) {
    // With -nodes the key is written unencrypted, so the server can load it without a passphrase.
    // The command goes through a shell unquoted: the paths and the name must hold no spaces or
    // shell characters.
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + name +
                            " -keyout " + key.string() + " -out " + cert.string() +
                            " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The subject of the certificate that a new TLS connection to the port is shown.
std::string subjectServedAt(int port) {
    const std::string cmd = "openssl s_client -connect 127.0.0.1:" + std::to_string(port) +
                            " </dev/null 2>/dev/null | openssl x509 -noout -subject 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// SIGHUP, as logrotate and a certificate renewal send it: the access log goes on in a new
// file, new connections get the new certificate, and a change stream opened before goes on.
TEST_F(ServerProcessTest, SighupReopensTheAccessLogAndReloadsTheCertificateKeepingConnections) {
    const auto cert = dir.path() / "cert.pem", key = dir.path() / "key.pem";
    makeCertificate(cert, key, "first");
    const auto log = dir.path() / "access.log";
    ServerProcess p(dir.path(), {"--data", (dir.path() / "data").string(), "--listen",
                                 "127.0.0.1:0", "--access-log", log.string(), "--tls-cert",
                                 cert.string(), "--tls-key", key.string()});
    const std::string url = p.waitUntilListening();
    ASSERT_FALSE(url.empty()) << p.stderrText();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    EXPECT_NE(subjectServedAt(port).find("CN = first"), std::string::npos);

    httplib::Client c(url);
    // The certificate is self-signed, so verification would refuse it.
    c.enable_server_certificate_verification(false);
    auto signedUp = c.Post("/v1/accounts:signUp",
                           Value{{"email", "ada@quorin.test"}, {"password", "secret1"}}.dump(),
                           "application/json");
    ASSERT_TRUE(signedUp && signedUp->status == 200);
    const Value ada = Value::parse(signedUp->body);
    const std::string mine = "/users/" + ada["localId"].get<std::string>() +
                             "/score.json?auth=" + percentEncode(ada["idToken"].get<std::string>());

    // Guards events, which the listener thread appends to while this thread searches it.
    std::mutex m;
    std::string events;
    httplib::Client listener(url);
    listener.enable_server_certificate_verification(false);
    std::thread t([&] {
        listener.Get(mine, {{"Accept", "text/event-stream"}}, [&](const char* d, size_t n) {
            std::lock_guard lock(m);
            events.append(d, n);
            // Returning false ends the request and with it the thread. The value 7 is written only
            // after the reload, so the stream has to live through SIGHUP for this to happen.
            return events.find("\"data\":7") == std::string::npos;
        });
    });
    // Polls for about 10 s and holds the lock only during a search, so the listener can append in
    // between.
    auto seen = [&](const std::string& what) {
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard lock(m);
                if (events.find(what) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // The first event shows that the stream is open before the signal is sent.
    ASSERT_TRUE(seen("event: put"));

    // A rename does not disturb a file that is open: the server would go on writing into
    // access.log.1 until it opens the old name again.
    std::filesystem::rename(log, dir.path() / "access.log.1");
    makeCertificate(cert, key, "second");
    p.signal(SIGHUP);
    // The signal is handled at some later moment, so wait up to about 5 s for the server to report
    // it before looking at the effects.
    for (int i = 0; i < 500 && p.stderrText().find("reloaded") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(p.stderrText().find("reloaded: the access log reopened, the TLS certificate"),
              std::string::npos)
        << p.stderrText();

    EXPECT_NE(subjectServedAt(port).find("CN = second"), std::string::npos);
    auto put = c.Put(mine, "7", "application/json");
    ASSERT_TRUE(put && put->status == 200);
    EXPECT_TRUE(seen("\"data\":7")) << "the stream opened before SIGHUP ended";
    t.join();

    // A certificate that does not load leaves the one in use.
    std::ofstream(cert) << "not a certificate\n";
    p.signal(SIGHUP);
    // Waits for a text of its own, since "reloaded" is already in the output from the first
    // signal.
    for (int i = 0; i < 500 && p.stderrText().find("certificate in use stays") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(p.stderrText().find("cannot load the TLS certificate"), std::string::npos);
    EXPECT_NE(subjectServedAt(port).find("CN = second"), std::string::npos);

    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(), 0);
    // The sign-up came before the rename and belongs in the old file, the PUT came after the
    // reload and belongs in the new one; neither log may have been copied or truncated.
    EXPECT_NE(slurp(dir.path() / "access.log.1").find("POST /v1/accounts:signUp 200"),
              std::string::npos);
    EXPECT_NE(slurp(log).find("PUT /users/"), std::string::npos) << slurp(log);
    EXPECT_EQ(slurp(log).find("signUp"), std::string::npos);
}

}  // namespace
}  // namespace quorin

namespace quorin {
namespace {

// Under a memory limit, sixteen large writes at once: those that cannot get memory or a slot
// for large bodies are answered 503 alone, and the server goes on; before, std::bad_alloc
// ended the process.
TEST_F(ServerProcessTest, SixteenLargeWritesUnderAMemoryLimitAreAnsweredAndTheServerGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than the limit gives";
#endif
    const auto rules = dir.path() / "open.rules.json";
    std::ofstream(rules) << R"({"rules": {".read": true, ".write": true}})";
    std::vector<std::string> args = baseArgs();
    // As many threads as writers, so the sixteen bodies can be handled at the same time.
    for (const char* a : {"--threads", "16", "--access-log", "off"}) args.push_back(a);
    args.push_back("--rules");
    args.push_back(rules.string());
    // prlimit sets the limit on address space, 1.4 GB, and then becomes the server by exec. The
    // pid stays the same, so signals and the exit status are the server's own.
    ServerProcess server(dir.path(), args, {"/usr/bin/prlimit", "--as=1400000000", "--"});
    std::string url = server.waitUntilListening();
    ASSERT_FALSE(url.empty()) << server.stderrText();

    std::string body = "{";
    // Builds {"k0":1,"k1":1,...}. Most entries take 12 bytes with their comma, which makes about
    // 8.3 MB a body and 133 MB for all sixteen, before parsing.
    for (int i = 0; i < 700000; ++i) body += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    body += "}";
    // Each thread sets only its own element. A request without an answer becomes 0, which counts
    // as neither written nor refused and so fails the sum of 16 below.
    std::vector<int> statuses(16, -1);
    std::vector<std::thread> writers;
    for (int i = 0; i < 16; ++i) {
        writers.emplace_back([&, i] {
            httplib::Client c(url);
            c.set_read_timeout(std::chrono::seconds(60));
            c.set_write_timeout(std::chrono::seconds(60));
            auto r =
                c.Put("/big/" + std::to_string(i) + ".json?print=silent", body, "application/json");
            statuses[i] = r ? r->status : 0;
        });
    }
    for (auto& t : writers) t.join();
    int written = 0, refused = 0;
    for (int st : statuses) {
        // 204 is the success status here because the requests ask for print=silent.
        written += st == 204;
        refused += st == 503 || st == 507;
    }
    EXPECT_EQ(written + refused, 16) << ::testing::PrintToString(statuses);
    EXPECT_GT(refused, 0) << "the limit did not bite; the test proves nothing";

    // The server goes on: it answers again once the burst's memory is back (on a loaded
    // machine a connection made at once may still find the memory short and be closed).
    httplib::Client c(url);
    auto health = c.Get("/health");
    for (int i = 0; i < 50 && !(health && health->status == 200); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        health = c.Get("/health");
    }
    ASSERT_TRUE(health) << httplib::to_string(health.error()) << "\n"
                        << server.stderrText().substr(0, 2000);
    EXPECT_EQ(health->status, 200) << health->body;
    auto small = c.Put("/small.json", "1", "application/json");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200);
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(), 0) << server.stderrText().substr(0, 2000);
}

}  // namespace
}  // namespace quorin
