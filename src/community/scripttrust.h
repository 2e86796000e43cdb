#pragma once
// What this device knows of other players' public scripts before it runs one: the content
// hash of what a run sends, the warnings a Python script's code earns, and the trust kept in
// the preferences (the owners whose scripts run without asking, and the hash each script had
// when it last ran here). Plain C++; ScriptTrust is safe for one thread at a time.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/core/preferences.h"

namespace quorin::scripts {

// The SHA-256 of what a run of the script sends (its kind and its command text), as 64 hex
// digits: two scripts hash alike only when a run would send the same message.
std::string contentHash(std::string_view kind, std::string_view command);

// The things in a Python script's code that reach outside Maya, as short phrases ("imports
// os", "calls eval"), each once, in the order of kRiskyModules then eval and exec. A hint for
// the reader of the code, not a guarantee: code can reach the same in other ways.
std::vector<std::string> pythonWarnings(std::string_view code);

// A size in bytes as the preview says it: "312 bytes", "4.2 KB", "1.5 MB".
std::string sizeText(std::size_t bytes);

struct TrustedOwner {
    std::string id, name;
};

class ScriptTrust {
public:
    // How many scripts' last runs are remembered; the oldest is forgotten first.
    static constexpr std::size_t kRememberedRuns = 500;

    explicit ScriptTrust(Preferences& prefs) : m_prefs(prefs) {}

    bool trusts(std::string_view owner) const;
    // The trusted owners in the order they were trusted, with the name each had then.
    std::vector<TrustedOwner> trustedOwners() const;
    void trust(std::string_view owner, std::string_view name);
    // Whether `owner` was trusted (and is no longer).
    bool revoke(std::string_view owner);

    // The content hash the script had when it last ran on this device.
    std::optional<std::string> lastRun(std::string_view player, std::string_view category,
                                       std::string_view name) const;
    void rememberRun(std::string_view player, std::string_view category, std::string_view name,
                     std::string_view hash);

private:
    Status save();
    Preferences& m_prefs;
};

}  // namespace quorin::scripts
