// The inbox's rows and rules.
#include "src/community/inboxrows.h"

#include <algorithm>
#include <string_view>

#include "tree/path.h"
#include "tree/pushid.h"

namespace quorin {

namespace inbox {

namespace {
// The fields a row hands to the panel; a record without one of them does not open it.
constexpr const char* kPanelFields[] = {"subject",
                                        "content",
                                        "from",
                                        "date",
                                        "featuredText",
                                        "featuredWarrior",
                                        "featuredWebsite",
                                        "featuredWarriorName"};
}  // namespace

std::vector<Message> messagesOf(const std::vector<Snapshot>& answer) {
    std::vector<Message> rows;
    rows.reserve(answer.size());
    for (const Snapshot& m : answer) {
        auto t = [&m](const char* f) { return m.child(f).text(); };
        Message r{m.key(),
                  t("subject"),
                  t("content"),
                  t("from"),
                  t("date"),
                  t("featuredText"),
                  t("featuredWarrior"),
                  t("featuredWebsite"),
                  t("featuredWarriorName"),
                  t("newTool"),
                  t("read") != "False",
                  true};
        for (const char* f : kPanelFields)
            if (!m.hasChild(f)) r.complete = false;
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Message& a, const Message& b) {
        if (a.read != b.read) return !a.read;
        const auto ta = pushKeyTime(a.id), tb = pushKeyTime(b.id);
        if (ta.has_value() != tb.has_value()) return ta.has_value();
        return ta && *ta > *tb;
    });
    return rows;
}

int unreadOf(const std::vector<Snapshot>& counted) {
    int unread = 0;
    for (const Snapshot& m : counted)
        if (m.child("read").text() == "False") ++unread;
    return unread;
}

bool bringsMessage(const ChangeEvent& e) {
    if (e.kind != ChangeEvent::Kind::Put && e.kind != ChangeEvent::Kind::Patch) return false;
    // Each written value with its path below the inbox, as message key and field.
    auto brings = [](std::string_view path, const Value& v) {
        const Path at = Path::parse(path);
        const std::vector<std::string>& parts = at.keys();
        if (parts.size() == 1) return v.is_object() && v.contains("subject");
        return parts.size() == 2 && parts[1] == "subject" && !v.is_null();
    };
    if (e.kind == ChangeEvent::Kind::Put) {
        if (e.path == "/" && e.data.is_object()) {
            for (const auto& [key, v] : e.data.items())
                if (brings(key, v)) return true;
            return false;
        }
        return brings(e.path, e.data);
    }
    if (!e.data.is_object()) return false;
    for (const auto& [key, v] : e.data.items())
        if (brings(e.path + "/" + key, v)) return true;
    return false;
}

Featured featuredOf(const std::string& featuredText) {
    if (featuredText == "Featured warrior:") return Featured::Player;
    if (featuredText == "View more:") return Featured::Website;
    if (featuredText == "New tool:") return Featured::Tool;
    return Featured::None;
}

}  // namespace inbox

}  // namespace quorin
