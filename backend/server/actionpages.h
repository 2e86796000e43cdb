#pragma once
// ActionPages are the small HTML pages that the links of the reset and verification mails
// open: GET /__/auth/action?mode=resetPassword|verifyEmail&oobCode=... shows a form (a new
// password, or a button that confirms the address) and POST /__/auth/action takes it. A link
// opened by a mail scanner therefore uses nothing up; the action needs the form, which
// carries a token the server signed with its secret for that code, valid for an hour.
// Every page is self-contained (no scripts, no outside resources) and sent with headers that
// keep it out of frames, caches and referrers.
//
// Thread-safe: any number of request threads may call it at once.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "accounts/accountstore.h"
#include "server/answer.h"

namespace quorin {

class ActionPages {
public:
    using Clock = std::function<std::int64_t()>;  // ms since the epoch

    ActionPages(AccountStore& accounts, std::string secret, Clock clock);

    ApiAnswer show(const std::multimap<std::string, std::string>& query);
    ApiAnswer submit(const std::string& formBody);

    // The form token for `mode` and `code`, valid until `untilMs`; exposed for the tests.
    std::string formToken(const std::string& mode, const std::string& code,
                          std::int64_t untilMs) const;

private:
    bool tokenValid(const std::string& mode, const std::string& code,
                    const std::string& token) const;
    ApiAnswer form(const std::string& mode, const std::string& code, const std::string& email,
                   const std::string& problem);

    AccountStore& m_accounts;
    std::string m_secret;
    Clock m_clock;
};

// Text made safe for HTML element content and quoted attribute values.
std::string htmlEscape(const std::string& text);

}  // namespace quorin
