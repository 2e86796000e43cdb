#pragma once
// Keeping a whole copy of a listened node: applyChange() brings a copy up to date with one
// event of its stream, and follow() listens and hands the whole node to its handler after
// every event, for the code that rebuilds a table from the node each time (the library, the
// inbox). Pure functions and a thin layer over Database::listen(); any thread.

#include <functional>
#include <memory>
#include <string>

#include "client/database.h"
#include "tree/snapshot.h"

namespace quorin {

// Applies a Value, Put or Patch event to `whole`, the copy of the listened node (null when
// it does not exist): a null (or {}) removes, and parents left empty disappear, as in the
// store. An Error event changes nothing.
void applyChange(Value& whole, const ChangeEvent& event);

// Called after each event with the whole node as it now stands and the event that made it
// so (an Error event comes with the last value known).
using FollowHandler = std::function<void(const Snapshot& node, const ChangeEvent& cause)>;

// Listens to `path` on `db` and keeps the node whole; `handler` runs as a listen() handler.
std::unique_ptr<Subscription> follow(Database& db, const std::string& path, FollowHandler handler);

}  // namespace quorin
