#pragma once
// The community's writes and reads that the server's rules hold to a shape: a like with its
// record of who liked whom, a job posting with its poster and time, and the board's pages.
// Pure functions, callable from any thread; ids are checked by the callers.

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace quorin
