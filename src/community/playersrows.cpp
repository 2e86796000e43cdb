// The rows of the leaderboard and of the followed players.
#include "src/community/playersrows.h"

namespace quorin::players {

// A record must be an object that has all four fields; the leaderboard also demands "clicks". Only
// presence is tested here, not what the fields hold.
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
    // Without an own id no row is marked as the player's own.
    r.me = !ownUid.empty() && uid == ownUid;
    return r;
}
}  // namespace

std::vector<PlayerRow> leaderboardRows(const std::vector<Snapshot>& answer,
                                       std::string_view ownUid) {
    std::vector<PlayerRow> rows;
    rows.reserve(answer.size());
    // Walks the answer backwards, so its last record becomes rank 1; the best-first order relies
    // on an answer sorted by ascending score.
    for (auto it = answer.rbegin(); it != answer.rend(); ++it) {
        if (it->key().empty() || !isListable(*it, true)) continue;
        PlayerRow r = rowOf(it->key(), *it, ownUid);
        // Ranks count the rows kept, not the records read: if the middle one of three records is
        // skipped, the other two get ranks 1 and 2, with no gap.
        r.rank = int(rows.size()) + 1;
        r.avatarRow = r.rank <= kAvatarRows;
        rows.push_back(std::move(r));
    }
    return rows;
}

// Keeps the answer's order and, unlike the leaderboard, sets neither a rank nor an avatar row.
std::vector<PlayerRow> foundRows(const std::vector<Snapshot>& answer, std::string_view ownUid) {
    std::vector<PlayerRow> rows;
    for (const Snapshot& record : answer)
        if (!record.key().empty() && isListable(record, false))
            rows.push_back(rowOf(record.key(), record, ownUid));
    return rows;
}

// On false, `row` is left as the caller passed it.
bool warriorRow(const std::string& uid, const Snapshot& record, std::string_view ownUid,
                PlayerRow& row) {
    if (uid.empty() || !isListable(record, false)) return false;
    row = rowOf(uid, record, ownUid);
    return true;
}

std::vector<PublicScript> publicScriptsOf(const std::string& player, const Snapshot& smallHalf) {
    std::vector<PublicScript> scripts;
    for (const Snapshot& category : smallHalf.children()) {
        for (const Snapshot& script : category.children()) {
            // The flag is compared as text and exactly: "true" or "1" would leave the script out.
            if (script.child("public").text() != "True") continue;
            auto f = [&script](const char* name) { return script.child(name).text(); };
            scripts.push_back({player, category.key(), script.key(), f("description"),
                               f("publicClicks"), f("documentation"), f("video"), f("icon")});
        }
    }
    return scripts;
}

std::vector<std::pair<std::string, std::string>> profileFieldsOf(const Snapshot& record) {
    constexpr const char* kTexts[] = {"username", "facebook", "youtube", "vimeo",       "twitter",
                                      "linkedin", "title",    "company", "description", "video"};
    constexpr const char* kCounters[] = {"score",   "likes", "followers", "clicks",
                                         "scripts", "wins",  "loses"};
    std::vector<std::pair<std::string, std::string>> fields;
    // An empty list means there is no usable profile; otherwise the result has 17 pairs, the 10
    // texts before the 7 counters.
    if (!record.exists() || !record.value().is_object() || !record.hasChild("username"))
        return fields;
    for (const char* f : kTexts) fields.emplace_back(f, record.child(f).text());
    for (const char* f : kCounters)
        fields.emplace_back(f, record.hasChild(f) ? record.child(f).text() : "0");
    return fields;
}

}  // namespace quorin::players
