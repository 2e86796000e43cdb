#pragma once
// AppBackend is what the app runs on: the database and account service (embedded in the data
// folder, or a quorin-server's REST dialect), and the device's own stores in the same data
// folder: the preferences, the saved-script records and the credential file. main() opens
// one, tests open one per temporary folder. The services are safe for concurrent callers;
// the AppBackend itself is made and destroyed on the interface thread, after every
// component that uses it.
//
// Data folder layout:
//   preferences.ini   the preference keys (Qt settings, INI form)
//   scripts.ini       scripts saved from Maya, apart from the preferences
//   private/          the credential file and its key, owner-only
//   tree.sqlite, accounts.sqlite, outbox/   the embedded backend (without --server)

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/core/appservices.h"
#include "tree/status.h"

namespace quorin {

class Auth;
class CredentialStore;
class Database;
class DuelService;
class DevicePreferences;
class DeviceScriptStore;

struct BackendOptions {
    QString dataFolder;
    // Empty: the embedded backend in the data folder; otherwise quorin-server's address.
    std::string serverUrl;
    // The certificate authority file for the server's certificate; empty: the one stored in
    // the preferences (PrefKey::ServerCaCert), else the system's authorities.
    std::string caCertFile;
    // Password hashing at libsodium's lowest cost, for tests that sign up many accounts.
    bool cheapPasswordHashing = false;
    // The embedded account store's clock, milliseconds since the epoch (a test that lets a
    // session grow old); the system clock when empty.
    std::function<std::int64_t()> accountClock;
};

class AppBackend {
public:
    // Creates the data folder when missing. Fails with a clear Status when a store cannot be
    // opened (the database file is damaged or not a database, the folder is not writable).
    static Result<std::unique_ptr<AppBackend>> open(const BackendOptions& options);
    ~AppBackend();
    AppBackend(const AppBackend&) = delete;
    AppBackend& operator=(const AppBackend&) = delete;

    Database& database() const { return *m_database; }
    Auth& auth() const { return *m_auth; }
    Preferences& preferences() const;
    CredentialStore& credentials() const { return *m_credentials; }
    SavedScriptStore& savedScripts() const;
    const QString& dataFolder() const { return m_folder; }
    bool embedded() const { return m_embedded; }

    // The parts of AppServices that this backend provides; the caller adds the browser and
    // the configuration.
    AppServices::Parts parts() const;

private:
    AppBackend() = default;

    QString m_folder;
    bool m_embedded = true;
    std::unique_ptr<DevicePreferences> m_preferences;
    std::unique_ptr<DeviceScriptStore> m_scripts;
    std::shared_ptr<CredentialStore> m_credentials;
    std::shared_ptr<Auth> m_auth;
    std::shared_ptr<Database> m_database;
    std::shared_ptr<DuelService> m_duels;
};

}  // namespace quorin
