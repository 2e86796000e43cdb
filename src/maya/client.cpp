#include "maya/client.h"

#include <QByteArray>
#include <QDebug>
#include <QHostAddress>
#include <QImage>
#include <QTcpSocket>
#include <QTimer>
#include <utility>

#include "channel/channelreceiver.h"
#include "channel/framing.h"
#include "shell/authcontroller.h"
#include "core/preferences.h"

namespace quorin {

// The socket side of the channel. It lives on the Client's worker thread; the Client reaches
// it only through queued calls, and it reports back through queued calls on the Client, so
// the socket, its timer and the receiver are touched by the worker thread alone. Each connect
// attempt gets a fresh socket, so a connect after a failure or a close starts clean.
class ChannelWorker : public QObject {
public:
    using Report = std::function<void(Client&)>;

    ChannelWorker(std::shared_ptr<Client::Shared> shared, Client* client)
        : m_shared(std::move(shared)), m_client(client), m_receiver([](std::string_view line) {
              qDebug().noquote() << QString::fromUtf8(line.data(), qsizetype(line.size()));
          }) {
        m_timeout.setParent(this);
        m_timeout.setSingleShot(true);
        QObject::connect(&m_timeout, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("no answer within %1 s").arg(m_timeoutMs / 1000.0));
        });
    }

    void open(const QHostAddress& address, quint16 port, int timeoutMs) {
        drop();
        m_receiver.reset();
        m_timeoutMs = timeoutMs;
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
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->write(bytes);
    }

    void drop() {
        m_timeout.stop();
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

    // Everything the socket holds, one receive of at most a million bytes at a time, each
    // chunk handed to the receiver as it came.
    void receive() {
        while (m_socket && m_socket->bytesAvailable() > 0) {
            const QByteArray chunk = m_socket->read(Client::kReceiveChunk);
            if (chunk.isEmpty()) break;
            std::vector<Result<ScriptData>> messages =
                m_receiver.feed(std::string_view(chunk.constData(), std::size_t(chunk.size())));
            // One chunk builds at most one panel, from the first message it completes; a
            // message that followed it in the same chunk is dropped.
            if (messages.size() > 1) {
                qDebug().noquote() << "dropped" << messages.size() - 1
                                   << "script(s) that followed another in the same chunk";
            }
            if (messages.empty()) continue;
            if (messages.front().ok()) {
                m_shared->hand(
                    std::make_shared<const ScriptData>(std::move(messages.front()).value()));
            } else {
                qDebug().noquote() << QString::fromStdString(messages.front().status().message());
            }
        }
    }

    // The attempt or the connection ended: whatever comes next needs a new connect.
    void fail(const QString& why) {
        const bool was = m_shared->connected.load(std::memory_order_acquire);
        qDebug().noquote() << why;
        drop();
        m_receiver.reset();
        if (was) {
            report([why](Client& c) { c.onLost(why); });
        } else {
            report([why](Client& c) { c.onFailed(why); });
        }
    }

    std::shared_ptr<Client::Shared> m_shared;
    Client* m_client;
    QTcpSocket* m_socket = nullptr;
    QTimer m_timeout;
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

AuthController* Client::controller() const {
    return m_controller;
}

void Client::setController(AuthController* c) {
    m_controller = c;
}

void Client::start() {
    qDebug() << "Client Start";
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
            qDebug() << "no quick button" << button;
    }
    if (QObject* connectButton = m_screen.object(QStringLiteral("connectButton"))) {
        ScreenSystem::onClicked(connectButton, [this] {
            if (m_controller) m_controller->openConnectPanel();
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
        qDebug().noquote() << "not a numeric IP address and port:" << ip << port;
        return;
    }
    setConnecting(true);
    setStatus(QStringLiteral("Connecting to %1:%2…").arg(address.toString()).arg(port));
    ChannelWorker* worker = m_worker;
    const int timeout = m_connectTimeoutMs;
    QMetaObject::invokeMethod(
        worker, [worker, address, port, timeout] { worker->open(address, quint16(port), timeout); },
        Qt::QueuedConnection);
}

void Client::onOpened(const QString& where) {
    setConnecting(false);
    setStatus(QStringLiteral("Connected to %1").arg(where));
    if (m_controller) m_controller->closeConnectPanel();
    Q_EMIT connectedChanged();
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
            m_controller->increaseScore(1);
            m_controller->increaseClicks();
        }
    } else if (m_controller) {
        // Nothing is sent and nothing kept: the user runs it again once connected.
        m_controller->openConnectPanel();
    }
    emptyCommandText();
}

void Client::emptyCommandText() {
    m_resultText.clear();
    // The voice screen shows its prompts in the same text; a send attempt empties it too.
    m_screen.setText(QStringLiteral("resultText"), QString());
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
    AuthController::checkAddScript().raise();
}

void Client::closeWidget(QObject* panel) {
    ScreenSystem::destroy(panel);
}

void Client::SaveScript() {
    if (!m_sd || !m_services || !m_services->savedScripts()) return;
    const Status saved = m_services->savedScripts()->put(m_sd->name, m_sd->toJSON());
    if (!saved.ok()) qDebug().noquote() << QString::fromStdString(saved.message());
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
    QQuickItem* panel =
        canvas ? m_screen.create(QStringLiteral("AddScriptPanel"), canvas) : nullptr;
    if (!panel) {
        qDebug() << "the add-script panel cannot be created";
        return;
    }
    panel->setPosition({0, 0});
    panel->setScale(1);
    QPointer<QQuickItem> guard(panel);
    ScreenSystem::onClicked(ScreenSystem::child(panel, QStringLiteral("CancelScriptButton")),
                            [this, guard] {
                                if (guard) closeWidget(guard);
                            });
    AuthController::newScriptInstance() = panel;
    ScreenSystem::onClicked(ScreenSystem::child(panel, QStringLiteral("OkScriptButton")),
                            [this] { checkAddScript(); });
    panel->setVisible(true);
    panel->setZ(900);

    auto part = [panel](const char* name) {
        return ScreenSystem::child(panel, QString::fromLatin1(name));
    };
    const PanelParts p{part("Dropdown"),      part("nameText"),        part("IconByteLabel"),
                       part("LanguageValue"), part("descriptionText"), part("SoftwareValue"),
                       part("ScriptValue"),   part("ScriptIcon")};
    for (QQuickItem* found : {p.dropdown, p.name, p.iconBytes, p.language, p.description,
                              p.software, p.script, p.icon}) {
        if (!found) {
            qDebug() << "the add-script panel lacks one of its named children";
            ScreenSystem::fill(panel);
            Q_EMIT scriptPanelBuilt(panel);
            return;
        }
    }

    // One option per category, in the table's order; the first is selected.
    m_Messages.clear();
    if (const auto categories = AuthController::caches().categoriesDict.take()) {
        for (const Snapshot& category : *categories) m_Messages.append(qs(category.key()));
    }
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
        qDebug() << "the icon of the received script is not a Base64 image";
    }

    ScreenSystem::fill(panel);
    Q_EMIT scriptPanelBuilt(panel);
}

}  // namespace quorin
