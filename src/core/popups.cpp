/*
 * Shows and hides the popup and the log panel through the screen system. A new log line raises
 * isWrite, and the step registered for that flag, stepLogPanel(), copies the whole log text into
 * the panel.
 */
#include "src/core/popups.h"

#include "src/core/applog.h"
#include "src/core/browser.h"
#include "src/core/elements.h"

namespace quorin {

namespace el = core_elements;

Popups::Popups(AppContext& ctx) : m_ctx(ctx) {
    ctx.session()->watch(m_state->isWrite);
    // Held weakly, so the listener neither keeps the state alive nor touches it once it is gone.
    std::weak_ptr<State> weak = m_state;
    // Lines written by anyone (completions included) refresh the log panel.
    m_logListener = AppLog::instance().addListener([weak] {
        if (auto s = weak.lock()) s->isWrite.raise();
    });
}

Popups::~Popups() {
    AppLog::instance().removeListener(m_logListener);
}

void Popups::registerSteps(RefreshLoop& loop) {
    loop.add(1, m_state->isWrite, [this] { return stepLogPanel(); });
}

Status Popups::stepLogPanel() {
    // Cleared before the log is read: a line arriving in between raises the flag again and is not
    // missed.
    m_state->isWrite.clear();
    const std::string text = AppLog::instance().text();
    if (!m_ctx.screen().setText(el::txtLog, QString::fromStdString(text)))
        return Status::NotFound("the log panel has no txtLog");
    return Status::Ok();
}

void Popups::ShowPopup(const QString& title, const QString& mes) {
    ScreenSystem& screen = m_ctx.screen();
    screen.setText(el::PopupTitle, title);
    screen.setText(el::PopupMessage, mes);
    screen.show(el::PanelPopup);
}

// The popup is hidden before the hook runs, so a popup the hook shows stays up.
void Popups::OK_Click() {
    m_ctx.screen().hide(el::PanelPopup);
    if (m_okHook) m_okHook();
}

void Popups::Log_Click() {
    m_ctx.screen().hide(el::PanelPopup);
    m_ctx.screen().show(el::PanelLog);
}

void Popups::CloseLog_Click() {
    m_ctx.screen().hide(el::PanelLog);
}

void Popups::closeWidget(QObject* widget) {
    ScreenSystem::destroy(widget);
}

void Popups::openWebBrowser(const QString& webURL) {
    if (AppServices* services = m_ctx.services())
        services->browser().open(safeWebUrl(webURL.toStdString()));
}

}  // namespace quorin
