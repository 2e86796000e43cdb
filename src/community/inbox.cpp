// The inbox: the rows and the unread count, the message panel with its featured action,
// marking read and deleting, and the change stream that counts an arriving message.
#include "src/community/inbox.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <string_view>

#include "client/database.h"
#include "layout/paths.h"
#include "src/core/ports/ports.h"
#include "src/core/scheduler.h"
#include "src/core/session.h"
#include "src/ui/themeimage.h"
#include "tree/pushid.h"
#include "tree/query.h"

namespace quorin {

Q_LOGGING_CATEGORY(lcMessages, "quorin.messages")

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The packaged pictures of an unread and a read inbox row.
QUrl envelope(bool read) {
    return read ? themeButtonImage(QStringLiteral("Gray"), QStringLiteral("read"))
                : themeButtonImage(QStringLiteral("Green"), QStringLiteral("message"));
}

// The date a message shows: the time its push key carries, in the user's locale; for a key
// that carries none, the stored text (written in the sender's locale), which stays as it is.
QString shownDate(const std::string& id, const QString& stored) {
    if (const std::optional<std::int64_t> t = pushKeyTime(id))
        return QLocale().toString(QDateTime::fromMSecsSinceEpoch(*t), QLocale::ShortFormat);
    return stored;
}

}  // namespace

// ---- MessagesModel

QVariant MessagesModel::data(const QModelIndex& index, int role) const {
    const inbox::Message* m = index.isValid() ? at(index.row()) : nullptr;
    if (!m) return {};
    switch (role) {
        case Id:
            return q(m->id);
        case Subject:
            return q(m->subject);
        case Sender:
            return q(m->from);
        case Date:
            return shownDate(m->id, q(m->date));
        case Read:
            return m->read;
        case Envelope:
            return envelope(m->read);
        default:
            return {};
    }
}

QHash<int, QByteArray> MessagesModel::roleNames() const {
    return {{Id, "messageId"}, {Subject, "subject"}, {Sender, "sender"},
            {Date, "date"},    {Read, "read"},       {Envelope, "envelope"}};
}

int MessagesModel::rowOf(const std::string& id) const {
    for (int i = 0; i < count(); ++i)
        if (at(i)->id == id) return i;
    return -1;
}

void MessagesModel::markRead(int row) {
    if (const inbox::Message* m = at(row); m && !m->read)
        update(row, [](inbox::Message& r) { r.read = true; }, {Read, Envelope});
}

// ---- Inbox

Inbox::Inbox(Database& db, std::shared_ptr<Session> session, ports::Ports& ports,
             Scheduler& scheduler, QObject* parent)
    : QObject(parent), m_db(db), m_session(std::move(session)), m_ports(ports) {
    using namespace std::chrono_literals;
    scheduler.every(
        10s, 30min, [this] { countUnread(); }, this);
}

Inbox::~Inbox() {
    unfollow();
}

void Inbox::setLoading(bool on) {
    if (m_loading == on) return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

void Inbox::refresh() {
    const std::optional<User> u = m_session->user();
    if (!u) return;
    const quint64 round = ++m_round;
    m_listed = true;
    follow(u->uid);
    setLoading(true);
    // Unread (false) before read (true); within each, key order, which is the order of sending.
    const Query query = Query::orderByChild("read").first(inbox::kInboxRows);
    std::weak_ptr<Session> weak = m_session;
    QPointer<Inbox> self(this);
    m_db.query(layout::inbox(u->uid), query, [weak, self, round](Result<Snapshot> r) {
        if (r.status().cancelled()) return;
        auto s = weak.lock();
        if (!s) return;
        if (!r.ok())
            qCDebug(lcMessages).noquote() << "the inbox was not read:" << q(r.status().message());
        std::vector<inbox::Message> rows =
            r.ok() ? inbox::messagesOf(r->children()) : std::vector<inbox::Message>{};
        s->link.post([self, round, ok = r.ok(), rows = std::move(rows)]() mutable {
            if (!self || round != self->m_round) return;
            if (ok) self->m_messages.setRows(std::move(rows));
            self->setLoading(false);
        });
    });
}

void Inbox::unfollow() {
    if (m_stream) m_stream->end();
    m_stream.reset();
    m_followedUid.clear();
}

// Follows the inbox of `uid` (or nothing when signed out). A message that arrives counts
// again at once; the timed count goes on beside it.
void Inbox::follow(const std::string& uid) {
    if (uid == m_followedUid) return;
    unfollow();
    if (uid.empty()) return;
    m_followedUid = uid;
    std::weak_ptr<Session> weak = m_session;
    QPointer<Inbox> self(this);
    // The first whole value is what the timed count reads anyway; a later one comes after the
    // stream was lost and found again and may hold messages that arrived meanwhile. A stream
    // that has ended for good is followed again by the next count.
    auto seenValue = std::make_shared<std::atomic<bool>>(false);
    m_stream = m_db.listen(layout::inbox(uid), [weak, self, seenValue, uid](const ChangeEvent& e) {
        auto s = weak.lock();
        if (!s) return;
        if (e.kind == ChangeEvent::Kind::Error) {
            qCDebug(lcMessages) << "inbox stream ended:" << e.error.message().c_str();
            s->link.post([self, uid] {
                if (self && self->m_followedUid == uid) self->m_followedUid.clear();
            });
            return;
        }
        const bool again = e.kind == ChangeEvent::Kind::Value && seenValue->exchange(true);
        const bool arrived = inbox::bringsMessage(e);
        if (again || arrived)
            s->link.post([self, arrived] {
                if (!self) return;
                self->countUnread();
                if (arrived) Q_EMIT self->messageArrived();
                // The list on screen takes the message too.
                if (self->m_listed) self->refresh();
            });
    });
}

void Inbox::countUnread() {
    const std::optional<User> u = m_session->user();
    follow(u ? u->uid : std::string());
    if (!u) return;
    // The dates are texts: "most recent" is the last in their text order.
    const Query query = Query::orderByChild("date").last(inbox::kCounted);
    std::weak_ptr<Session> weak = m_session;
    QPointer<Inbox> self(this);
    m_db.query(layout::inbox(u->uid), query, [weak, self](Result<Snapshot> r) {
        if (r.status().cancelled()) return;
        auto s = weak.lock();
        if (!s) return;
        if (!r.ok()) {
            qCDebug(lcMessages).noquote() << "the unread count failed:" << q(r.status().message());
            return;
        }
        s->link.post([self, unread = inbox::unreadOf(r->children())] {
            if (!self || self->m_unread == unread) return;
            self->m_unread = unread;
            Q_EMIT self->unreadChanged();
        });
    });
}

void Inbox::openRow(int row) {
    const inbox::Message* m = m_messages.at(row);
    if (!m) return;
    if (!m->complete) {
        qCDebug(lcMessages) << "message" << q(m->id) << "lacks a field";
        return;
    }
    const inbox::Message open = *m;
    openMessage(q(open.id), q(open.subject), q(open.content), q(open.from), q(open.date),
                q(open.featuredText), q(open.featuredWarrior), q(open.featuredWebsite),
                q(open.featuredWarriorName), q(open.newTool));
}

void Inbox::openMessage(const QString& id, const QString& subject, const QString& content,
                        const QString& sender, const QString& date, const QString& featuredText,
                        const QString& featuredWarrior, const QString& featuredWebsite,
                        const QString& featuredWarriorName, const QString& newTool) {
    m_open = inbox::Message{id.toStdString(),
                            subject.toStdString(),
                            content.toStdString(),
                            sender.toStdString(),
                            date.toStdString(),
                            featuredText.toStdString(),
                            featuredWarrior.toStdString(),
                            featuredWebsite.toStdString(),
                            featuredWarriorName.toStdString(),
                            newTool.toStdString(),
                            true,
                            true};
    m_message = {{QStringLiteral("subject"), subject},
                 {QStringLiteral("content"), content},
                 {QStringLiteral("sender"), sender},
                 {QStringLiteral("date"), shownDate(id.toStdString(), date)},
                 {QStringLiteral("featuredText"), featuredText}};
    switch (inbox::featuredOf(m_open.featuredText)) {
        case inbox::Featured::None:
            m_featuredLabel.clear();
            break;
        case inbox::Featured::Player:
            m_featuredLabel = featuredWarriorName;
            break;
        case inbox::Featured::Website:
            m_featuredLabel = tr("Go!");
            break;
        case inbox::Featured::Tool:
            m_featuredLabel = tr("Get tool!");
            break;
    }
    m_featured = inbox::featuredOf(m_open.featuredText) != inbox::Featured::None;
    m_messageOpen = true;
    Q_EMIT messageChanged();
    // Its row turns grey at once; the stored flag follows.
    m_messages.markRead(m_messages.rowOf(m_open.id));

    if (const std::optional<User> u = m_session->user()) {
        m_db.update({{layout::key(layout::message(u->uid, m_open.id)) + "read/", true}},
                    [](Status s) {
                        if (!s.ok() && !s.cancelled())
                            qCDebug(lcMessages).noquote()
                                << "marking a message read failed:" << q(s.message());
                    });
    }
}

void Inbox::runFeatured() {
    if (!m_messageOpen) return;
    switch (inbox::featuredOf(m_open.featuredText)) {
        case inbox::Featured::None:
            break;
        case inbox::Featured::Player:
            if (m_ports.profiles) m_ports.profiles->openProfile(q(m_open.featuredWarrior));
            break;
        case inbox::Featured::Website:
            if (m_ports.links) m_ports.links->openWebAddress(q(m_open.featuredWebsite));
            break;
        case inbox::Featured::Tool:
            if (m_ports.library) m_ports.library->downloadTool(q(m_open.newTool));
            break;
    }
}

void Inbox::deleteOpen() {
    if (m_messageOpen) deleteMessage(q(m_open.id));
}

void Inbox::deleteMessage(const QString& id) {
    const std::optional<User> u = m_session->user();
    if (!u) return;
    m_db.remove(layout::message(u->uid, id.toStdString()), [](Status s) {
        if (!s.ok() && !s.cancelled())
            qCDebug(lcMessages).noquote() << "deleting a message failed:" << q(s.message());
    });
    // Issued after the removal, the new inbox read sees it gone.
    refresh();
    closeMessage();
}

void Inbox::closeMessage() {
    if (m_messageOpen) {
        m_messageOpen = false;
        Q_EMIT messageChanged();
    }
    countUnread();
}

void Inbox::clear() {
    m_listed = false;
    m_messages.setRows({});
}

}  // namespace quorin
