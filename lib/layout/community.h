#pragma once
// The community's writes and reads that the server's rules hold to a shape: a like with its
// record of who liked whom, a job posting with its poster and time, the board's pages, and
// the name players are found by.
// Pure functions, callable from any thread; ids are checked by the callers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tree/query.h"
#include "tree/value.h"

namespace quorin {

// What goes with a like's counters (the liked player's likes + 1 and score + 3) in the same
// update: "/likes/<liker>/<liked>/" = true. The rules take a like only with it, and only once
// per pair.
UpdateMap likeRecord(const std::string& liker, const std::string& liked);

// A job as the posting form gives it.
struct JobFields {
    std::string title, company, rate, location, content, website;
};
// A new job under the push key `key`: the six fields as typed, `poster` (the writer's uid)
// and `posted` (the server's time of the write).
UpdateMap jobPostUpdate(const std::string& key, const std::string& poster, const JobFields& f);

// A page of the board, newest last (as ordered reads answer): the `n` latest jobs by `posted`;
// with `upTo`, the latest posted at or before it (the next page on scroll starts at the
// oldest `posted` shown, whose jobs come again and are told apart by key).
inline constexpr int kJobsPage = 50;
Query jobsPage(int n = kJobsPage, std::optional<std::int64_t> upTo = std::nullopt);

// Players are found by name through a lower-cased copy of the username in their record,
// "usernameLower", which the server indexes. Lowered as the rules' toLowerCase() lowers (ASCII
// letters; other characters stay as typed), so that the rules can hold the copy to the name.
inline constexpr const char* kUsernameLowerField = "usernameLower";
std::string usernameLower(std::string_view username);
// The user record's "username" and its lower-cased copy, which are written together; `base`
// is the record's key ("/users/<uid>/").
void appendUsername(UpdateMap& m, const std::string& base, std::string_view username);
// The players whose name begins with `prefix` (any case of ASCII letters), in name order, at
// most `n`; an empty prefix finds nobody (the caller does not ask).
inline constexpr int kPlayersFound = 20;
Query playersNamed(std::string_view prefix, int n = kPlayersFound);

}  // namespace quorin
