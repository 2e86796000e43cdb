#pragma once
// The app's real screens offscreen on the REST client and a real quorin-server on loopback,
// with one artist signed in and a maintainer who writes what the artist may not (the other
// players' records, messages, the shared default set): what the community's screen tests
// start from. Interface thread only; database calls wait for their completions.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include "../backend/server/serverfixture.h"
#include "../core/memorycredentialstore.h"
#include "app/appharness.h"
#include "src/library/library.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"
#include "src/core/preferences.h"

namespace quorin::testing {

class CommunityFixture : public ::testing::Test {
protected:
    // The tutorials a test's tabs may show, each marked as seen or not by seenTutorials.
    explicit CommunityFixture(std::vector<const char*> tutorials)
        : m_tutorials(std::move(tutorials)) {}

    void SetUp() override {
        maintainer = server.signUp(test::ServerFixture::kMaintainerEmail, "maint-pass-1");
        RestOptions options;
        options.baseUrl = server.url();
        auto rest = std::make_shared<RestAuth>(options, creds);
        db = std::make_unique<RestDatabase>(options, rest);
        auth = rest;
        Result<User> u = signUpWhenReady(*auth, "artist@example.com", "secret-1");
        ASSERT_TRUE(u.ok()) << u.status().toString();
        uid = u->uid;
        asMaintainer("PATCH", "/", Value{{"users/" + uid + "/username", "artist"}});
    }
    void TearDown() override {
        app.reset();
        if (db) db->shutdown();
        if (auth) auth->shutdown();
        db.reset();
        auth.reset();
    }

    // Starts the app and waits until the signed-in refresh has run once.
    void start() {
        app = std::make_unique<AppHarness>(*db, *auth);
        app->useManualClock();
        app->prefs().setString(PrefKey::currentTheme, "Yellow");
        for (const char* seen : m_tutorials) app->prefs().setInt(seen, seenTutorials ? 1 : 0);
        app->prefs().setInt("BasicTutorial", 1);
        app->prefs().setInt("SettingsInfoTutorial", settingsInfoSeen ? 1 : 0);
        app->prefs().save();
        ASSERT_TRUE(app->load());
        auto libraryDrawn = std::make_shared<bool>(false);
        QObject::connect(app->app()->library(), &Library::categoriesDrawn,
                         [libraryDrawn] { *libraryDrawn = true; });
        ASSERT_TRUE(app->waitFor([&] { return app->controller->session()->signedInRefreshes() >= 1 && *libraryDrawn; }, 10000));
    }

    void asMaintainer(const char* method, const std::string& path, const Value& body) {
        test::Reply r = server.db(method, path, &maintainer, body.dump());
        ASSERT_EQ(r.status, 200) << method << " " << path << ": " << r.text;
    }
    Value read(const std::string& path) {
        test::Reply r = server.db("GET", path, &maintainer);
        EXPECT_EQ(r.status, 200) << r.text;
        return r.json();
    }
    bool becomes(const std::string& path, const std::string& json, int ms = 5000) {
        return app->waitFor([&] { return read(path).dump() == json; }, ms);
    }

    QQuickItem* item(const char* name) { return app->item(QString::fromLatin1(name)); }
    static QQuickItem* child(QQuickItem* parent, const char* name) {
        return ScreenSystem::child(parent, QString::fromLatin1(name));
    }
    static QString textOf(QQuickItem* parent, const char* name) {
        QQuickItem* c = child(parent, name);
        return c ? c->property("text").toString() : QStringLiteral("<none>");
    }
    static bool click(QObject* button) {
        return button && QMetaObject::invokeMethod(button, "clicked");
    }
    // Waits until `done` holds, moving the app's manual clock on meanwhile, so that the app's
    // own delays (a profile's short pause) pass in no real time.
    template <typename F>
    bool waitAdvancing(F done, int ms = 8000) {
        return app->waitFor(
            [&] {
                app->clock().advance(std::chrono::milliseconds(100));
                return done();
            },
            ms);
    }
    // The rows a list shows, top to bottom: a view's delegates, or a column's children.
    QList<QQuickItem*> rowsOf(const char* list) {
        QQuickItem* l = item(list);
        if (!l) return {};
        QQuickItem* content = l->property("contentItem").value<QQuickItem*>();
        if (!content) return l->childItems();
        QList<QQuickItem*> rows;
        for (QQuickItem* r : content->childItems())
            if (!r->objectName().isEmpty() && r->isVisible()) rows.append(r);
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        return rows;
    }
    // Opens a settings tab as its button does and waits until its reads have arrived
    // (`loading` no longer holds).
    template <typename Loading>
    void openTabUntil(const char* button, Loading loading) {
        app->controller->openSettings();
        ASSERT_TRUE(app->click(QString::fromLatin1(button))) << button;
        ASSERT_TRUE(app->waitFor([&] { return !loading(); }, 8000)) << button << " draws its list";
        app->settle(30);
    }

    // With QUORIN_SCREENSHOTS set to a folder, saves the window there as <name>.png.
    void screenshot(const char* name) {
        const QString folder = qEnvironmentVariable("QUORIN_SCREENSHOTS");
        if (folder.isEmpty()) return;
        app->settle(300);
        app->window()->grabWindow().save(folder + "/" + QString::fromLatin1(name) + ".png");
    }

    test::ServerFixture server;
    test::TestUser maintainer;
    std::shared_ptr<MemoryCredentialStore> creds = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<Database> db;
    std::shared_ptr<Auth> auth;
    std::unique_ptr<AppHarness> app;
    std::string uid;
    bool seenTutorials = true;  // set before start()
    bool settingsInfoSeen = true;  // the settings screen's own tutorial; set before start()

private:
    std::vector<const char*> m_tutorials;
};

}  // namespace quorin::testing
