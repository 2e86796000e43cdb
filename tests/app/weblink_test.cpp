// The form in which link texts reach the browser: only http and https, anything else read as
// a web address.
#include <gtest/gtest.h>

#include "src/core/browser.h"

namespace quorin {
namespace {

TEST(SafeWebUrlTest, OnlyHttpAndHttpsLinksAreOpenedAsTheyAre) {
    struct Case {
        const char* text;
        const char* opened;
    };
    const Case cases[] = {
        {"https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"  https://example.com  ", "https://example.com"},
        {"example.com/reel", "http://example.com/reel"},
        {"www.example.com", "http://www.example.com"},
        {"", "http://"},
        // Other schemes are never handed over as such, even with a web address inside.
        {"javascript:alert('http://x')", "http://javascript:alert('http://x')"},
        {"file:///etc/passwd", "http://file:///etc/passwd"},
        {"intent://scan/#Intent;scheme=https://x;end",
         "http://intent://scan/#Intent;scheme=https://x;end"},
        {"data:text/html,https://x", "http://data:text/html,https://x"},
        {"ftp://example.com", "http://ftp://example.com"},
        {"see https://example.com", "http://see https://example.com"},
    };
    for (const Case& c : cases) EXPECT_EQ(safeWebUrl(c.text), c.opened) << "link: " << c.text;
}

}  // namespace
}  // namespace quorin
