#include "src/app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace quorin {

namespace {
constexpr int kWaitMs = 2000;
const QByteArray kShow = QByteArrayLiteral("show\n");
}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_folder(QDir(dataFolder).absolutePath()) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(m_folder).toUtf8(), QCryptographicHash::Sha256);
    m_name = QStringLiteral("quorin-") + QString::fromLatin1(hash.toHex().left(24));
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server.nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                // Only the one request is understood; anything else is dropped with the peer.
                if (peer->bytesAvailable() < kShow.size()) return;
                if (peer->read(kShow.size()) == kShow) Q_EMIT showAsked();
                peer->disconnectFromServer();
            });
        }
    });
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    QDir().mkpath(m_folder);
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("quorin.lock")));
    // A lock whose process is gone is taken over at once.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    // The folder is ours: a socket left by an app that died is in the way.
    QLocalServer::removeServer(m_name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_name);
    return true;
}

bool SingleInstance::askFirstToShow() {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(kShow);
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    socket.waitForDisconnected(kWaitMs);
    return true;
}

}  // namespace quorin
