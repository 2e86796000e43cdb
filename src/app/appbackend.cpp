#include "src/app/appbackend.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include "client/embedded/embeddedauth.h"
#include "client/embedded/embeddeddatabase.h"
#include "client/embedded/embeddedduels.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"
#include "client/rest/restduels.h"
#include "src/core/devicepreferences.h"
#include "src/core/filecredentialstore.h"
#include "layout/paths.h"
#include "src/library/startersets.h"
#include "rules/defaultrules.h"
#include "store/treestore.h"

namespace quorin {

Q_LOGGING_CATEGORY(lcBackend, "quorin.backend")

namespace {

// A store that holds neither shared script set (a new one, or one made before the sets
// shipped) is given the starter sets, so that the first account has scripts to run. Either
// set present leaves both as they are: a set's scripts may have been deleted on purpose.
Status loadStarterSets(TreeStore& store) {
    for (const std::string& node : {layout::defaultSet(false), layout::primeset(false)}) {
        auto held = store.getBounded(Path::parse(node), 0);
        if (!held.ok()) return held.status();
        if (!held->has_value() || !(*held)->is_null()) return Status::Ok();
    }
    auto update = starterSetsUpdate();
    if (!update.ok()) return update.status();
    return store.update(*update);
}

}  // namespace

Result<std::unique_ptr<AppBackend>> AppBackend::open(const BackendOptions& options) {
    if (options.dataFolder.isEmpty()) return Status::InvalidArgument("no data folder");
    // The folder holds the preferences and, on the embedded backend, every account: its
    // owner's alone, on either backend.
    if (!QDir().mkpath(options.dataFolder) ||
        !QFile::setPermissions(options.dataFolder, QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner))
        return Status::Unavailable("cannot create the data folder " +
                                   options.dataFolder.toStdString());
    std::unique_ptr<AppBackend> b(new AppBackend);
    b->m_folder = options.dataFolder;
    const std::string folder = options.dataFolder.toStdString();
    b->m_preferences = std::make_unique<DevicePreferences>(options.dataFolder + "/preferences.ini");
    b->m_scripts = std::make_unique<DeviceScriptStore>(options.dataFolder + "/scripts.ini");
    b->m_credentials = std::make_shared<FileCredentialStore>(folder + "/private");

    if (!options.serverUrl.empty()) {
        b->m_embedded = false;
        RestOptions rest;
        rest.baseUrl = options.serverUrl;
        rest.caCertFile = !options.caCertFile.empty()
                              ? options.caCertFile
                              : b->m_preferences->getString(PrefKey::ServerCaCert, "");
        auto auth = std::make_shared<RestAuth>(rest, b->m_credentials);
        b->m_database = std::make_shared<RestDatabase>(rest, auth);
        b->m_duels = std::make_shared<RestDuels>(rest, auth);
        b->m_auth = std::move(auth);
        return b;
    }

    // The embedded store keeps the indexes the project's rules declare, so that ordered
    // reads behave as they do on a server.
    TreeStore::Options store;
    const Value rules = Value::parse(std::string(defaultRulesText()), nullptr, false, true);
    if (rules.is_discarded()) return Status::Internal("the built-in rules are not valid JSON");
    store.indexes = indexRulesFromRulesJson(rules);
    auto db = EmbeddedDatabase::open(folder + "/tree.sqlite", std::move(store));
    if (!db.ok()) return db.status();
    if (Status s = loadStarterSets(*(*db)->store()); !s.ok())
        qCWarning(lcBackend).noquote()
            << "the starter script sets were not loaded:" << QString::fromStdString(s.toString());
    b->m_database = std::shared_ptr<EmbeddedDatabase>(std::move(db).value());

    EmbeddedAuthOptions auth = EmbeddedAuthOptions::inDataFolder(folder, b->m_credentials);
    auth.tree = std::static_pointer_cast<EmbeddedDatabase>(b->m_database)->store();
    if (options.cheapPasswordHashing) {
        auth.store.opsLimit = AccountStoreOptions::kTestOpsLimit;
        auth.store.memLimit = AccountStoreOptions::kTestMemLimit;
    }
    if (options.accountClock) auth.store.clock = options.accountClock;
    auto tree = auth.tree;
    b->m_auth = std::make_shared<EmbeddedAuth>(std::move(auth));
    b->m_duels = std::make_shared<EmbeddedDuels>(tree, b->m_auth);
    return b;
}

AppBackend::~AppBackend() {
    // Requests still queued complete as cancelled before the services go away.
    if (m_database) m_database->shutdown();
    if (m_auth) m_auth->shutdown();
    if (m_duels) m_duels->shutdown();
    m_duels.reset();
    m_database.reset();
    m_auth.reset();
}

Preferences& AppBackend::preferences() const {
    return *m_preferences;
}
SavedScriptStore& AppBackend::savedScripts() const {
    return *m_scripts;
}

AppServices::Parts AppBackend::parts() const {
    AppServices::Parts p;
    p.database = m_database.get();
    p.auth = m_auth.get();
    p.preferences = m_preferences.get();
    p.credentials = m_credentials.get();
    p.savedScripts = m_scripts.get();
    if (m_embedded)
        p.config.mailFolder = QDir(m_folder).filePath(QStringLiteral("outbox")).toStdString();
    p.duels = m_duels.get();
    return p;
}

}  // namespace quorin
