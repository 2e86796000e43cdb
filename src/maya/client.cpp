#include "maya/client.h"

#include <QByteArray>
#include <QDebug>
#include <QHostAddress>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <utility>

#include "channel/channelreceiver.h"
#include "channel/framing.h"
#include "core/elements.h"
#include "core/preferences.h"
#include "core/receivedscript.h"
#include "maya/elements.h"
#include "maya/mayalink.h"

namespace quorin {

namespace el = maya_elements;
namespace core_el = core_elements;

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
// The most bytes one record of the exchange may take.
constexpr qsizetype kMaxControlBytes = 64 * 1024;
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
            fail(QStringLiteral("no answer within %1 s").arg(m_timeoutMs / 1000.0));
        });
    }

    void open(const QHostAddress& address, quint16 port, int timeoutMs,
              CredentialStore* credentials, int pairingWaitMs) {
        drop();
        m_receiver.reset();
        m_timeoutMs = timeoutMs;
        m_credentials = credentials;
        m_pairingWaitMs = pairingWaitMs;
        m_socket = new QTcpSocket(this);
        // The socket holds at most one receive's worth; the rest waits in the system's buffer.
        m_socket->setReadBufferSize(Client::kReceiveChunk);
        QTcpSocket* socket = m_socket;
        QObject::connect(socket, &QTcpSocket::connected, this, [this, socket] {
            if (socket != m_socket) return;
            m_timeout.stop();
            m_shared->connected.store(true, std::memory_order_release);
            const QString where = socket->peerAddress().toString() + QLatin1Char(':') +
                                  QString::number(socket->peerPort());
            report([where](Client& c) { c.onOpened(where); });
            sayHello();
            receive();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (socket == m_socket) receive();
        });
        QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                         [this, socket](QAbstractSocket::SocketError) {
                             if (socket == m_socket) fail(socket->errorString());
                         });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == m_socket) fail(QStringLiteral("Maya closed the connection"));
        });
        m_timeout.start(timeoutMs);
        socket->connectToHost(address, port);
    }

    void write(const QByteArray& bytes) {
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) return;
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
        m_socket->write(pairingMessage(kHelloHead, {{"device", m_device}, {"version", 1}}));
        m_pairingWait.start(m_pairingWaitMs);
    }

    void endPairing() {
        m_pairing = Pairing::Done;
        m_pairingWait.stop();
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
                    return fail(QStringLiteral("the Maya side sent an unreadable pairing record"));
                return;
            }
            const QJsonObject record = QJsonDocument::fromJson(m_early.left(at)).object();
            m_early.remove(0, at + kEnd.size());
            if (!pairingRecord(record)) return;
        }
        if (m_pairing == Pairing::Done && !m_early.isEmpty()) deliver(std::exchange(m_early, {}));
    }

    // One record of the exchange; false when the connection ended.
    bool pairingRecord(const QJsonObject& record) {
        const QString kind = record.value("quorin").toString();
        const QString maya = record.value("maya").toString();
        if (kind == QLatin1String("challenge") && m_pairing == Pairing::AwaitChallenge) {
            m_maya = maya;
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
            const QString reason = record.value("reason").toString();
            fail(QStringLiteral("Maya refused this device (%1)")
                     .arg(reason.isEmpty() ? QStringLiteral("no reason given") : reason));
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
                deliver(chunk);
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
            m_shared->hand(std::make_shared<const ScriptData>(std::move(messages.front()).value()));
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
    ChannelReceiver m_receiver;
};

void Client::Shared::hand(std::shared_ptr<const ScriptData> script) {
    std::lock_guard lock(mutex);
    // A script not yet shown is replaced by a newer one: only the latest gets a panel.
    pending = std::move(script);
    if (driver) driver->wake();
}

std::shared_ptr<const ScriptData> Client::Shared::take() {
    std::lock_guard lock(mutex);
    return std::exchange(pending, nullptr);
}

Client::Client(QObject* parent)
    : QObject(parent),
      m_shared(std::make_shared<Shared>()),
      m_frames([this] { return frame(); }, this) {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->driver = &m_frames;
    }
    m_thread.setObjectName(QStringLiteral("maya channel"));
    m_worker = new ChannelWorker(m_shared, this);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

Client::~Client() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->driver = nullptr;
    }
    m_frames.stop();
    ChannelWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->drop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QObject* Client::controller() const {
    return m_controller;
}

void Client::setController(QObject* c) {
    m_controller = c;
}

void Client::start() {
    qCDebug(lcMaya) << "Client Start";
    // The nine quick buttons of the main screen, each opening one Maya window.
    static const std::pair<const char*, const char*> kQuick[] = {
        {"outlinerButton", "Outliner"},
        {"graphEditorButton", "GraphEditor"},
        {"hypershadeButton", "Hypershade"},
        {"nodeEditorButton", "NodeEditor"},
        {"dopeSheetButton", "DopeSheet"},
        {"traxEditorButton", "TraxEditor"},
        {"modelingToolkitButton", "ModelingToolkit"},
        {"scriptEditorButton", "ScriptEditor"},
        {"renderSettingsButton", "RenderSettings"},
    };
    for (const auto& [button, word] : kQuick) {
        const QString command = QString::fromLatin1(word);
        if (!ScreenSystem::onClicked(m_screen.object(QString::fromLatin1(button)),
                                     [this, command] { setCommandText(command); }))
            qCDebug(lcMaya) << "no quick button" << button;
    }
    if (QObject* connectButton = m_screen.object(el::connectButton)) {
        ScreenSystem::onClicked(connectButton, [this] {
            if (m_controller) QMetaObject::invokeMethod(m_controller, "openConnectPanel");
        });
    }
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
    SetupServer(ip, port);
}

void Client::SetupServer(const QString& ip, int port) {
    QHostAddress address;
    // A numeric IPv4 address only: no name is looked up.
    if (!address.setAddress(ip.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol ||
        port < 0 || port > 65535) {
        qCDebug(lcMaya).noquote() << "not a numeric IP address and port:" << ip << port;
        return;
    }
    setConnecting(true);
    setStatus(QStringLiteral("Connecting to %1:%2…").arg(address.toString()).arg(port));
    ChannelWorker* worker = m_worker;
    const int timeout = m_connectTimeoutMs;
    const int pairingWait = m_pairingWaitMs;
    // The pairing secrets live in the credential store; without services the channel does not
    // pair (and works as with a Maya side that knows no pairing).
    CredentialStore* credentials = m_services ? &m_services->credentials() : nullptr;
    QMetaObject::invokeMethod(
        worker,
        [worker, address, port, timeout, credentials, pairingWait] {
            worker->open(address, quint16(port), timeout, credentials, pairingWait);
        },
        Qt::QueuedConnection);
}

void Client::onOpened(const QString& where) {
    m_where = where;
    m_pairingState = Pairing::Unknown;
    setConnecting(false);
    setStatus(QStringLiteral("Connected to %1").arg(where));
    if (m_controller) QMetaObject::invokeMethod(m_controller, "closeConnectPanel");
    Q_EMIT connectedChanged();
}

void Client::onPairing(Pairing state) {
    const QString& where = m_where;
    switch (state) {
        case Pairing::Unknown:
            break;
        case Pairing::Asking:
            setStatus(QStringLiteral("Connected to %1, waiting for Maya to allow this device")
                          .arg(where));
            break;
        case Pairing::Paired:
            setStatus(QStringLiteral("Connected to %1, paired with Maya").arg(where));
            break;
        case Pairing::Recognised:
            setStatus(QStringLiteral("Connected to %1, a paired device").arg(where));
            break;
        case Pairing::AllowedOnce:
            setStatus(QStringLiteral("Connected to %1, allowed for this connection").arg(where));
            break;
    }
    m_pairingState = state;
    Q_EMIT pairingChanged();
}

void Client::onFailed(const QString& error) {
    setConnecting(false);
    setStatus(QStringLiteral("Could not connect: %1").arg(error));
}

void Client::onLost(const QString& why) {
    setStatus(why);
    Q_EMIT connectedChanged();
}

void Client::sendCommand() {
    if (connected()) {
        SendData(m_resultText);
        if (m_controller) {
            QMetaObject::invokeMethod(m_controller, "increaseScore", Q_ARG(int, 1));
            QMetaObject::invokeMethod(m_controller, "increaseClicks");
        }
    } else if (m_controller) {
        // Nothing is sent and nothing kept: the user runs it again once connected.
        QMetaObject::invokeMethod(m_controller, "openConnectPanel");
    }
    emptyCommandText();
}

void Client::sendMessage(const QByteArray& utf8) {
    m_resultText = utf8;
    sendCommand();
}

void Client::emptyCommandText() {
    m_resultText.clear();
    // The voice screen shows its prompts in the same text; a send attempt empties it too.
    m_screen.setText(el::resultText, QString());
}

void Client::setCommandText(const QString& command) {
    m_resultText = QByteArray::fromStdString(frameShortCommand(command.toStdString()));
    sendCommand();
}

void Client::SendData(const QByteArray& data) {
    ChannelWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, data] { worker->write(data); }, Qt::QueuedConnection);
}

void Client::checkAddScript() {
    received::checkAddScript().raise();
}

void Client::closeWidget(QObject* panel) {
    ScreenSystem::destroy(panel);
}

void Client::SaveScript() {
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

bool Client::frame() {
    if (std::shared_ptr<const ScriptData> sd = m_shared->take()) {
        m_sd = sd;
        buildAddScriptPanel(*sd);
    }
    return false;
}

namespace {

// The children the add-script panel must have, found before anything is filled in.
struct PanelParts {
    QQuickItem* dropdown;
    QQuickItem* name;
    QQuickItem* iconBytes;
    QQuickItem* language;
    QQuickItem* description;
    QQuickItem* software;
    QQuickItem* script;
    QQuickItem* icon;
};

QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

void Client::buildAddScriptPanel(const ScriptData& sd) {
    QQuickItem* canvas = m_screen.root();
    QQuickItem* panel = canvas ? m_screen.create(core_el::AddScriptPanel, canvas) : nullptr;
    if (!panel) {
        qCDebug(lcMaya) << "the add-script panel cannot be created";
        return;
    }
    panel->setPosition({0, 0});
    panel->setScale(1);
    QPointer<QQuickItem> guard(panel);
    ScreenSystem::onClicked(ScreenSystem::child(panel, core_el::CancelScriptButton), [this, guard] {
        if (guard) closeWidget(guard);
    });
    received::newScriptInstance() = panel;
    ScreenSystem::onClicked(ScreenSystem::child(panel, core_el::OkScriptButton),
                            [this] { checkAddScript(); });
    panel->setVisible(true);
    panel->setZ(900);

    auto part = [panel](const QString& name) { return ScreenSystem::child(panel, name); };
    const PanelParts p{part(core_el::Dropdown),        part(core_el::nameText),
                       part(core_el::IconByteLabel),   part(core_el::LanguageValue),
                       part(core_el::descriptionText), part(core_el::SoftwareValue),
                       part(core_el::ScriptValue),     part(core_el::ScriptIcon)};
    for (QQuickItem* found : {p.dropdown, p.name, p.iconBytes, p.language, p.description,
                              p.software, p.script, p.icon}) {
        if (!found) {
            qCDebug(lcMaya) << "the add-script panel lacks one of its named children";
            ScreenSystem::fill(panel);
            Q_EMIT scriptPanelBuilt(panel);
            return;
        }
    }

    // One option per category, in the table's order; the first is selected.
    m_Messages.clear();
    if (m_controller)
        QMetaObject::invokeMethod(m_controller, "scriptCategories",
                                  Q_RETURN_ARG(QStringList, m_Messages));
    p.dropdown->setProperty("model", m_Messages);
    p.dropdown->setProperty("currentIndex", m_Messages.isEmpty() ? -1 : 0);

    p.name->setProperty("text", qs(sd.name));
    p.iconBytes->setProperty("text", qs(sd.icon));
    p.language->setProperty("text", qs(sd.language));
    p.description->setProperty("text", qs(sd.description));
    p.software->setProperty("text", qs(sd.software));
    p.script->setVisible(false);
    p.script->setProperty("text", qs(sd.command));

    // The icon: Base64 of a PNG. Text that is not Base64 or not an image leaves the panel's
    // default picture; the script can still be stored.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(sd.icon),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    if (!sd.icon.empty() && decoded && image.loadFromData(decoded.decoded)) {
        p.icon->setProperty("source", QUrl(QStringLiteral("data:image/png;base64,") +
                                           QString::fromLatin1(decoded.decoded.toBase64())));
    } else if (!sd.icon.empty()) {
        qCDebug(lcMaya) << "the icon of the received script is not a Base64 image";
    }

    ScreenSystem::fill(panel);
    Q_EMIT scriptPanelBuilt(panel);
}

}  // namespace quorin
