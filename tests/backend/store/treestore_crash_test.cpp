// A process killed with SIGKILL in the middle of writes loses nothing it was told had
// succeeded, and the file opens again. The writer is a forked child that reports each
// acknowledged write on a pipe; the parent kills it at a moment of its choosing.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "storefixture.h"

namespace quorin {
namespace {

using testing::openStore;
using testing::TempDir;

// Writes forever: each round a multi-path update of a record, an increment and a large text
// (so that kills land during page writes and WAL growth), then the round number on `ack`.
[[noreturn]] void writeUntilKilled(const std::string& file, int firstRound, int ack) {
    TreeStore::Options o;
    o.indexes = {{Path::parse("/rounds"), "n"}};
    auto opened = TreeStore::open(file, o);
    if (!opened.ok()) _exit(2);
    auto store = std::move(opened).value();
    std::mt19937 rng(static_cast<unsigned>(firstRound));
    for (int round = firstRound;; ++round) {
        const std::string key = "/rounds/r" + std::to_string(round);
        Status s =
            store->update({{key + "/n", round},
                           {key + "/text", std::string(1000 + rng() % 60000, 'a' + round % 26)},
                           {"/count", serverIncrement(1)}});
        if (!s.ok()) _exit(3);
        if (::write(ack, &round, sizeof round) != static_cast<ssize_t>(sizeof round)) _exit(4);
    }
}

TEST(TreeStoreCrash, EveryAcknowledgedWriteSurvivesSigkill) {
    TempDir folder;
    const std::string file = folder.file("crash.db");
    std::vector<int> acknowledged;
    int next = 0;
    for (int kill = 0; kill < 4; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(file, next, fds[1]);
        }
        ::close(fds[1]);
        // Let it run for a varying number of writes, then kill it without warning.
        const int wanted = 20 + kill * 37;
        int round = 0, got = 0;
        while (got < wanted &&
               ::read(fds[0], &round, sizeof round) == static_cast<ssize_t>(sizeof round)) {
            acknowledged.push_back(round);
            ++got;
        }
        ::kill(child, SIGKILL);
        // Acknowledgements already in the pipe when the kill came count too.
        while (::read(fds[0], &round, sizeof round) == static_cast<ssize_t>(sizeof round)) {
            acknowledged.push_back(round);
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the writer failed on its own with " << WEXITSTATUS(status);
        ASSERT_EQ(got, wanted);

        TreeStore::Options o;
        o.indexes = {{Path::parse("/rounds"), "n"}};
        auto store = openStore(file, o);
        ASSERT_TRUE(store);
        for (int r : acknowledged) {
            auto n = store->get(Path::parse("/rounds/r" + std::to_string(r) + "/n"));
            ASSERT_TRUE(n.ok());
            ASSERT_EQ(*n, r) << "acknowledged round " << r << " is lost";
        }
        // Every round that committed counted once, and the index holds every record.
        auto rounds = store->query(Path::parse("/rounds"), Query::orderByChild("n"));
        ASSERT_TRUE(rounds.ok());
        auto count = store->get(Path::parse("/count"));
        ASSERT_TRUE(count.ok());
        EXPECT_EQ(*count, rounds->size());
        EXPECT_GE(rounds->size(), acknowledged.size());
        next = 100000 * (kill + 1);
        EXPECT_TRUE(store->set(Path::parse("/afterKill"), kill).ok());
    }
}

}  // namespace
}  // namespace quorin
