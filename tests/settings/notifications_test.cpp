// The sounds and the desktop notifications of an arrived message on the real app, over a
// session bus of the test's own (the test runs under dbus-run-session) with a notification
// service of ours in another process: a notification only while the window is not active and
// the switch is on; a sound only while the sound switch is on, loaded at its first use.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QWindow>

#include "app/appharness.h"
#include "layout/paths.h"
#include "src/core/preferences.h"

namespace quorin::testing {
namespace {

class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only on a bus of its own: on a desktop's bus the name belongs to the desktop.
        if (qEnvironmentVariableIsEmpty("QUORIN_OWN_SESSION_BUS"))
            GTEST_SKIP() << "runs under dbus-run-session (notifications_test_bus)";
        listener.setProgram(QStringLiteral(QUORIN_NOTIFICATION_LISTENER));
        listener.start();
        ASSERT_TRUE(listener.waitForStarted());
        ASSERT_TRUE(app.waitFor([&] { return heard().contains("READY"); }, 10000))
            << listener.readAllStandardError().toStdString();

        Result<User> u = signUpWhenReady(app.auth(), "note@example.com", "secret-1");
        ASSERT_TRUE(u.ok()) << u.status().toString();
        uid = u->uid;
        app.prefs().setInt(PrefKey::BasicTutorial, 8);
        app.prefs().save();
        ASSERT_TRUE(app.load());
        ASSERT_TRUE(app.waitForFirstSignInCheck());
    }
    void TearDown() override {
        listener.closeWriteChannel();
        if (!listener.waitForFinished(3000)) listener.kill();
    }

    QString heard() {
        m_heard += QString::fromUtf8(listener.readAllStandardOutput());
        return m_heard;
    }
    // A message arrives in the inbox; waits until the app has counted it.
    void arrive(const char* key) {
        const int before = app.app()->inbox()->unread();
        const std::string at = layout::key(layout::inbox(uid) + "/" + key);
        ASSERT_TRUE(app.write({{at, Value{{"subject", "Hello"},
                                          {"content", "Welcome"},
                                          {"from", "Quorin"},
                                          {"date", "2027-01-04 10:00:00"},
                                          {"read", false}}}})
                        .ok());
        ASSERT_TRUE(app.waitFor([&] { return app.app()->inbox()->unread() > before; }))
            << "the arrival is counted";
        app.settle(50);
    }
    // Another window of the app's process takes the focus, as another program's would.
    void leaveWindow() {
        other.resize(50, 50);
        other.show();
        other.requestActivate();
        ASSERT_TRUE(app.waitFor([&] { return !app.settings->windowActive(); }));
    }

    AppHarness app;
    QProcess listener;
    QWindow other;
    std::string uid;

private:
    QString m_heard;
};

TEST_F(NotificationsTest, AMessageIsNotifiedOnlyWhileTheWindowIsNotActiveAndTheSwitchIsOn) {
    QSignalSpy sent(app.app()->notifier(), &DesktopNotifier::sent);
    app.window()->requestActivate();
    ASSERT_TRUE(app.waitFor([&] { return app.settings->windowActive(); }));
    arrive("m1");
    EXPECT_EQ(sent.count(), 0) << "the window is active: the inbox badge says it";

    leaveWindow();
    arrive("m2");
    ASSERT_TRUE(app.waitFor([&] { return heard().contains("NOTIFY"); }, 8000));
    EXPECT_TRUE(heard().contains(
        "NOTIFY Quorin|New message|A new message is in your Quorin inbox.|replaces 0"))
        << heard().toStdString();
    // The next one replaces the first rather than piling up.
    arrive("m3");
    ASSERT_TRUE(app.waitFor([&] { return heard().contains("replaces 1"); }, 8000))
        << heard().toStdString();

    app.settings->setNotifications(false);
    const int before = sent.count();
    arrive("m4");
    EXPECT_EQ(sent.count(), before) << "switched off";
    EXPECT_EQ(app.prefs().getInt(PrefKey::notifications, -1), 0) << "the switch is stored";
}

TEST_F(NotificationsTest, TheMessageSoundLoadsAtItsFirstUseAndFollowsTheSwitch) {
    SoundPlayer& sounds = *app.app()->sounds();
    EXPECT_EQ(sounds.loaded(), 0) << "nothing is loaded at start";
    QSignalSpy played(&sounds, &SoundPlayer::played);
    app.settings->setSound(false);
    arrive("s1");
    EXPECT_EQ(played.count(), 0);
    EXPECT_EQ(sounds.loaded(), 0);

    app.settings->setSound(true);
    arrive("s2");
    ASSERT_EQ(played.count(), 1);
    EXPECT_EQ(played.first().first().value<ports::Sound>(), ports::Sound::MessageArrived);
    ASSERT_EQ(sounds.loaded(), 1);
    QSoundEffect* effect = sounds.effect(ports::Sound::MessageArrived);
    ASSERT_NE(effect, nullptr);
    // The packaged sound decodes (an error would mean a missing or broken file).
    ASSERT_TRUE(app.waitFor([&] {
        return effect->status() != QSoundEffect::Loading && effect->status() != QSoundEffect::Null;
    }));
    EXPECT_EQ(effect->status(), QSoundEffect::Ready);
}

}  // namespace
}  // namespace quorin::testing
