// The credential file: secrets survive a restart, never appear in the clear on disk, only the
// owner can read the files, and a damaged file loses nothing silently.
#include "src/core/filecredentialstore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>
#include <sstream>

namespace quorin {
namespace {

// Checks FileCredentialStore from both sides: through its own reads, writes and erases, and
// through the bytes and permission bits it leaves on disk. Tests build a second store on the same
// folder to stand for a restart, and some damage or loosen the files before that store is first
// used. slurp() returns a file's exact bytes, or an empty string if it cannot be opened.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

mode_t modeOf(const std::filesystem::path& p) {
    // Zeroed first, so a failed stat yields mode 0, which matches none of the expected modes.
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

class FileCredentialStoreTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // The fixture only names this subfolder and does not create it, so its existence and its mode
    // are the store's doing.
    std::filesystem::path folder() const { return tmp.path().toStdString() + "/private"; }
};

TEST_F(FileCredentialStoreTest, SecretsSurviveARestartSealedAndOwnerOnly) {
    const std::string secret = "correct horse battery staple";
    {
        FileCredentialStore store(folder());
        ASSERT_TRUE(store.write("Pwd", secret).ok());
        ASSERT_TRUE(store.write("session/refreshToken", "rt-123").ok());
        EXPECT_EQ(store.read("Pwd"), secret);
    }
    // The first store is gone by now, so these values can only come from the files.
    FileCredentialStore again(folder());
    EXPECT_EQ(again.read("Pwd"), secret);
    EXPECT_EQ(again.read("session/refreshToken"), "rt-123");
    EXPECT_EQ(again.read("missing"), std::nullopt);

    const std::string onDisk = slurp(again.dataFile());
    EXPECT_EQ(onDisk.find(secret), std::string::npos) << "the secret is stored in the clear";
    EXPECT_EQ(onDisk.find("Pwd"), std::string::npos) << "key names are visible on disk";
    EXPECT_EQ(modeOf(again.dataFile()), 0600u);
    EXPECT_EQ(modeOf(again.keyFile()), 0600u);
    EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(FileCredentialStoreTest, EraseRemovesOnlyThatSecret) {
    FileCredentialStore store(folder());
    ASSERT_TRUE(store.write("Pwd", "a").ok());
    ASSERT_TRUE(store.write("other", "b").ok());
    ASSERT_TRUE(store.erase("Pwd").ok());
    // Erasing a secret that was never written counts as success.
    ASSERT_TRUE(store.erase("never-written").ok());
    FileCredentialStore again(folder());
    EXPECT_EQ(again.read("Pwd"), std::nullopt);
    EXPECT_EQ(again.read("other"), "b");
}

TEST_F(FileCredentialStoreTest, TamperedFileReadsAsNothingAndIsKeptAsideOnTheNextWrite) {
    {
        FileCredentialStore store(folder());
        ASSERT_TRUE(store.write("Pwd", "first").ok());
    }
    FileCredentialStore store(folder());
    std::string bytes = slurp(store.dataFile());
    // Changing the last byte keeps the length intact, so the damage cannot be noticed by size. The
    // altered bytes stay in this variable for the comparison with the file kept aside.
    bytes[bytes.size() - 1] ^= 0x5a;  // one flipped bit fails the seal
    std::ofstream(store.dataFile(), std::ios::binary | std::ios::trunc) << bytes;

    // The order matters: the read and the refused erase must come before the write, which moves
    // the damaged file aside and starts a new one.
    EXPECT_EQ(store.read("Pwd"), std::nullopt);
    EXPECT_FALSE(store.erase("Pwd").ok()) << "an erase must not rewrite a file it cannot read";
    ASSERT_TRUE(store.write("Pwd", "second").ok());
    EXPECT_EQ(store.read("Pwd"), "second");
    EXPECT_EQ(slurp(store.dataFile().string() + ".damaged"), bytes) << "the damaged file was lost";
}

TEST_F(FileCredentialStoreTest, HalfWrittenFileIsReportedNotTrusted) {
    {
        FileCredentialStore store(folder());
        ASSERT_TRUE(store.write("Pwd", "secret").ok());
    }
    FileCredentialStore store(folder());
    const std::string bytes = slurp(store.dataFile());
    // Keeps only the first 10 bytes, as an interrupted write might.
    std::ofstream(store.dataFile(), std::ios::binary | std::ios::trunc) << bytes.substr(0, 10);
    EXPECT_EQ(store.read("Pwd"), std::nullopt);
}

TEST_F(FileCredentialStoreTest, FilesCopiedInWithWiderRightsAreNarrowedOnFirstUse) {
    {
        FileCredentialStore store(folder());
        ASSERT_TRUE(store.write("Pwd", "secret").ok());
    }
    FileCredentialStore store(folder());
    for (const auto& p : {store.dataFile(), store.keyFile()}) ::chmod(p.c_str(), 0644);
    ::chmod(folder().c_str(), 0755);
    // This read is the first use that narrows the rights, so it has to come before the modes are
    // checked.
    EXPECT_EQ(store.read("Pwd"), "secret");
    // The three modes are joined into one string so that a failure shows them together. They print
    // in decimal: 0700 is 448 and 0600 is 384, giving "448 384 384".
    EXPECT_EQ(std::to_string(modeOf(folder())) + " " + std::to_string(modeOf(store.keyFile())) +
                  " " + std::to_string(modeOf(store.dataFile())),
              std::to_string(0700) + " " + std::to_string(0600) + " " + std::to_string(0600));
}

}  // namespace
}  // namespace quorin
