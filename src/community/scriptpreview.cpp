// The preview before another player's public script runs, and the trust that skips it.
#include "src/community/scriptpreview.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include "client/database.h"
#include "layout/paths.h"
#include "src/core/ports/ports.h"
#include "src/core/session.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcPlayers)  // the players' side of the community (playersboard.cpp)

ScriptPreview::ScriptPreview(Database& db, Preferences& prefs, std::shared_ptr<Session> session,
                             ports::Ports& ports, QObject* parent)
    : QObject(parent), m_db(db), m_trust(prefs), m_session(std::move(session)), m_ports(ports) {}

// Only these two kinds get a proper display name; another kind is shown just as the record spells
// it.
QString ScriptPreview::language() const {
    if (m_shown.kind == "python") return QStringLiteral("Python");
    if (m_shown.kind == "mel") return QStringLiteral("MEL");
    return q(m_shown.kind);
}

// Counts the bytes of the stored text, not its characters, so a non-ASCII letter adds more than
// one.
QString ScriptPreview::size() const {
    return q(scripts::sizeText(m_shown.command.size()));
}

// Only Python is scanned, so a script of another kind gives an empty list, which does not mean
// that nothing was found in it.
QStringList ScriptPreview::warnings() const {
    QStringList out;
    if (m_shown.kind != "python") return out;
    // Each warning is "<verb> <name>" ("imports os", "calls eval"), said in the user's language.
    for (const std::string& w : scripts::pythonWarnings(m_shown.command)) {
        const QString phrase = q(w);
        // Split at the first space: "imports os" gives the verb "imports" and the rest "os". A
        // phrase with another verb is passed on untranslated, so a new verb in pythonWarnings
        // needs its own tr() here.
        const QString verb = phrase.section(QLatin1Char(' '), 0, 0);
        const QString what = phrase.section(QLatin1Char(' '), 1);
        out << (verb == QLatin1String("imports") ? tr("imports %1").arg(what)
                : verb == QLatin1String("calls") ? tr("calls %1").arg(what)
                                                 : phrase);
    }
    return out;
}

void ScriptPreview::setTrustOwner(bool on) {
    if (on == m_trustOwner) return;
    m_trustOwner = on;
    Q_EMIT trustOwnerChanged();
}

QVariantList ScriptPreview::trustedOwners() const {
    QVariantList out;
    for (const scripts::TrustedOwner& o : m_trust.trustedOwners())
        out << QVariantMap{{QStringLiteral("id"), q(o.id)}, {QStringLiteral("name"), q(o.name)}};
    return out;
}

// Fills in the kind, command and hash of a script known by owner, category and name, then hands it
// to done. Every comparison with an earlier run relies on the hash made here.
void ScriptPreview::read(Script script, Read done) {
    const std::string path =
        layout::script(script.player, layout::Half::LargeData, script.category, script.name);
    // The callback may run on a worker thread after this object is gone, so it holds only weak
    // references and touches the preview nowhere but in the posted part.
    m_db.get(path, [self = QPointer<ScriptPreview>(this), weak = std::weak_ptr<Session>(m_session),
                    script = std::move(script), done = std::move(done)](Result<Snapshot> r) mutable {
        auto live = weak.lock();
        if (!live || r.status().cancelled()) return;
        std::optional<Script> read;
        // Without both fields there is nothing to run or hash, so read stays empty and the caller
        // is told the script could not be read.
        if (r.ok() && r->hasChild("command") && r->hasChild("type")) {
            script.kind = r->child("type").text();
            script.command = r->child("command").text();
            script.hash = scripts::contentHash(script.kind, script.command);
            read = std::move(script);
        }
        // self is tested inside the post, on the interface thread, so the preview cannot be
        // destroyed between the test and the call.
        live->link.post([self, done = std::move(done), read = std::move(read)]() mutable {
            if (self) done(std::move(read));
        });
    });
}

void ScriptPreview::request(const QString& player, const QString& ownerName,
                            const QString& category, const QString& name) {
    ports::ScriptRuns* runs = m_ports.runs;
    const std::optional<User> me = m_session->user();
    if (!runs || !me) return;
    if (player.toStdString() == me->uid) {
        // One's own public script runs on one tap, as it always has.
        runs->runPublicScript(player, category, name);
        return;
    }
    // A newer tap makes older answers stale: if script A is asked for in round 1 and B in round 2,
    // A's late answer finds 1 != 2 and is dropped.
    const quint64 round = ++m_round;
    read({player.toStdString(), ownerName.toStdString(), category.toStdString(),
          name.toStdString()},
         [this, round, name](std::optional<Script> s) {
             if (round != m_round) return;
             if (!s) {
                 qCInfo(lcPlayers).noquote() << "could not read the public script" << name;
                 return;
             }
             const std::optional<std::string> last =
                 m_trust.lastRun(s->player, s->category, s->name);
             // Either reason is enough: a trusted owner's script runs even with new code, another
             // owner's only while its hash equals the one remembered. A script that never ran here
             // has no last hash and goes on to the preview.
             if (m_trust.trusts(s->player) || (last && *last == s->hash)) return send(*s);
             s->changedSinceRun = last.has_value();
             show(std::move(*s), {});
         });
}

// The yes does not send at once: the script is read again and its hash compared with the one
// shown. m_checking blocks a second tap while that read is out.
void ScriptPreview::run() {
    if (!m_open || m_checking) return;
    m_checking = true;
    Q_EMIT shownChanged();
    const quint64 round = ++m_round;
    // A copy, because the answer comes later and must be compared with what was on screen at the
    // tap.
    Script shown = m_shown;
    read(shown, [this, round, shown](std::optional<Script> now) {
        if (round != m_round) return;
        m_checking = false;
        if (!now) {
            m_message = tr("'%1' can no longer be read, so it did not run.").arg(q(shown.name));
            Q_EMIT shownChanged();
            return;
        }
        // The replaced preview needs a fresh yes, and that run compares against the new code in
        // turn.
        if (now->hash != shown.hash) {
            // What was looked at is not what would run: nothing runs, and the new code shows.
            now->changedSinceRun = shown.changedSinceRun;
            show(std::move(*now),
                 tr("'%1' changed after you looked at it, so it did not run. Its new code is "
                    "shown now: look at it before you run it.")
                     .arg(q(shown.name)));
            return;
        }
        // Trust is stored only once the script has passed the check, and before close(), which
        // resets the choice.
        if (m_trustOwner) {
            m_trust.trust(shown.player, shown.ownerName);
            Q_EMIT trustedOwnersChanged();
        }
        send(shown);
        close();
    });
}

// Remembering the hash here is what lets the next request for unchanged code skip the preview.
void ScriptPreview::send(const Script& s) {
    if (ports::ScriptRuns* runs = m_ports.runs)
        runs->runPublicScriptText(q(s.player), q(s.category), q(s.name), q(s.kind), q(s.command));
    m_trust.rememberRun(s.player, s.category, s.name, s.hash);
}

// The trust choice is reset for each script shown, so a tick made for one owner, or for code that
// has since changed, does not carry over to the next.
void ScriptPreview::show(Script s, QString message) {
    m_shown = std::move(s);
    m_message = std::move(message);
    m_open = true;
    setTrustOwner(false);
    Q_EMIT shownChanged();
}

void ScriptPreview::cancel() {
    ++m_round;  // a check on its way runs nothing
    close();
}

// m_shown keeps the last script; only the flags, the message and the trust choice are reset.
void ScriptPreview::close() {
    if (!m_open && !m_checking) return;
    m_open = false;
    m_checking = false;
    m_message.clear();
    setTrustOwner(false);
    Q_EMIT shownChanged();
}

void ScriptPreview::revoke(const QString& ownerId) {
    if (m_trust.revoke(ownerId.toStdString())) Q_EMIT trustedOwnersChanged();
}

// Takes no part in m_round, so a tap meanwhile does not drop these answers. They come one by one,
// in whatever order the reads finish.
void ScriptPreview::findChanged(const std::vector<players::PublicScript>& scripts,
                                Changed changed) {
    for (const players::PublicScript& p : scripts) {
        const std::optional<std::string> last = m_trust.lastRun(p.player, p.category, p.name);
        // A script that never ran here has nothing to differ from, so it costs no database read.
        if (!last) continue;
        read({p.player, {}, p.category, p.name}, [changed, last = *last](std::optional<Script> s) {
            if (s && s->hash != last) changed(s->category, s->name);
        });
    }
}

}  // namespace quorin
