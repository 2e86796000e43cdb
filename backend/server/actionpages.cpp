/*
 * Runs the two steps behind a mailed link: show() looks the code up and answers a form, and
 * submit() takes the posted form and makes the change in the account store. No session is kept
 * between the steps. The mode, the code and a signed expiry travel in hidden fields, and submit()
 * checks the signature before it touches the store. Every answer is built by page(), so all share
 * the same headers, while failures reported by the store pass through linkProblem() first.
 */
#include "server/actionpages.h"

#include <sodium.h>

#include "server/accountsapi.h"

namespace quorin {

namespace {

// In milliseconds because form() adds it to a reading of m_clock: 3600 * 1000 is 3,600,000, one
// hour.
constexpr std::int64_t kFormLifetimeMs = 3600 * 1000;
// These strings are matched against the link's query and are also part of the signed message, so
// changing one invalidates links and forms already handed out.
constexpr const char* kReset = "resetPassword";
constexpr const char* kVerify = "verifyEmail";

// A missing key and an empty value both give an empty string, so callers need just one empty()
// test.
std::string first(const std::multimap<std::string, std::string>& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second;
}

// The title is escaped here, but content goes in as raw HTML: callers must pass any outside text
// in it through htmlEscape() first.
ApiAnswer page(int status, const std::string& title, const std::string& content) {
    ApiAnswer a;
    a.status = status;
    a.contentType = "text/html; charset=utf-8";
    // default-src does not cover form-action or frame-ancestors, so both are spelled out. The
    // inline style block needs 'unsafe-inline', and a script or image added to a page would be
    // blocked.
    a.headers = {{"Content-Security-Policy",
                  "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                  "frame-ancestors 'none'"},
                 {"X-Frame-Options", "DENY"},
                 {"X-Content-Type-Options", "nosniff"},
                 {"Referrer-Policy", "no-referrer"},
                 {"Cache-Control", "no-store"}};
    a.body =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>" +
        htmlEscape(title) +
        " - Quorin</title><style>body{font-family:sans-serif;max-width:28em;margin:3em "
        "auto;padding:0 1em;"
        "color:#222}input{font-size:1em;padding:.4em;width:100%;box-sizing:border-box;margin:.3em "
        "0 1em}"
        "button{font-size:1em;padding:.5em 1.2em}.problem{color:#b00020}</style></head><body><h1>" +
        htmlEscape(title) + "</h1>\n" + content + "\n</body></html>\n";
    return a;
}

// The message is tested before the code, so an expired link gets its own text whatever status code
// carries it. Anything that is not the link's fault ends in the 503, which does not tell the
// reader to ask for a new mail.
ApiAnswer linkProblem(const Status& s) {
    if (s.message() == "EXPIRED_OOB_CODE") {
        return page(400, "This link has expired",
                    "<p>Ask the app for a new mail and use the link in it.</p>");
    }
    if (s.code() == Status::Code::FailedPrecondition || s.code() == Status::Code::InvalidArgument) {
        return page(400, "This link cannot be used",
                    "<p>It has already been used or is not a link of this server. Ask the app for "
                    "a new mail.</p>");
    }
    return page(503, "Please try again later", "<p>The server cannot finish this right now.</p>");
}

// High half of the byte first, two digits per byte: 0xA7 becomes "a7", and a 32-byte MAC becomes
// 64 characters.
std::string hex(const unsigned char* bytes, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

// One pass over the input, so the ampersand of an entity just written is not escaped again: a<b &
// c becomes a&lt;b &amp; c. Bytes of multi-byte UTF-8 characters pass unchanged.
std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The store is held by reference and must outlive this object. The clock must be callable, since
// an empty one throws on the first form or token check.
ActionPages::ActionPages(AccountStore& accounts, std::string secret, Clock clock)
    : m_accounts(accounts), m_secret(std::move(secret)), m_clock(std::move(clock)) {
    if (sodium_init() < 0) m_secret.clear();  // then no form token verifies
}

// The token is the expiry in clear, a dot and the MAC in hex. Mode and code are signed but not
// included, so a token fits just the pair it was made for.
std::string ActionPages::formToken(const std::string& mode, const std::string& code,
                                   std::int64_t untilMs) const {
    const std::string until = std::to_string(untilMs);
    const std::string message = mode + "\n" + code + "\n" + until;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    // The multi-part calls take a key of any length, where libsodium's one-shot function expects
    // exactly 32 bytes.
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(m_secret.data()),
                                m_secret.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
    crypto_auth_hmacsha256_final(&st, mac);
    return until + "." + hex(mac, sizeof mac);
}

bool ActionPages::tokenValid(const std::string& mode, const std::string& code,
                             const std::string& token) const {
    auto dot = token.find('.');
    // At most 18 digits, so the largest expiry, 999,999,999,999,999,999, still fits in 64 bits and
    // the loop below cannot overflow.
    if (dot == std::string::npos || dot == 0 || dot > 18) return false;
    std::int64_t until = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        if (token[i] < '0' || token[i] > '9') return false;
        until = until * 10 + (token[i] - '0');
    }
    // A token is still good in the very millisecond it names.
    if (until < m_clock()) return false;
    // The whole token is rebuilt and compared, so a changed expiry or one with leading zeros fails
    // too. Lengths are compared first because sodium_memcmp reads token.size() bytes from both
    // sides; its running time does not show where they differ.
    const std::string expected = formToken(mode, code, until);
    return expected.size() == token.size() &&
           sodium_memcmp(expected.data(), token.data(), token.size()) == 0;
}

// Each rendering signs a fresh token, so a form shown again after a weak password has a full hour
// once more. A mode other than kReset gets the confirmation form, so callers must have narrowed it
// to the two known ones.
ApiAnswer ActionPages::form(const std::string& mode, const std::string& code,
                            const std::string& email, const std::string& problem) {
    const std::string token = formToken(mode, code, m_clock() + kFormLifetimeMs);
    std::string hidden = "<input type=\"hidden\" name=\"mode\" value=\"" + htmlEscape(mode) +
                         "\"><input type=\"hidden\" name=\"oobCode\" value=\"" + htmlEscape(code) +
                         "\"><input type=\"hidden\" name=\"form\" value=\"" + htmlEscape(token) +
                         "\">";
    std::string note =
        problem.empty() ? "" : "<p class=\"problem\">" + htmlEscape(problem) + "</p>";
    if (mode == kReset) {
        return page(
            200, "Choose a new password",
            "<p>For " + htmlEscape(email) + "</p>" + note +
                "<form method=\"post\" action=\"/__/auth/action\">" + hidden +
                "<label for=\"p\">New password (at least 6 characters)</label>"
                "<input id=\"p\" type=\"password\" name=\"newPassword\" minlength=\"6\" required "
                "autocomplete=\"new-password\"><button type=\"submit\">Save the "
                "password</button></form>");
    }
    return page(200, "Confirm your e-mail address",
                "<p>" + htmlEscape(email) + "</p>" + note +
                    "<form method=\"post\" action=\"/__/auth/action\">" + hidden +
                    "<button type=\"submit\">Confirm the address</button></form>");
}

ApiAnswer ActionPages::show(const std::multimap<std::string, std::string>& query) {
    const std::string mode = first(query, "mode");
    const std::string code = first(query, "oobCode");
    if ((mode != kReset && mode != kVerify) || code.empty()) {
        return page(400, "This link cannot be used",
                    "<p>The link is incomplete. Copy the whole link from the mail.</p>");
    }
    auto info = m_accounts.checkOobCode(code);
    if (!info.ok()) return linkProblem(info.status());
    // The mode must agree with the kind stored for the code: a reset code opened with
    // mode=verifyEmail compares true with false and is refused.
    if ((info->kind == OobKind::PasswordReset) != (mode == kReset)) {
        return linkProblem(Status::FailedPrecondition("INVALID_OOB_CODE"));
    }
    return form(mode, code, info->email, "");
}

// The kind of the code is not compared again here: show() did that before form() signed the token
// for this mode and code.
ApiAnswer ActionPages::submit(const std::string& formBody) {
    auto f = parseForm(formBody);
    const std::string mode = first(f, "mode");
    const std::string code = first(f, "oobCode");
    if ((mode != kReset && mode != kVerify) || code.empty() ||
        !tokenValid(mode, code, first(f, "form"))) {
        return page(400, "This form has expired", "<p>Open the link from the mail again.</p>");
    }
    if (mode == kReset) {
        auto email = m_accounts.resetPassword(code, first(f, "newPassword"));
        if (!email.ok()) {
            // The browser's minlength can be bypassed, so the store's verdict counts. The form
            // does not carry the address, so the code is looked up again, which relies on the
            // store leaving it usable after a rejected password.
            if (email.status().message() == "WEAK_PASSWORD") {
                auto info = m_accounts.checkOobCode(code);
                if (info.ok())
                    return form(mode, code, info->email,
                                "The password must have at least 6 characters.");
            }
            return linkProblem(email.status());
        }
        return page(200, "Your password has been changed",
                    "<p>You can now sign in to Quorin as " + htmlEscape(email.value()) +
                        " with your new password.</p>");
    }
    auto account = m_accounts.confirmEmailVerification(code);
    if (!account.ok()) return linkProblem(account.status());
    return page(
        200, "Your e-mail address has been confirmed",
        "<p>" + htmlEscape(account->email) + " is confirmed. You can return to the app.</p>");
}

}  // namespace quorin
