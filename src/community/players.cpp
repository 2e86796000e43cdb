// The players: the leaderboard and its avatars, profiles and their public scripts, following
// and likes, the followed players, and deleting one's own account.
#include "src/community/players.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMetaObject>

#include "client/counter.h"
#include "client/database.h"
#include "src/community/elements.h"
#include "src/core/elements.h"
#include "src/core/preferences.h"
#include "layout/paths.h"
#include "tree/path.h"

namespace quorin {

namespace el = community_elements;
namespace core_el = core_elements;
using players::PlayerRow;

Q_LOGGING_CATEGORY(lcPlayers, "quorin.players")

namespace {

// Converts UTF-8 text from the database and the shared state into the QString that the models, the
// panel properties and the popups take.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The roles of both player lists. playerRow builds its map with exactly these keys, and
// stepAvatars looks cells up by "uid", "avatarRow", "avatar" and "avatarShown", so a renamed role
// has to change in all three places.
const QStringList kPlayerRoles{"uid",  "username", "likes",     "score",       "scripts",
                               "rank", "me",       "avatarRow", "avatarShown", "avatar"};
// The roles of a profile's script list; the maps that buildProfile appends use the same eight
// keys.
const QStringList kScriptRoles{"player",       "category",      "name",  "description",
                               "publicClicks", "documentation", "video", "iconUrl"};

// Turns a row into the map a PlayersModel holds. Each row starts with no avatar and "avatarShown"
// false; stepAvatars fills both in later for the leaderboard, so rebuilding the rows hides the
// avatars until that step runs again.
QVariantMap playerRow(const PlayerRow& r) {
    return {{"uid", q(r.uid)},     {"username", q(r.username)}, {"likes", q(r.likes)},
            {"score", q(r.score)}, {"scripts", q(r.scripts)},   {"rank", r.rank},
            {"me", r.me},          {"avatarRow", r.avatarRow},  {"avatarShown", false},
            {"avatar", QString()}};
}

// The fields of a player's profile, read from their record; counters a record lacks show 0.
constexpr const char* kProfileTexts[] = {"username",    "facebook", "youtube", "vimeo",
                                         "twitter",     "linkedin", "title",   "company",
                                         "description", "video"};
// These names serve both as record keys and as keys of Profile::fields, so they must stay spelled
// as stored, "loses" included.
constexpr const char* kProfileCounters[] = {"score",   "likes", "followers", "clicks",
                                            "scripts", "wins",  "loses"};

// Logs a failed read and shows nothing on screen. Cancelled reads are passed over silently,
// because they report that the work was dropped and not that it went wrong.
void faulted(const Status& s) {
    if (!s.cancelled()) qCDebug(lcPlayers) << "faulted" << q(s.toString());
}

// Loads one record per followed id into the shared list of `round`; each arrival raises
// checkWarriors. An id whose record is gone (a deleted account) or incomplete is left out.
void loadWarriors(Database& db, const std::shared_ptr<Players::Shared>& shared,
                  std::vector<std::string> ids, std::string ownUid) {
    // Each load gets its own number. Answers still under way from an earlier load carry the old
    // one and are dropped on arrival, so two quick reloads cannot mix their rows.
    const std::uint64_t round = shared->withWarriors([&](Players::Shared::Warriors& w) {
        w.round += 1;
        // The ids are copied rather than moved, since the loop below still walks them. Their order
        // here is the order in which stepWarriors lists the rows.
        w.ids = ids;
        w.rows.clear();
        return w.round;
    });
    // The list is drawn once even when nobody is followed (or nobody is left).
    shared->checkWarriors.raise();
    for (const std::string& id : ids) {
        // The completion holds the shared state and not the feature, so a read that ends after the
        // feature is gone still writes to live memory.
        db.get(layout::user(id), [shared, round, id, ownUid](Result<Snapshot> r) {
            // One failed read costs only its own row; the other ids are still listed.
            if (!r.ok()) return faulted(r.status());
            PlayerRow row;
            if (!players::warriorRow(id, *r, ownUid, row)) return;
            // The round is checked in the same call that stores the row, so a newer load cannot
            // slip in between the check and the write.
            const bool current = shared->withWarriors([&](Players::Shared::Warriors& w) {
                if (w.round != round) return false;
                w.rows[id] = std::move(row);
                return true;
            });
            // The flag goes up after the row is stored, so the step that answers it finds the row.
            if (current) shared->checkWarriors.raise();
        });
    }
}

// Reads the ids followed by `ownUid`, which are the keys under "following", and hands them to
// loadWarriors. The completion uses `db` by reference, so the database has to outlive the read.
void loadFollowList(Database& db, const std::shared_ptr<Players::Shared>& shared,
                    const std::string& ownUid) {
    db.get(layout::userField(ownUid, "following"), [&db, shared, ownUid](Result<Snapshot> r) {
        // On failure neither the round nor the flag moves, so the list already on screen stays as
        // it was.
        if (!r.ok()) return faulted(r.status());
        std::vector<std::string> ids;
        for (const Snapshot& c : r->children()) ids.push_back(c.key());
        loadWarriors(db, shared, std::move(ids), ownUid);
    });
}

// The public scripts of `player` for the profile of `round`: per category, the scripts whose
// "public" is true.
void loadPublicScripts(Database& db, const std::shared_ptr<Players::Shared>& shared,
                       std::uint64_t round, const std::string& player) {
    db.get(layout::half(player, layout::Half::SmallData), [shared, round](Result<Snapshot> r) {
        if (!r.ok()) return faulted(r.status());
        std::vector<Players::Shared::PublicScript> scripts;
        for (const Snapshot& category : r->children()) {
            for (const Snapshot& script : category.children()) {
                // The test is against the text "True" with a capital T. A script without a
                // "public" child, or with other text there, is left out.
                if (script.child("public").text() != "True") continue;
                auto f = [&script](const char* name) { return script.child(name).text(); };
                // PublicScript is filled by position: category, name, description, publicClicks,
                // documentation, video, icon. Reordering its fields means reordering this list.
                scripts.push_back({category.key(), script.key(), f("description"),
                                   f("publicClicks"), f("documentation"), f("video"), f("icon")});
            }
        }
        // Scripts that arrive for an earlier profile are discarded, so they cannot appear under
        // the player opened since.
        shared->withProfile([&](Players::Shared::Profile& p) {
            if (p.round == round) p.scripts = std::move(scripts);
            return 0;
        });
    });
}

// Whether `ownUid` follows `player`, for the profile of `round`; the last read of the chain.
void loadFollowState(Database& db, const std::shared_ptr<Players::Shared>& shared,
                     std::uint64_t round, const std::string& ownUid, const std::string& player) {
    db.get(layout::userField(ownUid, "following"), [shared, round, player](Result<Snapshot> r) {
        // A cancelled read neither ends the profile nor raises the flag.
        if (r.status().cancelled()) return;
        const bool current = shared->withProfile([&](Players::Shared::Profile& p) {
            if (p.round != round) return false;
            // Without the follow state it is unknown which of the two buttons to show, so a failed
            // read ends the whole profile and stepEnableProfile reports the reason.
            if (!r.ok()) {
                p.ended = true;
                p.whyEnded = r.status().message();
            } else {
                // True means the follow button is the one to offer, that is, the player is not
                // among the followed ids yet.
                p.followingButton = !r->hasChild(player);
            }
            return true;
        });
        if (!r.ok()) faulted(r.status());
        // This raise is what moves a loaded profile on to stepEnableProfile. It is skipped for an
        // outdated round.
        if (current) shared->enableCurrentPlayerProfile.raise();
    });
}

}  // namespace

// The flags and data that completions touch live in m_shared, which each completion keeps alive by
// its own pointer. The two models belong to the feature itself and are changed from the steps and
// the interface calls, not from completions.
Players::Players(AppContext& ctx, Popups& popups)
    : m_ctx(ctx), m_popups(popups), m_leaderboard(kPlayerRoles), m_warriors(kPlayerRoles) {
    // The session watches the same five flags that registerSteps ties to steps.
    for (CheckFlag* f :
         {&m_shared->checkTopPlayers, &m_shared->checkTopPlayersAvatars, &m_shared->checkWarriors,
          &m_shared->enableCurrentPlayerProfile, &m_shared->checkCurrentPlayerProfile})
        ctx.session()->watch(*f);
}

// teardown empties m_profiles, so running it here after an earlier explicit teardown does nothing
// more.
Players::~Players() {
    teardown();
}

// Ties each flag to the step that answers it. Flags lead from one step to the next: 9 schedules
// the raise that 10 waits for, and 16 starts the avatar reads whose completions wake 12. The
// lambdas capture the feature, so the loop must not run them once it is destroyed.
void Players::registerSteps(RefreshLoop& loop) {
    loop.add(9, m_shared->enableCurrentPlayerProfile, [this] { return stepEnableProfile(); });
    loop.add(10, m_shared->checkCurrentPlayerProfile, [this] { return stepProfile(); });
    loop.add(12, m_shared->checkTopPlayersAvatars, [this] { return stepAvatars(); });
    loop.add(13, m_shared->checkWarriors, [this] { return stepWarriors(); });
    loop.add(16, m_shared->checkTopPlayers, [this] { return stepTopPlayers(); });
}

void Players::teardown() {
    // Panels that have already been destroyed left a null QPointer behind and are skipped.
    for (const QPointer<QQuickItem>& p : m_profiles)
        if (p) ScreenSystem::destroy(p);
    m_profiles.clear();
}

// Binds `model` to the view named `view` once the layout has it.
void Players::bindModel(const QString& view, PlayersModel& model) {
    // A view the layout does not have yet is no error. The loads and the steps both call this, so
    // the binding is made on a later pass.
    QQuickItem* v = m_ctx.screen().element(view);
    if (!v) return;
    // A view that already shows this model is left alone, so repeated calls do not bind it again.
    if (v->property("model").value<QObject*>() != &model)
        v->setProperty("model", QVariant::fromValue<QObject*>(&model));
}

// ---- The leaderboard

void Players::updateTopPlayers() {
    // With nobody signed in no query is sent and the rows on screen stay.
    const std::optional<User> u = currentUser();
    if (!u) return;
    bindModel(el::top10PlayerScrollView, m_leaderboard);
    // The order is ascending by score, so the last kLeaderboardSize entries are the highest
    // scores.
    Query top = Query::orderByChild("score").last(players::kLeaderboardSize);
    m_ctx.services()->database().query(
        layout::users(), top,
        [shared = m_shared, weak = std::weak_ptr<Session>(m_ctx.session())](Result<Snapshot> r) {
            // An answer that comes after the session has ended is dropped before it touches the
            // shared table.
            if (!weak.lock()) return;
            if (!r.ok()) return faulted(r.status());
            // The table is published before the flag goes up; the other way round, the step could
            // run and take the previous table.
            shared->topUsersDict.publish(tableOf(*r));
            shared->checkTopPlayers.raise();
        });
}

Status Players::stepTopPlayers() {  // 16
    // The flag is cleared before the data is read. A result that lands while the step is running
    // raises it again and gets a run of its own; clearing at the end would lose that raise. The
    // other steps keep the same order.
    m_shared->checkTopPlayers.clear();
    const std::optional<User> u = m_ctx.session()->user();
    const std::vector<PlayerRow> rows =
        players::leaderboardRows(*m_shared->topUsersDict.take(), u ? u->uid : std::string());
    QList<QVariantMap> list;
    list.reserve(qsizetype(rows.size()));
    for (const PlayerRow& r : rows) list.append(playerRow(r));
    bindModel(el::top10PlayerScrollView, m_leaderboard);
    m_leaderboard.setRows(std::move(list));
    // The new rows came in with their avatars hidden, so every rebuild of the list has to ask for
    // them again.
    updateTopPlayersAvatars();
    return Status::Ok();
}

// The avatars of the rows that show one (the first ten); they appear together once every read
// issued has ended or 9 have arrived, whichever comes first.
void Players::updateTopPlayersAvatars() {
    std::vector<std::string> uids;
    for (int i = 0; i < m_leaderboard.count(); ++i)
        if (m_leaderboard.value(i, "avatarRow").toBool())
            uids.push_back(m_leaderboard.value(i, "uid").toString().toStdString());
    const std::uint64_t round = m_shared->withAvatars([&](Shared::Avatars& a) {
        // Everything but the round starts afresh. With round 3 and ten rows to fill, this gives
        // round 4, ten reads issued and both counts at 0, and a late answer to round 3 then fails
        // the comparison below.
        a = Shared::Avatars{a.round + 1, int(uids.size()), 0, 0, {}};
        return a.round;
    });
    // With no reads issued there is nothing to wait for, and the flag stays down.
    if (uids.empty()) return;
    Database& db = m_ctx.services()->database();
    for (const std::string& uid : uids) {
        db.get(layout::avatar(uid), [shared = m_shared, round, uid](Result<Snapshot> r) {
            if (r.status().cancelled()) return;
            if (!r.ok()) faulted(r.status());
            const bool current = shared->withAvatars([&](Shared::Avatars& a) {
                if (a.round != round) return false;  // a read of an earlier rebuild
                // Failed reads and missing avatars count as ended without counting as arrived, so
                // a player without an avatar cannot hold back the others.
                a.ended += 1;
                if (r.ok() && r->exists()) {
                    a.arrived += 1;
                    // Stored by uid, because the reads may end in a different order from the rows.
                    a.texts[uid] = r->text();
                }
                return true;
            });
            if (current) shared->checkTopPlayersAvatars.raise();
        });
    }
}

Status Players::stepAvatars() {  // 12
    m_shared->checkTopPlayersAvatars.clear();
    // The texts are copied out in one call, so the model is updated from a consistent set while
    // further reads go on arriving.
    auto [ready, texts, arrived] = m_shared->withAvatars([](Shared::Avatars& a) {
        // Say ten reads are issued and the threshold is 9. With 8 arrived and 1 missing, 9 have
        // ended and the step waits; when the tenth ends, 10 >= 10 and the row avatars appear. With
        // 9 arrived they appear at once, and the tenth raises the flag again, which fills in its
        // row.
        const bool r = a.arrived >= players::kAvatarsToShow || a.ended >= a.issued;
        return std::tuple(r, a.texts, a.arrived);
    });
    qCDebug(lcPlayers) << "avatars arrived:" << arrived;
    if (!ready) return Status::Ok();  // the next arrival raises the flag again
    for (int i = 0; i < m_leaderboard.count(); ++i) {
        if (!m_leaderboard.value(i, "avatarRow").toBool()) continue;
        const auto it = texts.find(m_leaderboard.value(i, "uid").toString().toStdString());
        // A player without an avatar yet shows the default figure.
        m_leaderboard.setValue(i, "avatar", it == texts.end() ? QString() : q(it->second));
        m_leaderboard.setValue(i, "avatarShown", true);
    }
    return Status::Ok();
}

// Reads the signed-in user's own SmallData half, ordered by "clicks" and cut to the last ten
// entries, and publishes the table in topScriptsDict. No flag is raised here.
void Players::updateTopScripts() {
    const std::optional<User> u = currentUser();
    if (!u) return;
    m_ctx.services()->database().query(layout::half(u->uid, layout::Half::SmallData),
                                       Query::orderByChild("clicks").last(10),
                                       [shared = m_shared](Result<Snapshot> r) {
                                           if (!r.ok()) return faulted(r.status());
                                           shared->topScriptsDict.publish(tableOf(*r));
                                       });
}

// ---- Profiles

void Players::showCover(bool shown) {
    QQuickItem* cover = m_ctx.screen().element(el::LoadingPanel);
    if (!cover) return;
    // The caption is saved only when the cover goes from hidden to visible. A second call with
    // true, as stepEnableProfile makes after openPlayerProfile, would otherwise save the loading
    // text as the caption to restore.
    if (shown && !cover->isVisible()) {
        m_coverCaption = cover->property("caption").toString();
        cover->setProperty("caption", QStringLiteral("Loading the player…"));
    } else if (!shown && !m_coverCaption.isNull()) {
        cover->setProperty("caption", m_coverCaption);
        // A null string marks that nothing is saved, so hiding the cover twice does not overwrite
        // a caption set in between.
        m_coverCaption = QString();
    }
    cover->setVisible(shown);
}

void Players::searchByID() {
    const QString id = m_ctx.screen().text(el::PlayerProfileSearchText).trimmed();
    // Blank input stops here, before the cover goes up.
    if (id.isEmpty()) return;
    openPlayerProfile(id);
}

void Players::openPlayerProfile(const QString& playerID) {
    // The cover has to go up before the call below, which takes it down again when nobody is
    // signed in. In the reverse order it would stay up with no read running to lower it.
    showCover(true);
    updateCurrentPlayer(playerID);
}

// Starts the chain that loads a profile: the player's record, then the public scripts and the
// follow state. Either the chain ends early with a reason or the follow state arrives; both raise
// enableCurrentPlayerProfile, which stepEnableProfile answers.
void Players::updateCurrentPlayer(const QString& playerID) {
    const std::optional<User> u = currentUser();
    if (!u) {
        showCover(false);  // nobody signed in: nothing to open, and nothing left covered
        return;
    }
    const std::string player = playerID.toStdString();
    // Opening a player discards what was collected for the previous one and moves the round on, so
    // answers still under way for that player no longer match.
    const std::uint64_t round = m_shared->withProfile([&](Shared::Profile& p) {
        p = Shared::Profile{p.round + 1, player, {}, {}, true, false, {}};
        return p.round;
    });
    // An id that can be no key names no player: the chain ends here.
    if (Status s = validateKey(player); !s.ok()) {
        m_shared->withProfile([&](Shared::Profile& p) {
            p.ended = true;
            // stepEnableProfile compares with this exact word to choose the "no player has the id"
            // text; other reasons are shown as they are.
            p.whyEnded = "missing";
            return 0;
        });
        // Without this raise the step would not run and the cover would stay up.
        m_shared->enableCurrentPlayerProfile.raise();
        return;
    }
    Database& db = m_ctx.services()->database();
    auto shared = m_shared;
    // The avatar is read beside the chain: a failure here does not end the profile, which is then
    // built without one.
    db.get(layout::avatar(player), [shared, round](Result<Snapshot> r) {
        if (!r.ok()) return faulted(r.status());
        if (!r->exists()) return;  // no avatar yet: the default figure
        shared->withProfile([&](Shared::Profile& p) {
            if (p.round == round) p.fields["avatar"] = r->text();
            return 0;
        });
    });
    db.get(layout::user(player),
           [&db, shared, round, player, ownUid = u->uid,
            weak = std::weak_ptr<Session>(m_ctx.session())](Result<Snapshot> r) {
               auto s = weak.lock();
               // With the session gone or the read cancelled the chain stops silently. Otherwise
               // `s` keeps the session alive until this completion has issued the next reads.
               if (!s || r.status().cancelled()) return;
               // Ends the chain with a reason. The reason is written only while this round is
               // current, so a late failure for an earlier player does not mark the present one as
               // not found.
               auto end = [&](std::string why) {
                   shared->withProfile([&](Shared::Profile& p) {
                       if (p.round != round) return 0;
                       p.ended = true;
                       p.whyEnded = std::move(why);
                       return 0;
                   });
                   shared->enableCurrentPlayerProfile.raise();
               };
               if (!r.ok()) {
                   faulted(r.status());
                   return end(r.status().message());
               }
               // A record that is absent, is not an object or has no username counts as no player,
               // so the later steps can rely on a username being there.
               if (!r->exists() || !r->value().is_object() || !r->hasChild("username"))
                   return end("missing");
               // The fields are written in one call, so a step that copies the profile sees either
               // none of the record's fields or all of them.
               shared->withProfile([&](Shared::Profile& p) {
                   if (p.round != round) return 0;
                   for (const char* f : kProfileTexts) p.fields[f] = r->child(f).text();
                   for (const char* f : kProfileCounters)
                       p.fields[f] = r->hasChild(f) ? r->child(f).text() : "0";
                   // The record is stored under the id and the id is taken from there, not from a
                   // field inside it.
                   p.fields["userID"] = player;
                   return 0;
               });
               // The rest of the chain, from this thread: the public scripts, then the follow
               // state.
               loadPublicScripts(db, shared, round, player);
               // Issued last, and its completion raises the flag; the scripts read raises none.
               loadFollowState(db, shared, round, ownUid, player);
           });
}

// Refreshes the scripts and the follow state of the profile already open. It keeps the current
// round instead of starting a new one, so `playerID` has to be that round's player: the
// completions compare the round and not the id.
void Players::updateCurrentPlayerPublicScripts(const QString& playerID) {
    const std::uint64_t round = m_shared->withProfile([](Shared::Profile& p) { return p.round; });
    if (currentUser())
        loadPublicScripts(m_ctx.services()->database(), m_shared, round, playerID.toStdString());
    updateFollowing(playerID);
}

// Reads the follow state again into the current round. Its completion raises
// enableCurrentPlayerProfile, so the profile goes through steps 9 and 10 once more.
void Players::updateFollowing(const QString& playerID) {
    const std::optional<User> u = currentUser();
    if (!u) return;
    const std::uint64_t round = m_shared->withProfile([](Shared::Profile& p) { return p.round; });
    loadFollowState(m_ctx.services()->database(), m_shared, round, u->uid, playerID.toStdString());
}

Status Players::stepEnableProfile() {  // 9
    m_shared->enableCurrentPlayerProfile.clear();
    // The three values are taken together, so the reason and the id belong to the same round.
    auto [ended, why, player] = m_shared->withProfile(
        [](Shared::Profile& p) { return std::tuple(p.ended, p.whyEnded, p.player); });
    if (ended) {
        // The chain ended early: the cover comes down and the player is not shown.
        showCover(false);
        m_popups.ShowPopup(
            QStringLiteral("Player not found"),
            why == "missing" ? QStringLiteral("No player has the id \u201c%1\u201d.").arg(q(player))
                             : QStringLiteral("The player could not be loaded: %1").arg(q(why)));
        return Status::Ok();
    }
    showCover(true);
    // The method is named by a string, so renaming enableCheckCurrentPlayer means changing it here
    // as well.
    m_ctx.callLater("enableCheckCurrentPlayer", 500);
    return Status::Ok();
}

// The second half of step 9, run after its delay; the raise lets stepProfile build the panel.
void Players::enableCheckCurrentPlayer() {
    m_shared->checkCurrentPlayerProfile.raise();
}

// Reads from the profile last built. A field that is absent gives an empty string, which the link
// and video buttons take as nothing to offer.
QString Players::field(const char* name) const {
    const auto it = m_currentPlayer.find(name);
    return it == m_currentPlayer.end() ? QString() : q(it->second);
}

Status Players::stepProfile() {  // 10
    m_shared->checkCurrentPlayerProfile.clear();
    showCover(false);
    // The panel is built from a copy, so completions can go on writing to the shared profile
    // meanwhile.
    Shared::Profile p = m_shared->withProfile([](Shared::Profile& pr) { return pr; });
    // The profile may have changed since step 9 ran, for instance because another id was opened.
    // Without a username the record has not been read yet, and no panel is made.
    if (p.ended || !p.fields.count("username")) return Status::Ok();
    // The status is kept and returned after the tutorial has had its turn, so a build failure
    // still reaches the loop.
    Status built = buildProfile(p);
    showProfileTutorialOnce();
    return built;
}

// Makes a new panel for the profile, fills its texts, sets its buttons for the viewer, connects
// the taps and gives it a script list of its own. Missing labels are skipped, while the canvas,
// the four action buttons and the script list are required and yield an error status.
Status Players::buildProfile(const Shared::Profile& p) {
    ScreenSystem& screen = m_ctx.screen();
    QQuickItem* canvas = screen.element(core_el::MainCanvas);
    QVariantMap props{
        {QStringLiteral("controller"), QVariant::fromValue(m_ctx.facade())},
        {QStringLiteral("settings"), QVariant::fromValue(screen.object(core_el::Settings))}};
    QQuickItem* profile = canvas ? screen.create(el::PlayerProfilePanel, canvas, props) : nullptr;
    if (!profile) return Status::Internal("PlayerProfilePanel cannot be made");
    // Recorded before any of the later returns, so teardown also destroys a panel whose building
    // stopped halfway.
    m_profiles.append(profile);
    // This has to come before the texts are set, because field() reads from this map.
    m_currentPlayer = p.fields;
    m_currentPlayer["userID"] = p.player;
    auto part = [profile](const QString& name) { return ScreenSystem::child(profile, name); };
    auto setText = [&](const QString& name, const QString& text) {
        if (QQuickItem* e = part(name)) e->setProperty("text", text);
    };
    setText(el::PlayerProfileUsernameText, field("username"));
    setText(el::PlayerProfileTitleText, field("title"));
    setText(el::PlayerProfileFollowersText, field("followers"));
    setText(el::PlayerProfileScriptsText, field("scripts"));
    setText(el::PlayerProfileScoreText, field("score"));
    setText(el::PlayerProfileCompanyText, field("company"));
    setText(el::PlayerProfileDescriptionText, field("description"));
    setText(el::PlayerLikesText, field("likes") + QStringLiteral(" Likes"));
    setText(el::PlayerProfileIDLabel, field("userID"));
    setText(el::PlayerProfileWinsValue, field("wins"));
    setText(el::PlayerProfileLossesValue, field("loses"));
    // The four views of the avatar; a player without one shows the default figure.
    for (const QString& side : {el::Front, el::Left, el::Back, el::Right})
        if (QQuickItem* view = part(side)) view->setProperty("appearance", field("avatar"));

    QQuickItem* heart = part(el::HeartButton);
    QQuickItem* duel = part(el::DuelButton);
    QQuickItem* follow = part(el::FollowButton);
    QQuickItem* unfollow = part(el::UnfollowButton);
    // These four are used below without further checks, so a layout lacking one stops here.
    if (!heart || !duel || !follow || !unfollow)
        return Status::InvalidArgument("PlayerProfilePanel lacks one of its buttons");
    heart->setEnabled(true);
    duel->setEnabled(true);
    // Exactly one of the two buttons is visible: follow for a player not followed yet, unfollow
    // otherwise.
    follow->setVisible(p.followingButton);
    follow->setEnabled(p.followingButton);
    unfollow->setVisible(!p.followingButton);
    unfollow->setEnabled(true);
    const std::optional<User> me = m_ctx.session()->user();
    if (me && me->uid == p.player) {
        // One's own profile: no heart, nobody to follow or to fight.
        heart->setVisible(false);
        heart->setEnabled(false);
        follow->setEnabled(false);
        duel->setEnabled(false);
    }
    // The duel is offered once the app has one.
    const bool duels = m_ctx.facade()->metaObject()->indexOfMethod(
                           "openDuelPanel(QString,QString,QString,QString,QString,QString,"
                           "QObject*)") >= 0;
    // indexOfMethod returns -1 when the facade has no method of this exact signature. Its six
    // strings and one object have to match the arguments passed in the duel handler below, in type
    // and order.
    duel->setVisible(duels);

    // The handlers hold guarded pointers, which turn null once the items are destroyed.
    QPointer<QQuickItem> f(follow), uf(unfollow), h(heart), inst(profile);
    // The id is looked up when the button is tapped and not when the handler is connected.
    ScreenSystem::onClicked(unfollow, [this, f, uf] { removeWarrior(field("userID"), f, uf); });
    ScreenSystem::onClicked(
        follow, [this, f, uf] { addWarrior(field("userID"), field("username"), f, uf); });
    ScreenSystem::onClicked(heart, [this, h] { increaseLikeNumber(field("userID"), h); });
    ScreenSystem::onClicked(duel, [this, inst] {
        m_ctx.call("openDuelPanel", Q_ARG(QString, field("userID")),
                   Q_ARG(QString, field("username")), Q_ARG(QString, field("score")),
                   Q_ARG(QString, field("scripts")), Q_ARG(QString, field("likes")),
                   Q_ARG(QString, field("followers")), Q_ARG(QObject*, inst.data()));
    });
    // Pairs each link button with the profile field holding its address. A button is shown and
    // connected only when its field has text, so a player with just a "youtube" entry gets that
    // one button.
    const std::pair<const QString*, const char*> links[] = {
        {&el::PlayerProfileFacebookButton, "facebook"},
        {&el::PlayerProfileTwitterButton, "twitter"},
        {&el::PlayerProfileLinkedinButton, "linkedin"},
        {&el::PlayerProfileYoutubeButton, "youtube"},
        {&el::PlayerProfileVimeoButton, "vimeo"}};
    for (const auto& [button, name] : links) {
        QQuickItem* b = part(*button);
        if (!b) continue;
        const bool has = !field(name).isEmpty();
        b->setVisible(has);
        if (has)
            ScreenSystem::onClicked(b,
                                    [this, name = name] { m_popups.openWebBrowser(field(name)); });
    }
    if (QQuickItem* reel = part(el::PlayerProfileDemoReelButton)) {
        reel->setVisible(!field("video").isEmpty());
        if (!field("video").isEmpty())
            ScreenSystem::onClicked(reel, [this] {
                m_ctx.call("openProfileDemoReelPanel", Q_ARG(QString, field("video")));
            });
    }
    ScreenSystem::fill(profile);
    profile->setZ(600);  // over the settings screen, under the cover and the popups
    if (QQuickItem* close = part(el::PlayerProfileCloseButton))
        ScreenSystem::onClicked(close, [this, inst] { closePlayerProfile(inst); });
    profile->setVisible(true);
    // The settings screen is hidden while a profile is open; closePlayerProfile brings it back.
    screen.hide(core_el::SettingsPanel);

    // The public scripts, a model of the profile's own.
    auto* scripts = new PlayersModel(kScriptRoles, profile);
    QList<QVariantMap> rows;
    // An icon is stored as base64 text and becomes a data URL: "abc" gives
    // "data:image/png;base64,abc". An empty icon gives an empty URL, so the prefix does not stand
    // there alone.
    for (const Shared::PublicScript& s : p.scripts)
        rows.append(
            {{"player", q(p.player)},
             {"category", q(s.category)},
             {"name", q(s.name)},
             {"description", q(s.description)},
             {"publicClicks", q(s.publicClicks)},
             {"documentation", q(s.documentation)},
             {"video", q(s.video)},
             {"iconUrl",
              s.icon.empty() ? QString() : QStringLiteral("data:image/png;base64,") + q(s.icon)}});
    scripts->setRows(std::move(rows));
    QQuickItem* list = part(el::PlayerProfileScriptContent);
    if (!list) return Status::InvalidArgument("PlayerProfilePanel lacks its script list");
    list->setProperty("model", QVariant::fromValue<QObject*>(scripts));
    return Status::Ok();
}

// Shows the tutorial over the first profile opened. The preference is 0 until it has been shown
// and 1 afterwards.
void Players::showProfileTutorialOnce() {
    Preferences& prefs = m_ctx.services()->preferences();
    if (prefs.getInt(PrefKey::ProfileTutorial) != 0) return;
    ScreenSystem& screen = m_ctx.screen();
    QQuickItem* canvas = screen.element(core_el::MainCanvas);
    QQuickItem* overlay = canvas ? screen.create(el::ProfileTutorialPanel, canvas) : nullptr;
    // Returning before the preference is written means a failed attempt is tried again with the
    // next profile.
    if (!overlay) {
        qCDebug(lcPlayers) << "the profile tutorial cannot be shown";
        return;
    }
    ScreenSystem::fill(overlay);
    // Above the profile, which sits at 600.
    overlay->setZ(700);
    QPointer<QQuickItem> guard(overlay);
    ScreenSystem::onClicked(ScreenSystem::child(overlay, core_el::NextTutButton), [guard] {
        if (guard) ScreenSystem::destroy(guard);
    });
    // Set as soon as the overlay is up, not when it is dismissed, so leaving the app with the
    // tutorial open counts as seen.
    prefs.setInt(PrefKey::ProfileTutorial, 1);
    prefs.save();
}

// Destroys the panel it is given. The entry in m_profiles is a QPointer, which becomes null with
// the panel, so teardown passes over it.
void Players::closePlayerProfile(QObject* profile) {
    ScreenSystem::destroy(profile);
    m_ctx.screen().show(core_el::SettingsPanel);
}

// Collects a player's fields into the shared current-user record with two independent reads, one
// for the avatar and one for the profile.
void Players::updateUserProfile(const QString& playerID) {
    if (!currentUser()) return;
    // Emptied first, so fields of the previous contents do not linger while the reads are under
    // way.
    m_shared->resetCurrentUser();
    Database& db = m_ctx.services()->database();
    const std::string id = playerID.toStdString();
    db.get(layout::avatar(id), [shared = m_shared](Result<Snapshot> r) {
        if (!r.ok()) return faulted(r.status());
        shared->setCurrentUserField("avatar", r->text());
    });
    db.get(layout::user(id), [shared = m_shared, id](Result<Snapshot> r) {
        if (!r.ok()) return faulted(r.status());
        for (const char* f : {"username", "score", "scripts", "clicks", "facebook", "twitter",
                              "youtube", "linkedin", "vimeo", "company", "title", "description",
                              "video", "likes", "followers"})
            shared->setCurrentUserField(f, r->child(f).text());
        shared->setCurrentUserField("userID", id);
        // Raised after the record's fields are stored; the avatar read raises no flag of its own.
        shared->updateSettingsCheck.raise();
    });
}

// ---- Following and likes

void Players::getWarriors() {
    // Binds the list's view and starts the load. The rows reach the model later, through
    // stepWarriors.
    const std::optional<User> u = currentUser();
    if (!u) return;
    bindModel(el::WarriorScrollView, m_warriors);
    loadFollowList(m_ctx.services()->database(), m_shared, u->uid);
}

void Players::getWarriorsInfo(const QStringList& warriorList) {
    const std::optional<User> u = currentUser();
    std::vector<std::string> ids;
    for (const QString& id : warriorList) ids.push_back(id.toStdString());
    // The ids are loaded as given, without reading the follow list. Nobody needs to be signed in
    // for it; the own uid is then passed as an empty string.
    loadWarriors(m_ctx.services()->database(), m_shared, std::move(ids), u ? u->uid : "");
}

Status Players::stepWarriors() {  // 13
    m_shared->checkWarriors.clear();
    qCDebug(lcPlayers) << "Checking warriors";
    // The whole list is rebuilt at each arrival, in the order of the ids and not of the answers.
    // For ids a, b, c with b still missing, a ranks 1 and c ranks 2; when b arrives, it takes 2
    // and c moves to 3.
    QList<QVariantMap> list;
    m_shared->withWarriors([&](Shared::Warriors& w) {
        for (const std::string& id : w.ids)
            if (auto it = w.rows.find(id); it != w.rows.end()) {
                // Ranked on a copy, since the rank depends on which rows are present in this pass.
                PlayerRow r = it->second;
                r.rank = int(list.size()) + 1;
                list.append(playerRow(r));
            }
        return 0;
    });
    bindModel(el::WarriorScrollView, m_warriors);
    m_warriors.setRows(std::move(list));
    return Status::Ok();
}

// Follows (`playerName` given) or unfollows `playerID`: the follow list's entry and the
// player's follower counter change in one write, so the counter moves only with the list.
// The counter never goes below 0, and a counter that is missing or no number (or a write the
// rules refuse, say a second follow) leaves the entry to change alone. The social list is
// loaded again afterwards.
void Players::followWrite(const std::string& playerID, const QString* playerName) {
    const std::optional<User> u = currentUser();
    // Following oneself, or an id that cannot be a key, is dropped before any path is built from
    // it.
    if (!u || playerID == u->uid || !validateKey(playerID).ok()) return;
    Database& db = m_ctx.services()->database();
    const std::string me = u->uid;
    const int step = playerName ? 1 : -1;
    // The entry holds the player's name when following; when unfollowing it is an empty Value,
    // which removes it.
    const Value entry = playerName ? Value(playerName->toStdString()) : Value();
    // The counter is read first because its new value is derived from the present one.
    db.get(layout::userField(playerID, "followers"), [&db, shared = m_shared, me, playerID, step,
                                                      entry](Result<Snapshot> r) {
        if (r.status().cancelled()) return;
        UpdateMap alone{{layout::key(layout::following(me, playerID)), entry}};
        UpdateMap both = alone;
        // If the counter could not be read, `both` stays equal to `alone` and the follow entry is
        // still written.
        if (r.ok()) {
            const auto n = r->exists() ? parseInt32(r->text()) : std::nullopt;
            // Following is let through at 0, while unfollowing needs at least 1: at 1 the counter
            // can go down to 0, at 0 it is left out of the write.
            if (n && (step > 0 || *n > 0))
                if (auto w = counterWrite(*r, step))
                    both.emplace_back(layout::key(layout::userField(playerID, "followers")), *w);
        }
        auto reload = [&db, shared, me] { loadFollowList(db, shared, me); };
        db.update(both, [&db, alone, tied = both.size() > 1, reload](Status s) {
            // The second attempt is made only when the counter was part of the refused write. An
            // entry that failed by itself would fail the same way again, so the list is just
            // reloaded.
            if (s.ok() || !tied || s.cancelled()) return reload();
            // Reloaded whatever the outcome, so the list shows what the database holds.
            db.update(alone, [reload](Status) { reload(); });
        });
    });
}

namespace {

// The follow and unfollow buttons of a row as they stand while the player is followed, or not.
void showFollowing(QObject* followButton, QObject* unfollowButton, bool following) {
    for (auto [button, shown] :
         {std::pair{followButton, !following}, std::pair{unfollowButton, following}}) {
        // Either button may be null, for instance when its panel was destroyed before the tap was
        // handled.
        if (!button) continue;
        button->setProperty("visible", shown);
        button->setProperty("enabled", shown);
    }
}

}  // namespace

void Players::addWarrior(const QString& playerID, const QString& playerName, QObject* followButton,
                         QObject* unfollowButton) {
    // The buttons switch at once, without waiting for the write to be answered.
    showFollowing(followButton, unfollowButton, true);
    // The name is passed by pointer, and followWrite copies it before returning, so it need not
    // outlive this call. A null pointer there means unfollow.
    followWrite(playerID.toStdString(), &playerName);
}

void Players::removeWarrior(const QString& playerID, QObject* followButton,
                            QObject* unfollowButton) {
    followWrite(playerID.toStdString(), nullptr);
    showFollowing(followButton, unfollowButton, false);
}

void Players::increaseLikeNumber(const QString& playerID, QObject* instance) {
    // Disabled before the checks, so a second tap on the same heart does not send another like.
    if (instance) instance->setProperty("enabled", false);
    const std::optional<User> u = currentUser();
    const std::string player = playerID.toStdString();
    // Nobody likes themself; the server's rules refuse it too.
    if (!u || player == u->uid || !validateKey(player).ok()) return;
    // One like adds 1 to the player's likes and 3 to the score: 4 likes and a score of 20 become 5
    // and 23.
    incrementCounters(m_ctx.services()->database(), {{layout::userField(player, "likes"), 1},
                                                     {layout::userField(player, "score"), 3}});
}

// ---- The tabs' lists and deleting one's own account

void Players::cleanSlots() {
    // Empties the two models on screen; the data held in the shared state is left as it is.
    m_leaderboard.setRows({});
    m_warriors.setRows({});
}

void Players::deleteAccount(const QString& password) {
    Auth* auth = m_ctx.auth();
    if (!auth || !currentUser()) return;
    // An empty password is answered here, without sending a request or raising the cover.
    if (password.isEmpty()) {
        m_popups.ShowPopup(QStringLiteral("Delete my account"),
                           QStringLiteral("Type your password to delete your account."));
        return;
    }
    std::weak_ptr<Session> weak = m_ctx.session();
    showCover(true);
    auth->deleteAccount(password.toStdString(), [this, weak](Status s) {
        auto session = weak.lock();
        if (!session) return;
        // The completion does not touch the screen itself. The work is handed to the session's
        // link, and with the session gone nothing is posted.
        session->link.post([this, s] {
            // Lowered before the outcome is examined, so neither success nor failure leaves the
            // screen covered.
            showCover(false);
            if (!s.ok()) {
                // The failure's message is compared as a code. Two codes mean a wrong password and
                // one means too many attempts; any other is shown as it came.
                const std::string code = s.message();
                const QString why =
                    code == "INVALID_LOGIN_CREDENTIALS" || code == "INVALID_PASSWORD"
                        ? QStringLiteral("The password is not right; your account is unchanged.")
                    : code == "TOO_MANY_ATTEMPTS_TRY_LATER"
                        ? QStringLiteral("Too many attempts. Try again later.")
                        : QStringLiteral("Your account could not be deleted: %1").arg(q(code));
                m_popups.ShowPopup(QStringLiteral("Delete my account"), why);
                return;
            }
            if (QQuickItem* panel = m_ctx.screen().element(el::ProfileDeleteAccountPanel))
                panel->setVisible(false);
            // The lists are emptied before the logout, so rows of the deleted account do not stay
            // on screen behind it.
            cleanSlots();
            m_ctx.call("Logout_Click");
            m_popups.ShowPopup(QStringLiteral("Account deleted"),
                               QStringLiteral("Your account, your scripts, your avatar and your "
                                              "inbox were deleted."));
        });
    });
}

}  // namespace quorin
