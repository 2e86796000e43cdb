#pragma once
// The ports of the features that the automation surface still holds, each a typed forward to
// the feature's operation. A feature that gets a controller of its own provides its ports
// itself and its forwards leave this class. Interface thread only.

#include "src/core/ports/ports.h"
#include "src/shell/authcontroller.h"

namespace quorin {

class InterimPorts : public ports::Links,
                     public ports::Notices,
                     public ports::AccountSession {
public:
    explicit InterimPorts(AuthController& c) : m_c(c) {}

    void openWebAddress(const QString& url) override { m_c.openWebBrowser(url); }
    void showPopup(const QString& title, const QString& message) override {
        m_c.ShowPopup(title, message);
    }

    void signOut() override { m_c.Logout_Click(); }

private:
    AuthController& m_c;
};

}  // namespace quorin
