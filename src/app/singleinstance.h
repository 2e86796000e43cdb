#pragma once
// SingleInstance keeps one running app per data folder: the first start claims the folder (a
// lock file in it) and listens on a local socket named after it; a later start on the same
// folder finds the lock taken, asks the first to come to the front and ends. A lock left by
// an app that has died is taken over. Interface thread only.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace quorin {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Claims the data folder for this process; false when another running app has it.
    bool claim();
    // From a later start: asks the app that has the folder to come to the front; false when
    // it could not be reached.
    bool askFirstToShow();
    // The local socket's name for the folder.
    QString serverName() const { return m_name; }

Q_SIGNALS:
    // A later start on the same folder asked this app to come to the front.
    void showAsked();

private:
    QString m_folder;
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

}  // namespace quorin
