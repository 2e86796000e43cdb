// The inbox: the notification count and badges, the inbox rows, the message panel with its
// featured action, marking read and deleting.
#include "src/community/messages.h"

#include <QLoggingCategory>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include "client/database.h"
#include "src/community/elements.h"
#include "src/core/elements.h"
#include "layout/paths.h"
#include "tree/path.h"
#include "tree/query.h"
#include "src/ui/themeimage.h"

namespace quorin {

namespace el = community_elements;
namespace core_el = core_elements;

Q_LOGGING_CATEGORY(lcMessages, "quorin.messages")

namespace {

// The packaged pictures of an unread and a read inbox row.
QUrl unreadImage() {
    return themeButtonImage(QStringLiteral("Green"), QStringLiteral("message"));
}
QUrl readImage() {
    return themeButtonImage(QStringLiteral("Gray"), QStringLiteral("read"));
}

// The fields a row hands to the panel; a record without one of them does not open it.
constexpr const char* kPanelFields[] = {"subject",
                                        "content",
                                        "from",
                                        "date",
                                        "featuredText",
                                        "featuredWarrior",
                                        "featuredWebsite",
                                        "featuredWarriorName"};

QString textOf(const Snapshot& record, const char* field) {
    return QString::fromStdString(record.child(field).text());
}

}  // namespace

Messages::Messages(AppContext& ctx) : m_ctx(ctx) {
    ctx.session()->watch(m_shared->checkMessages);
    ctx.session()->watch(m_shared->checkNotifications);
}

void Messages::registerSteps(RefreshLoop& loop) {
    // Step 11 stays raised for good; it runs in every frame that runs for other reasons and
    // keeps no frames going of its own, so an idle app still does not wake.
    loop.add(
        11, m_shared->checkNotifications, [this] { return stepNotifications(); }, false);
    loop.add(15, m_shared->checkMessages, [this] { return stepMessages(); });
}

// ---- Loading

void Messages::getMessages() {
    const std::optional<User> u = m_ctx.currentUser();
    if (!u) return;
    // Unread (false) before read (true); within each, key order, which is the order of sending.
    const Query q = Query::orderByChild("read").first(inboxlayout::kInboxRows);
    m_ctx.services()->database().query(layout::inbox(u->uid), q,
                                       [shared = m_shared](Result<Snapshot> r) {
                                           if (!r.ok()) {
                                               if (!r.status().cancelled())
                                                   qCDebug(lcMessages) << "faulted";
                                               return;
                                           }
                                           shared->messagesDict.publish(tableOf(*r));
                                           shared->checkMessages.raise();
                                       });
}

void Messages::teardown() {
    if (m_inboxStream) m_inboxStream->end();
    m_inboxStream.reset();
    m_followedUid.clear();
}

bool Messages::bringsMessage(const ChangeEvent& e) {
    if (e.kind != ChangeEvent::Kind::Put && e.kind != ChangeEvent::Kind::Patch) return false;
    // Each written value with its path below the inbox, as message key and field.
    auto brings = [](std::string_view path, const Value& v) {
        const Path at = Path::parse(path);
        const std::vector<std::string>& parts = at.keys();
        if (parts.size() == 1) return v.is_object() && v.contains("subject");
        return parts.size() == 2 && parts[1] == "subject" && !v.is_null();
    };
    if (e.kind == ChangeEvent::Kind::Put) {
        if (e.path == "/" && e.data.is_object()) {
            for (const auto& [key, v] : e.data.items())
                if (brings(key, v)) return true;
            return false;
        }
        return brings(e.path, e.data);
    }
    if (!e.data.is_object()) return false;
    for (const auto& [key, v] : e.data.items())
        if (brings(e.path + "/" + key, v)) return true;
    return false;
}

// Follows the inbox of `u` (or nothing when signed out). A message that arrives counts
// again at once; the timed count goes on beside it.
void Messages::followInbox(const std::optional<User>& u) {
    const std::string uid = u ? u->uid : std::string();
    if (uid == m_followedUid) return;
    teardown();
    if (uid.empty()) return;
    m_followedUid = uid;
    std::weak_ptr<Session> weak = m_ctx.session();
    // The first whole value is what the timed count reads anyway; a later one comes after the
    // stream was lost and found again and may hold messages that arrived meanwhile. A stream
    // that has ended for good is followed again by the next count.
    auto seenValue = std::make_shared<std::atomic<bool>>(false);
    m_inboxStream = m_ctx.services()->database().listen(
        layout::inbox(uid), [this, weak, seenValue, uid](const ChangeEvent& e) {
            auto s = weak.lock();
            if (!s) return;
            if (e.kind == ChangeEvent::Kind::Error) {
                qCDebug(lcMessages) << "inbox stream ended:" << e.error.message().c_str();
                s->link.post([this, uid] {
                    if (m_followedUid == uid) m_followedUid.clear();
                });
                return;
            }
            const bool again = e.kind == ChangeEvent::Kind::Value && seenValue->exchange(true);
            if (again || bringsMessage(e)) s->link.post([this] { getNotifications(); });
        });
}

void Messages::getNotifications() {
    const std::optional<User> u = m_ctx.currentUser();
    followInbox(u);
    if (!u) return;
    // The dates are texts: "most recent" is the last in their text order.
    const Query q = Query::orderByChild("date").last(inboxlayout::kCounted);
    m_ctx.services()->database().query(
        layout::inbox(u->uid), q, [shared = m_shared](Result<Snapshot> r) {
            if (!r.ok()) {
                if (!r.status().cancelled()) qCDebug(lcMessages) << "faulted";
                return;
            }
            int unread = 0;
            for (const Snapshot& m : r->children())
                if (m.child("read").text() == "False") ++unread;
            shared->notificationCounter.store(unread, std::memory_order_relaxed);
            shared->checkNotifications.raise();
        });
}

// ---- The badges (step 11) and the inbox rows (step 15)

Status Messages::stepNotifications() {
    const int n = m_shared->notificationCounter.load(std::memory_order_relaxed);
    ScreenSystem& screen = m_ctx.screen();
    for (const QString& badge : {el::Notification, el::InnerNotification}) {
        QQuickItem* b = screen.element(badge);
        if (!b) return Status::NotFound(badge.toStdString() + " is missing");
        QQuickItem* text = ScreenSystem::child(b, el::LabelText);
        if (!text) return Status::NotFound(badge.toStdString() + " has no Text");
        const QString shown = n < 1 ? QStringLiteral("0") : QString::number(n);
        if (text->property("text").toString() != shown) text->setProperty("text", shown);
        b->setVisible(n >= 1);  // a badge on a hidden screen keeps its own flag for later
    }
    return Status::Ok();
}

Status Messages::makeRow(QQuickItem* list, const Snapshot& message, double& h) {
    QQuickItem* row = m_ctx.screen().create(el::MessageTemplate, list);
    if (!row) return Status::Internal("MessageTemplate cannot be made");
    QQuickItem* subject = ScreenSystem::child(row, el::SubjectText);
    QQuickItem* sender = ScreenSystem::child(row, el::SenderText);
    QQuickItem* date = ScreenSystem::child(row, el::MessageDateText);
    QQuickItem* image = ScreenSystem::child(row, el::Image);
    if (!subject || !sender || !date || !image)
        return Status::InvalidArgument("MessageTemplate lacks one of its texts or its Image");
    subject->setProperty("text", textOf(message, "subject"));
    sender->setProperty("text", textOf(message, "from"));
    date->setProperty("text", textOf(message, "date"));
    QPointer<QQuickItem> picture(image);
    ScreenSystem::onClicked(row, [this, message, picture] {
        for (const char* f : kPanelFields)
            if (!message.hasChild(f)) {
                qCDebug(lcMessages) << "message" << message.key().c_str() << "has no" << f;
                return;
            }
        auto t = [&message](const char* f) { return textOf(message, f); };
        openMessagePanel(QString::fromStdString(message.key()), picture, t("subject"), t("content"),
                         t("from"), t("date"), t("featuredText"), t("featuredWarrior"),
                         t("featuredWebsite"), t("featuredWarriorName"),
                         message.hasChild("newTool") ? t("newTool") : QString());
    });
    image->setProperty("source",
                       message.child("read").text() == "False" ? unreadImage() : readImage());
    h = row->height();
    return Status::Ok();
}

Status Messages::stepMessages() {
    m_shared->checkMessages.clear();
    const std::shared_ptr<const Table> messages = m_shared->messagesDict.take();
    QQuickItem* list = m_ctx.screen().element(el::MessagesScrollView);
    if (!list) return Status::NotFound("MessagesScrollView is missing");
    ScreenSystem::removeChildren(list);
    double h = inboxlayout::kRowHeight;
    int i = 0;
    Status result;
    for (const Snapshot& message : *messages) {
        result = makeRow(list, message, h);
        if (!result.ok()) break;
        ++i;
    }
    list->setHeight(inboxlayout::containerHeight(i, h));
    return result;
}

// ---- The message panel

QQuickItem* Messages::panel() {
    if (m_panel) return m_panel;
    QQuickItem* canvas = m_ctx.screen().element(core_el::MainCanvas);
    if (!canvas) return nullptr;
    const QVariantMap props{{QStringLiteral("settings"),
                             QVariant::fromValue(m_ctx.screen().object(core_el::Settings))}};
    QQuickItem* p = m_ctx.screen().create(el::MessagePanel, canvas, props);
    if (!p) return nullptr;
    ScreenSystem::fill(p);
    // Over the settings screen; under a player profile (which a featured button opens), the
    // tutorial overlays, the loading cover and the popups.
    p->setZ(550);
    p->setVisible(false);
    ScreenSystem::onClicked(ScreenSystem::child(p, el::MessageFeaturedButton), [this] {
        if (m_featuredAction) m_featuredAction();
    });
    ScreenSystem::onClicked(ScreenSystem::child(p, el::MessageDeleteButton), [this] {
        if (m_deleteAction) m_deleteAction();
    });
    ScreenSystem::onClicked(ScreenSystem::child(p, el::MessageCloseButton),
                            [this] { closeMessagePanel(); });
    m_panel = p;
    return p;
}

void Messages::openMessagePanel(const QString& id, QObject* image, const QString& subject,
                                const QString& content, const QString& sender, const QString& date,
                                const QString& featuredText, const QString& featuredWarrior,
                                const QString& featuredWebsite, const QString& featuredWarriorName,
                                const QString& newTool) {
    QQuickItem* p = panel();
    if (!p) {
        qCDebug(lcMessages) << "the message panel cannot be made";
        return;
    }
    p->setVisible(true);
    if (image) image->setProperty("source", readImage());
    auto set = [p](const QString& name, const QString& text) {
        if (QQuickItem* e = ScreenSystem::child(p, name)) e->setProperty("text", text);
    };
    set(el::MessageSubject, subject);
    set(el::MessageContent, content);
    set(el::MessageSender, sender);
    set(el::MessageDate, date);
    set(el::MessageFeaturedText, featuredText);

    QQuickItem* featured = ScreenSystem::child(p, el::MessageFeaturedButton);
    QQuickItem* label = featured ? ScreenSystem::child(featured, el::LabelText) : nullptr;
    auto activate = [&](std::function<void()> action, const QString& text) {
        m_featuredAction = std::move(action);
        if (label) label->setProperty("text", text);
        if (featured) featured->setVisible(true);
    };
    if (featuredText == QLatin1String("Content:")) {
        m_featuredAction = nullptr;
        if (featured) featured->setVisible(false);
    } else if (featuredText == QLatin1String("Featured warrior:")) {
        // The players' feature owns profiles; it is reached by its operation's name.
        activate(
            [this, featuredWarrior] {
                if (!m_ctx.call("openPlayerProfile", Q_ARG(QString, featuredWarrior)))
                    qCDebug(lcMessages) << "no player profiles in this build";
            },
            featuredWarriorName);
    } else if (featuredText == QLatin1String("View more:")) {
        activate(
            [this, featuredWebsite] {
                m_ctx.call("openWebBrowser", Q_ARG(QString, featuredWebsite));
            },
            QStringLiteral("Go!"));
    } else if (featuredText == QLatin1String("New tool:")) {
        activate([this, newTool] { m_ctx.call("downloadNewTool", Q_ARG(QString, newTool)); },
                 QStringLiteral("Get tool!"));
    }
    m_deleteAction = [this, id] { deleteMessage(id); };

    if (const std::optional<User> u = m_ctx.currentUser()) {
        m_ctx.services()->database().update(
            {{layout::key(layout::message(u->uid, id.toStdString())) + "read/", true}},
            [](Status s) {
                if (!s.ok() && !s.cancelled())
                    qCDebug(lcMessages).noquote()
                        << "marking a message read failed:" << QString::fromStdString(s.message());
            });
    }
}

void Messages::deleteMessage(const QString& id) {
    const std::optional<User> u = m_ctx.currentUser();
    if (!u) return;
    m_ctx.services()->database().remove(layout::message(u->uid, id.toStdString()), [](Status s) {
        if (!s.ok() && !s.cancelled())
            qCDebug(lcMessages).noquote()
                << "deleting a message failed:" << QString::fromStdString(s.message());
    });
    // Issued after the removal, the new inbox read sees it gone.
    getMessages();
    closeMessagePanel();
}

void Messages::closeMessagePanel() {
    if (m_panel) m_panel->setVisible(false);
    getNotifications();
}

}  // namespace quorin
