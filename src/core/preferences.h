#pragma once
// Preferences is the device's flat key-value store of ints and texts that survives restarts:
// the theme, the script columns, the Maya address, the tutorial flags and the remember-me
// sign-in. A missing key reads as 0 or ""; writes become durable at save(). The key table
// below is the whole stored format. Saved script records live in a SavedScriptStore of their
// own, so that no script name can replace a setting.
//
// Implementations: the app's device store (Qt settings) and an in-memory one in tests. Both
// are safe for concurrent callers: completions on worker threads write preferences too.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "tree/status.h"

namespace quorin {

class Preferences {
public:
    virtual ~Preferences() = default;

    // 0 for a missing key or a key that holds a text.
    virtual int getInt(std::string_view key) const = 0;
    // "" for a missing key or a key that holds an int.
    virtual std::string getString(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    // Only the move of a plain "Pwd" into the credential store deletes a key.
    virtual void deleteKey(std::string_view key) = 0;
    // Makes every write so far durable.
    virtual Status save() = 0;

    int getInt(std::string_view key, int missing) const {
        return hasKey(key) ? getInt(key) : missing;
    }
    std::string getString(std::string_view key, std::string_view missing) const {
        return hasKey(key) ? getString(key) : std::string(missing);
    }
};

// The keys of the preference store.
namespace PrefKey {
inline constexpr std::string_view currentTheme = "currentTheme";
inline constexpr std::string_view currentSound = "currentSound";
inline constexpr std::string_view columns = "columns";
inline constexpr std::string_view IP = "IP";
inline constexpr std::string_view Port = "Port";
inline constexpr std::string_view BasicTutorial = "BasicTutorial";
inline constexpr std::string_view SettingsTutorial = "SettingsTutorial";
inline constexpr std::string_view SettingsInfoTutorial = "SettingsInfoTutorial";
inline constexpr std::string_view MessagesTutorial = "MessagesTutorial";
inline constexpr std::string_view JobsTutorial = "JobsTutorial";
inline constexpr std::string_view TrophiesTutorial = "TrophiesTutorial";
inline constexpr std::string_view SocialTutorial = "SocialTutorial";
inline constexpr std::string_view ProfileTutorial = "ProfileTutorial";
inline constexpr std::string_view ConnectTutorial = "ConnectTutorial";
inline constexpr std::string_view REMEMBER_ME = "REMEMBER_ME";
// How the user last signed in (LoginType); None after a sign-out.
inline constexpr std::string_view LOGGED = "LOGGED";
inline constexpr std::string_view Email = "Email";
// The certificate authority file a studio's own server certificates are checked against
// (empty: the system's authorities); read when the app starts.
inline constexpr std::string_view ServerCaCert = "ServerCaCert";
// 1 while the app connects to the stored Maya address by itself (at start and after a drop):
// set by a connection that stood, cleared by Disconnect.
inline constexpr std::string_view MayaReconnect = "MayaReconnect";
// Where an earlier version kept the remembered password in the clear; read once at start,
// moved into the credential store and deleted.
inline constexpr std::string_view LegacyPwd = "Pwd";
// Desktop notifications of arrived messages: 0 off; missing or 1 on.
inline constexpr std::string_view notifications = "notifications";
// The language the user chose for the app's texts (a BCP 47 name); missing or empty: the
// system's.
inline constexpr std::string_view language = "language";
}  // namespace PrefKey

// The values stored under PrefKey::LOGGED.
namespace LoginType {
inline constexpr int None = 0;
inline constexpr int Email = 1;
}  // namespace LoginType

// The keys of the protected credential store.
namespace CredentialKey {
// The remembered password, kept for the automatic sign-in.
inline constexpr const char* Pwd = "Pwd";
}  // namespace CredentialKey

using PrefValue = std::variant<int, std::string_view>;

struct PrefKeyInfo {
    std::string_view key;
    enum class Type { Int, Text } type;
    // The value written on a device's first run; none for the sign-in keys, which appear
    // only when the user signs in or changes the remember-me toggle.
    std::optional<PrefValue> firstRun;
};

// Every key the app stores, in the order the first-run defaults are written.
std::span<const PrefKeyInfo> preferenceKeys();
const PrefKeyInfo* findPreferenceKey(std::string_view key);

// The start-up defaults: on a device without "currentTheme" (the marker of an earlier run)
// every first-run default is written in table order; independently, a missing "columns"
// becomes 1. Saves when anything was written and answers whether it was; a second start
// rewrites nothing.
Result<bool> applyFirstRunDefaults(Preferences& prefs);

// Saved script records: a script received from Maya kept as one text (its JSON record)
// under the script's name, in a key space of its own. Safe for concurrent callers.
class SavedScriptStore {
public:
    virtual ~SavedScriptStore() = default;
    virtual Status put(std::string_view name, std::string_view record) = 0;
    virtual std::optional<std::string> get(std::string_view name) const = 0;
};

}  // namespace quorin
