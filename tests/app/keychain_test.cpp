// The app's secrets in a real Secret Service (gnome-keyring in a private D-Bus session, see
// with_keyring.sh): they survive a reopening as the bytes written, two data folders never
// share one, nothing of them lands in the app's folder, the secrets of a sealed file left from
// before move into the keychain and the file goes; and where no Secret Service runs the app
// keeps the sealed file.
#include "src/core/secretservicecredentialstore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

#include "src/app/appbackend.h"
#include "src/core/filecredentialstore.h"

namespace quorin {
namespace {

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* missing = std::getenv("QUORIN_KEYRING_MISSING"))
            GTEST_SKIP() << "no Secret Service to test against: " << missing;
        // Only the private keyring of with_keyring.sh, never the desktop's own.
        if (!std::getenv("QUORIN_PRIVATE_KEYRING"))
            GTEST_SKIP() << "run by the keychain_test_secret_service test (with_keyring.sh)";
    }
    QTemporaryDir tmp;
    std::string folder(const char* name) { return tmp.filePath(name).toStdString(); }
};

TEST_F(KeychainTest, SecretsSurviveAReopeningAsWrittenAndStayApartPerDataFolder) {
    std::string why;
    auto store = SecretServiceCredentialStore::open(folder("a"), &why);
    ASSERT_NE(store, nullptr) << why;
    EXPECT_EQ(store->place(), "keychain");
    const std::string bytes("tok\0en\xff\xfe\n", 9);  // any bytes, not only text
    ASSERT_TRUE(store->write("session/refreshToken", bytes).ok());
    ASSERT_TRUE(store->write("maya/pair", "first").ok());
    ASSERT_TRUE(store->write("maya/pair", "second").ok());

    auto reopened = SecretServiceCredentialStore::open(folder("a"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->read("session/refreshToken"), bytes);
    EXPECT_EQ(reopened->read("maya/pair"), "second");
    EXPECT_EQ(reopened->read("probe"), std::nullopt) << "the opening's probe is erased";
    auto other = SecretServiceCredentialStore::open(folder("b"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->read("session/refreshToken"), std::nullopt);

    ASSERT_TRUE(reopened->erase("maya/pair").ok());
    EXPECT_EQ(store->read("maya/pair"), std::nullopt);
    EXPECT_TRUE(store->erase("maya/pair").ok()) << "erasing what is gone is no failure";
    EXPECT_FALSE(std::filesystem::exists(folder("a"))) << "nothing lands in the data folder";
}

TEST_F(KeychainTest, TheAppMovesTheSealedFilesSecretsIntoTheKeychainAndDeletesTheFile) {
    const std::string data = folder("app");
    {
        FileCredentialStore sealed(data + "/private");
        ASSERT_TRUE(sealed.write("session/refreshToken", "kept-token").ok());
        ASSERT_TRUE(sealed.write("maya/pair", "pair-secret").ok());
    }
    BackendOptions options;
    options.dataFolder = QString::fromStdString(data);
    options.cheapPasswordHashing = true;
    auto backend = AppBackend::open(options);
    ASSERT_TRUE(backend.ok()) << backend.status().toString();
    CredentialStore& creds = (*backend)->credentials();
    EXPECT_EQ(creds.place(), "keychain");
    EXPECT_EQ(creds.read("session/refreshToken"), "kept-token");
    EXPECT_EQ(creds.read("maya/pair"), "pair-secret");
    EXPECT_FALSE(std::filesystem::exists(data + "/private/credentials.bin"));
    EXPECT_FALSE(std::filesystem::exists(data + "/private/credentials.key"));
}

// Where no Secret Service answers, the app keeps the sealed file.
TEST(KeychainFallback, WithoutASecretServiceTheSecretsStayInTheSealedFile) {
    // libsecret keeps its first connection for the process: the run without a keyring tests this.
    if (std::getenv("QUORIN_PRIVATE_KEYRING"))
        GTEST_SKIP() << "this process holds a Secret Service; the plain keychain_test runs this";
    QTemporaryDir tmp;
    std::string why;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string kept = bus ? bus : "";
    // A session bus address where nothing listens: no Secret Service can answer.
    setenv("DBUS_SESSION_BUS_ADDRESS",
           ("unix:path=" + tmp.filePath("no-bus").toStdString()).c_str(), 1);
    EXPECT_EQ(SecretServiceCredentialStore::open(tmp.filePath("a").toStdString(), &why), nullptr);
    EXPECT_FALSE(why.empty());

    BackendOptions options;
    options.dataFolder = tmp.filePath("app");
    options.cheapPasswordHashing = true;
    auto backend = AppBackend::open(options);
    ASSERT_TRUE(backend.ok()) << backend.status().toString();
    EXPECT_EQ((*backend)->credentials().place(), "file");
    ASSERT_TRUE((*backend)->credentials().write("session/refreshToken", "t").ok());
    EXPECT_TRUE(std::filesystem::exists(tmp.filePath("app/private/credentials.bin").toStdString()));
    if (bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", kept.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

}  // namespace
}  // namespace quorin
