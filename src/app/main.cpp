// main() of quorin: opens the backend (embedded in the data folder, or a quorin-server with
// --server), hands the services to the Quorin module's window and runs the event loop.
#include <QtQml/qqmlextensionplugin.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/app/app.h"
#include "src/app/appbackend.h"
#include "src/app/singleinstance.h"
#include "src/core/desktopbrowser.h"
#include "src/core/logging.h"
#include "src/settings/settings.h"
#include "src/shell/authcontroller.h"

#include "version/version.h"

Q_IMPORT_QML_PLUGIN(QuorinPlugin)

namespace {

struct Options {
    QString dataFolder;
    std::string serverUrl;
    std::string caCertFile;
    QString screenshot;
    int screenshotDelayMs = 1500;
    QStringList open;
    QString theme;
    QString signUpEmail;
    QString signInEmail;
    QString userName;
    QString steps;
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

using quorin::kVersion;

void describeApp() {
    QCoreApplication::setApplicationName("quorin");
    QCoreApplication::setApplicationVersion(kVersion);
}

void addOptions(QCommandLineParser& p) {
    p.setApplicationDescription(
        "Quorin, the companion app for Maya artists.\n"
        "Without a display, run it offscreen: quorin -platform offscreen (or "
        "QT_QPA_PLATFORM=offscreen).");
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption server("server",
                                    "Use the quorin-server at URL instead of the "
                                    "embedded backend.",
                                    "URL");
    const QCommandLineOption caCert("ca-cert",
                                    "Trust the server's certificate when the certificate "
                                    "authority in FILE (PEM) signed it, as a studio's own "
                                    "authority does (default: the one in the settings).",
                                    "FILE");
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
    const QCommandLineOption steps("steps",
                                   "Walk through the screens as FILE says, one step a line "
                                   "(scripts/screenshots writes one), then quit.",
                                   "FILE");
    p.addOptions({server, caCert, data, shot, delay, open, theme, signUp, signIn, userName, steps});
}

Options parse(const QGuiApplication& app) {
    QCommandLineParser p;
    addOptions(p);
    p.process(app);

    Options o;
    o.serverUrl = p.value("server").toStdString();
    o.caCertFile = p.value("ca-cert").toStdString();
    o.dataFolder = p.value("data");
    if (o.dataFolder.isEmpty())
        o.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    o.screenshot = p.value("screenshot");
    if (p.isSet("screenshot-delay")) o.screenshotDelayMs = p.value("screenshot-delay").toInt();
    o.open = p.values("open");
    o.theme = p.value("theme");
    o.signUpEmail = p.value("sign-up");
    o.signInEmail = p.value("sign-in");
    o.userName = p.value("user-name");
    o.steps = p.value("steps");
    return o;
}

// The first visible element named `name` under `item`, in the order they are drawn.
QQuickItem* visibleNamed(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    const QList<QQuickItem*> children = item->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it)  // the topmost first
        if (QQuickItem* found = visibleNamed(*it, name)) return found;
    return nullptr;
}

// Walks the screens as a steps file says, one step a line ("#" begins a comment):
//   wait MS                 lets the app run for MS milliseconds
//   until NAME [TEXT]       waits (15 s at most) until NAME is visible and, with TEXT, its
//                           text contains TEXT
//   type NAME TEXT          sets the text of NAME (a field) to TEXT
//   check NAME              turns the toggle NAME on
//   choose NAME TEXT        picks the option TEXT of the dropdown NAME
//   click NAME              presses the topmost visible button NAME
//   call OPERATION [A|B]    runs the controller's operation with the texts A, B, ...
//   shot FILE               saves a picture of the window
// A step that cannot be done ends the walk with status 1 and a line that names it.
class StepWalk : public QObject {
public:
    StepWalk(QQuickWindow* window, quorin::AuthController* controller, QStringList lines)
        : m_window(window), m_controller(controller), m_lines(std::move(lines)) {}
    int status = 0;

    void start() {
        QTimer::singleShot(0, this, [this] { next(); });
    }

private:
    void next() {
        while (m_at < m_lines.size()) {
            const QString line = m_lines[m_at].trimmed();
            ++m_at;
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            if (!step(line)) return;  // it continues by itself later
        }
        QCoreApplication::quit();
    }
    bool fail(const QString& why) {
        std::fprintf(stderr, "quorin: step %lld: %s\n", static_cast<long long>(m_at),
                     qPrintable(why));
        status = 1;
        QCoreApplication::quit();
        return false;
    }
    QQuickItem* root() const { return m_window->contentItem(); }

    // Runs one step; false when it waits (the walk goes on from a timer) or failed.
    bool step(const QString& line) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString name = line.section(QLatin1Char(' '), 1, 1);
        const QString rest = line.section(QLatin1Char(' '), 2);
        const QString after = line.section(QLatin1Char(' '), 1);
        quorin::ScreenSystem& screen = m_controller->screenSystem();
        if (verb == QLatin1String("wait")) {
            QTimer::singleShot(after.toInt(), this, [this] { next(); });
            return false;
        }
        if (verb == QLatin1String("until")) {
            m_deadline.start();
            poll(name, rest);
            return false;
        }
        if (verb == QLatin1String("type") || verb == QLatin1String("check")) {
            QQuickItem* item = visibleNamed(root(), name);
            if (!item) item = screen.element(name);
            if (!item) return fail(QStringLiteral("no element named ") + name);
            if (verb == QLatin1String("type"))
                item->setProperty("text", rest);
            else
                item->setProperty("checked", true);
            return true;
        }
        if (verb == QLatin1String("choose")) {
            QQuickItem* item = visibleNamed(root(), name);
            const int index = item ? item->property("model").toStringList().indexOf(rest) : -1;
            if (index < 0) return fail(QStringLiteral("no option ") + rest + " in " + name);
            item->setProperty("currentIndex", index);
            // As a tap on the option: the form the list belongs to takes the choice.
            if (item->metaObject()->indexOfSignal("activated(int)") >= 0)
                QMetaObject::invokeMethod(item, "activated", Q_ARG(int, index));
            return true;
        }
        if (verb == QLatin1String("click")) {
            QQuickItem* item = visibleNamed(root(), name);
            if (!item || !QMetaObject::invokeMethod(item, "clicked"))
                return fail(QStringLiteral("no visible button named ") + name);
            return true;
        }
        if (verb == QLatin1String("call")) {
            const QStringList args = rest.isEmpty() ? QStringList() : rest.split(QLatin1Char('|'));
            bool ok = false;
            switch (args.size()) {
                case 0:
                    ok = QMetaObject::invokeMethod(m_controller, qPrintable(name));
                    break;
                case 1:
                    ok = QMetaObject::invokeMethod(m_controller, qPrintable(name),
                                                   Q_ARG(QString, args[0]));
                    break;
                case 2:
                    ok =
                        QMetaObject::invokeMethod(m_controller, qPrintable(name),
                                                  Q_ARG(QString, args[0]), Q_ARG(QString, args[1]));
                    break;
                case 3:
                    ok = QMetaObject::invokeMethod(m_controller, qPrintable(name),
                                                   Q_ARG(QString, args[0]), Q_ARG(QString, args[1]),
                                                   Q_ARG(QString, args[2]));
                    break;
                default:
                    break;
            }
            if (!ok) return fail(QStringLiteral("the controller has no operation ") + line);
            return true;
        }
        if (verb == QLatin1String("shot")) {
            const QImage picture = m_window->grabWindow();
            if (picture.isNull() || !picture.save(after))
                return fail(QStringLiteral("cannot save ") + after);
            return true;
        }
        return fail(QStringLiteral("unknown step: ") + line);
    }
    void poll(const QString& name, const QString& text) {
        QQuickItem* item = visibleNamed(root(), name);
        if (item && (text.isEmpty() || item->property("text").toString().contains(text))) {
            next();
            return;
        }
        if (m_deadline.elapsed() > 15000) {
            const QString seen = item ? item->property("text").toString() : QStringLiteral("-");
            fail(QStringLiteral("%1 did not show \"%2\" (it shows \"%3\")").arg(name, text, seen));
            return;
        }
        QTimer::singleShot(50, this, [this, name, text] { poll(name, text); });
    }

    QQuickWindow* m_window;
    quorin::AuthController* m_controller;
    QStringList m_lines;
    qsizetype m_at = 0;
    QElapsedTimer m_deadline;
};

// --help and --version need no window: they are answered before the platform is opened, so
// they work without a display. Qt's own options (-platform ...) may stand beside them.
bool answersWithoutWindow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        for (const char* flag : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(a, flag) == 0) return true;
    }
    return false;
}

int answerWithoutWindow(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    describeApp();
    QCommandLineParser p;
    addOptions(p);
    // The platform's options (-platform offscreen) are no options of ours; they are ignored.
    QStringList args = core.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-platform") || args[i] == QLatin1String("--platform")) {
            args.remove(i, std::min<qsizetype>(2, args.size() - i));
            --i;
        }
    }
    p.parse(args);
    if (p.isSet("version")) p.showVersion();
    p.showHelp(0);
}

// While the window system is opened: the platform's complaints are kept, not printed; if no
// platform can be opened (no display), one line says how to run the app offscreen and the
// app exits with status 2 instead of Qt's abort and its core dump. If it opens, what was kept
// is printed as it would have been.
struct PlatformWatch {
    static inline std::vector<std::pair<QtMsgType, std::string>>* held = nullptr;
    static inline QtMessageHandler previous = nullptr;

    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr,
                         "quorin: there is no display to open the window on; to run without "
                         "one: QT_QPA_PLATFORM=offscreen quorin (or quorin -platform "
                         "offscreen)\n");
            std::_Exit(2);
        }
        if (held) held->emplace_back(type, qFormatLogMessage(type, context, text).toStdString());
    }
    PlatformWatch() {
        held = &m_held;
        previous = qInstallMessageHandler(handler);
    }
    // The platform is open: back to the usual handler, with what it said meanwhile.
    void opened() {
        qInstallMessageHandler(previous);
        held = nullptr;
        for (const auto& [type, line] : m_held) {
            if (type == QtDebugMsg || type == QtInfoMsg) continue;
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        m_held.clear();
    }
    std::vector<std::pair<QtMsgType, std::string>> m_held;
};

}  // namespace

int main(int argc, char** argv) {
    if (answersWithoutWindow(argc, argv)) return answerWithoutWindow(argc, argv);
    // Our debug lines stay off unless QT_LOGGING_RULES (which takes precedence) asks for them.
    QLoggingCategory::setFilterRules(QString::fromLatin1(quorin::kDefaultLoggingRules));
    PlatformWatch watch;
    QGuiApplication app(argc, argv);
    watch.opened();
    describeApp();
    QGuiApplication::setApplicationDisplayName("Quorin");
    const Options options = parse(app);

    // One running app per data folder: a second start brings the first to the front and ends.
    quorin::SingleInstance instance(options.dataFolder);
    if (!instance.claim()) {
        const bool shown = instance.askFirstToShow();
        std::fprintf(stderr, "quorin: the app already runs on %s%s\n",
                     qPrintable(QDir::toNativeSeparators(options.dataFolder)),
                     shown ? "; it was brought to the front" : " and did not answer");
        return shown ? 0 : 3;
    }

    quorin::BackendOptions backendOptions;
    backendOptions.dataFolder = options.dataFolder;
    backendOptions.serverUrl = options.serverUrl;
    backendOptions.caCertFile = options.caCertFile;
    auto backend = quorin::AppBackend::open(backendOptions);
    if (!backend.ok()) {
        std::fprintf(stderr, "quorin: %s\n", backend.status().toString().c_str());
        return 1;
    }
    quorin::DesktopBrowser browser;
    quorin::AppServices::Parts parts = backend.value()->parts();
    parts.browser = &browser;
    parts.config.serverUrl = options.serverUrl;
    quorin::AppServices services(parts);
    quorin::App root(services);

    int status = 0;
    {
        QQmlApplicationEngine engine;
        engine.setInitialProperties({{"app", QVariant::fromValue(&root)}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quorin/Main.qml")));
        if (engine.rootObjects().isEmpty()) return 1;
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        quorin::AuthController* controller = root.controller();
        if (!window) return 1;
        QObject::connect(&instance, &quorin::SingleInstance::showAsked, window, [window] {
            qCInfo(quorin::lcSession) << "another start asked for the window: brought to the front";
            window->show();
            window->raise();
            window->requestActivate();
        });

        if (!options.theme.isEmpty()) root.settings()->updateColor(options.theme);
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
                        // In front of its siblings; a panel made when first needed comes
                        // forward with the loader that holds it.
                        for (QQuickItem* i = shown; i; i = i->parentItem()) {
                            i->setZ(i->z() + 2000);
                            QQuickItem* holder = i->parentItem();
                            if (!holder || !holder->property("lazyPanel").toBool()) break;
                        }
                    }
                }
            });
        }
        std::unique_ptr<StepWalk> walk;
        if (!options.steps.isEmpty()) {
            QFile file(options.steps);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::fprintf(stderr, "quorin: cannot read the steps in %s\n",
                             qPrintable(options.steps));
                return 1;
            }
            walk = std::make_unique<StepWalk>(
                window, controller, QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')));
            walk->start();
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
        if (status == 0 && walk) status = walk->status;
        controller->teardown();
    }
    return status;
}
