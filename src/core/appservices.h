#pragma once
// AppServices is the set of outside things the app's components work through: the database,
// the account service, the duels' scoring, the stored preferences, the protected credential store, the store
// of saved scripts and the browser, plus the settings of the build (the maker's web
// addresses). main() (or a test) owns the services and hands this object to the screen
// layout as the root's required property; it outlives every component. The pointers never
// change after construction; the services themselves are safe for concurrent callers.

#include <QObject>
#include <QString>
#include <string>

namespace quorin {

class Auth;
class Browser;
class CredentialStore;
class Database;
class DuelService;
class Preferences;
class SavedScriptStore;

struct AppConfig {
    // The maker's product page, written into the welcome message.
    std::string productUrl = "https://quorin.app/";
    // The terms page opened from the sign-up screen.
    std::string termsUrl = "https://quorin.app/terms";
    // Where the account mails (reset, verification) are saved on this computer; empty when a
    // server sends them.
    std::string mailFolder;
    // The language of the date texts (BCP 47, "en-US"); empty: the device's.
    std::string language;
    // The server the database and accounts are on; empty: the embedded store.
    std::string serverUrl;
};

class AppServices : public QObject {
    Q_OBJECT
public:
    struct Parts {
        Database* database = nullptr;
        Auth* auth = nullptr;
        Preferences* preferences = nullptr;
        CredentialStore* credentials = nullptr;
        SavedScriptStore* savedScripts = nullptr;
        Browser* browser = nullptr;
        DuelService* duels = nullptr;  // null: the backend plays no duels
        AppConfig config;
    };
    explicit AppServices(Parts parts, QObject* parent = nullptr)
        : QObject(parent), m_parts(std::move(parts)) {}

    Database& database() const { return *m_parts.database; }
    Auth& auth() const { return *m_parts.auth; }
    Preferences& preferences() const { return *m_parts.preferences; }
    CredentialStore& credentials() const { return *m_parts.credentials; }
    SavedScriptStore* savedScripts() const { return m_parts.savedScripts; }
    Browser& browser() const { return *m_parts.browser; }
    DuelService* duels() const { return m_parts.duels; }
    const AppConfig& config() const { return m_parts.config; }
    const Parts& parts() const { return m_parts; }

private:
    Parts m_parts;
};

}  // namespace quorin
