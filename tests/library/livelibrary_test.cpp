// The library following the database live, on the real screens offscreen: two apps of one
// artist (over a real quorin-server, two devices with a client each; over the embedded
// backend, two controllers on one store). One saves a script through its own library and the
// other's open category lists it; the maintainers' copy of the default set into the account
// brings its category to the other's list; neither waits for a reload of its own.
#include <QQuickItem>

#include "layout/records.h"
#include "library/libraryfixture.h"
#include "src/shell/authcontroller.h"

namespace quorin {
namespace {

using testing::AppHarness;
using testing::kPlaceholderCategory;
using testing::LibraryFixture;

class LiveLibraryTest : public LibraryFixture {
protected:
    void TearDown() override {
        writer.reset();
        if (writerDb) writerDb->shutdown();
        if (writerAuth) writerAuth->shutdown();
        writerDb.reset();
        writerAuth.reset();
        LibraryFixture::TearDown();
    }

    // The artist's second app, its library drawn once.
    void startWriter() {
        if (overRest) {
            RestOptions o;
            o.baseUrl = server->url();
            auto rest = std::make_shared<RestAuth>(o, std::make_shared<MemoryCredentialStore>());
            std::promise<Result<User>> signedIn;
            rest->signIn("artist@example.com", "secret-1",
                         [&](Result<User> u) { signedIn.set_value(std::move(u)); });
            const Result<User> u = signedIn.get_future().get();
            ASSERT_TRUE(u.ok()) << u.status().toString();
            writerDb = std::make_unique<RestDatabase>(o, rest);
            writerAuth = rest;
            writer = std::make_unique<AppHarness>(*writerDb, *writerAuth);
        } else {
            writer = std::make_unique<AppHarness>(*db, *auth);
        }
        writer->prefs().setString(PrefKey::currentTheme, "Yellow");
        writer->prefs().setInt("BasicTutorial", 1);
        writer->prefs().save();
        ASSERT_TRUE(writer->load());
        int draws = 0;
        const QMetaObject::Connection drawn = QObject::connect(
            writer->app()->library(), &Library::categoriesDrawn, [&draws] { ++draws; });
        ASSERT_TRUE(writer->waitFor([&] { return draws >= 1; }, 8000));
        QObject::disconnect(drawn);
    }

    // The writer saves a script from Maya into `category` with its add-script panel's OK.
    void saveOnWriter(const QString& name, const QString& category) {
        QQuickItem* panel = scriptFromMaya(*writer, name, QStringLiteral("print('twist')"), category);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(writer->app()->library()->draft()->category(), category);
        ASSERT_TRUE(click(child(panel, "OkScriptButton")));
        ASSERT_EQ(writer->app()->library()->draft(), nullptr);
    }

    void twoAppsFollowEachOther() {
        const std::string mine = "/scripts/" + uid + "/smallData/";
        seed(mine + "Animation", kPlaceholderCategory);
        write({{mine + "Animation/Nudge", Value{{"user", "custom"}, {"public", false}}}});
        start();
        startWriter();
        list("Animation");
        ASSERT_EQ(rows(), "Nudge");
        ASSERT_EQ(categories(), "Animation");
        const int drawsBefore = categoryDraws;

        saveOnWriter(QStringLiteral("Twist"), QStringLiteral("Animation"));
        EXPECT_TRUE(app->waitFor([&] { return rows() == "Nudge,Twist"; }, 8000)) << rows();

        // What quorin-admin writes when it copies the default set into every account.
        const Snapshot defaults(
            "smallData",
            Value::parse(R"({"Rigging":{"Spine":{"user":"locked","description":"A spine"}}})"));
        const UpdateMap copy = defaultSetCopy(defaults, uid, "smallDefault");
        std::promise<Status> copied;
        writer->database().update(copy, [&](Status s) { copied.set_value(std::move(s)); });
        ASSERT_TRUE(copied.get_future().get().ok());
        EXPECT_TRUE(app->waitFor([&] { return categories() == "Animation,Rigging"; }, 8000))
            << categories();
        EXPECT_EQ(rows(), "Nudge,Twist") << "the open category stays open";
        EXPECT_GT(categoryDraws, drawsBefore);
    }

    std::unique_ptr<Database> writerDb;
    std::shared_ptr<Auth> writerAuth;
    std::unique_ptr<AppHarness> writer;
};

class LiveLibraryOverRestTest : public LiveLibraryTest {
protected:
    LiveLibraryOverRestTest() { overRest = true; }
};

TEST_F(LiveLibraryTest, TwoControllersOnOneStoreFollowEachOthersWrites) {
    twoAppsFollowEachOther();
}

TEST_F(LiveLibraryOverRestTest, TwoDevicesOnOneServerFollowEachOthersWrites) {
    twoAppsFollowEachOther();
}

}  // namespace
}  // namespace quorin
