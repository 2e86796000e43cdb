#pragma once
// Utils names two preference keys and the app's fixed codes: the login types kept under
// "LOGGED" and the password action a popup concludes. Constants only; any thread.

#include <string_view>

namespace quorin {

struct Utils {
    // Preference keys.
    static constexpr std::string_view REMEMBER_ME = "REMEMBER_ME";
    static constexpr std::string_view LOGGED = "LOGGED";

    // Login types. Only NONE and EM are ever stored; the others name sign-in kinds the app
    // does not offer.
    static constexpr int NONE = 0;
    static constexpr int EM = 1;
    static constexpr int GG = 2;
    static constexpr int FB = 3;
    static constexpr int TW = 4;
    static constexpr int AM = 5;
    static constexpr int PH = 6;

    // The password action that the open popup concludes (0: none).
    static constexpr int CHANGE_PASS = 1;
    static constexpr int RESET_PASS = 2;
};

}  // namespace quorin
