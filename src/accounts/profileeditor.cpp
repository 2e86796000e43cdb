/*
 * Loads a user's profile into a form, holds the edits and writes them back. load() starts two
 * database reads, whose completions are posted through the session's link and gathered in
 * m_incoming; arrived() turns them into m_loaded and m_typed once both are in. setField() then
 * changes m_typed, and save() writes from it what the rules in quorin::profile accept. m_round
 * ties each answer to its load, so a later load makes earlier answers void.
 */
#include "src/accounts/profileeditor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <chrono>

#include "client/auth.h"
#include "client/database.h"
#include "layout/paths.h"
#include "src/accounts/profilerules.h"
#include "src/core/ports/ports.h"
#include "src/core/scheduler.h"
#include "src/core/session.h"
#include "tree/path.h"

namespace quorin {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// How long "Copied" stays after the user id was copied.
constexpr std::chrono::milliseconds kCopiedNotice{2000};

// Only the six link fields have a phrase; the plain fields need none, since accepted() takes any
// text for them.
QString siteName(std::string_view key) {
    if (key == "video") return ProfileEditor::tr("The demo reel");
    if (key == "facebook") return ProfileEditor::tr("The Facebook link");
    if (key == "linkedin") return ProfileEditor::tr("The LinkedIn link");
    if (key == "youtube") return ProfileEditor::tr("The YouTube link");
    if (key == "vimeo") return ProfileEditor::tr("The Vimeo link");
    if (key == "twitter") return ProfileEditor::tr("The Twitter link");
    return q(std::string(key));
}

// Must agree with siteWords in editedFields(): the demo reel has two words, while every other
// link's single word equals its key, so the key itself can be quoted.
QString wordsOf(std::string_view key) {
    if (key == "video") return ProfileEditor::tr("\"youtube\" or \"vimeo\"");
    return QStringLiteral("\"%1\"").arg(q(std::string(key)));
}

}  // namespace

ProfileEditor::ProfileEditor(Database& db, Auth& auth, std::shared_ptr<Session> session,
                             ports::Ports& ports, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_auth(auth),
      m_session(std::move(session)),
      m_ports(ports),
      m_scheduler(scheduler) {}

QVariantMap ProfileEditor::loadedFields() const {
    QVariantMap m;
    for (const auto& [k, v] : m_loaded) m.insert(q(k), q(v));
    return m;
}

QString ProfileEditor::typed(const char* key) const {
    const auto it = m_typed.find(key);
    return it == m_typed.end() ? QString() : q(it->second);
}

QString ProfileEditor::videoSite() const {
    return q(profile::videoSite(typed("video").toStdString()));
}

void ProfileEditor::setLoading(bool on) {
    if (m_loading == on) return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

void ProfileEditor::load() {
    const std::optional<User> u = m_auth.currentUser();
    // The uid becomes part of the database paths below, so one that fails the key check ends the
    // load before any state changes.
    if (!u || !validateKey(u->uid).ok()) return;
    const quint64 round = ++m_round;
    const std::string uid = u->uid;
    m_incoming.clear();
    m_incoming["userID"] = uid;
    // One for the avatar, one for the user record: arrived() counts 2, 1, 0 and fills the form at
    // 0.
    m_pending = 2;
    setLoading(true);
    std::weak_ptr<Session> weak = m_session;
    // The weak pointer keeps a pending read from prolonging the session's life, and the QPointer
    // is tested when the action runs, because the editor may be deleted between posting and
    // running.
    auto hand = [self = QPointer<ProfileEditor>(this), weak, round](auto action) {
        if (auto live = weak.lock())
            live->link.post([self, action = std::move(action)]() mutable {
                if (self) action(*self);
            });
    };
    // A failed read keeps the form as it was: the round ends without filling it.
    m_db.get(layout::avatar(uid), [hand, round](Result<Snapshot> r) {
        if (r.status().cancelled()) return;
        const bool ok = r.ok();
        // A missing avatar is no failure: it arrives as an empty text and the round can still
        // complete.
        std::string text = ok && r->exists() ? r->text() : std::string();
        hand([round, ok, text = std::move(text)](ProfileEditor& e) {
            if (round != e.m_round) return;
            // A failure does not count down, so m_pending cannot reach 0 in this round and the
            // other answer leaves m_loaded and m_typed alone.
            if (!ok) return e.setLoading(false);
            e.m_incoming["avatar"] = text;
            e.arrived(round);
        });
    });
    m_db.get(layout::user(uid), [hand, round](Result<Snapshot> r) {
        if (r.status().cancelled()) return;
        // A failed read and a record without a username both give an empty map, which ends the
        // round unfilled.
        auto fields = r.ok() ? profile::formOf(*r) : std::map<std::string, std::string>{};
        hand([round, fields = std::move(fields)](ProfileEditor& e) {
            if (round != e.m_round) return;
            if (fields.empty()) return e.setLoading(false);
            for (const auto& [k, v] : fields) e.m_incoming[k] = v;
            e.arrived(round);
        });
    });
}

void ProfileEditor::arrived(quint64 round) {
    // The round is compared first, so that a stale call does not use up the count of the current
    // one.
    if (round != m_round || --m_pending > 0) return;
    m_loaded = std::move(m_incoming);
    m_incoming.clear();
    m_loadedUid = m_loaded["userID"];
    // Each edited field gets an entry, even with an empty text, because setField() ignores keys
    // that are absent here.
    m_typed.clear();
    for (const profile::EditedField& f : profile::editedFields())
        m_typed[std::string(f.key)] = m_loaded[std::string(f.key)];
    setLoading(false);
    Q_EMIT loaded();
    Q_EMIT draftChanged();
}

void ProfileEditor::setField(const QString& key, const QString& text) {
    const std::string k = key.toStdString();
    if (!m_typed.count(k)) return;  // only the edited fields, and only once loaded
    const std::string t = text.toStdString();
    // An unchanged text emits nothing, so a form that writes the loaded texts back causes no
    // further signal.
    if (m_typed[k] == t) return;
    m_typed[k] = t;
    Q_EMIT draftChanged();
}

// Applies the same test as save(), so a warning shown while typing agrees with what gets written.
QString ProfileEditor::problem(const QString& key, const QString& text) const {
    const std::string k = key.toStdString();
    if (profile::accepted(k, text.toStdString())) return {};
    return tr("%1 is not saved: it must contain %2.").arg(siteName(k), wordsOf(k));
}

void ProfileEditor::save() {
    const std::optional<User> u = m_auth.currentUser();
    // Only a profile that has arrived is written, and only into its own user's record: a
    // screen closed before its profile came would write its empty fields over the stored ones.
    if (!u || m_loadedUid.empty() || u->uid != m_loadedUid || m_loading) return;
    // Accepted fields are written whether changed or not; refused ones are left out, so their
    // stored texts stay.
    profile::Save save = profile::saveOf(m_loadedUid, m_typed);
    if (!save.refused.empty() && m_ports.notices) {
        QStringList lines;
        for (const std::string& k : save.refused) lines << problem(q(k), q(m_typed[k]));
        m_ports.notices->showPopup(tr("Profile"), lines.join(QLatin1Char('\n')));
    }
    std::weak_ptr<Session> weak = m_session;
    m_db.update(save.updates, [self = QPointer<ProfileEditor>(this), weak](Status s) {
        if (s.cancelled()) return;
        auto live = weak.lock();
        if (!live) return;
        live->link.post([self, ok = s.ok(), why = s.message()] {
            if (!self) return;
            if (!ok && self->m_ports.notices)
                self->m_ports.notices->showPopup(
                    tr("Profile"), tr("Your profile could not be saved: %1").arg(q(why)));
            Q_EMIT self->saved(ok);
        });
    });
}

void ProfileEditor::copyUserId() {
    if (m_loadedUid.empty()) return;
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(q(m_loadedUid));
    m_copiedNotice = tr("Copied");
    Q_EMIT copiedNoticeChanged();
    // Without this, copies at 0 ms and 1500 ms would see the notice cleared at 2000 ms instead of
    // 3500 ms.
    m_scheduler.cancel(m_noticeTimer);
    m_noticeTimer = m_scheduler.after(
        kCopiedNotice,
        [self = QPointer<ProfileEditor>(this)] {
            if (!self) return;
            self->m_copiedNotice.clear();
            Q_EMIT self->copiedNoticeChanged();
        },
        this);
}

void ProfileEditor::openDemoReel() {
    const QString reel = video();
    // video() gives the typed text, so an edit not yet saved is what opens.
    if (!reel.isEmpty() && m_ports.links) m_ports.links->openWebAddress(reel);
}

}  // namespace quorin
