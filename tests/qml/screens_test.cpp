// The screens before the account service answers: the names of the layout, the first-run
// preferences and themes, the log, the popup, links, the terms toggle, the remember-me
// toggle, the form checks of sign-in and sign-up, and the refresh pass itself (its order,
// flags raised during a pass, a step that fails on malformed layout, teardown).
#include <gtest/gtest.h>

#include <functional>

#include <QColor>
#include <QMetaObject>
#include <QQuickItem>
#include <QTest>
#include <thread>

#include "app/appharness.h"
#include "app/debugcapture.h"
#include "src/app/app.h"
#include "src/core/applog.h"
#include "src/core/preferences.h"
#include "qml/startingservices.h"
#include "src/settings/themes.h"
#include "src/ui/themeimage.h"

namespace quorin {
namespace {

using testing::AppHarness;
using testing::DebugCapture;
using testing::StartingAuth;
using testing::StartingDatabase;

// The image of each themed element of the screens.
struct ThemedElement {
    std::string_view element;  // objectName on screen
    std::string_view image;    // the icon's drawing
};

// The size is written out, so a further row needs a larger number to compile, while a number above
// the row count would leave rows with empty names for the Gray test to look up. Several elements
// share one drawing: the two profile buttons use "round" and the nine window buttons use "square".
inline constexpr std::array<ThemedElement, 20> kThemedElements{{
    {"listButton", "list"},
    {"messageButton", "message"},
    {"refreshButton", "social"},
    {"questionButton", "question"},
    {"trophiesButton", "trophies"},
    {"jobsButton", "jobs"},
    {"recordButton", "record"},
    {"connectButton", "connect"},
    {"profileButton", "round"},
    {"profilePictureButton", "round"},
    {"outlinerButton", "square"},
    {"graphEditorButton", "square"},
    {"hypershadeButton", "square"},
    {"nodeEditorButton", "square"},
    {"dopeSheetButton", "square"},
    {"traxEditorButton", "square"},
    {"modelingToolkitButton", "square"},
    {"scriptEditorButton", "square"},
    {"renderSettingsButton", "square"},
    {"PrimesetCategoryButton", "rectangle"},  // the primeset button of the category column
}};

// The image a theme gives an icon, as the screens show it.
std::string themed(const char* theme, std::string_view icon) {
    // A string_view need not end in a null character, so the icon's name is built from its pointer
    // and length. The result goes through QUrl to text just as image() does, so both sides of a
    // comparison have the same form.
    return themeButtonImage(QString::fromLatin1(theme),
                            QString::fromLatin1(icon.data(), qsizetype(icon.size())))
        .toString()
        .toStdString();
}

// Googletest builds a new fixture for each test, so every test starts its own app on stub services
// that have not answered. A test drives the app through its controller, its settings or tap(),
// then reads the result from the items, the preferences or the log. The log is the exception to
// the fresh start: it belongs to the process and keeps the lines of earlier tests.
class ScreensTest : public ::testing::Test {
protected:
    // The order of these three members matters: app is built from db and auth, so they must be
    // constructed before it and destroyed after it.
    StartingDatabase db;
    StartingAuth auth;
    AppHarness app{db, auth};

    // A failed ASSERT here makes googletest skip the test's body, so no test runs on screens that
    // did not load.
    void SetUp() override { ASSERT_TRUE(app.load()); }

    // A tap in the middle of the named element, as a finger would.
    void tap(const QString& name) {
        // An ASSERT in a helper returns from the helper alone. The test that called tap() goes on
        // after the recorded failure, without the click.
        QQuickItem* i = app.item(name);
        ASSERT_NE(i, nullptr) << name.toStdString();
        ASSERT_TRUE(i->isVisible()) << name.toStdString() << " is not on screen";
        // The middle is taken in the item's own coordinates and then mapped to the scene, so
        // nested positions are accounted for. An item 41 by 20 at the scene's origin gives (20.5,
        // 10), which toPoint() rounds to (21, 10).
        const QPointF p = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
        QTest::mouseClick(app.window(), Qt::LeftButton, {}, p.toPoint());
    }
    // The name must be one the layout has, because the item found is used directly. The same holds
    // for image().
    QColor color(const QString& name) { return app.item(name)->property("color").value<QColor>(); }
    std::string image(const QString& name) {
        // A button without an image gives an empty URL and so an empty string, which the
        // unknown-theme test relies on.
        return app.item(name)->property("image").toUrl().toString().toStdString();
    }
    std::string lastLogLine() {
        AppLog& log = AppLog::instance();
        // Log lines are numbered from 1, so the line at count() is the newest one.
        return log.line(log.count());
    }
    // Runs the service's dependency check to its end on a thread of its own.
    void completeCheck(int status, std::string why = {}) {
        // Capturing by reference is sound because the thread is joined before status and why go
        // out of scope. After the join the callback has returned, but what it causes on the
        // screens may still be pending, so tests follow this with waitFor().
        std::thread t([&] { auth.completeCheck(status, why); });
        t.join();
    }
};

TEST_F(ScreensTest, EveryNamedElementOfTheLayoutExists) {
    const char* names[] = {
        "MainCanvas",
        "PanelSignIn",
        "PanelSignUp",
        "PanelSigned",
        "PanelPhoneSignIn",
        "PanelLoading",
        "LoadingPanel",
        "PanelPopup",
        "PopupTitle",
        "PopupMessage",
        "PanelLog",
        "txtLog",
        "PanelResetPassword",
        "ipfResetPassword",
        "PanelChangePassword",
        "ipfNewPassword",
        "ipfConfirmPassword",
        "txtSignInEmail",
        "ipfSignInPwd",
        "toggleRememberMe",
        "txtSignUpEmail",
        "ipfSignUpPwd",
        "txtSignUpUsername",
        "terms",
        "signUpButton",
        "SettingsPanel",
        "categoryScrollView",
        "scriptScrollView",
        "top10PlayerScrollView",
        "WarriorScrollView",
        "MessagesScrollView",
        "JobsScrollView",
        "canvas",
        "innerCanvas",
        "listButton",
        "messageButton",
        "refreshButton",
        "questionButton",
        "trophiesButton",
        "recordButton",
        "connectButton",
        "jobsButton",
        "profilePictureButton",
        "profileButton",
        "outlinerButton",
        "graphEditorButton",
        "hypershadeButton",
        "nodeEditorButton",
        "dopeSheetButton",
        "traxEditorButton",
        "modelingToolkitButton",
        "scriptEditorButton",
        "renderSettingsButton",
        "soundButton",
        "PrimesetCategoryButton",
        "CellSize",
        "innerSettingsPanel",
        "messagesPanel",
        "trophiesPanel",
        "jobsPanel",
        "socialPanel",
        "aboutPanel",
    };
    // Missing names are gathered rather than asserted one by one, so a single run reports them
    // all.
    std::vector<std::string> missing;
    for (const char* n : names)
        if (!app.item(QString::fromLatin1(n))) missing.push_back(n);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    // The camera is searched for as a plain QObject under the window, since item() gives visual
    // items.
    EXPECT_NE(app.window()->findChild<QObject*>(QStringLiteral("Main Camera")), nullptr);
    // The script area is a grid whose column count follows the slider.
    EXPECT_EQ(app.item("scriptScrollView")->property("columns").toInt(), 1);
}

TEST_F(ScreensTest, FirstRunWritesTheDefaultsAndShowsYellow) {
    Preferences& p = app.prefs();
    EXPECT_EQ(p.getString(PrefKey::currentTheme), "Yellow");
    EXPECT_EQ(p.getInt(PrefKey::currentSound), 1);
    EXPECT_EQ(p.getInt(PrefKey::columns), 1);
    EXPECT_EQ(p.getString(PrefKey::IP), "");
    EXPECT_EQ(p.getString(PrefKey::Port), "8888");
    // Both checks are needed: the flag must really be stored on first run, and its stored value
    // must be 0.
    for (auto key :
         {PrefKey::BasicTutorial, PrefKey::SettingsTutorial, PrefKey::SettingsInfoTutorial,
          PrefKey::MessagesTutorial, PrefKey::JobsTutorial, PrefKey::TrophiesTutorial,
          PrefKey::SocialTutorial, PrefKey::ProfileTutorial, PrefKey::ConnectTutorial}) {
        EXPECT_TRUE(p.hasKey(key)) << key;
        EXPECT_EQ(p.getInt(key), 0) << key;
    }
    // These keys must stay absent after a first start. The remember-me test depends on it, as it
    // expects no stored value after its first tap.
    for (auto key : {PrefKey::REMEMBER_ME, PrefKey::LOGGED, PrefKey::Email})
        EXPECT_FALSE(p.hasKey(key)) << key;
    EXPECT_EQ(color("canvas"), QColor(154, 153, 134, 255));
    EXPECT_EQ(color("innerCanvas"), QColor(154, 153, 134, 255));
    EXPECT_EQ(image("listButton"), themed("Yellow", "list"));
    EXPECT_EQ(app.item("CellSize")->property("value").toInt(), 1);
}

TEST_F(ScreensTest, GrayGivesBothBackgroundsAndEveryImageOfItsSet) {
    // The checks follow with no wait, so the stored name, both backgrounds and the images must all
    // have changed by the time updateColor() returns.
    app.settings->updateColor("Gray");
    EXPECT_EQ(app.prefs().getString(PrefKey::currentTheme), "Gray");
    EXPECT_EQ(color("canvas"), QColor(150, 150, 150, 255));
    EXPECT_EQ(color("innerCanvas"), QColor(150, 150, 150, 255));
    for (const ThemedElement& e : kThemedElements) {
        const QString name = QString::fromLatin1(e.element.data(), qsizetype(e.element.size()));
        EXPECT_EQ(image(name), themed("Gray", e.image)) << e.element;
    }
    // The category entries share one object name, so they are collected with findChildren()
    // instead of being listed in the table. Their number is not asserted here.
    for (QQuickItem* c :
         app.item("categoryScrollView")->findChildren<QQuickItem*>("NewCategoryTemplate"))
        EXPECT_EQ(c->property("image").toUrl().toString().toStdString(),
                  themed("Gray", "rectangle"));
}

TEST_F(ScreensTest, EveryThemeHasItsColourAndAllItsImages) {
    const char* images[] = {"list",   "message", "social", "question", "trophies", "search", "jobs",
                            "record", "connect", "round",  "square",   "rectangle"};
    // Going through kThemes means a theme added there is tested without a change here. It then
    // needs a background that reaches the canvas and a drawing for each of the twelve icons.
    for (const Theme& t : kThemes) {
        const QString theme = QString::fromLatin1(t.name.data(), qsizetype(t.name.size()));
        app.settings->updateColor(theme);
        EXPECT_EQ(color("canvas"), QColor(t.background.r, t.background.g, t.background.b, 255))
            << t.name;
        for (const char* i : images)
            EXPECT_FALSE(Settings::buttonImage(theme, QString::fromLatin1(i)).isEmpty())
                << t.name << "/" << i;
    }
    // These calls go beyond the loop: "read" is not in the list above, and an icon name that does
    // not exist must give an empty URL rather than some default drawing.
    EXPECT_FALSE(Settings::buttonImage("Green", "message").isEmpty());
    EXPECT_FALSE(Settings::buttonImage("Gray", "read").isEmpty());
    EXPECT_TRUE(Settings::buttonImage("Gray", "nothing").isEmpty());
}

// Each theme's image is the icon's one drawing in the theme's tones: the gradient of its
// disc, as the themes' own artwork had it, and nothing of the drawing's tone names is left.
TEST(ThemeImageTest, TheDrawingTakesTheThemesTones) {
    struct Case {
        const char* theme;
        const char* icon;
        const char* light;
        const char* dark;
    };
    for (const Case& c : {Case{"Yellow", "list", "#eeca5e", "#be9721"},
                          Case{"Blue", "list", "#6e9ae0", "#3362af"}}) {
        const QUrl url = themeButtonImage(c.theme, c.icon);
        // This has to be an ASSERT, because the next step decodes whatever follows the comma and
        // would make no sense on another kind of URL.
        ASSERT_TRUE(url.toString().startsWith("data:image/svg+xml;base64,")) << c.theme;
        // section(',', 1) takes everything after the first comma. Base64 text holds no comma of
        // its own, so that is the whole payload.
        const QString svg = QString::fromUtf8(QByteArray::fromBase64(
            url.toString().section(',', 1).toLatin1()));
        EXPECT_TRUE(svg.contains(QString("stop-color=\"%1\"").arg(c.light))) << c.theme;
        EXPECT_TRUE(svg.contains(QString("stop-color=\"%1\"").arg(c.dark))) << c.theme;
        EXPECT_FALSE(svg.contains("{accent")) << c.theme;
    }
    // A positive number moves each channel that share of the way to 255, a negative one towards 0.
    // With +0.5, 100 becomes 177.5 and rounds to 178 (b2), 200 becomes 228 (e4) and 0 becomes 128
    // (80). With -0.5 the channels halve to 50, 100 and 0, which is 326400. A name that merely
    // begins like a tone, such as {accentx}, is left as it stands.
    EXPECT_EQ(themedDrawing("a{accent+0.5}b{accent-0.5}c{accentx}", Rgba{100, 200, 0, 255}),
              "a#b2e480b#326400c{accentx}");
}

TEST_F(ScreensTest, UnknownThemeKeepsTheColoursAndLeavesButtonsWithoutImages) {
    // Blue is set first so that the colour kept afterwards can be told from the Yellow a first run
    // starts with.
    app.settings->updateColor("Blue");
    app.settings->updateColor("Teal");
    // The unknown name is stored all the same, while the canvas keeps Blue's colour and the button
    // loses its image.
    EXPECT_EQ(app.prefs().getString(PrefKey::currentTheme), "Teal");
    EXPECT_EQ(color("canvas"), QColor(134, 140, 154, 255));
    EXPECT_EQ(image("listButton"), "");
}

TEST_F(ScreensTest, BeforeTheServicesAnswerTheStartScreenStaysAndNothingIsLogged) {
    // The log is shared by the whole process, so the test compares with a count taken here instead
    // of expecting zero.
    const auto before = AppLog::instance().count();
    app.settle(150);
    EXPECT_EQ(AppLog::instance().count(), before);
    EXPECT_TRUE(app.visible("PanelSignIn"));
    EXPECT_FALSE(app.visible("PanelSignUp"));
}

TEST_F(ScreensTest, ServicesReadyWithNoUserShowsTheSignInScreenAndLogsTheStart) {
    // Leaving for the sign-up screen first gives the wait below a meaning: the sign-in panel shows
    // at start, so otherwise the condition would hold before the service had answered.
    app.controller->GotoSignUp();
    const auto before = AppLog::instance().count();
    completeCheck(0);
    ASSERT_TRUE(app.waitFor([&] { return app.visible("PanelSignIn"); }));
    EXPECT_GT(AppLog::instance().count(), before);
    // Each line begins with its own number, so with 7 lines in the log the last must read "7.
    // [AuthStateChanged] Auth State Changed".
    EXPECT_EQ(lastLogLine(), std::to_string(AppLog::instance().count()) +
                                 ". [AuthStateChanged] Auth State Changed");
    // The panel shows the process's log from this app's start on.
    ASSERT_TRUE(app.waitFor([&] {
        // The panel's text is compared as the tail of the log, since the full log may hold lines
        // from earlier tests. The check for emptiness is needed because every string ends with the
        // empty one, and the last condition makes sure the newest line has arrived.
        const std::string shown = app.text("txtLog").toStdString(), all = AppLog::instance().text();
        return !shown.empty() && all.ends_with(shown) && shown.ends_with(lastLogLine() + "\n");
    }));
}

TEST_F(ScreensTest, FailedDependencyCheckLogsItsStatusAndNothingElse) {
    completeCheck(3, "the data folder cannot be opened");
    ASSERT_TRUE(app.waitFor([&] {
        return lastLogLine().find("the data folder cannot be opened") != std::string::npos;
    }));
    // The count is taken once the failure's line is in, so any further line, such as a change of
    // auth state, would show up as a difference.
    const auto after = AppLog::instance().count();
    app.settle(100);
    EXPECT_EQ(AppLog::instance().count(), after);
}

TEST_F(ScreensTest, PopupAndLogPanelOpenAndClose) {
    app.controller->ShowPopup("Title one", "Message one");
    // A second popup replaces the first one's texts at once; it is not queued behind it.
    app.controller->ShowPopup("Error Message", "Second");
    EXPECT_TRUE(app.visible("PanelPopup"));
    EXPECT_EQ(app.text("PopupTitle"), "Error Message");
    EXPECT_EQ(app.text("PopupMessage"), "Second");
    app.controller->Log_Click();
    // Opening the log closes the popup too, without OK_Click().
    EXPECT_FALSE(app.visible("PanelPopup"));
    EXPECT_TRUE(app.visible("PanelLog"));
    app.controller->CloseLog_Click();
    EXPECT_FALSE(app.visible("PanelLog"));
    app.controller->ShowPopup("t", "m");
    app.controller->OK_Click();
    EXPECT_FALSE(app.visible("PanelPopup"));
    EXPECT_EQ(app.controller->prevAction(), 0);
}

// The panels the first screen does not show are not made at start; the one a controller opens
// is made then, shows at once and stays made when closed; a lookup by a name not made yet
// makes the rest, so tools and tests reach every name.
TEST_F(ScreensTest, HiddenPanelsAreMadeWhenFirstNeededAndReachableByName) {
    // The canvas exists from the start, so this lookup does not set off the making of the other
    // panels. The lambda below uses ScreenSystem::child() because app.item() would create the very
    // panels whose absence is being tested.
    QQuickItem* canvas = app.item(QStringLiteral("MainCanvas"));
    const auto made = [&](const char* name) {
        return ScreenSystem::child(canvas, QString::fromLatin1(name)) != nullptr;
    };
    for (const char* name : {"SettingsPanel", "PanelPopup", "PanelLog", "ConnectPanel",
                             "AddScriptPanel", "PanelSignUp", "NewJobPanel", "DuelPanel"})
        EXPECT_FALSE(made(name)) << name << " is made at start";
    EXPECT_TRUE(made("PanelSignIn")) << "the first screen's own panel is there";

    app.controller->ShowPopup("Title", "Message");
    ASSERT_TRUE(made("PanelPopup"));
    EXPECT_TRUE(ScreenSystem::child(canvas, QStringLiteral("PanelPopup"))->isVisible());
    EXPECT_FALSE(made("PanelLog")) << "only the panel needed is made";
    app.controller->OK_Click();
    EXPECT_TRUE(made("PanelPopup")) << "kept once made";

    // This name belongs to a panel not made yet, so looking it up makes all the rest, including
    // panels unrelated to it.
    ASSERT_NE(app.item(QStringLiteral("txtSignUpEmail")), nullptr);
    for (const char* name : {"SettingsPanel", "PanelLog", "ConnectPanel", "AddScriptPanel"})
        EXPECT_TRUE(made(name)) << name;
    // Being made must not mean being shown: panels created by a lookup stay hidden until a
    // controller opens them.
    EXPECT_FALSE(app.visible(QStringLiteral("SettingsPanel")));
    EXPECT_FALSE(app.visible(QStringLiteral("PanelSignUp")));
}

TEST_F(ScreensTest, LinksReachTheBrowserOnlyAsWebAddresses) {
    app.controller->openWebBrowser("https://example.com/reel");
    app.controller->openWebBrowser("javascript:alert('https://x')");
    app.controller->openWebBrowser("example.com");
    app.controller->openTermsAndConditions();
    const std::vector<std::string> expected = {"https://example.com/reel",
                                               "http://javascript:alert('https://x')",
                                               "http://example.com", AppConfig().termsUrl};
    // Comparing the whole list checks the order and the number of openings as well as the
    // addresses.
    EXPECT_EQ(app.browser.opened, expected);
}

TEST_F(ScreensTest, SignUpButtonWorksOnlyWhileTheTermsAreAccepted) {
    app.controller->GotoSignUp();
    app.settle();
    EXPECT_FALSE(app.item("signUpButton")->isEnabled());
    tap("terms");
    EXPECT_TRUE(app.item("terms")->property("checked").toBool());
    EXPECT_TRUE(app.item("signUpButton")->isEnabled());
    tap("terms");
    EXPECT_FALSE(app.item("signUpButton")->isEnabled());
    // This button is separate from the "terms" toggle. The list must hold exactly one address, so
    // the two taps on the toggle above opened nothing.
    tap("TermsButton");
    EXPECT_EQ(app.browser.opened, std::vector<std::string>{AppConfig().termsUrl});
}

// In the smallest window the sign-in card begins below the app's name and tagline, and the
// whole form is in sight, the link to sign up included.
TEST_F(ScreensTest, TheSignInCardLeavesTheTitleInSightInTheSmallestWindow) {
    QQuickWindow* w = app.window();
    ASSERT_LE(w->minimumWidth(), 340);
    // The window is shrunk to its own declared minimum, so the test follows that size if it
    // changes, within the bound of 340 checked above.
    w->resize(w->minimumWidth(), w->minimumHeight());
    app.settle(100);
    auto bottom = [this](const char* name) {
        QQuickItem* i = app.item(QString::fromLatin1(name));
        return i->mapToScene(QPointF(0, i->height())).y();
    };
    constexpr double kCardCurve = 18;  // the card's rounded top reaches this far into the band
    // The card overlaps the band by its curve, so the tagline must end above the band's bottom
    // less 18. With a band ending at 200, the tagline has to end before 182.
    EXPECT_LT(bottom("SignInTagline"), bottom("SignInBand") - kCardCurve);
    for (const char* name : {"SignInButton", "GotoSignUpButton", "ForgotPasswordButton"}) {
        QQuickItem* i = app.item(QString::fromLatin1(name));
        // Each button's rectangle is mapped to the scene, where it can be compared with the
        // window's size. At the right 8 units must stay free, while at the bottom touching the
        // edge is allowed.
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        EXPECT_LE(r.bottom(), w->height()) << name;
        EXPECT_LE(r.right(), w->width() - 8) << name;
    }
}

// Each quick button shows a drawing of the Maya window it opens (every one is in the
// resources and loads), under its name.
TEST_F(ScreensTest, EveryQuickButtonShowsTheDrawingOfItsWindow) {
    std::vector<QQuickItem*> icons;
    // The walk follows childItems(), the visual tree, because an item's visual parent can differ
    // from its QObject parent. It is a std::function so that the lambda can call itself by name.
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* at) {
        for (QQuickItem* c : at->childItems()) {
            if (c->objectName() == QLatin1String("QuickButtonIcon")) icons.push_back(c);
            visit(c);
        }
    };
    visit(app.item(QStringLiteral("canvas")));
    ASSERT_EQ(icons.size(), 9u);
    for (QQuickItem* i : icons) {
        // Image.status is 0 for Null, 1 for Ready, 2 for Loading and 3 for Error. The wait ends on
        // anything but Loading, so a drawing that fails to load gets to the next check, which
        // prints its source.
        ASSERT_TRUE(app.waitFor([i] { return i->property("status").toInt() != 2; }));  // Loading
        EXPECT_EQ(i->property("status").toInt(), 1) << i->property("source").toString().toStdString();
    }
}

TEST_F(ScreensTest, FirstChangeOfRememberMeIsNotStored) {
    // The toggle starts off, so the three taps turn it on, off and on. The first writes nothing,
    // the second stores 0 and the third stores 1.
    tap("toggleRememberMe");
    EXPECT_FALSE(app.prefs().hasKey(PrefKey::REMEMBER_ME));
    tap("toggleRememberMe");
    // The default of -1 tells a key that is absent from one stored as 0.
    EXPECT_EQ(app.prefs().getInt(PrefKey::REMEMBER_ME, -1), 0);
    tap("toggleRememberMe");
    EXPECT_EQ(app.prefs().getInt(PrefKey::REMEMBER_ME, -1), 1);
}

TEST_F(ScreensTest, EmptySignInAndSignUpFormsAreRefusedWithTheirTexts) {
    struct Case {
        const char* email;
        const char* pwd;
    };
    // The cases cover an empty email, a password of blanks and an email of blanks: text made of
    // spaces counts as missing.
    for (const Case& c : {Case{"", "secret"}, Case{"a@b.c", "   "}, Case{"  ", "secret"}}) {
        app.setText("txtSignInEmail", c.email);
        app.setText("ipfSignInPwd", c.pwd);
        // The popup of the previous round is closed first, so that seeing it below proves this
        // round's click opened it.
        app.controller->OK_Click();
        tap("SignInButton");
        EXPECT_EQ(lastLogLine(), std::to_string(AppLog::instance().count()) +
                                     ". [SignIn_Click] Email or Pwd is null");
        EXPECT_TRUE(app.visible("PanelPopup"));
        EXPECT_EQ(app.text("PopupTitle"), "Error Message");
        EXPECT_EQ(app.text("PopupMessage"), "Email or Password is null");
    }
    app.controller->OK_Click();
    app.controller->GotoSignUp();
    app.setText("txtSignUpEmail", "a@b.c");
    app.setText("ipfSignUpPwd", "secret");
    app.setText("txtSignUpUsername", " ");
    // The handler is called directly because the button is disabled while the terms are not
    // accepted. The form check must therefore hold without the button's help.
    app.controller->SignUp_Click();
    EXPECT_EQ(lastLogLine(), std::to_string(AppLog::instance().count()) +
                                 ". [SignUp_Click] Email or Pwd or Username is null");
    EXPECT_EQ(app.text("PopupMessage"), "Email or Pwd or Username is null");
    // The refusal comes before any request is started, so the loading panel must not be showing.
    EXPECT_FALSE(app.visible("PanelLoading"));
}

TEST_F(ScreensTest, SignedInRefreshesAskedTogetherRunOnceOnTheInterfaceThread) {
    app.settle();  // the start-up refresh has run
    const std::shared_ptr<Session> session = app.controller->session();
    // The counter has already moved during start-up, so the test works with differences. If it
    // stands at 1 here, it must still be 1 after the three requests, 2 once they have been handled
    // together and 3 after the later one.
    const int before = session->signedInRefreshes();
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) session->requestSignedInRefresh();
    });
    worker.join();
    // This thread has handled no events since the requests were made, so a higher count here would
    // mean the refresh had run on the worker.
    EXPECT_EQ(session->signedInRefreshes(), before) << "it runs on the interface thread";
    app.settle();
    EXPECT_EQ(session->signedInRefreshes(), before + 1);
    session->requestSignedInRefresh();
    app.settle();
    EXPECT_EQ(session->signedInRefreshes(), before + 2) << "a later request runs again";
}

TEST_F(ScreensTest, AfterTeardownLateCompletionsDrawNothing) {
    app.settle();
    const QString shown = app.text("txtLog");
    // Holding the shared pointer keeps the session alive past teardown, as a late completion
    // holding one would.
    auto session = app.controller->session();
    app.controller->teardown();
    const int refreshes = session->signedInRefreshes();
    bool posted = false;
    // The three calls cover the ways a late completion can reach the screens: a log line, a
    // refresh request and a function posted to the interface thread. The checks below expect each
    // to have no effect there.
    std::thread late([&] {
        session->writeLog("Late", "a completion after teardown");
        session->requestSignedInRefresh();
        session->link.post([&] { posted = true; });
    });
    // The join comes before settle(), so all three calls have been made by the time events are
    // handled and the results are read.
    late.join();
    app.settle(100);
    EXPECT_EQ(session->signedInRefreshes(), refreshes);
    EXPECT_FALSE(posted);
    EXPECT_EQ(app.text("txtLog"), shown);
}

// A session is remembered by its token: a password an earlier version kept in the clear goes.
TEST_F(ScreensTest, PlainPasswordOfAnEarlierVersionIsDeleted) {
    // The running app is closed before its preferences file is edited, so that two owners do not
    // work on the same file.
    app.close();
    {
        // The block ends the life of this object before the second app opens the file.
        DevicePreferences old(app.folder() + "/preferences.ini");
        old.setString(PrefKey::LegacyPwd, "old-plain-secret");
        ASSERT_TRUE(old.save().ok());
    }
    // The second app gets an auth stub of its own, because the stub keeps the pending check of the
    // app it served. The database stub holds no state and can be shared.
    StartingAuth auth2;
    AppHarness again(db, auth2, app.folder());
    ASSERT_TRUE(again.load());
    EXPECT_FALSE(again.prefs().hasKey(PrefKey::LegacyPwd));
    // The old password must not be moved into the credential store either.
    EXPECT_EQ(again.credentials().read("Pwd"), std::nullopt);
    // The file's raw bytes are searched because a missing key alone does not show that the text
    // has left the disk.
    QFile ini(app.folder() + "/preferences.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("old-plain-secret"));
}

TEST_F(ScreensTest, SecondStartKeepsTheStoredThemeAndFlags) {
    app.settings->updateColor("Blue");
    app.prefs().setInt(PrefKey::MessagesTutorial, 1);
    app.prefs().setInt(PrefKey::columns, 3);
    // The changes are saved explicitly and the save is asserted, so a failure to write shows here
    // and not as a wrong value after the restart.
    ASSERT_TRUE(app.prefs().save().ok());
    app.close();
    StartingAuth auth2;
    AppHarness again(db, auth2, app.folder());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.prefs().getString(PrefKey::currentTheme), "Blue");
    EXPECT_EQ(again.prefs().getInt(PrefKey::MessagesTutorial), 1);
    // The fixture's color() helper reads the first app, which is closed by now, so the second one
    // is queried directly.
    EXPECT_EQ(again.item("canvas")->property("color").value<QColor>(), QColor(134, 140, 154, 255));
    // The stored column count must also reach the slider, which stands at 1 on a first run.
    EXPECT_EQ(again.item("CellSize")->property("value").toInt(), 3);
}


}  // namespace
}  // namespace quorin
