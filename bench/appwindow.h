#pragma once
// The app's real window for the benchmarks: the Quorin module's Main.qml on services that
// never answer (a database and account service that keep every request pending), so that
// only the screens, the controller and its refresh pass run.

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <memory>

#include "src/app/app.h"
#include "src/core/appservices.h"
#include "src/shell/authcontroller.h"
#include "src/core/browser.h"
#include "src/core/devicepreferences.h"
#include "src/core/filecredentialstore.h"
#include "qml/startingservices.h"

namespace quorin::bench {

using quorin::AuthController;

class NoBrowser : public quorin::Browser {
public:
    void open(const std::string&) override {}
};

struct Screen {
    QTemporaryDir tmp;
    quorin::testing::StartingDatabase db;
    quorin::testing::StartingAuth auth;
    NoBrowser browser;
    quorin::DevicePreferences prefs{tmp.path() + "/preferences.ini"};
    quorin::FileCredentialStore creds{tmp.path().toStdString() + "/private"};
    std::unique_ptr<quorin::AppServices> services;
    std::unique_ptr<quorin::App> app;  // before the engine: the window goes first
    QQmlApplicationEngine engine;
    AuthController* controller = nullptr;
    QQuickItem* list = nullptr;

    Screen() {
        quorin::AppServices::Parts parts;
        parts.database = &db;
        parts.auth = &auth;
        parts.preferences = &prefs;
        parts.credentials = &creds;
        parts.browser = &browser;
        services = std::make_unique<quorin::AppServices>(parts);
        app = std::make_unique<quorin::App>(*services);
        engine.setInitialProperties({{"app", QVariant::fromValue(app.get())}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quorin/Main.qml")));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        controller = window ? app->controller() : nullptr;
        if (!controller) qFatal("the app's window cannot be loaded");
        controller->getScripts(QString());  // makes the library's panels
        list = controller->screenSystem().element(QStringLiteral("scriptScrollView"));
    }
    void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

}  // namespace quorin::bench
