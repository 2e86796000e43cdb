// main() for tests that draw with OpenGL (the scene view): one QGuiApplication on the
// display the test was started on (tests/app/with_xvfb.sh gives it one), then GoogleTest on
// the GUI thread. Without an OpenGL context the test is skipped (exit 77) with the reason.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cstdio>

int main(int argc, char** argv) {
    qunsetenv("QT_QUICK_BACKEND");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QOpenGLContext context;
    if (!context.create()) {
        std::printf("SKIP: no OpenGL context on this display (%s)\n",
                    qPrintable(QGuiApplication::platformName()));
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
