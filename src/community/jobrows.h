#pragma once
// The jobs board's rows and the posting form's rule, without any screen: what the board shows
// of the shared jobs node, and which required fields a posting leaves empty. Plain C++;
// callable from any thread.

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
    bool complete = false;
};

// The board's rows from the jobs node's children, in key order (the order of posting).
std::vector<Job> jobsOf(const std::vector<Snapshot>& node);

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
