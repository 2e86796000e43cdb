#pragma once
// Browser opens web addresses in the device's browser. The app's one way of opening a link
// goes through safeWebUrl(), so only http and https addresses ever reach an implementation.
// Implementations: DesktopBrowser (the platform's URL handler) and a recording one in tests.
// Called on the interface thread.

#include <string>
#include <string_view>

namespace quorin {

class Browser {
public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url) = 0;
};

// The form in which a link text is opened: a text that starts with "http://" or "https://"
// (letter case ignored, surrounding blanks removed) is kept; anything else, a link without a
// scheme as well as one with another scheme such as javascript:, file: or intent:, gets
// "http://" put in front, so the browser reads it as a web address and never runs it.
std::string safeWebUrl(std::string_view text);

}  // namespace quorin
