// Scripts put into the library from inside the app, on the real screens offscreen: a new
// script typed into the add-script panel, a .py or .mel file imported (and the files refused),
// the code of an own script edited and renamed; the search field and the keys over the
// script list; the empty list's note and the marked category; the named delete confirmation;
// Escape; and the starter sets of a fresh embedded store with the welcome tour skipped.
#include <QDropEvent>
#include <filesystem>
#include <QFile>
#include <QMimeData>
#include <QQuickItem>
#include <QTest>

#include "library/libraryfixture.h"
#include "maya_app/mayapeer.h"
#include "src/app/app.h"
#include "src/maya/client.h"
#include "src/maya/mayalink.h"
#include "src/shell/authcontroller.h"

namespace quorin {
namespace {

using testing::kPlaceholderCategory;
using testing::LibraryFixture;

class LibraryAuthoringTest : public LibraryFixture {
protected:
    // Own "Animation" (Blink, Nudge) and "Empty"; the default copy's "Animation" (Curvenudge).
    void seedLibrary() {
        const std::string mine = "/scripts/" + uid + "/smallData/";
        seed(mine + "Animation", kPlaceholderCategory);
        seed(mine + "Empty", kPlaceholderCategory);
        write({{mine + "Animation/Nudge",
                Value::parse(R"({"type":"python","user":"custom","description":"Nudges keys",
                                 "icon":"","public":true,"clicks":4,"publicClicks":1,"tags":"t"})")},
               {mine + "Animation/Blink", Value{{"user", "custom"}, {"clicks", 0}}},
               {"/scripts/" + uid + "/largeData/Animation/Nudge",
                Value::parse(R"({"command":"import nudge","type":"python"})")},
               {"/scripts/" + uid + "/largeData/Animation/Blink",
                Value::parse(R"({"command":"blink;","type":"mel"})")}});
        seed("/scripts/" + uid + "/smallDefault/Animation",
             R"({"Curvenudge":{"user":"locked","description":"Curves"}})");
    }
    // The add-script panel while it shows a draft; null when there is none.
    QQuickItem* panel() { return draftPanel(*app); }
    std::string user(const char* field) { return read("users/" + uid + "/" + field).dump(); }
    std::string panelError(QQuickItem* p) {
        QQuickItem* e = child(p, "ScriptErrorText");
        return e->isVisible() ? e->property("text").toString().toStdString() : "";
    }
    QString fileIn(const char* name, const QByteArray& bytes) {
        const QString path = QString::fromStdString((dir.path() / name).string());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    std::string popupMessage() {
        return app->visible("PanelPopup") ? app->text("PopupMessage").toStdString() : "";
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(app->window(), Qt::Key(k), m);
        frames();
    }
};

// The tests that store scripts run on the embedded store and on a real quorin-server (its
// rules see every write).
class LibraryStoringTest : public LibraryAuthoringTest, public ::testing::WithParamInterface<bool> {
protected:
    LibraryStoringTest() { overRest = GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Backends, LibraryStoringTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

TEST_P(LibraryStoringTest, ANewScriptIsTypedAndStoredAsOneFromMaya) {
    seedLibrary();
    start();
    list("Animation");
    click(item("NewScriptMenuButton"));
    QQuickItem* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(p->property("editing").toBool());
    EXPECT_EQ(child(p, "Dropdown")->property("model").toStringList(),
              (QStringList{"Animation", "Empty"}));
    EXPECT_EQ(child(p, "Dropdown")->property("currentText").toString(), "Animation");

    child(p, "nameText")->setProperty("text", "Hello");
    // The code box numbers its lines; in Python Tab indents with four spaces, in MEL it is a tab.
    QQuickItem* code = child(p, "ScriptCodeText");
    code->setProperty("text", "def f():\n");
    code->setProperty("cursorPosition", 9);
    code->forceActiveFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(code->property("text").toString(), "def f():\n    ");
    EXPECT_EQ(child(p, "ScriptCodeLineNumbers")->childItems().size() - 1, 2);  // and its Repeater
    child(p, "LanguageChoice")->setProperty("currentIndex", 1);
    code->setProperty("text", "");
    key(Qt::Key_Tab);
    EXPECT_EQ(code->property("text").toString(), "\t");
    code->setProperty("text", "print \"héllo\";");
    child(p, "descriptionText")->setProperty("text", "Says hello");
    screenshot("library-new-script");
    click(child(p, "OkScriptButton"));
    const std::string small = "scripts/" + uid + "/smallData/Animation/Hello";
    ASSERT_TRUE(becomes(small + "/type", R"("mel")"));
    EXPECT_EQ(read(small + "/user").dump(), R"("custom")");
    EXPECT_EQ(read(small + "/description").dump(), R"("Says hello")");
    EXPECT_EQ(read(small + "/clicks").dump(), "0");
    EXPECT_EQ(read("scripts/" + uid + "/largeData/Animation/Hello").dump(),
              R"({"command":"print \"héllo\";","type":"mel"})");
    ASSERT_TRUE(app->waitFor([&] { return user("scripts") == "1"; }));
    EXPECT_EQ(panel(), nullptr);

    // Nothing is stored while the name or the code is missing, and the panel says which; the
    // note goes once the field is typed into.
    app->controller->openNewScriptPanel();
    p = panel();
    ASSERT_NE(p, nullptr);
    click(child(p, "OkScriptButton"));
    ASSERT_TRUE(app->waitFor([&] { return !panelError(p).empty(); }));
    EXPECT_EQ(panelError(p), "Give the script a name.");
    child(p, "nameText")->setProperty("text", "Empty one");
    EXPECT_EQ(panelError(p), "");
    click(child(p, "OkScriptButton"));
    ASSERT_TRUE(app->waitFor([&] { return panelError(p) == "The script has no code."; }));
    app->settle(200);
    EXPECT_EQ(read("scripts/" + uid + "/smallData/Animation/Empty one").dump(), "null");
}

// Run on the add-script panel sends the code as it stands to Maya, after the runs started
// before it, and stores and counts nothing: no script, no run, click or score.
TEST_F(LibraryAuthoringTest, RunTriesTheDraftsCodeInMayaUnsavedAndUncounted) {
    seedLibrary();
    start();
    testing::MayaPeer peer;
    MayaLink& maya = *app->app()->maya();
    maya.setAddress(QStringLiteral("127.0.0.1"));
    maya.setPort(QString::number(peer.port()));
    maya.connectToMaya();
    ASSERT_TRUE(app->waitFor([&] { return maya.client()->connected() && peer.socket; }));
    list("Animation");
    const auto count = [&](const char* field) {
        const std::string v = user(field);
        return v == "null" ? 0 : std::stoi(v);
    };
    const int score = count("score"), clicks = count("clicks");

    app->controller->openNewScriptPanel();
    QQuickItem* p = panel();
    ASSERT_NE(p, nullptr);
    QQuickItem* run = child(p, "RunDraftButton");
    EXPECT_FALSE(run->isEnabled()) << "no code yet";
    child(p, "nameText")->setProperty("text", "Hello");
    child(p, "ScriptCodeText")->setProperty("text", "print('hi')");
    ASSERT_TRUE(run->isEnabled());
    // A tap of a row just before: its read completes later, yet it reaches Maya first.
    maya.runLibraryScript(QStringLiteral("Nudge"), QStringLiteral("Animation"), QString());
    click(run);
    const QByteArray both = "python_velmoraScriptType_import nudge" + testing::kEnd +
                            "python_velmoraScriptType_print('hi')" + testing::kEnd;
    ASSERT_TRUE(app->waitFor([&] { return peer.received.size() >= both.size(); }, 5000));
    EXPECT_EQ(peer.received, both);
    EXPECT_EQ(maya.notice(), "Sent 'Hello' to Maya");
    EXPECT_TRUE(p->isVisible()) << "the panel stays open to go on editing";

    // The code as it stands now, in the language chosen now.
    peer.received.clear();
    child(p, "LanguageChoice")->setProperty("currentIndex", 1);
    child(p, "ScriptCodeText")->setProperty("text", "sphere;");
    click(run);
    const QByteArray mel = "mel_velmoraScriptType_sphere;" + testing::kEnd;
    ASSERT_TRUE(app->waitFor([&] { return peer.received.size() >= mel.size(); }, 5000));
    EXPECT_EQ(peer.received, mel);

    // The row's run counted once; the two tries nothing, and nothing was stored.
    const std::string nudge = "scripts/" + uid + "/smallData/Animation/Nudge/clicks";
    ASSERT_TRUE(becomes(nudge, "5"));
    ASSERT_TRUE(app->waitFor([&] { return count("clicks") == clicks + 1; }));
    app->settle(200);
    EXPECT_EQ(count("score"), score + 1);
    EXPECT_EQ(count("clicks"), clicks + 1);
    EXPECT_EQ(read(nudge).dump(), "5");
    EXPECT_EQ(read("scripts/" + uid + "/smallData/Animation/Hello").dump(), "null");
}

TEST_P(LibraryStoringTest, ImportTakesPyAndMelFilesAndRefusesWhatIsNoScript) {
    seedLibrary();
    start();
    list("Empty");
    struct Case {
        const char* file;
        QByteArray bytes;  // empty: no file is made
        std::string message;
    };
    QByteArray tooLarge(Library::kMaxScriptBytes + 1, 'x');
    const Case refused[] = {
        {"photo.py", QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe", 18),
         "photo.py is not a text file: a script must be UTF-8 text."},
        {"latin1.mel", QByteArray("print \"caf\xe9\";"),
         "latin1.mel is not a text file: a script must be UTF-8 text."},
        {"huge.py", tooLarge, "huge.py is 10.0 MB; a script can be at most 10 MB."},
        {"notes.txt", QByteArray("hello"),
         "notes.txt is not a Maya script: only .py and .mel files can be added."},
        {"blank.py", QByteArray(" \n\n"), "blank.py is empty."},
        {"missing.py", QByteArray(), "missing.py cannot be found."},
    };
    for (const Case& c : refused) {
        const QString path = c.bytes.isEmpty()
                                 ? QString::fromStdString((dir.path() / c.file).string())
                                 : fileIn(c.file, c.bytes);
        app->controller->importScriptFile(QUrl::fromLocalFile(path));
        EXPECT_EQ(popupMessage(), c.message) << c.file;
        EXPECT_EQ(panel(), nullptr) << c.file;
        app->controller->OK_Click();
    }

    // The menu's entry opens the import panel in Maya's scripts folder, or the home folder.
    ASSERT_TRUE(click(item("ImportScriptMenuButton")));
    QQuickItem* dialog = item("ImportFileDialog");
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->property("folder").toUrl(), library()->importFolder());
    QMetaObject::invokeMethod(dialog, "dismiss");
    EXPECT_FALSE(dialog->isVisible());
    // A good file: its name, its language, its text (a byte-order mark dropped).
    const QString melFile = fileIn("Tidy Up.mel", QByteArray("\xEF\xBB\xBF// tidy\ndelete -ch;\n"));
    app->controller->importScriptFile(QUrl::fromLocalFile(melFile));
    QQuickItem* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->property("title").toString(), "Imported script");
    EXPECT_EQ(child(p, "nameText")->property("text").toString(), "Tidy Up");
    EXPECT_EQ(child(p, "LanguageValue")->property("text").toString(), "mel");
    EXPECT_EQ(child(p, "ScriptValue")->property("text").toString(), "// tidy\ndelete -ch;\n");
    EXPECT_EQ(child(p, "Dropdown")->property("currentText").toString(), "Empty");
    screenshot("library-import-script");
    click(child(p, "OkScriptButton"));
    ASSERT_TRUE(becomes("scripts/" + uid + "/largeData/Empty/Tidy Up/command",
                        R"("// tidy\ndelete -ch;\n")"));
    EXPECT_EQ(read("scripts/" + uid + "/smallData/Empty/Tidy Up/type").dump(), R"("mel")");

    // A .py file dropped onto the window goes the same way, as python.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(fileIn("wave.py", "import maya.cmds as cmds\n"))});
    const QPoint at(app->window()->width() / 2, app->window()->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->window(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->window(), &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->window(), &dropped);
    frames();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(child(panel(), "nameText")->property("text").toString(), "wave");
    EXPECT_EQ(child(panel(), "LanguageValue")->property("text").toString(), "python");
    click(child(panel(), "CancelScriptButton"));
    app->settle(50);
    EXPECT_EQ(panel(), nullptr);
}

TEST_P(LibraryStoringTest, EditCodeChangesTheCodeAndRenamesKeepingTheRecord) {
    seedLibrary();
    start();
    list("Animation");
    click(child(row("Curvenudge"), "OptionsButton"));
    EXPECT_FALSE(item("ScriptEditCodeButton")->isEnabled());  // built-in code stays
    app->controller->closeScriptOptionsPanel();

    click(child(row("Nudge"), "OptionsButton"));
    ASSERT_TRUE(item("ScriptEditCodeButton")->isEnabled());
    click(item("ScriptEditCodeButton"));
    QQuickItem* p = panel();
    ASSERT_NE(p, nullptr);
    QQuickItem* ok = child(p, "OkScriptButton");
    ASSERT_TRUE(app->waitFor([&] { return ok->isEnabled(); }));
    EXPECT_EQ(child(p, "ScriptCodeText")->property("text").toString(), "import nudge");
    EXPECT_EQ(child(p, "descriptionText")->property("text").toString(), "Nudges keys");
    EXPECT_FALSE(child(p, "Dropdown")->isEnabled());
    EXPECT_TRUE(child(p, "ScriptPublicToggle")->property("checked").toBool());
    screenshot("library-edit-code");

    // A name taken in the category is refused on the panel.
    child(p, "nameText")->setProperty("text", "Blink");
    click(ok);
    EXPECT_EQ(panelError(p), "“Animation” already has a script named “Blink”.");

    child(p, "nameText")->setProperty("text", "Nudge Keys");
    child(p, "ScriptCodeText")->setProperty("text", "import nudge\nnudge.run()");
    click(ok);
    const std::string base = "scripts/" + uid + "/";
    ASSERT_TRUE(becomes(base + "smallData/Animation/Nudge", "null"));
    EXPECT_EQ(read(base + "largeData/Animation/Nudge").dump(), "null");
    EXPECT_EQ(read(base + "smallData/Animation/Nudge Keys").dump(),
              R"({"clicks":4,"description":"Nudges keys","icon":"","public":true,"publicClicks":1,)"
              R"("tags":"t","type":"python","user":"custom"})");
    EXPECT_EQ(read(base + "largeData/Animation/Nudge Keys").dump(),
              (Value{{"command", "import nudge\nnudge.run()"}, {"type", "python"}}.dump()));

    // Kept under its name: only the code and the language change.
    // (A reload after a save empties the caches until its reads arrive: list again until
    // the rows are back.)
    ASSERT_TRUE(app->waitFor([&] {
        click(categoryButton("Animation"));
        frames();
        return row("Blink") != nullptr;
    }));
    ASSERT_TRUE(click(child(row("Blink"), "OptionsButton")));
    click(item("ScriptEditCodeButton"));
    p = panel();
    ASSERT_TRUE(app->waitFor([&] { return child(p, "OkScriptButton")->isEnabled(); }));
    EXPECT_EQ(child(p, "LanguageValue")->property("text").toString(), "mel");
    child(p, "ScriptCodeText")->setProperty("text", "blink -twice;");
    click(child(p, "OkScriptButton"));
    ASSERT_TRUE(becomes(base + "largeData/Animation/Blink/command", R"("blink -twice;")"));
    EXPECT_EQ(read(base + "smallData/Animation/Blink/clicks").dump(), "0");
}

// Scripts sent from Maya while one is being edited: each is a draft of its own, shown one at a
// time in the order they came, so none overwrites the one on the panel; past the bound a
// script is refused with a word, and the ones kept stay.
TEST_F(LibraryAuthoringTest, ScriptsFromMayaWaitTheirTurnAndNoneOverwritesTheOneEdited) {
    seedLibrary();
    start();
    auto send = [this](const QString& name) {
        library()->receiveScript(name, QString::fromStdString(pngBase64()), "python",
                                 "print('" + name + "')", "Autodesk Maya", "from Maya");
    };
    send(QStringLiteral("First"));
    QQuickItem* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(child(p, "nameText")->property("text").toString(), "First");
    EXPECT_EQ(child(p, "ScriptIcon")->property("source").toUrl().scheme(), "image");
    EXPECT_EQ(child(p, "Dropdown")->property("currentText").toString(), "Animation");
    child(p, "nameText")->setProperty("text", "First, renamed");
    QQuickItem* dropdown = child(p, "Dropdown");
    dropdown->setProperty("currentIndex", 1);  // "Empty", chosen as a tap on it does
    QMetaObject::invokeMethod(dropdown, "activated", Q_ARG(int, 1));

    for (const char* name : {"Second", "Third"}) send(QString::fromLatin1(name));
    EXPECT_EQ(child(p, "nameText")->property("text").toString(), "First, renamed");
    EXPECT_EQ(library()->waitingDrafts(), 2);
    click(child(p, "OkScriptButton"));
    const std::string small = "scripts/" + uid + "/smallData/";
    ASSERT_TRUE(becomes(small + "Empty/First, renamed/description", R"("from Maya")"));
    EXPECT_EQ(read("scripts/" + uid + "/largeData/Empty/First, renamed/command").dump(),
              R"x("print('First')")x");
    ASSERT_TRUE(app->waitFor([&] {
        return panel() && child(panel(), "nameText")->property("text").toString() == "Second";
    }));
    click(child(panel(), "CancelScriptButton"));
    ASSERT_TRUE(app->waitFor([&] {
        return panel() && child(panel(), "nameText")->property("text").toString() == "Third";
    }));
    EXPECT_EQ(library()->waitingDrafts(), 0);

    // The bound: the panel's draft and those waiting make Library::kMaxDrafts.
    for (int i = 1; i < Library::kMaxDrafts; ++i) send(QStringLiteral("Queued %1").arg(i));
    EXPECT_EQ(library()->waitingDrafts(), Library::kMaxDrafts - 1);
    send(QStringLiteral("One too many"));
    EXPECT_EQ(library()->waitingDrafts(), Library::kMaxDrafts - 1);
    EXPECT_EQ(popupMessage(),
              "“One too many” was not kept: 21 scripts wait to be added already. Add or cancel "
              "those, then send it again.");
    EXPECT_EQ(child(panel(), "nameText")->property("text").toString(), "Third");
    app->settle(100);
    EXPECT_EQ(read(small + "Animation/Second").dump(), "null");
}

// The import panel lists a folder's sub-folders and Maya scripts with their dates; ticked
// files, or a whole folder, become drafts shown one after the other, and one popup says what
// was added and what was refused.
TEST_F(LibraryAuthoringTest, SeveralFilesOrAFolderAreImportedWithOneSummary) {
    seedLibrary();
    start();
    list("Empty");
    const std::filesystem::path folder = dir.path() / "scripts";
    std::filesystem::create_directories(folder / "old");
    auto file = [&](const char* name, const QByteArray& bytes) {
        QFile f(QString::fromStdString((folder / name).string()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    file("wave.py", "import maya.cmds\n");
    file("tidy.mel", "delete -ch;\n");
    file("broken.py", QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10));
    file("notes.txt", "not a script");

    ASSERT_TRUE(click(item("ImportScriptMenuButton")));
    QQuickItem* dialog = item("ImportFileDialog");
    dialog->setProperty("folder", QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    std::vector<QQuickItem*> entries;
    ASSERT_TRUE(app->waitFor([&] {
        entries = delegates("ImportFileList", "ImportEntry");
        return entries.size() == 4;
    }));
    // Folders first, then the scripts by name; the text file is not offered. Each entry's
    // details are one line of their own: its size (or "Folder") and its date.
    std::string names;
    for (QQuickItem* e : entries) {
        names += (names.empty() ? "" : ",") + e->property("fileName").toString().toStdString();
        QQuickItem* details = child(e, "ImportEntryDetails");
        EXPECT_EQ(details->property("lineCount").toInt(), 1);
        EXPECT_TRUE(details->property("text").toString().contains(
            QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).left(2)));
    }
    EXPECT_EQ(names, "old,broken.py,tidy.mel,wave.py");
    screenshot("library-import-dialog");
    auto entry = [&](const char* name) {
        for (QQuickItem* e : entries)
            if (e->property("fileName").toString() == QLatin1String(name)) return e;
        return static_cast<QQuickItem*>(nullptr);
    };
    click(entry("wave.py"));
    click(entry("tidy.mel"));
    click(entry("wave.py"));  // untick
    click(entry("wave.py"));
    EXPECT_EQ(dialog->property("ticked").toList().size(), 2);
    click(child(dialog, "ImportAddButton"));
    EXPECT_FALSE(dialog->isVisible());
    // Two drafts, the first shown, and one popup that names both.
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(library()->waitingDrafts(), 1);
    EXPECT_EQ(popupMessage(),
              "Added to review, one after the other (2): tidy, wave.");
    app->controller->OK_Click();
    library()->cancelDraft();
    library()->cancelDraft();
    ASSERT_EQ(panel(), nullptr);

    // The whole folder: its .py and .mel files, the broken one refused and said why.
    click(item("ImportScriptMenuButton"));
    dialog->setProperty("folder", QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    click(child(dialog, "ImportFolderButton"));
    EXPECT_EQ(library()->waitingDrafts(), 1);
    EXPECT_EQ(popupMessage(),
              "Added to review, one after the other (2): tidy, wave.\nRefused (1):\nbroken.py is not "
              "a text file: a script must be UTF-8 text.");

    // The panel opens in Maya's scripts folder when the home folder has one.
    EXPECT_EQ(Library::importFolderIn(QString::fromStdString(dir.path().string())),
              QString::fromStdString(dir.path().string()));
    std::filesystem::create_directories(dir.path() / "maya" / "scripts");
    EXPECT_EQ(Library::importFolderIn(QString::fromStdString(dir.path().string())),
              QString::fromStdString((dir.path() / "maya" / "scripts").string()));
}

TEST_F(LibraryAuthoringTest, SearchFindsScriptsAcrossTheLibraryAndTheKeysRunTheSelection) {
    seedLibrary();
    const std::string mine = "/scripts/" + uid + "/smallData/";
    seed(mine + "Rigging", kPlaceholderCategory);
    write({{mine + "Rigging/Wiggle",
            Value{{"user", "custom"}, {"description", "Adds a NUDGE layer"}, {"clicks", 2}}},
           {"/scripts/" + uid + "/largeData/Rigging/Wiggle",
            Value::parse(R"({"command":"import wiggle","type":"python"})")}});
    seed("/primeset/smallData/Nudgetool", R"({"user":"custom","description":"From the maker"})");
    start();
    list("Animation");
    EXPECT_EQ(rows(), "Blink,Nudge,Curvenudge");
    // The shown rows, where each lives, the selected one marked, as the list's model holds
    // them and as the rows on the screen mark them.
    auto shown = [this] {
        std::string s;
        ScriptListModel* m = library()->scriptList();
        for (int i = 0; i < m->rowCount(); ++i) {
            const QString name = m->data(m->index(i), ScriptListModel::Name).toString();
            const QString place = m->data(m->index(i), ScriptListModel::Place).toString();
            const bool selected = m->data(m->index(i), ScriptListModel::Selected).toBool();
            QQuickItem* r = row(name.toUtf8().constData());
            EXPECT_TRUE(r && r->property("selected").toBool() == selected) << name.toStdString();
            EXPECT_TRUE(r && child(r, "PlaceText")->property("text").toString() == place);
            s += (s.empty() ? "" : ",") + name.toStdString() + (place.isEmpty() ? "" : "@") +
                 place.toStdString() + (selected ? "*" : "");
        }
        return s;
    };
    // Ctrl+F reaches the field; typing searches every category, the default set and the
    // maker's set in any letter case: names first, then descriptions; the first is selected.
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(item("ScriptSearchField")->hasActiveFocus());
    for (char c : {'N', 'u', 'D'}) QTest::keyClick(app->window(), c);
    ASSERT_TRUE(app->waitFor([&] { return library()->scriptList()->rowCount() == 4; }));
    frames();
    EXPECT_EQ(shown(),
              "Nudge@Animation*,Curvenudge@Animation · default set,Nudgetool@Maker's set,"
              "Wiggle@Rigging");
    screenshot("library-search");
    key(Qt::Key_Down);
    EXPECT_EQ(shown(),
              "Nudge@Animation,Curvenudge@Animation · default set*,Nudgetool@Maker's set,"
              "Wiggle@Rigging");
    for (int i = 0; i < 4; ++i) key(Qt::Key_Down);  // stays on the last
    // Return runs the selected hit in its own category, though another one was listed.
    key(Qt::Key_Return);
    ASSERT_TRUE(becomes("scripts/" + uid + "/smallData/Rigging/Wiggle/clicks", "3"));
    EXPECT_EQ(read("scripts/" + uid + "/smallData/Animation/Nudge/clicks").dump(), "4");

    // Nothing found says so; picking a category ends the search and empties the field.
    app->setText("ScriptSearchField", "zz");
    frames();
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(item("ScriptListEmptyNote")->isVisible());
    EXPECT_EQ(app->text("ScriptListEmptyText"),
              "No script has “zz” in its name or its description.");
    list("Rigging");
    EXPECT_EQ(app->text("ScriptSearchField"), "");
    EXPECT_EQ(shown(), "Wiggle");
    // An emptied field lists again what was picked before the search.
    app->setText("ScriptSearchField", "blink");
    frames();
    EXPECT_EQ(shown(), "Blink@Animation*");
    app->setText("ScriptSearchField", "");
    frames();
    EXPECT_EQ(shown(), "Wiggle");
    EXPECT_FALSE(item("ScriptListEmptyNote")->isVisible());
}

TEST_F(LibraryAuthoringTest, AnEmptyCategorySaysSoAndThePickedCategoryIsMarked) {
    seedLibrary();
    start();
    EXPECT_TRUE(item("ScriptListEmptyNote")->isVisible());
    EXPECT_EQ(app->text("ScriptListEmptyText"), "Pick a category to list its scripts");
    auto marked = [this] {
        std::string s = item("PrimesetCategoryButton")->property("selected").toBool() ? "Primeset" : "";
        for (QQuickItem* b : delegates("categoryScrollView", "NewCategoryTemplate"))
            if (b->property("selected").toBool())
                s += child(b, "Text")->property("text").toString().toStdString();
        return s;
    };
    EXPECT_EQ(marked(), "");
    list("Empty");
    EXPECT_TRUE(item("ScriptListEmptyNote")->isVisible());
    EXPECT_EQ(app->text("ScriptListEmptyText"),
              "“Empty” has no scripts yet. Add one with + › New script, or send one from Maya.");
    EXPECT_EQ(marked(), "Empty");
    screenshot("library-empty-category");
    list("Animation");
    EXPECT_FALSE(item("ScriptListEmptyNote")->isVisible());
    EXPECT_EQ(marked(), "Animation");
    click(item("PrimesetCategoryButton"));
    ASSERT_TRUE(app->waitFor([&] { return marked() == "Primeset"; }));
    EXPECT_EQ(app->text("ScriptListEmptyText"), "The maker's set has no scripts yet.");

    // At the default width the Maya-window row is wider than the screen: an arrow at its edge
    // says so and scrolls it.
    QQuickItem* more = item("QuickButtonsMoreRight");
    ASSERT_TRUE(more->isVisible());
    EXPECT_FALSE(item("QuickButtonsMoreLeft")->isVisible());
    click(more);
    app->settle(400);
    EXPECT_TRUE(item("QuickButtonsMoreLeft")->isVisible());
}

TEST_F(LibraryAuthoringTest, TheDeleteConfirmationNamesItAndEscapeClosesTheTopmostDialog) {
    seedLibrary();
    start();
    list("Animation");
    click(child(row("Nudge"), "OptionsButton"));
    click(item("ScriptDeleteButton"));
    EXPECT_EQ(child(item("ScriptDeletePanel"), "ScriptDeleteTitle")->property("text").toString(),
              "Delete “Nudge”?");
    EXPECT_EQ(child(item("ScriptDeletePanel"), "ScriptDeleteNote")->property("text").toString(),
              "The script “Nudge” is removed from the category “Animation” for good.");
    // A popup over the confirmation goes first, then the confirmation; nothing is deleted.
    app->controller->ShowPopup(QStringLiteral("Note"), QStringLiteral("On top"));
    item("PanelPopup")->setZ(1001);
    key(Qt::Key_Escape);
    EXPECT_FALSE(app->visible("PanelPopup"));
    EXPECT_TRUE(item("ScriptDeletePanel")->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(item("ScriptDeletePanel")->isVisible());
    EXPECT_NE(read("scripts/" + uid + "/smallData/Animation/Nudge").dump(), "null");

    // The add-script panel and the library menu close the same way.
    app->controller->openNewScriptPanel();
    ASSERT_NE(panel(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_EQ(panel(), nullptr);
    click(item("LibraryMenuButton"));
    EXPECT_TRUE(item("LibraryMenu")->isVisible());
    key(Qt::Key_Escape);
    EXPECT_FALSE(item("LibraryMenu")->isVisible());
    app->controller->openConnectPanel();
    ASSERT_TRUE(app->visible("ConnectPanel"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(app->visible("ConnectPanel"));
    app->controller->ForgotPassword_Click();
    ASSERT_TRUE(app->visible("PanelResetPassword"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(app->visible("PanelResetPassword"));
}

}  // namespace

// A fresh embedded store, as the app opens it in a new data folder: the first account finds the
// starter sets in its library, and the welcome tour can be skipped.
TEST(FreshEmbeddedStoreTest, TheFirstAccountFindsTheStarterSetsAndSkipsTheTour) {
    testing::AppHarness app;
    ASSERT_TRUE(app.load());
    ASSERT_TRUE(app.waitForFirstSignInCheck());
    app.controller->GotoSignUp();
    app.setText("txtSignUpEmail", "new@example.com");
    app.setText("ipfSignUpPwd", "secret-123");
    app.setText("txtSignUpUsername", "Newcomer");
    app.item("terms")->setProperty("checked", true);
    app.controller->agreeTerms();
    app.controller->SignUp_Click();
    ASSERT_TRUE(app.waitFor([&] { return app.item("TutorialPanel") != nullptr; }, 20000));

    // The tour's pages all fit above its page dots.
    QQuickItem* tour = app.item("TutorialPanel");
    QQuickItem* next = ScreenSystem::child(tour, QStringLiteral("NextTutButton"));
    for (int page = 1; page <= 7; ++page) {
        QQuickItem* text = ScreenSystem::child(tour, QStringLiteral("Tut%1").arg(page));
        const double bottom = text->mapToItem(next, QPointF(0, text->implicitHeight())).y();
        EXPECT_LT(bottom, -16 - 8) << "page " << page << " runs into the dots";
    }
    // From the sixth page, the longest, "Skip the tour" ends it.
    for (int page = 1; page < 6; ++page) QMetaObject::invokeMethod(next, "clicked");
    ASSERT_TRUE(ScreenSystem::child(tour, QStringLiteral("Tut6"))->isVisible());
    if (const QString folder = qEnvironmentVariable("QUORIN_SCREENSHOTS"); !folder.isEmpty()) {
        app.settle(300);
        app.window()->grabWindow().save(folder + "/welcome-tour.png");
    }
    ASSERT_TRUE(QMetaObject::invokeMethod(ScreenSystem::child(tour, "SkipTutButton"), "clicked"));
    app.settle(100);
    EXPECT_EQ(app.item("TutorialPanel"), nullptr);
    EXPECT_EQ(app.prefs().getInt(PrefKey::BasicTutorial), 8);

    // The settings screen is titled by its tab; the "?" button opens help, whose button shows
    // the tour again from its first page, and the tour ends as before.
    struct Tab {
        const char* button;
        const char* title;
    };
    QMetaObject::invokeMethod(app.item("questionButton"), "clicked");
    EXPECT_EQ(app.text("SettingsTitle"), "Help");
    for (const Tab& t : {Tab{"TrophiesTabButton", "Leaderboard"}, Tab{"JobsTabButton", "Jobs"},
                         Tab{"SocialTabButton", "Social"}, Tab{"MessagesTabButton", "Inbox"},
                         Tab{"AboutTabButton", "Help"}}) {
        QMetaObject::invokeMethod(app.item(QString::fromLatin1(t.button)), "clicked");
        EXPECT_EQ(app.text("SettingsTitle"), t.title) << t.button;
    }
    QMetaObject::invokeMethod(app.item("ReplayTourButton"), "clicked");
    ASSERT_TRUE(app.waitFor([&] { return app.item("TutorialPanel") != nullptr; }));
    EXPECT_TRUE(ScreenSystem::child(app.item("TutorialPanel"), QStringLiteral("Tut1"))->isVisible());
    EXPECT_FALSE(app.visible("SettingsPanel"));
    QMetaObject::invokeMethod(
        ScreenSystem::child(app.item("TutorialPanel"), QStringLiteral("SkipTutButton")), "clicked");
    app.settle(100);
    EXPECT_EQ(app.item("TutorialPanel"), nullptr);

    // The default set's copy lists under "Default", icons decoded; the maker's set under its
    // button.
    Library* library = app.app()->library();
    auto rows = [&] {
        std::string s;
        int icons = 0;
        ScriptListModel* m = library->scriptList();
        for (int i = 0; i < m->rowCount(); ++i) {
            s += (s.empty() ? "" : ",") +
                 m->data(m->index(i), ScriptListModel::Name).toString().toStdString();
            icons += m->data(m->index(i), ScriptListModel::Icon).toUrl().scheme() ==
                     QLatin1String("image");
        }
        return std::to_string(icons) + " icons: " + s;
    };
    ASSERT_TRUE(app.waitFor([&] {
        if (!library->categoryNames().contains(QStringLiteral("Default"))) return false;
        library->getScripts(QStringLiteral("Default"));  // as its button does
        return true;
    }));
    ASSERT_TRUE(app.waitFor([&] { return rows().rfind("12 icons: ", 0) == 0; }));
    if (const QString folder = qEnvironmentVariable("QUORIN_SCREENSHOTS"); !folder.isEmpty()) {
        app.settle(300);
        app.window()->grabWindow().save(folder + "/library-starter-set.png");
    }
    EXPECT_EQ(rows(),
              "12 icons: Centre Pivot,Count Polygons,Delete History,Freeze Transformations,"
              "Isolate Selection,Locator At Selection,Rename Selection,Reset Transforms,"
              "Select By Type,Soften Normals,Toggle Local Axes,Toggle Wireframe On Shaded");
    QMetaObject::invokeMethod(app.item("PrimesetCategoryButton"), "clicked");
    ASSERT_TRUE(app.waitFor([&] { return rows().find("Jitter Keys") != std::string::npos; }));
    EXPECT_EQ(rows().substr(0, 24), "12 icons: Align To Last,");
}

}  // namespace quorin
