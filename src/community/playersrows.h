#pragma once
// The rows of the players' lists built from what the database answered, without any screen:
// the leaderboard (the query's records, lowest score first, shown best first with ranks) and
// the followed players (one record per followed id). Plain C++; callable from any thread.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tree/snapshot.h"

namespace quorin::players {

// How many players the leaderboard lists, and how many of its first rows carry an avatar.
inline constexpr int kLeaderboardSize = 50;
inline constexpr int kAvatarRows = 10;
// The avatars appear once this many avatar reads have arrived, or every read issued has ended.
inline constexpr int kAvatarsToShow = 9;

// One player as a list shows them: the text forms of the record's fields.
struct PlayerRow {
    std::string uid;
    std::string username;
    std::string likes;
    std::string score;
    std::string scripts;
    int rank = 0;            // 1-based place in the list
    bool me = false;         // the signed-in player
    bool avatarRow = false;  // one of the first kAvatarRows rows of the leaderboard
    bool avatarShown = false;
    std::string avatar;  // the avatar's appearance text; empty: the default figure
};

// One public script of a player, as their profile lists it.
struct PublicScript {
    std::string player, category, name, description, publicClicks, documentation, video, icon;
};

// The public scripts in a player's small half (per category, the scripts whose "public" is
// true).
std::vector<PublicScript> publicScriptsOf(const std::string& player, const Snapshot& smallHalf);

// The fields a profile shows, read from a player's record; counters the record lacks read 0.
// Empty when the record names no player (missing, or no username).
std::vector<std::pair<std::string, std::string>> profileFieldsOf(const Snapshot& record);

// Whether a user record holds what a list row shows ("username", "score", "scripts",
// "likes"; the leaderboard also "clicks"). A record without them names no usable player.
bool isListable(const Snapshot& record, bool leaderboard);

// The leaderboard from the answer of the top-score query (children in the order returned,
// lowest score first): best first, so players with equal scores come in the reverse of the
// returned order; a child that is no complete user record is left out and takes no rank.
std::vector<PlayerRow> leaderboardRows(const std::vector<Snapshot>& answer,
                                       std::string_view ownUid);

// The players a name search found, in the order the query answered (by name); a child that
// is no complete user record is left out.
std::vector<PlayerRow> foundRows(const std::vector<Snapshot>& answer, std::string_view ownUid);

// One followed player's row from their record, or nothing when the id names no player now.
bool warriorRow(const std::string& uid, const Snapshot& record, std::string_view ownUid,
                PlayerRow& row);

}  // namespace quorin::players
