// The broadcast of quorin-admin killed in the middle, as a crash or an operator's kill -9 ends
// it, and resumed: every inbox holds the message exactly once.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "adminfixture.h"

// Starts a broadcast as a child process, polls its journal until at least 300 inboxes are
// recorded, kills it and resumes from the same journal inside the test process through admin().
// The key in the journal then tells which message each inbox must hold. The child is spawned
// directly because the test has to act while it is still running.
extern char** environ;

namespace quorin {
namespace {

using test::AdminFixture;
using test::AdminRun;
using test::ServerFixture;
using ::testing::HasSubstr;

const std::string kAdmin = std::string(QUORIN_BINARY_DIR) + "/admin/quorin-admin";

TEST_F(AdminFixture, ABroadcastKilledMidwayAndResumedReachesEveryInboxOnce) {
    // At 5 inboxes a page this makes 300 pages. A kill at 300 sent would leave 1200 inboxes, or
    // 240 pages, for the resume.
    constexpr int kUsers = 1500;
    Value users = Value::object();
    for (int i = 0; i < kUsers; ++i) users["user" + std::to_string(i)] = Value{{"username", "a"}};
    put("/users", users);
    const std::string journal = (dir.path() / "journal").string();

    std::vector<std::string> args = {kAdmin,
                                     "--server",
                                     server.url(),
                                     "--email",
                                     ServerFixture::kMaintainerEmail,
                                     "--password-file",
                                     passwordFile.string(),
                                     "send-new-message",
                                     "--journal",
                                     journal,
                                     "--page",
                                     "5"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, kAdmin.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Killed once some pages are written, wherever it is then.
    std::size_t sentAtKill = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(journal);
        // Parsing without exceptions turns a missing or half-written journal into a discarded
        // value, which is no object, so the loop just polls again.
        const Value j = Value::parse(in, nullptr, false);
        if (j.is_object() && j.value("sent", 0u) >= 300) {
            sentAtKill = j["sent"];
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked only after the kill and the wait, so a failed assertion leaves no child behind. A
    // child that had already exited by itself shows a normal exit status here.
    ASSERT_GE(sentAtKill, 300u) << "the broadcast did not get going";
    ASSERT_TRUE(WIFSIGNALED(status)) << "it finished before the kill";

    AdminRun resumed = admin({"send-new-message", "--journal", journal, "--resume", "--page", "5"});
    ASSERT_EQ(resumed.code, 0) << resumed.out << resumed.err;
    EXPECT_THAT(resumed.out, HasSubstr("to 1500 inboxes."));

    std::ifstream in(journal);
    const std::string key = Value::parse(in)["key"];
    const Value inboxes = tree("/messages");
    int once = 0;
    std::string wrong;
    for (int i = 0; i < kUsers; ++i) {
        const std::string uid = "user" + std::to_string(i);
        // A missing inbox becomes null and counts as wrong. A second copy under another key would
        // make the size 2, so both loss and duplication are caught.
        const Value inbox = inboxes.value(uid, Value());
        if (inbox.is_object() && inbox.size() == 1 && inbox.contains(key))
            ++once;
        else if (wrong.empty())
            wrong = uid + ": " + inbox.dump();
    }
    EXPECT_EQ(once, kUsers) << wrong;
}

}  // namespace
}  // namespace quorin
