#pragma once
// A Maya command server for the app's tests, on loopback: it accepts the app's connections,
// keeps what the newest one sent (its opening hello apart, in `hello`), and writes chunks to
// it. It knows no pairing and answers nothing to the hello, as such a Maya side does.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <utility>

namespace quorin::testing {

inline const QByteArray kEnd("_velmora_end_of_script_");

inline const QByteArray kHelloHead("quorin-hello_velmoraScriptType_");

class MayaPeer {
public:
    MayaPeer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                socket = s;
                ++connections;
                m_first.clear();
                m_inHello = true;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { take(s->readAll()); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Each chunk in a write of its own, with a pause so that each arrives apart.
    void send(const QList<QByteArray>& chunks) {
        for (const QByteArray& c : chunks) {
            socket->write(c);
            socket->flush();
            QTest::qWait(40);
        }
    }
    void closeConnection() {
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState) socket->waitForDisconnected(1000);
    }
    void stopListening() { m_server.close(); }

    QPointer<QTcpSocket> socket;
    QByteArray hello;     // the newest connection's hello
    QByteArray received;  // everything the app sent after its hellos
    int connections = 0;

private:
    void take(const QByteArray& bytes) {
        if (!m_inHello) {
            received += bytes;
            return;
        }
        m_first += bytes;
        const qsizetype known = std::min(m_first.size(), kHelloHead.size());
        const qsizetype end = m_first.indexOf(kEnd);
        if (m_first.left(known) != kHelloHead.left(known)) {
            m_inHello = false;
        } else if (end >= 0) {
            hello = m_first.left(end + kEnd.size());
            m_first.remove(0, hello.size());
            m_inHello = false;
        } else {
            return;
        }
        received += std::exchange(m_first, {});
    }

    QTcpServer m_server;
    QByteArray m_first;
    bool m_inHello = true;
};

}  // namespace quorin::testing
