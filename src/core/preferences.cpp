/*
 * Keeps one constant table of preference keys with their types and first-run values, and fills a
 * new store from it. Lookups hand out pointers and spans into the table itself, so these stay
 * valid for the whole run.
 */
#include "src/core/preferences.h"

#include <array>

namespace quorin {

namespace {

using T = PrefKeyInfo::Type;

// An entry with nullopt gets no first-run value: applyFirstRunDefaults() leaves its key alone.
constexpr std::array kKeys = {
    PrefKeyInfo{PrefKey::currentTheme, T::Text, PrefValue{std::string_view("Yellow")}},
    PrefKeyInfo{PrefKey::currentSound, T::Int, PrefValue{1}},
    PrefKeyInfo{PrefKey::columns, T::Int, PrefValue{1}},
    PrefKeyInfo{PrefKey::IP, T::Text, PrefValue{std::string_view("")}},
    PrefKeyInfo{PrefKey::Port, T::Text, PrefValue{std::string_view("8888")}},
    PrefKeyInfo{PrefKey::BasicTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::SettingsTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::SettingsInfoTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::MessagesTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::JobsTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::TrophiesTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::SocialTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::ProfileTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::ConnectTutorial, T::Int, PrefValue{0}},
    PrefKeyInfo{PrefKey::REMEMBER_ME, T::Int, std::nullopt},
    PrefKeyInfo{PrefKey::LOGGED, T::Int, std::nullopt},
    PrefKeyInfo{PrefKey::Email, T::Text, std::nullopt},
    PrefKeyInfo{PrefKey::ServerCaCert, T::Text, std::nullopt},
    PrefKeyInfo{PrefKey::MayaReconnect, T::Int, std::nullopt},
};

void write(Preferences& prefs, std::string_view key, const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value))
        prefs.setInt(key, *i);
    else
        prefs.setString(key, std::get<std::string_view>(value));
}

}  // namespace

std::span<const PrefKeyInfo> preferenceKeys() {
    return kKeys;
}

// Answers null for a key outside the table.
const PrefKeyInfo* findPreferenceKey(std::string_view key) {
    for (const PrefKeyInfo& k : kKeys)
        if (k.key == key) return &k;
    return nullptr;
}

Result<bool> applyFirstRunDefaults(Preferences& prefs) {
    bool wrote = false;
    // A missing theme marks a first run. Every default is then written, even over a value already
    // stored: a Port of 9000 becomes 8888.
    if (!prefs.hasKey(PrefKey::currentTheme)) {
        for (const PrefKeyInfo& k : kKeys)
            if (k.firstRun) write(prefs, k.key, *k.firstRun);
        wrote = true;
    }
    // Covers a store that has a theme but no columns: only columns is added.
    if (!prefs.hasKey(PrefKey::columns)) {
        prefs.setInt(PrefKey::columns, 1);
        wrote = true;
    }
    if (wrote) {
        // One save covers both steps. If it fails, the caller gets its status instead of the bool,
        // after the setters have already run.
        if (Status s = prefs.save(); !s.ok()) return s;
    }
    return wrote;
}

}  // namespace quorin
