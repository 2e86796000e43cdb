#pragma once
// Web addresses and popups, provided by the session core: an address opens in the browser
// only as http or https; a popup shows a title and a message over every screen, and a detail
// line in plain words (what happened, what to do) when there is one.
// Interface thread only.

#include <QString>

namespace quorin::ports {

class Links {
public:
    virtual ~Links() = default;
    virtual void openWebAddress(const QString& url) = 0;
};

class Notices {
public:
    virtual ~Notices() = default;
    virtual void showPopup(const QString& title, const QString& message,
                           const QString& detail = QString()) = 0;
};

}  // namespace quorin::ports
