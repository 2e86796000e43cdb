// The jobs board's rows and the posting form's rule.
#include "src/community/jobrows.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quorin {

namespace jobs {

namespace {

// A posting's fields as the record names them, in the order the form lists them.
struct Field {
    const char* child;
    std::string Job::*member;
    const char* label;  // named in the form's message when a required field is empty
    bool required;
};
const Field kFields[] = {
    {"title", &Job::title, "the job title", true},
    {"company", &Job::company, "the company", true},
    {"rate", &Job::rate, "the rate", false},
    {"location", &Job::location, "the location", false},
    {"content", &Job::content, "the description", false},
    {"website", &Job::website, "the web address to apply at", true},
};

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

std::vector<Job> jobsOf(const std::vector<Snapshot>& node) {
    std::vector<Job> rows;
    rows.reserve(node.size());
    for (const Snapshot& record : node) {
        Job j;
        j.id = record.key();
        j.complete = true;
        for (const Field& f : kFields) {
            j.*f.member = record.child(f.child).text();
            if (!record.hasChild(f.child)) j.complete = false;
        }
        j.poster = record.child("poster").text();
        if (const Value& posted = record.child("posted").value(); posted.is_number())
            j.posted = posted.get<std::int64_t>();
        rows.push_back(std::move(j));
    }
    return rows;
}

std::vector<Job> newestFirst(std::vector<Job> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Job& a, const Job& b) {
        return a.posted != b.posted ? a.posted > b.posted : a.id > b.id;
    });
    return rows;
}

std::vector<Job> withOlderPage(std::vector<Job> shown, std::vector<Job> page) {
    std::set<std::string> keys;
    for (const Job& j : shown) keys.insert(j.id);
    for (Job& j : newestFirst(std::move(page)))
        if (keys.insert(j.id).second) shown.push_back(std::move(j));
    return shown;
}

std::vector<std::string> missingFields(const Job& posting) {
    std::vector<std::string> missing;
    for (const Field& f : kFields)
        if (f.required && blank(posting.*f.member)) missing.emplace_back(f.label);
    return missing;
}

std::optional<std::string> applyAddress(const std::string& typed) {
    const std::size_t begin = typed.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::nullopt;
    const std::string s = typed.substr(begin, typed.find_last_not_of(" \t\r\n") - begin + 1);
    // A scheme is letters, digits, "+", "-" and "." before the first ":", ahead of any "/".
    const std::size_t colon = s.find(':');
    const std::size_t slash = s.find('/');
    if (colon == std::string::npos || (slash != std::string::npos && slash < colon))
        return "https://" + s;
    std::string scheme = s.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if ((scheme == "http" || scheme == "https") && s.compare(colon, 3, "://") == 0) return s;
    // "studio.test:8080/jobs" is a host and a port, not a scheme; https either way.
    if (colon + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[colon + 1])))
        return "https://" + s;
    return std::nullopt;
}

}  // namespace jobs

}  // namespace quorin
