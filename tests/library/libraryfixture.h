#pragma once
// The app's real screens offscreen over the embedded backend (or, with overRest, over the REST
// client and a real quorin-server on loopback), with one artist signed in and a library seeded
// in the tree: what the library's screen tests start from. Interface thread only; database
// calls wait for their completions.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <functional>
#include <future>
#include <memory>

#include "../backend/accounts/accounts_fixture.h"
#include "../core/memorycredentialstore.h"
#include "app/appharness.h"
#include "client/embedded/embeddedauth.h"
#include "client/embedded/embeddeddatabase.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"
#include "src/core/preferences.h"
#include "src/library/library.h"
#include "server/httpserver.h"

namespace quorin::testing {

// A category as a new one is stored: its hidden placeholder script alone.
inline constexpr const char* kPlaceholderCategory =
    R"({"TestScriptVelmora":{"type":"python","user":"locked","description":"This is the default script!","icon":"image.png"}})";

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (overRest) {
            ServerConfig c;
            c.listenPort = 0;
            c.dataDir = dir.path() / "server";
            c.passwordOpsLimit = AccountStoreOptions::kTestOpsLimit;
            c.passwordMemLimit = AccountStoreOptions::kTestMemLimit;
            auto s = QuorinServer::create(std::move(c));
            ASSERT_TRUE(s.ok()) << s.status().toString();
            server = std::move(s).value();
            server->start();
            RestOptions options;
            options.baseUrl = server->url();
            auto rest = std::make_shared<RestAuth>(options, creds);
            db = std::make_unique<RestDatabase>(options, rest);
            auth = rest;
        } else {
            auto opened = EmbeddedDatabase::open((dir.path() / "tree.sqlite").string(), {});
            ASSERT_TRUE(opened.ok()) << opened.status().toString();
            db = std::move(opened).value();
            EmbeddedAuthOptions o = EmbeddedAuthOptions::inDataFolder(dir.path(), creds);
            const AccountStoreOptions fast = testOptions(dir.path(), clock);
            o.store.opsLimit = fast.opsLimit;
            o.store.memLimit = fast.memLimit;
            auth = std::make_shared<EmbeddedAuth>(o);
        }
        Result<User> u = signUpWhenReady(*auth, "artist@example.com", "secret-1");
        ASSERT_TRUE(u.ok()) << u.status().toString();
        uid = u->uid;
        write({{"/users/" + uid + "/scripts", 0},
               {"/users/" + uid + "/score", 10},
               {"/users/" + uid + "/clicks", 0}});
    }
    void TearDown() override {
        app.reset();
        if (db) db->shutdown();
        if (auth) auth->shutdown();
        db.reset();
        auth.reset();
        server.reset();
    }

    // Starts the app and waits until the library has been drawn once.
    void start() {
        app = std::make_unique<AppHarness>(*db, *auth);
        app->prefs().setString(PrefKey::currentTheme, "Yellow");
        app->prefs().setInt("BasicTutorial", 1);
        app->prefs().setInt(PrefKey::columns, 1);
        app->prefs().save();
        ASSERT_TRUE(app->load());
        QObject::connect(library(), &Library::categoriesDrawn, [this] { ++categoryDraws; });
        ASSERT_TRUE(app->waitFor([this] { return categoryDraws >= 1; }, 8000));
    }
    Library* library() { return app->app()->library(); }
    // Waits for the next drawing of the category list (after an edit's reload).
    bool nextDraw(int ms = 8000) {
        const int seen = categoryDraws;
        return app->waitFor([&] { return categoryDraws > seen; }, ms);
    }
    // Lets the pending frames run.
    void frames() { app->settle(60); }

    Value read(const std::string& path) {
        std::promise<Result<Snapshot>> p;
        db->get(path, [&p](Result<Snapshot> r) { p.set_value(std::move(r)); });
        Result<Snapshot> r = p.get_future().get();
        EXPECT_TRUE(r.ok()) << r.status().toString();
        return r.ok() ? r->value() : Value();
    }
    void write(const UpdateMap& m) {
        std::promise<Status> p;
        db->update(m, [&p](Status s) { p.set_value(std::move(s)); });
        const Status s = p.get_future().get();
        ASSERT_TRUE(s.ok()) << s.toString();
    }
    void seed(const std::string& path, const char* json) { write({{path, Value::parse(json)}}); }
    // Waits until the value at `path` reads as `json` ("null" for gone).
    bool becomes(const std::string& path, const std::string& json, int ms = 5000) {
        return app->waitFor([&] { return read(path).dump() == json; }, ms);
    }

    QQuickItem* item(const char* name) { return app->item(QString::fromLatin1(name)); }
    static QQuickItem* child(QQuickItem* parent, const char* name) {
        return ScreenSystem::child(parent, QString::fromLatin1(name));
    }
    static bool click(QObject* button) {
        return button && QMetaObject::invokeMethod(button, "clicked");
    }
    // The add-script panel of `a` while it shows a draft; null when there is none.
    static QQuickItem* draftPanel(AppHarness& a) {
        if (!a.app()->library()->draft()) return nullptr;
        QQuickItem* i = a.item(QStringLiteral("AddScriptPanel"));
        return i && i->property("draft").value<QObject*>() ? i : nullptr;
    }
    // A script that Maya sent, on `a`'s add-script panel with `category` chosen as a tap on
    // the dropdown does (no other draft may be shown); answers the panel.
    static QQuickItem* scriptFromMaya(AppHarness& a, const QString& name, const QString& command,
                                      const QString& category, const QString& description = {}) {
        a.app()->library()->receiveScript(name, QString(), QStringLiteral("python"), command,
                                          QStringLiteral("Autodesk Maya"), description);
        QQuickItem* panel = draftPanel(a);
        if (!panel) return nullptr;
        QQuickItem* dropdown = child(panel, "Dropdown");
        const int index = dropdown->property("model").toStringList().indexOf(category);
        dropdown->setProperty("currentIndex", index);
        QMetaObject::invokeMethod(dropdown, "activated", Q_ARG(int, index));
        return panel;
    }

    // The category names as the list's model holds them (the primeset button is not a row).
    std::string categories() {
        return library()->categoryNames().join(',').toStdString();
    }
    // The delegates named `type` that the view named `view` shows now.
    std::vector<QQuickItem*> delegates(const char* view, const char* type) {
        std::vector<QQuickItem*> found;
        QQuickItem* v = item(view);
        QMetaObject::invokeMethod(v, "forceLayout");  // the rows of the model's last change
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* at) {
            for (QQuickItem* i : at->childItems()) {
                if (!i->isVisible()) continue;
                if (i->objectName() == QLatin1String(type))
                    found.push_back(i);
                else
                    visit(i);
            }
        };
        visit(v);
        return found;
    }
    QQuickItem* categoryButton(const char* name) {
        for (QQuickItem* b : delegates("categoryScrollView", "NewCategoryTemplate"))
            if (b->property("label").toString() == QLatin1String(name)) return b;
        return nullptr;
    }
    // The script rows as the list's model holds them: each name, with "+icon" when it shows a
    // decoded icon.
    std::string rows() {
        std::string s;
        ScriptListModel* m = library()->scriptList();
        for (int i = 0; i < m->rowCount(); ++i) {
            const QModelIndex at = m->index(i);
            s += (s.empty() ? "" : ",") +
                 m->data(at, ScriptListModel::Name).toString().toStdString();
            if (m->data(at, ScriptListModel::Icon).toUrl().scheme() == QLatin1String("image"))
                s += "+icon";
        }
        return s;
    }
    // The row of script `name` on the screen.
    QQuickItem* row(const char* name) {
        for (QQuickItem* r : delegates("scriptScrollView", "NewScriptTemplate"))
            if (r->property("name").toString() == QLatin1String(name)) return r;
        return nullptr;
    }
    // Lists a category as its button does and lets the next frame draw it.
    void list(const char* category) {
        ASSERT_TRUE(click(categoryButton(category))) << category;
        frames();
    }

    // With QUORIN_SCREENSHOTS set to a folder, saves the window there as <name>.png (for the
    // documentation); otherwise does nothing.
    void screenshot(const char* name) {
        const QString folder = qEnvironmentVariable("QUORIN_SCREENSHOTS");
        if (folder.isEmpty()) return;
        app->settle(300);
        app->window()->grabWindow().save(folder + "/" + QString::fromLatin1(name) + ".png");
    }

    static std::string pngBase64() {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toBase64().toStdString();
    }

    TempDir dir;
    TestClock clock;
    std::shared_ptr<MemoryCredentialStore> creds = std::make_shared<MemoryCredentialStore>();
    bool overRest = false;  // set before SetUp runs
    std::unique_ptr<QuorinServer> server;
    std::unique_ptr<Database> db;
    std::shared_ptr<Auth> auth;
    std::unique_ptr<AppHarness> app;
    std::string uid;
    int categoryDraws = 0;
};

}  // namespace quorin::testing
