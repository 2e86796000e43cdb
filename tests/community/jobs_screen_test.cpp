// The jobs board on the real screens over a real quorin-server: the rows, the empty board, a
// posting's panel and the apply button with its shared count, and posting from the form
// (empty optional fields, a missing required one, a refused write), the board's pages (newest
// first, more on scroll) and deleting one's own posting.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstdio>

#include "src/app/app.h"
#include "src/community/jobsboard.h"
#include "messagesfixture.h"

namespace quorin::testing {
namespace {

// Fills all six texts of a posting, so a test reaches an edge case by replacing or erasing a
// single field. Company and description are derived from the title: "TD" gives "Studio TD" and
// "About TD".
Value job(const std::string& title, const std::string& website = "https://jobs.test/apply") {
    return Value{{"title", title},       {"company", "Studio " + title}, {"rate", "400/day"},
                 {"location", "Remote"}, {"content", "About " + title},  {"website", website}};
}

class JobsTest : public MessagesFixture {
protected:
    JobsBoard& board() { return *app->app()->jobs(); }
    void openJobs() {
        openTabUntil("JobsTabButton", [this] { return board().loading(); });
    }
    std::string rows() {
        std::string s;
        for (QQuickItem* r : rowsOf("JobsScrollView"))
            s += (s.empty() ? "" : ",") + textOf(r, "SubjectText").toStdString() + "|" +
                 textOf(r, "CompanyText").toStdString() + "|" +
                 textOf(r, "LocationText").toStdString() + "|" +
                 textOf(r, "RateText").toStdString();
        return s;
    }
    QQuickItem* row(const char* title) {
        for (QQuickItem* r : rowsOf("JobsScrollView"))
            if (textOf(r, "SubjectText") == QLatin1String(title)) return r;
        return nullptr;
    }
    void fill(std::initializer_list<std::pair<const char*, const char*>> fields) {
        for (const auto& [name, text] : fields)
            app->setText(QString::fromLatin1(name), QString::fromLatin1(text));
    }
};

TEST_F(JobsTest, AnEmptyBoardSaysSoAndOffersToPostOne) {
    start();
    openJobs();
    EXPECT_EQ(rows(), "");
    EXPECT_EQ(board().jobs()->count(), 0);
    EXPECT_TRUE(item("JobsEmptyText")->isVisible());
    EXPECT_TRUE(item("PostJobButton")->isVisible());
    screenshot("jobs-empty");
}

TEST_F(JobsTest, FivePostingsAndApplyingCountsTheTapAndOpensTheAddress) {
    Value jobs = Value::object();
    for (const char* t : {"Animator", "Rigger", "Modeler", "Lighter", "TD"})
        jobs[std::string("j") + t] = job(t);
    jobs["jRigger"]["website"] = "studio.test/rigger";
    jobs["jAnimator"]["content"] = "Shots for a feature.\nKeys and polish.\nRemote is fine.\nStart in May.";
    asMaintainer("PUT", "/jobs", jobs);
    asMaintainer("PUT", "/general/jobsClicked", 4);
    start();
    openJobs();
    // Newest first; records without a time of posting go by key, the latest key first.
    EXPECT_EQ(rows(),
              "TD|Studio TD|Remote|400/day,Rigger|Studio Rigger|Remote|400/day,"
              "Modeler|Studio Modeler|Remote|400/day,Lighter|Studio Lighter|Remote|400/day,"
              "Animator|Studio Animator|Remote|400/day");
    // The view is as tall as its rows: every posting is on the page, none scrolled away.
    const QList<QQuickItem*> shown = rowsOf("JobsScrollView");
    EXPECT_DOUBLE_EQ(item("JobsScrollView")->height(),
                     shown.last()->y() + shown.last()->height() - shown.first()->y());
    EXPECT_FALSE(item("JobsEmptyText")->isVisible());
    // A row shows the first three lines of its description.
    QQuickItem* about = child(row("Animator"), "DescriptionText");
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->property("lineCount").toInt(), 3);
    EXPECT_TRUE(about->property("truncated").toBool());
    EXPECT_EQ(textOf(row("Rigger"), "DescriptionText"), "About Rigger");
    EXPECT_FALSE(child(row("Rigger"), "PostedText")->isVisible()) << "a record without its time";
    screenshot("jobs");

    ASSERT_TRUE(click(row("Rigger")));
    ASSERT_TRUE(app->visible("NewJobPanel"));
    EXPECT_EQ(app->text("NewJobTitle"), QStringLiteral("Rigger"));
    EXPECT_EQ(app->text("NewJobCompany"), QStringLiteral("Studio Rigger"));
    EXPECT_EQ(app->text("NewJobLocation"), QStringLiteral("Remote"));
    EXPECT_EQ(app->text("NewJobRate"), QStringLiteral("400/day"));
    EXPECT_EQ(app->text("NewJobContent"), QStringLiteral("About Rigger"));
    screenshot("job");
    ASSERT_TRUE(click(item("NewJobApplyButton")));
    ASSERT_EQ(app->browser.opened.size(), 1u);
    EXPECT_EQ(app->browser.opened[0], "http://studio.test/rigger");
    ASSERT_TRUE(becomes("/general/jobsClicked", "5"));

    // The panel of another posting applies to that one only.
    ASSERT_TRUE(click(item("NewJobCloseButton")));
    EXPECT_FALSE(app->visible("NewJobPanel"));
    ASSERT_TRUE(click(row("TD")));
    ASSERT_TRUE(click(item("NewJobApplyButton")));
    EXPECT_EQ(app->browser.opened.back(), "https://jobs.test/apply");
    ASSERT_TRUE(becomes("/general/jobsClicked", "6"));
}

TEST_F(JobsTest, ApplyOpensTheAddressEvenWhenTheCountCannotBeWritten) {
    asMaintainer("PUT", "/jobs/j1", job("Animator"));
    asMaintainer("PUT", "/general/jobsClicked", "many");
    start();
    openJobs();
    ASSERT_TRUE(click(row("Animator")));
    ASSERT_TRUE(click(item("NewJobApplyButton")));
    EXPECT_EQ(app->browser.opened, std::vector<std::string>{"https://jobs.test/apply"});
    app->settle(300);
    EXPECT_EQ(read("/general/jobsClicked").dump(), "\"many\"");
}

TEST_F(JobsTest, ARowWhoseRecordLacksAFieldDoesNotOpen) {
    Value partial = job("Partial");
    partial.erase("website");
    asMaintainer("PUT", "/jobs", Value{{"j1", partial}, {"j2", job("Whole")}});
    start();
    openJobs();
    EXPECT_EQ(rows(), "Whole|Studio Whole|Remote|400/day,Partial|Studio Partial|Remote|400/day");
    ASSERT_TRUE(click(row("Partial")));
    EXPECT_FALSE(app->visible("NewJobPanel"));
    ASSERT_TRUE(click(row("Whole")));
    EXPECT_TRUE(app->visible("NewJobPanel"));
}

TEST_F(JobsTest, PostingStoresTheTextsWithItsPosterAndAnEmptyRequiredFieldWritesNothing) {
    start();
    openJobs();
    ASSERT_TRUE(app->click(QStringLiteral("PostJobButton")));
    ASSERT_TRUE(app->visible("JobForm"));

    // An address that is not http or https is refused on the form.
    fill({{"jobTitle", "Rigger"}, {"jobCompany", "Pixel Barn"}, {"jobWebsite", "file:///etc"}});
    ASSERT_TRUE(app->click(QStringLiteral("SendJobButton")));
    EXPECT_TRUE(app->text("JobFormErrorText").contains(QStringLiteral("http or https")));
    fill({{"jobTitle", ""}});

    // Without a title nothing is written and the typed text stays.
    fill({{"jobCompany", "Pixel Barn"}, {"jobWebsite", "https://pixelbarn.test/jobs"}});
    ASSERT_TRUE(app->click(QStringLiteral("SendJobButton")));
    EXPECT_TRUE(app->visible("JobFormErrorText"));
    EXPECT_EQ(app->text("JobFormErrorText"), QStringLiteral("Please fill in the job title."));
    EXPECT_EQ(app->text("jobCompany"), QStringLiteral("Pixel Barn"));
    app->settle(200);
    EXPECT_EQ(read("/jobs").dump(), "null");
    screenshot("jobs-form");

    // Rate, location and description may stay empty: stored as empty texts.
    fill({{"jobTitle", "<b>Layout artist</b>"}});
    ASSERT_TRUE(app->click(QStringLiteral("SendJobButton")));
    ASSERT_TRUE(app->waitFor([&] { return board().jobs()->count() == 1 && !board().loading(); }))
        << "the board is read again once the posting is stored";
    app->settle(30);
    const Value jobs = read("/jobs");
    ASSERT_EQ(jobs.size(), 1u) << jobs.dump();
    Value stored = jobs.begin().value();
    ASSERT_TRUE(stored["posted"].is_number_integer()) << stored.dump();
    // The date of posting in the user's locale, on the row and on the panel.
    const QString posted = QLocale().toString(
        QDateTime::fromMSecsSinceEpoch(stored["posted"].get<std::int64_t>()), QLocale::ShortFormat);
    stored.erase("posted");
    EXPECT_EQ(stored.dump(),
              R"({"company":"Pixel Barn","content":"","location":"","poster":")" + uid +
                  R"(","rate":"","title":"<b>Layout artist</b>",)"
                  R"("website":"https://pixelbarn.test/jobs"})");
    EXPECT_EQ(rows(), "<b>Layout artist</b>|Pixel Barn||");
    // The fields left empty take no room, on the row and on the panel.
    for (const char* empty : {"LocationText", "RateText", "DescriptionText"})
        EXPECT_FALSE(child(row("<b>Layout artist</b>"), empty)->isVisible()) << empty;
    EXPECT_EQ(textOf(row("<b>Layout artist</b>"), "PostedText"), posted);
    ASSERT_TRUE(click(row("<b>Layout artist</b>")));
    ASSERT_TRUE(app->visible("NewJobPanel"));
    EXPECT_TRUE(app->visible("NewJobCompany"));
    EXPECT_EQ(app->text("NewJobPosted"), "Posted " + posted);
    for (const char* empty : {"NewJobLocation", "NewJobRate", "NewJobContent"})
        EXPECT_FALSE(app->visible(empty)) << empty;
    ASSERT_TRUE(click(item("NewJobCloseButton")));
    EXPECT_EQ(child(row("<b>Layout artist</b>"), "SubjectText")->property("textFormat").toInt(),
              int(Qt::PlainText));
    EXPECT_FALSE(app->visible("JobForm"));
    EXPECT_FALSE(app->visible("JobFormErrorText"));
    EXPECT_EQ(app->text("jobTitle"), QString());
}

TEST_F(JobsTest, ARefusedPostingSaysWhyAndKeepsTheForm) {
    start();
    openJobs();
    ASSERT_TRUE(app->click(QStringLiteral("PostJobButton")));
    // The rules bound a title to 256 characters.
    const QString longTitle(300, QLatin1Char('x'));
    app->setText(QStringLiteral("jobTitle"), longTitle);
    fill({{"jobCompany", "Pixel Barn"}, {"jobWebsite", "https://pixelbarn.test/jobs"}});
    ASSERT_TRUE(app->click(QStringLiteral("SendJobButton")));
    ASSERT_TRUE(app->waitFor([&] { return app->visible("JobFormErrorText"); }, 8000));
    EXPECT_TRUE(
        app->text("JobFormErrorText").startsWith(QStringLiteral("The job could not be posted:")))
        << app->text("JobFormErrorText").toStdString();
    EXPECT_EQ(app->text("jobTitle"), longTitle);
    EXPECT_TRUE(app->visible("JobForm"));
    EXPECT_EQ(read("/jobs").dump(), "null");
}

// 120 postings: the newest 50 first, newest at the top; scrolled to the end the next 50, then
// the last 20, each once, and nothing more after that.
TEST_F(JobsTest, TheBoardReadsTheNewestFiftyFirstAndMoreOnScroll) {
    Value all = Value::object();
    for (int i = 0; i < 120; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "j%03d", i);
        all[key] = job("Job " + std::to_string(i));
        all[key]["poster"] = "someone";
        // Three postings share each time: a page boundary falls among equal times.
        all[key]["posted"] = 1'700'000'000'000 + i / 3;
    }
    asMaintainer("PUT", "/jobs", all);
    start();
    openJobs();
    auto titles = [&] {
        std::vector<std::string> t;
        for (const jobs::Job& j : board().jobs()->rows()) t.push_back(j.title);
        return t;
    };
    ASSERT_EQ(board().jobs()->count(), 50);
    EXPECT_EQ(titles().front(), "Job 119");
    EXPECT_EQ(textOf(rowsOf("JobsScrollView").first(), "SubjectText"), "Job 119");
    EXPECT_TRUE(board().hasMore());

    QQuickItem* page = item("jobsPanel");
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->childItems().isEmpty());
    QQuickItem* flick = page->childItems().first();  // the tab's scrolling page
    auto scrollToEnd = [&] {
        const qreal end = flick->property("contentHeight").toReal() - flick->height();
        flick->setProperty("contentY", std::max<qreal>(0, end));
    };
    for (int expected : {100, 120}) {
        scrollToEnd();
        ASSERT_TRUE(app->waitFor([&] {
            return board().jobs()->count() == expected && !board().loading();
        })) << board().jobs()->count();
        flick->setProperty("contentY", 0);
    }
    scrollToEnd();
    app->settle(200);
    EXPECT_FALSE(board().hasMore());
    const std::vector<std::string> t = titles();
    ASSERT_EQ(t.size(), 120u);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(t[std::size_t(i)], "Job " + std::to_string(119 - i));
}

// One's own posting has a delete button that asks first; another's has none. The row goes
// when the server has removed the record.
TEST_F(JobsTest, APosterDeletesTheirOwnPostingAfterConfirming) {
    Value mine = job("Mine"), theirs = job("Theirs");
    mine["poster"] = uid;
    mine["posted"] = 1'700'000'000'001;
    theirs["poster"] = "someone";
    theirs["posted"] = 1'700'000'000'000;
    asMaintainer("PUT", "/jobs", Value{{"jMine", mine}, {"jTheirs", theirs}});
    start();
    openJobs();
    EXPECT_EQ(rows(), "Mine|Studio Mine|Remote|400/day,Theirs|Studio Theirs|Remote|400/day");
    EXPECT_FALSE(child(row("Theirs"), "JobDeleteButton")->isVisible());
    QQuickItem* r = row("Mine");
    ASSERT_TRUE(child(r, "JobDeleteButton")->isVisible());
    ASSERT_TRUE(click(child(r, "JobDeleteButton")));
    ASSERT_TRUE(app->waitFor([&] { return child(r, "JobDeleteConfirmButton")->isVisible(); }));
    EXPECT_FALSE(app->visible("NewJobPanel"));
    screenshot("jobs-delete");
    // Kept: nothing is removed.
    ASSERT_TRUE(click(child(r, "JobDeleteCancelButton")));
    app->settle(100);
    EXPECT_NE(read("/jobs/jMine").dump(), "null");
    ASSERT_TRUE(click(child(r, "JobDeleteButton")));
    ASSERT_TRUE(app->waitFor([&] { return child(r, "JobDeleteConfirmButton")->isVisible(); }));
    ASSERT_TRUE(click(child(r, "JobDeleteConfirmButton")));
    ASSERT_TRUE(app->waitFor([&] { return board().jobs()->count() == 1; }));
    EXPECT_EQ(rows(), "Theirs|Studio Theirs|Remote|400/day");
    EXPECT_EQ(read("/jobs/jMine").dump(), "null");
    // Another's posting is not deleted by its key either.
    board().deleteJob(QStringLiteral("jTheirs"));
    app->settle(200);
    EXPECT_NE(read("/jobs/jTheirs").dump(), "null");
    EXPECT_EQ(board().jobs()->count(), 1);
}

}  // namespace
}  // namespace quorin::testing
