#pragma once
// The real Maya-side command server in its standalone mode (python3 -m quorin_maya
// --standalone) on a free port, for the app's end-to-end tests. QUORIN_MAYA_PLUGIN names the
// maya-plugin folder.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace quorin::testing {

class MayaStandalone {
public:
    // The Maya side keeps its paired devices in `home` (a fresh folder when empty).
    // `pythonPath` goes before the package on the Python path (a test's stand-in modules).
    explicit MayaStandalone(QString home = {}, QString pythonPath = {})
        : m_homePath(home.isEmpty() ? m_home.path() : home), m_pythonPath(std::move(pythonPath)) {}

    // Starts the server; `extra` are more command-line options. Answers the port, or 0.
    quint16 start(const QStringList& extra) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PYTHONPATH", m_pythonPath.isEmpty()
                                     ? QStringLiteral(QUORIN_MAYA_PLUGIN)
                                     : m_pythonPath + ":" + QStringLiteral(QUORIN_MAYA_PLUGIN));
        env.insert("PYTHONUNBUFFERED", "1");
        env.insert("QUORIN_MAYA_HOME", m_homePath);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("python3",
                        QStringList{"-m", "quorin_maya", "--standalone", "--port", "0"} + extra);
        if (!m_process.waitForStarted(10000)) return 0;
        static const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        while (m_process.waitForReadyRead(10000)) {
            m_output += m_process.readAll();
            const auto match = listening.match(QString::fromUtf8(m_output));
            if (match.hasMatch()) return quint16(match.captured(1).toUInt());
        }
        return 0;
    }
    QString output() {
        m_output += m_process.readAll();
        return QString::fromUtf8(m_output);
    }
    ~MayaStandalone() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QTemporaryDir m_home;
    QString m_homePath;
    QString m_pythonPath;
    QProcess m_process;
    QByteArray m_output;
};

}  // namespace quorin::testing
