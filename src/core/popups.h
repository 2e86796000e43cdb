#pragma once
// Popups is the session core's part of the screen: the log panel (refresh step 1), the popup
// with its OK and Log buttons, closing transient panels and opening web links. Other features
// show popups through it and may ask for something to run when the popup's OK is pressed.
// Interface thread only; the log's listener raises the log flag from any thread.

#include <QObject>
#include <QString>
#include <functional>

#include "src/core/appcontext.h"
#include "src/core/sharedcache.h"

namespace quorin {

class Popups : public Feature {
public:
    explicit Popups(AppContext& ctx);
    ~Popups() override;

    void registerSteps(RefreshLoop& loop) override;  // step 1

    void ShowPopup(const QString& title, const QString& mes);
    void OK_Click();
    void Log_Click();
    void CloseLog_Click();
    void closeWidget(QObject* widget);
    void openWebBrowser(const QString& webURL);

    // Runs after the popup's OK has hidden it (a feature's pending action); one hook.
    void setOkHook(std::function<void()> hook) { m_okHook = std::move(hook); }

    CheckFlag& isWrite() { return m_state->isWrite; }

private:
    Status stepLogPanel();  // 1

    struct State {
        CheckFlag isWrite{"isWrite"};
    };
    AppContext& m_ctx;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::function<void()> m_okHook;
    int m_logListener = -1;
};

}  // namespace quorin
