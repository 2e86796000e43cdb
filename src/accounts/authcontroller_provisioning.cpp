// Provisioning of a new account: the profile on the account service, the records in the
// database, and the copy of the shared default script set.
#include <QDateTime>
#include <QLocale>
#include <chrono>

#include "client/database.h"
#include "core/preferences.h"
#include "core/utils.h"
#include "game/appearance.h"
#include "layout/provisioning.h"
#include "layout/records.h"
#include "shell/authcontroller.h"

namespace quorin {

namespace {

// A configured language wins over the system's: "fr" in the configuration gives "fr" on a German
// system too.
std::string deviceLanguage(const AppConfig& config) {
    if (!config.language.empty()) return config.language;
    return QLocale::system().bcp47Name().toStdString();
}

// The clock gives a moment without a zone, so the local offset is passed beside it in whole
// minutes: 5 h 30 min east of UTC is 19800 seconds, hence 330.
std::string nowText(const AppConfig& config) {
    const auto offset = std::chrono::seconds(QDateTime::currentDateTime().offsetFromUtc());
    return generalDateText(std::chrono::system_clock::now(), deviceLanguage(config),
                           std::chrono::duration_cast<std::chrono::minutes>(offset));
}

}  // namespace

void AuthController::UpdateUserProfileAsync(const QString& username) {
    constexpr const char* op = "UpdateUserProfileAsync";
    const std::optional<User> current = m_auth ? m_auth->currentUser() : std::nullopt;
    if (!current) {
        writeLog(op, "Not signed in, unable to update user profile");
        return;
    }
    writeLog(op, "Updating user profile");
    // The session gets the user as it is now, and again after a successful update, when the
    // service can report the new name.
    m_session->setUser(current);

    auto s = m_session;
    Auth* auth = m_auth;
    Preferences* prefs = &m_services->preferences();
    // The present photo URL is sent back along with the new name. The signed-in mark is stored
    // only once this update succeeds.
    m_auth->updateProfile(username.toStdString(), current->photoUrl, [s, auth, prefs](Status st) {
        if (st.cancelled()) {
            s->writeLog(op, "UpdateUserProfileAsync was canceled.");
        } else if (!st.ok()) {
            s->writeLog(op, "UpdateUserProfileAsync encountered an error: " + st.message());
        } else {
            s->writeLog(op, "User profile updated completed");
            prefs->setInt(Utils::LOGGED, Utils::EM);
            prefs->save();
            s->setUser(auth->currentUser());
        }
    });

    // The records go out without waiting for the profile.
    Database& db = m_services->database();
    NewAccount account;
    account.uid = current->uid;
    account.email = current->email;
    account.username = username.toStdString();
    account.dateText = nowText(m_services->config());
    // The key is obtained before the update is built, so the first message can go out in the same
    // update as the other records.
    account.messageKey = db.pushKey("messages/" + current->uid);
    account.productUrl = m_services->config().productUrl;
    account.avatarText = defaultAppearanceText();
    db.update(provisioningUpdate(account), [](Status) {});
    copyDefaultScripts(QString::fromStdString(current->uid));
}

void AuthController::copyDefaultScripts(const QString& userToUpdate) {
    Database* db = &m_services->database();
    const std::string uid = userToUpdate.toStdString();
    // The two halves are read and written independently: a failed read or an empty copy skips only
    // its own half. The paths are captured as bare pointers, which works because the callers pass
    // string literals; a temporary string's text would be gone when the read completes.
    auto copyHalf = [db, uid](const char* from, const char* to) {
        db->get(from, [db, uid, to](Result<Snapshot> r) {
            if (!r.ok()) return;
            UpdateMap copy = defaultSetCopy(r.value(), uid, to);
            if (!copy.empty()) db->update(copy, [](Status) {});
        });
    };
    std::optional<User> current = m_auth ? m_auth->currentUser() : std::nullopt;
    m_session->setUser(current);
    // The current user only decides whether to copy; the target is the uid passed in.
    if (current) copyHalf("defaultScripts/smallData", "smallDefault");
    if (m_auth && m_auth->currentUser()) copyHalf("defaultScripts/largeData", "largeDefault");
    // Scheduled whether or not a copy was started, and not tied to the copies' completion.
    FrameDriver::callLater(this, "refreshCategories", 2000);
}

}  // namespace quorin
