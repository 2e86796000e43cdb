// A desktop's notification service for the tests: owns org.freedesktop.Notifications on the
// session bus and prints each notification it is given as one line,
// "NOTIFY <app>|<summary>|<body>", after "READY" once it owns the name. Ends when its
// standard input closes or on SIGTERM.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

class Service : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    using QObject::QObject;

public Q_SLOTS:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        std::printf("NOTIFY %s|%s|%s|replaces %u\n", qPrintable(app), qPrintable(summary),
                    qPrintable(body), replaces);
        std::fflush(stdout);
        return ++m_last;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }

private:
    uint m_last = 0;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "no session bus\n");
        return 2;
    }
    Service service;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "the name is taken\n");
        return 3;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(STDIN_FILENO, &c, 1) <= 0) app.quit();
    });
    return app.exec();
}

#include "notificationlistener.moc"
