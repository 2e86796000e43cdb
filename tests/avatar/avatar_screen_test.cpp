// The avatars on the real screens over a real quorin-server: the settings, editor and profile
// displays turning each with its own counter (the profiles' kept from one profile to the
// next), the editor's round trip of a stored text with members it does not know, the settings
// screen showing the saved avatar once reloaded, nothing saved when signed out, a stored text
// that is no appearance shown as the default, the one-shot animations, avatars in the
// leaderboard's first rows and the followed players' list. With QUORIN_SCREENSHOTS set, saves the editor, the settings screen
// with the saved avatar, a profile's avatar in its four facings and the leaderboard.
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include "app/debugcapture.h"
#include "community/communityfixture.h"
#include "src/app/app.h"
#include "src/avatar/avatars.h"
#include "src/community/playersboard.h"
#include "src/shell/authcontroller.h"

namespace quorin {
namespace {

const char* const kSides[] = {"Front", "Left", "Back", "Right"};

class AvatarScreenTest : public testing::CommunityFixture {
protected:
    AvatarScreenTest()
        : CommunityFixture({"BasicTutorial", "TrophiesTutorial", "SocialTutorial", "ProfileTutorial"}) {}

    Avatars& avatars() { return *app->app()->avatars(); }
    PlayersBoard& players() { return *app->app()->players(); }

    void started() {
        start();
        for (const char* seen : {"TrophiesTutorial", "SocialTutorial", "ProfileTutorial", "SettingsInfoTutorial"})
            app->prefs().setInt(seen, 1);
    }
    // Opens the settings screen and waits for the own avatar's read.
    void openSettings() {
        const int before = avatars().ownReads();
        app->controller->openSettings();
        ASSERT_TRUE(app->waitFor([&] { return avatars().ownReads() > before; }));
    }
    // The views of a display that are in sight, e.g. "Left", or "Front+Back" when two are.
    std::string shown(QQuickItem* under, const std::string& prefix) {
        std::string s;
        for (const char* side : kSides) {
            QQuickItem* v = child(under, (prefix + side).c_str());
            if (v && v->isVisible()) s += (s.empty() ? "" : "+") + std::string(side);
        }
        return s;
    }
    std::string shown(const std::string& prefix) { return shown(item("MainCanvas")->window()->contentItem(), prefix); }
    static QStringList layersOf(QQuickItem* view) {
        QObject* picture = view ? view->property("picture").value<QObject*>() : nullptr;
        return picture ? picture->property("layers").toStringList() : QStringList{QStringLiteral("<none>")};
    }
    void seedPlayer(const std::string& id, const std::string& name, int score, const std::string& look) {
        asMaintainer("PATCH", "/users/" + id,
                     {{"username", name}, {"score", score}, {"likes", 1}, {"followers", 0}, {"clicks", 0},
                      {"scripts", 1}, {"wins", 0}, {"loses", 0}, {"publicClicks", 0}, {"title", ""},
                      {"company", ""}, {"description", ""}, {"video", ""}, {"facebook", ""},
                      {"twitter", ""}, {"linkedin", ""}, {"youtube", ""}, {"vimeo", ""}});
        if (!look.empty()) asMaintainer("PUT", "/avatars/" + id, Value(look));
    }
    // The default appearance with some members changed.
    static std::string look(std::initializer_list<std::pair<const char*, const char*>> changes) {
        AppearanceText a;
        for (const auto& [m, v] : changes) a.set(m, v ? std::optional<std::string>(v) : std::nullopt);
        return a.text();
    }
    void screenshot(const char* name) {
        const QString folder = qEnvironmentVariable("QUORIN_SCREENSHOTS");
        if (folder.isEmpty()) return;
        app->settle(300);
        app->window()->grabWindow().save(folder + "/" + QString::fromLatin1(name) + ".png");
    }
};

TEST_F(AvatarScreenTest, EachDisplayTurnsWithItsOwnCounter) {
    started();
    openSettings();
    ASSERT_EQ(shown("SettingsAvatar"), "Front");
    // Left steps front, left, back, right, front; right from the front shows the right view.
    std::string steps;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(app->click(QStringLiteral("SettingsAvatarLeftButton")));
        steps += shown("SettingsAvatar") + " ";
    }
    EXPECT_EQ(steps, "Left Back Right Front ");
    ASSERT_TRUE(app->click(QStringLiteral("SettingsAvatarRightButton")));
    EXPECT_EQ(shown("SettingsAvatar"), "Right");

    // The editor's display starts at the front and turns alone.
    ASSERT_TRUE(app->click(QStringLiteral("profilePictureButton")));
    ASSERT_TRUE(avatars().editorOpen());
    EXPECT_TRUE(item("AvatarCanvas")->isVisible());
    EXPECT_EQ(shown("EditorAvatar"), "Front");
    ASSERT_TRUE(app->click(QStringLiteral("EditorAvatarLeftButton")));
    ASSERT_TRUE(app->click(QStringLiteral("EditorAvatarLeftButton")));
    EXPECT_EQ(shown("EditorAvatar"), "Back");
    EXPECT_EQ(avatars().settingsFacing(), 3);
    ASSERT_TRUE(app->click(QStringLiteral("AvatarCloseButton")));
    EXPECT_FALSE(item("AvatarCanvas")->isVisible());
    EXPECT_EQ(shown("SettingsAvatar"), "Right");
    ASSERT_TRUE(app->click(QStringLiteral("SettingsAvatarLeftButton")));
    EXPECT_EQ(avatars().editorFacing(), 2);

    // Every profile shares one counter, kept from one opening to the next.
    seedPlayer("rig", "Rigga", 40, look({{"Helmet", "Basic/Crown"}}));
    QQuickItem* profile = item("PlayerProfilePanel");
    ASSERT_TRUE(players().openProfile(QStringLiteral("rig")));
    ASSERT_TRUE(waitAdvancing([&] { return profile->isVisible(); }));
    EXPECT_EQ(shown(profile, ""), "Front");
    ASSERT_TRUE(click(child(profile, "RightButton")));
    EXPECT_EQ(shown(profile, ""), "Right");
    ASSERT_TRUE(click(child(profile, "PlayerProfileCloseButton")));
    ASSERT_TRUE(players().openProfile(QString::fromStdString(uid)));
    ASSERT_TRUE(waitAdvancing([&] { return profile->isVisible() && players().profile().value("userID").toString() == QString::fromStdString(uid); }));
    EXPECT_EQ(shown(profile, ""), "Right");
    EXPECT_EQ(avatars().settingsFacing(), 0);
    EXPECT_EQ(avatars().editorFacing(), 2);
}

TEST_F(AvatarScreenTest, TheEditorKeepsWhatItDoesNotKnowAndTheSettingsShowTheSavedAvatar) {
    // Another client's text: a member the kit does not know, an item it does not draw, a value
    // that is no string, and no Ears or Helmet member.
    const std::string stored =
        R"({"Body":"Basic/HumanPants#FFC878FF","Tail":"Fancy/Long","Hair":"Alien/Thing",)"
        R"("Sparkle":{"level":3},"WeaponType":"Melee1H","Expression":"Default",)"
        R"("Expression.Default.Eyes":"Basic/Girl"})";
    asMaintainer("PUT", "/avatars/" + uid, Value(stored));
    started();
    openSettings();
    EXPECT_EQ(avatars().own().toStdString(), stored);
    QQuickItem* front = item("SettingsAvatarFront");
    ASSERT_TRUE(front);
    EXPECT_EQ(front->property("appearance").toString().toStdString(), stored);
    // The unknown hair draws nothing; what the kit knows is drawn.
    EXPECT_EQ(layersOf(front).join(","), "Body=Basic/HumanPants,Expression.Default.Eyes=Basic/Girl");

    ASSERT_TRUE(app->click(QStringLiteral("profilePictureButton")));
    AvatarEditor& editor = *avatars().editor();
    EXPECT_EQ(editor.appearance().toStdString(), stored);  // nothing changed yet: the same text
    ASSERT_TRUE(app->click(QStringLiteral("AvatarChoiceHelmetBasic/Crown")));
    ASSERT_TRUE(app->click(QStringLiteral("AvatarColourBody4F7BD9")));
    ASSERT_TRUE(app->click(QStringLiteral("AvatarExpressionHappy")));
    const std::string saved =
        R"({"Body":"Basic/HumanPants#4F7BD9FF","Tail":"Fancy/Long","Hair":"Alien/Thing",)"
        R"("Sparkle":{"level":3},"WeaponType":"Melee1H","Expression":"Happy",)"
        R"("Expression.Default.Eyes":"Basic/Girl","Helmet":"Basic/Crown"})";
    EXPECT_EQ(editor.appearance().toStdString(), saved);

    const int reads = avatars().ownReads();
    ASSERT_TRUE(app->click(QStringLiteral("SaveCharacterEditorButton")));
    EXPECT_FALSE(avatars().editorOpen());
    EXPECT_FALSE(item("AvatarCanvas")->isVisible());
    // Stored exactly as the editor wrote it, under avatars/<uid> alone.
    ASSERT_TRUE(becomes("/avatars/" + uid, Value(saved).dump()));
    ASSERT_TRUE(app->waitFor([&] { return avatars().ownReads() > reads; }));
    EXPECT_EQ(front->property("appearance").toString().toStdString(), saved);
    EXPECT_TRUE(layersOf(front).contains(QStringLiteral("Helmet=Basic/Crown")));
    screenshot("avatar-settings");
    // The text's own expression now; it names no Happy face, so none is drawn.
    EXPECT_EQ(front->property("picture").value<QObject*>()->property("shownExpression").toString(), "Happy");
    EXPECT_EQ(layersOf(front).filter(QStringLiteral("Expression.")).size(), 0);

    // Reset gives the default text back, byte for byte.
    avatars().openEditor();
    ASSERT_TRUE(app->click(QStringLiteral("AvatarResetButton")));
    EXPECT_EQ(editor.appearance().toStdString(), std::string(defaultAppearanceText()));
    // A random character is an appearance the kit draws whole.
    ASSERT_TRUE(app->click(QStringLiteral("AvatarRandomButton")));
    Result<AppearanceText> random = AppearanceText::parse(editor.appearance().toStdString());
    ASSERT_TRUE(random.ok());
    QQuickItem* editorFront = item("EditorAvatarFront");
    EXPECT_EQ(editorFront->property("picture").value<QObject*>()->property("unknownItems").toStringList(),
              QStringList{});
    // The default again, then dressed from the choices.
    ASSERT_TRUE(app->click(QStringLiteral("AvatarResetButton")));
    for (const char* choice : {"AvatarChoiceHairBasic/Braids", "AvatarChoiceHelmetBasic/IronHelm",
                               "AvatarColourHairD9A441", "AvatarExpressionHappy", "AvatarCropHair"})
        ASSERT_TRUE(app->click(QString::fromLatin1(choice))) << choice;
    EXPECT_EQ(editor.item(QStringLiteral("Hair")), "Basic/Braids");
    EXPECT_EQ(editor.tint(QStringLiteral("Hair")), "#D9A441");
    EXPECT_EQ(editor.value(QStringLiteral("CropHair")), "True");
    screenshot("avatar-editor");
}

TEST_F(AvatarScreenTest, AStoredTextThatIsNoAppearanceShowsTheDefault) {
    asMaintainer("PUT", "/avatars/" + uid, Value("not an avatar"));
    testing::DebugCapture log;
    started();
    openSettings();
    QQuickItem* front = item("SettingsAvatarFront");
    EXPECT_EQ(layersOf(front).join(","),
              "Body=Basic/HumanPants,Ears=Basic/Human,Expression.Default.Eyes=Basic/Boy,"
              "Expression.Default.Eyebrows=Basic/Default,Expression.Default.Mouth=Basic/Default,"
              "Hair=Basic/CasualMessy");
    EXPECT_EQ(log.count(QStringLiteral("shows the default appearance")), 1);
    // Saving such a text from outside is refused; what is stored stays.
    avatars().save(QStringLiteral("{\"Body\":"));
    EXPECT_EQ(read("/avatars/" + uid).dump(), "\"not an avatar\"");
}

TEST_F(AvatarScreenTest, SignedOutTheEditorSavesNothingAndStaysOpen) {
    const std::string mine = look({{"Helmet", "Basic/Cap"}});
    asMaintainer("PUT", "/avatars/" + uid, Value(mine));
    started();
    openSettings();
    app->app()->accounts()->logout();
    ASSERT_TRUE(app->waitFor([&] { return !app->controller->session()->user(); }));
    EXPECT_EQ(avatars().own(), "");  // the display falls back to the default
    avatars().openEditor();
    avatars().editor()->choose(QStringLiteral("Helmet"), QStringLiteral("Basic/Crown"));
    avatars().saveEditor();
    EXPECT_TRUE(avatars().editorOpen());  // and no write was asked for
    EXPECT_EQ(read("/avatars/" + uid).get<std::string>(), mine);
}

TEST_F(AvatarScreenTest, AnimationsRunOnceAndDieEndsDead) {
    started();
    openSettings();
    QQuickItem* view = item("SettingsAvatarFront");
    QObject* picture = view->property("picture").value<QObject*>();
    QSignalSpy finished(view, SIGNAL(animationFinished(QString)));
    for (const char* play : {"playAttack", "playHit", "playDie"}) {
        const int before = int(finished.count());
        ASSERT_TRUE(QMetaObject::invokeMethod(view, play));
        ASSERT_TRUE(app->waitFor([&] { return finished.count() > before; }, 5000)) << play;
    }
    QStringList names;
    for (const QList<QVariant>& args : finished) names << args.at(0).toString();
    EXPECT_EQ(names.join(","), "attack,hit,die");
    EXPECT_EQ(picture->property("shownExpression").toString(), "Dead");
    EXPECT_TRUE(view->property("dead").toBool());
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "playIdle"));
    EXPECT_EQ(picture->property("shownExpression").toString(), "Default");
    ASSERT_TRUE(app->waitFor([&] { return finished.count() == 4; }, 5000));
    EXPECT_EQ(finished.last().at(0).toString(), "idle");
}

TEST_F(AvatarScreenTest, LeaderboardRowsAndFollowedPlayersShowAvatars) {
    const char* hair[] = {"Basic/Spiky", "Basic/Long", "Basic/Bun", "Basic/Mohawk", "Basic/Curly",
                          "Basic/Braids", "Basic/Bob", "Basic/Ponytail", "Basic/Short", "Basic/CasualMessy", "Basic/Spiky"};
    const char* gear[][2] = {{"Helmet", "Basic/IronHelm"}, {"Glasses", "Basic/Round"}, {"Helmet", "Basic/Crown"},
                             {"Beard", "Basic/Full"}, {"Armor", "Basic/Plate"}, {"Cape", "Basic/Red"},
                             {"Helmet", "Basic/Wizard"}, {"Mask", "Basic/Bandana"}, {"Armor", "Basic/Robe"},
                             {"Glasses", "Basic/Shades"}, {"Helmet", "Basic/Cap"}};
    const char* skins[] = {"Basic/HumanPants#FFE0BDFF", "Basic/HumanPants#A86B45FF", "Basic/HumanTunic#E0A370FF",
                           "Basic/HumanShorts#6B4429FF", "Basic/HumanPants#FFC878FF", "Basic/HumanTunic#9BC28AFF",
                           "Basic/HumanPants#E0A370FF", "Basic/HumanShorts#FFE0BDFF", "Basic/HumanPants#A86B45FF",
                           "Basic/HumanPants#FFC878FF", "Basic/HumanPants#FFC878FF"};
    for (int i = 0; i < 11; ++i) {
        const std::string id = "p" + std::to_string(i);
        seedPlayer(id, "Player " + std::to_string(i + 1), 500 - 10 * i,
                   look({{"Hair", hair[i]}, {gear[i][0], gear[i][1]}, {"Body", skins[i]}, {"Ears", nullptr}}));
    }
    asMaintainer("PUT", "/users/" + uid + "/following/p3", Value("Player 4"));
    started();
    openTabUntil("TrophiesTabButton", [this] { return players().loading(); });
    ASSERT_TRUE(app->waitFor([&] { return players().leaderboard()->value(9, "avatarShown").toBool(); }));
    app->settle(30);
    const QList<QQuickItem*> rows = rowsOf("top10PlayerScrollView");
    ASSERT_GE(rows.size(), 11);
    for (int i = 0; i < 10; ++i) {
        QQuickItem* front = child(rows[i], "Front");
        ASSERT_TRUE(front) << i;
        EXPECT_EQ(front->property("facing").toInt(), 0) << i;
        EXPECT_TRUE(layersOf(front).contains(QString::fromLatin1(gear[i][0]) + "=" + gear[i][1])) << i;
        EXPECT_EQ(child(rows[i], "Left"), nullptr) << i;  // a row faces front only
    }
    EXPECT_EQ(child(rows[10], "Dummy10"), nullptr);
    screenshot("avatar-leaderboard");

    openTabUntil("SocialTabButton", [this] { return players().followedLoading(); });
    const QList<QQuickItem*> followed = rowsOf("WarriorScrollView");
    ASSERT_EQ(followed.size(), 1);
    EXPECT_TRUE(layersOf(child(followed[0], "Front")).contains(QStringLiteral("Beard=Basic/Full")));

    // A profile's avatar in its four facings, side by side.
    if (qEnvironmentVariableIsEmpty("QUORIN_SCREENSHOTS")) return;
    QQuickItem* profile = item("PlayerProfilePanel");
    ASSERT_TRUE(players().openProfile(QStringLiteral("p0")));
    ASSERT_TRUE(waitAdvancing([&] { return profile->isVisible(); }));
    QImage four;
    for (int i = 0; i < 4; ++i) {
        app->settle(200);
        QQuickItem* box = child(profile, "Image");
        const QRectF r = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        const QImage shot = app->window()->grabWindow().copy(r.toAlignedRect());
        if (four.isNull()) {
            four = QImage(shot.width() * 4, shot.height(), QImage::Format_ARGB32);
            four.fill(Qt::white);
        }
        QPainter(&four).drawImage(i * shot.width(), 0, shot);
        ASSERT_TRUE(click(child(profile, "LeftButton")));
    }
    four.save(qEnvironmentVariable("QUORIN_SCREENSHOTS") + "/avatar-profile-facings.png");
}

}  // namespace
}  // namespace quorin
