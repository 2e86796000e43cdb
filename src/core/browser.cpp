#include "src/core/browser.h"

#include <algorithm>
#include <cctype>

namespace quorin {

namespace {
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        // std::tolower needs a value in unsigned char range, and a plain char may be negative.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}
}  // namespace

std::string safeWebUrl(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return "http://";
    const auto last = text.find_last_not_of(" \t\r\n");
    text = text.substr(first, last - first + 1);
    if (startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://"))
        return std::string(text);
    return "http://" + std::string(text);
}

}  // namespace quorin
