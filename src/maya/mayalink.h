#pragma once
// MayaLink is the controller of the Maya feature, which the screens bind to: the three ways a
// run starts (the artist's own library, another player's public scripts, the maker's shared
// set), the queue of runs that hands ready scripts to the channel (Client), the counters
// every run adds to, the connect panel with its stored address and port and its tutorial, and
// the result of the newest run or send (`notice`, shown for a few seconds: 3.5, or 7 for a
// failure, on the Scheduler's clock). It provides the ScriptRuns and RunCounts
// ports. Scripts that Maya sends come out of it as scriptReceived, one record each.
//
// Entry operations, the connect panel and every signal run on the interface thread. A run
// takes its place in the queue when it is started; the script read completes on a worker
// thread and fills that place; the completion posts the send to the interface thread through
// the session's link, where the ready runs at the head of the queue go out in the order they
// were started, so every tap reaches Maya, in order, however the reads complete. The counter
// operations only start database requests.

#include <QtQml/qqmlregistration.h>

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "client/counter.h"
#include "src/core/appservices.h"
#include "src/core/ports/runcounts.h"
#include "src/core/ports/scriptruns.h"
#include "src/core/scheduler.h"
#include "src/core/session.h"
#include "src/maya/client.h"
#include "src/maya/runqueue.h"
#include "src/maya/sceneview.h"
#include "src/maya/scriptfrommaya.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcMaya)  // this feature's debug lines

class MayaLink : public QObject, public ports::ScriptRuns, public ports::RunCounts {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the Maya link")
    /// @brief The channel: its connection state, status line and pairing.
    Q_PROPERTY(quorin::Client* client READ client CONSTANT)
    /// @brief The scene view: Maya's objects in 3D, selected from the app.
    Q_PROPERTY(quorin::SceneView* scene READ scene CONSTANT)
    /// @brief The result of the newest run or send, in one line ("Sent 'Hello' to Maya",
    /// "'Hello' ran in Maya"); noticeChanged is emitted for every one, the same text included.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    /// @brief What the newest notice tells (a Client::Tone value): a send, a run done, a failure.
    Q_PROPERTY(int noticeTone READ noticeTone NOTIFY noticeChanged)
    /// @brief The last lines the run of the newest notice printed in Maya ("" for none).
    Q_PROPERTY(QString noticeOutput READ noticeOutput NOTIFY noticeChanged)
    /// @brief Whether the newest notice is still to be shown.
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY noticeShownChanged)
    /// @brief Whether the connect panel is shown.
    Q_PROPERTY(bool connectPanelOpen READ connectPanelOpen NOTIFY connectPanelOpenChanged)
    /// @brief Whether the connect tutorial is shown over the connect panel (its first opening).
    Q_PROPERTY(bool connectTutorialOpen READ connectTutorialOpen NOTIFY connectTutorialOpenChanged)
    /// @brief The address typed on the connect panel (filled from the stored one on opening).
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    /// @brief The port typed on the connect panel, as text.
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    /// @brief The connection in one line for the main screen: the channel's, or that the app
    /// is trying the remembered Maya again by itself.
    Q_PROPERTY(QString line READ line NOTIFY lineChanged)
    /// @brief Whether runs can go now: connected, and not waiting for Maya to allow this device.
    Q_PROPERTY(bool ready READ ready NOTIFY lineChanged)
    /// @brief Whether a try of the remembered Maya waits for its time.
    Q_PROPERTY(bool retryPending READ retryPending NOTIFY lineChanged)

public:
    // The waits before the app tries the remembered Maya again: 1, 2, 4, 8, 16, then 30 s.
    static constexpr Scheduler::Ms kRetryFirst{1000};
    static constexpr Scheduler::Ms kRetryMost{30000};
    // How long a notice shows; a failure longer.
    static constexpr Scheduler::Ms kNoticeTime{3500};
    static constexpr Scheduler::Ms kFailureNoticeTime{7000};

    // `services`, the `session` (whose link takes completions to the interface thread) and
    // the `scheduler` outlive the link.
    MayaLink(AppServices& services, std::shared_ptr<Session> session, Scheduler& scheduler,
             QObject* parent = nullptr);
    ~MayaLink() override;

    Client* client() const { return m_client; }
    SceneView* scene() const { return m_scene; }
    QString notice() const { return m_client->notice(); }
    int noticeTone() const { return m_client->noticeToneValue(); }
    QString noticeOutput() const { return m_client->noticeOutput(); }
    bool noticeShown() const { return m_noticeShown; }
    bool connectPanelOpen() const { return m_panelOpen; }
    bool connectTutorialOpen() const { return m_tutorialOpen; }
    QString address() const { return m_address; }
    void setAddress(const QString& a);
    QString port() const { return m_port; }
    void setPort(const QString& p);
    QString line() const;
    bool ready() const;
    // Whether a try of the remembered Maya is waiting for its time.
    bool retryPending() const { return m_retryTimer != 0; }
    // Runs started and not yet sent or dropped.
    std::size_t pendingRuns() const { return m_runs->pending(); }

    /// @brief Runs one of the artist's scripts ("locked": a script of the default set).
    Q_INVOKABLE void runLibraryScript(const QString& name, const QString& category,
                                      const QString& owner) override;
    /// @brief Runs another player's public script.
    Q_INVOKABLE void runPublicScript(const QString& playerId, const QString& category,
                                     const QString& name) override;
    /// @brief Runs another player's public script with the command given (read and checked
    /// by the caller).
    void runPublicScriptText(const QString& playerId, const QString& category, const QString& name,
                             const QString& kind, const QString& command) override;
    /// @brief Runs a script of the maker's shared set; starting it is worth 15 points.
    Q_INVOKABLE void runPrimesetScript(const QString& name) override;
    /// @brief Tries unsaved code in Maya: its result is shown, nothing is counted.
    void runDraftScript(const QString& name, const QString& kind, const QString& command) override;
    /// @brief Sends the short command that opens the Maya window `word` names.
    Q_INVOKABLE void sendShortCommand(const QString& word);

    /// @brief Adds `points` to the signed-in player's score.
    Q_INVOKABLE void addScore(int points) override;
    /// @brief Adds 1 to the signed-in player's clicks.
    Q_INVOKABLE void addClick() override;
    /// @brief Adds 1 to the signed-in player's publicClicks.
    Q_INVOKABLE void addPublicClick();
    /// @brief Adds 1 to the run count of one of the artist's scripts.
    Q_INVOKABLE void countScriptRun(const QString& category, const QString& name);
    /// @brief Counts a run of another player's public script (its count, the owner's score).
    Q_INVOKABLE void countPublicScriptRun(const QString& playerId, const QString& category,
                                          const QString& name);
    /// @brief Adds 1 to the run count of a script of the shared set.
    Q_INVOKABLE void countPrimesetScriptRun(const QString& name);

    /// @brief Shows the connect panel with the stored address and port (and, the first time,
    /// its tutorial).
    Q_INVOKABLE void openConnectPanel();
    /// @brief Stores the typed address and port and hides the connect panel.
    Q_INVOKABLE void closeConnectPanel();
    /// @brief Connects the channel to the typed address and port; what cannot be connected to
    /// is told on the panel (the channel's status).
    Q_INVOKABLE void connectToMaya();
    /// @brief Closes the connection and stops connecting by itself until the next Connect.
    Q_INVOKABLE void disconnectFromMaya();
    /// @brief Closes the connect tutorial.
    Q_INVOKABLE void closeConnectTutorial();
    /// @brief Hides the notice before its time (a tap on it).
    Q_INVOKABLE void hideNotice();

Q_SIGNALS:
    void noticeChanged();
    void noticeShownChanged();
    void connectPanelOpenChanged();
    void connectTutorialOpenChanged();
    void addressChanged();
    void portChanged();
    void lineChanged();
    // The shared command text is emptied: by every send attempt, and when a public or
    // shared-set run starts.
    void commandTextCleared();
    // A script arrived from Maya, whole, for the library to offer.
    void scriptReceived(const quorin::ScriptFromMaya& script);

private:
    using CountRun = std::function<void()>;
    void fetchScript(const std::string& path, const std::string& name, CountRun count);
    // Hands the ready runs at the head of the queue to the channel.
    void sendReady();
    void setPanelOpen(bool open);
    void showNotice();
    // What a write that raises the player's score reports back: see scored().
    CounterDone scoreDone();
    void scored(quint64 run, bool counted, const QString& why);
    // Connects to the stored address in the background (no panel); a failure tries again
    // after the next wait while the connection is wanted.
    void connectRemembered();
    void retryLater();
    void setReconnect(bool on);

    AppServices& m_services;
    std::shared_ptr<Session> m_session;
    Scheduler& m_scheduler;
    std::shared_ptr<RunQueue> m_runs = std::make_shared<RunQueue>();
    Client* m_client;  // a child
    SceneView* m_scene;  // a child
    bool m_noticeShown = false;
    bool m_notCountedTold = false;  // a refused gain was told; quiet until one is counted
    quint64 m_scoredRuns = 0;       // runs that raised the score so far, numbered from 1
    quint64 m_quietThrough = 0;     // runs up to this one, scored before a refusal was heard
    Scheduler::Id m_noticeTimer = 0;
    bool m_panelOpen = false;
    bool m_tutorialOpen = false;
    QString m_address;
    QString m_port;
    bool m_wanted = false;      // the artist wants the connection: retries go on
    bool m_background = false;  // the attempt running is one of the app's own
    int m_retries = 0;          // failed tries since the connection last stood
    Scheduler::Id m_retryTimer = 0;
};

}  // namespace quorin
