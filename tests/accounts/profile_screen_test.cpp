// One's own profile on the real settings screen over a real quorin-server: the profile read
// at each opening, edited, saved at closing and read again; a refused link told on the screen;
// the user id copied to the clipboard; the settings-info tutorial shown once.
#include <QClipboard>
#include <QGuiApplication>

#include "../community/communityfixture.h"
#include "src/accounts/profileeditor.h"

namespace quorin::testing {
namespace {

// Runs the settings screen of a live app against a server whose record the tests write and read
// directly, so what is shown can be compared with what is stored. Each test calls seedProfile()
// before start(), then opens the screen: two through openFilled(), the tutorial test step by step
// because the panel does not come at once. form() flattens the screen into one string and type()
// edits a field. Closing the screen is what saves, so edits are looked for in the record only
// after the close button.
class ProfileScreenTest : public CommunityFixture {
protected:
    ProfileScreenTest() : CommunityFixture({"BasicTutorial"}) {}

    // The app's own editor, looked up at each call; the tests use it only to learn when loading()
    // turns false.
    ProfileEditor& profile() { return *app->app()->profile(); }

    // The five counters all differ (7, 3, 5, 40, 21), so a label bound to the wrong one changes
    // the text of form(). The username is not written here: "artist" on the screen comes from what
    // the record already holds.
    void seedProfile() {
        asMaintainer("PATCH", "/users/" + uid,
                     Value{{"title", "Rigger"},
                           {"company", "Studio A"},
                           {"description", "Faces and hands"},
                           {"video", "https://www.youtube.com/watch?v=reel1"},
                           {"facebook", "https://facebook.com/artist"},
                           {"twitter", "https://twitter.com/artist"},
                           {"linkedin", ""},
                           {"youtube", ""},
                           {"vimeo", ""},
                           {"scripts", 7},
                           {"likes", 3},
                           {"followers", 5},
                           {"clicks", 40},
                           {"score", 21}});
    }
    // Opens the settings screen as its button does and waits for the profile to fill it.
    void openFilled() {
        app->controller->openSettings();
        ASSERT_TRUE(app->visible(QStringLiteral("SettingsPanel")));
        // The wait ends as soon as loading() is false, so it relies on openSettings() having begun
        // the read by the time it returns.
        ASSERT_TRUE(app->waitFor([&] { return !profile().loading(); }, 8000));
        app->settle(30);
    }
    // Each field is followed by a bar, so an empty one still counts: three empty links after
    // Facebook give four bars in a row. Expected strings must follow the order of this list.
    std::string form() {
        std::string out;
        for (const char* f :
             {"SettingsUsernameInputField", "SettingsUserIDInputField", "SettingsTitleInputField",
              "SettingsCompanyInputField", "SettingsDescriptionInputField", "demoReel",
              "SettingsFacebookInputField", "SettingsLinkedinInputField",
              "SettingsYoutubeInputField", "SettingsVimeoInputField", "SettingsTwitterInputField",
              "SettingsScriptsValue", "SettingsLikesValue", "SettingsClicksValue",
              "SettingsScoreValue"})
            out += app->text(QString::fromLatin1(f)).toStdString() + "|";
        return out;
    }
    void type(const char* field, const char* text) {
        app->setText(QString::fromLatin1(field), QString::fromUtf8(text));
    }
};

TEST_F(ProfileScreenTest, TheProfileLoadsIsEditedSavedAndReadAgain) {
    seedProfile();
    start();
    openFilled();
    // The clicks label shows the followers.
    EXPECT_EQ(form(), "artist|" + uid +
                          "|Rigger|Studio A|Faces and hands|https://www.youtube.com/watch?v=reel1|"
                          "https://facebook.com/artist||||https://twitter.com/artist|7|3|5|21|");
    EXPECT_EQ(app->text("DemoReelAddressText"), "YouTube: https://www.youtube.com/watch?v=reel1");
    ASSERT_TRUE(app->click("PlayDemoReelButton"));
    // The whole list is compared, so opening the address twice would fail as well.
    EXPECT_EQ(app->browser.opened,
              std::vector<std::string>{"https://www.youtube.com/watch?v=reel1"});

    type("SettingsTitleInputField", "Lead rigger");
    type("SettingsCompanyInputField", "");
    // Text that looks like markup must reach the record unescaped and come back into the field as
    // typed.
    type("SettingsDescriptionInputField", "Faces, hands & <b>tails</b>");
    type("SettingsFacebookInputField", "");                     // emptied: removed
    type("SettingsTwitterInputField", "https://x.com/artist");  // no site word: refused
    type("SettingsVimeoInputField", "https://vimeo.com/artist");
    type("demoReel", "https://vimeo.com/reel2");
    type("SettingsUsernameInputField", "renamed");  // shown only
    // The problem is told while the field is being edited, before any save; the same sentence
    // returns in the popup at closing.
    EXPECT_EQ(app->text("SettingsTwitterInputFieldProblem"),
              "The Twitter link is not saved: it must contain \"twitter\".");
    EXPECT_EQ(app->text("SettingsVimeoInputFieldProblem"), "");
    EXPECT_EQ(app->text("DemoReelAddressText"), "Vimeo: https://vimeo.com/reel2");
    screenshot("settings-profile");

    ASSERT_TRUE(app->click("CloseSettingsButton"));
    EXPECT_FALSE(app->visible("SettingsPanel"));
    EXPECT_TRUE(app->visible("PanelPopup")) << "the refused link is said";
    EXPECT_EQ(app->text("PopupMessage"),
              "The Twitter link is not saved: it must contain \"twitter\".");
    // The whole record is compared, so a save that touched too much fails too: the counters keep
    // their seeded values, "renamed" does not replace the username, and the refused Twitter link
    // leaves the old address in place.
    const std::string saved =
        "{\"clicks\":40,\"company\":\"\",\"description\":\"Faces, hands & <b>tails</b>\","
        "\"facebook\":\"\",\"followers\":5,\"likes\":3,\"linkedin\":\"\",\"score\":21,"
        "\"scripts\":7,\"title\":\"Lead rigger\",\"twitter\":\"https://twitter.com/artist\","
        "\"username\":\"artist\",\"video\":\"https://vimeo.com/reel2\","
        "\"vimeo\":\"https://vimeo.com/artist\",\"youtube\":\"\"}";
    EXPECT_TRUE(becomes("/users/" + uid, saved)) << read("/users/" + uid).dump();
    // The popup has to be dismissed here, or the last check of this test would find it still open.
    ASSERT_TRUE(app->click("PopupOKButton"));

    // A change made elsewhere meanwhile shows at the next opening.
    asMaintainer("PATCH", "/users/" + uid, Value{{"score", 30}});
    openFilled();
    // The score reads 30 instead of 21, which shows that the form is filled from the server again
    // and not from the previous opening.
    EXPECT_EQ(form(), "artist|" + uid +
                          "|Lead rigger||Faces, hands & <b>tails</b>|https://vimeo.com/reel2|"
                          "|||https://vimeo.com/artist|https://twitter.com/artist|7|3|5|30|");
    // Closing again unchanged saves the same and says nothing.
    ASSERT_TRUE(app->click("CloseSettingsButton"));
    EXPECT_FALSE(app->visible("PanelPopup"));
}

TEST_F(ProfileScreenTest, TheUserIdIsCopiedWithAShortConfirmation) {
    seedProfile();
    start();
    openFilled();
    // A known text goes in first, so an id left on the clipboard by something else cannot pass for
    // a copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(app->click("CopyUserIDButton"));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), uid);
    EXPECT_EQ(app->text("CopyUserIDButton"), "Copied");
    // Moves the app's clock instead of sleeping; by 2100 ms the button must have its usual label
    // back.
    app->clock().advance(std::chrono::milliseconds(2100));
    EXPECT_EQ(app->text("CopyUserIDButton"), "Copy");
    // The automation surface's operation copies the same.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    app->controller->CopyUserID();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), uid);
}

TEST_F(ProfileScreenTest, TheFirstOpeningShowsTheSettingsTutorialOnceAndSavesNothing) {
    seedProfile();
    // Set before start(). The other tests leave it alone and reach the panel at their first
    // opening.
    settingsInfoSeen = false;
    start();
    app->controller->openSettings();
    app->settle(30);
    EXPECT_FALSE(app->visible("SettingsPanel")) << "the tutorial comes instead of the screen";
    QQuickItem* tutorial = item("TutorialSettingsPanel");
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(tutorial->isVisible());
    // The tutorial counts as seen once it is shown, not when it is finished.
    EXPECT_EQ(app->prefs().getInt(PrefKey::SettingsInfoTutorial), 1);
    EXPECT_EQ(app->settings->tab(), "innerSettingsPanel");

    // The tutorial's own button leads on to the screen, and the profile is awaited only from here.
    ASSERT_TRUE(click(child(tutorial, "NextTutButton")));
    ASSERT_TRUE(app->waitFor([&] { return !profile().loading(); }, 8000));
    EXPECT_TRUE(app->visible("SettingsPanel"));
    EXPECT_EQ(app->text("SettingsTitleInputField"), "Rigger");
    // Were the still unfilled form saved on the way through the tutorial, the stored title would
    // be empty by now.
    EXPECT_EQ(read("/users/" + uid + "/title").dump(), "\"Rigger\"");
    ASSERT_TRUE(app->click("CloseSettingsButton"));

    // The next opening, and the next start on this device, go straight to the screen.
    app->controller->openSettings();
    EXPECT_TRUE(app->visible("SettingsPanel"));
    // Null means the tutorial item does not exist at all, which is stricter than being hidden.
    EXPECT_EQ(item("TutorialSettingsPanel"), nullptr);
}

}  // namespace
}  // namespace quorin::testing
