// The reference for the app's start: a bare Qt Quick window of the app's size with one
// rectangle and one text, which takes its picture as soon as the event loop runs and quits,
// as `quorin --screenshot FILE --screenshot-delay 0` does. Timed as a whole process from
// outside (bench/app/start.sh), against the app.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Window
        Window {
            width: 420; height: 860; visible: true; color: "#2a2c2f"
            Rectangle { anchors.centerIn: parent; width: 200; height: 60; radius: 8; color: "#f0b429"
                Text { anchors.centerIn: parent; text: "Quorin" } }
        })");
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bare.png");
    QTimer::singleShot(0, window, [&] {
        if (!window->grabWindow().save(file)) std::fprintf(stderr, "cannot save %s\n", argv[1]);
        QCoreApplication::quit();
    });
    return app.exec();
}
