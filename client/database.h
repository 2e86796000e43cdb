#pragma once
// The Database is the app's view of the realtime JSON tree: read once, ordered reads,
// multi-path updates, set, remove and push keys, with the dialect's server values
// (serverTimestamp(), serverIncrement()). Implementations: the embedded store (in-process,
// on a worker thread) and the REST client of quorin-server.
//
// Every request may be issued from any thread and completes exactly once, off the calling
// thread, with a Result: succeeded, failed with an error text, or Status::Cancelled when the
// Database is destroyed or shut down with the request still open. Completions must not
// block for long; they may issue further requests.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tree/query.h"
#include "tree/snapshot.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

class Database {
public:
    using SnapshotDone = std::function<void(Result<Snapshot>)>;
    using Done = std::function<void(Status)>;
    using KeyDone = std::function<void(Result<std::string>)>;

    virtual ~Database() = default;

    // Stops the database's own threads before the app exits: requests still open complete as
    // cancelled and later ones are cancelled at once. Any thread; safe to call twice.
    virtual void shutdown() {}

    // Read once. A path that does not exist succeeds with a Snapshot that does not exist.
    virtual void get(const std::string& path, SnapshotDone done) = 0;
    // Ordered read of the children of `path`. An order by a child that has no index in the
    // rules fails with the dialect's "Index not defined, ..." error.
    virtual void query(const std::string& path, const Query& query, SnapshotDone done) = 0;
    // Multi-path update at the root, all or nothing. Overlapping paths (one an ancestor of
    // another, or the same path twice) fail with InvalidArgument and write nothing. A null
    // or {} value removes; parents left empty disappear.
    virtual void update(const UpdateMap& updates, Done done) = 0;
    virtual void set(const std::string& path, const Value& value, Done done) = 0;
    virtual void remove(const std::string& path, Done done) = 0;
    // Writes `value` under a new push key of `path` and completes with the key.
    virtual void push(const std::string& path, const Value& value, KeyDone done) = 0;
    // A new push key for `path`, generated locally; nothing is written.
    virtual std::string pushKey(const std::string& path) = 0;
};

}  // namespace quorin
