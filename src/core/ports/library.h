#pragma once
// What other features need of the script library, provided by the library feature: its
// categories, a reload after an outside change (a sign-in, a new account's records), the
// shared default set copied into an account, a tool a message offers, a demo reel.
// Interface thread only.

#include <QString>
#include <QStringList>

namespace quorin::ports {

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
};

}  // namespace quorin::ports
