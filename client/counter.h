#pragma once
// The one rule every counter of the app follows. A counter is read once: a missing node stays
// missing and a value whose text form is not a 32-bit integer stays as it is (nothing is
// written in both cases). A number is then raised with the dialect's atomic increment, so two
// devices counting at once never lose a step. A count stored as decimal text (the script
// count after a recount) is written back as its parsed value plus the step, as a number,
// because an increment of a text would start it again from the step.
//
// Callable from any thread; `done` runs once, off the calling thread, from the completions of
// the Database.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/database.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

struct CounterStep {
    std::string path;  // "users/<uid>/score", any of the path forms
    int step = 1;
};

// What one read counter becomes: nullopt when the rule writes nothing (missing node, a text
// form that is no 32-bit integer), otherwise the value to write (an increment or a number).
std::optional<Value> counterWrite(const Snapshot& current, int step);

// Outcome of an increment: Ok once written; NotFound when a node is missing and
// InvalidArgument when its text is no integer (nothing written); the read's or the write's own
// error otherwise. `done` may be empty.
using CounterDone = std::function<void(Status)>;

void incrementCounter(Database& db, const std::string& path, int step, CounterDone done = {});

// Several counters written in one multi-path update (likes with score, scripts with score):
// each is read once, in order, and when any of them is missing or no integer nothing at all
// is written.
void incrementCounters(Database& db, std::vector<CounterStep> steps, CounterDone done = {});
// The same, with `with` written in that update beside the counters (a like's record of who
// liked whom); nothing of it is written when a counter is not.
void incrementCounters(Database& db, std::vector<CounterStep> steps, UpdateMap with,
                       CounterDone done = {});

}  // namespace quorin
