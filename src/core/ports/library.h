#pragma once
// What other features need of the script library, provided by the library feature: its
// categories, a reload after an outside change (a sign-in, a new account's records), the
// shared default set copied into an account, a tool a message offers, a demo reel, and the
// scripts of each category (the voice commands search their names). Interface thread only.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace quorin::ports {

// One category of the library as it is now, its scripts in the list's order.
struct ScriptShelf {
    struct Script {
        std::string name;
        // The owner mark of the script's record: "locked" for a script of the default set,
        // "custom" for one the artist added; none when the record has no mark.
        std::optional<std::string> owner;
    };
    std::string category;
    std::vector<Script> scripts;
};

class LibraryAccess {
public:
    virtual ~LibraryAccess() = default;
    // The signed-in user's own categories in the list's order.
    virtual QStringList categories() const = 0;
    // Reads the library again and redraws it when the reads have arrived.
    virtual void reload() = 0;
    virtual void copyDefaultScripts(const QString& uid) = 0;
    virtual void downloadTool(const QString& name) = 0;
    virtual void openDemoReel(const QString& url) = 0;
    // The artist's own categories with their scripts, and those of the account's copy of the
    // default set, each in the list's order; both empty before the library has loaded.
    virtual std::vector<ScriptShelf> ownScripts() const = 0;
    virtual std::vector<ScriptShelf> defaultScripts() const = 0;
};

}  // namespace quorin::ports
