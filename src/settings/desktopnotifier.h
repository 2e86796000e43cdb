#pragma once
// DesktopNotifier tells of an arrived message with a desktop notification while the app's
// window is not the active one, through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), when the settings' notification switch
// is on. Without a session bus or a notification service nothing is shown and nothing fails.
// Interface thread only.

#include <QObject>
#include <QString>

namespace quorin {

class Settings;

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(Settings& settings, QObject* parent = nullptr);

    // A message arrived in the inbox.
    void messageArrived();

Q_SIGNALS:
    // A notification was handed to the service (tests follow it).
    void sent(const QString& summary, const QString& body);

private:
    void notify(const QString& summary, const QString& body);

    Settings& m_settings;
    uint m_shown = 0;  // the service's id of the notification shown last; replaced by the next
};

}  // namespace quorin
