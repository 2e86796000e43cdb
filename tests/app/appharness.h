#pragma once
// AppHarness runs the real screens of the app offscreen: the Quorin module's Main.qml in a
// window, on the stores main() uses (AppBackend: the embedded database and accounts, the
// device preferences, the saved-script store and the credential file) in a temporary data
// folder of its own, with a browser that records what it was asked to open. Elements are found by
// their names, as the app's own code finds them. Interface thread only.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/manualscheduler.h"
#include "src/app/app.h"
#include "src/app/appbackend.h"
#include "client/auth.h"
#include "client/database.h"
#include "client/duels.h"
#include "src/core/appservices.h"
#include "src/core/browser.h"
#include "src/core/devicepreferences.h"
#include "src/core/filecredentialstore.h"
#include "src/settings/settings.h"
#include "src/shell/authcontroller.h"

namespace quorin::testing {

// Signs an account up through `auth` as the sign-up screen does, once the dependency check
// has passed, and waits for the answer.
inline Result<User> signUpWhenReady(Auth& auth, const std::string& email,
                                    const std::string& password) {
    std::promise<int> check;
    auth.checkDependencies([&check](int s, std::string) { check.set_value(s); });
    if (const int s = check.get_future().get(); s != 0)
        return Status::Unavailable("the dependency check answered " + std::to_string(s));
    std::promise<Result<User>> created;
    auth.createUser(email, password,
                    [&created](Result<User> u) { created.set_value(std::move(u)); });
    return created.get_future().get();
}

class RecordingBrowser : public Browser {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class AppHarness {
public:
    // The app on its embedded backend in `folder`, or in a fresh temporary folder. A second
    // harness on the same folder is a restart of the app on the same device.
    explicit AppHarness(QString folder = {}) { openBackend(std::move(folder)); }
    // The app on its embedded backend whose account store runs on `accountClock`
    // (milliseconds since the epoch), so that a test can let a session grow old.
    explicit AppHarness(std::function<std::int64_t()> accountClock) {
        openBackend({}, std::move(accountClock));
    }
    // The app on the database and account service the test hands in; the device's stores
    // are still the real ones in the data folder.
    AppHarness(Database& db, Auth& auth, QString folder = {}) : m_db(&db), m_auth(&auth) {
        openBackend(std::move(folder));
    }
    ~AppHarness() { close(); }
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // Loads the app's window; its start-up runs as it does in the app.
    bool load(AppConfig config = {}) {
        AppServices::Parts parts = m_backend->parts();
        if (m_db) parts.database = m_db;
        if (m_auth) parts.auth = m_auth;
        // The duels go with the account service that signed the user in.
        if (m_auth || m_duels) parts.duels = m_duels;
        parts.browser = &browser;
        if (config.mailFolder.empty()) config.mailFolder = parts.config.mailFolder;
        parts.config = std::move(config);
        m_services = std::make_unique<AppServices>(std::move(parts));
        std::unique_ptr<Scheduler> scheduler = std::move(m_scheduler);
        if (m_manualClock) {
            auto clock = std::make_unique<ManualScheduler>();
            m_clock = clock.get();
            scheduler = std::move(clock);
        }
        m_app = std::make_unique<App>(*m_services, std::move(scheduler));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->setInitialProperties({{"app", QVariant::fromValue(m_app.get())}});
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Quorin/Main.qml")));
        if (m_engine->rootObjects().isEmpty()) return false;
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        if (!m_window) return false;
        controller = m_app->controller();
        settings = m_app->settings();
        return controller && settings;
    }
    // The app's delays run on `scheduler` (a test's manual clock) from the next load() on.
    void useScheduler(std::unique_ptr<Scheduler> scheduler) { m_scheduler = std::move(scheduler); }
    // Waits until the first signed-in refresh (once the account service is bound) has run
    // after load(). With no user that refresh shows the sign-in panel again, so a test that
    // moved to another panel before it would find the sign-in panel over its own.
    bool waitForFirstSignInCheck() {
        const std::shared_ptr<Session> session = controller->session();
        return waitFor([&] { return session->signedInRefreshes() >= 1; });
    }
    // Tears the window down as the app does when it quits.
    void close() {
        if (controller) controller->teardown();
        controller = nullptr;
        settings = nullptr;
        m_window = nullptr;
        m_engine.reset();
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // From the next load() on, the app's delays run on a manual clock that the test advances
    // (clock()) instead of Qt timers.
    void useManualClock() { m_manualClock = true; }
    ManualScheduler& clock() { return *m_clock; }

    QQuickWindow* window() const { return m_window; }
    App* app() const { return m_app.get(); }
    QQuickItem* item(const QString& name) const {
        if (!controller) return nullptr;
        return controller->screenSystem().element(name);
    }
    bool visible(const QString& name) const {
        QQuickItem* i = item(name);
        return i && i->isVisible();
    }
    QString text(const QString& name) const {
        QQuickItem* i = item(name);
        return i ? i->property("text").toString() : QString();
    }
    void setText(const QString& name, const QString& text) {
        if (QQuickItem* i = item(name)) i->setProperty("text", text);
    }
    // Clicks the named button as a tap would (its clicked() signal).
    bool click(const QString& name) {
        QQuickItem* i = item(name);
        return i && QMetaObject::invokeMethod(i, "clicked");
    }
    // Runs the event loop until `done` holds or `ms` have passed.
    template <typename F>
    bool waitFor(F done, int ms = 15000) {
        return QTest::qWaitFor(done, ms);
    }
    // The timer events and queued calls the interface thread gets in `ms` of the event loop
    // (an idle app gets none).
    int wakesDuring(int ms) {
        struct Counter : QObject {
            int n = 0;
            int ignored = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if ((e->type() == QEvent::Timer &&
                     static_cast<QTimerEvent*>(e)->timerId() != ignored) ||
                    e->type() == QEvent::MetaCall)
                    ++n;
                return false;
            }
        } counter;
        QEventLoop loop;
        QTimer end;
        end.setSingleShot(true);
        QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
        end.start(ms);
        counter.ignored = end.timerId();
        QCoreApplication::instance()->installEventFilter(&counter);
        loop.exec();
        QCoreApplication::instance()->removeEventFilter(&counter);
        return counter.n;
    }
    // Lets frames and posted actions run for `ms`.
    void settle(int ms = 50) { QTest::qWait(ms); }

    Preferences& prefs() { return m_backend->preferences(); }
    CredentialStore& credentials() { return m_backend->credentials(); }
    SavedScriptStore& savedScripts() { return m_backend->savedScripts(); }
    Database& database() { return m_db ? *m_db : m_backend->database(); }
    // The app uses `db` from the next load() on (a wrapper around database(), say).
    void useDatabase(Database& db) { m_db = &db; }
    // The app's duels go to `duels` from the next load() on (those of the test's own Auth).
    void useDuels(DuelService& duels) { m_duels = &duels; }
    // Reads `path` from the database and waits for the answer.
    Result<Snapshot> read(const std::string& path) {
        std::promise<Result<Snapshot>> answer;
        database().get(path, [&](Result<Snapshot> r) { answer.set_value(std::move(r)); });
        return answer.get_future().get();
    }
    // Writes and waits, for the data a test starts from.
    Status write(const UpdateMap& updates) {
        std::promise<Status> answer;
        database().update(updates, [&](Status st) { answer.set_value(std::move(st)); });
        return answer.get_future().get();
    }
    Auth& auth() { return m_auth ? *m_auth : m_backend->auth(); }
    const QString& folder() const { return m_folder; }

    RecordingBrowser browser;
    AuthController* controller = nullptr;
    Settings* settings = nullptr;

private:
    void openBackend(QString folder, std::function<std::int64_t()> accountClock = {}) {
        m_folder = folder.isEmpty() ? m_tmp.path() : std::move(folder);
        BackendOptions options;
        options.dataFolder = m_folder;
        options.cheapPasswordHashing = true;
        options.accountClock = std::move(accountClock);
        auto opened = AppBackend::open(options);
        if (!opened.ok())
            qFatal("the test backend cannot be opened: %s", opened.status().toString().c_str());
        m_backend = std::move(opened).value();
    }

    bool m_manualClock = false;
    ManualScheduler* m_clock = nullptr;  // the App's, while it lives
    Database* m_db = nullptr;
    Auth* m_auth = nullptr;
    DuelService* m_duels = nullptr;
    QTemporaryDir m_tmp;
    QString m_folder;
    std::unique_ptr<AppBackend> m_backend;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<Scheduler> m_scheduler;  // until load() hands it to the App
    std::unique_ptr<App> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
};

}  // namespace quorin::testing
