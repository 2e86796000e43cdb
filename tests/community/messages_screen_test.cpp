// The inbox on the real screens over a real quorin-server: the rows of the messages tab and
// their order, the two badges, the message panel and its featured actions, marking read,
// deleting, other people's text shown as plain text, and the tab lists emptied when the
// settings screen closes.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include "src/app/app.h"
#include "src/community/inbox.h"
#include "src/ui/themeimage.h"
#include "tree/pushid.h"
#include "messagesfixture.h"

namespace quorin::testing {
namespace {

// Builds one inbox record with the same twelve fields each time. Unless `extra` overrides it, the
// content is "Body of " plus the subject, a pattern the featured-button test relies on when it
// checks the panel's text.
Value message(const std::string& subject, bool read, const std::string& date,
              const std::string& featuredText = "Content:", Value extra = Value::object()) {
    Value m{{"subject", subject},
            {"content", "Body of " + subject},
            {"from", "Velmora"},
            {"read", read},
            {"deleted", false},
            {"to", "x"},
            {"date", date},
            {"senderID", ""},
            {"featuredText", featuredText},
            {"featuredWebsite", ""},
            {"featuredWarrior", ""},
            {"featuredWarriorName", ""}};
    // Runs after the defaults, so `extra` both replaces fields such as "featuredWarrior" and adds
    // ones the defaults lack, such as "newTool". A record built without "newTool" therefore has no
    // such key at all, rather than an empty one.
    for (const auto& [k, v] : extra.items()) m[k] = v;
    return m;
}

// Turns an index into a day of one month: 0 gives "2026-12-01 10:00" and 24 gives "2026-12-25
// 10:00". The zero padding makes text order match time order. Indexes above 30 would name a day
// that December lacks.
std::string dateOf(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-%02d 10:00", i + 1);
    return text;
}

class InboxTest : public MessagesFixture {
protected:
    Inbox& inbox() { return *app->app()->inbox(); }
    void openInbox() {
        openTabUntil("MessagesTabButton", [this] { return inbox().loading(); });
    }
    // Messages m00.. with keys in sending order; `read(i)` says which are read.
    template <typename Read>
    void seedInbox(int n, Read read) {
        // The subject is the same text as the key, so an expected row such as "m07:unread" names
        // the record it came from. Two digits keep the keys in sending order as strings, which
        // holds up to 100 messages.
        Value inbox = Value::object();
        for (int i = 0; i < n; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "m%02d", i);
            inbox[key] = message(key, read(i), dateOf(i));
        }
        // The PUT replaces the user's whole inbox, so a second call would drop what the first one
        // seeded. Tests that add to a seeded inbox write to a child path instead.
        asMaintainer("PUT", "/messages/" + uid, inbox);
    }
    // Each row as "subject:unread" or "subject:read", from its picture.
    std::string rows() {
        // Reads the state off the picture on screen, not from the model, so a row that was marked
        // read but not redrawn still counts as unread here. A picture that is neither of the two
        // gives ":?", which fails a comparison with the bad row in the output. No rows give "".
        std::string s;
        for (QQuickItem* r : rowsOf("MessagesScrollView")) {
            const QString image = child(r, "Image")->property("source").toUrl().toString();
            s += (s.empty() ? "" : ",") + textOf(r, "SubjectText").toStdString() +
                 (image == themeButtonImage("Green", "message").toString() ? ":unread"
                  : image == themeButtonImage("Gray", "read").toString()   ? ":read"
                                                                           : ":?");
        }
        return s;
    }
    // Both badges as "text/shown".
    std::string badges() {
        // A missing badge returns "no " and its name, so a failed wait prints which one was
        // absent. `isVisible()` is also false when a parent is hidden, which is why tests that
        // expect the inner badge as shown call `startShown()` first.
        std::string s;
        for (const char* b : {"Notification", "InnerNotification"}) {
            QQuickItem* badge = item(b);
            if (!badge) return std::string("no ") + b;
            s += (s.empty() ? "" : " ") + textOf(badge, "Text").toStdString() +
                 (badge->isVisible() ? "/shown" : "/hidden");
        }
        return s;
    }
    // The settings screen shown, so that the inner badge is seen as the user would.
    void startShown() {
        start();
        app->controller->openSettings();
    }
    // Both the number and the visibility of both badges must match at the same moment, so "1/shown
    // 0/hidden" does not pass for "1/shown 1/shown". Callers stream `badges()` on failure to show
    // the last state.
    bool badgesBecome(const std::string& want) {
        return app->waitFor([&] { return badges() == want; }, 8000);
    }
    // Finds a row by its exact subject text and returns the first match, or null when no row has
    // it. Look the row up again after the list changes instead of keeping the pointer, as the
    // tests do before each click.
    QQuickItem* row(const char* subject) {
        for (QQuickItem* r : rowsOf("MessagesScrollView"))
            if (textOf(r, "SubjectText") == QLatin1String(subject)) return r;
        return nullptr;
    }
};

// The badge and the list take different sets of twenty: the badge counts unread messages among the
// newest twenty, while the list shows twenty unread rows starting from the oldest. Hence 18 on the
// badge beside 20 rows, out of 25 - 3 = 22 unread.
TEST_F(InboxTest, TwentyFiveMessagesWithTwentyTwoUnreadShowTwentyUnreadRows) {
    // m00, m05 and m10 are read: the first 20 unread in sending order are m01..m23 without them.
    seedInbox(25, [](int i) { return i == 0 || i == 5 || i == 10; });
    startShown();
    // The count: the 20 most recent by date (m05..m24) hold 18 unread.
    ASSERT_TRUE(badgesBecome("18/shown 18/shown")) << badges();
    openInbox();
    std::string want;
    // `i` walks the message numbers and `n` counts the rows produced, so skipping a read message
    // does not use up a row. The loop ends after m22: 22 numbers less m05 and m10 make 20.
    for (int i = 1, n = 0; n < 20; ++i) {
        if (i == 5 || i == 10) continue;
        char s[24];
        std::snprintf(s, sizeof s, "m%02d:unread", i);
        want += (want.empty() ? "" : ",") + std::string(s);
        ++n;
    }
    EXPECT_EQ(rows(), want);
    EXPECT_EQ(inbox().messages()->count(), 20);
    EXPECT_FALSE(item("InboxEmptyText")->isVisible());
    screenshot("inbox");
    ASSERT_TRUE(app->click(QStringLiteral("CloseSettingsButton")));
    // The outer badge has to outlive the settings screen, since it is what tells the user of
    // unread mail on the main screen.
    EXPECT_TRUE(item("Notification")->isVisible());
    screenshot("main-unread-badge");
}

TEST_F(InboxTest, FourMessagesReadAndUnreadAndTheBadgesHiddenAtZero) {
    // Odd numbers are read, so m00 and m02 are unread. The expected rows put the unread pair first
    // and keep key order within each group.
    seedInbox(4, [](int i) { return i % 2 == 1; });
    startShown();
    ASSERT_TRUE(badgesBecome("2/shown 2/shown")) << badges();
    openInbox();
    EXPECT_EQ(rows(), "m00:unread,m02:unread,m01:read,m03:read");

    // Opening greys the row at once and marks the message read; closing counts again.
    ASSERT_TRUE(click(row("m02")));
    EXPECT_TRUE(app->visible("MessagePanel"));
    // m02 turns grey but stays in second place: opening a message changes its row without sorting
    // the list again, so rows do not move under the user's pointer.
    EXPECT_EQ(rows(), "m00:unread,m02:read,m01:read,m03:read");
    ASSERT_TRUE(becomes("/messages/" + uid + "/m02/read", "true"));
    EXPECT_EQ(badges(), "2/shown 2/shown") << "the count changes only at the next count";
    app->controller->closeMessagePanel();
    EXPECT_FALSE(app->visible("MessagePanel"));
    ASSERT_TRUE(badgesBecome("1/shown 1/shown")) << badges();

    // The second message is closed with the panel's own button, where the first was closed through
    // the controller. Both ways must lead to a new count.
    ASSERT_TRUE(click(row("m00")));
    ASSERT_TRUE(becomes("/messages/" + uid + "/m00/read", "true"));
    ASSERT_TRUE(click(item("MessageCloseButton")));
    ASSERT_TRUE(badgesBecome("0/hidden 0/hidden")) << badges();
    // Nothing keeps frames going once the count has arrived.
    app->settle(200);
    // The wait before this lets work left over from closing the panel finish, so that what is
    // measured is the app at rest.
    EXPECT_EQ(app->wakesDuring(500), 0) << "an idle app does not wake";

    // A message that arrives raises the badges at once, through the inbox's change stream,
    // with no timed count in between.
    asMaintainer("PUT", "/messages/" + uid + "/m09", message("m09", false, dateOf(9)));
    ASSERT_TRUE(badgesBecome("1/shown 1/shown")) << badges();
    // One update writes to two inboxes. The badges go from 1 to 2 and not to 3, because the copy
    // under "other" belongs to another user.
    asMaintainer("PATCH", "/",
                 Value{{"messages/" + uid + "/m10", message("m10", false, dateOf(10))},
                       {"messages/other/m10", message("m10", false, dateOf(10))}});
    ASSERT_TRUE(badgesBecome("2/shown 2/shown")) << badges();
}

// Keys made as the app makes them, at the given milliseconds since the epoch.
std::string pushKeyAt(std::int64_t ms) {
    // The generator's clock is fixed at `ms`, so the key carries the chosen time instead of the
    // time of the test run.
    PushIdGenerator keys([ms] { return ms; });
    return keys.next();
}

// The seeded times are t0 plus 0, 1, 2 and 3 days, with the newest one already read. It must still
// come after both unread rows, which shows that read state is compared before time. Within each
// group the newest comes first.
TEST_F(InboxTest, AnOpenInboxTakesAnArrivingMessageUnreadFirstThenNewestByItsKey) {
    // The date texts are in the senders' languages and order nothing; the keys' times do.
    const std::int64_t day = 86400000, t0 = 1790000000000;
    Value seeded = Value::object();
    seeded[pushKeyAt(t0 + 3 * day)] = message("read-newer", true, "1 janv. 2027");
    seeded[pushKeyAt(t0 + 1 * day)] = message("unread-older", false, "Jan 9, 2027");
    seeded[pushKeyAt(t0 + 2 * day)] = message("unread-newer", false, "2027-01-01");
    seeded[pushKeyAt(t0)] = message("read-older", true, "9.1.2027");
    asMaintainer("PUT", "/messages/" + uid, seeded);
    // The dates shown are the keys' times in the user's locale, whatever the texts say.
    const QLocale before;
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    // The default locale is shared by the whole process, so the old one is saved before this and
    // put back below. It is changed before the app starts so that the dates are formatted with it
    // from the first.
    QLocale::setDefault(spanish);
    startShown();
    openInbox();
    ASSERT_TRUE(app->waitFor([&] { return inbox().messages()->count() == 4; }));
    EXPECT_EQ(rows(), "unread-newer:unread,unread-older:unread,read-newer:read,read-older:read");
    // The expected text is computed from the key's time, t0 + 2 days, and not written out, because
    // the short format depends on the locale data and the machine's time zone.
    const QString newer =
        spanish.toString(QDateTime::fromMSecsSinceEpoch(t0 + 2 * day), QLocale::ShortFormat);
    EXPECT_EQ(textOf(rowsOf("MessagesScrollView").front(), "MessageDateText"), newer);
    ASSERT_TRUE(click(rowsOf("MessagesScrollView").front()));
    EXPECT_EQ(app->text("MessageDate"), newer);
    inbox().closeMessage();
    QLocale::setDefault(before);

    // A message arrives while the list is on screen: it takes its place without a tap.
    const std::string key = pushKeyAt(t0 + 4 * day);
    // Writing to the child path leaves the four seeded messages in place, so the count should go
    // from 4 to 5.
    asMaintainer("PUT", "/messages/" + uid + "/" + key, message("arrived", false, "x"));
    ASSERT_TRUE(app->waitFor([&] { return inbox().messages()->count() == 5; }))
        << rows();
    // `rfind` with position 0 tests for a prefix. At t0 + 4 days and unread, the new message
    // belongs on top. This is a separate wait because the model's count can change before the row
    // items show it.
    ASSERT_TRUE(app->waitFor([&] { return rows().rfind("arrived:unread,", 0) == 0; })) << rows();
    // The stored record is as it was sent.
    EXPECT_EQ(read("/messages/" + uid + "/" + key + "/date").dump(), "\"x\"");
}

TEST_F(InboxTest, DeletingTheLastMessageLeavesAnEmptyInbox) {
    seedInbox(1, [](int) { return false; });
    startShown();
    openInbox();
    ASSERT_EQ(rows(), "m00:unread");
    ASSERT_TRUE(click(row("m00")));
    ASSERT_TRUE(click(item("MessageDeleteButton")));
    EXPECT_FALSE(app->visible("MessagePanel"));
    ASSERT_TRUE(app->waitFor([&] { return inbox().messages()->count() == 0; }))
        << "the inbox is read again after the removal";
    // The count above is the model's; this gives the row items time to follow it before they are
    // read.
    app->settle(30);
    EXPECT_EQ(rows(), "");
    // Removing the last child leaves nothing at the inbox's path, so it reads as null rather than
    // as an empty object.
    EXPECT_EQ(read("/messages/" + uid).dump(), "null");
    EXPECT_TRUE(item("InboxEmptyText")->isVisible());
    ASSERT_TRUE(badgesBecome("0/hidden 0/hidden")) << badges();
    screenshot("inbox-empty");
}

TEST_F(InboxTest, TheFeaturedButtonFollowsTheMessage) {
    asMaintainer("PATCH", "/",
                 Value{{"defaultScripts/smallData/Animation/Curvenudge",
                        Value{{"user", "locked"}, {"description", "Curves"}}},
                       {"defaultScripts/largeData/Animation/Curvenudge",
                        Value{{"command", "import curvenudge"}, {"type", "python"}}}});
    // One message for each kind of featured text, plus "No tool", which has the tool heading
    // without a "newTool" field, and one whose subject, sender and content all hold markup.
    Value inbox = {
        {"a", message("Plain", false, dateOf(1), "Content:")},
        {"b", message("Player", false, dateOf(2), "Featured warrior:",
                      {{"featuredWarrior", "u-ada"}, {"featuredWarriorName", "Ada's profile"}})},
        {"c", message("Site", false, dateOf(3),
                      "View more:", {{"featuredWebsite", "javascript:alert(1)"}})},
        {"d",
         message("Tool", false, dateOf(4), "New tool:", {{"newTool", "Animation/Curvenudge"}})},
        {"e", message("No tool", false, dateOf(5), "New tool:")},
        {"f", message("<b>Bold</b> &amp; <a href='x'>link</a>", false, dateOf(6), "Content:",
                      {{"content", "<img src='http://evil.test/x.png'> <i>body</i>"},
                       {"from", "<font color=red>Eve</font>"}})},
    };
    asMaintainer("PUT", "/messages/" + uid, inbox);
    start();
    openInbox();

    struct Case {
        const char* subject;
        const char* featuredText;
        const char* shows;  // the featured button as "label" or "hidden"
    };
    // Each after another, so that every kind replaces what the one before left.
    const Case cases[] = {
        {"Plain", "Content:", "hidden"},    {"Player", "Featured warrior:", "Ada's profile"},
        {"Plain", "Content:", "hidden"},    {"Site", "View more:", "Go!"},
        {"Tool", "New tool:", "Get tool!"}, {"No tool", "New tool:", "Get tool!"}};
    // The panel is not closed between cases, so a button label or visibility left from the
    // previous message would show up here. "Plain" comes again right after "Player" to check that
    // a shown button is hidden again.
    for (const Case& c : cases) {
        ASSERT_TRUE(click(row(c.subject))) << c.subject;
        QQuickItem* featured = item("MessageFeaturedButton");
        const std::string shows =
            featured->isVisible() ? textOf(featured, "Text").toStdString() : std::string("hidden");
        EXPECT_EQ(shows, c.shows) << c.subject;
        EXPECT_EQ(app->text("MessageSubject"), QString::fromLatin1(c.subject));
        EXPECT_EQ(app->text("MessageContent"), QStringLiteral("Body of ") + c.subject);
        EXPECT_EQ(app->text("MessageFeaturedText"), QString::fromLatin1(c.featuredText));
        EXPECT_EQ(app->text("MessageSender"), QStringLiteral("Velmora"));
    }

    // "View more:" opens the address only as an http(s) link.
    ASSERT_TRUE(click(row("Site")));
    ASSERT_TRUE(click(item("MessageFeaturedButton")));
    // A size of one also shows that selecting the messages in the loop above opened no address by
    // itself.
    ASSERT_EQ(app->browser.opened.size(), 1u);
    EXPECT_EQ(app->browser.opened.back(), "http://javascript:alert(1)");

    // "New tool:" adds that one script of the default set to the artist's copy.
    ASSERT_TRUE(click(row("Tool")));
    ASSERT_TRUE(click(item("MessageFeaturedButton")));
    ASSERT_TRUE(app->waitFor(
        [&] {
            // `dump()` gives JSON text, so the expected string includes its quotes. "locked" is
            // the "user" value seeded in the default set, which shows that the record itself was
            // copied.
            return read("/scripts/" + uid + "/smallDefault/Animation/Curvenudge/user").dump() ==
                   "\"locked\"";
        },
        8000));

    // A message without "newTool" hands "" to the action, which adds nothing.
    ASSERT_TRUE(click(row("No tool")));
    ASSERT_TRUE(click(item("MessageFeaturedButton")));
    // There is no change to wait for when nothing should happen, so a fixed pause gives an
    // unwanted write time to land. The size stays 1: the Curvenudge added just before.
    app->settle(300);
    EXPECT_EQ(read("/scripts/" + uid + "/smallDefault/Animation").size(), 1u);

    // Another person's markup is shown as the characters it is made of.
    QQuickItem* marked = row("<b>Bold</b> &amp; <a href='x'>link</a>");
    ASSERT_TRUE(marked) << "the row's subject is the raw text";
    EXPECT_EQ(textOf(marked, "SenderText"), QStringLiteral("<font color=red>Eve</font>"));
    ASSERT_TRUE(click(marked));
    // Checks the format property as well as the characters, on both the row and the open panel,
    // since each has its own text items.
    for (QQuickItem* t : {child(marked, "SubjectText"), child(marked, "SenderText"),
                          item("MessageSubject"), item("MessageContent"), item("MessageSender")})
        EXPECT_EQ(t->property("textFormat").toInt(), int(Qt::PlainText))
            << t->objectName().toStdString();
    app->controller->closeMessagePanel();

    ASSERT_TRUE(click(row("Player")));
    screenshot("message");

    // "Featured warrior:" opens that player's profile (the players' feature, by its operation).
    asMaintainer("PATCH", "/",
                 Value{{"users/u-ada", Value{{"username", "Ada"},
                                             {"score", 10},
                                             {"likes", 0},
                                             {"followers", 0},
                                             {"clicks", 0},
                                             {"scripts", 0},
                                             {"wins", 0},
                                             {"loses", 0},
                                             {"publicClicks", 0},
                                             {"title", ""},
                                             {"company", ""},
                                             {"description", ""},
                                             {"video", ""},
                                             {"facebook", ""},
                                             {"twitter", ""},
                                             {"linkedin", ""},
                                             {"youtube", ""},
                                             {"vimeo", ""}}},
                       {"avatars/u-ada", "look"}});
    // The profile is written just before this click, under the same "u-ada" that the message names
    // in "featuredWarrior". The "Player" message has to be the open one for the button to lead
    // there.
    ASSERT_TRUE(click(item("MessageFeaturedButton")));
    // Looks among the canvas's direct children for a panel that is visible, so one that exists but
    // is hidden does not count. It searches anew on each call, and null means no profile is shown
    // yet.
    auto profileOf = [&]() -> QQuickItem* {
        for (QQuickItem* c : item("MainCanvas")->childItems())
            if (c->objectName() == QLatin1String("PlayerProfilePanel") && c->isVisible()) return c;
        return nullptr;
    };
    ASSERT_TRUE(waitAdvancing([&] { return profileOf() != nullptr; }));
    EXPECT_EQ(textOf(profileOf(), "PlayerProfileUsernameText"), QStringLiteral("Ada"));
    EXPECT_GT(profileOf()->z(), item("MessagePanel")->z()) << "the profile shows over the message";
}

TEST_F(InboxTest, ARowWhoseRecordLacksAFieldDoesNotOpen) {
    Value partial = message("Partial", false, dateOf(1));
    // The field is "" by default, and the "Whole" message opens with it that way. It is the
    // missing key, not an empty value, that keeps a row from opening.
    partial.erase("featuredWarrior");
    asMaintainer("PUT", "/messages/" + uid,
                 Value{{"a", partial}, {"b", message("Whole", false, dateOf(2))}});
    start();
    openInbox();
    ASSERT_TRUE(click(row("Partial")));
    EXPECT_FALSE(app->visible("MessagePanel"));
    // Leaves time for a mistaken write of the read mark to reach the server before the record is
    // checked.
    app->settle(200);
    EXPECT_EQ(read("/messages/" + uid + "/a/read").dump(), "false") << "nor is it marked read";
    ASSERT_TRUE(click(row("Whole")));
    EXPECT_TRUE(app->visible("MessagePanel"));
}

TEST_F(InboxTest, ClosingTheSettingsScreenEmptiesTheTabLists) {
    seedInbox(3, [](int) { return false; });
    asMaintainer("PUT", "/jobs/j1",
                 Value{{"title", "Rigger"},
                       {"company", "Studio"},
                       {"rate", "1"},
                       {"location", "Oslo"},
                       {"content", "Rig"},
                       {"website", "https://s.test"}});
    start();
    openInbox();
    ASSERT_EQ(rowsOf("MessagesScrollView").size(), 3);
    ASSERT_TRUE(app->click(QStringLiteral("CloseSettingsButton")));
    EXPECT_FALSE(app->visible("SettingsPanel"));
    app->settle(50);
    // The rows are gone although the three messages are still stored: closing the screen clears
    // the lists, not the data.
    EXPECT_EQ(rowsOf("MessagesScrollView").size(), 0);
    app->controller->openSettings();
    EXPECT_TRUE(app->visible("innerSettingsPanel")) << "it reopens on the inner tab";
    screenshot("settings-inner");
    ASSERT_TRUE(app->click(QStringLiteral("AboutTabButton")));
    EXPECT_TRUE(app->visible("aboutPanel"));
    screenshot("settings-about");
    openTabUntil("JobsTabButton", [this] { return app->app()->jobs()->loading(); });
    EXPECT_EQ(rowsOf("JobsScrollView").size(), 1);
    // Opening the jobs tab fills its own list and leaves the messages list empty.
    EXPECT_EQ(rowsOf("MessagesScrollView").size(), 0);
}

class FirstVisitTest : public InboxTest {
protected:
    // Set in the constructor because GoogleTest runs it before `SetUp()` and the test body, so the
    // choice is in place by the time `start()` is called.
    FirstVisitTest() { seenTutorials = false; }
};

TEST_F(FirstVisitTest, TheInboxAndJobsTutorialsShowOnTheFirstVisitOnly) {
    start();
    openInbox();
    ASSERT_TRUE(item("MessagesTutorialPanel")) << "the overlay is shown";
    screenshot("inbox-tutorial");
    ASSERT_TRUE(click(child(item("MessagesTutorialPanel"), "NextTutButton")));
    app->settle(50);
    // Tests the pointer and not visibility: after the button is pressed the overlay must no longer
    // be found at all.
    EXPECT_FALSE(item("MessagesTutorialPanel"));
    ASSERT_TRUE(app->click(QStringLiteral("CloseSettingsButton")));
    openInbox();
    // The settings screen was closed and opened again in between, so this covers a real second
    // visit and not just the same tab still showing.
    EXPECT_FALSE(item("MessagesTutorialPanel")) << "only once";

    // The jobs tab has its own, also once.
    openTabUntil("JobsTabButton", [this] { return app->app()->jobs()->loading(); });
    ASSERT_TRUE(item("JobsTutorialPanel"));
    screenshot("jobs-tutorial");
    ASSERT_TRUE(click(child(item("JobsTutorialPanel"), "NextTutButton")));
    app->settle(50);
    openTabUntil("JobsTabButton", [this] { return app->app()->jobs()->loading(); });
    EXPECT_FALSE(item("JobsTutorialPanel"));
}

}  // namespace
}  // namespace quorin::testing
