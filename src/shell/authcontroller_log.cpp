// The log panel, the popup, closing transient panels and opening web links.
#include <QDebug>

#include "core/applog.h"
#include "shell/authcontroller.h"
#include "core/browser.h"
#include "core/utils.h"

namespace quorin {

// The flag is cleared before the text is read, so a raise that arrives during the read stays set
// instead of being wiped.
Status AuthController::stepLogPanel() {
    m_session->isWrite.clear();
    const std::string text = AppLog::instance().text();
    if (!m_screen.setText(QStringLiteral("txtLog"), QString::fromStdString(text)))
        return Status::NotFound("the log panel has no txtLog");
    return Status::Ok();
}

void AuthController::ShowPopup(const QString& title, const QString& mes) {
    m_screen.setText(QStringLiteral("PopupTitle"), title);
    m_screen.setText(QStringLiteral("PopupMessage"), mes);
    m_screen.show(QStringLiteral("PanelPopup"));
}

void AuthController::OK_Click() {
    m_screen.hide(QStringLiteral("PanelPopup"));
    // The action is zeroed before Logout_Click and before the second test, so one OK concludes one
    // action: with CHANGE_PASS pending, the change panel closes, sign-out runs, and the RESET_PASS
    // branch is passed over unless sign-out sets that action.
    if (m_prevAction == Utils::CHANGE_PASS) {
        m_prevAction = 0;
        m_screen.hide(QStringLiteral("PanelChangePassword"));
        Logout_Click();
    }
    if (m_prevAction == Utils::RESET_PASS) {
        m_prevAction = 0;
        m_screen.hide(QStringLiteral("PanelResetPassword"));
    }
}

void AuthController::Log_Click() {
    m_screen.hide(QStringLiteral("PanelPopup"));
    m_screen.show(QStringLiteral("PanelLog"));
}

void AuthController::CloseLog_Click() {
    m_screen.hide(QStringLiteral("PanelLog"));
}

void AuthController::closeWidget(QObject* widget) {
    // Deletion is deferred, so a close button may pass the very panel it sits in; null does
    // nothing.
    ScreenSystem::destroy(widget);
}

void AuthController::openWebBrowser(const QString& webURL) {
    if (!m_services) return;
    m_services->browser().open(safeWebUrl(webURL.toStdString()));
}

}  // namespace quorin
