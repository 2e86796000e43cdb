#pragma once
// AppHarness runs the real screens of the app offscreen: the Quorin module's Main.qml in a
// window, with device preferences, the credential file and the saved-script store in a
// temporary data folder of its own, a browser that records what it was asked to open, and
// the database and account service the test hands in. Elements are found by their names,
// as the app's own code finds them. Interface thread only.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/appservices.h"
#include "core/authcontroller.h"
#include "core/browser.h"
#include "core/devicepreferences.h"
#include "core/filecredentialstore.h"
#include "settings/settings.h"

namespace quorin::testing {

class RecordingBrowser : public Browser {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class AppHarness {
public:
    // The data folder outlives the window, so a second harness on the same folder is a
    // restart of the app on the same device.
    explicit AppHarness(Database& db, Auth& auth, QString folder = {})
        : m_db(db), m_auth(auth), m_folder(folder.isEmpty() ? m_tmp.path() : folder) {
        m_prefs = std::make_unique<DevicePreferences>(m_folder + "/preferences.ini");
        m_scripts = std::make_unique<DeviceScriptStore>(m_folder + "/scripts.ini");
        m_creds = std::make_unique<FileCredentialStore>((m_folder + "/private").toStdString());
    }
    ~AppHarness() { close(); }

    // Loads the app's window; its start-up runs as it does in the app.
    bool load(AppConfig config = {}) {
        AppServices::Parts parts;
        parts.database = &m_db;
        parts.auth = &m_auth;
        parts.preferences = m_prefs.get();
        parts.credentials = m_creds.get();
        parts.savedScripts = m_scripts.get();
        parts.browser = &browser;
        parts.config = std::move(config);
        m_services = std::make_unique<AppServices>(std::move(parts));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->setInitialProperties({{"services", QVariant::fromValue(m_services.get())}});
        m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Quorin/Main.qml")));
        if (m_engine->rootObjects().isEmpty()) return false;
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().first());
        if (!m_window) return false;
        controller = m_window->findChild<AuthController*>(QStringLiteral("AuthController"));
        settings = m_window->findChild<Settings*>(QStringLiteral("Settings"));
        return controller && settings;
    }
    // Tears the window down as the app does when it quits.
    void close() {
        if (controller) controller->teardown();
        controller = nullptr;
        settings = nullptr;
        m_window = nullptr;
        m_engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickWindow* window() const { return m_window; }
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
    bool waitFor(F done, int ms = 5000) {
        return QTest::qWaitFor(done, ms);
    }
    // Lets frames and posted actions run for `ms`.
    void settle(int ms = 50) { QTest::qWait(ms); }

    Preferences& prefs() { return *m_prefs; }
    FileCredentialStore& credentials() { return *m_creds; }
    DeviceScriptStore& savedScripts() { return *m_scripts; }
    const QString& folder() const { return m_folder; }

    RecordingBrowser browser;
    AuthController* controller = nullptr;
    Settings* settings = nullptr;

private:
    Database& m_db;
    Auth& m_auth;
    QTemporaryDir m_tmp;
    QString m_folder;
    std::unique_ptr<DevicePreferences> m_prefs;
    std::unique_ptr<DeviceScriptStore> m_scripts;
    std::unique_ptr<FileCredentialStore> m_creds;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
};

}  // namespace quorin::testing
