// main() of quorin: opens the backend (embedded in the data folder, or a quorin-server with
// --server), hands the services to the Quorin module's window and runs the event loop.
#include <QtQml/qqmlextensionplugin.h>

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "app/appbackend.h"
#include "core/desktopbrowser.h"
#include "core/logging.h"
#include "settings/settings.h"
#include "shell/authcontroller.h"

Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

struct Options {
    QString dataFolder;
    std::string serverUrl;
    QString screenshot;
    int screenshotDelayMs = 1500;
    QStringList open;
    QString theme;
    QString signUpEmail;
    QString signInEmail;
    QString userName;
};

// A password for a scripted sign-in comes from the standard input, never from the command
// line, where other users of the machine could read it.
QString passwordFromStdin() {
    char line[1024] = {};
    if (!std::fgets(line, sizeof line, stdin)) return {};
    QString pwd = QString::fromUtf8(line);
    while (pwd.endsWith('\n') || pwd.endsWith('\r')) pwd.chop(1);
    return pwd;
}

Options parse(const QGuiApplication& app) {
    QCommandLineParser p;
    p.setApplicationDescription("Quorin, the companion app for Maya artists.");
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption server("server",
                                    "Use the quorin-server at URL instead of the "
                                    "embedded backend.",
                                    "URL");
    const QCommandLineOption data("data",
                                  "Keep the app's data in DIR (default: the user's "
                                  "data folder).",
                                  "DIR");
    const QCommandLineOption shot("screenshot",
                                  "Save a picture of the window to FILE after "
                                  "start-up, then quit.",
                                  "FILE");
    const QCommandLineOption delay("screenshot-delay",
                                   "Wait MS milliseconds after start-up "
                                   "before the picture (default 1500).",
                                   "MS");
    const QCommandLineOption open("open",
                                  "Show the screen element NAME after start-up (for "
                                  "pictures of other screens); may be repeated.",
                                  "NAME");
    const QCommandLineOption theme("theme", "Apply the colour theme NAME at start-up.", "NAME");
    const QCommandLineOption signUp("sign-up",
                                    "Create the account EMAIL through the sign-up "
                                    "screen (password on standard input).",
                                    "EMAIL");
    const QCommandLineOption signIn("sign-in",
                                    "Sign in as EMAIL through the sign-in screen "
                                    "(password on standard input).",
                                    "EMAIL");
    const QCommandLineOption userName("user-name", "The user name for --sign-up.", "NAME");
    p.addOptions({server, data, shot, delay, open, theme, signUp, signIn, userName});
    p.process(app);

    Options o;
    o.serverUrl = p.value(server).toStdString();
    o.dataFolder = p.value(data);
    if (o.dataFolder.isEmpty())
        o.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    o.screenshot = p.value(shot);
    if (p.isSet(delay)) o.screenshotDelayMs = p.value(delay).toInt();
    o.open = p.values(open);
    o.theme = p.value(theme);
    o.signUpEmail = p.value(signUp);
    o.signInEmail = p.value(signIn);
    o.userName = p.value(userName);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    // Our debug lines stay off unless QT_LOGGING_RULES (which takes precedence) asks for them.
    QLoggingCategory::setFilterRules(QString::fromLatin1(quorin::kDefaultLoggingRules));
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName("quorin");
    QCoreApplication::setApplicationVersion("0.1.0");
    QGuiApplication::setApplicationDisplayName("Quorin");
    const Options options = parse(app);

    quorin::BackendOptions backendOptions;
    backendOptions.dataFolder = options.dataFolder;
    backendOptions.serverUrl = options.serverUrl;
    auto backend = quorin::AppBackend::open(backendOptions);
    if (!backend.ok()) {
        std::fprintf(stderr, "quorin: %s\n", backend.status().toString().c_str());
        return 1;
    }
    quorin::DesktopBrowser browser;
    quorin::AppServices::Parts parts = backend.value()->parts();
    parts.browser = &browser;
    quorin::AppServices services(parts);

    int status = 0;
    {
        QQmlApplicationEngine engine;
        engine.setInitialProperties({{"services", QVariant::fromValue(&services)}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quorin/Main.qml")));
        if (engine.rootObjects().isEmpty()) return 1;
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        auto* controller =
            window ? window->findChild<quorin::AuthController*>("AuthController") : nullptr;
        if (!window || !controller) return 1;

        if (!options.theme.isEmpty()) {
            if (auto* settings = window->findChild<quorin::Settings*>("Settings"))
                settings->updateColor(options.theme);
        }
        const QString pwd = options.signUpEmail.isEmpty() && options.signInEmail.isEmpty()
                                ? QString()
                                : passwordFromStdin();
        auto scriptedSignIn = [&] {
            // Typed into the screens' own fields and sent with their own buttons.
            quorin::ScreenSystem& screen = controller->screenSystem();
            if (!options.signUpEmail.isEmpty()) {
                controller->GotoSignUp();
                screen.setText("txtSignUpEmail", options.signUpEmail);
                screen.setText("ipfSignUpPwd", pwd);
                screen.setText("txtSignUpUsername", options.userName);
                screen.setProperty("terms", "checked", true);
                controller->agreeTerms();
                controller->SignUp_Click();
            } else {
                screen.setText("txtSignInEmail", options.signInEmail);
                screen.setText("ipfSignInPwd", pwd);
                controller->SignIn_Click();
            }
        };
        QTimer ready;
        if (!pwd.isNull()) {
            // Once the account service has answered its dependency check.
            ready.setInterval(20);
            QObject::connect(&ready, &QTimer::timeout, window, [&] {
                if (controller->session()->dependencyStatus.load() != 0) return;
                ready.stop();
                QTimer::singleShot(50, window, scriptedSignIn);
            });
            ready.start();
        }
        if (!options.open.isEmpty() || !options.screenshot.isEmpty()) {
            QTimer::singleShot(options.screenshotDelayMs / 2, window, [&] {
                for (const QString& name : options.open) {
                    quorin::ScreenSystem& screen = controller->screenSystem();
                    if (!screen.show(name)) {
                        std::fprintf(stderr, "quorin: no screen element named %s\n",
                                     qPrintable(name));
                    } else if (QQuickItem* shown = screen.element(name)) {
                        shown->setZ(shown->z() + 2000);  // in front of its siblings
                    }
                }
            });
        }
        if (!options.screenshot.isEmpty()) {
            QTimer::singleShot(options.screenshotDelayMs, window, [&] {
                const QImage picture = window->grabWindow();
                if (picture.isNull() || !picture.save(options.screenshot)) {
                    std::fprintf(stderr, "quorin: cannot save %s\n",
                                 qPrintable(options.screenshot));
                    status = 1;
                }
                QCoreApplication::quit();
            });
        }
        const int loop = app.exec();
        if (status == 0) status = loop;
        controller->teardown();
    }
    return status;
}
