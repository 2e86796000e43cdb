/*
 * Turns an arrived message into an asynchronous D-Bus call to the desktop's notification service.
 * The first method decides whether to tell the user, the second builds and sends the call without
 * waiting. The reply comes later through the event loop and leaves its id in m_shown, which the
 * next call passes on.
 */
#include "src/settings/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "src/settings/settings.h"

namespace quorin {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kShowMs = 8000;
}  // namespace

DesktopNotifier::DesktopNotifier(Settings& settings, QObject* parent)
    : QObject(parent), m_settings(settings) {}

void DesktopNotifier::messageArrived() {
    if (!m_settings.notifications() || m_settings.windowActive()) return;
    notify(tr("New message"), tr("A new message is in your Quorin inbox."));
}

void DesktopNotifier::notify(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The notification replaces the one shown last, so arrivals do not pile up.
    call << QStringLiteral("Quorin") << m_shown << QString() << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("category"), QStringLiteral("im.received")}} << kShowMs;
    // The watcher is a child of this object, so if the notifier is destroyed before the reply, the
    // lambda never runs.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<uint> reply = *w;
        // An error reply leaves the earlier id in place.
        if (reply.isValid()) m_shown = reply.value();
        w->deleteLater();
    });
    Q_EMIT sent(summary, body);
}

}  // namespace quorin
