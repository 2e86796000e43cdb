// What the app and the server leave on disk: every file that holds account data, credentials
// or trust is its owner's alone (0600 in a 0700 folder) after a fresh start, whatever the
// umask, the files SQLite makes beside a database included; files an older version left
// with wider rights are narrowed when they are opened again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "src/app/appbackend.h"
#include "client/auth.h"
#include "client/database.h"
#include "tree/value.h"

extern char** environ;

namespace quorin {
namespace {

namespace fs = std::filesystem;

std::string modeText(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(st.st_mode & 0777));
    return text;
}

// "name mode" for each of `names` under `folder`, one line each.
std::string modes(const fs::path& folder, const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names)
        out += n + " " + modeText(n == "." ? folder : folder / n) + "\n";
    return out;
}

// Every entry under `folder` that someone other than its owner may read or enter.
std::string openToOthers(const fs::path& folder) {
    std::string out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            out += fs::relative(e.path(), folder).string() + " " + modeText(e.path()) + "\n";
    }
    return out;
}

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_old); }

private:
    mode_t m_old;
};

const std::vector<std::string> kPrivate = {".",
                                           "tree.sqlite",
                                           "tree.sqlite-wal",
                                           "tree.sqlite-shm",
                                           "accounts.sqlite",
                                           "accounts.sqlite-wal",
                                           "accounts.sqlite-shm",
                                           "private",
                                           "private/credentials.bin",
                                           "private/credentials.key"};
const std::string kPrivateModes =
    ". 0700\ntree.sqlite 0600\ntree.sqlite-wal 0600\ntree.sqlite-shm 0600\naccounts.sqlite "
    "0600\naccounts.sqlite-wal 0600\naccounts.sqlite-shm 0600\nprivate 0700\n"
    "private/credentials.bin 0600\nprivate/credentials.key 0600\n";

// Opens the app's stores in `folder`, signs an account up, writes to the tree and keeps a
// secret, so that every file those make exists; returns the backend still open.
std::unique_ptr<AppBackend> useTheApp(const QString& folder, const std::string& email) {
    BackendOptions options;
    options.dataFolder = folder;
    options.cheapPasswordHashing = true;
    auto opened = AppBackend::open(options);
    if (!opened.ok()) return nullptr;
    std::unique_ptr<AppBackend> backend = std::move(opened).value();
    std::promise<Result<User>> user;
    backend->auth().createUser(email, "secret1",
                               [&](Result<User> u) { user.set_value(std::move(u)); });
    if (!user.get_future().get().ok()) return nullptr;
    std::promise<Status> wrote;
    backend->database().update({{"users/u1/email", Value(email)}},
                               [&](Status s) { wrote.set_value(std::move(s)); });
    if (!wrote.get_future().get().ok()) return nullptr;
    if (!backend->credentials().write("Pwd", "secret1").ok()) return nullptr;
    return backend;
}

TEST(FileModesTest, TheAppsFreshDataFolderIsItsOwnersAlone) {
    QTemporaryDir root;
    const QString folder = root.filePath("data");
    UmaskScope loose(022);
    auto backend = useTheApp(folder, "ann@example.com");
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(modes(folder.toStdString(), kPrivate), kPrivateModes);
}

TEST(FileModesTest, FilesAnOlderVersionLeftOpenAreNarrowedOnTheNextStart) {
    QTemporaryDir root;
    const QString folder = root.filePath("data");
    {
        UmaskScope loose(022);
        ASSERT_NE(useTheApp(folder, "ann@example.com"), nullptr);
    }
    const fs::path data = folder.toStdString();
    // The -wal and -shm files go when the last connection closes; the others are widened.
    for (const std::string& name : kPrivate) {
        const fs::path p = data / name;
        if (fs::exists(p))
            fs::permissions(p, fs::is_directory(p) ? fs::perms(0755) : fs::perms(0644));
    }
    UmaskScope loose(022);
    auto backend = useTheApp(folder, "bob@example.com");
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(modes(data, kPrivate), kPrivateModes);
}

TEST(FileModesTest, TheServersDataFolderIsItsOwnersAlone) {
    QTemporaryDir root;
    const fs::path dir = root.path().toStdString();
    const fs::path data = dir / "data", err = dir / "stderr";
    const std::string server = std::string(QUORIN_BINARY_DIR) + "/backend/server/quorin-server";
    std::vector<std::string> args = {server, "--data", data.string(), "--listen", "127.0.0.1:0"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    {
        UmaskScope loose(022);
        ASSERT_EQ(posix_spawn(&pid, server.c_str(), &actions, nullptr, argv.data(), environ), 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::string url;
    for (int i = 0; i < 1000 && url.empty(); ++i) {
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        std::smatch m;
        const std::string s = text.str();
        if (std::regex_search(s, m, std::regex("listening on (http://[^;\\s]+)")))
            url = m[1];
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(url.empty());
    httplib::Client c(url);
    auto r = c.Post("/v1/accounts:signUp",
                    Value{{"email", "ann@example.com"}, {"password", "secret1"}}.dump(),
                    "application/json");
    ASSERT_TRUE(r && r->status == 200);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(modeText(data), "0700");
    EXPECT_EQ(modeText(data / "tree.db"), "0600");
    EXPECT_EQ(openToOthers(data), "");
}

}  // namespace
}  // namespace quorin
