#pragma once
// The jobs board's rows and the posting form's rule, without any screen: what the board shows
// of the shared jobs node, and which required fields a posting leaves empty. Plain C++;
// callable from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tree/snapshot.h"

namespace quorin {

namespace jobs {

// One posting as the board shows it. `complete` says whether the record has every field a
// posting's panel shows; a row without one does not open.
struct Job {
    std::string id, title, company, location, rate, content, website;
    std::string poster;       // the uid of who posted it; empty on older records
    std::int64_t posted = 0;  // the server's time of the posting (ms), 0 when unknown
    bool complete = false;
};

// The board's rows from the jobs node's children, in the order given.
std::vector<Job> jobsOf(const std::vector<Snapshot>& node);

// The rows as the board shows them: newest first (by `posted`, then by key, which grows with
// the time of posting).
std::vector<Job> newestFirst(std::vector<Job> rows);

// `shown` with the rows of an older page after it, newest first; a row whose key is already
// shown (the page starts at the oldest time shown) is skipped.
std::vector<Job> withOlderPage(std::vector<Job> shown, std::vector<Job> page);

// The required fields a posting leaves empty (blank counts as empty), named as the form's
// message names them: a posting without a title, a company or an address to apply at would
// be a row nobody can use. Rate, location and description may stay empty.
std::vector<std::string> missingFields(const Job& posting);

// The address a posting applies at as it is stored: http and https addresses as typed, an
// address without a scheme ("studio.test/jobs") as https; nullopt for any other scheme
// (file:, javascript:, ...), which the board never stores.
std::optional<std::string> applyAddress(const std::string& typed);

}  // namespace jobs

}  // namespace quorin
