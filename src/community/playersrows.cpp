// The rows of the leaderboard and of the followed players.
#include "src/community/playersrows.h"

namespace quorin::players {

bool isListable(const Snapshot& record, bool leaderboard) {
    if (!record.exists() || !record.value().is_object()) return false;
    for (const char* f : {"username", "score", "scripts", "likes"})
        if (!record.hasChild(f)) return false;
    return !leaderboard || record.hasChild("clicks");
}

namespace {
PlayerRow rowOf(const std::string& uid, const Snapshot& record, std::string_view ownUid) {
    PlayerRow r;
    r.uid = uid;
    r.username = record.child("username").text();
    r.likes = record.child("likes").text();
    r.score = record.child("score").text();
    r.scripts = record.child("scripts").text();
    r.me = !ownUid.empty() && uid == ownUid;
    return r;
}
}  // namespace

std::vector<PlayerRow> leaderboardRows(const std::vector<Snapshot>& answer,
                                       std::string_view ownUid) {
    std::vector<PlayerRow> rows;
    rows.reserve(answer.size());
    for (auto it = answer.rbegin(); it != answer.rend(); ++it) {
        if (it->key().empty() || !isListable(*it, true)) continue;
        PlayerRow r = rowOf(it->key(), *it, ownUid);
        r.rank = int(rows.size()) + 1;
        r.avatarRow = r.rank <= kAvatarRows;
        rows.push_back(std::move(r));
    }
    return rows;
}

bool warriorRow(const std::string& uid, const Snapshot& record, std::string_view ownUid,
                PlayerRow& row) {
    if (uid.empty() || !isListable(record, false)) return false;
    row = rowOf(uid, record, ownUid);
    return true;
}

}  // namespace quorin::players
