#pragma once
// Players is the community feature of the players: the leaderboard of the trophies tab with its
// avatars (refresh steps 16 and 12), opening a player's profile by id or by search with the
// player's public scripts (steps 9 and 10), following, unfollowing and likes, the social tab's
// list of followed players (step 13), and deleting one's own account. The lists are models
// bound to the views of the layout. Interface thread only; completions run on the database's
// and the account service's threads, capture the Session and this feature's shared state
// (never the feature), and reach the screen only through flags.

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/community/playersmodel.h"
#include "src/community/playersrows.h"
#include "src/core/appcontext.h"
#include "src/core/popups.h"
#include "src/core/sharedcache.h"

namespace quorin {

Q_DECLARE_LOGGING_CATEGORY(lcPlayers)  // quorin.players: this feature's debug lines

class Players : public Feature {
public:
    Players(AppContext& ctx, Popups& popups);
    ~Players() override;

    void registerSteps(RefreshLoop& loop) override;  // steps 9, 10, 12, 13, 16
    void teardown() override;

    // ---- The leaderboard
    void updateTopPlayers();
    void updateTopPlayersAvatars();
    void updateTopScripts();
    // ---- Profiles
    void searchByID();
    void openPlayerProfile(const QString& playerID);
    void updateCurrentPlayer(const QString& playerID);
    void updateCurrentPlayerPublicScripts(const QString& playerID);
    void enableCheckCurrentPlayer();
    void closePlayerProfile(QObject* profile);
    void updateUserProfile(const QString& playerID);
    // ---- Following and likes
    void getWarriors();
    void getWarriorsInfo(const QStringList& warriorList);
    void addWarrior(const QString& playerID, const QString& playerName, QObject* followButton,
                    QObject* unfollowButton);
    void removeWarrior(const QString& playerID, QObject* followButton, QObject* unfollowButton);
    void increaseLikeNumber(const QString& playerID, QObject* instance);
    void updateFollowing(const QString& playerID);
    // ---- The tabs' lists emptied (the settings screen closes), one's own account deleted
    void cleanSlots();
    void deleteAccount(const QString& password);

    PlayersModel& leaderboard() { return m_leaderboard; }
    PlayersModel& warriors() { return m_warriors; }

    // What completions hand to the refresh steps.
    struct Shared {
        CheckFlag checkTopPlayers{"checkTopPlayers"};
        CheckFlag checkTopPlayersAvatars{"checkTopPlayersAvatars"};
        CheckFlag checkWarriors{"checkWarriors"};
        CheckFlag enableCurrentPlayerProfile{"enableCurrentPlayerProfile"};
        CheckFlag checkCurrentPlayerProfile{"checkCurrentPlayerProfile"};
        CheckFlag updateSettingsCheck{"updateSettingsCheck"};
        // The top-score query's answer in the order returned (lowest score first).
        Published<Table> topUsersDict;
        Published<Table> topScriptsDict;

        // The avatars of the leaderboard's latest rebuild (`round`): reads issued, ended
        // (arrived or failed) and arrived, and the texts that arrived.
        struct Avatars {
            std::uint64_t round = 0;
            int issued = 0;
            int ended = 0;
            int arrived = 0;
            std::map<std::string, std::string> texts;
        };
        // The profile being opened (`round`): the player's fields, the public scripts, the
        // follow state, and why the chain ended early when it did.
        struct PublicScript {
            std::string category, name, description, publicClicks, documentation, video, icon;
        };
        struct Profile {
            std::uint64_t round = 0;
            std::string player;
            std::map<std::string, std::string> fields;
            std::vector<PublicScript> scripts;
            bool followingButton = true;
            bool ended = false;  // the chain ended early
            std::string whyEnded;
        };
        // The followed players of the latest load (`round`), in the follow list's order.
        struct Warriors {
            std::uint64_t round = 0;
            std::vector<std::string> ids;
            std::map<std::string, players::PlayerRow> rows;
        };

        template <typename F>
        auto withAvatars(F f) {
            std::lock_guard lock(m_mutex);
            return f(m_avatars);
        }
        template <typename F>
        auto withProfile(F f) {
            std::lock_guard lock(m_mutex);
            return f(m_profile);
        }
        template <typename F>
        auto withWarriors(F f) {
            std::lock_guard lock(m_mutex);
            return f(m_warriors);
        }
        std::map<std::string, std::string> currentUser() const {
            std::lock_guard lock(m_mutex);
            return m_currentUser;
        }
        void setCurrentUserField(const std::string& k, std::string v) {
            std::lock_guard lock(m_mutex);
            m_currentUser[k] = std::move(v);
        }
        void resetCurrentUser() {
            std::lock_guard lock(m_mutex);
            m_currentUser.clear();
        }

    private:
        mutable std::mutex m_mutex;
        Avatars m_avatars;                                 // guarded by m_mutex
        Profile m_profile;                                 // guarded by m_mutex
        Warriors m_warriors;                               // guarded by m_mutex
        std::map<std::string, std::string> m_currentUser;  // guarded by m_mutex
    };
    Shared& shared() { return *m_shared; }

private:
    Status stepEnableProfile();  // 9
    Status stepProfile();        // 10
    Status stepAvatars();        // 12
    Status stepWarriors();       // 13
    Status stepTopPlayers();     // 16

    std::optional<User> currentUser() { return m_ctx.currentUser(); }
    void bindModel(const QString& view, PlayersModel& model);
    void showCover(bool shown);
    Status buildProfile(const Shared::Profile& p);
    QString field(const char* name) const;
    void showProfileTutorialOnce();
    void followWrite(const std::string& playerID, const QString* playerName);

    AppContext& m_ctx;
    Popups& m_popups;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    PlayersModel m_leaderboard;
    PlayersModel m_warriors;
    // The fields of the profile opened last, which the profile's buttons act on when tapped.
    std::map<std::string, std::string> m_currentPlayer;
    QList<QPointer<QQuickItem>> m_profiles;
    QString m_coverCaption;
};

}  // namespace quorin
