#include "src/maya/client.h"

#include <QByteArray>
#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <cstring>
#include <deque>
#include <utility>

#include "channel/channelreceiver.h"
#include "channel/framing.h"
#include "channel/scene.h"
#include "src/core/languagewatch.h"
#include "src/core/applog.h"
#include "src/core/preferences.h"
#include "src/maya/mayalink.h"

namespace quorin {

namespace {

// The pairing exchange with the Maya side (docs/maya-plugin.md). The app opens every
// connection with a hello that names this device; a Maya side that pairs answers with a
// challenge, the app proves the secret that Maya side gave it (or shows it has none), and
// the answer is a welcome, a new secret, or a refusal. A Maya side that knows no pairing
// answers nothing and treats the hello as a message of an unknown kind; the app then goes
// on as the channel always did. Messages that run scripts are the same bytes either way.
constexpr std::string_view kHelloHead = "quorin-hello_velmoraScriptType_";
constexpr std::string_view kProofHead = "quorin-proof_velmoraScriptType_";
// Every record of the exchange from Maya begins with these bytes; a script record never does.
const QByteArray kControlHead = QByteArrayLiteral("{\"quorin\":");
// A scene record begins with these bytes; it may be larger than the other records.
const QByteArray kSceneHead = QByteArrayLiteral("{\"quorin\":\"scene\",");
// The scene records this app reads; a Maya side that answers scene requests says so in its
// challenge.
constexpr int kSceneVersion = 1;
// The most bytes one record of the exchange may take; a result record carries at most 16 KiB
// of traceback, which its JSON escapes may make up to six times as long.
constexpr qsizetype kMaxControlBytes = 256 * 1024;
// The result records this app reads: the hello asks for them at this version, and a Maya side
// that sends them says so in its challenge.
constexpr int kResultsVersion = 1;
// The most sent messages whose result is awaited; a Maya side that stops answering costs no
// more than this.
constexpr std::size_t kMaxAwaitedResults = 512;
const QByteArray kEnd = QByteArray(kEndOfScript.data(), qsizetype(kEndOfScript.size()));

QByteArray pairingMessage(std::string_view head, const QJsonObject& body) {
    return Client::composeMessage(head,
                                  QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString());
}

std::string randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return raw.toHex().toStdString();
}

}  // namespace

QByteArray Client::pairingProof(const QByteArray& secret, const QString& maya,
                                const QString& device, const QString& nonce) {
    const QByteArray message =
        "quorin-proof\n" + maya.toUtf8() + '\n' + device.toUtf8() + '\n' + nonce.toUtf8();
    return QMessageAuthenticationCode::hash(message, secret, QCryptographicHash::Sha256).toHex();
}

QString Client::pairingKey(const QString& maya) {
    return QStringLiteral("maya/pairing/") + maya;
}

// The socket side of the channel. It lives on the Client's worker thread; the Client reaches
// it only through queued calls, and it reports back through queued calls on the Client, so
// the socket, its timer and the receiver are touched by the worker thread alone. Each connect
// attempt gets a fresh socket, so a connect after a failure or a close starts clean.
class ChannelWorker : public QObject {
public:
    using Report = std::function<void(Client&)>;

    ChannelWorker(std::shared_ptr<Client::Shared> shared, Client* client)
        : m_shared(std::move(shared)), m_client(client), m_receiver([](std::string_view line) {
              qCDebug(lcMaya).noquote() << QString::fromUtf8(line.data(), qsizetype(line.size()));
          }) {
        m_timeout.setParent(this);
        m_timeout.setSingleShot(true);
        m_pairingWait.setParent(this);
        m_pairingWait.setSingleShot(true);
        QObject::connect(&m_pairingWait, &QTimer::timeout, this, [this] {
            // Nothing came back: a Maya side that knows no pairing. Go on as before.
            if (m_pairing == Pairing::AwaitChallenge && m_early.isEmpty()) {
                qCDebug(lcMaya) << "the Maya side does not pair; connected as before";
                endPairing();
            }
        });
        QObject::connect(&m_timeout, &QTimer::timeout, this, [this] {
            fail(Client::connectFailure(m_host, m_port, QAbstractSocket::SocketTimeoutError,
                                        Client::tr("%1 s").arg(m_timeoutMs / 1000.0)));
        });
    }

    void open(const QString& host, quint16 port, int timeoutMs, CredentialStore* credentials,
              int pairingWaitMs) {
        drop();
        m_receiver.reset();
        m_timeoutMs = timeoutMs;
        m_credentials = credentials;
        m_pairingWaitMs = pairingWaitMs;
        m_host = host;
        m_port = port;
        m_socket = new QTcpSocket(this);
        // The socket holds at most one receive's worth; the rest waits in the system's buffer.
        m_socket->setReadBufferSize(Client::kReceiveChunk);
        QTcpSocket* socket = m_socket;
        QObject::connect(socket, &QTcpSocket::connected, this, [this, socket] {
            if (socket != m_socket) return;
            m_timeout.stop();
            m_shared->connected.store(true, std::memory_order_release);
            const QString where = m_host + QLatin1Char(':') + QString::number(m_port);
            report([where](Client& c) { c.onOpened(where); });
            sayHello();
            receive();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket == m_socket) receive();
        });
        QObject::connect(
            socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError error) {
                if (socket != m_socket) return;
                if (m_shared->connected.load(std::memory_order_acquire))
                    fail(socket->errorString());
                else
                    fail(Client::connectFailure(m_host, m_port, error, socket->errorString()));
            });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == m_socket) fail(Client::tr("Maya closed the connection"));
        });
        m_timeout.start(timeoutMs);
        // A name is looked up first; each of its addresses is tried in turn.
        socket->connectToHost(host, port);
    }

    // Asks the Maya side for its scene, when it said it answers.
    void requestScene() {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState ||
            m_results != Results::On)
            return;
        const QByteArray bytes = QByteArray::fromStdString(sceneRequestMessage());
        const qint64 run = m_nextRun;
        write(bytes, QString());
        m_sceneRuns.push_back(run);
        if (m_sceneRuns.size() > kMaxAwaitedResults) m_sceneRuns.pop_front();
    }

    // Writes one message (or raw bytes); `label` names it in the result Maya answers.
    void write(const QByteArray& bytes, const QString& label) {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) return;
        await(bytes, label);
        // Until the Maya side's challenge is in, the proof must be the next thing it reads.
        if (m_pairing == Pairing::AwaitChallenge) {
            m_held.append(bytes);
            return;
        }
        m_socket->write(bytes);
    }

    void drop() {
        m_timeout.stop();
        m_pairingWait.stop();
        m_pairing = Pairing::Off;
        m_early.clear();
        m_held.clear();
        m_results = Results::Off;
        m_awaited.clear();
        m_sceneRuns.clear();
        m_nextRun = 1;
        m_split = Split::Boundary;
        m_control.clear();
        m_tail.clear();
        if (!m_socket) return;
        QTcpSocket* old = std::exchange(m_socket, nullptr);
        old->disconnect(this);
        old->abort();
        old->deleteLater();
        m_shared->connected.store(false, std::memory_order_release);
    }

private:
    void report(Report what) {
        Client* client = m_client;
        QMetaObject::invokeMethod(
            client, [client, what = std::move(what)] { what(*client); }, Qt::QueuedConnection);
    }

    // The device's id, made once and kept in the credential store.
    QString deviceId() {
        const std::string key = "maya/device";
        if (auto kept = m_credentials->read(key); kept && !kept->empty())
            return QString::fromStdString(*kept);
        const std::string made = randomHex(16);
        if (Status s = m_credentials->write(key, made); !s.ok())
            qCDebug(lcMaya).noquote() << "cannot keep this device's id for pairing:"
                                      << QString::fromStdString(s.message());
        return QString::fromStdString(made);
    }

    void sayHello() {
        if (!m_credentials) return;  // no credential store: the channel as it always was
        m_device = deviceId();
        m_pairing = Pairing::AwaitChallenge;
        // Until the challenge says whether this Maya side answers with results, every message
        // is counted as one that may get one.
        m_results = Results::Unknown;
        m_socket->write(pairingMessage(
            kHelloHead, {{"device", m_device}, {"results", kResultsVersion}, {"version", 1}}));
        m_pairingWait.start(m_pairingWaitMs);
    }

    // Counts the messages in `bytes` (Maya splits at every end marker) while results may come,
    // each numbered as Maya numbers the messages it reads after the admission.
    void await(const QByteArray& bytes, const QString& label) {
        if (m_results == Results::Off) return;
        // memmem: a 10 MB script is searched in about 0.5 ms, a fifth of QByteArray::count.
        const char* at = bytes.constData();
        const char* const end = at + bytes.size();
        while (const void* found = ::memmem(at, std::size_t(end - at), kEnd.constData(),
                                            std::size_t(kEnd.size()))) {
            at = static_cast<const char*>(found) + kEnd.size();
            m_awaited.emplace_back(m_nextRun++, label);
            if (m_awaited.size() > kMaxAwaitedResults) m_awaited.pop_front();
        }
    }

    void noResults() {
        m_results = Results::Off;
        m_awaited.clear();
    }

    void endPairing() {
        m_pairing = Pairing::Done;
        m_pairingWait.stop();
        // A Maya side that did not say in its challenge that it answers runs never will.
        if (m_results == Results::Unknown) noResults();
        if (!m_held.isEmpty() && m_socket) {
            for (const QByteArray& bytes : std::exchange(m_held, {})) m_socket->write(bytes);
        }
    }

    // Bytes from Maya while the exchange may still be under way: its records are taken here,
    // and from the first byte that is no record on, everything goes to the receiver.
    void takePairing(QByteArray chunk) {
        m_early += chunk;
        while (m_pairing != Pairing::Done && !m_early.isEmpty()) {
            const qsizetype known = std::min(m_early.size(), kControlHead.size());
            if (m_early.left(known) != kControlHead.left(known)) {
                if (m_pairing == Pairing::AwaitChallenge)
                    qCDebug(lcMaya) << "the Maya side does not pair; connected as before";
                endPairing();
                break;
            }
            const qsizetype at = m_early.indexOf(kEnd);
            if (at < 0) {
                if (m_early.size() > kMaxControlBytes)
                    return fail(Client::tr("the Maya side sent an unreadable pairing record"));
                return;
            }
            const QJsonObject record = QJsonDocument::fromJson(m_early.left(at)).object();
            m_early.remove(0, at + kEnd.size());
            if (!pairingRecord(record)) return;
        }
        if (m_pairing == Pairing::Done && !m_early.isEmpty()) route(std::exchange(m_early, {}));
    }

    // Bytes after the exchange: straight to the receiver, unless result records come among
    // the scripts.
    void route(const QByteArray& chunk) {
        if (m_results == Results::On)
            takeMixed(chunk);
        else
            deliver(chunk);
    }

    // Splits what a Maya side that answers runs sends: at each message's start, a message
    // that begins like a control record is taken whole here; the bytes of every other
    // message go to the receiver as they come, up to and including its end marker.
    void takeMixed(QByteArray chunk) {
        QByteArray scripts;
        qsizetype i = 0;
        while (i < chunk.size()) {
            if (m_split == Split::Boundary) {
                const qsizetype need =
                    std::min(kControlHead.size() - m_control.size(), chunk.size() - i);
                m_control += chunk.mid(i, need);
                i += need;
                if (m_control != kControlHead.left(m_control.size())) {
                    m_split = Split::Script;
                    const QByteArray head = std::exchange(m_control, {});
                    scripts += head.left(scriptBytes(head));
                } else if (m_control.size() == kControlHead.size()) {
                    m_split = Split::Control;
                }
                continue;
            }
            if (m_split == Split::Control) {
                const qsizetype from = std::max<qsizetype>(0, m_control.size() - kEnd.size() + 1);
                m_control += chunk.mid(i);
                chunk = {};
                i = 0;
                const qsizetype at = m_control.indexOf(kEnd, from);
                const bool scene = m_control.startsWith(kSceneHead);
                if (at < 0) {
                    if (m_control.size() >
                        (scene ? qsizetype(kMaxSceneRecordBytes) : kMaxControlBytes)) {
                        deliverScripts(scripts);
                        return fail(scene ? Client::tr("Maya sent a scene larger than the app reads")
                                          : Client::tr("Maya sent an unreadable result record"));
                    }
                    break;
                }
                chunk = m_control.mid(at + kEnd.size());
                if (scene) {
                    sceneRecord(std::string_view(m_control.constData(), std::size_t(at)));
                    m_control.clear();
                    m_split = Split::Boundary;
                    continue;
                }
                const QJsonObject record = QJsonDocument::fromJson(m_control.left(at)).object();
                m_control.clear();
                m_split = Split::Boundary;
                if (!controlRecord(record)) return;
                continue;
            }
            const QByteArray piece = chunk.mid(i);
            const qsizetype used = scriptBytes(piece);
            scripts += piece.left(used);
            i += used;
        }
        deliverScripts(scripts);
    }

    void deliverScripts(const QByteArray& scripts) {
        if (!scripts.isEmpty()) deliver(scripts);
    }

    // How many bytes of `piece` belong to the script message in progress: all of them, or
    // up to and including its end marker (which may have begun in the bytes before).
    qsizetype scriptBytes(const QByteArray& piece) {
        const QByteArray probe = m_tail + piece.left(kEnd.size() - 1);
        qsizetype end = -1;
        if (const qsizetype at = probe.indexOf(kEnd); at >= 0) {
            end = at + kEnd.size() - m_tail.size();
        } else if (const qsizetype inside = piece.indexOf(kEnd); inside >= 0) {
            end = inside + kEnd.size();
        }
        if (end < 0) {
            m_tail = (m_tail + piece.right(kEnd.size() - 1)).right(kEnd.size() - 1);
            return piece.size();
        }
        m_tail.clear();
        m_split = Split::Boundary;
        return end;
    }

    // Takes the awaited messages up to `run`; true when `run` itself was awaited, its label
    // in `label` and whether it was a scene request in `scene`.
    bool takeAwaited(qint64 run, QString& label, bool& scene) {
        bool known = false;
        while (!m_awaited.empty() && m_awaited.front().first <= run) {
            known = m_awaited.front().first == run;
            label = m_awaited.front().second;
            m_awaited.pop_front();
        }
        scene = false;
        while (!m_sceneRuns.empty() && m_sceneRuns.front() <= run) {
            scene = m_sceneRuns.front() == run;
            m_sceneRuns.pop_front();
        }
        return known;
    }

    // A scene record, read here on the channel's thread and handed over whole.
    void sceneRecord(std::string_view bytes) {
        Result<SceneRecord> read = parseSceneRecord(bytes);
        if (!read.ok()) {
            const QString why = QString::fromStdString(read.status().message());
            qCDebug(lcMaya).noquote() << why;
            report([why](Client& c) { c.onSceneFailed(why); });
            return;
        }
        QString label;
        bool scene = false;
        if (!takeAwaited(read.value().run, label, scene) || !scene) {
            qCDebug(lcMaya) << "a scene for message" << read.value().run << "that was not asked for";
            return;
        }
        auto record = std::make_shared<const SceneRecord>(std::move(read).value());
        report([record](Client& c) { c.onScene(record); });
    }

    // A control record after the exchange; false when the connection ended.
    bool controlRecord(const QJsonObject& record) {
        const QString kind = record.value("quorin").toString();
        if (kind == QLatin1String("selection-changed")) {
            report([](Client& c) { Q_EMIT c.sceneSelectionChanged(); });
            return true;
        }
        if (kind != QLatin1String("result")) return pairingRecord(record);
        const qint64 run = record.value("run").toInteger(-1);
        QString label;
        bool scene = false;
        if (!takeAwaited(run, label, scene)) {
            qCDebug(lcMaya) << "a result for message" << run << "that was not awaited";
            return true;
        }
        if (scene) {
            // A Maya side that could not give its scene says why in a failed result.
            const QString why = record.value("error").toString();
            report([why](Client& c) { c.onSceneFailed(why); });
            return true;
        }
        Client::RunResult result;
        result.label = label;
        result.ok = record.value("ok").toBool();
        result.error = record.value("error").toString();
        result.traceback = record.value("traceback").toString();
        result.output = record.value("output").toString();
        result.outputDropped = std::max<qint64>(0, record.value("output_dropped").toInteger(0));
        report([result = std::move(result)](Client& c) { c.onResult(result); });
        return true;
    }

    // One record of the exchange; false when the connection ended.
    bool pairingRecord(const QJsonObject& record) {
        const QString kind = record.value("quorin").toString();
        const QString maya = record.value("maya").toString();
        if (kind == QLatin1String("challenge") && m_pairing == Pairing::AwaitChallenge) {
            m_maya = maya;
            if (record.value("results").toInt() >= kResultsVersion)
                m_results = Results::On;
            else
                noResults();
            // Scene requests are answered in records among the results, so they need both.
            const bool scene = m_results == Results::On &&
                               record.value("scene").toInt() >= kSceneVersion;
            report([scene](Client& c) { c.onSceneSupport(scene); });
            QByteArray proof;
            if (auto secret = m_credentials->read(Client::pairingKey(maya).toStdString()))
                proof = Client::pairingProof(QByteArray::fromStdString(*secret), maya, m_device,
                                             record.value("nonce").toString());
            m_socket->write(pairingMessage(kProofHead, {{"proof", QString::fromLatin1(proof)}}));
            m_pairing = Pairing::AwaitVerdict;
            m_pairingWait.stop();
            // Messages wait in the Maya side's queue behind the proof until it admits us.
            for (const QByteArray& bytes : std::exchange(m_held, {})) m_socket->write(bytes);
            if (proof.isEmpty()) report([](Client& c) { c.onPairing(Client::Pairing::Asking); });
            return true;
        }
        if (kind == QLatin1String("paired") && m_pairing == Pairing::AwaitVerdict &&
            record.value("device").toString() == m_device && !m_maya.isEmpty()) {
            const std::string secret = record.value("secret").toString().toStdString();
            const Status kept =
                secret.empty()
                    ? Status::InvalidArgument("the pairing secret is empty")
                    : m_credentials->write(Client::pairingKey(m_maya).toStdString(), secret);
            if (!kept.ok())
                qCDebug(lcMaya).noquote() << "cannot keep the pairing with Maya; it will ask again:"
                                          << QString::fromStdString(kept.message());
            endPairing();
            report([](Client& c) { c.onPairing(Client::Pairing::Paired); });
            return true;
        }
        if (kind == QLatin1String("welcome") && m_pairing == Pairing::AwaitVerdict) {
            const bool paired = record.value("paired").toBool();
            endPairing();
            report([paired](Client& c) {
                c.onPairing(paired ? Client::Pairing::Recognised : Client::Pairing::AllowedOnce);
            });
            return true;
        }
        if (kind == QLatin1String("refused")) {
            const QString why = Client::refusal(record.value("reason").toString());
            qCDebug(lcMaya).noquote() << why;
            drop();
            m_receiver.reset();
            report([why](Client& c) { c.onRefused(why); });
            return false;
        }
        qCDebug(lcMaya).noquote() << "ignored a pairing record out of turn:" << kind;
        return true;
    }

    // Everything the socket holds, one receive of at most a million bytes at a time, each
    // chunk handed to the receiver as it came.
    void receive() {
        while (m_socket && m_socket->bytesAvailable() > 0) {
            const QByteArray chunk = m_socket->read(Client::kReceiveChunk);
            if (chunk.isEmpty()) break;
            if (m_pairing == Pairing::AwaitChallenge || m_pairing == Pairing::AwaitVerdict) {
                takePairing(chunk);
            } else {
                route(chunk);
            }
        }
    }

    void deliver(const QByteArray& chunk) {
        std::vector<Result<ScriptData>> messages =
            m_receiver.feed(std::string_view(chunk.constData(), std::size_t(chunk.size())));
        // One chunk builds at most one panel, from the first message it completes; a
        // message that followed it in the same chunk is dropped.
        if (messages.size() > 1) {
            qCDebug(lcMaya).noquote() << "dropped" << messages.size() - 1
                                      << "script(s) that followed another in the same chunk";
        }
        if (messages.empty()) return;
        if (messages.front().ok()) {
            auto sd = std::make_shared<const ScriptData>(std::move(messages.front()).value());
            report([sd](Client& c) { c.onScript(sd); });
        } else {
            qCDebug(lcMaya).noquote()
                << QString::fromStdString(messages.front().status().message());
        }
    }

    // The attempt or the connection ended: whatever comes next needs a new connect.
    void fail(const QString& why) {
        const bool was = m_shared->connected.load(std::memory_order_acquire);
        qCDebug(lcMaya).noquote() << why;
        drop();
        m_receiver.reset();
        if (was) {
            report([why](Client& c) { c.onLost(why); });
        } else {
            report([why](Client& c) { c.onFailed(why); });
        }
    }

    enum class Pairing { Off, AwaitChallenge, AwaitVerdict, Done };
    // Whether this Maya side answers each message with a result record.
    enum class Results { Off, Unknown, On };
    // Where the bytes from Maya stand while results come among scripts: at a message's start,
    // inside a control record, inside a script message.
    enum class Split { Boundary, Control, Script };

    std::shared_ptr<Client::Shared> m_shared;
    Client* m_client;
    QTcpSocket* m_socket = nullptr;
    QTimer m_timeout;
    QTimer m_pairingWait;
    CredentialStore* m_credentials = nullptr;  // outlives the Client (AppServices)
    int m_pairingWaitMs = Client::kPairingWaitMs;
    Pairing m_pairing = Pairing::Off;
    QString m_device;
    QString m_maya;
    QByteArray m_early;        // from Maya, while the exchange may be under way
    QList<QByteArray> m_held;  // to Maya, until its challenge is in
    int m_timeoutMs = Client::kConnectTimeoutMs;
    QString m_host;  // as the user typed it: a name or a numeric address
    quint16 m_port = 0;
    Results m_results = Results::Off;
    std::deque<std::pair<qint64, QString>> m_awaited;  // run number, label; oldest first
    std::deque<qint64> m_sceneRuns;  // the run numbers of the scene requests awaited
    qint64 m_nextRun = 1;
    Split m_split = Split::Boundary;
    QByteArray m_control;  // the control record in progress, or a message's first bytes
    QByteArray m_tail;     // the last bytes of the script message in progress
    ChannelReceiver m_receiver;
};

Client::Client(AppServices* services, QObject* parent)
    : QObject(parent), m_services(services), m_shared(std::make_shared<Shared>()) {
    setObjectName(QStringLiteral("Client"));
    qCDebug(lcMaya) << "Client Start";
    // The line changes with any of these and with the language; it is told only when its
    // text does.
    auto tell = [this] {
        QString now = indicator();
        if (now == m_indicator) return;
        m_indicator = std::move(now);
        Q_EMIT indicatorChanged();
    };
    for (auto changed : {&Client::connectedChanged, &Client::connectingChanged,
                         &Client::pairingChanged, &Client::statusChanged})
        QObject::connect(this, changed, this, tell);
    onLanguageChange(this, tell);
    m_indicator = indicator();
    m_thread.setObjectName(QStringLiteral("maya channel"));
    m_worker = new ChannelWorker(m_shared, this);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

Client::~Client() {
    ChannelWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->drop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QByteArray Client::composeMessage(std::string_view head, std::string_view text) {
    QByteArray out;
    out.reserve(qsizetype(head.size() + text.size() + kEndOfScript.size()));
    out.append(head.data(), qsizetype(head.size()));
    out.append(text.data(), qsizetype(text.size()));
    out.append(kEndOfScript.data(), qsizetype(kEndOfScript.size()));
    return out;
}

void Client::setIPPort(const QString& ip, int port) {
    connectToAddress(ip, QString::number(port));
}

namespace {

// A host name as the network knows them: labels of letters, digits, "-" (and "_", which
// some local networks use) of 1 to 63 characters, joined by dots, at most 253 in all. A name
// whose last label is all digits is a mistyped address ("192.168.1"), not a name.
bool isHostName(const QString& host) {
    QString name = host;
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    if (name.isEmpty() || name.size() > 253) return false;
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63) return false;
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-'))) return false;
        for (QChar c : label) {
            const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                            c == QLatin1Char('-') || c == QLatin1Char('_');
            if (!ok) return false;
        }
    }
    bool digits = true;
    for (QChar c : labels.last()) digits = digits && c.isDigit();
    return !digits;
}

// A numeric address: four numbers from 0 to 255 with dots between them, or an IPv6 address.
// The short forms that inet_aton also takes ("192.168.1" for 192.168.0.1) are typing
// mistakes here, not addresses.
bool isNumericAddress(const QString& host) {
    if (host.contains(QLatin1Char(':'))) return QHostAddress().setAddress(host);
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3) return false;
        for (QChar c : part)
            if (!c.isDigit()) return false;
        if (part.toInt() > 255) return false;
    }
    return true;
}

}  // namespace

QString Client::addressProblem(const QString& host, const QString& port) {
    const QString h = host.trimmed();
    const QString p = port.trimmed();
    if (h.isEmpty())
        return tr(
            "Enter the address of the computer that runs Maya, like "
            "192.168.1.20, or its name.");
    if (!isNumericAddress(h) && !isHostName(h)) {
        // "192.168.1.20:8888": the port typed into the address.
        const qsizetype colon = h.lastIndexOf(QLatin1Char(':'));
        bool portAfter = false;
        h.mid(colon + 1).toUInt(&portAfter);
        if (colon > 0 && portAfter &&
            (isNumericAddress(h.left(colon)) || isHostName(h.left(colon))))
            return tr(
                       "Enter only the address here, without \":%1\"; the port "
                       "goes in its own field.")
                .arg(h.mid(colon + 1));
        return tr(
                   "\"%1\" is not an address. Enter four numbers from 0 to 255 "
                   "with dots between them, like 192.168.1.20, or the computer's "
                   "name, like maya-pc.local.")
            .arg(h);
    }
    if (p.isEmpty())
        return tr(
            "Enter the port of the Quorin command server in Maya (8888 "
            "unless you chose another).");
    bool ok = false;
    const int n = p.toInt(&ok);
    if (!ok || n < 1 || n > 65535)
        return tr("The port must be a number from 1 to 65535; \"%1\" is not.").arg(p);
    return {};
}

QString Client::connectFailure(const QString& host, int port, QAbstractSocket::SocketError error,
                               const QString& detail) {
    const QString where = host + QLatin1Char(':') + QString::number(port);
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return tr(
                       "Nothing answers on port %1 of %2. Start the Quorin command "
                       "server in Maya (quorin_maya.start()), and check the port.")
                .arg(port)
                .arg(host);
        case QAbstractSocket::HostNotFoundError:
            return tr(
                       "No computer named \"%1\" was found. Check the name, or "
                       "enter its numeric address.")
                .arg(host);
        case QAbstractSocket::SocketTimeoutError:
            return tr(
                       "%1 did not answer within %2. Check the address, and that "
                       "the computer's firewall lets port %3 through.")
                .arg(where, detail)
                .arg(port);
        case QAbstractSocket::NetworkError:
            return tr(
                       "%1 cannot be reached from here (%2). Check that this "
                       "device and the computer are on the same network.")
                .arg(host, detail);
        default:
            return tr("Could not connect to %1: %2.").arg(where, detail);
    }
}

QString Client::refusal(const QString& reason) {
    if (reason == QLatin1String("denied"))
        return tr(
            "Maya refused this device: it was denied there. To let it in, "
            "run quorin_maya.forget_device() in Maya with this device's "
            "address and connect again.");
    if (reason == QLatin1String("not paired"))
        return tr(
            "Maya refused this device: it is not paired, and Maya asks "
            "only about devices of its own computer. Run "
            "quorin_maya.allow_new_devices() in Maya and connect again.");
    if (reason == QLatin1String("wrong pairing secret"))
        return tr(
            "Maya refused this device: its pairing is not one that Maya "
            "gave. Forget this device in Maya (quorin_maya.forget_device()) "
            "and connect again to pair it anew.");
    return tr("Maya refused this device (%1).")
        .arg(reason.isEmpty() ? tr("no reason given") : reason);
}

void Client::connectToAddress(const QString& host, const QString& port) {
    if (const QString problem = addressProblem(host, port); !problem.isEmpty()) {
        qCDebug(lcMaya).noquote() << "not connecting:" << problem;
        setStatus(problem);
        return;
    }
    const QString h = host.trimmed();
    const quint16 p = quint16(port.trimmed().toInt());
    setStatus(tr("Connecting to %1:%2…").arg(h).arg(p));
    setConnecting(true);
    ChannelWorker* worker = m_worker;
    const int timeout = m_connectTimeoutMs;
    const int pairingWait = m_pairingWaitMs;
    // The pairing secrets live in the credential store; without services the channel does not
    // pair (and works as with a Maya side that knows no pairing).
    CredentialStore* credentials = m_services ? &m_services->credentials() : nullptr;
    QMetaObject::invokeMethod(
        worker,
        [worker, h, p, timeout, credentials, pairingWait] {
            worker->open(h, p, timeout, credentials, pairingWait);
        },
        Qt::QueuedConnection);
}

void Client::onOpened(const QString& where) {
    m_where = where;
    m_pairingState = Pairing::Unknown;
    onSceneSupport(false);
    setConnecting(false);
    setStatus(tr("Connected to %1").arg(where));
    WriteLog("Maya", "Connected to Maya at " + where.toStdString());
    Q_EMIT opened();
    Q_EMIT connectedChanged();
}

void Client::onPairing(Pairing state) {
    const QString& where = m_where;
    switch (state) {
        case Pairing::Unknown:
            break;
        case Pairing::Asking:
            setStatus(tr("Connected to %1, waiting for Maya to allow this device")
                          .arg(where));
            break;
        case Pairing::Paired:
            setStatus(tr("Connected to %1, paired with Maya").arg(where));
            break;
        case Pairing::Recognised:
            setStatus(tr("Connected to %1, a paired device").arg(where));
            break;
        case Pairing::AllowedOnce:
            setStatus(tr("Connected to %1, allowed for this connection").arg(where));
            break;
    }
    m_pairingState = state;
    Q_EMIT pairingChanged();
}

void Client::onFailed(const QString& error) {
    setConnecting(false);
    setStatus(error);
    WriteLog("Maya", error.toStdString(), LogType::Warning);
    Q_EMIT attemptFailed();
}

void Client::onLost(const QString& why) {
    onSceneSupport(false);
    setStatus(why);
    WriteLog("Maya",
             "The connection to Maya at " + m_where.toStdString() + " ended: " + why.toStdString(),
             LogType::Warning);
    Q_EMIT connectedChanged();
    Q_EMIT dropped();
}

void Client::disconnectFromMaya() {
    ChannelWorker* worker = m_worker;
    // The worker forgets the socket before anything it reported can arrive as a drop.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->drop(); }, Qt::BlockingQueuedConnection);
    const bool was = connected() || m_connecting;
    setConnecting(false);
    m_pairingState = Pairing::Unknown;
    if (!m_where.isEmpty() && was)
        WriteLog("Maya", "Disconnected from Maya at " + m_where.toStdString());
    setStatus(tr("Disconnected"));
    Q_EMIT pairingChanged();
    Q_EMIT connectedChanged();
}

void Client::onRefused(const QString& why) {
    const bool was = std::exchange(m_connecting, false);
    if (was) Q_EMIT connectingChanged();
    setStatus(why);
    WriteLog("Maya", why.toStdString(), LogType::Warning);
    Q_EMIT connectedChanged();
    // The connect panel closed at the connect; the refusal is told there.
    Q_EMIT refused();
}

QString Client::lastLines(const QString& output, int lines, int width) {
    QStringList kept;
    QStringView rest(output);
    while (rest.endsWith(QLatin1Char('\n')) || rest.endsWith(QLatin1Char('\r'))) rest.chop(1);
    while (!rest.isEmpty() && kept.size() < lines) {
        const qsizetype at = rest.lastIndexOf(QLatin1Char('\n'));
        QString line = rest.mid(at + 1).toString();
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.size() > width) line = line.left(width - 1) + QChar(0x2026);
        kept.prepend(line);
        if (at < 0) break;
        rest = rest.left(at);
    }
    return kept.join(QLatin1Char('\n'));
}

void Client::onResult(const RunResult& result) {
    const QString tail = lastLines(result.output, kNoticeOutputLines, kNoticeOutputWidth);
    // The notice in the user's language, the log's line as written here.
    const QString label = quoted(result.label);
    const QString shown = result.label.isEmpty() ? tr("The script") : label;
    const QString logged = result.label.isEmpty() ? QStringLiteral("The script") : label;
    QString line;
    if (result.ok) {
        setNotice(tr("%1 ran in Maya").arg(shown), Tone::Done, tail);
        line = QStringLiteral("%1 ran in Maya").arg(logged);
    } else {
        const bool said = !result.error.isEmpty();
        setNotice(tr("%1 failed in Maya: %2").arg(shown, said ? result.error : tr("no reason given")),
                  Tone::Failed, tail);
        line = QStringLiteral("%1 failed in Maya: %2")
                   .arg(logged, said ? result.error : QStringLiteral("no reason given"));
        if (!result.traceback.isEmpty()) line += QLatin1Char('\n') + result.traceback;
    }
    // The log keeps all the output Maya sent back; the notice its last lines.
    if (!result.output.isEmpty()) {
        line += result.outputDropped > 0
                    ? QStringLiteral("\nOutput (the last lines; %1 before them were not kept):\n")
                          .arg(result.outputDropped)
                    : QStringLiteral("\nOutput:\n");
        line += result.output;
    }
    WriteLog("MayaResult", line.toStdString(), result.ok ? LogType::Info : LogType::Error);
}

QString Client::quoted(const QString& label) {
    return QLatin1Char('\'') + label + QLatin1Char('\'');
}

void Client::setNotice(const QString& text, Tone tone, const QString& output) {
    m_noticeOutput = output;
    m_notice = text;
    m_noticeTone = tone;
    // Emitted for every notice, the same text twice included: each shows for its own while.
    Q_EMIT noticeChanged();
}

QString Client::indicator() const {
    if (m_connecting) return m_status;
    if (!connected()) return tr("Not connected to Maya");
    if (m_pairingState == Pairing::Asking)
        return tr("Connected to %1, waiting for Maya to allow this device")
            .arg(m_where);
    return tr("Connected to Maya at %1").arg(m_where);
}

void Client::sendCommand() {
    if (send(m_resultText, std::exchange(m_label, QString()))) Q_EMIT messageSent();
    emptyCommandText();
}

bool Client::send(const QByteArray& utf8, const QString& label) {
    const QString name = label.isEmpty() ? tr("the script") : quoted(label);
    if (!connected()) {
        setNotice(tr("Not connected to Maya: %1 was not sent").arg(name), Tone::Failed);
        // Nothing is sent and nothing kept: the user runs it again once connected.
        Q_EMIT notConnected();
        return false;
    }
    SendBytes(utf8, label);
    setNotice(tr("Sent %1 to Maya").arg(name), Tone::Info);
    return true;
}

void Client::sendMessage(const QByteArray& utf8) {
    m_resultText = utf8;
    sendCommand();
}

void Client::sendScript(const QByteArray& utf8, const QString& name) {
    m_resultText = utf8;
    m_label = name;
    sendCommand();
}

void Client::emptyCommandText() {
    m_resultText.clear();
    // The voice screen shows its prompts in the same text; a send attempt empties it too.
    Q_EMIT commandTextCleared();
}

void Client::setCommandText(const QString& command) {
    m_resultText = QByteArray::fromStdString(frameShortCommand(command.toStdString()));
    m_label = command;
    sendCommand();
}

void Client::sendData(const QByteArray& data) {
    SendBytes(data, QString());
}

void Client::SendBytes(const QByteArray& data, const QString& label) {
    ChannelWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, data, label] { worker->write(data, label); }, Qt::QueuedConnection);
}

void Client::requestScene() {
    if (!connected()) {
        onSceneFailed(tr("Not connected to Maya: connect first to see its scene."));
        return;
    }
    if (!m_sceneSupported) {
        onSceneFailed(
            tr("This Maya side cannot send its scene; install the newer quorin_maya in Maya "
               "(docs/maya-plugin.md) and connect again."));
        return;
    }
    ChannelWorker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->requestScene(); }, Qt::QueuedConnection);
}

void Client::sendUncounted(const QByteArray& utf8, const QString& name) {
    send(utf8, name);
}

void Client::onSceneSupport(bool supported) {
    if (supported == m_sceneSupported) return;
    m_sceneSupported = supported;
    Q_EMIT sceneSupportedChanged();
}

void Client::onScene(std::shared_ptr<const SceneRecord> scene) {
    Q_EMIT sceneReceived(std::move(scene));
}

void Client::onSceneFailed(const QString& why) {
    Q_EMIT sceneFailed(why);
}

void Client::saveScript() {
    if (!m_sd || !m_services || !m_services->savedScripts()) return;
    const Status saved = m_services->savedScripts()->put(m_sd->name, m_sd->toJSON());
    if (!saved.ok()) qCDebug(lcMaya).noquote() << QString::fromStdString(saved.message());
}

void Client::setStatus(const QString& s) {
    if (s == m_status) return;
    m_status = s;
    Q_EMIT statusChanged();
}

void Client::setConnecting(bool on) {
    if (on == m_connecting) return;
    m_connecting = on;
    Q_EMIT connectingChanged();
}

void Client::onScript(std::shared_ptr<const ScriptData> sd) {
    m_sd = std::move(sd);
    Q_EMIT scriptReceived(ScriptFromMaya(*m_sd));
}

}  // namespace quorin
