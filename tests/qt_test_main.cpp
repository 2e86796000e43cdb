// main() for tests that load QML screens: one QGuiApplication on the offscreen platform for
// the whole test binary, then GoogleTest on the GUI thread.
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
    // QUORIN_TEST_OPENGL=1 keeps the platform and the OpenGL renderer of the environment (a
    // run under Xvfb with Mesa, for what the software renderer does not draw: particles).
    if (qEnvironmentVariableIntValue("QUORIN_TEST_OPENGL") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
