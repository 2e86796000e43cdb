/*
 * Builds update maps and queries for likes, job postings and player search; it sends nothing
 * itself. Name search depends on usernameLower being applied on both sides: appendUsername stores
 * the lowered copy and playersNamed lowers the prefix it looks for.
 */
#include "layout/community.h"

#include "layout/paths.h"
#include "layout/records.h"

namespace quorin {

UpdateMap likeRecord(const std::string& liker, const std::string& liked) {
    return {{layout::key(layout::like(liker, liked)), true}};
}

UpdateMap jobPostUpdate(const std::string& key, const std::string& poster, const JobFields& f) {
    UpdateMap m;
    const std::string base = layout::key(layout::job(key));
    appendField(m, base, "title", f.title);
    appendField(m, base, "company", f.company);
    appendField(m, base, "rate", f.rate);
    appendField(m, base, "location", f.location);
    appendField(m, base, "content", f.content);
    appendField(m, base, "website", f.website);
    appendField(m, base, "poster", poster);
    // The time is left to the server, and jobsPage orders by this field.
    appendField(m, base, "posted", serverTimestamp());
    return m;
}

Query jobsPage(int n, std::optional<std::int64_t> upTo) {
    Query q = Query::orderByChild("posted").last(n);
    if (upTo) q.endAt = Value(*upTo);
    return q;
}

std::string usernameLower(std::string_view username) {
    std::string out(username);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void appendUsername(UpdateMap& m, const std::string& base, std::string_view username) {
    appendField(m, base, "username", std::string(username));
    appendField(m, base, kUsernameLowerField, usernameLower(username));
}

Query playersNamed(std::string_view prefix, int n) {
    Query q = Query::orderByChild(kUsernameLowerField).first(n);
    const std::string lowered = usernameLower(prefix);
    // For "Ann" the range starts at "ann" itself, so it takes in "ann" and "anna" but not "ao".
    q.startAt = Value(lowered);
    // Strings are ordered by their UTF-8 bytes: U+10FFFF after the prefix is past every name
    // that begins with it.
    q.endAt = Value(lowered + "\xF4\x8F\xBF\xBF");
    return q;
}

}  // namespace quorin
