// Backups of a data folder: a snapshot of the tree and the accounts taken while the stores
// are open and written to, restored into a fresh folder with nothing lost; a damaged file
// restores nothing; scheduled backups keep the newest few.

#include "server/backup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "../accounts/accounts_fixture.h"
#include "accounts/accountstore.h"
#include "serverfixture.h"
#include "store/treestore.h"

namespace quorin::test {
namespace {

namespace fs = std::filesystem;

// Owns both stores of one data folder; they are closed when the struct goes out of scope.
struct Stores {
    std::unique_ptr<TreeStore> tree;
    std::unique_ptr<AccountStore> accounts;
};

// Opens or creates the stores under the names tree.db and accounts.db, the ones the restore tests
// look for in a folder. The file in the account options is set by hand so that it lands in dir
// beside the tree. A store that cannot be opened is not handled here: value() is called at once.
Stores openStores(const fs::path& dir, testing::TestClock& clock) {
    Stores s;
    s.tree = TreeStore::open((dir / "tree.db").string(), {}).value();
    AccountStoreOptions o = testing::testOptions(dir, clock);
    o.file = dir / "accounts.db";
    s.accounts = AccountStore::open(std::move(o)).value();
    return s;
}

// Reads page by page, passing the last uid seen as the start of the next page, until a page comes
// back empty. With full pages, 10,000 accounts take two calls and a third that finds nothing. On
// an error the test fails and the accounts read so far are returned.
std::vector<Account> allAccounts(AccountStore& a) {
    std::vector<Account> all;
    std::string after;
    while (true) {
        auto page = a.listAccounts(after, 5000);
        EXPECT_TRUE(page.ok());
        if (!page.ok() || page->empty()) return all;
        after = page->back().uid;
        all.insert(all.end(), page->begin(), page->end());
    }
}

TEST(Backup, RestoresTenThousandAccountsAndMultiMegabyteLeavesIntoAFreshFolder) {
    TempDir dir;
    testing::TestClock clock;
    const fs::path live = dir.path() / "live", fresh = dir.path() / "fresh";
    fs::create_directories(live);
    Stores s = openStores(live, clock);

    UpdateMap users;
    std::string firstRefresh;
    for (int i = 0; i < 10000; ++i) {
        auto a = s.accounts->signUp("user" + std::to_string(i) + "@quorin.test",
                                    "secret" + std::to_string(i));
        ASSERT_TRUE(a.ok()) << a.status().toString();
        // One session's token is kept so that it can be used against the restored store.
        if (i == 0) firstRefresh = a->refreshToken;
        users.emplace_back("users/" + a->account.uid + "/score", Value(i));
    }
    ASSERT_TRUE(s.tree->update(users).ok());
    for (int i = 0; i < 3; ++i) {
        // 3,145,728 bytes for each leaf, each filled with its own letter, so that leaves swapped
        // by the restore would show up as a difference.
        const std::string big(3 << 20, static_cast<char>('a' + i));
        ASSERT_TRUE(
            s.tree
                ->set(Path::parse("scripts/big/largeData/c/s" + std::to_string(i) + "/command"),
                      Value(big))
                .ok());
    }
    // Index 7 is a place in the listing, not the user number 7. The same index is looked up after
    // the restore, which works because the two listings must be equal.
    ASSERT_TRUE(s.accounts->setDisabled(allAccounts(*s.accounts)[7].uid, true).ok());
    ASSERT_TRUE(s.accounts->noteModeration({1, "m", "m@quorin.test", "disable", "x", ""}).ok());

    // Taken while a writer goes on: the backup holds a moment, and the stores stay usable.
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int i = 0; writing; ++i) (void)s.tree->set(Path::parse("general/during"), Value(i));
    });
    const fs::path file = dir.path() / "b.qbak";
    const Status written = writeBackup(live, file);
    // The flag must fall before join(), or the writer would never end. The result is asserted only
    // after the join: a failed ASSERT leaves the function, and destroying a thread that is still
    // joinable ends the whole program.
    writing = false;
    writer.join();
    ASSERT_TRUE(written.ok()) << written.toString();
    EXPECT_TRUE(fs::exists(dir.path() / "b.qbak.sha256"));
    // The mask compares all permission bits, so the owner may read and write and nobody else has
    // any access.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    // Unlike live, the fresh folder was never created here; the restore has to make it.
    ASSERT_TRUE(restoreBackup(file, fresh).ok());
    Stores r = openStores(fresh, clock);
    auto before = s.tree->get(Path::parse("/")).value();
    auto after = r.tree->get(Path::parse("/")).value();
    // general/during was written while the backup ran: any value of it, or none, is right.
    before.erase("general");
    after.erase("general");
    EXPECT_TRUE(before == after) << "the tree differs after the restore";
    const auto accountsBefore = allAccounts(*s.accounts), accountsAfter = allAccounts(*r.accounts);
    ASSERT_EQ(accountsAfter.size(), 10000u);
    EXPECT_TRUE(accountsBefore == accountsAfter);
    EXPECT_TRUE(accountsAfter[7].disabled);
    // Passwords, sessions and the moderation log come back too.
    EXPECT_TRUE(r.accounts->signIn("user42@quorin.test", "secret42", "t").ok());
    EXPECT_TRUE(r.accounts->refresh(firstRefresh).ok());
    EXPECT_EQ(r.accounts->moderationLog(10).value().size(), 1u);
}

TEST(Backup, ADamagedOrMisplacedRestoreChangesNothing) {
    TempDir dir;
    testing::TestClock clock;
    const fs::path live = dir.path() / "live";
    fs::create_directories(live);
    {
        // The inner scope closes both stores before the backup is taken and before the size of
        // tree.db is measured further down.
        Stores s = openStores(live, clock);
        ASSERT_TRUE(s.accounts->signUp("ada@quorin.test", "secret1").ok());
        ASSERT_TRUE(s.tree->set(Path::parse("a"), Value(std::string(100000, 'x'))).ok());
    }
    const fs::path file = dir.path() / "b.qbak";
    ASSERT_TRUE(writeBackup(live, file).ok());
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The temporary stream is destroyed at the end of its statement, so the file is complete
    // before its path is used. No .sha256 file is written beside a variant, so a mismatch has to
    // be found from the backup file alone.
    auto variant = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir.path() / name, std::ios::binary) << content;
        return dir.path() / name;
    };
    std::string flipped = bytes;
    // Changes one bit and keeps the length, so the file looks whole from outside. The index needs
    // a backup of at least 5,000 bytes; with a smaller one the unsigned subtraction would wrap
    // around.
    flipped[bytes.size() - 5000] ^= 1;
    struct Case {
        fs::path file;
        std::string message;
    };
    const std::vector<Case> cases = {
        {variant("flipped", flipped), "does not match its checksum"},
        {variant("short", bytes.substr(0, bytes.size() / 2)), "is cut short"},
        {variant("long", bytes + "x"), "goes on after its last part"},
        {variant("other", "{\"a\":1}"), "does not begin as one"},
        {dir.path() / "missing", "cannot read"},
    };
    for (const auto& c : cases) {
        // A folder of its own for every variant, so that files left by one restore cannot be taken
        // for those of another.
        const fs::path target = dir.path() / ("into-" + c.file.filename().string());
        Status s = restoreBackup(c.file, target);
        EXPECT_NE(s.message().find(c.message), std::string::npos) << s.toString();
        EXPECT_FALSE(fs::exists(target / "tree.db"));
        EXPECT_FALSE(fs::exists(target / "accounts.db"));
    }
    // Onto a server's folder that has stores already: refused, the stores untouched.
    const auto size = fs::file_size(live / "tree.db");
    // The backup is the undamaged one, so the refusal is due to the folder and not to the file.
    Status onto = restoreBackup(file, live);
    EXPECT_EQ(onto.code(), Status::Code::FailedPrecondition) << onto.toString();
    EXPECT_EQ(fs::file_size(live / "tree.db"), size);
}

TEST(Backup, ScheduledBackupsKeepTheNewest) {
    TempDir backups;
    {
        ServerFixture f([&](ServerConfig& c) {
            // At 60 ms apart, the 600 ms of sleep leave room for several more backups than the two
            // to be kept, so old ones have to be deleted. The server is stopped at the end of the
            // scope, before the folder is listed.
            c.backupEvery = std::chrono::milliseconds(60);
            c.backupKeep = 2;
            c.backupDir = backups.path();
        });
        f.signUp("ada@quorin.test");
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(backups.path()))
        if (e.path().extension() == ".qbak") kept.push_back(e.path());
    // A directory is listed in no particular order. The names carry the time in fixed-width
    // digits, so sorting them puts the newest last, and that one is restored.
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    for (const auto& k : kept) EXPECT_TRUE(fs::exists(k.string() + ".sha256"));
    TempDir into;
    ASSERT_TRUE(restoreBackup(kept.back(), into.path()).ok());
    testing::TestClock clock;
    Stores r = openStores(into.path(), clock);
    EXPECT_TRUE(r.accounts->findByEmail("ada@quorin.test").ok());
}

TEST(Backup, DurationsAndNames) {
    std::chrono::milliseconds d{};
    ASSERT_TRUE(parseDuration("6h", d));
    EXPECT_EQ(d, std::chrono::hours(6));
    ASSERT_TRUE(parseDuration("1d", d));
    EXPECT_EQ(d, std::chrono::hours(24));
    // A duration is a whole number above zero followed by a unit; missing parts, signs, fractions
    // and unknown units are refused.
    for (const char* bad : {"", "0s", "6", "h", "-1h", "1.5h", "1w"})
        EXPECT_FALSE(parseDuration(bad, d)) << bad;
    // 1,800,000,000 seconds after the epoch is 2027-01-15 08:00:00 UTC, and the remaining 123 ms
    // become the fraction in the name.
    const auto t =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1'800'000'000'123));
    EXPECT_EQ(backupFileName(t), "quorin-20270115T080000.123Z.qbak");
}

}  // namespace
}  // namespace quorin::test
