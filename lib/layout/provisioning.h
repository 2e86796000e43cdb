#pragma once
// What a new account receives, as multi-path updates at the database root: the user record,
// the default avatar, the hidden starter script that creates the category "Default" and the
// welcome message, in one update. The copies of the shared default script set that follow
// are the library's (defaultSetCopy in layout/records.h). Pure functions, callable from any
// thread.

#include <string>
#include <string_view>

#include "tree/value.h"

namespace quorin {

struct NewAccount {
    std::string uid;
    std::string email;       // as the account service reports it
    std::string username;    // as typed at sign-up
    std::string dateText;    // creation time, the device's general date-time text
    std::string messageKey;  // a push key under messages/<uid>
    std::string productUrl;  // the maker's product page, the welcome message's link
    std::string avatarText;  // the default appearance text
};

inline constexpr std::string_view kMakerId = "Velmora_Default";

// The update of a new account, paths in the order readers and tests rely on.
UpdateMap provisioningUpdate(const NewAccount& account);

}  // namespace quorin
