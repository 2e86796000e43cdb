// Inbox benchmark: the inbox of the messages tab with 10,000 messages in one inbox, on the
// app's real screens over its embedded backend (the store a single user runs). Measured: the
// inbox query alone (unread first, the first 20), against the same query over an inbox of 20
// messages; and the whole pass as the tab runs it (the inbox's refresh, the completion, the
// model's reset and the view's 20 rows laid out), with the reset and layout alone against
// making and destroying 20 bare instances of the row. Prints min/median/max of each and the
// ratios; exits 1 when the query over 10,000 messages costs more than 3 times the one over 20,
// or the reset more than 3 times the bare instances (the budget of every list).
//
//   QT_QPA_PLATFORM=offscreen build/<name>/bench/messages/inbox_bench [rounds]

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

#include "app/appharness.h"
#include "smoke.h"
#include "src/app/app.h"
#include "src/community/inbox.h"
#include "layout/paths.h"
#include "tree/pushid.h"
#include "tree/query.h"

namespace {

using quorin::Query;
using quorin::Result;
using quorin::Snapshot;
using quorin::Value;

struct Stats {
    double min, median, max;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}
void print(const char* what, const Stats& s) {
    std::printf("%-58s min %8.3f  median %8.3f  max %8.3f ms\n", what, s.min, s.median, s.max);
}

Value message(int i, bool read) {
    char date[32];
    std::snprintf(date, sizeof date, "12/%02d/2026 %d:%02d:00 AM", 1 + i % 28, 1 + i % 12, i % 60);
    return Value{{"subject", "Announcement " + std::to_string(i)},
                 {"content", std::string(400, 'x')},
                 {"from", "Velmora"},
                 {"read", read},
                 {"deleted", false},
                 {"to", "me"},
                 {"date", date},
                 {"senderID", ""},
                 {"featuredText", "Content:"},
                 {"featuredWebsite", ""},
                 {"featuredWarrior", ""},
                 {"featuredWarriorName", ""}};
}

// Fills messages/<uid> with `n` messages, one in three unread, in pages.
void seed(quorin::testing::AppHarness& app, const std::string& uid, int n) {
    quorin::PushIdGenerator keys;
    for (int first = 0; first < n; first += 1000) {
        quorin::UpdateMap m;
        for (int i = first; i < std::min(n, first + 1000); ++i)
            m.emplace_back("/" + quorin::layout::message(uid, keys.next()), message(i, i % 3 != 0));
        if (!app.write(m).ok()) std::exit(2);
    }
}

double queryMs(quorin::Database& db, const std::string& uid) {
    const Query q = Query::orderByChild("read").first(20);
    QElapsedTimer t;
    t.start();
    std::promise<Result<Snapshot>> done;
    db.query(quorin::layout::inbox(uid), q,
             [&](Result<Snapshot> r) { done.set_value(std::move(r)); });
    Result<Snapshot> r = done.get_future().get();
    const double ms = t.nsecsElapsed() / 1e6;
    if (!r.ok() || r->childrenCount() != 20) {
        std::fprintf(stderr, "inbox_bench: the query failed: %s\n",
                     r.ok() ? "not 20 rows" : r.status().toString().c_str());
        std::exit(2);
    }
    return ms;
}

// Runs the event loop until `done` holds; a timer keeps the wait from blocking for good.
template <typename F>
void spin(F done) {
    QTimer tick;
    tick.start(50);
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication qapp(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : quorin::bench::sized(30, 3);
    const int messages = quorin::bench::sized(10000, 500);
    quorin::testing::AppHarness app;
    std::promise<Result<quorin::User>> created;
    app.auth().createUser("bench@quorin.test", "secret-1",
                          [&](Result<quorin::User> u) { created.set_value(std::move(u)); });
    Result<quorin::User> user = created.get_future().get();
    if (!user.ok()) return 2;
    app.prefs().setInt("BasicTutorial", 1);
    app.prefs().setInt("MessagesTutorial", 1);
    app.prefs().setInt("SettingsInfoTutorial", 1);    // the settings screen opens at once
    app.prefs().setString("currentTheme", "Yellow");  // not a first run: the flags above stay
    app.prefs().save();
    if (!app.load()) return 2;
    spin([&] {
        return app.controller->session()->signedInRefreshes() > 0 &&
               app.controller->session()->user().has_value();
    });
    const std::string uid = user->uid;
    seed(app, uid, messages);
    seed(app, "small-inbox", 20);
    quorin::Database& db = app.database();

    std::vector<double> large, small, pass, rows, bare;
    for (int i = 0; i < 3; ++i) queryMs(db, uid), queryMs(db, "small-inbox");  // warm
    for (int r = 0; r < rounds; ++r) {
        large.push_back(queryMs(db, uid));
        small.push_back(queryMs(db, "small-inbox"));
    }

    quorin::Inbox& inbox = *app.app()->inbox();
    quorin::MessagesModel& model = *inbox.messages();
    app.controller->openSettings();
    app.settings->openMessageSettings();
    spin([&] { return !inbox.loading() && model.count() == 20; });
    QQuickItem* list = app.item(QStringLiteral("MessagesScrollView"));
    QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
    auto laidOut = [&] {
        QMetaObject::invokeMethod(list, "forceLayout");
        int n = 0;
        for (QQuickItem* r : content->childItems())
            if (r->objectName() == QLatin1String("MessageTemplate") && r->isVisible()) ++n;
        return n;
    };
    for (int r = 0; r < rounds + 3; ++r) {
        QElapsedTimer t;
        t.start();
        inbox.refresh();
        spin([&] { return !inbox.loading(); });
        const int n = laidOut();
        const double whole = t.nsecsElapsed() / 1e6;
        if (n != 20) {
            std::fprintf(stderr, "inbox_bench: %d rows drawn\n", n);
            return 2;
        }
        // The reset alone, with the rows that arrived: the model replaced and the view laid out.
        std::vector<quorin::inbox::Message> arrived;
        for (int i = 0; i < model.count(); ++i) arrived.push_back(*model.at(i));
        model.setRows({});
        laidOut();
        QElapsedTimer reset;
        reset.start();
        model.setRows(std::move(arrived));
        laidOut();
        const double built = reset.nsecsElapsed() / 1e6;
        if (r >= 3) {
            pass.push_back(whole);
            rows.push_back(built);
        }
    }

    QQmlComponent component(qmlEngine(list),
                            QUrl(QStringLiteral("qrc:/qt/qml/Quorin/MessageTemplate.qml")));
    for (int r = 0; r < rounds + 3; ++r) {
        QElapsedTimer t;
        t.start();
        std::vector<QQuickItem*> made;
        for (int i = 0; i < 20; ++i) {
            const QVariantMap props{{"index", i},
                                    {"subject", "Announcement " + QString::number(i)},
                                    {"sender", "Velmora"},
                                    {"date", "12/01/2026 1:00:00 AM"},
                                    {"envelope", QUrl()}};
            auto* item = qobject_cast<QQuickItem*>(
                component.createWithInitialProperties(props, qmlContext(list)));
            if (!item) {
                std::fprintf(stderr, "inbox_bench: %s\n", qPrintable(component.errorString()));
                return 2;
            }
            item->setParentItem(content);
            made.push_back(item);
        }
        for (QQuickItem* item : made) {
            item->setParentItem(nullptr);
            item->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (r >= 3) bare.push_back(t.nsecsElapsed() / 1e6);
    }

    const Stats l = stats(large), s = stats(small), p = stats(pass), w = stats(rows),
                b = stats(bare);
    const std::string largeInbox = std::to_string(messages) + " messages";
    print(("inbox query, " + largeInbox + " (first 20, unread first)").c_str(), l);
    print("inbox query, 20 messages", s);
    print(("inbox pass, " + largeInbox + " (refresh to 20 rows laid out)").c_str(), p);
    print("  the model's reset and the view's 20 rows alone", w);
    print("20 bare MessageTemplate instances made and destroyed", b);
    const double scale = l.median / s.median;
    const double screen = w.median / b.median;
    std::printf("query over %d against 20 messages: ratio %.2f (budget at most 3.0): %s\n",
                messages, scale, quorin::bench::verdict(scale <= 3.0));
    std::printf("reset against 20 bare instances: ratio %.2f (budget at most 3.0): %s\n", screen,
                quorin::bench::verdict(screen <= 3.0));
    const bool within = quorin::bench::passes("inbox query", {l.min, s.min}, scale <= 3.0) &&
                        quorin::bench::passes("reset", {w.min, b.min, p.min}, screen <= 3.0);
    app.close();
    return within ? 0 : 1;
}
