// The players: the leaderboard and its avatars, profiles and their public scripts, following
// and likes, the followed players, and deleting one's own account.
#include "src/community/playersboard.h"

#include <QPointer>
#include <chrono>

#include <atomic>

#include "client/auth.h"
#include "client/change.h"
#include "client/counter.h"
#include "client/database.h"
#include "layout/community.h"
#include "layout/paths.h"
#include "src/core/ports/ports.h"
#include "src/core/preferences.h"
#include "src/core/scheduler.h"
#include "src/core/session.h"
#include "tree/path.h"
#include "tree/query.h"

namespace quorin {

using players::PlayerRow;
using players::PublicScript;

Q_LOGGING_CATEGORY(lcPlayers, "quorin.players")

namespace {

// Ids, names and error texts are held as UTF-8 std::string in rows and profile fields, while the
// views and translated messages need QString. This is the conversion used wherever one is handed
// over.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A cancelled read is not logged, as it is no failure of the read itself. The callers that go on
// after this call still post a result, so that the loading state or the count of pending reads
// moves on even when a read has failed.
void faulted(const Status& s) {
    if (!s.cancelled()) qCDebug(lcPlayers) << "faulted" << q(s.toString());
}

// A loaded profile is shown after this pause, so that its cover does not flicker.
constexpr std::chrono::milliseconds kProfilePause{500};

// Runs `action` on the board on the interface thread, unless the board is gone by then.
template <typename F>
void postTo(const std::shared_ptr<Session>& live, QPointer<PlayersBoard> self, F action) {
    // Database and account completions may run on other threads, so they touch no member of the
    // board and hand their result over here instead. The QPointer is tested inside the posted
    // action, on the interface thread, because the board may be destroyed between the posting and
    // the running. The caller passes a locked Session, which keeps the link alive for the call.
    live->link.post([self, action = std::move(action)]() mutable {
        if (self) action(*self);
    });
}

}  // namespace

// ---- The models

QVariant PlayersModel::data(const QModelIndex& index, int role) const {
    // An invalid index, or a row for which at() has nothing, yields an empty QVariant, so a view
    // that asks for a row just removed gets no value instead of a read out of range.
    const PlayerRow* r = index.isValid() ? at(index.row()) : nullptr;
    if (!r) return {};
    switch (role) {
        case Uid:
            return q(r->uid);
        case Username:
            return q(r->username);
        case Likes:
            return q(r->likes);
        case Score:
            return q(r->score);
        case Scripts:
            return q(r->scripts);
        case Rank:
            return r->rank;
        case Me:
            return r->me;
        case AvatarRow:
            return r->avatarRow;
        case AvatarShown:
            return r->avatarShown;
        case Avatar:
            return q(r->avatar);
        default:
            return {};
    }
}

QHash<int, QByteArray> PlayersModel::roleNames() const {
    // These names are what the delegates bind to and what value() looks up. A role added to data()
    // needs its entry here as well, or neither can reach it.
    return {{Uid, "uid"},      {Username, "username"},   {Likes, "likes"},
            {Score, "score"},  {Scripts, "scripts"},     {Rank, "rank"},
            {Me, "me"},        {AvatarRow, "avatarRow"}, {AvatarShown, "avatarShown"},
            {Avatar, "avatar"}};
}

// Lets a caller read one field by row and role name without a delegate. The name is looked up by
// walking roleNames(), and the matching key is passed to data(). An unknown name gives an empty
// QVariant.
QVariant PlayersModel::value(int row, const QString& role) const {
    const QByteArray name = role.toUtf8();
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.begin(); it != names.end(); ++it)
        if (it.value() == name) return data(index(row), it.key());
    return {};
}

QVariant PublicScriptsModel::data(const QModelIndex& index, int role) const {
    const PublicScript* s = index.isValid() ? at(index.row()) : nullptr;
    if (!s) return {};
    switch (role) {
        case Player:
            return q(s->player);
        case Category:
            return q(s->category);
        case Name:
            return q(s->name);
        case Description:
            return q(s->description);
        case PublicClicks:
            return q(s->publicClicks);
        case Documentation:
            return q(s->documentation);
        case Video:
            return q(s->video);
        // The icon is held as bare base64 text, so the data URL's header is put in front for an
        // image element to load it. Without an icon the result is an empty string and not a header
        // with nothing behind it, which would be a broken image source.
        case IconUrl:
            return s->icon.empty() ? QString()
                                   : QStringLiteral("data:image/png;base64,") + q(s->icon);
        case ChangedSinceRun:
            return s->changedSinceRun;
        default:
            return {};
    }
}

// As with the players' rows, a role is visible to the delegates by the name given here, so this
// table and the switch in data() have to change together.
QHash<int, QByteArray> PublicScriptsModel::roleNames() const {
    return {{Player, "player"},
            {Category, "category"},
            {Name, "name"},
            {Description, "description"},
            {PublicClicks, "publicClicks"},
            {Documentation, "documentation"},
            {Video, "video"},
            {IconUrl, "iconUrl"},
            {ChangedSinceRun, "changedSinceRun"}};
}

// ---- PlayersBoard

PlayersBoard::PlayersBoard(Database& db, Auth& auth, Preferences& prefs,
                           std::shared_ptr<Session> session, ports::Ports& ports,
                           Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_auth(auth),
      m_prefs(prefs),
      m_session(std::move(session)),
      m_ports(ports),
      m_scheduler(scheduler),
      m_preview(db, prefs, m_session, ports) {}

// The signal goes out only on a real change, so the several paths that lift the cover may call
// this without checking whether it is up.
void PlayersBoard::setCovered(bool on) {
    if (m_covered == on) return;
    m_covered = on;
    Q_EMIT coveredChanged();
}

// Both loading states share one signal and are set together. A caller that means to change one
// passes the other's present value, as in setLoading(true, m_followedLoading), and so leaves the
// other list's indicator as it was.
void PlayersBoard::setLoading(bool leaderboard, bool followed) {
    if (m_loading == leaderboard && m_followedLoading == followed) return;
    m_loading = leaderboard;
    m_followedLoading = followed;
    Q_EMIT loadingChanged();
}

// ---- The leaderboard

void PlayersBoard::refreshLeaderboard() {
    const std::optional<User> u = m_session->user();
    if (!u) return;
    // Each refresh takes a new number and its answer carries it along. When two refreshes overlap,
    // the answer of the earlier one finds a different number and is dropped, whichever arrives
    // first.
    const quint64 round = ++m_boardRound;
    setLoading(true, m_followedLoading);
    // last() keeps the highest scores, since the order by child is ascending. The answer therefore
    // comes lowest score first, and leaderboardRows() makes the ranked rows from it.
    const Query top = Query::orderByChild("score").last(players::kLeaderboardSize);
    std::weak_ptr<Session> weak = m_session;
    m_db.query(layout::users(), top,
               [self = QPointer<PlayersBoard>(this), weak, round, me = u->uid](Result<Snapshot> r) {
                   auto live = weak.lock();
                   if (r.status().cancelled() || !live) return;
                   // A failure is logged but does not return here. It still has to reach the
                   // interface thread, where the loading state is cleared.
                   if (!r.ok()) faulted(r.status());
                   std::vector<PlayerRow> rows = r.ok()
                                                     ? players::leaderboardRows(r->children(), me)
                                                     : std::vector<PlayerRow>{};
                   postTo(live, self,
                          [round, ok = r.ok(), rows = std::move(rows)](PlayersBoard& b) mutable {
                              if (round != b.m_boardRound) return;
                              // After a failed query the rows already on screen stay, and only the
                              // loading state ends.
                              if (!ok) return b.setLoading(false, b.m_followedLoading);
                              b.m_leaderboard.setRows(std::move(rows));
                              // On success the loading state is left on, because avatarsArrived()
                              // ends it once the avatars can be shown.
                              b.refreshAvatars();
                          });
               });
}

// The avatars of the rows that show one (the first ten); they appear together once every read
// issued has ended or 9 have arrived, whichever comes first, and a later one joins them.
void PlayersBoard::refreshAvatars() {
    std::vector<std::string> uids;
    for (const PlayerRow& r : m_leaderboard.rows())
        if (r.avatarRow) uids.push_back(r.uid);
    // The whole record is replaced under the next round number, which drops the texts of the
    // former round and makes its late reads fail the round check. The number of reads issued is
    // set before the first one goes out, so an early answer is compared with the full count.
    m_avatars = Avatars{m_avatars.round + 1, int(uids.size()), 0, 0, false, {}};
    const quint64 round = m_avatars.round;
    // With no avatar to read, no completion would ever call avatarsArrived(). Called directly it
    // finds 0 ended of 0 issued, passes its test and ends the loading state.
    if (uids.empty()) return avatarsArrived(round);
    for (const std::string& uid : uids) {
        m_db.get(layout::avatar(uid), [self = QPointer<PlayersBoard>(this),
                                       weak = std::weak_ptr<Session>(m_session), round,
                                       uid](Result<Snapshot> r) {
            auto live = weak.lock();
            if (r.status().cancelled() || !live) return;
            if (!r.ok()) faulted(r.status());
            // A failed read and a player without an avatar are treated alike: the read counts as
            // ended but brings no text, so one bad read cannot hold back the other avatars.
            const bool has = r.ok() && r->exists();
            postTo(live, self,
                   [round, uid, has, text = has ? r->text() : std::string()](PlayersBoard& b) {
                       if (round != b.m_avatars.round) return;  // a read of an earlier round
                       b.m_avatars.ended += 1;
                       if (has) {
                           b.m_avatars.arrived += 1;
                           b.m_avatars.texts[uid] = text;
                       }
                       b.avatarsArrived(round);
                   });
        });
    }
}

void PlayersBoard::avatarsArrived(quint64 round) {
    Avatars& a = m_avatars;
    if (round != a.round) return;
    // With 10 reads issued, 8 arrived and 1 failed gives 9 ended, so the rows wait. The tenth read
    // then settles it either way, by arriving as the ninth avatar or by bringing the ended count
    // to 10. Once shown is set the test no longer holds anything back, so a late avatar goes
    // straight to its row.
    if (!a.shown && a.arrived < players::kAvatarsToShow && a.ended < a.issued) return;
    a.shown = true;
    for (int i = 0; i < m_leaderboard.count(); ++i) {
        if (!m_leaderboard.at(i)->avatarRow) continue;
        const auto it = a.texts.find(m_leaderboard.at(i)->uid);
        // A player without an avatar yet shows the default figure.
        const std::string avatar = it == a.texts.end() ? std::string() : it->second;
        const PlayerRow& row = *m_leaderboard.at(i);
        // This loop runs again for each late avatar. Rows that already show the right picture are
        // skipped, so only the row that changed is announced to the view.
        if (row.avatarShown && row.avatar == avatar) continue;
        m_leaderboard.update(i,
                             [&avatar](PlayerRow& r) {
                                 r.avatar = avatar;
                                 r.avatarShown = true;
                             },
                             {PlayersModel::Avatar, PlayersModel::AvatarShown});
    }
    setLoading(false, m_followedLoading);
}

// ---- The followed players

void PlayersBoard::refreshFollowed() {
    const std::optional<User> u = m_session->user();
    if (!u) return;
    // The same counter numbers this read of the follow list and the loads that loadFollowed()
    // starts. Raising it here also drops the records and avatars of a load still under way.
    const quint64 round = ++m_followedRound;
    setLoading(m_loading, true);
    // The stream is set up along with the first read and is left alone by later calls for the same
    // player, so calling this on each refresh does not pile up subscriptions.
    followFollowing();
    m_db.get(layout::userField(u->uid, "following"),
             [self = QPointer<PlayersBoard>(this), weak = std::weak_ptr<Session>(m_session),
              round](Result<Snapshot> r) {
                 auto live = weak.lock();
                 if (r.status().cancelled() || !live) return;
                 if (!r.ok()) faulted(r.status());
                 QStringList ids;
                 // The followed players' ids are the keys of the list, so the values stored under
                 // them are not needed here. A failed read leaves ids empty, and the list is then
                 // loaded as an empty one, which also ends its loading state.
                 if (r.ok())
                     for (const Snapshot& c : r->children()) ids.append(q(c.key()));
                 postTo(live, self, [round, ids](PlayersBoard& b) {
                     if (round == b.m_followedRound) b.loadFollowed(ids);
                 });
             });
}

// One record per followed id; the list is shown once every read has ended. An id whose
// record is gone (a deleted account) or incomplete is left out.
void PlayersBoard::loadFollowed(const QStringList& ids) {
    // A second increment after the one in refreshFollowed(), needed because the stream of
    // followFollowing() calls this function directly. Of several loads started close together,
    // only the answers of the last are taken.
    const quint64 round = ++m_followedRound;
    m_followedLoad = Followed{};
    for (const QString& id : ids) m_followedLoad.ids.push_back(id.toStdString());
    // Set in full before any read is issued. Three ids make 6 reads, and the list is built when
    // the sixth ends, whether that read succeeded or not.
    m_followedLoad.pending = 2 * int(ids.size());  // each one's record and avatar
    setLoading(m_loading, true);
    const std::optional<User> u = m_session->user();
    const std::string me = u ? u->uid : std::string();
    // Called on the interface thread once per ended read, after the round check. The last call
    // walks the ids in the follow list's order and not in the order of arrival, so the list does
    // not reshuffle from one load to the next.
    auto ended = [](PlayersBoard& b) {
        if (--b.m_followedLoad.pending > 0) return;
        std::vector<PlayerRow> rows;
        for (const std::string& id : b.m_followedLoad.ids)
            if (auto it = b.m_followedLoad.rows.find(id); it != b.m_followedLoad.rows.end()) {
                rows.push_back(it->second);
                // The rank is the row's place among the rows kept, counted from 1. With ids a, b,
                // c and no record for b, a gets 1 and c gets 2, without a gap.
                rows.back().rank = int(rows.size());
                // A player without an avatar shows the default appearance.
                const auto a = b.m_followedLoad.avatars.find(id);
                rows.back().avatar = a == b.m_followedLoad.avatars.end() ? std::string() : a->second;
                rows.back().avatarShown = true;
            }
        b.m_followed.setRows(std::move(rows));
        b.setLoading(b.m_loading, false);
    };
    if (m_followedLoad.ids.empty()) {
        // Nothing will be read, so the count is set to 1 for the direct call to take down to 0.
        // That call then shows the empty list and ends the loading state.
        m_followedLoad.pending = 1;
        return ended(*this);
    }
    for (const std::string& id : m_followedLoad.ids) {
        m_db.get(layout::avatar(id),
                 [self = QPointer<PlayersBoard>(this), weak = std::weak_ptr<Session>(m_session),
                  round, id, ended](Result<Snapshot> r) {
                     auto live = weak.lock();
                     if (r.status().cancelled() || !live) return;
                     if (!r.ok()) faulted(r.status());
                     const bool has = r.ok() && r->exists();
                     postTo(live, self, [round, id, has, text = has ? r->text() : std::string(),
                                         ended](PlayersBoard& b) {
                         if (round != b.m_followedRound) return;
                         if (has) b.m_followedLoad.avatars[id] = text;
                         ended(b);
                     });
                 });
        m_db.get(layout::user(id),
                 [self = QPointer<PlayersBoard>(this), weak = std::weak_ptr<Session>(m_session),
                  round, id, me, ended](Result<Snapshot> r) {
                     auto live = weak.lock();
                     if (r.status().cancelled() || !live) return;
                     if (!r.ok()) faulted(r.status());
                     PlayerRow row;
                     // The row is filled in the completion and copied into the load only if
                     // warriorRow() accepts the record. A refusal still reaches ended(), or the
                     // count would not come down to 0.
                     const bool listed = r.ok() && players::warriorRow(id, *r, me, row);
                     postTo(live, self, [round, id, listed, row, ended](PlayersBoard& b) {
                         if (round != b.m_followedRound) return;
                         if (listed) b.m_followedLoad.rows[id] = row;
                         ended(b);
                     });
                 });
    }
}

// ---- Profiles

bool PlayersBoard::openProfile(const QString& playerId) {
    const std::optional<User> u = m_session->user();
    if (!u) return false;  // nobody signed in: nothing to open, and nothing left covered
    const std::string player = playerId.toStdString();
    // m_profileRound numbers the latest opening, while m_load.round tells which opening is still
    // loading. They are equal during the load. Once the profile is shown m_load is reset, and an
    // answer carrying m_profileRound is then recognised as a reload of the open profile.
    const quint64 round = ++m_profileRound;
    m_load = Loading{round, player, {}, {}, false, 0};
    setCovered(true);
    // An id that can be no key names no player: the chain ends here.
    if (!validateKey(player).ok()) {
        // The cover was put up just above, and profileEnded() takes it down again and tells the
        // player. The result is still true, because the request was dealt with; false is kept for
        // nobody being signed in.
        profileEnded(round, "missing");
        return true;
    }
    // The avatar and the record; the record's arrival asks for the rest.
    m_load.pending = 2;
    std::weak_ptr<Session> weak = m_session;
    m_db.get(layout::avatar(player), [self = QPointer<PlayersBoard>(this), weak,
                                      round](Result<Snapshot> r) {
        auto live = weak.lock();
        if (r.status().cancelled() || !live) return;
        if (!r.ok()) faulted(r.status());
        const bool has = r.ok() && r->exists();  // none yet: the default figure
        postTo(live, self, [round, has, text = has ? r->text() : std::string()](PlayersBoard& b) {
            if (round != b.m_load.round) return;
            if (has) b.m_load.fields["avatar"] = text;
            b.profileRead(round);
        });
    });
    // The avatar may be missing without harm, but the record may not: if its read fails or it
    // holds no usable fields, the chain ends and the answers still on their way are dropped by
    // their round.
    m_db.get(layout::user(player),
             [self = QPointer<PlayersBoard>(this), weak, round](Result<Snapshot> r) {
                 auto live = weak.lock();
                 if (r.status().cancelled() || !live) return;
                 if (!r.ok()) faulted(r.status());
                 auto fields = r.ok() ? players::profileFieldsOf(*r)
                                      : std::vector<std::pair<std::string, std::string>>{};
                 postTo(live, self,
                        [round, ok = r.ok(), why = r.status().message(), fields](PlayersBoard& b) {
                            if (round != b.m_load.round) return;
                            if (!ok) return b.profileEnded(round, why);
                            if (fields.empty()) return b.profileEnded(round, "missing");
                            for (const auto& [k, v] : fields) b.m_load.fields[k] = v;
                            // The id comes from the request and is set after the record's own
                            // fields, so nothing stored in the record can replace it. Following,
                            // liking, reloading and the duel all take the player from this field.
                            b.m_load.fields["userID"] = b.m_load.player;
                            // The order matters: the two further reads are added to the count
                            // before this one is taken off. If the avatar came first, pending goes
                            // 2, 1, then 3 and 2 here, then 1 and 0. The other way round it would
                            // touch 0 at the record and show a profile without its scripts and
                            // follow state.
                            b.loadProfileRest(round);
                            b.profileRead(round);
                        });
             });
    return true;
}

// The rest of the chain: the public scripts and the follow state.
void PlayersBoard::loadProfileRest(quint64 round) {
    // Raised before the reads are issued, so that the count covers both of them from the start.
    m_load.pending += 2;
    loadScripts(round, m_load.player);
    loadFollowState(round, m_load.player);
}

void PlayersBoard::loadScripts(quint64 round, const std::string& player) {
    m_db.get(layout::half(player, layout::Half::SmallData),
             [self = QPointer<PlayersBoard>(this), weak = std::weak_ptr<Session>(m_session), round,
              player](Result<Snapshot> r) {
                 auto live = weak.lock();
                 if (r.status().cancelled() || !live) return;
                 if (!r.ok()) faulted(r.status());
                 // A failed read gives an empty list and still counts as arrived, so during an
                 // opening the profile appears without scripts. The follow state is stricter and
                 // ends the chain when it cannot be read.
                 auto scripts =
                     r.ok() ? players::publicScriptsOf(player, *r) : std::vector<PublicScript>{};
                 postTo(live, self, [round, scripts = std::move(scripts)](PlayersBoard& b) mutable {
                     // The same read serves two uses. While the profile is loading, the scripts
                     // are kept in m_load and counted. When the profile is already open, they go
                     // straight into the model. An answer that fits neither, say because another
                     // profile has been asked for since, is dropped.
                     if (round == b.m_load.round) {
                         b.m_load.scripts = std::move(scripts);
                         b.profileRead(round);
                     } else if (round == b.m_profileRound && b.m_profileOpen) {
                         b.m_publicScripts.setRows(std::move(scripts));  // a reload
                         b.markChangedScripts();
                     }
                 });
             });
}

// Whether the signed-in player follows `player`; a failed read ends the chain.
void PlayersBoard::loadFollowState(quint64 round, const std::string& player) {
    const std::optional<User> u = m_session->user();
    // During an opening this ends the chain. During a reload m_load no longer has this round, so
    // profileEnded() returns at once and the open profile stays as it is.
    if (!u) return profileEnded(round, "nobody is signed in");
    m_db.get(layout::userField(u->uid, "following"), [self = QPointer<PlayersBoard>(this),
                                                      weak = std::weak_ptr<Session>(m_session),
                                                      round, player](Result<Snapshot> r) {
        auto live = weak.lock();
        if (r.status().cancelled() || !live) return;
        const bool followed = r.ok() && r->hasChild(player);
        postTo(live, self,
               [round, ok = r.ok(), why = r.status().message(), followed](PlayersBoard& b) {
                   // As with the scripts, an answer belongs either to the opening or to a reload.
                   // A failure ends the chain only in the first case; in a reload the button keeps
                   // its present state, and the signal goes out only if that state has changed.
                   if (round == b.m_load.round) {
                       if (!ok) return b.profileEnded(round, why);
                       b.m_load.following = followed;
                       b.profileRead(round);
                   } else if (ok && round == b.m_profileRound && b.m_profileOpen &&
                              b.m_following != followed) {
                       b.m_following = followed;  // a reload
                       Q_EMIT b.profileChanged();
                   }
               });
    });
}

// One read of the profile of `round` has arrived; once all have, the profile shows after a
// short pause.
void PlayersBoard::profileRead(quint64 round) {
    // The round is tested first, so that an answer to a former opening does not lower the count of
    // the present one.
    if (round != m_load.round || --m_load.pending > 0) return;
    m_scheduler.after(
        kProfilePause,
        [this, round] {
            // Another profile may have been asked for during the 500 ms, or this one may have
            // ended early. In both cases m_load has a different round, and the timer must not show
            // a half-loaded profile.
            if (round == m_load.round) showLoadedProfile();
        },
        this);
}

void PlayersBoard::showLoadedProfile() {
    // Round 0 means that nothing is being loaded, since openProfile() raises the counter before it
    // uses it.
    if (m_load.round == 0 || m_load.pending > 0) return;
    // The load is taken out and reset before anything is announced, so a handler that opens
    // another profile in response finds no leftover of this one.
    Loading load = std::move(m_load);
    m_load = Loading{};
    setCovered(false);
    m_profile = std::move(load.fields);
    m_following = load.following;
    // The heart starts as not liked, since the load does not read the like. checkLiked() asks for
    // it below and corrects it when the answer comes, so the profile need not wait for that read.
    m_liked = false;
    m_publicScripts.setRows(std::move(load.scripts));
    markChangedScripts();
    m_profileOpen = true;
    Q_EMIT profileChanged();
    checkLiked();
    followProfileRecord();
    // The tutorial comes up with the first profile shown. It is recorded as seen and saved at
    // once, not when it is dismissed, so closing the program in between does not bring it back.
    if (m_prefs.getInt(PrefKey::ProfileTutorial) == 0) {
        m_profileTutorial = true;
        Q_EMIT profileTutorialChanged();
        m_prefs.setInt(PrefKey::ProfileTutorial, 1);
        m_prefs.save();
    }
}

// The chain ended early: the cover comes down and the player is not shown.
void PlayersBoard::profileEnded(quint64 round, const std::string& why) {
    if (round != m_load.round) return;
    // Copied before the reset below, because the popup's text needs the id. After the reset, the
    // other answers of this round find no matching load, so one opening gives at most one popup.
    const std::string player = m_load.player;
    m_load = Loading{};
    setCovered(false);
    if (m_ports.notices)
        m_ports.notices->showPopup(
            tr("Player not found"),
            why == "missing" ? tr("No player has the id \u201c%1\u201d.").arg(q(player))
                             : tr("The player could not be loaded: %1").arg(q(why)));
}

void PlayersBoard::search() {
    const QString text = m_searchText.trimmed();
    const std::optional<User> u = m_session->user();
    if (text.isEmpty() || !u) return;
    // The number is shared by the name query and the id lookup below. A newer search, or clear(),
    // makes the answers of both fall away, so an old text can neither fill the list nor open a
    // profile.
    const quint64 round = ++m_searchRound;
    const std::string needle = text.toStdString();
    std::weak_ptr<Session> weak = m_session;
    m_db.query(layout::users(), playersNamed(needle),
               [self = QPointer<PlayersBoard>(this), weak, round, text,
                me = u->uid](Result<Snapshot> r) {
                   auto live = weak.lock();
                   if (r.status().cancelled() || !live) return;
                   if (!r.ok()) faulted(r.status());
                   std::vector<PlayerRow> rows =
                       r.ok() ? players::foundRows(r->children(), me) : std::vector<PlayerRow>{};
                   postTo(live, self, [round, text, ok = r.ok(), why = r.status().message(),
                                       rows = std::move(rows)](PlayersBoard& b) mutable {
                       if (round != b.m_searchRound) return;
                       // Counted before the rows are moved into the model, as the moved vector can
                       // no longer be asked. The sentence shown depends on this count, and a
                       // failed search, which also has no rows, is told apart by ok.
                       const int n = int(rows.size());
                       b.m_found.setRows(std::move(rows));
                       b.m_foundText =
                           !ok ? tr("The players could not be searched: %1").arg(q(why))
                           : n == 0 ? tr("No player's name begins with “%1”.").arg(text)
                           : n == 1 ? tr("One player's name begins with “%1”:").arg(text)
                                    : tr("%1 players' names begin with “%2”:").arg(n).arg(text);
                       Q_EMIT b.foundChanged();
                   });
               });
    // A text that is a player's id (as their profile shows it) opens that profile.
    if (!validateKey(needle).ok()) return;
    m_db.get(layout::userField(needle, "username"),
             [self = QPointer<PlayersBoard>(this), weak, round, text](Result<Snapshot> r) {
                 auto live = weak.lock();
                 // Most texts are not ids, so an absent username is the ordinary case and ends
                 // quietly, without a log line or a message. The name query reports for the whole
                 // search.
                 if (!live || !r.ok() || !r->exists()) return;
                 postTo(live, self, [round, text](PlayersBoard& b) {
                     if (round == b.m_searchRound) b.openProfile(text);
                 });
             });
}

void PlayersBoard::setSearchText(const QString& text) {
    if (m_searchText == text) return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

void PlayersBoard::reloadProfileScripts() {
    if (!m_profileOpen) return;
    // The present m_profileRound is passed without raising it. With the load finished, the answers
    // then take the reload branch and change the open profile in place, without cover or pause.
    loadScripts(m_profileRound, field("userID"));
    reloadFollowing();
}

void PlayersBoard::reloadFollowing() {
    if (m_profileOpen) loadFollowState(m_profileRound, field("userID"));
}

// The open profile follows its player's record: a like or a follow (by anyone) changes its
// counters on screen as it is written.
void PlayersBoard::followProfileRecord() {
    // The former stream is dropped before the early return, so that a profile without an id does
    // not keep following the player shown before it.
    m_profileStream.reset();
    const std::string player = field("userID");
    if (player.empty()) return;
    std::weak_ptr<Session> weak = m_session;
    const quint64 round = m_profileRound;
    m_profileStream = quorin::follow(
        m_db, layout::user(player),
        [self = QPointer<PlayersBoard>(this), weak, round](const Snapshot& node,
                                                            const ChangeEvent& cause) {
            auto live = weak.lock();
            if (!live || cause.kind == ChangeEvent::Kind::Error) return;
            auto fields = players::profileFieldsOf(node);
            // A record that is gone or gives no fields leaves the last values on screen instead of
            // blanking the open profile.
            if (fields.empty()) return;
            postTo(live, self, [round, fields = std::move(fields)](PlayersBoard& b) {
                if (!b.m_profileOpen || round != b.m_profileRound) return;
                bool changed = false;
                for (const auto& [k, v] : fields) {
                    // Fields are merged and not replaced: a key that the record no longer has
                    // keeps its old value, and keys that come from elsewhere, such as userID, are
                    // left alone. The signal goes out once for the whole record, and not at all if
                    // no shown value differs, for example when another part of the record was
                    // written.
                    std::string& held = b.m_profile[k];
                    if (held != v) {
                        held = v;
                        changed = true;
                    }
                }
                if (changed) Q_EMIT b.profileChanged();
            });
        });
}

// The social list follows the signed-in player's follow list: a follow or an unfollow from
// any screen (or another device) reads the rows again.
void PlayersBoard::followFollowing() {
    const std::optional<User> u = m_session->user();
    const std::string me = u ? u->uid : std::string();
    // A stream already running for this player is kept. After a change of account the ids differ,
    // so the old player's stream is closed and a new one opened; with nobody signed in, none is
    // left running.
    if (me == m_followingOf && m_followingStream) return;
    m_followingStream.reset();
    m_followingOf = me;
    if (me.empty()) return;
    std::weak_ptr<Session> weak = m_session;
    // Shared because the flag has to outlive this call together with the callback, and atomic
    // because the callback may run on another thread.
    auto first = std::make_shared<std::atomic<bool>>(true);
    m_followingStream = quorin::follow(
        m_db, layout::userField(me, "following"),
        [self = QPointer<PlayersBoard>(this), weak, first](const Snapshot& node,
                                                            const ChangeEvent& cause) {
            auto live = weak.lock();
            if (!live || cause.kind == ChangeEvent::Kind::Error) return;
            // The first value is what refreshFollowed() has just read.
            if (first->exchange(false)) return;
            QStringList ids;
            for (const Snapshot& c : node.children()) ids.append(q(c.key()));
            postTo(live, self, [ids](PlayersBoard& b) {
                // clear() resets the stream, so a change that was already posted at that moment
                // does not fill the emptied list again.
                if (b.m_followingStream) b.loadFollowed(ids);
            });
        });
}

void PlayersBoard::closeProfile() {
    if (!m_profileOpen) return;
    // Ends the subscription, so that a closed profile causes no further updates. The fields stay
    // in m_profile, which is why the profile's actions test m_profileOpen and not whether there is
    // an id.
    m_profileStream.reset();
    m_profileOpen = false;
    Q_EMIT profileChanged();
}

void PlayersBoard::dismissProfileTutorial() {
    if (!m_profileTutorial) return;
    m_profileTutorial = false;
    Q_EMIT profileTutorialChanged();
}

// A missing field reads as empty text, which callers treat as having none. The lookup does not
// insert, so asking for a field does not add it to what profile() returns.
std::string PlayersBoard::field(const char* name) const {
    const auto it = m_profile.find(name);
    return it == m_profile.end() ? std::string() : it->second;
}

QVariantMap PlayersBoard::profile() const {
    QVariantMap m;
    for (const auto& [k, v] : m_profile) m.insert(q(k), q(v));
    return m;
}

bool PlayersBoard::ownProfile() const {
    const std::optional<User> me = m_session->user();
    // With nobody signed in the answer is false, whatever the profile holds.
    return me && me->uid == field("userID");
}

bool PlayersBoard::duelsAvailable() const {
    return m_ports.duels && m_ports.duels->available();
}

// ---- Following and likes

void PlayersBoard::like() {
    if (!m_profileOpen || m_liked) return;
    // Set before the write is sent, so the heart changes at the tap and a second tap is stopped by
    // the test above.
    m_liked = true;
    Q_EMIT profileChanged();
    likePlayer(q(field("userID")));
}

// A player likes another once: the like's counters go with its record of who liked whom, and
// a like already recorded writes nothing (the server's rules refuse it too; the embedded
// store has no rules, so the record is looked at first).
void PlayersBoard::likePlayer(const QString& playerId) {
    const std::optional<User> u = m_session->user();
    const std::string player = playerId.toStdString();
    // Nobody likes themself; the server's rules refuse it too.
    if (!u || player == u->uid || !validateKey(player).ok()) return;
    Database& db = m_db;
    const std::string me = u->uid;
    // The completion holds the database and the ids but not the board, so the like is still
    // written if the screen is closed in the meantime. If the read fails nothing is written, since
    // it is then unknown whether the like exists.
    db.get(layout::like(me, player), [&db, me, player](Result<Snapshot> r) {
        if (!r.ok() || r->exists()) return;
        // One like adds 1 to likes and 3 to score, so a player with 4 likes and a score of 20 goes
        // to 5 and 23. The record of the like is handed over in the same call, and it is what the
        // read above finds the next time.
        incrementCounters(
            db, {{layout::userField(player, "likes"), 1}, {layout::userField(player, "score"), 3}},
            likeRecord(me, player));
    });
}

// The open profile's heart stays off once its player has been liked.
void PlayersBoard::checkLiked() {
    const std::optional<User> u = m_session->user();
    const std::string player = field("userID");
    if (!u || player == u->uid || !validateKey(player).ok()) return;
    QPointer<PlayersBoard> self(this);
    std::weak_ptr<Session> weak = m_session;
    const quint64 round = m_profileRound;
    m_db.get(layout::like(u->uid, player), [self, weak, round](Result<Snapshot> r) {
        if (!r.ok() || !r->exists()) return;
        if (auto session = weak.lock())
            session->link.post([self, round] {
                // By the time the answer is posted, the profile may be closed, replaced by
                // another, or liked by a tap. In each of these cases there is nothing left to
                // change, and no signal goes out.
                if (!self || round != self->m_profileRound || !self->m_profileOpen ||
                    self->m_liked)
                    return;
                self->m_liked = true;
                Q_EMIT self->profileChanged();
            });
    });
}

void PlayersBoard::follow() {
    if (!m_profileOpen) return;
    followPlayer(q(field("userID")), q(field("username")));
}

void PlayersBoard::followPlayer(const QString& playerId, const QString& name) {
    // The row's buttons can follow a player whose profile happens to be open as well. Its button
    // is switched at once here, without waiting for the write.
    if (m_profileOpen && field("userID") == playerId.toStdString() && !m_following) {
        m_following = true;
        Q_EMIT profileChanged();
    }
    // The name is passed by address only for the length of this call. followWrite() copies it into
    // the entry before it starts reading, so no completion holds the pointer.
    followWrite(playerId.toStdString(), &name);
}

void PlayersBoard::unfollow() {
    if (m_profileOpen) unfollowPlayer(q(field("userID")));
}

void PlayersBoard::unfollowPlayer(const QString& playerId) {
    followWrite(playerId.toStdString(), nullptr);
    if (m_profileOpen && field("userID") == playerId.toStdString() && m_following) {
        m_following = false;
        Q_EMIT profileChanged();
    }
}

// Follows (`name` given) or unfollows `playerId`: the follow list's entry and the player's
// follower counter change in one write, so the counter moves only with the list. The counter
// never goes below 0, and a counter that is missing or no number (or a write the rules refuse,
// say a second follow) leaves the entry to change alone. The followed players are read again
// afterwards.
void PlayersBoard::followWrite(const std::string& playerId, const QString* name) {
    const std::optional<User> u = m_session->user();
    if (!u || playerId == u->uid || !validateKey(playerId).ok()) return;
    Database& db = m_db;
    const std::string me = u->uid;
    const int step = name ? 1 : -1;
    // The entry stores the followed player's name. For an unfollow it is an empty Value, which
    // takes the entry out of the list.
    const Value entry = name ? Value(name->toStdString()) : Value();
    QPointer<PlayersBoard> self(this);
    std::weak_ptr<Session> weak = m_session;
    db.get(layout::userField(playerId, "followers"), [&db, self, weak, me, playerId, step,
                                                      entry](Result<Snapshot> r) {
        if (r.status().cancelled()) return;
        UpdateMap alone{{layout::key(layout::following(me, playerId)), entry}};
        UpdateMap both = alone;
        // If the counter could not be read, both stays equal to alone and the list changes without
        // it. The same happens on an unfollow with a counter of 0, because it would go to -1; a
        // follow at 0 passes the test and may raise it to 1.
        if (r.ok()) {
            const auto n = r->exists() ? parseInt32(r->text()) : std::nullopt;
            if (n && (step > 0 || *n > 0))
                if (auto w = counterWrite(*r, step))
                    both.emplace_back(layout::key(layout::userField(playerId, "followers")), *w);
        }
        auto reload = [self, weak] {
            if (auto s = weak.lock())
                s->link.post([self] {
                    if (self) self->refreshFollowed();
                });
        };
        // tied records whether the counter was part of this write. Only then is there something
        // different to try after a refusal; repeating the entry alone when it was alone already
        // would send the same write twice.
        db.update(both, [&db, alone, tied = both.size() > 1, reload](Status s) {
            if (s.ok() || !tied || s.cancelled()) return reload();
            // The list is read again whether or not this last attempt succeeded, so the social tab
            // shows what the database holds and not what was asked for.
            db.update(alone, [reload](Status) { reload(); });
        });
    });
}

// ---- The profile's actions through the other features

void PlayersBoard::runScript(int row) {
    const PublicScript* s = m_publicScripts.at(row);
    // A row that is no longer there gives no script, and the tap does nothing. The preview gets
    // the owner's id as well as the name, as the id is what identifies the player.
    if (s) m_preview.request(q(s->player), q(field("username")), q(s->category), q(s->name));
}

void PlayersBoard::markChangedScripts() {
    // The answer comes through a callback, and the model may have been filled again by then. The
    // script is therefore looked up by category and name instead of by a remembered row; if it is
    // no longer listed, nothing is marked.
    m_preview.findChanged(m_publicScripts.rows(), [this](const std::string& category,
                                                         const std::string& name) {
        const auto& rows = m_publicScripts.rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].category == category && rows[i].name == name)
                m_publicScripts.update(
                    int(i), [](PublicScript& s) { s.changedSinceRun = true; },
                    {PublicScriptsModel::ChangedSinceRun});
    });
}

void PlayersBoard::openLink(const QString& name) {
    // The name comes from the view and is used as a key into the profile's fields. The fixed set
    // keeps it to the link fields, so another field such as the userID cannot be opened as an
    // address.
    static const std::set<QString> kLinks{QStringLiteral("facebook"), QStringLiteral("twitter"),
                                          QStringLiteral("linkedin"), QStringLiteral("youtube"),
                                          QStringLiteral("vimeo")};
    if (!m_profileOpen || !kLinks.count(name) || !m_ports.links) return;
    // The temporary byte array lives until the end of this statement, which is long enough for
    // field() to use its characters. Keeping the pointer for a later line would leave it dangling.
    const std::string url = field(name.toUtf8().constData());
    if (!url.empty()) m_ports.links->openWebAddress(q(url));
}

void PlayersBoard::openDemoReel() {
    if (m_profileOpen && !field("video").empty() && m_ports.library)
        m_ports.library->openDemoReel(q(field("video")));
}

void PlayersBoard::duel() {
    // duelsAvailable() also tests that the port exists, so the call below needs no null check of
    // its own.
    if (!m_profileOpen || ownProfile() || !duelsAvailable()) return;
    m_ports.duels->openDuel(q(field("userID")), q(field("username")));
    closeProfile();  // the duel takes the screen; its end opens the profile again
}

// ---- The tabs' lists and deleting one's own account

void PlayersBoard::clear() {
    m_followingStream.reset();
    // Forgotten together with the stream, so that the next refreshFollowed() subscribes anew even
    // for the same player.
    m_followingOf.clear();
    m_leaderboard.setRows({});
    m_followed.setRows({});
    m_found.setRows({});
    ++m_searchRound;  // a search still on its way shows nothing
    m_foundText.clear();
    Q_EMIT foundChanged();
}

void PlayersBoard::deleteAccount(const QString& password) {
    if (!m_session->user()) return;
    // Captures the board by plain pointer, so it may be called only while the board exists. In the
    // completion below it runs inside postTo(), after the QPointer test.
    auto popup = [this](const QString& title, const QString& text) {
        if (m_ports.notices) m_ports.notices->showPopup(title, text);
    };
    if (password.isEmpty()) {
        popup(tr("Delete my account"),
              tr("Type your password to delete your account."));
        return;
    }
    // Put up only after the password has been found not empty, as the early return above would
    // otherwise leave the screen covered.
    setCovered(true);
    std::weak_ptr<Session> weak = m_session;
    m_auth.deleteAccount(password.toStdString(), [self = QPointer<PlayersBoard>(this), weak,
                                                  popup](Status s) {
        auto live = weak.lock();
        if (!live) return;
        postTo(live, self, [s, popup](PlayersBoard& b) {
            b.setCovered(false);
            if (!s.ok()) {
                // The status message carries the service's error code, which is compared as a
                // whole. Known codes get a plain sentence, and any other code is shown as it is,
                // so an unexpected refusal can still be told apart. In none of these cases is
                // anything cleared or signed out.
                const std::string code = s.message();
                const QString why =
                    code == "INVALID_LOGIN_CREDENTIALS" || code == "INVALID_PASSWORD"
                        ? tr("The password is not right; your account is unchanged.")
                    : code == "TOO_MANY_ATTEMPTS_TRY_LATER"
                        ? tr("Too many attempts. Try again later.")
                        : tr("Your account could not be deleted: %1").arg(q(code));
                popup(tr("Delete my account"), why);
                return;
            }
            Q_EMIT b.accountDeleted();
            // The lists and the follow stream are dropped before signing out, so the stream of the
            // deleted account is no longer open when its session ends.
            b.clear();
            if (b.m_ports.account) b.m_ports.account->signOut();
            popup(tr("Account deleted"),
                  tr("Your account, your scripts, your avatar and your inbox were "
                                 "deleted."));
        });
    });
}

}  // namespace quorin
