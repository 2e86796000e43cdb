#pragma once
// Client is the app's one connection to the command server inside Maya. It sends framed
// script messages (kind, "_velmoraScriptType_", text, "_velmora_end_of_script_"), sends the
// short commands of the quick buttons, and receives the scripts Maya sends back, which it
// hands on as one immutable record each (scriptReceived). The Maya link (MayaLink) owns it and
// acts on its signals: the counters of a sent message, the connect panel. Its objectName is
// "Client".
//
// Threads: every operation and every signal runs on the interface thread. The socket lives on
// a worker thread of its own: connecting (with its own time limit), writing and receiving
// never block the interface thread. A received script crosses to the interface thread as one
// immutable record; the connected state is an atomic that the worker lowers when the peer
// closes or a receive fails.
//
// Pairing: every connection opens with a hello that names this device; a Maya side that
// pairs challenges it, and the app proves the secret that Maya side gave it when the artist
// allowed it "Always" (kept in the credential store under "maya/pairing/<Maya's id>"), so
// it is admitted without asking again. A Maya side that knows no pairing answers nothing;
// after a short wait the channel goes on exactly as before. docs/maya-plugin.md describes
// the exchange; the messages that run scripts are the same bytes either way.
//
// Feedback: the hello asks for a result record after each message; a Maya side that sends
// them says so in its challenge and answers each message, in order, with done or the
// error's message and traceback. Each send and each result is a notice (shown for a few
// seconds on the main screen), and each result a line of the app log. A Maya side that
// answers nothing, or knows no results, costs nothing more than the notices of the sends.

#include <QtQml/qqmlregistration.h>

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

#include "channel/scene.h"
#include "channel/scriptdata.h"
#include "src/core/appservices.h"
#include "src/maya/scriptfrommaya.h"

namespace quorin {

class ChannelWorker;

class Client : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the Maya link owns the channel")
    /// @brief True from a successful connect until the peer closes or a receive fails.
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    /// @brief True while a connect attempt runs in the background.
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
    /// @brief One line about the last connect attempt, for the connect panel.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    /// @brief How the Maya side admitted this connection (a Pairing value).
    Q_PROPERTY(int pairing READ pairingValue NOTIFY pairingChanged)
    /// @brief The connection in one line for the main screen: "Connected to Maya at
    /// 192.168.1.20:8888", "Connecting to …", "Not connected to Maya".
    Q_PROPERTY(QString indicator READ indicator NOTIFY indicatorChanged)
    /// @brief The newest line about a send or its result ("Sent 'Hello' to Maya"); the main
    /// screen shows each for a few seconds. noticeChanged is emitted for every notice.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    /// @brief What the newest notice tells (a Tone value): a send, a run done, a failure.
    Q_PROPERTY(int noticeTone READ noticeToneValue NOTIFY noticeChanged)
    /// @brief The last lines the run of the newest notice printed in Maya ("" for none, and
    /// for a notice that is no run's result); the log keeps the whole output.
    Q_PROPERTY(QString noticeOutput READ noticeOutput NOTIFY noticeChanged)
    /// @brief Whether the Maya side of this connection answers scene requests.
    Q_PROPERTY(bool sceneSupported READ sceneSupported NOTIFY sceneSupportedChanged)

public:
    // How long one connect attempt may take before it is given up.
    static constexpr int kConnectTimeoutMs = 8000;
    // The most bytes one receive takes from the socket.
    static constexpr qint64 kReceiveChunk = 1000000;
    // How long a new connection waits for the Maya side's challenge before it takes the Maya
    // side for one that knows no pairing; messages sent meanwhile wait as long.
    static constexpr int kPairingWaitMs = 1000;
    // How much of a run's output the notice shows: its last lines, each cut to a width.
    static constexpr int kNoticeOutputLines = 3;
    static constexpr int kNoticeOutputWidth = 160;

    // How the Maya side admitted the current connection.
    enum class Pairing {
        Unknown,      // no answer (yet), or a Maya side that knows no pairing
        Asking,       // no secret for this Maya side: the artist is asked there
        Paired,       // the artist said "Always"; the new secret is kept
        Recognised,   // the kept secret was accepted
        AllowedOnce,  // allowed for this connection only
    };
    Q_ENUM(Pairing)

    enum class Tone { Info, Done, Failed };
    Q_ENUM(Tone)

    // Why `host` and `port`, as typed on the connect panel, cannot be connected to, in plain
    // words; empty when they can. A host is a numeric address (IPv4 or IPv6) or a name.
    static QString addressProblem(const QString& host, const QString& port);
    // A failed connect attempt in plain words (`detail`: the system's text, or the time
    // limit for a time-out).
    static QString connectFailure(const QString& host, int port, QAbstractSocket::SocketError error,
                                  const QString& detail);
    // The Maya side's refusal, from the reason of its record, in plain words.
    static QString refusal(const QString& reason);

    // The last `lines` lines of `output` (blank lines at its end left out), each longer than
    // `width` characters cut with an ellipsis.
    static QString lastLines(const QString& output, int lines, int width);

    // What Maya answered for one message (docs/maya-plugin.md, result records).
    struct RunResult {
        QString label;  // the name of the script it ran, as sent
        bool ok = false;
        QString error;
        QString traceback;
        QString output;  // the last lines the run printed, as Maya kept them
        qint64 outputDropped = 0;  // lines before those that Maya did not keep
    };

    // The proof of a pairing secret: HMAC-SHA256 of "quorin-proof\n<maya>\n<device>\n<nonce>"
    // under the secret, in lower-case hex.
    static QByteArray pairingProof(const QByteArray& secret, const QString& maya,
                                   const QString& device, const QString& nonce);
    // The credential store's key of the secret for the Maya side with id `maya`.
    static QString pairingKey(const QString& maya);

    // `services` (the credential store of the pairing, the saved scripts) outlive the Client.
    explicit Client(AppServices* services, QObject* parent = nullptr);
    ~Client() override;

    bool connected() const { return m_shared->connected.load(std::memory_order_acquire); }
    bool connecting() const { return m_connecting; }
    QString status() const { return m_status; }
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    void setPairingWait(int ms) { m_pairingWaitMs = ms; }
    Pairing pairing() const { return m_pairingState; }
    int pairingValue() const { return int(m_pairingState); }
    QString indicator() const;
    QString notice() const { return m_notice; }
    Tone noticeTone() const { return m_noticeTone; }
    int noticeToneValue() const { return int(m_noticeTone); }
    QString noticeOutput() const { return m_noticeOutput; }
    bool sceneSupported() const { return m_sceneSupported; }

    // The outgoing message: whoever sends writes the whole message here; sendCommand()
    // sends exactly this text and empties it. It is kept as the UTF-8 bytes that go out, so
    // a script of many megabytes is not converted back and forth on its way.
    QString resultText() const { return QString::fromUtf8(m_resultText); }
    void setResultBytes(QByteArray utf8) { m_resultText = std::move(utf8); }
    // head (the kind and "_velmoraScriptType_"), the command text and the end marker, as the
    // bytes of one message, built in one pass.
    static QByteArray composeMessage(std::string_view head, std::string_view text);

    // The last script received from Maya; null before any.
    std::shared_ptr<const ScriptData> lastScript() const { return m_sd; }

    /// @brief Connects in the background to the command server at an address (or name) and
    /// port; a success closes the connect panel.
    Q_INVOKABLE void setIPPort(const QString& ip, int port);
    /// @brief Connects to `host` (a numeric address or a name) and `port` as typed on the
    /// connect panel; what cannot be connected to is told in `status`, and nothing is tried.
    Q_INVOKABLE void connectToAddress(const QString& host, const QString& port);
    /// @brief Closes the connection (or stops a connect attempt); the line says so.
    Q_INVOKABLE void disconnectFromMaya();
    /// @brief Sends the outgoing message, or opens the connect panel when not connected.
    Q_INVOKABLE void sendCommand();
    /// @brief Sends one whole message (its UTF-8 bytes) as sendCommand() sends the outgoing
    /// one: the counters of a sent message, or the connect panel when not connected.
    Q_INVOKABLE void sendMessage(const QByteArray& utf8);
    /// @brief sendMessage() for the script called `name`, which its notices and result name.
    Q_INVOKABLE void sendScript(const QByteArray& utf8, const QString& name);
    // Shows `text` as the newest notice (the app's own word about a run, beside the channel's).
    void showNotice(const QString& text, Tone tone) { setNotice(text, tone); }
    /// @brief Sends the short command that opens the Maya window `command` names.
    Q_INVOKABLE void setCommandText(const QString& command);
    /// @brief Writes raw bytes to the connection as they are.
    Q_INVOKABLE void sendData(const QByteArray& data);
    /// @brief Asks Maya for its scene: sceneReceived follows, or sceneFailed says why not (not
    /// connected, a Maya side that does not know the request, or its own reason).
    Q_INVOKABLE void requestScene();
    /// @brief Sends one whole message as sendScript() does, with its notices and result, but
    /// counts nothing: no score, no click (messageSent is not emitted).
    Q_INVOKABLE void sendUncounted(const QByteArray& utf8, const QString& name);
    /// @brief Keeps the last received script's JSON record under its name.
    Q_INVOKABLE void saveScript();

    // The state shared with the worker thread.
    struct Shared {
        std::atomic<bool> connected{false};
    };

Q_SIGNALS:
    void connectedChanged();
    void connectingChanged();
    void statusChanged();
    void pairingChanged();
    void indicatorChanged();
    void noticeChanged();
    // A message went to the socket (it counts one point and one click).
    void messageSent();
    // A message could not go because the channel is not connected (the connect panel opens).
    void notConnected();
    // A connection stands now (the connect panel closes).
    void opened();
    // The Maya side refused this device (the connect panel opens again to say why).
    void refused();
    // A connect attempt failed, or a connection that stood ended (not by disconnectFromMaya).
    void attemptFailed();
    void dropped();
    // A send attempt emptied the outgoing message (the shared command text).
    void commandTextCleared();
    // A script arrived from Maya, whole.
    void scriptReceived(const quorin::ScriptFromMaya& script);
    void sceneSupportedChanged();
    // The scene Maya answered a request with, whole.
    void sceneReceived(std::shared_ptr<const quorin::SceneRecord> scene);
    // A scene request was not answered with a scene; `why` in plain words.
    void sceneFailed(const QString& why);
    // Maya's selection changed after a scene was asked for.
    void sceneSelectionChanged();

private:
    friend class ChannelWorker;
    void onScript(std::shared_ptr<const ScriptData> sd);
    void onOpened(const QString& where);
    void onFailed(const QString& error);
    void onLost(const QString& why);
    void onPairing(Pairing state);
    void onRefused(const QString& why);
    void onResult(const RunResult& result);
    void onSceneSupport(bool supported);
    void onScene(std::shared_ptr<const SceneRecord> scene);
    void onSceneFailed(const QString& why);
    void setNotice(const QString& text, Tone tone, const QString& output = {});
    void SendBytes(const QByteArray& data, const QString& label);
    // Sends one message named `label` with its notice, or says it cannot; true when sent.
    bool send(const QByteArray& utf8, const QString& label);
    static QString quoted(const QString& label);
    void setStatus(const QString& s);
    void setConnecting(bool on);
    void emptyCommandText();

    QPointer<AppServices> m_services;
    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    ChannelWorker* m_worker = nullptr;  // lives on m_thread
    QByteArray m_resultText;            // UTF-8
    std::shared_ptr<const ScriptData> m_sd;
    bool m_connecting = false;
    QString m_status;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_pairingWaitMs = kPairingWaitMs;
    Pairing m_pairingState = Pairing::Unknown;
    QString m_where;
    QString m_label;      // the name of the message sendCommand() sends next
    QString m_indicator;  // the line as last told
    QString m_notice;
    QString m_noticeOutput;
    bool m_sceneSupported = false;
    Tone m_noticeTone = Tone::Info;
};

}  // namespace quorin
