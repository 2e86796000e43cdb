// The script library on the real screens over the embedded backend: the browser's lists,
// saving and replacing scripts, names the store refuses, categories, deleting and moving,
// the menus and details, the built-in sets and the script count.
#include <QQuickItem>
#include <cmath>
#include <cstdio>
#include <QTest>

#include "app/recordingdatabase.h"
#include "app/zoomgestures.h"
#include "library/libraryfixture.h"
#include "src/shell/authcontroller.h"
#include "src/ui/themeimage.h"

namespace quorin {
namespace {

using testing::AppHarness;
using testing::kPlaceholderCategory;
using testing::LibraryFixture;

class LibraryScreenTest : public LibraryFixture {
protected:
    // Own categories "Animation" (placeholder, two scripts) and "Empty" (placeholder only);
    // the default copy holds "Animation" and "Modeling".
    void seedLibrary() {
        const std::string mine = "/scripts/" + uid + "/smallData/";
        seed(mine + "Animation", kPlaceholderCategory);
        write(
            {{mine + "Animation/Nudge",
              Value::parse(
                  R"({"type":"python","user":"custom","description":"Nudges keys","icon":"image.png",
                                 "documentation":"","video":"","public":true,"clicks":4,"publicClicks":1,"tags":"t","keywords":"k"})")},
             {mine + "Animation/Blink",
              Value{{"user", "custom"}, {"icon", pngBase64()}, {"public", false}}},
             {"/scripts/" + uid + "/largeData/Animation/Nudge",
              Value::parse(R"({"command":"import nudge","type":"python"})")},
             {"/scripts/" + uid + "/largeData/Animation/Blink",
              Value::parse(R"({"command":"import blink","type":"python"})")}});
        seed(mine + "Empty", kPlaceholderCategory);
        const std::string copy = "/scripts/" + uid + "/smallDefault/";
        seed(
            copy + "Animation",
            R"({"Curvenudge":{"user":"locked","description":"Curves","documentation":"","video":""}})");
        seed(
            copy + "Modeling",
            R"({"Bevel":{"user":"locked","documentation":"https://docs.example/bevel","video":""}})");
    }
    // A script from Maya in the add-script panel, `category` chosen.
    QQuickItem* addScriptPanel(const QString& name, const QString& command,
                               const QString& category) {
        QQuickItem* panel = scriptFromMaya(*app, name, command, category, QStringLiteral("first"));
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    // OK of the add-script panel.
    bool ok() {
        QQuickItem* panel = draftPanel(*app);
        return panel && click(child(panel, "OkScriptButton"));
    }
    std::string user(const char* field) { return read("users/" + uid + "/" + field).dump(); }
};

TEST_F(LibraryScreenTest, BrowserListsBothHalvesOnceAndSkipsThePlaceholder) {
    seedLibrary();
    start();
    EXPECT_EQ(categories(), "Animation,Empty,Modeling");
    const QStringList names{"Animation", "Empty", "Modeling"};
    EXPECT_EQ(item("deleteCategoryName")->property("model").toStringList(), names);
    EXPECT_EQ(item("moveScriptDropdown")->property("model").toStringList(), names);
    EXPECT_EQ(child(categoryButton("Modeling"), "Text")->property("text").toString(), "Modeling");
    EXPECT_EQ(categoryButton("Animation")->property("image").toUrl(),
              themeButtonImage("Yellow", "rectangle"));
    EXPECT_EQ(rows(), "");  // nothing listed before a category is chosen

    // The user's scripts first, then the default copy's; "image.png" keeps the template image.
    list("Animation");
    EXPECT_EQ(rows(), "Blink+icon,Nudge,Curvenudge");
    screenshot("library-full");
    EXPECT_TRUE(categoryButton("Animation")->property("selected").toBool());
    EXPECT_FALSE(categoryButton("Modeling")->property("selected").toBool());

    list("Empty");
    EXPECT_EQ(rows(), "");
    EXPECT_TRUE(item("ScriptListEmptyNote")->isVisible());
    EXPECT_EQ(app->text("ScriptListEmptyText"),
              "“Empty” has no scripts yet. Add one with + › New script, or send one from Maya.");

    list("Modeling");
    EXPECT_EQ(rows(), "Bevel");
    app->controller->getScripts(QString());  // none: cleared
    EXPECT_EQ(rows(), "");
    app->controller->getScripts(QStringLiteral(""));
    EXPECT_TRUE(app->controller->library().shared().scriptTable.take()->empty());
    EXPECT_EQ(rows(), "");
}

// The first read of the library answers late: nothing is drawn before both halves have
// arrived, and the library is drawn whole once they have, however long that took.
TEST_F(LibraryScreenTest, ASlowFirstReadIsDrawnWhenItArrives) {
    seedLibrary();
    testing::RecordingDatabase slow(*db);
    slow.holdReadsOf("scripts/" + uid + "/smallData");
    app = std::make_unique<AppHarness>(slow, *auth);
    app->prefs().setInt("BasicTutorial", 1);
    app->prefs().save();
    ASSERT_TRUE(app->load());
    QObject::connect(library(), &Library::categoriesDrawn, [this] { ++categoryDraws; });
    ASSERT_TRUE(app->waitFor([&] { return slow.heldReads() >= 1; }, 8000));
    frames();
    EXPECT_EQ(categoryDraws, 0) << "nothing is drawn while a half is still on its way";

    slow.releaseHeldReads();
    ASSERT_TRUE(app->waitFor([&] { return categoryDraws >= 1; }, 8000));
    EXPECT_EQ(categories(), "Animation,Empty,Modeling");
    EXPECT_FALSE(app->visible("LoadingPanel"));
    ASSERT_NE(categoryButton("Animation"), nullptr);
    list("Animation");
    EXPECT_EQ(rows(), "Blink+icon,Nudge,Curvenudge");
}

TEST_F(LibraryScreenTest, EmptyLibraryHasOnlyThePrimesetButton) {
    start();
    EXPECT_EQ(categories(), "");
    EXPECT_EQ(categoryButton("Animation"), nullptr);
    EXPECT_TRUE(item("deleteCategoryName")->property("model").toStringList().isEmpty());
    EXPECT_NE(item("PrimesetCategoryButton"), nullptr);
}

TEST_F(LibraryScreenTest, SaveThenReplaceKeepsCountersAndTags) {
    seedLibrary();
    start();
    addScriptPanel("Tool", "print 1", "Animation");
    ASSERT_TRUE(ok());
    const std::string small = "scripts/" + uid + "/smallData/Animation/Tool";
    ASSERT_TRUE(becomes(small + "/clicks", "0"));
    EXPECT_EQ(
        read(small).dump(),
        R"({"clicks":0,"description":"first","documentation":"","icon":"","keywords":"","public":false,)"
        R"("publicClicks":0,"software":"Autodesk Maya","tags":"","type":"python","user":"custom","video":""})");
    EXPECT_EQ(read("scripts/" + uid + "/largeData/Animation/Tool").dump(),
              R"({"command":"print 1","type":"python"})");
    EXPECT_EQ(library()->draft(), nullptr) << "the saved draft goes";
    ASSERT_TRUE(app->waitFor([&] { return user("scripts") == "1"; }));
    EXPECT_EQ(user("score"), "20");
    ASSERT_TRUE(nextDraw());

    write({{"/" + small + "/clicks", 7}, {"/" + small + "/tags", "rig"}});
    // The same name again: the confirmation comes; cancelling keeps the panel and writes nothing.
    QQuickItem* panel = addScriptPanel("Tool", "print 2", "Animation");
    child(panel, "descriptionText")->setProperty("text", "second");
    screenshot("library-add-script");
    ASSERT_TRUE(ok());
    ASSERT_TRUE(
        app->waitFor([&] { return item("ReplacePanel") && item("ReplacePanel")->isVisible(); }));
    EXPECT_TRUE(click(child(item("ReplacePanel"), "CancelConnectButton")));
    app->settle(100);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(read(small + "/description").dump(), R"("first")");

    ASSERT_TRUE(ok());
    ASSERT_TRUE(
        app->waitFor([&] { return item("ReplacePanel") && item("ReplacePanel")->isVisible(); }));
    EXPECT_TRUE(click(child(item("ReplacePanel"), "OkConnectButton")));
    ASSERT_TRUE(becomes(small + "/description", R"("second")"));
    EXPECT_EQ(read(small + "/clicks").dump(), "7");
    EXPECT_EQ(read(small + "/tags").dump(), R"("rig")");
    EXPECT_EQ(read("scripts/" + uid + "/largeData/Animation/Tool/command").dump(), R"("print 2")");
    ASSERT_TRUE(app->waitFor([&] { return user("scripts") == "2"; }));
    EXPECT_EQ(user("score"), "30");
}

TEST_F(LibraryScreenTest, NamesTheStoreRefusesAreNotWritten) {
    seedLibrary();
    start();
    addScriptPanel("Anim/Curve", "print 1", "Animation");
    ASSERT_TRUE(ok());
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelPopup"); }));
    EXPECT_EQ(app->text("PopupMessage"),
              "A script name cannot contain \"/\": the library keeps each name as one part of a "
              "path, where it has a meaning of its own. Please choose another name.");
    QQuickItem* panel = draftPanel(*app);
    ASSERT_NE(panel, nullptr) << "the panel stays open to rename";
    EXPECT_TRUE(click(child(panel, "CancelScriptButton")));
    EXPECT_EQ(library()->draft(), nullptr);

    app->controller->openAddCategoryPanel();
    app->setText("categoryName", "v1.2");
    EXPECT_TRUE(click(item("AddCategoryOkButton")));
    QQuickItem* error = child(item("addCategoryPanel"), "NameErrorText");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->property("text").toString().toStdString(),
              "A category name cannot contain \".\": the library keeps each name as one part of "
              "a path, where it has a meaning of its own. Please choose another name.");
    EXPECT_TRUE(item("addCategoryPanel")->isVisible());
    // The maker's set's names and an existing own category are refused, each with its reason.
    struct Refusal {
        const char* name;
        const char* why;
    };
    for (const Refusal& r :
         {Refusal{"Velmora", "“Velmora” is the name of the maker's set. Please choose another name."},
          Refusal{"primeset", "“primeset” is the name of the maker's set. Please choose another name."},
          Refusal{"Animation", "You have a category named “Animation” already. Please choose another name."}}) {
        app->setText("categoryName", r.name);
        click(item("AddCategoryOkButton"));
        EXPECT_EQ(error->property("text").toString().toStdString(), r.why);
        EXPECT_TRUE(item("addCategoryPanel")->isVisible());
    }
    app->settle(200);
    EXPECT_EQ(read("scripts/" + uid + "/smallData").size(), 2u);
    EXPECT_EQ(read("scripts/" + uid + "/smallData/Animation/Anim").dump(), "null");
    EXPECT_EQ(user("score"), "10");
}

// Only the user's own categories block a new name. "Modeling" is listed from the default copy, so
// creating it adds an own category with its placeholder, and the two share one button afterwards.
TEST_F(LibraryScreenTest, NewCategoryOfTheDefaultCopysNameBecomesOwn) {
    seedLibrary();
    start();
    app->controller->openAddCategoryPanel();
    app->setText("categoryName", "Modeling");
    EXPECT_TRUE(click(item("AddCategoryOkButton")));
    ASSERT_TRUE(
        becomes("scripts/" + uid + "/smallData/Modeling/TestScriptVelmora/user", R"("locked")"));
    EXPECT_FALSE(item("addCategoryPanel")->isVisible());
    // A new category raises the user's clicks from 0 to 1 and the score from 10 to 20.
    ASSERT_TRUE(app->waitFor([&] { return user("clicks") == "1" && user("score") == "20"; }));
    ASSERT_TRUE(nextDraw());
    EXPECT_EQ(categories(), "Animation,Empty,Modeling");
}

// The recount takes the entries of each own category less one for its placeholder: A gives 3 - 1 =
// 2 and B gives 1 - 1 = 0, so 2 is stored. It is stored as text and the score stays as it was.
TEST_F(LibraryScreenTest, RecountAndRaiseFollowTheCounterRule) {
    const std::string mine = "/scripts/" + uid + "/smallData/";
    seed(
        mine + "A",
        R"({"TestScriptVelmora":{"user":"locked"},"s1":{"user":"custom"},"s2":{"user":"custom"}})");
    seed(mine + "B", kPlaceholderCategory);
    start();
    app->controller->updateUserScriptNumber();
    ASSERT_TRUE(app->waitFor([&] { return user("scripts") == R"("2")"; }));
    // The count stored as text goes on as its value plus one.
    app->controller->increaseScriptNumber();
    ASSERT_TRUE(app->waitFor([&] { return user("scripts") == "3"; }));
    // Just the one raise added 10 to the starting score of 10; the recount before it added
    // nothing.
    EXPECT_EQ(user("score"), "20");
    // A score that is no integer leaves both alone.
    write({{"/users/" + uid + "/score", "lots"}});
    app->controller->increaseScriptNumber();
    // Nothing is expected to change, so there is no value to wait for; the pause leaves time for a
    // wrong write to land.
    app->settle(300);
    EXPECT_EQ(user("scripts"), "3");
}

// The target exists only in the default copy, so the move has to create the own category. Own
// scripts can be moved; the deletion test shows the button disabled for a built-in one.
TEST_F(LibraryScreenTest, MoveIntoACategoryOfTheDefaultCopy) {
    seedLibrary();
    start();
    list("Animation");
    EXPECT_TRUE(click(child(row("Nudge"), "OptionsButton")));
    EXPECT_TRUE(item("ScriptOptionsPanel")->isVisible());
    EXPECT_TRUE(item("ScriptMoveButton")->isEnabled());
    EXPECT_TRUE(click(item("ScriptMoveButton")));
    EXPECT_TRUE(item("ScriptMovePanel")->isVisible());
    EXPECT_FALSE(item("ScriptOptionsPanel")->isVisible());
    QQuickItem* target = item("moveScriptDropdown");
    target->setProperty("currentIndex", 0);  // the same category: nothing happens
    // click() only reports that the signal could be sent, so it is true even when the handler
    // refuses. The panel staying open is the proof that nothing was moved.
    EXPECT_TRUE(click(item("OkMoveCategoryButton")));
    EXPECT_TRUE(item("ScriptMovePanel")->isVisible());
    target->setProperty("currentIndex", 2);  // "Modeling"
    EXPECT_TRUE(click(item("OkMoveCategoryButton")));
    EXPECT_FALSE(item("ScriptMovePanel")->isVisible());

    const std::string base = "scripts/" + uid + "/";
    // The source is the thing to wait for, because the copies must be complete before it is
    // removed; the reads after this line rely on that order.
    ASSERT_TRUE(becomes(base + "smallData/Animation/Nudge", "null", 6000));
    EXPECT_EQ(read(base + "largeData/Animation/Nudge").dump(), "null");
    // The new own category has no placeholder; the moved record is whole.
    EXPECT_EQ(
        read(base + "smallData/Modeling").dump(),
        R"({"Nudge":{"clicks":4,"description":"Nudges keys","documentation":"","icon":"image.png",)"
        R"("keywords":"k","public":true,"publicClicks":1,"tags":"t","type":"python","user":"custom","video":""}})");
    EXPECT_EQ(read(base + "largeData/Modeling/Nudge/command").dump(), R"("import nudge")");
    // The built-in script under the same category name must not be touched by a move into the own
    // tree.
    EXPECT_EQ(read(base + "smallDefault/Modeling/Bevel/user").dump(), R"("locked")");
    // Own scripts left: Blink and Nudge; the category without placeholder counts one lower.
    ASSERT_TRUE(app->waitFor([&] { return user("scripts") == R"("1")"; }));
}

// "Half" has no command in largeData. Removing the source after copying just one half would lose
// data, so the move has to stop before the removal.
TEST_F(LibraryScreenTest, MoveWhoseSourceCannotBeReadRemovesNothing) {
    seedLibrary();
    // Only the small half exists: its copy is written, the source stays.
    seed("/scripts/" + uid + "/smallData/Animation/Half", R"({"user":"custom"})");
    start();
    list("Animation");
    item("moveScriptDropdown")->setProperty("currentIndex", 1);  // "Empty"
    // Called without the menu, so the source category is the one listed last and the target is the
    // dropdown's current entry.
    app->controller->moveScript(QStringLiteral("Half"));
    app->settle(1600);
    const std::string base = "scripts/" + uid + "/";
    EXPECT_EQ(read(base + "smallData/Animation/Half").dump(), R"({"user":"custom"})");
    EXPECT_EQ(read(base + "smallData/Empty/Half").dump(), R"({"user":"custom"})");
    EXPECT_EQ(read(base + "largeData/Empty/Half").dump(), "null");
}

TEST_F(LibraryScreenTest, DeletingACategoryRemovesAllFourHalves) {
    seedLibrary();
    // seedLibrary() leaves largeDefault empty; without this record the check of the fourth half
    // would pass with nothing to remove.
    seed("/scripts/" + uid + "/largeDefault/Animation", R"({"Curvenudge":{"command":"import c"}})");
    start();
    list("Animation");
    item("deleteCategoryName")->setProperty("currentIndex", 0);
    app->controller->openDeleteCategoryPanel();
    EXPECT_TRUE(click(item("DeleteCategoryOkButton")));
    // The rows go at once, before the removals are confirmed; the category buttons wait for the
    // reload.
    EXPECT_EQ(rows(), "");
    EXPECT_FALSE(item("deleteCategoryPanel")->isVisible());
    const std::string base = "scripts/" + uid + "/";
    for (const char* half : {"smallData", "largeData", "smallDefault", "largeDefault"})
        EXPECT_TRUE(becomes(base + half + "/Animation", "null")) << half;
    ASSERT_TRUE(nextDraw());
    EXPECT_EQ(categories(), "Empty,Modeling");
    // Only "Empty" is left among the own categories, with its placeholder alone: 1 - 1 = 0.
    ASSERT_TRUE(app->waitFor([&] { return user("scripts") == R"("0")"; }));
}

TEST_F(LibraryScreenTest, DeletingAScriptFromItsMenu) {
    seedLibrary();
    start();
    list("Animation");
    click(child(row("Curvenudge"), "OptionsButton"));
    EXPECT_FALSE(item("ScriptMoveButton")->isEnabled());  // built-in: delete only
    EXPECT_TRUE(item("ScriptDeleteButton")->isEnabled());
    click(item("ScriptDeleteButton"));
    EXPECT_TRUE(item("ScriptDeletePanel")->isVisible());
    click(item("OkDeleteScriptButton"));
    // Curvenudge was the only entry there, and a node without children no longer exists, so the
    // whole category reads "null". It stays listed through the user's own "Animation".
    EXPECT_TRUE(becomes("scripts/" + uid + "/smallDefault/Animation", "null"));
    EXPECT_FALSE(item("ScriptDeletePanel")->isVisible());
    ASSERT_TRUE(nextDraw());
    list("Animation");
    EXPECT_EQ(rows(), "Blink+icon,Nudge");
}

TEST_F(LibraryScreenTest, DetailsOfOwnAndBuiltInScripts) {
    seedLibrary();
    start();
    list("Modeling");
    // Built-in: read-only, links as buttons, a missing link cannot be pressed, nothing stored.
    click(child(row("Bevel"), "OptionsButton"));
    click(item("ScriptDescriptionButton"));
    EXPECT_TRUE(item("ScriptDescriptionPanel")->isVisible());
    EXPECT_TRUE(item("ScriptViewDocumentationButton")->isEnabled());
    EXPECT_FALSE(item("ScriptWatchDemoButton")->isEnabled());
    EXPECT_FALSE(item("ScriptDocumentationText")->isVisible());
    EXPECT_FALSE(item("ScriptDescriptionToggle")->isEnabled());
    click(item("ScriptViewDocumentationButton"));
    // The harness's browser records the addresses it is asked to open, so the link can be checked
    // without leaving the test.
    EXPECT_EQ(app->browser.opened, std::vector<std::string>{"https://docs.example/bevel"});
    app->setText("ScriptDescriptionText", "typed");
    click(item("ScriptDescriptionSaveButton"));
    EXPECT_FALSE(item("ScriptDescriptionPanel")->isVisible());
    // Saving a built-in script's details still redraws the library. Waiting for that puts the read
    // below after the save has run its course.
    ASSERT_TRUE(nextDraw());
    EXPECT_EQ(read("scripts/" + uid + "/smallDefault/Modeling/Bevel/description").dump(), "null");

    // Own: editable, the stored "public" arrives in the toggle, exactly four fields saved.
    list("Animation");
    const Value before = read("scripts/" + uid + "/smallData/Animation/Nudge");
    // Clears the toggle first, so that when it turns on below the value must have come from
    // Nudge's stored record and not from an earlier state.
    item("ScriptDescriptionToggle")->setProperty("checked", false);
    click(child(row("Nudge"), "OptionsButton"));
    click(item("ScriptDescriptionButton"));
    EXPECT_TRUE(item("ScriptDocumentationText")->isVisible());
    EXPECT_FALSE(item("ScriptViewDocumentationButton")->isVisible());
    ASSERT_TRUE(app->waitFor(
        [&] { return item("ScriptDescriptionToggle")->property("checked").toBool(); }));
    EXPECT_EQ(app->text("ScriptDescriptionText"), "Nudges keys");
    screenshot("library-details");
    app->setText("ScriptDescriptionText", "Nudges keys gently");
    app->setText("ScriptDemoLinkText", "https://video.example/n");
    item("ScriptDescriptionToggle")->setProperty("checked", false);
    click(item("ScriptDescriptionSaveButton"));
    const std::string path = "scripts/" + uid + "/smallData/Animation/Nudge";
    ASSERT_TRUE(becomes(path + "/video", R"("https://video.example/n")"));
    // Starts from the record as it was before the save, so the comparison also proves that clicks,
    // tags, keywords and the icon survived.
    Value expected = before;
    expected["description"] = "Nudges keys gently";
    expected["video"] = "https://video.example/n";
    expected["public"] = false;
    EXPECT_EQ(read(path).dump(), expected.dump());
}

TEST_F(LibraryScreenTest, PrimesetListAndItsPublicMenu) {
    seedLibrary();
    seed(
        "/primeset/smallData/Jolter",
        R"({"user":"custom","description":"Add random noise to your animation curves.","clicks":12,"documentation":"","video":"https://video.example/j"})");
    start();
    list("Animation");
    click(item("PrimesetCategoryButton"));
    ASSERT_TRUE(app->waitFor([&] { return rows() == "Jolter"; }));
    click(child(row("Jolter"), "OptionsButton"));
    QQuickItem* menu = item("ScriptPublicOptionsPanel");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    click(child(menu, "VelmoraDescriptionButton"));
    app->settle(50);
    QQuickItem* panel = item("ScriptPublicDescriptionPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(child(panel, "ScriptDescriptionPublicClicksText")->property("text").toString(), "12");
    EXPECT_EQ(child(child(panel, "AddCategoryTitle"), "Text")->property("text").toString(),
              "Jolter");
    EXPECT_EQ(child(panel, "DescriptionPublicText")->property("text").toString(),
              "Add random noise to your animation curves.");
    click(child(panel, "OkScriptDescriptionButton"));
    app->settle(50);
    EXPECT_FALSE(item("ScriptPublicDescriptionPanel")->isVisible());

    // Its video plays in the demo-reel player; closing it takes the backdrop down.
    click(child(row("Jolter"), "OptionsButton"));
    click(child(item("ScriptPublicOptionsPanel"), "VelmoraScriptVideoButton"));
    EXPECT_TRUE(item("VideoDemoPanel")->isVisible());
    QQuickItem* player = item("VideoPlayerTemplate");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->property("address").toString(), "https://video.example/j");
    EXPECT_TRUE(player->property("playing").toBool());
    click(child(player, "CloseDemoButton"));
    EXPECT_FALSE(item("VideoDemoPanel")->isVisible());
    app->controller->openProfileDemoReelPanel(QString());
    EXPECT_FALSE(item("VideoDemoPanel")->isVisible());

    list("Animation");
    EXPECT_EQ(rows(), "Blink+icon,Nudge,Curvenudge");
}

TEST_F(LibraryScreenTest, AnnouncedToolAndRestoredDefaults) {
    seedLibrary();
    seed("/defaultScripts/smallData/Animation/Curvenudge",
         R"({"user":"locked","description":"Curves"})");
    seed("/defaultScripts/largeData/Animation/Curvenudge",
         R"({"command":"import curves","type":"python"})");
    seed("/defaultScripts/smallData/Rigging/Bind", R"({"user":"locked"})");
    seed("/defaultScripts/largeData/Rigging/Bind", R"({"command":"import bind","type":"python"})");
    seed("/scripts/" + uid + "/smallDefault/Animation/Old", R"({"user":"locked"})");
    start();
    const std::string base = "scripts/" + uid + "/";
    write({{"/" + base + "smallDefault/Animation/Curvenudge", nullptr}});
    app->controller->downloadNewTool(QStringLiteral("Animation/Curvenudge"));
    EXPECT_TRUE(app->visible("LoadingPanel"));  // reloads at once
    ASSERT_TRUE(becomes(base + "largeDefault/Animation/Curvenudge/command", R"("import curves")"));
    EXPECT_EQ(read(base + "smallDefault/Animation/Curvenudge/description").dump(), R"("Curves")");
    EXPECT_EQ(read(base + "smallDefault/Rigging").dump(), "null");  // only the one tool
    // A tool the set does not hold, or a text naming none, adds nothing.
    app->controller->downloadNewTool(QStringLiteral("Animation/Missing"));
    app->controller->downloadNewTool(QStringLiteral("Animation"));
    app->settle(200);
    EXPECT_EQ(read(base + "smallDefault/Animation/Missing").dump(), "null");

    // Restoring asks first: Cancel copies nothing, Restore copies the set.
    click(item("RefreshDefaultScriptsButton"));
    ASSERT_TRUE(item("RestoreDefaultsPanel")->isVisible());
    click(item("RestoreDefaultsCancelButton"));
    app->settle(200);
    EXPECT_FALSE(item("RestoreDefaultsPanel")->isVisible());
    EXPECT_EQ(read(base + "largeDefault/Rigging").dump(), "null");
    click(item("RefreshDefaultScriptsButton"));
    click(item("RestoreDefaultsOkButton"));
    EXPECT_FALSE(item("RestoreDefaultsPanel")->isVisible());
    ASSERT_TRUE(becomes(base + "largeDefault/Rigging/Bind/command", R"("import bind")"));
    EXPECT_EQ(read(base + "smallDefault/Animation/Old/user").dump(), R"("locked")");  // stays
}

// A category just made is the one listed; the delete panel starts on the listed category; a
// starter script's code is shown in a draft that saves it into an own category.
TEST_F(LibraryScreenTest, ANewCategoryIsListedAndStarterScriptsAreCopiedIntoOwnOnes) {
    seedLibrary();
    seed("/scripts/" + uid + "/largeDefault/Modeling/Bevel",
         R"({"command":"import bevel","type":"python"})");
    start();
    list("Modeling");
    app->controller->openAddCategoryPanel();
    app->setText("categoryName", "Tools");
    click(item("AddCategoryOkButton"));
    ASSERT_TRUE(app->waitFor([&] { return categories() == "Animation,Empty,Tools,Modeling"; }));
    frames();
    EXPECT_TRUE(categoryButton("Tools")->property("selected").toBool());
    EXPECT_FALSE(categoryButton("Modeling")->property("selected").toBool());
    app->controller->openDeleteCategoryPanel();
    frames();
    EXPECT_EQ(item("deleteCategoryName")->property("currentText").toString(), "Tools");
    library()->closeDeleteCategoryPanel();

    // A tap while the library reloads reaches its category.
    library()->refreshCategories();
    ASSERT_TRUE(app->visible("LoadingPanel"));
    QQuickItem* modeling = categoryButton("Modeling");
    QTest::mouseClick(app->window(), Qt::LeftButton, {},
                      modeling->mapToScene(QPointF(modeling->width() / 2, modeling->height() / 2))
                          .toPoint());
    frames();
    EXPECT_EQ(rows(), "Bevel");
    ASSERT_TRUE(app->waitFor([&] { return !library()->loading(); }));
    EXPECT_EQ(rows(), "Bevel");
    click(child(row("Bevel"), "OptionsButton"));
    QQuickItem* copy = item("ScriptCopyButton");
    ASSERT_TRUE(copy && copy->isVisible());
    click(copy);
    ASSERT_TRUE(app->waitFor([&] { return library()->draft() && library()->draft()->ready(); }));
    QQuickItem* panel = draftPanel(*app);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(library()->draft()->command(), "import bevel");
    QQuickItem* dropdown = child(panel, "Dropdown");
    EXPECT_EQ(dropdown->property("model").toStringList(), (QStringList{"Animation", "Empty", "Tools"}));
    const int tools = 2;
    dropdown->setProperty("currentIndex", tools);
    QMetaObject::invokeMethod(dropdown, "activated", Q_ARG(int, tools));
    ASSERT_TRUE(click(child(panel, "OkScriptButton")));
    ASSERT_TRUE(becomes("scripts/" + uid + "/largeData/Tools/Bevel/command", R"("import bevel")"));
    EXPECT_EQ(read("scripts/" + uid + "/smallData/Tools/Bevel/user").dump(), R"("custom")");
}

// A script put on the quick row from its menu stays there for this account (not another's),
// and a tap on it runs it as its row does; a long press takes it off.
TEST_F(LibraryScreenTest, OwnScriptsOnTheQuickRowRunAndStay) {
    seedLibrary();
    start();
    list("Animation");
    click(child(row("Nudge"), "OptionsButton"));
    click(item("ScriptQuickRowButton"));
    list("Modeling");
    click(child(row("Bevel"), "OptionsButton"));
    click(item("ScriptQuickRowButton"));
    click(child(row("Bevel"), "OptionsButton"));
    click(item("ScriptQuickRowButton"));  // once only
    auto quick = [this] {
        std::string s;
        for (QQuickItem* b : delegates("MainCanvas", "QuickScriptButton"))
            s += (s.empty() ? "" : ",") + b->property("caption").toString().toStdString();
        return s;
    };
    frames();
    EXPECT_EQ(quick(), "Nudge,Bevel");
    list("Empty");  // the row runs a script of any category
    click(delegates("MainCanvas", "QuickScriptButton").front());
    ASSERT_TRUE(becomes("scripts/" + uid + "/smallData/Animation/Nudge/clicks", "5"));

    // Kept for this account on this device; another account's row is its own.
    EXPECT_EQ(app->prefs().getString("quickScripts/" + uid),
              R"([{"category":"Animation","name":"Nudge","user":"custom"},)"
              R"({"category":"Modeling","name":"Bevel","user":"locked"}])");
    QMetaObject::invokeMethod(delegates("MainCanvas", "QuickScriptButton").front(), "pressAndHold");
    frames();
    EXPECT_EQ(quick(), "Bevel");
    app->prefs().setString("quickScripts/someone-else", R"([{"category":"X","name":"Theirs"}])");
    EXPECT_EQ(library()->quickScripts().size(), 1);
}

TEST_F(LibraryScreenTest, ColumnSliderSetsAndStoresTheColumns) {
    seedLibrary();
    start();
    app->window()->resize(1000, 860);
    list("Animation");
    QQuickItem* slider = item("CellSize");
    slider->setProperty("value", 3);
    ASSERT_TRUE(QMetaObject::invokeMethod(slider, "moved"));  // as a drag ends
    EXPECT_EQ(item("scriptScrollView")->property("columns").toInt(), 3);
    EXPECT_EQ(app->prefs().getInt(PrefKey::columns), 3);
    frames();
    EXPECT_EQ(row("Blink")->y(), row("Curvenudge")->y());  // one row of three
}

// The slider's count is the most the grid shows: a window too narrow for rows of that many
// columns shows fewer, each wide enough for its name, and says how many fit.
TEST_F(LibraryScreenTest, TheGridShowsTheColumnsItsWidthHolds) {
    const std::string mine = "/scripts/" + uid + "/smallData/Rigging/";
    seed("/scripts/" + uid + "/smallData/Rigging", kPlaceholderCategory);
    for (const char* name : {"Create_Joint_Chain_From_Selection", "Mirror_Skin_Weights",
                             "Reset_Bind_Pose", "Zero_Out_Controls"})
        write({{mine + name, Value{{"user", "custom"}}}});
    start();
    library()->setColumns(4);
    list("Rigging");
    QQuickItem* grid = item("scriptScrollView");
    struct Case {
        int windowWidth;
        int columns;
    };
    for (const Case& c : {Case{340, 1}, Case{420, 1}, Case{600, 2}, Case{800, 3}, Case{1100, 4}}) {
        app->window()->resize(c.windowWidth, 860);
        frames();
        SCOPED_TRACE(c.windowWidth);
        EXPECT_EQ(grid->property("columns").toInt(), c.columns);
        EXPECT_EQ(item("ColumnsFitNote")->isVisible(), c.columns < 4);
        // Every row inside the grid, and a gap between neighbours.
        std::vector<QRectF> placed;
        for (QQuickItem* r : delegates("scriptScrollView", "NewScriptTemplate")) {
            EXPECT_GE(r->width(), Library::kMinRowWidth);
            const QRectF at = r->mapRectToItem(grid, QRectF(0, 0, r->width(), r->height()));
            EXPECT_GE(at.left(), -0.5);
            EXPECT_LE(at.right(), grid->width() + 0.5);
            for (const QRectF& other : placed)
                EXPECT_FALSE(at.adjusted(-4, -4, 4, 4).intersects(other)) << "rows touch";
            placed.push_back(at);
            // The name keeps at least a few letters' room and never runs past two lines.
            QQuickItem* name = child(r, "NameText");
            EXPECT_GE(name->width(), 60);
            EXPECT_LE(name->property("lineCount").toInt(), 2);
        }
        screenshot(("library-grid-" + std::to_string(c.windowWidth)).c_str());
    }
    // The long name is elided after two lines in one column of a narrow window.
    app->window()->resize(340, 860);
    frames();
    EXPECT_TRUE(child(row("Create_Joint_Chain_From_Selection"), "NameText")
                    ->property("truncated")
                    .toBool());
    EXPECT_EQ(app->prefs().getInt(PrefKey::columns), 4);  // the stored count stays
}

// A long grid zooms with Control and the wheel around the pointer (the row under it stays
// under it) and by two fingers, still makes only the rows in view, and scrolls as far as its
// rows at the new size reach; the wheel alone scrolls it.
TEST_F(LibraryScreenTest, TheGridZoomsAroundThePointerAndStillMakesOnlyTheRowsInView) {
    const std::string mine = "/scripts/" + uid + "/smallData/Long";
    seed(mine, kPlaceholderCategory);
    UpdateMap many;
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "S%03d", i);
        many.push_back({mine + "/" + name, Value{{"user", "custom"}}});
    }
    write(many);
    start();
    library()->setColumns(3);
    app->window()->resize(1100, 860);
    list("Long");
    QQuickItem* grid = item("scriptScrollView");
    QQuickItem* frame = item("scriptZoomFrame");
    QQuickItem* zoom = item("scriptZoom");
    ASSERT_TRUE(grid && frame && zoom);
    ASSERT_EQ(grid->property("count").toInt(), 600);
    ASSERT_EQ(grid->property("columns").toInt(), 3);
    QQuickWindow* w = app->window();
    auto contentY = [&] { return grid->property("contentY").toDouble(); };
    auto built = [&] { return int(delegates("scriptScrollView", "NewScriptTemplate").size()); };
    // The name of the row under `at` (window coordinates).
    auto rowUnder = [&](QPointF at) -> QString {
        for (QQuickItem* r : delegates("scriptScrollView", "NewScriptTemplate"))
            if (r->contains(r->mapFromScene(at))) return r->property("name").toString();
        return {};
    };
    const int builtAtOne = built();
    EXPECT_LT(builtAtOne, 120) << "only the rows in view and their margin";

    const QPoint pointer = frame->mapToScene(QPointF(frame->width() * 0.7, 300)).toPoint();
    testing::wheelAt(w, pointer, -5);
    ASSERT_TRUE(app->waitFor([&] { return contentY() > 0 && !grid->property("moving").toBool(); }));
    EXPECT_EQ(testing::zoomOf(zoom), 1) << "the wheel alone scrolls";
    frames();
    const QString pointed = rowUnder(pointer);
    ASSERT_FALSE(pointed.isEmpty());

    for (int notch = 0; notch < 10; ++notch) testing::wheelAt(w, pointer, 1, Qt::ControlModifier);
    const double wanted = std::pow(1.1, 10);
    EXPECT_NEAR(testing::zoomOf(zoom), wanted, 1e-9);
    ASSERT_TRUE(app->waitFor([&] { return testing::settledAt(zoom, wanted); }));
    frames();
    EXPECT_EQ(rowUnder(pointer), pointed) << "the row under the pointer stays under it";
    EXPECT_NEAR(grid->property("cellHeight").toDouble(), 72 * testing::scaleOf(zoom), 1e-6);
    EXPECT_NEAR(frame->property("contentWidth").toDouble(), frame->width() * testing::scaleOf(zoom), 1e-6);
    EXPECT_EQ(grid->property("columns").toInt(), 3) << "zoomed rows keep their columns";
    const int builtZoomedIn = built();
    EXPECT_LE(builtZoomedIn, builtAtOne);
    screenshot("library-grid-zoomed");

    // Scrolled to its end the grid shows its last row, 200 rows at the new size down.
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    frames();
    EXPECT_NEAR(grid->property("contentHeight").toDouble(), 200 * 72 * testing::scaleOf(zoom), 1);
    EXPECT_NE(row("S599"), nullptr);

    // Fingers brought together zoom out to the smallest zoom, and the rows in view are still
    // all that is made.
    QPointingDevice* touch = QTest::createTouchDevice();
    const QPoint mid = testing::centreOf(frame);
    testing::pinch(w, touch, mid, 600, 10);
    ASSERT_TRUE(app->waitFor([&] { return testing::zoomOf(zoom) == 0.1; }));
    QTest::touchEvent(w, touch).release(0, mid - QPoint(5, 0)).release(1, mid + QPoint(5, 0));
    ASSERT_TRUE(app->waitFor([&] { return testing::settledAt(zoom, 0.1); }));
    frames();
    const int builtZoomedOut = built();
    std::printf("rows made of 600: %d at zoom 1, %d at %.2f, %d at 0.1\n", builtAtOne,
                builtZoomedIn, wanted, builtZoomedOut);
    // Back inside its bounds: the small grid is scrolled no further than its end (the
    // view's rows start at its origin, which moves when their size changes).
    const double height = grid->property("contentHeight").toDouble();
    EXPECT_NEAR(height, 200 * 72 * testing::scaleOf(zoom), 1);
    auto scrolled = [&] { return contentY() - grid->property("originY").toDouble(); };
    EXPECT_TRUE(app->waitFor([&] {
        return scrolled() >= -0.5 && scrolled() <= std::max(0.0, height - grid->height()) + 0.5;
    })) << scrolled();
}

}  // namespace
}  // namespace quorin

namespace quorin::testing {
namespace {

// The app on the REST client and a real quorin-server: the reload that follows a save reads
// the category only after the save has reached the server, so the saved script is listed by
// that reload and not only by a later one.
class LibraryOverRestTest : public LibraryScreenTest {
protected:
    // The fixture's SetUp() picks the backend from this flag, so it has to be set in the
    // constructor; a test body would be too late.
    LibraryOverRestTest() { overRest = true; }
};

TEST_F(LibraryOverRestTest, ASavedScriptIsListedByTheReloadThatFollowsTheSave) {
    seedLibrary();
    start();
    list("Animation");
    EXPECT_EQ(rows(), "Blink+icon,Nudge,Curvenudge");
    for (const char* name : {"Tool", "Twist"}) {
        addScriptPanel(QString::fromLatin1(name), QStringLiteral("print 1"),
                       QStringLiteral("Animation"));
        ASSERT_TRUE(ok());
        ASSERT_TRUE(nextDraw()) << "the save reloads the library";
        frames();
        EXPECT_NE(rows().find(name), std::string::npos) << rows();
    }
    EXPECT_EQ(rows(), "Blink+icon,Nudge,Tool,Twist,Curvenudge");
}

}  // namespace
}  // namespace quorin::testing
