#pragma once
// The Database is the app's view of the realtime JSON tree: read once, ordered reads,
// multi-path updates, set, remove and push keys, with the dialect's server values
// (serverTimestamp(), serverIncrement()), and change streams (listen()). Implementations: the
// embedded store (in-process, on a worker thread) and the REST client of quorin-server.
//
// Every request may be issued from any thread and completes exactly once, off the calling
// thread, with a Result: succeeded, failed with an error text, or Status::Cancelled when the
// Database is destroyed or shut down with the request still open. Completions must not
// block for long; they may issue further requests.
//
// listen() follows one node: its handler hears the node's whole value first, then every
// change in the order the writes committed, until the subscription ends. Handlers run off the
// calling thread, one event at a time for each subscription, and follow the rule of every
// completion (build, publish, raise a flag). A handler must not wait for a thread that is
// ending a subscription of the same Database.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tree/query.h"
#include "tree/snapshot.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

// One event of a change stream, as a listen() handler receives it.
struct ChangeEvent {
    enum class Kind {
        // The whole value of the listened node (null when it does not exist): the first event,
        // and again after the stream was lost and came back (with what changed meanwhile).
        Value,
        // `data` replaces the node at `path` (relative to the listened node; "/" is the node
        // itself); null removes it, and parents left empty disappear.
        Put,
        // Every key of `data` is a relative path below `path` set to its value, as in a
        // multi-path update; unnamed siblings stay.
        Patch,
        // The stream has ended for good and no event follows; `error` says why:
        // PermissionDenied when the rules do not (or no longer) let this user read the node,
        // Unauthenticated when the sign-in ended and could not be renewed, InvalidArgument for
        // a path the dialect refuses, FailedPrecondition when the server streams no changes
        // (or sends an event beyond the client's limit).
        Error,
    };
    Kind kind = Kind::Value;
    std::string path = "/";
    Value data;
    Status error;
};

// What listen() answers: the stream lives as long as this object. Destroying it ends the
// stream as end() does. It may outlive its Database (ending then has nothing left to do).
class Subscription {
public:
    virtual ~Subscription() = default;
    // Once end() returns the handler is never called again; a call in progress on another
    // thread is waited for, a handler ending its own subscription does not wait. Any thread;
    // safe to call twice.
    virtual void end() = 0;
};

class Database {
public:
    using SnapshotDone = std::function<void(Result<Snapshot>)>;
    using Done = std::function<void(Status)>;
    using KeyDone = std::function<void(Result<std::string>)>;
    using ChangeHandler = std::function<void(const ChangeEvent&)>;

    virtual ~Database() = default;

    // Stops the database's own threads before the app exits: requests still open complete as
    // cancelled and later ones are cancelled at once; change streams end without another
    // event. Any thread; safe to call twice.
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

    // Follows the node at `path` until the subscription ends (see ChangeEvent). A Database
    // that keeps no change streams (the in-memory doubles of tests) answers a subscription
    // that never calls its handler.
    virtual std::unique_ptr<Subscription> listen(const std::string& path, ChangeHandler handler);
};

}  // namespace quorin
