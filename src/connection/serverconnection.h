#pragma once
// ServerConnection is the controller of the line that shows the connection to the server, as
// the Maya connection is shown: connected, reconnecting, or offline with the reason. It hears
// every database request's outcome through the ConnectionWatch; once a request finds the
// server away (or the start-up check does), the line says so, requests are refused with a
// word, and the server is asked again after 1, 2, 4, 8 and then every 15 s (on the
// Scheduler) until it answers; then the line turns back, and a start that never reached the
// server binds the account service. Nothing ticks while the server answers. Interface
// thread only; the watch's listener posts through the session's link.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <memory>

#include "client/watcheddatabase.h"
#include "src/core/scheduler.h"
#include "src/core/session.h"

namespace quorin {

class Auth;
class Preferences;

class ServerConnection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the server connection")
    /// @brief Whether the app works with a server at all (the embedded store has no line).
    Q_PROPERTY(bool shown READ shown CONSTANT)
    /// @brief A State value.
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    /// @brief The line: "Connected to ...", "Reconnecting to ...", "Offline: <reason>".
    Q_PROPERTY(QString line READ line NOTIFY stateChanged)
    /// @brief Why the server is offline (empty while it answers).
    Q_PROPERTY(QString reason READ reason NOTIFY stateChanged)
    /// @brief The word for an action refused while offline, and whether it is still shown.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY noticeChanged)
    /// @brief The stored certificate authority file for a studio's own server certificate
    /// (empty: the system's authorities); used from the next start.
    Q_PROPERTY(QString caCertFile READ caCertFile WRITE setCaCertFile NOTIFY caCertFileChanged)

public:
    enum State { Connected = 0, Reconnecting = 1, Offline = 2 };
    Q_ENUM(State)
    // How long the word for a refused action shows.
    static constexpr Scheduler::Ms kNoticeTime{5000};

    // `serverUrl` empty: the embedded store, nothing to show. The watch is the one the app's
    // WatchedDatabase reports to.
    ServerConnection(std::string serverUrl, Auth& auth, Preferences& prefs,
                     std::shared_ptr<ConnectionWatch> watch, std::shared_ptr<Session> session,
                     Scheduler& scheduler, QObject* parent = nullptr);
    ~ServerConnection() override;

    bool shown() const { return !m_url.isEmpty(); }
    int state() const { return m_state; }
    QString line() const;
    QString reason() const { return m_reason; }
    QString notice() const { return m_notice; }
    bool noticeShown() const { return m_noticeShown; }
    QString caCertFile() const;
    void setCaCertFile(const QString& path);

    // The start-up check's outcome (0: the server answered).
    void startChecked(int status, const QString& why);
    /// @brief Asks the server now, without waiting for the next try.
    Q_INVOKABLE void retryNow();

Q_SIGNALS:
    void stateChanged();
    void noticeChanged();
    void caCertFileChanged();
    // The server answered after a start that never reached it: the services can be bound.
    void servicesAnswered();

private:
    void followWatch();
    void setState(State s, const QString& reason);
    void scheduleProbe();
    void probe();
    void refused();

    QString m_url;
    Auth& m_auth;
    Preferences& m_prefs;
    std::shared_ptr<ConnectionWatch> m_watch;
    std::shared_ptr<Session> m_session;
    Scheduler& m_scheduler;
    State m_state = Reconnecting;  // until the start-up check has answered
    QString m_reason;
    bool m_startAnswered = false;
    bool m_probing = false;
    int m_failures = 0;
    Scheduler::Id m_probeTimer = 0;
    Scheduler::Id m_noticeTimer = 0;
    QString m_notice;
    bool m_noticeShown = false;
    // Cleared at destruction: a probe answering later changes nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quorin
