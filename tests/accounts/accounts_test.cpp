// The account screens on the embedded backend, driven as a user would: sign-up and the
// provisioning it writes, failed sign-ins, remember-me (the session and the e-mail, never the
// password), sign-out, the password actions and their popups, the basic tutorial,
// and completions that arrive after teardown.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>

#include "../core/memorycredentialstore.h"
#include "accounts/accountstore.h"
#include "app/appharness.h"
#include "app/recordingdatabase.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"
#include "src/core/applog.h"
#include "src/core/preferences.h"
#include "game/appearance.h"
#include "server/httpserver.h"

namespace quorin {
namespace {

using testing::AppHarness;
using testing::RecordingDatabase;

// The tests search the log and the app's files for this text, so it has to be one that nothing
// else there would contain. At 11 characters it also clears the minimum of 6 that the server
// demands.
constexpr const char* kPassword = "s3cret-Pass";

// Added to failed assertions, so that a wait that timed out shows what the app logged last.
std::string lastLines(std::uint64_t n) {
    AppLog& log = AppLog::instance();
    std::string out;
    // Log lines are numbered from 1 to count(). With 10 lines and n = 3 the loop starts at 8 and
    // gives 8, 9 and 10; with fewer lines than n it starts at 1. The comparison comes first
    // because the subtraction is unsigned and would wrap around.
    for (std::uint64_t i = log.count() >= n ? log.count() - n + 1 : 1; i <= log.count(); ++i)
        out += log.line(i) + "\n";
    return out;
}

// Every line written since `from` (a count()), without its number.
std::vector<std::string> linesSince(std::uint64_t from) {
    AppLog& log = AppLog::instance();
    std::vector<std::string> out;
    // `from` is the count taken before an action, so the first new line is from + 1. When nothing
    // was logged since, the loop does not run and the answer is empty.
    for (std::uint64_t i = from + 1; i <= log.count(); ++i) {
        const std::string l = log.line(i);
        // Cuts through the first ". ", so that "12. [SigninAsync] ..." becomes "[SigninAsync] ..."
        // and can be compared without knowing its number. This relies on the log putting that
        // separator after the number.
        out.push_back(l.substr(l.find(". ") + 2));
    }
    return out;
}

// Compares whole lines, not parts of them: a line with an extra detail at its end does not match.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A file that cannot be opened reads as empty text, just as an empty file does; callers that need
// the file to exist have to check that themselves.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Each test gets a new fixture and with it a new app. The helpers take the harness as a parameter
// because some tests run a second app on the same folder, or one that talks to a server. A failed
// ASSERT inside a helper ends the helper, not the test that called it.
class AccountsTest : public ::testing::Test {
protected:
    // Held by pointer so that a test can put an app with its own clock in its place.
    std::unique_ptr<AppHarness> app = std::make_unique<AppHarness>();

    // The first sign-in check has to be over before a test acts, or its late result could change
    // the screen under the test. A fresh folder holds no session, so the sign-in panel must be
    // what is left showing.
    void start(AppHarness& a) {
        ASSERT_TRUE(a.load());
        ASSERT_TRUE(a.waitForFirstSignInCheck());
        ASSERT_TRUE(a.visible("PanelSignIn"));
    }
    // Sends a real mouse click through the window, so an item lying on top would take it. Tests
    // that must not depend on what covers the screen call the controller or the harness's click()
    // instead.
    void tap(AppHarness& a, const QString& name) {
        QQuickItem* i = a.item(name);
        ASSERT_NE(i, nullptr) << name.toStdString();
        ASSERT_TRUE(i->isVisible()) << name.toStdString() << " is not on screen";
        // The centre is worked out in the item's own coordinates and then mapped to the scene,
        // since the item may be nested in moved parents. The click takes whole pixels, hence
        // toPoint().
        const QPointF p = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
        QTest::mouseClick(a.window(), Qt::LeftButton, {}, p.toPoint());
    }
    // Signs up through the sign-up screen and waits until the profile is stored.
    void signUp(AppHarness& a, const QString& email, const QString& username) {
        a.controller->GotoSignUp();
        a.setText("txtSignUpEmail", email);
        a.setText("ipfSignUpPwd", kPassword);
        a.setText("txtSignUpUsername", username);
        tap(a, "terms");
        tap(a, "signUpButton");
        // The stored login type and the screens are waited for one after the other, because one
        // may change before the other. A test that goes on after this helper can count on both.
        ASSERT_TRUE(a.waitFor([&] { return a.prefs().getInt(PrefKey::LOGGED) == LoginType::Email; }))
            << lastLines(5);
        ASSERT_TRUE(
            a.waitFor([&] { return !a.visible("PanelSignIn") && !a.visible("PanelSignUp"); }));
    }
    // Returns without waiting for the answer. The caller waits for what it expects, a popup or a
    // current user, and has to take its log count before calling this.
    void signIn(AppHarness& a, const QString& email, const QString& pwd) {
        a.setText("txtSignInEmail", email);
        a.setText("ipfSignInPwd", pwd);
        a.controller->SignIn_Click();
    }
    // A new tour stands on page 1: six presses turn to page 7 and the seventh closes it. settle()
    // then lets the closing finish before the test goes on.
    void closeTutorial(AppHarness& a) {
        for (int i = 0; i < 7; ++i) a.controller->nextBasicTutorial(a.item("TutorialPanel"));
        a.settle();
    }
};

// The database is wrapped in a recorder, so the test sees the exact update that the sign-up sends,
// and afterwards reads back what was stored. A field added to, removed from or moved within the
// provisioning has to be changed in the expected text as well.
TEST_F(AccountsTest, SignUpWritesTheWholeProvisioningMapAndCopiesTheDefaultSet) {
    const UpdateMap defaults = {{"/defaultScripts/smallData/Tools/Hello",
                                 Value::parse(R"({"type":"python","user":"locked","clicks":3})")},
                                {"/defaultScripts/largeData/Tools/Hello",
                                 Value::parse(R"j({"command":"print(1)","type":"python"})j")}};
    // Written before the sign-up, because the sign-up copies whatever default set exists at that
    // moment.
    ASSERT_TRUE(app->write(defaults).ok());
    RecordingDatabase recording(app->database());
    // The recorder has to be in place before the app loads, so that the app's writes go through it
    // from the start. It passes them on to the real database, which the reads at the end depend
    // on.
    app->useDatabase(recording);
    start(*app);
    signUp(*app, "ada@example.com", "  Ada L ");

    const std::optional<User> user = app->auth().currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->displayName, "  Ada L ") << "the display name is the user name as typed";
    // Three updates are waited for, but the first alone is compared in full; the copy of the
    // default set is checked further down by reading it back.
    ASSERT_TRUE(app->waitFor([&] { return recording.updates().size() >= 3; }));
    const UpdateMap sent = recording.updates().front();
    const std::string uid = user->uid;
    // The message key and the date are made during the sign-up, so they are taken out of the sent
    // update and put into the expected text.
    std::string key, date;
    for (const auto& [path, value] : sent) {
        // "/messages/" has 10 characters, then come the uid and a slash, so the key starts at 11 +
        // uid.size(). It is 20 characters long.
        if (path.starts_with("/messages/")) key = path.substr(11 + uid.size(), 20);
        if (path.ends_with("/joined/")) date = value.get<std::string>();
    }
    // Stops here if no message path was found: with an empty key the comparison below would fail
    // over its whole text and hide the cause.
    ASSERT_EQ(key.size(), 20u);
    EXPECT_FALSE(date.empty());

    // U, K, D and A stand for the uid, the message key, the date and the default appearance. The
    // string is raw, so \r\n in it is a backslash and a letter, just as the rendered JSON text
    // shows them. The order of the lines counts too, since the two texts are compared as a whole.
    std::string expected = R"(/users/U/email/ = "ada@example.com"
/users/U/score/ = 10
/users/U/country/ = ""
/users/U/phone/ = ""
/users/U/exp/ = 0
/users/U/distance/ = 0
/users/U/clicks/ = 0
/users/U/publicClicks/ = 0
/users/U/scripts/ = 0
/users/U/username/ = "  Ada L "
/users/U/usernameLower/ = "  ada l "
/users/U/video/ = ""
/users/U/company/ = ""
/users/U/title/ = ""
/users/U/linkedin/ = ""
/users/U/facebook/ = ""
/users/U/youtube/ = ""
/users/U/vimeo/ = ""
/users/U/twitter/ = ""
/users/U/public/ = 1
/users/U/description/ = ""
/users/U/wins/ = 0
/users/U/likes/ = 0
/users/U/loses/ = 0
/users/U/followers/ = 0
/users/U/joined/ = "D"
/users/U/following/Velmora_Default/ = "Velmora"
/avatars/U = A
/scripts/U/smallData/Default/TestScriptVelmora/type/ = "python"
/scripts/U/smallData/Default/TestScriptVelmora/user/ = "locked"
/scripts/U/smallData/Default/TestScriptVelmora/description/ = "This is the default script!"
/scripts/U/smallData/Default/TestScriptVelmora/icon/ = "image.png"
/scripts/U/smallData/Default/TestScriptVelmora/documentation/ = ""
/scripts/U/smallData/Default/TestScriptVelmora/video/ = ""
/scripts/U/smallData/Default/TestScriptVelmora/clicks/ = 0
/scripts/U/smallData/Default/TestScriptVelmora/publicClicks/ = 0
/scripts/U/smallData/Default/TestScriptVelmora/software/ = ""
/scripts/U/smallData/Default/TestScriptVelmora/tags/ = ""
/scripts/U/smallData/Default/TestScriptVelmora/keywords/ = ""
/scripts/U/smallData/Default/TestScriptVelmora/public/ = false
/scripts/U/largeData/Default/TestScriptVelmora/command/ = "import maya.cmds as cmds; cmds.ls(selection=True);"
/scripts/U/largeData/Default/TestScriptVelmora/type/ = "python"
/messages/U/K/subject/ = "Welcome to the Quorin!"
/messages/U/K/content/ = "Thanks for downloading the Quorin for Maya! \r\nThis is your private inbox, here you will receive the latest news and important information about tools when they are available. \r\nFor more information about how to use this Quorin please click the button above to visit our official website!"
/messages/U/K/from/ = "Velmora"
/messages/U/K/read/ = false
/messages/U/K/deleted/ = false
/messages/U/K/to/ = "U"
/messages/U/K/date/ = "D"
/messages/U/K/senderID/ = ""
/messages/U/K/featuredText/ = "View more:"
/messages/U/K/featuredWebsite/ = "https://quorin.app/"
/messages/U/K/featuredWarrior/ = ""
/messages/U/K/featuredWarriorName/ = ""
)";
    // The search goes on behind the inserted text. A replacement that contained the text searched
    // for would otherwise be found again and again without end.
    auto replaceAll = [&](const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = expected.find(from, at)) != std::string::npos;
             at += to.size())
            expected.replace(at, from.size(), to);
    };
    // A bare U would also hit letters inside words, so it is replaced with what surrounds it:
    // "/U/" within a path, "/U = " at the end of one, as in /avatars/U, and "U" in quotes as a
    // value.
    replaceAll("/U/", "/" + uid + "/");
    replaceAll("/U = ", "/" + uid + " = ");
    replaceAll("\"U\"", "\"" + uid + "\"");
    replaceAll("/K/", "/" + key + "/");
    // dump() adds the quotes and escapes of a JSON string, which is how the recorder renders text
    // values.
    replaceAll("\"D\"", Value(date).dump());
    replaceAll(" = A\n", " = " + Value(std::string(defaultAppearanceText())).dump() + "\n");
    EXPECT_EQ(RecordingDatabase::render(sent), expected);

    // The writes landed, and the default set went to the user's copy apart from own scripts.
    ASSERT_TRUE(app->waitFor([&] {
        auto r = app->read("scripts/" + uid + "/largeDefault/Tools/Hello/command");
        return r.ok() && r->exists();
    }));
    EXPECT_EQ(app->read("users/" + uid + "/score")->text(), "10");
    // The dump has its keys in alphabetical order, so it reads differently from the text seeded
    // above although the content is the same.
    EXPECT_EQ(app->read("scripts/" + uid + "/smallDefault/Tools/Hello")->value().dump(),
              R"({"clicks":3,"type":"python","user":"locked"})");
    // The default set goes to smallDefault; the user's own smallData must not get its Tools
    // category.
    EXPECT_FALSE(app->read("scripts/" + uid + "/smallData/Tools")->exists());
    EXPECT_FALSE(AppLog::instance().text().find(kPassword) != std::string::npos)
        << "the password reached the log";
}

// The library reads the new account again once its records and its copy of the default set
// are written, so that its first drawing has them.
TEST_F(AccountsTest, SignUpReloadsTheLibraryOnceTheProvisioningWritesHaveCompleted) {
    // Both halves are seeded, since the check below asks for the small and the large record of the
    // same script.
    ASSERT_TRUE(app->write({{"/defaultScripts/smallData/Tools/Hello",
                             Value::parse(R"({"type":"python","user":"locked","clicks":3})")},
                            {"/defaultScripts/largeData/Tools/Hello",
                             Value::parse(R"j({"command":"print(1)","type":"python"})j")}})
                    .ok());
    start(*app);
    // At each signed-in refresh of the new account: are both halves of its copy written?
    std::vector<bool> copiedAtRefresh;
    // Takes the place of the session's refresh hook and still calls the controller's own refresh
    // first, so the app behaves as usual while the test watches. The controller pointer is copied
    // into the lambda; everything else is captured by reference and has to outlive the sign-up.
    app->controller->session()->setSignedInRefresh([&, c = app->controller] {
        c->signedInRefresh();
        const std::optional<User> user = app->auth().currentUser();
        // A refresh without a signed-in user has no copy to look for and is not counted.
        if (!user) return;
        bool copied = true;
        for (const char* half : {"smallDefault", "largeDefault"}) {
            // ok() is asked before exists(), because a failed read has no value to look into. One
            // missing half makes the whole refresh count as too early.
            auto r = app->read("scripts/" + user->uid + "/" + half + "/Tools/Hello");
            copied = copied && r.ok() && r->exists();
        }
        copiedAtRefresh.push_back(copied);
    });
    signUp(*app, "reload@example.com", "Reloader");
    ASSERT_TRUE(app->waitFor([&] {
        // Earlier refreshes may come before the writes and record false; what matters is that the
        // latest one found both halves. The test for empty comes first because back() needs an
        // element.
        return !copiedAtRefresh.empty() && copiedAtRefresh.back();
    })) << "no signed-in refresh came after the provisioning writes";
}

// After a sign-out nothing of the account is left in the forms: the sign-up form is empty,
// and the sign-in form keeps no password (nor the address, unless it is remembered).
TEST_F(AccountsTest, ASignOutLeavesNothingOfTheAccountInTheForms) {
    start(*app);
    signUp(*app, "gone@example.com", "Gone");
    // The sign-up filled only its own form. These two fields are filled by hand, so that finding
    // them empty later shows that they were cleared.
    app->setText("txtSignInEmail", "gone@example.com");
    app->setText("ipfSignInPwd", kPassword);
    app->controller->Logout_Click();
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));
    for (const char* field : {"txtSignInEmail", "ipfSignInPwd", "txtSignUpEmail",
                              "txtSignUpUsername", "ipfSignUpPwd"})
        EXPECT_EQ(app->text(QString::fromLatin1(field)), "") << field;
    // The tick given during the sign-up must go as well, so that the next person has to agree to
    // the terms themselves.
    EXPECT_FALSE(app->item("terms")->property("checked").toBool());
}

TEST_F(AccountsTest, FailedSignInsLogTheirErrorAndShowThePopup) {
    start(*app);
    // The account has to exist, or both cases below would be unknown addresses and the wrong
    // password would never be tried.
    signUp(*app, "known@example.com", "Known");
    app->controller->Logout_Click();
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));
    struct Case {
        const char* email;
        const char* pwd;
        const char* error;
    };
    // A wrong password and an unknown address answer alike, so that sign-in tells nobody
    // which addresses have accounts; the app shows the same popup for both.
    for (const Case& c : {Case{"known@example.com", "wrong-password", "INVALID_LOGIN_CREDENTIALS"},
                          Case{"nobody@example.com", kPassword, "INVALID_LOGIN_CREDENTIALS"}}) {
        // In the second round this closes the popup of the first. If it stayed open, the wait
        // below would end at once on the old popup, before the new answer had come.
        app->controller->OK_Click();
        // Taken before the sign-in, so that the attempt's own first line is the front of the list
        // checked below.
        const auto before = AppLog::instance().count();
        signIn(*app, c.email, c.pwd);
        ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelPopup"); })) << c.error;
        const auto lines = linesSince(before);
        EXPECT_EQ(lines.front(), std::string("[SigninAsync] Email: ") + c.email);
        EXPECT_TRUE(contains(
            lines,
            std::string("[HandleEmailSigninResult] SigninAsync encountered an error: ") + c.error))
            << ::testing::PrintToString(lines);
        EXPECT_EQ(app->text("PopupTitle"), "Error Message");
        EXPECT_EQ(app->text("PopupMessage"),
                  "SigninAsync encountered an error.\n Please check log for more detail.");
        EXPECT_TRUE(app->text("PopupDetail").startsWith("The e-mail or the password is not right."))
            << app->text("PopupDetail").toStdString();
        EXPECT_TRUE(app->visible("PopupDetail"));
        EXPECT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));
        // The password typed must not show up anywhere in the log, whether it was the right one
        // for some account or not.
        EXPECT_EQ(AppLog::instance().text().find(c.pwd), std::string::npos);
    }
    // Checked after both failures: the e-mail is kept after a successful sign-in with remember-me
    // on, not after a mere attempt.
    EXPECT_FALSE(app->prefs().hasKey(PrefKey::Email)) << "a failed sign-in stored credentials";
}

TEST_F(AccountsTest, EmptyFieldsKeepTheirMessageAndNameWhatIsMissing) {
    start(*app);
    struct Case {
        const char* email;
        const char* pwd;
        const char* user;  // null: the sign-in form
        const char* message;
        const char* detail;
    };
    // Each form has its own words: the sign-in form asks for "your password", the sign-up form for
    // "a password". The second case has one field empty and one with a space, and both must be
    // named in the same way.
    const std::vector<Case> cases = {
        {"  ", "pw", nullptr, "Email or Password is null",
         "Type your e-mail address. Spaces alone do not count."},
        {"", " ", nullptr, "Email or Password is null",
         "Type your e-mail address and your password. Spaces alone do not count."},
        {"a@example.com", "secret-1", " ", "Email or Pwd or Username is null",
         "Type a user name. Spaces alone do not count."},
        {"", "", "Ada", "Email or Pwd or Username is null",
         "Type your e-mail address and a password. Spaces alone do not count."},
    };
    for (const Case& c : cases) {
        // A null user picks the sign-in form; a user of one space is not null and goes to the
        // sign-up form, where it counts as missing.
        if (c.user) {
            app->setText("txtSignUpEmail", c.email);
            app->setText("ipfSignUpPwd", c.pwd);
            app->setText("txtSignUpUsername", c.user);
            app->controller->SignUp_Click();
        } else {
            signIn(*app, c.email, c.pwd);
        }
        // Read without waiting: blank fields are refused within the click itself, before a request
        // is sent.
        EXPECT_EQ(app->text("PopupTitle"), "Error Message");
        EXPECT_EQ(app->text("PopupMessage").toStdString(), c.message);
        EXPECT_EQ(app->text("PopupDetail").toStdString(), c.detail);
        // Closes the popup so that the next case starts from the plain form.
        app->controller->OK_Click();
    }
    app->controller->ForgotPassword_Click();
    // The reset panel has its own message, and a lone space counts as empty here too.
    app->setText("ipfResetPassword", " ");
    app->controller->SendPasswordResetEmail();
    EXPECT_EQ(app->text("PopupMessage"), "Email can't be empty");
    EXPECT_TRUE(app->text("PopupDetail").startsWith("Type the e-mail address of your account"));
}

TEST_F(AccountsTest, RememberMeKeepsTheSessionAndTheEmailButNeverThePassword) {
    start(*app);
    signUp(*app, "remember@example.com", "Rem");
    closeTutorial(*app);
    // The first change of the toggle is not stored; the third leaves it on and stored.
    for (int i = 0; i < 3; ++i)
        app->item("toggleRememberMe")->setProperty("checked", i % 2 == 0),
            app->controller->ToggleRememberMe_Click();
    ASSERT_EQ(app->prefs().getInt(PrefKey::REMEMBER_ME), 1);
    // The sign-up has already logged lines of its own; counting from here makes sure that the line
    // waited for belongs to this sign-in.
    const auto before = AppLog::instance().count();
    signIn(*app, "remember@example.com", QString(" ") + kPassword);  // sent trimmed
    ASSERT_TRUE(app->waitFor([&] {
        return contains(linesSince(before), "[HandleEmailSigninResult] Email signin done.");
    })) << lastLines(4);
    // The e-mail is waited for on its own, since it may be stored a moment after the success line
    // is logged.
    ASSERT_TRUE(app->waitFor(
        [&] { return app->prefs().getString(PrefKey::Email) == "remember@example.com"; }));
    EXPECT_EQ(app->credentials().read("Pwd"), std::nullopt) << "the password is not kept";
    EXPECT_TRUE(app->credentials().read("session/refreshToken").has_value());
    // The settings say where: no keychain runs for the test's app.
    EXPECT_EQ(app->text("SecretsPlaceText"),
              "Your sign-in is kept in an encrypted file in the app's folder on this device.");
    // The folder's path is copied before the app is closed, because the later apps in this test
    // start on the same folder.
    const QString folder = app->folder();
    // Closed before its files are read and before another app opens the folder, so that two apps
    // never work on it at once.
    app->close();

    // No file of the app holds the password.
    EXPECT_FALSE(fileText(folder + "/preferences.ini").contains(kPassword));
    QDir privateDir(folder + "/private");
    // entryList gives bare names, so each is joined with the directory again before it is opened.
    for (const QString& f : privateDir.entryList(QDir::Files))
        EXPECT_FALSE(fileText(privateDir.filePath(f)).contains(kPassword)) << f.toStdString();

    // The service's own session is gone (expired, say): the next start asks for the password
    // again, the remembered e-mail filled in. A password an earlier version kept, in the
    // preferences or the credential store, is deleted.
    ASSERT_TRUE(app->credentials().erase("session/refreshToken").ok());
    // A second app on the folder of the first, as when a user starts the program again.
    AppHarness again(folder);
    // The old-style passwords are planted and saved before load(), since the clean-up under test
    // happens while the app starts.
    again.prefs().setString(PrefKey::LegacyPwd, "old-secret");
    again.prefs().save();
    ASSERT_TRUE(again.credentials().write(CredentialKey::Pwd, "old-secret").ok());
    const auto startLine = AppLog::instance().count();
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(again.waitFor([&] { return again.visible("PanelSignIn"); }));
    // That something does not happen cannot be waited for, so the app gets 300 ms in which an
    // unwanted automatic sign-in would show itself.
    again.settle(300);
    EXPECT_FALSE(again.auth().currentUser().has_value());
    EXPECT_EQ(again.app()->accounts()->property("signInEmail").toString(), "remember@example.com");
    // The sign-in screen alone would not prove that nothing was tried; an attempt would leave a
    // line starting with this tag in the log.
    for (const std::string& l : linesSince(startLine))
        EXPECT_FALSE(l.starts_with("[SigninAsync]")) << l;
    EXPECT_FALSE(again.prefs().hasKey(PrefKey::LegacyPwd));
    EXPECT_EQ(again.credentials().read(CredentialKey::Pwd), std::nullopt);

    // Signed in again and out: the next start stays on the sign-in screen.
    signIn(again, "remember@example.com", kPassword);
    ASSERT_TRUE(again.waitFor([&] { return again.auth().currentUser().has_value(); }));
    again.controller->Logout_Click();
    // The default of -1 tells a stored None apart from a key that was never written.
    EXPECT_EQ(again.prefs().getInt(PrefKey::LOGGED, -1), LoginType::None);
    // Signing out ends the session but leaves the user's choice to be remembered as it was.
    EXPECT_EQ(again.prefs().getInt(PrefKey::REMEMBER_ME), 1);
    again.close();
    // This app starts with remember-me on and the e-mail known, but after an explicit sign-out, so
    // it must not sign in by itself.
    AppHarness third(folder);
    const auto thirdStart = AppLog::instance().count();
    ASSERT_TRUE(third.load());
    ASSERT_TRUE(third.waitFor([&] { return third.visible("PanelSignIn"); }));
    third.settle(300);
    EXPECT_FALSE(third.auth().currentUser().has_value());
    for (const std::string& l : linesSince(thirdStart))
        EXPECT_FALSE(l.starts_with("[SigninAsync]")) << l;
}

// Remember-me is never touched here, so the stored session alone has to carry the user over the
// restart.
TEST_F(AccountsTest, KeptSessionSignsInAtStartWithoutStoredCredentials) {
    start(*app);
    signUp(*app, "kept@example.com", "Kept");
    const QString folder = app->folder();
    app->close();
    AppHarness again(folder);
    ASSERT_TRUE(again.load());
    ASSERT_TRUE(again.waitFor(
        [&] { return again.auth().currentUser().has_value() && !again.visible("PanelSignIn"); }));
    // Without a stored e-mail there was nothing to fill a sign-in with, which shows that the
    // session did the work.
    EXPECT_FALSE(again.prefs().hasKey(PrefKey::Email));
}

TEST_F(AccountsTest, BasicTutorialOpensOnceAndTurnsSevenPages) {
    start(*app);
    signUp(*app, "tutorial@example.com", "Tut");
    ASSERT_TRUE(app->waitFor([&] { return app->item("TutorialPanel") != nullptr; }));
    QQuickItem* overlay = app->item("TutorialPanel");
    // The preference holds the page the tour stands on: 1 once it opens, 2 to 7 as it turns and 8
    // when it is finished.
    EXPECT_EQ(app->prefs().getInt(PrefKey::BasicTutorial), 1);
    EXPECT_EQ(overlay->parentItem(), app->item("MainCanvas"));
    EXPECT_EQ(overlay->size(), app->item("MainCanvas")->size());
    // Lists the numbers of all visible pages, so "1" means that page 1 shows alone. Were an old
    // page left showing after a turn, the answer would be "12" and the comparison would fail.
    auto shownPages = [&] {
        std::string shown;
        for (int p = 1; p <= 7; ++p)
            if (ScreenSystem::child(overlay, QStringLiteral("Tut%1").arg(p))->isVisible())
                shown += std::to_string(p);
        return shown;
    };
    EXPECT_EQ(shownPages(), "1");
    // A QPointer turns null when its object is destroyed, so the test can wait for the overlay's
    // end without touching a dead item.
    QPointer<QQuickItem> guard(overlay);
    // Press 1 leads to page 2 and press 6 to page 7, so both the page shown and the stored number
    // are press + 1.
    for (int press = 1; press <= 6; ++press) {
        tap(*app, "NextTutButton");
        EXPECT_EQ(shownPages(), std::to_string(press + 1));
        EXPECT_EQ(app->prefs().getInt(PrefKey::BasicTutorial), press + 1);
    }
    // The seventh press has no page to turn to: it stores 8 and removes the overlay.
    tap(*app, "NextTutButton");
    EXPECT_EQ(app->prefs().getInt(PrefKey::BasicTutorial), 8);
    ASSERT_TRUE(app->waitFor([&] { return guard.isNull(); }));
    app->controller->refreshCategories();  // a later signed-in refresh
    app->settle(200);
    // With 8 stored, a later refresh must not open the tour a second time.
    EXPECT_EQ(app->item("TutorialPanel"), nullptr);
}

// What is drawn on top at `at` among the canvas's children (by z, then by order): for a
// panel made when first needed, the panel itself, skipped while it is hidden.
QQuickItem* topAt(QQuickItem* canvas, QPointF at) {
    QList<QQuickItem*> kids = canvas->childItems();
    // The sort has to be stable: children with equal z are painted in their order in the list, and
    // that order must survive.
    std::stable_sort(kids.begin(), kids.end(),
                     [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    // Goes from the last to the first, so the item painted on top is met first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        QQuickItem* k = *it;
        // A lazy panel is a holder whose "item" property is the panel. Until the panel is made
        // this gives null, which the next line checks before anything else.
        if (k->property("lazyPanel").toBool()) k = k->property("item").value<QQuickItem*>();
        // The point is given in the canvas's coordinates and has to be mapped into those of the
        // child before contains() can judge it.
        if (k && k->isVisible() && k->contains(k->mapFromItem(canvas, at))) return k;
    }
    return nullptr;
}

// The loading cover that the library shows while it reloads lies under the dialogs: the
// welcome tour right after sign-up, and a popup, stay on top and take the taps.
TEST_F(AccountsTest, TheLoadingCoverStaysUnderTheDialogs) {
    start(*app);
    signUp(*app, "cover@example.com", "Cover");
    // The tour opens some time after the sign-up, so it is waited for before its place in the
    // stack is looked at.
    ASSERT_TRUE(app->waitFor([&] { return app->item("TutorialPanel") != nullptr; }));
    QQuickItem* canvas = app->item("MainCanvas");
    QQuickItem* cover = app->item("LoadingPanel");
    app->controller->refreshCategories();  // shows the cover, as every reload does
    ASSERT_TRUE(cover->isVisible());
    const QPointF centre(canvas->width() / 2, canvas->height() / 2);
    // The centre is a point where the cover and the dialogs overlap, so the answer shows which of
    // them wins.
    EXPECT_EQ(topAt(canvas, centre), app->item("TutorialPanel"));
    EXPECT_LT(cover->z(), app->item("TutorialPanel")->z());
    // a tap on the tour's button reaches it through the cover
    tap(*app, "NextTutButton");
    // The stored page went from 1 to 2, which proves that the tap arrived at the tour and was not
    // taken by the cover.
    EXPECT_EQ(app->prefs().getInt(PrefKey::BasicTutorial), 2);
    // a popup shown while the cover is up is above it too
    app->controller->ShowPopup("Title", "Message");
    // The tour would otherwise lie at the centre as well; with it gone, the popup has to be the
    // topmost item.
    closeTutorial(*app);
    // The first reload may have ended while the tour was closing, so another one brings the cover
    // back for the comparison.
    app->controller->refreshCategories();
    ASSERT_TRUE(cover->isVisible());
    EXPECT_EQ(topAt(canvas, centre), app->item("PanelPopup"));
}

TEST_F(AccountsTest, PasswordChangeEndsWithOkSigningOutAndTheLogButtonKeepsTheSession) {
    start(*app);
    signUp(*app, "change@example.com", "Changer");
    closeTutorial(*app);
    app->controller->ChangePassword_Click();
    EXPECT_TRUE(app->visible("PanelChangePassword"));
    // The two differ in upper and lower case alone, so the comparison has to be exact. The current
    // password is still empty, which shows that the mismatch is reported on its own account.
    app->setText("ipfNewPassword", "NewPass1");
    app->setText("ipfConfirmPassword", "newpass1");
    app->controller->SetPassword();
    EXPECT_EQ(app->text("PopupTitle"), "Password Error");
    EXPECT_EQ(app->text("PopupMessage"), "Passwords do not match");
    app->controller->OK_Click();

    // ipfNewPassword still holds NewPass1 from the refused try, so the current password and the
    // confirmation are all that is missing.
    app->setText("ipfCurrentPassword", kPassword);
    app->setText("ipfConfirmPassword", "NewPass1");
    app->controller->SetPassword();
    ASSERT_TRUE(app->waitFor([&] {
        return app->text("PopupMessage") == "Password updated successfully.";
    })) << lastLines(3);
    EXPECT_EQ(app->text("PopupTitle"), "Information");
    // prevAction() holds what the popup's OK button still has to do. The change is already made at
    // this point, but the sign-out waits for OK.
    EXPECT_EQ(app->controller->prevAction(), int(Accounts::Pending::PasswordChanged));
    // Opening and closing the log over the popup must not count as its OK: the user stays signed
    // in and the pending step stays.
    app->controller->Log_Click();
    app->controller->CloseLog_Click();
    app->settle();
    EXPECT_TRUE(app->auth().currentUser().has_value()) << "the log button signed the user out";
    EXPECT_EQ(app->controller->prevAction(), int(Accounts::Pending::PasswordChanged));
    // OK carries out the pending step: it closes the panel, sets the step back to 0 and signs the
    // user out, so that the new password has to be used.
    app->controller->OK_Click();
    EXPECT_FALSE(app->visible("PanelChangePassword"));
    EXPECT_EQ(app->controller->prevAction(), 0);
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));
    EXPECT_FALSE(app->auth().currentUser().has_value());

    // The new password signs in.
    signIn(*app, "change@example.com", "NewPass1");
    ASSERT_TRUE(app->waitFor([&] { return app->auth().currentUser().has_value(); }))
        << lastLines(3);
}

// A session signed in more than five minutes ago may no longer change its password without
// proving it again: the panel asks for the current password and signs in with it first, every
// failure is said on the panel, and each opening starts from empty fields, so that no hidden
// text of an earlier try is typed into.
TEST_F(AccountsTest, PasswordChangeOfAnOldSessionAsksForTheCurrentPassword) {
    // Atomic, because the clock may be asked from a thread other than the one on which the test
    // moves it.
    std::atomic<std::int64_t> offsetMs{0};
    auto clock = [&offsetMs] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count() +
               offsetMs.load();
    };
    // Takes the place of the fixture's app, since the clock has to be given when the harness is
    // made. It reads the system time plus the offset, in milliseconds.
    app = std::make_unique<AppHarness>(clock);
    start(*app);
    signUp(*app, "old@example.com", "Old");
    closeTutorial(*app);
    // 6 * 60 * 1000 is 360,000 ms, one minute past the limit. It is set after the sign-up, so that
    // the session begins at the normal time and then looks old.
    offsetMs = 6 * 60 * 1000;  // the sign-up's session is six minutes old

    // The panel's buttons are pressed through their clicked(): the library's reload after the
    // sign-up may still cover the screen.
    auto press = [&](const QString& button) {
        // click() does not need the button to be free of covers, so its visibility is checked
        // separately: a user could not press a hidden one.
        ASSERT_TRUE(app->visible(button)) << button.toStdString();
        ASSERT_TRUE(app->click(button)) << button.toStdString();
    };
    // Goes the user's way through the settings, and is used for the first and the second opening
    // alike.
    auto open = [&] {
        app->controller->openSettings();
        app->settings->closeSettingsInfoTutorial();  // the first opening's tutorial, if shown
        press("ChangePasswordButton");
        ASSERT_TRUE(app->visible("PanelChangePassword"));
    };
    // Joins the three fields and the error text with bars, so "|||" means that all four are empty,
    // and a failure shows at once which one is not.
    auto fields = [&] {
        return (app->text("ipfCurrentPassword") + "|" + app->text("ipfNewPassword") + "|" +
                app->text("ipfConfirmPassword") + "|" + app->text("txtChangePasswordError"))
            .toStdString();
    };
    // Fills all three fields on each try, so that no case depends on what the one before it left
    // behind.
    auto tryChange = [&](const QString& current, const QString& next, const QString& again) {
        app->setText("ipfCurrentPassword", current);
        app->setText("ipfNewPassword", next);
        app->setText("ipfConfirmPassword", again);
        press("SetPasswordButton");
    };

    open();
    EXPECT_EQ(fields(), "|||");
    struct Case {
        const char* what;
        QString current, next;
        QString said;
    };
    // The last case gives the right current password, so that the length of the new one is the
    // sole reason to refuse.
    const std::vector<Case> cases = {
        {"no current password", "", "second-password", "Type your current password."},
        {"a wrong current password", "not-my-password", "second-password",
         "The current password is not right."},
        {"a new password too short", kPassword, "abc",
         "The new password is too short: use at least 6 characters."},
    };
    for (const Case& c : cases) {
        // The new password is passed as its own confirmation, so a mismatch cannot be the reason
        // for the error.
        tryChange(c.current, c.next, c.next);
        EXPECT_TRUE(app->waitFor([&] { return app->text("txtChangePasswordError") == c.said; }))
            << c.what << ": " << app->text("txtChangePasswordError").toStdString() << "\n"
            << lastLines(3);
        EXPECT_TRUE(app->visible("txtChangePasswordError")) << c.what;
        // The error belongs on the panel: a popup would cover the fields that the user has to
        // correct.
        EXPECT_FALSE(app->visible("PanelPopup")) << c.what;
        EXPECT_TRUE(app->visible("PanelChangePassword")) << c.what;
        // A failed proof of the current password must not end the session that is open.
        EXPECT_TRUE(app->auth().currentUser().has_value()) << c.what;
    }
    // A second opening starts empty: nothing of the earlier tries is left to type into.
    press("CancelChangePasswordButton");
    EXPECT_FALSE(app->visible("PanelChangePassword"));
    open();
    EXPECT_EQ(fields(), "|||");

    // The right password after a wrong one has to work: the failed try may not lock the panel.
    tryChange(kPassword, "second-password", "second-password");
    ASSERT_TRUE(app->waitFor([&] {
        return app->text("PopupMessage") == "Password updated successfully.";
    })) << lastLines(4);
    EXPECT_EQ(app->text("PopupTitle"), "Information");
    EXPECT_EQ(AppLog::instance().text().find("second-password"), std::string::npos);
    press("PopupOKButton");
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));
    // The old password is tried first and must fail; a success with the new one alone would not
    // show that the old one was replaced.
    signIn(*app, "old@example.com", kPassword);
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelPopup"); })) << lastLines(3);
    app->controller->OK_Click();
    signIn(*app, "old@example.com", "second-password");
    ASSERT_TRUE(app->waitFor([&] { return app->auth().currentUser().has_value(); }))
        << lastLines(3);
}

TEST_F(AccountsTest, ResetMailAndVerificationMail) {
    start(*app);
    signUp(*app, "reset@example.com", "Resetter");
    closeTutorial(*app);
    // Taken again before the reset further down, so that each wait looks at the lines of its own
    // request.
    auto before = AppLog::instance().count();
    app->controller->SendVerificationEmail();
    ASSERT_TRUE(app->waitFor([&] {
        return contains(linesSince(before), "[SendVerificationEmail] Email sent successfully.");
    })) << lastLines(3);
    // The log line and the popup are two results of one answer and are waited for separately,
    // since either may come first.
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelPopup"); }));
    EXPECT_EQ(app->text("PopupTitle"), "Information");
    EXPECT_EQ(app->text("PopupMessage"), "Verification e-mail sent.");
    EXPECT_TRUE(app->text("PopupDetail").startsWith("It went to reset@example.com."));
    app->controller->OK_Click();
    EXPECT_EQ(app->text("EmailVerifiedText"), "reset@example.com is not verified yet.");
    app->controller->Logout_Click();
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));

    app->controller->ForgotPassword_Click();
    EXPECT_TRUE(app->visible("PanelResetPassword"));
    app->setText("ipfResetPassword", "   ");
    app->controller->SendPasswordResetEmail();
    // A blank address is answered with an Information popup here, not with the Error Message title
    // of the sign-in and sign-up forms.
    EXPECT_EQ(app->text("PopupTitle"), "Information");
    EXPECT_EQ(app->text("PopupMessage"), "Email can't be empty");
    app->controller->OK_Click();

    before = AppLog::instance().count();
    // The spaces around the address have to be trimmed, or no account would match it.
    app->setText("ipfResetPassword", "  reset@example.com ");
    app->controller->SendPasswordResetEmail();
    ASSERT_TRUE(app->waitFor([&] {
        return app->text("PopupMessage") == "Password reset email sent successfully.";
    })) << lastLines(3);
    EXPECT_TRUE(contains(linesSince(before),
                         "[SendPasswordResetEmail] Password reset email sent successfully."));
    // As with the password change, leaving the panel is held back until OK is pressed, so that the
    // user sees the message first.
    EXPECT_EQ(app->controller->prevAction(), int(Accounts::Pending::ResetMailSent));
    app->controller->OK_Click();
    EXPECT_FALSE(app->visible("PanelResetPassword"));
    EXPECT_TRUE(app->visible("PanelSignIn"));
    // The request with the blank address must not have written a mail, or there would be three.
    EXPECT_EQ(QDir(app->folder() + "/outbox").entryList(QDir::Files).size(), 2)
        << "one verification and one reset mail";
}

// The newest mail in the outbox: its link, as the user copies it out of the mail.
std::string newestMailLink(const QString& folder) {
    // QDir::Time puts the latest changed file first. An empty folder gives an empty link, which
    // lets callers use this function as the condition of a wait.
    const QStringList mails = QDir(folder + "/outbox").entryList(QDir::Files, QDir::Time);
    if (mails.isEmpty()) return {};
    const QString text = fileText(folder + "/outbox/" + mails.first());
    const qsizetype at = text.indexOf(QLatin1String("http"));
    if (at < 0) return {};
    // Takes the text from "http" to the end of its line; trimmed() drops a carriage return or
    // blanks behind the link.
    return text.mid(at, text.indexOf(QLatin1Char('\n'), at) - at).trimmed().toStdString();
}

// On a fresh data folder with no server, the links in the mails point to a page that nothing
// serves: the link pasted into the app finishes the verification and the reset.
TEST_F(AccountsTest, TheMailsLinksFinishAVerificationAndAResetWithoutAServer) {
    start(*app);
    signUp(*app, "paste@example.com", "Paster");
    closeTutorial(*app);
    EXPECT_FALSE(app->auth().currentUser()->emailVerified);
    app->controller->SendVerificationEmail();
    ASSERT_TRUE(app->waitFor([&] { return !newestMailLink(app->folder()).empty(); }));
    const std::string verifyLink = newestMailLink(app->folder());
    // Makes sure that the right kind of mail was found before its link is used in the steps below.
    ASSERT_NE(verifyLink.find("mode=verifyEmail"), std::string::npos) << verifyLink;

    // Text that is neither a link nor a code is refused at once, so its message is read without a
    // wait.
    app->setText("VerificationLinkField", "not a link at all");
    app->controller->openSettings();
    app->settings->closeSettingsInfoTutorial();
    ASSERT_TRUE(app->click("VerifyEmailButton"));
    EXPECT_EQ(app->text("PopupMessage"),
              "Paste the whole link from the verification mail, or its code.");
    app->controller->OK_Click();
    app->setText("VerificationLinkField", QString::fromStdString(verifyLink));
    ASSERT_TRUE(app->click("VerifyEmailButton"));
    ASSERT_TRUE(app->waitFor([&] {
        return app->text("PopupMessage") == "Your e-mail address is verified.";
    })) << app->text("PopupMessage").toStdString();
    // The user held by the running app has to change too; the verification may not need a new
    // sign-in to show.
    EXPECT_TRUE(app->auth().currentUser()->emailVerified);
    app->controller->OK_Click();
    // A used link says so.
    app->setText("VerificationLinkField", QString::fromStdString(verifyLink));
    // The same link a second time: its code was used up by the success above.
    ASSERT_TRUE(app->click("VerifyEmailButton"));
    ASSERT_TRUE(app->waitFor([&] {
        return app->text("PopupMessage") ==
               "That is not the link of a verification mail, or it was used already.";
    })) << app->text("PopupMessage").toStdString();
    app->controller->OK_Click();
    app->controller->Logout_Click();
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));

    app->controller->ForgotPassword_Click();
    EXPECT_TRUE(app->visible("ResetMailFolderText")) << "the app says where its mails are";
    app->setText("ipfResetPassword", "paste@example.com");
    app->controller->SendPasswordResetEmail();
    ASSERT_TRUE(app->waitFor(
        [&] { return app->text("PopupMessage") == "Password reset email sent successfully."; }));
    app->controller->OK_Click();
    // Two mails are in the outbox now and the reset mail is the newer one; the check of its mode
    // below would catch a mix-up.
    const std::string resetLink = newestMailLink(app->folder());
    ASSERT_NE(resetLink.find("mode=resetPassword"), std::string::npos) << resetLink;

    app->controller->ForgotPassword_Click();
    struct Case {
        std::string pasted, password, said;
    };
    // "oobCode=" has 8 characters, so the code begins 8 behind its start and runs to the end of
    // the link.
    const std::string code = resetLink.substr(resetLink.find("oobCode=") + 8);
    // All of these have to come before the successful reset, which uses up the code. They are a
    // link of the wrong kind, no link, no password, a password of 3 characters, and a code whose
    // last two characters were changed.
    const std::vector<Case> refused = {
        {verifyLink, "new-pass-1", "Paste the whole link from the reset mail, or its code."},
        {"", "new-pass-1", "Paste the whole link from the reset mail, or its code."},
        {resetLink, "", "Type the new password."},
        {resetLink, "123", "The new password is too short: use at least 6 characters."},
        {code.substr(0, code.size() - 2) + "xx", "new-pass-1",
         "That is not the link of a reset mail, or it was used already."},
    };
    for (const Case& c : refused) {
        app->setText("ipfResetLink", QString::fromStdString(c.pasted));
        app->setText("ipfResetNewPassword", QString::fromStdString(c.password));
        // The popup of the case before must be gone, or the wait after the click would end on it
        // and the old message would be compared.
        ASSERT_FALSE(app->visible("PanelPopup"));
        ASSERT_TRUE(app->click("FinishResetButton"));
        EXPECT_TRUE(app->waitFor([&] { return app->visible("PanelPopup"); }));
        EXPECT_EQ(app->text("PopupMessage").toStdString(), c.said) << c.pasted;
        app->controller->OK_Click();
        EXPECT_TRUE(app->visible("PanelResetPassword")) << "a refused reset keeps the panel";
    }
    // The bare code works as well as the link (the short password left the code usable).
    app->setText("ipfResetLink", QString::fromStdString("  " + code + " "));
    app->setText("ipfResetNewPassword", "new-pass-1");
    ASSERT_TRUE(app->click("FinishResetButton"));
    ASSERT_TRUE(app->waitFor([&] {
        return app->text("PopupMessage") == "Your password was changed. Sign in with the new one.";
    })) << app->text("PopupMessage").toStdString();
    app->controller->OK_Click();
    EXPECT_FALSE(app->visible("PanelResetPassword"));
    EXPECT_EQ(app->text("ipfResetLink"), "") << "the used link is not kept on screen";

    // The old password is tried before the new one, to show that the reset replaced it and did not
    // just add a second one.
    signIn(*app, "paste@example.com", kPassword);
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelPopup"); }));
    EXPECT_FALSE(app->auth().currentUser()) << "the old password no longer signs in";
    app->controller->OK_Click();
    signIn(*app, "paste@example.com", "new-pass-1");
    ASSERT_TRUE(app->waitFor([&] { return app->auth().currentUser().has_value(); }))
        << lastLines(3);
}

TEST_F(AccountsTest, SignInCompletingAfterTeardownDrawsNothing) {
    start(*app);
    signUp(*app, "late@example.com", "Late");
    app->controller->Logout_Click();
    ASSERT_TRUE(app->waitFor([&] { return app->visible("PanelSignIn"); }));
    app->setText("txtSignInEmail", "late@example.com");
    app->setText("ipfSignInPwd", "wrong-password");
    // Taken before the teardown, so that the request counter can still be read afterwards.
    auto session = app->controller->session();
    // The count before the click is the mark to compare with: once it has gone up, the session has
    // dealt with the attempt.
    const int asked = session->signedInRequests();
    app->controller->SignIn_Click();
    app->controller->teardown();  // the request is still on its way
    ASSERT_TRUE(app->waitFor([&] { return session->signedInRequests() > asked; }));
    // Gives a popup that should not come 150 ms to appear, since its absence cannot be waited for.
    app->settle(150);
    EXPECT_FALSE(app->visible("PanelPopup")) << "a popup was drawn after teardown";
}

// A failed sign-up against a real quorin-server on loopback: the popup of a failure, in
// plain words, for an address already taken, a password the server finds too short, and a
// server that cannot be reached (gone during the session, or never there).
class SignUpFailureTest : public AccountsTest {
protected:
    // Builds from the server outwards: the clients need its address, and the database client also
    // needs the sign-in client. If the server cannot be made, the ASSERT ends the set-up and
    // leaves the clients null.
    void SetUp() override {
        ServerConfig c;
        // Port 0 lets the system choose a free port, so that test runs side by side do not
        // collide. The address in use is then asked from the server through url().
        c.listenPort = 0;
        c.dataDir = (std::filesystem::path(serverDir.path().toStdString()) / "server");
        // The server reads its time through this function, so a test can make a session look old
        // by moving serverOffsetMs while the server runs.
        c.clock = [this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count() +
                   serverOffsetMs.load();
        };
        c.passwordOpsLimit = AccountStoreOptions::kTestOpsLimit;
        c.passwordMemLimit = AccountStoreOptions::kTestMemLimit;
        auto s = QuorinServer::create(std::move(c));
        // Checked before value() is taken, since a failed result has none.
        ASSERT_TRUE(s.ok()) << s.status().toString();
        server = std::move(s).value();
        server->start();
        rest = std::make_shared<RestAuth>(options(server->url()), creds);
        db = std::make_unique<RestDatabase>(options(server->url()), rest);
    }
    // Goes the other way round: first the app, which uses both clients, then the clients, then the
    // server. The null checks cover a set-up that ended early, and resetting a server that a test
    // has already removed does nothing.
    void TearDown() override {
        remote.reset();
        if (rest) rest->shutdown();
        if (db) db->shutdown();
        server.reset();
    }
    static RestOptions options(const std::string& url) {
        RestOptions o;
        o.baseUrl = url;
        // The tests that wait for an unreachable server allow 10 seconds, well above these 3, so
        // that the client's own failure comes first.
        o.timeout = std::chrono::milliseconds(3000);
        return o;
    }
    // Fills the sign-up screen and presses its button; answers the popup's message.
    QString failedSignUp(AppHarness& a, const QString& email, const QString& pwd) {
        a.controller->GotoSignUp();
        a.setText("txtSignUpEmail", email);
        a.setText("ipfSignUpPwd", pwd);
        a.setText("txtSignUpUsername", "Ada");
        // Sets the tick instead of tapping the box: this helper runs several times on one app, and
        // a second tap would take the tick away again. Setting the property is not a click, so
        // agreeTerms() is called as well.
        a.item("terms")->setProperty("checked", true);
        a.controller->agreeTerms();
        a.controller->SignUp_Click();
        // Answers a text that no message equals, so the caller's comparison fails and shows the
        // reason.
        if (!a.waitFor([&] { return a.visible("PanelPopup"); }, 10000)) return "<no popup>";
        // The loading panel has to go after a failure too, or the user could not correct the form.
        EXPECT_TRUE(a.waitFor([&] { return !a.visible("PanelLoading"); }));
        EXPECT_EQ(a.text("PopupTitle"), "Error Message");
        EXPECT_TRUE(a.visible("PanelSignUp"));
        // Read before OK closes the popup, and closing it leaves the form ready for the next
        // failed try.
        const QString message = a.text("PopupMessage");
        a.controller->OK_Click();
        EXPECT_FALSE(a.visible("PanelPopup"));
        return message;
    }

    // Declared first and so destroyed last: the server's data stays on disk until the members
    // after it are gone.
    QTemporaryDir serverDir;
    std::shared_ptr<MemoryCredentialStore> creds = std::make_shared<MemoryCredentialStore>();
    std::unique_ptr<QuorinServer> server;
    std::shared_ptr<RestAuth> rest;
    std::unique_ptr<RestDatabase> db;
    std::unique_ptr<AppHarness> remote;  // the app on the REST client
    std::atomic<std::int64_t> serverOffsetMs{0};  // how far the server's clock is ahead
};

TEST_F(SignUpFailureTest, EachFailureShowsItsReasonInAPopup) {
    {
        // createUser answers through a callback. The promise turns that into a wait, so the
        // address is surely taken before the app tries it.
        std::promise<Result<User>> made;
        rest->createUser("taken@example.com", "secret-1",
                         [&made](Result<User> u) { made.set_value(std::move(u)); });
        ASSERT_TRUE(made.get_future().get().ok());
        // The app below shares this client; with the new user still signed in it would not start
        // on the sign-in screen.
        rest->signOut();
    }
    remote = std::make_unique<AppHarness>(*db, *rest);
    start(*remote);
    const std::uint64_t logFrom = AppLog::instance().count();
    struct Case {
        const char* what;
        QString email, pwd;
        QString said;
    };
    // The first address differs from the stored one in upper and lower case and must still count
    // as taken. The short password goes with a new address, so that nothing but its length is
    // wrong.
    const std::vector<Case> cases = {
        {"an address already taken", "Taken@Example.com", "another-1",
         "That e-mail address already has an account. Sign in with it, or sign up with another "
         "address."},
        {"a password too short", "new@example.com", "abc",
         "The password is too short: use at least 6 characters."},
        {"not an address", "not-an-address", "secret-1",
         "That is not an e-mail address. Check it and try again."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failedSignUp(*remote, c.email, c.pwd).toStdString(), c.said.toStdString())
            << c.what;
    // each failure is also in the log, with the server's code
    const std::vector<std::string> log = linesSince(logFrom);
    EXPECT_TRUE(
        contains(log, "[CreateUserAsync] CreateUserAsync encountered an error: EMAIL_EXISTS"));
    // The line ends with the bare code, so the match also shows that no further text of the server
    // was added to it.
    EXPECT_TRUE(
        contains(log, "[CreateUserAsync] CreateUserAsync encountered an error: WEAK_PASSWORD"));
    // None of the failed sign-ups may have left a user signed in.
    EXPECT_FALSE(rest->currentUser().has_value());

    // the server goes away during the session
    server->stop();
    // From here on nothing listens at the address, although the app has already talked to the
    // server in this session.
    server.reset();
    EXPECT_EQ(failedSignUp(*remote, "late@example.com", "secret-1"),
              "The server cannot be reached, so no account was created. Check your connection "
              "and try again.");
    remote->controller->GotoSignIn();
    // The account and the password are right, so the missing server is the sole reason for the
    // failure.
    signIn(*remote, "taken@example.com", "secret-1");
    ASSERT_TRUE(remote->waitFor([&] { return remote->visible("PanelPopup"); }, 10000));
    EXPECT_EQ(remote->text("PopupMessage"),
              "SigninAsync encountered an error.\n Please check log for more detail.");
    // Compared by its beginning alone, since the address that follows contains a port that changes
    // from run to run.
    EXPECT_TRUE(remote->text("PopupDetail").startsWith("The server cannot be reached: cannot connect to http"))
        << remote->text("PopupDetail").toStdString();
}

TEST_F(SignUpFailureTest, AServerThatNeverAnsweredIsSaidSo) {
    // Copied while the server still exists, because the new clients need the address after it is
    // gone.
    const std::string url = server->url();
    server->stop();
    server.reset();
    // New clients, unlike those of the fixture, have never had an answer. This leads to the other
    // ending of the message, "start the app again" instead of "try again".
    auto away = std::make_shared<RestAuth>(options(url), creds);
    RestDatabase awayDb(options(url), away);
    remote = std::make_unique<AppHarness>(awayDb, *away);
    ASSERT_TRUE(remote->load());
    // Waits until the session has settled on a status for the start that failed; the text of the
    // sign-up's error depends on it. start() is not used, since this app has no normal first
    // sign-in check to wait for.
    ASSERT_TRUE(remote->waitFor(
        [&] { return remote->controller->session()->dependencyStatus.load() == 1; }, 10000));
    EXPECT_EQ(failedSignUp(*remote, "ada@example.com", "secret-1"),
              "The server cannot be reached, so no account was created. Check your connection "
              "and start the app again.");
    // The app refers to awayDb and away, which end with this test, so it has to go before them and
    // cannot be left to TearDown.
    remote.reset();
    away->shutdown();
    awayDb.shutdown();
}

// The same lock-out on a server: a session six minutes old changes its password once the
// current password has signed in again.
TEST_F(SignUpFailureTest, ASessionOlderThanTheServersWindowChangesItsPassword) {
    remote = std::make_unique<AppHarness>(*db, *rest);
    start(*remote);
    signUp(*remote, "server-old@example.com", "Old");
    closeTutorial(*remote);
    // Moved after the sign-up, so that the session was new when it began and is 360,000 ms old
    // when the password is changed.
    serverOffsetMs = 6 * 60 * 1000;
    remote->controller->ChangePassword_Click();
    remote->setText("ipfCurrentPassword", kPassword);
    remote->setText("ipfNewPassword", "second-password");
    remote->setText("ipfConfirmPassword", "second-password");
    // One call covers both steps: it signs in again with the current password and then sets the
    // new one, and the wait below sees the end of the second.
    remote->controller->SetPassword();
    ASSERT_TRUE(remote->waitFor([&] {
        return remote->text("PopupMessage") == "Password updated successfully.";
    })) << remote->text("txtChangePasswordError").toStdString() << "\n" << lastLines(4);
    remote->controller->OK_Click();
    ASSERT_TRUE(remote->waitFor([&] { return remote->visible("PanelSignIn"); }));
    signIn(*remote, "server-old@example.com", "second-password");
    // The shared client is asked directly, so the sign-in with the new password is confirmed by
    // the server and not just by the screen.
    ASSERT_TRUE(remote->waitFor([&] { return rest->currentUser().has_value(); })) << lastLines(3);
}

}  // namespace
}  // namespace quorin
