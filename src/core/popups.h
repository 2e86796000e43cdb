#pragma once
// Popups is how the features still held by the automation surface show a popup and open a
// link: each call goes to the ports the App wired (the notice board). Interface thread only.

#include <QString>

#include "src/core/appcontext.h"

namespace quorin {

class Popups {
public:
    explicit Popups(AppContext& ctx) : m_ctx(ctx) {}

    void ShowPopup(const QString& title, const QString& mes) {
        if (ports::Notices* n = m_ctx.ports().notices) n->showPopup(title, mes);
    }
    void openWebBrowser(const QString& webURL) {
        if (ports::Links* l = m_ctx.ports().links) l->openWebAddress(webURL);
    }

private:
    AppContext& m_ctx;
};

}  // namespace quorin
