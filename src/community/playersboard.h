#pragma once
// The players: the leaderboard of the trophies tab with its avatars, a player's profile (by
// id, by search, from a message) with their public scripts, following, unfollowing and likes,
// the social tab's followed players, and deleting one's own account. PlayersBoard is what
// those screens bind to; it provides the Profiles port. Interface thread only; the database's
// and the account service's completions run on their threads and hand their whole result to
// the interface thread through the session's link, where the models change in one step.

#include <QtQml/qqmlregistration.h>

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/database.h"
#include "src/community/playersrows.h"
#include "src/community/rowsmodel.h"
#include "src/core/ports/profiles.h"

namespace quorin {

class Auth;
class Database;
class Preferences;
class Scheduler;
class Session;
namespace ports {
struct Ports;
}

Q_DECLARE_LOGGING_CATEGORY(lcPlayers)  // quorin.players: this feature's debug lines

// The leaderboard's and the followed players' rows.
class PlayersModel : public RowsModel<players::PlayerRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the players' board owns its rows")

public:
    enum Role {
        Uid = Qt::UserRole,
        Username,
        Likes,
        Score,
        Scripts,
        Rank,
        Me,
        AvatarRow,
        AvatarShown,
        Avatar
    };
    using RowsModel::RowsModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// @brief The value of role `role` (by name) of row `row` (tests and tools read the list
    /// through it).
    Q_INVOKABLE QVariant value(int row, const QString& role) const;
};

// The public scripts of the open profile.
class PublicScriptsModel : public RowsModel<players::PublicScript> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the players' board owns its rows")

public:
    enum Role {
        Player = Qt::UserRole,
        Category,
        Name,
        Description,
        PublicClicks,
        Documentation,
        Video,
        IconUrl
    };
    using RowsModel::RowsModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

class PlayersBoard : public QObject, public ports::Profiles {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the App makes the players' board")
    /// @brief The 50 players with the highest score, best first.
    Q_PROPERTY(quorin::PlayersModel* leaderboard READ leaderboard CONSTANT)
    /// @brief The players the signed-in player follows.
    Q_PROPERTY(quorin::PlayersModel* followed READ followed CONSTANT)
    /// @brief True from a read of the leaderboard until its rows and avatars are shown.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// @brief True from a read of the followed players until their rows are shown.
    Q_PROPERTY(bool followedLoading READ followedLoading NOTIFY loadingChanged)
    /// @brief True while a profile loads or the account is being deleted (the screen is
    /// covered).
    Q_PROPERTY(bool covered READ covered NOTIFY coveredChanged)
    /// @brief The open profile's texts (username, title, company, description, the counters,
    /// userID, avatar, the links and video).
    Q_PROPERTY(QVariantMap profile READ profile NOTIFY profileChanged)
    /// @brief Whether a profile is open.
    Q_PROPERTY(bool profileOpen READ profileOpen NOTIFY profileChanged)
    /// @brief Whether the open profile is the signed-in player's own.
    Q_PROPERTY(bool ownProfile READ ownProfile NOTIFY profileChanged)
    /// @brief Whether the signed-in player follows the open profile's player.
    Q_PROPERTY(bool following READ following NOTIFY profileChanged)
    /// @brief Whether the open profile was liked since it opened.
    Q_PROPERTY(bool liked READ liked NOTIFY profileChanged)
    /// @brief Whether the app offers duels.
    Q_PROPERTY(bool duelsAvailable READ duelsAvailable NOTIFY profileChanged)
    /// @brief The open profile's public scripts.
    Q_PROPERTY(quorin::PublicScriptsModel* publicScripts READ publicScripts CONSTANT)
    /// @brief Whether the profile's one-time tutorial is shown.
    Q_PROPERTY(bool profileTutorial READ profileTutorial NOTIFY profileTutorialChanged)
    /// @brief The search box's text: the beginning of a player's name, or their id.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    /// @brief The players whose name begins with the last search's text, in name order.
    Q_PROPERTY(quorin::PlayersModel* found READ found CONSTANT)
    /// @brief What the last search found, in words (empty before a search).
    Q_PROPERTY(QString foundText READ foundText NOTIFY foundChanged)

public:
    // `ports` are the App's (links, notices, runs, the library, duels, the account session),
    // read at each use.
    PlayersBoard(Database& db, Auth& auth, Preferences& prefs, std::shared_ptr<Session> session,
                 ports::Ports& ports, Scheduler& scheduler, QObject* parent = nullptr);

    PlayersModel* leaderboard() { return &m_leaderboard; }
    PlayersModel* followed() { return &m_followed; }
    PlayersModel* found() { return &m_found; }
    QString foundText() const { return m_foundText; }
    PublicScriptsModel* publicScripts() { return &m_publicScripts; }
    bool loading() const { return m_loading; }
    bool followedLoading() const { return m_followedLoading; }
    bool covered() const { return m_covered; }
    QVariantMap profile() const;
    bool profileOpen() const { return m_profileOpen; }
    bool ownProfile() const;
    bool following() const { return m_following; }
    bool liked() const { return m_liked; }
    bool duelsAvailable() const;
    bool profileTutorial() const { return m_profileTutorial; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    /// @brief Reads the leaderboard again; its rows, then its avatars, show when they arrive.
    Q_INVOKABLE void refreshLeaderboard();
    /// @brief Reads the avatars of the leaderboard's first rows again.
    Q_INVOKABLE void refreshAvatars();
    /// @brief Reads the followed players again.
    Q_INVOKABLE void refreshFollowed();
    /// @brief Shows the given players as the followed ones, in that order.
    Q_INVOKABLE void loadFollowed(const QStringList& ids);

    /// @brief Covers the screen and opens `playerId`'s profile once its reads have arrived;
    /// false when nobody is signed in.
    Q_INVOKABLE bool openProfile(const QString& playerId) override;
    /// @brief Lists the players whose name begins with the search box's text (any letter
    /// case), and opens the profile of the player whose id it is, if one is.
    Q_INVOKABLE void search();
    /// @brief Reads the open profile's public scripts and follow state again.
    Q_INVOKABLE void reloadProfileScripts();
    /// @brief Reads whether the open profile's player is followed.
    Q_INVOKABLE void reloadFollowing();
    /// @brief Shows a loaded profile now rather than after its short pause.
    Q_INVOKABLE void showLoadedProfile();
    /// @brief Closes the profile.
    Q_INVOKABLE void closeProfile();
    /// @brief Hides the profile's tutorial for good.
    Q_INVOKABLE void dismissProfileTutorial();

    /// @brief Likes the open profile's player: 1 like and 3 points; never oneself.
    Q_INVOKABLE void like();
    /// @brief Likes `playerId`.
    Q_INVOKABLE void likePlayer(const QString& playerId);
    /// @brief Follows the open profile's player.
    Q_INVOKABLE void follow();
    /// @brief Follows `playerId` under `name` (and counts a follower).
    Q_INVOKABLE void followPlayer(const QString& playerId, const QString& name);
    /// @brief Unfollows the open profile's player.
    Q_INVOKABLE void unfollow();
    /// @brief Unfollows `playerId` (a follower less, never below 0).
    Q_INVOKABLE void unfollowPlayer(const QString& playerId);
    /// @brief Runs public script `row` of the open profile in Maya.
    Q_INVOKABLE void runScript(int row);
    /// @brief Opens the open profile's link `field` ("facebook", "twitter", "linkedin",
    /// "youtube" or "vimeo").
    Q_INVOKABLE void openLink(const QString& field);
    /// @brief Opens the open profile's demo reel.
    Q_INVOKABLE void openDemoReel();
    /// @brief Challenges the open profile's player to a duel.
    Q_INVOKABLE void duel();

    /// @brief Empties the leaderboard and the followed players (the settings screen closes).
    Q_INVOKABLE void clear();
    /// @brief Deletes the signed-in player's account after checking `password`, then signs
    /// out; every outcome is said in a popup.
    Q_INVOKABLE void deleteAccount(const QString& password);

Q_SIGNALS:
    void loadingChanged();
    void coveredChanged();
    void profileChanged();
    void profileTutorialChanged();
    void searchTextChanged();
    void foundChanged();
    // The account is gone; its confirmation closes.
    void accountDeleted();

private:
    // A profile on its way: what has arrived of its reads.
    struct Loading {
        quint64 round = 0;
        std::string player;
        std::map<std::string, std::string> fields;
        std::vector<players::PublicScript> scripts;
        bool following = false;
        int pending = 0;  // reads not yet arrived
    };

    void setCovered(bool on);
    void setLoading(bool leaderboard, bool followed);
    void avatarsArrived(quint64 round);
    void loadProfileRest(quint64 round);
    void profileRead(quint64 round);
    void checkLiked();
    void profileEnded(quint64 round, const std::string& why);
    void loadScripts(quint64 round, const std::string& player);
    void loadFollowState(quint64 round, const std::string& player);
    void followWrite(const std::string& playerId, const QString* name);
    std::string field(const char* name) const;

    Database& m_db;
    Auth& m_auth;
    Preferences& m_prefs;
    std::shared_ptr<Session> m_session;
    ports::Ports& m_ports;
    Scheduler& m_scheduler;

    PlayersModel m_leaderboard;
    PlayersModel m_followed;
    PlayersModel m_found;
    QString m_foundText;
    quint64 m_searchRound = 0;  // the latest name search
    PublicScriptsModel m_publicScripts;
    bool m_loading = false;
    bool m_followedLoading = false;
    bool m_covered = false;

    quint64 m_boardRound = 0;  // the latest leaderboard read
    // The avatars of the latest avatar round: reads issued, ended and arrived, and the texts.
    struct Avatars {
        quint64 round = 0;
        int issued = 0, ended = 0, arrived = 0;
        bool shown = false;
        std::map<std::string, std::string> texts;
    } m_avatars;

    quint64 m_followedRound = 0;
    struct Followed {
        std::vector<std::string> ids;
        std::map<std::string, players::PlayerRow> rows;
        std::map<std::string, std::string> avatars;
        int pending = 0;
    } m_followedLoad;

    Loading m_load;  // the profile on its way (round 0: none)
    quint64 m_profileRound = 0;
    // The open profile.
    std::map<std::string, std::string> m_profile;
    bool m_profileOpen = false;
    bool m_following = false;
    bool m_liked = false;
    bool m_profileTutorial = false;
    QString m_searchText;
    // The open profile's record and the signed-in player's follow list, followed live while
    // the profile is open and the list has been read (their counters and rows follow them).
    void followProfileRecord();
    void followFollowing();
    std::unique_ptr<Subscription> m_profileStream;
    std::unique_ptr<Subscription> m_followingStream;
    std::string m_followingOf;  // whose follow list m_followingStream follows
};

}  // namespace quorin
