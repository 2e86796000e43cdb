#pragma once
// Speech for the voice tests, made by espeak-ng at test time into a temporary WAV file.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorin::test {

class SpokenAudio {
public:
    static bool available() { return !QStandardPaths::findExecutable("espeak-ng").isEmpty(); }

    // Says `text` with `voice` at `speed` words a minute; answers the WAV file's path, or ""
    // when espeak-ng failed.
    QString say(const QString& text, const QString& voice = "en-us", int speed = 160) {
        const QString path = m_dir.filePath(QString("phrase%1.wav").arg(m_count++));
        QProcess p;
        p.start("espeak-ng", {"-v", voice, "-s", QString::number(speed), "-w", path, text});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
        return path;
    }

private:
    QTemporaryDir m_dir;
    int m_count = 0;
};

}  // namespace quorin::test
