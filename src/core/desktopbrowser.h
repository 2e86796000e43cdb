#pragma once
// DesktopBrowser hands a web address to the platform's URL handler (the default browser on
// the desktop, an intent on Android). Interface thread only.

#include "src/core/browser.h"

namespace quorin {

class DesktopBrowser : public Browser {
public:
    void open(const std::string& url) override;
};

}  // namespace quorin
