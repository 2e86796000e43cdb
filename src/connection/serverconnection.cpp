/*
 * Keeps the connection line in step with what the watch hears, and asks the server again while it
 * is away. The start-up check, the watch's listener and each probe's answer end in followWatch or
 * setState, which alone changes the state. Waiting and asking exclude each other: m_probeTimer is
 * set during a wait, m_probing while a check is out. Callbacks are posted through the session's
 * link before they touch a member, so the members need no lock.
 */
#include "src/connection/serverconnection.h"

#include <algorithm>

#include "client/auth.h"
#include "src/core/languagewatch.h"
#include "src/core/preferences.h"

namespace quorin {

ServerConnection::ServerConnection(std::string serverUrl, Auth& auth, Preferences& prefs,
                                   std::shared_ptr<ConnectionWatch> watch,
                                   std::shared_ptr<Session> session, Scheduler& scheduler,
                                   QObject* parent)
    : QObject(parent),
      m_url(QString::fromStdString(serverUrl)),
      m_auth(auth),
      m_prefs(prefs),
      m_watch(std::move(watch)),
      m_session(std::move(session)),
      m_scheduler(scheduler) {
    // The posted call locks this weak pointer first; it expires with the object, so a late post
    // does nothing.
    std::weak_ptr<bool> alive = m_alive;
    auto onInterface = [this, alive, s = m_session](void (ServerConnection::*what)()) {
        return [this, alive, s, what] {
            s->link.post([this, alive, what] {
                if (alive.lock()) (this->*what)();
            });
        };
    };
    m_watch->setListener({onInterface(&ServerConnection::followWatch),
                          onInterface(&ServerConnection::refused)});
    // The line is read again in a new language.
    onLanguageChange(this, [this] { Q_EMIT stateChanged(); });
}

// The scheduler drops the tasks whose context (this) is gone.
ServerConnection::~ServerConnection() {
    *m_alive = false;
}

QString ServerConnection::line() const {
    switch (m_state) {
        case Connected:
            return tr("Connected to %1").arg(m_url);
        case Reconnecting:
            return m_startAnswered ? tr("Reconnecting to %1…").arg(m_url)
                                   : tr("Connecting to %1…").arg(m_url);
        case Offline:
            break;
    }
    return tr("Offline: %1. Trying again by itself; tap to try now.").arg(m_reason);
}

// Emits only on a real change, so repeated reports of the same outage do not stir the bindings.
void ServerConnection::setState(State s, const QString& reason) {
    if (s == m_state && reason == m_reason) return;
    m_state = s;
    m_reason = reason;
    Q_EMIT stateChanged();
}

void ServerConnection::startChecked(int status, const QString& why) {
    if (status == 0) {
        m_startAnswered = true;
        m_failures = 0;
        setState(Connected, {});
        return;
    }
    // A failed start check is reported to the watch like a failed request, so followWatch handles
    // both the same way.
    m_watch->heard(Status::Unavailable(why.isEmpty() ? "the server does not answer"
                                                     : why.toStdString()));
    followWatch();
}

void ServerConnection::followWatch() {
    if (!m_watch->offline()) {
        m_failures = 0;
        m_scheduler.cancel(m_probeTimer);
        m_probeTimer = 0;
        // Before the start check or a probe has succeeded, a good request alone does not turn the
        // line to Connected.
        if (m_startAnswered) setState(Connected, {});
        return;
    }
    // While a probe is out the line stays at Reconnecting, and the probe's own answer decides what
    // follows.
    if (!m_probing) setState(Offline, QString::fromStdString(m_watch->reason()));
    if (!m_probing && !m_probeTimer) scheduleProbe();
}

// m_failures picks the wait: 0 gives 1000 ms, 3 gives 8000, and 4 gives 16000, cut to 15000.
// Capping the shift at 4 keeps it from overflowing in a long outage.
void ServerConnection::scheduleProbe() {
    // 1, 2, 4, 8, then every 15 s.
    const auto wait = Scheduler::Ms(std::min(15000, 1000 << std::min(m_failures, 4)));
    m_probeTimer = m_scheduler.after(wait, [this] {
        m_probeTimer = 0;
        probe();
    }, this);
}

void ServerConnection::retryNow() {
    if (m_state != Offline) return;
    // The pending try is dropped, or it would ask a second time soon after this one.
    m_scheduler.cancel(m_probeTimer);
    m_probeTimer = 0;
    probe();
}

void ServerConnection::probe() {
    if (m_probing) return;
    m_probing = true;
    // The old reason is kept while asking.
    setState(Reconnecting, m_reason);
    std::weak_ptr<bool> alive = m_alive;
    m_auth.checkDependencies([this, alive, s = m_session](int status, std::string why) {
        s->link.post([this, alive, status, why = std::move(why)] {
            if (!alive.lock()) return;
            m_probing = false;
            if (status != 0) {
                ++m_failures;
                m_watch->heard(Status::Unavailable(why.empty() ? "the server does not answer"
                                                               : why));
                setState(Offline, QString::fromStdString(m_watch->reason()));
                scheduleProbe();
                return;
            }
            m_watch->heard(Status());
            // Noted before the flag is set, so servicesAnswered goes out once at most, and not at
            // all if the start check succeeded. The flag must be set before followWatch, which
            // needs it to show Connected.
            const bool first = !m_startAnswered;
            m_startAnswered = true;
            followWatch();
            if (first) Q_EMIT servicesAnswered();
        });
    });
}

QString ServerConnection::caCertFile() const {
    return QString::fromStdString(m_prefs.getString(PrefKey::ServerCaCert, ""));
}

void ServerConnection::setCaCertFile(const QString& path) {
    const QString trimmed = path.trimmed();
    // Compared after trimming, so a path that differs only by outer spaces is neither saved nor
    // signalled.
    if (trimmed == caCertFile()) return;
    m_prefs.setString(PrefKey::ServerCaCert, trimmed.toStdString());
    (void)m_prefs.save();
    Q_EMIT caCertFileChanged();
}

void ServerConnection::refused() {
    m_notice = tr("Not done: the server cannot be reached (%1). The app reconnects by itself.")
                   .arg(QString::fromStdString(m_watch->reason()));
    m_noticeShown = true;
    Q_EMIT noticeChanged();
    // Restarts the time, so a second refusal shows for its full five seconds instead of ending
    // with the first one's timer.
    m_scheduler.cancel(m_noticeTimer);
    m_noticeTimer = m_scheduler.after(kNoticeTime, [this] {
        m_noticeTimer = 0;
        m_noticeShown = false;
        Q_EMIT noticeChanged();
    }, this);
}

}  // namespace quorin
