// The quorin-admin executable as an operator runs it against a real quorin-server: the
// password from a file or from standard input, the backup on standard output or in a file,
// and the exit codes.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "adminfixture.h"

// Spawns the built executable with its three standard streams bound to files in the test's
// temporary directory, waits for it to end and hands back exit code and output as an AdminRun. The
// single test is one round trip on one server: seed the database, export to standard output and to
// a file, overwrite the data, import the file and compare the whole tree with the seed. Later
// steps use the backup and data left by earlier ones, so their order matters.
extern char** environ;

namespace quorin {
namespace {

using test::AdminFixture;
using test::AdminRun;
using test::ServerFixture;
using ::testing::HasSubstr;

const std::string kAdmin = std::string(QUORIN_BINARY_DIR) + "/admin/quorin-admin";

class AdminProcessTest : public AdminFixture {
protected:
    // Runs quorin-admin with `input` as its standard input (not a terminal).
    AdminRun process(std::vector<std::string> args, const std::string& input) {
        // The names are the same on every call and the files are truncated, so a run replaces the
        // output of the one before. The input is complete before the spawn, so the child meets end
        // of file after it instead of waiting for more.
        const auto in = writeFile("stdin", input), out = dir.path() / "stdout",
                   err = dir.path() / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // The insert comes before the pointers are taken, since it can move the strings that argv
        // points into.
        args.insert(args.begin(), kAdmin);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        AdminRun r;
        if (posix_spawn(&pid, kAdmin.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child ended by a signal reports 128 plus the signal number, so SIGKILL (9) gives
            // 137. If the spawn fails, the code stays -1, which matches no expected exit code.
            r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        auto slurp = [](const std::filesystem::path& p) {
            std::ifstream f(p, std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            return s.str();
        };
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
};

TEST_F(AdminProcessTest, BacksUpAndRestoresWithThePasswordFromStandardInputOrAFile) {
    const Value seed = Value::parse(
        R"json({"general": {"jobsClicked": 2}, "users": {"u1": {"username": "ada"}}})json");
    put("/", seed);
    const std::vector<std::string> signIn = {"--server", server.url(), "--email",
                                             ServerFixture::kMaintainerEmail};

    std::vector<std::string> exportArgs = signIn;
    exportArgs.push_back("export");
    AdminRun e = process(exportArgs, std::string(kPassword) + "\n");
    ASSERT_EQ(e.code, 0) << e.err;
    // Compared as parsed values, so the formatting of the export doesn't matter. The summary goes
    // to standard error, which leaves standard output parseable as JSON.
    EXPECT_EQ(Value::parse(e.out), seed);
    EXPECT_EQ(e.err, "Exported general 1, users 1.\n");
    EXPECT_THAT(e.out + e.err, ::testing::Not(HasSubstr(maintainer.idToken.substr(0, 12))));

    const auto backup = dir.path() / "backup.json";
    std::vector<std::string> toFile = signIn;
    toFile.insert(toFile.end(),
                  {"--password-file", passwordFile.string(), "export", backup.string()});
    ASSERT_EQ(process(toFile, "").code, 0);
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // a backup holds e-mail addresses

    // This value has no users and another count, so the later comparison with the seed holds only
    // if the import brings both back.
    put("/", Value{{"general", {{"jobsClicked", 9}}}});
    std::vector<std::string> importArgs = signIn;
    importArgs.insert(importArgs.end(), {"import", backup.string()});
    EXPECT_EQ(process(importArgs, std::string(kPassword) + "\n").code, 2);  // no terminal, no --yes
    importArgs.push_back("--yes");
    AdminRun i = process(importArgs, std::string(kPassword) + "\n");
    ASSERT_EQ(i.code, 0) << i.err;
    EXPECT_EQ(tree(), seed);

    std::vector<std::string> wrong = signIn;
    wrong.push_back("export");
    AdminRun refused = process(wrong, "not-the-password\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "quorin-admin: Sign-in failed: wrong e-mail or password.\n");
    EXPECT_EQ(refused.out, "");
}

}  // namespace
}  // namespace quorin
