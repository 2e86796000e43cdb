// The scene view end to end, drawn with OpenGL (run under tests/app/with_xvfb.sh): the real
// app and the real Maya-side command server in its standalone mode with a fixed scene. The
// scene comes in through the channel and is drawn as boxes where the view's own projection
// puts them; clicks, Control-clicks, drags, the wheel, the right button and two fingers act
// as they should; and each selection goes back as one script run that Maya (here the
// stand-in maya.cmds of the plugin's tests) runs and answers, counted nowhere.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointingDevice>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include "app/appharness.h"
#include "channel/scene.h"
#include "maya_app/mayastandalone.h"
#include "maya_app/memoryservices.h"
#include "src/maya/client.h"
#include "src/maya/mayalink.h"
#include "src/maya/sceneview.h"
#include "src/shell/authcontroller.h"

namespace quorin {
namespace {

using testing::AppHarness;
using testing::MayaStandalone;
using testing::MemoryDatabase;
using testing::SignedInAuth;

const char* const kEvil = "|evil\"); open('/tmp/quorin_owned', 'w') #\\";

class SceneViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString scene = folder.filePath("scene.json");
        QFile f(scene);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three boxes in a row, one above them with a name that tries to break out of its
        // quotes; |c is selected in Maya.
        f.write(QByteArray(R"({"objects":[
            {"name":"|a","position":[-3,0,0],"size":[1,1,1]},
            {"name":"|b","position":[0,0,0],"size":[1,1,1]},
            {"name":"|c","position":[3,0,0],"size":[1,1,1],"selected":true},
            {"name":")") + QByteArray(QString::fromUtf8(kEvil).replace("\\", "\\\\").replace("\"", "\\\"").toUtf8()) +
                R"(","position":[0,3,0],"size":[1,1,1]}]})");
        f.close();
        db.put("users/u1", Value{{"score", 5}, {"clicks", 2}});
        port = maya.start({"--allow-all", "--scene", scene, "--record", record});
        ASSERT_NE(port, 0) << maya.output().toStdString();
        app.prefs().setInt("BasicTutorial", 1);  // no tour over the view
        app.prefs().setInt("ConnectTutorial", 1);
        app.prefs().save();
        ASSERT_TRUE(app.load());
        app.window()->resize(480, 800);
        client = app.app()->maya()->client();
        view = app.app()->maya()->scene();
        app.settle(100);
        app.setText("IPInputField", "127.0.0.1");
        app.setText("PortInputField", QString::number(port));
        app.controller->connectToMaya();
        ASSERT_TRUE(app.waitFor([&] { return client->sceneSupported(); }, 10000))
            << client->status().toStdString() << maya.output().toStdString();
        ASSERT_TRUE(app.click("sceneButton"));
        ASSERT_TRUE(app.waitFor([&] { return view->objectCount() == 4 && !view->loading(); }, 10000))
            << view->status().toStdString();
        input = app.item("SceneInput");
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(app.waitFor([&] { return input->width() > 100; }));
        app.settle(300);
    }

    // Where object `i` shows, in the window's coordinates.
    QPoint at(std::size_t i) {
        const std::optional<ScreenPoint> p = view->screenPoint(i);
        return input->mapToScene(p ? QPointF(p->x, p->y) : QPointF(-1, -1)).toPoint();
    }
    QPoint inView(double x, double y) { return input->mapToScene(QPointF(x, y)).toPoint(); }
    std::string selected() {
        std::string out;
        for (const std::string& n : view->selectedNames()) out += (out.empty() ? "" : " ") + n;
        return out;
    }
    QByteArray recorded() {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::string counters() {
        db.drain();
        return textForm(db.at("users/u1/score")) + " " + textForm(db.at("users/u1/clicks"));
    }
    // Qt Quick hands touch moves over at the next frame: waits for two, the first of which
    // may have begun before the event came.
    void nextFrame() {
        for (int i = 0; i < 2; ++i) {
            QSignalSpy swapped(app.window(), &QQuickWindow::frameSwapped);
            app.window()->update();
            ASSERT_TRUE(swapped.wait(5000));
        }
    }
    bool ranInMaya(const QString& label) {
        return app.waitFor([&] { return client->notice() == "'" + label + "' ran in Maya"; }, 10000);
    }

    QTemporaryDir folder;
    const QString record = folder.filePath("received.bin");
    MayaStandalone maya{{}, QStringLiteral(QUORIN_SOURCE_DIR "/tests/maya_plugin/stubs")};
    quint16 port = 0;
    MemoryDatabase db;
    SignedInAuth auth{User{"u1", "ann@example.com", "Ann", "", true}};
    AppHarness app{db, auth};
    Client* client = nullptr;
    SceneView* view = nullptr;
    QQuickItem* input = nullptr;
};

TEST_F(SceneViewTest, BoxesAreDrawnWhereTheViewsProjectionPutsThem) {
    EXPECT_EQ(view->status(), "4 objects, 1 selected");
    EXPECT_EQ(app.text("SceneStatusText"), view->status());
    // the view's own projection agrees with Qt Quick 3D's
    QQuickItem* view3d = app.item("SceneView3D");
    ASSERT_NE(view3d, nullptr);
    for (std::size_t i = 0; i < view->objects().size(); ++i) {
        QVector3D mapped;
        const SceneObject& o = view->objects()[i];
        ASSERT_TRUE(QMetaObject::invokeMethod(
            view3d, "mapFrom3DScene", Q_RETURN_ARG(QVector3D, mapped),
            Q_ARG(QVector3D, QVector3D(float(o.position[0]), float(o.position[1]), float(o.position[2])))));
        const std::optional<ScreenPoint> p = view->screenPoint(i);
        ASSERT_TRUE(p);
        EXPECT_NEAR(mapped.x(), p->x, 0.5) << o.name;
        EXPECT_NEAR(mapped.y(), p->y, 0.5) << o.name;
    }
    // the boxes are there: the selected one red, the others light
    const QImage shot = app.window()->grabWindow();
    if (const char* dir = std::getenv("QUORIN_SCREENSHOTS")) shot.save(QDir(dir).filePath("scene.png"));
    const QColor c = shot.pixelColor(at(2)), a = shot.pixelColor(at(0));
    EXPECT_GT(c.red(), 2 * c.green()) << c.name().toStdString();
    EXPECT_GT(a.green(), 80) << a.name().toStdString();  // grey, lit or in shade
    EXPECT_LT(std::abs(a.red() - a.green()), 20) << a.name().toStdString();
    const QColor empty = shot.pixelColor(inView(20, input->height() - 20));
    EXPECT_LT(empty.green(), 60) << empty.name().toStdString();
}

TEST_F(SceneViewTest, ClicksAndDragsSelectAndEachSelectionRunsInMayaUncounted) {
    const std::string before = counters();
    // a click selects |a alone and goes to Maya at once
    QTest::mouseClick(app.window(), Qt::LeftButton, {}, at(0));
    EXPECT_EQ(selected(), "|a");
    ASSERT_TRUE(ranInMaya("Select 1 object")) << client->notice().toStdString();
    EXPECT_EQ(client->noticeOutput(), "selected ['|a']");
    // Control adds |b, and the same again takes it away
    QTest::mouseClick(app.window(), Qt::LeftButton, Qt::ControlModifier, at(1));
    EXPECT_EQ(selected(), "|a |b");
    QTest::mouseClick(app.window(), Qt::LeftButton, Qt::ControlModifier, at(1));
    EXPECT_EQ(selected(), "|a");
    // the hostile name is one name to Python: Maya gets it exactly
    QTest::mouseClick(app.window(), Qt::LeftButton, Qt::ControlModifier, at(3));
    ASSERT_TRUE(app.waitFor([&] { return client->noticeOutput().contains("evil"); }, 10000))
        << client->noticeOutput().toStdString();
    EXPECT_EQ(client->noticeOutput().toStdString(),
              "selected ['|a', " + std::string("'|evil\"); open(\\'/tmp/quorin_owned\\', \\'w\\') #\\\\']"));
    EXPECT_FALSE(QFile::exists("/tmp/quorin_owned"));

    // a drag from empty space over |a and |b selects exactly those, shrinking it drops |b
    const QPoint start = inView(at(0).x() - input->mapToScene({0, 0}).x() - 40,
                                at(0).y() - input->mapToScene({0, 0}).y() - 40);
    QTest::mousePress(app.window(), Qt::LeftButton, {}, start);
    QTest::mouseMove(app.window(), at(1) + QPoint(20, 30));
    EXPECT_TRUE(view->selecting());
    EXPECT_TRUE(app.visible("SceneSelectionBox"));
    if (const char* dir = std::getenv("QUORIN_SCREENSHOTS"))
        app.window()->grabWindow().save(QDir(dir).filePath("scene-selecting.png"));
    EXPECT_EQ(selected(), "|a |b");
    QTest::mouseMove(app.window(), at(0) + QPoint(20, 30));
    EXPECT_EQ(selected(), "|a");
    QTest::mouseMove(app.window(), at(1) + QPoint(20, 30));
    QTest::mouseRelease(app.window(), Qt::LeftButton, {}, at(1) + QPoint(20, 30));
    EXPECT_FALSE(app.visible("SceneSelectionBox"));
    ASSERT_TRUE(ranInMaya("Select 2 objects")) << client->notice().toStdString();
    EXPECT_EQ(client->noticeOutput(), "selected ['|a', '|b']");
    EXPECT_TRUE(recorded().endsWith(QByteArray::fromStdString(
        "python_velmoraScriptType_" + selectionScript({"|a", "|b"}) + "_velmora_end_of_script_")));
    // a press on empty space and a release in place deselects all
    QTest::mouseClick(app.window(), Qt::LeftButton, {}, inView(15, input->height() - 15));
    EXPECT_EQ(selected(), "");
    ASSERT_TRUE(ranInMaya("Select 0 objects"));
    EXPECT_TRUE(recorded().endsWith("cmds.select(clear=True)\n_velmora_end_of_script_"));
    // no run, click or score was counted for any of it
    app.settle(200);
    EXPECT_EQ(counters(), before);
}

TEST_F(SceneViewTest, TheCameraFollowsTheWheelTheRightButtonAndTwoFingersAndNamesWhatIsUnder) {
    // the name of the object under the pointer
    QTest::mouseMove(app.window(), at(1));
    ASSERT_TRUE(app.waitFor([&] { return view->hoveredName() == "|b"; }, 3000));
    EXPECT_TRUE(app.visible("SceneHoverLabel"));
    EXPECT_EQ(app.text("SceneHoverText"), "|b");

    const float distance = view->camera().distance, yaw = view->camera().yaw;
    QWheelEvent wheel(QPointF(at(1)), QPointF(at(1)), {}, QPoint(0, 240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(app.window(), &wheel);
    EXPECT_NEAR(view->camera().distance, distance / (1.15f * 1.15f), 1e-3);
    QTest::mousePress(app.window(), Qt::RightButton, {}, inView(100, 300));
    QTest::mouseMove(app.window(), inView(150, 300));
    QTest::mouseRelease(app.window(), Qt::RightButton, {}, inView(150, 300));
    EXPECT_NEAR(view->camera().yaw, yaw - 50 * 0.4f, 1e-3);
    EXPECT_EQ(selected(), "|c");  // the camera's buttons select nothing

    // two fingers spread to twice their distance: twice as close
    QPointingDevice* touch = QTest::createTouchDevice();
    const float near = view->camera().distance;
    const QPoint mid = inView(input->width() / 2, input->height() / 2);
    QTest::touchEvent(app.window(), touch).press(0, mid - QPoint(40, 0)).press(1, mid + QPoint(40, 0));
    nextFrame();
    QTest::touchEvent(app.window(), touch).move(0, mid - QPoint(80, 0)).move(1, mid + QPoint(80, 0));
    EXPECT_TRUE(app.waitFor([&] { return view->camera().distance < near * 0.75f; }, 5000));
    EXPECT_NEAR(view->camera().distance, near / 2, 1e-2);
    // one finger lifted, the other moves over |b: it selects nothing until both are up
    QTest::touchEvent(app.window(), touch).release(1, mid + QPoint(80, 0)).stationary(0);
    nextFrame();
    QTest::touchEvent(app.window(), touch).move(0, at(1));
    nextFrame();
    QTest::touchEvent(app.window(), touch).release(0, at(1));
    nextFrame();
    EXPECT_EQ(selected(), "|c");
    // then a tap on |b selects it
    QTest::touchEvent(app.window(), touch).press(0, at(1));
    nextFrame();
    QTest::touchEvent(app.window(), touch).release(0, at(1));
    nextFrame();
    EXPECT_EQ(selected(), "|b");
}

}  // namespace
}  // namespace quorin
