#pragma once
// TreeStore keeps the realtime JSON tree on an engine (treeengine.h: one SQLite file, WAL,
// or a PostgreSQL database several servers share) and answers reads, ordered queries and
// writes with the REST dialect's semantics: key and value ordering, multi-path
// updates all or nothing, null and {} removing, empty parents disappearing, server values
// resolved atomically inside the write, and .indexOn indexes that make ordered queries
// O(log n + k). A write is durable once it has returned ok.
//
// Thread-safe: any number of threads may call any method at once; writes are serialised,
// reads run concurrently with them on their own connections and see committed data only.
// Writes that arrive while others commit share the next commit: one transaction and one sync
// for the group, each write in a savepoint of its own, so that one refused or failed write
// leaves its neighbours in. Each call returns once its group is durable.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tree/path.h"
#include "tree/query.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

// An index declared by the rules: for every node whose path matches `pattern` (keys or
// "$wildcards"), its children are indexed by `child` (a relative path), or by their own value
// when `child` is ".value".
struct IndexRule {
    Path pattern;
    std::string child;
};

// Read access to the tree inside a write, before the write is applied: what the access rules
// see as `data` and `root`. Only valid during the callback it is passed to.
class TreeView {
public:
    virtual ~TreeView() = default;
    virtual Value get(const Path& path) const = 0;
    virtual bool exists(const Path& path) const = 0;
};

// The writes of one request after server values are resolved, as (path, value) with every
// path absolute; handed to the check so that the rules can judge `newData`.
struct ResolvedWrite {
    std::vector<std::pair<Path, Value>> writes;
    // When the server values were resolved (ms since the epoch, the store's clock): the time
    // the rules' `now` stands for. 0 where the write is checked before it reaches the writer.
    std::int64_t nowMs = 0;
};

// The indexes a rules file declares: one IndexRule per `.indexOn` entry (a text or a list of
// texts), its pattern the rule's path with `$wildcards` kept. Accepts the whole file
// ({"rules": {...}}) or the rules object itself. Shared by quorin-server and the embedded
// backend so that both index the same children.
std::vector<IndexRule> indexRulesFromRulesJson(const Value& rulesJson);
// The same from a rules file on disk (JSON, comments allowed); fails naming the file.
Result<std::vector<IndexRule>> indexRulesFromRulesFile(const std::string& file);

// A write that failed because the disk is full answers Unavailable with this message; nothing
// of it was written, and writes succeed again once there is space.
inline constexpr std::string_view kStoreFullMessage =
    "The server's disk is full; nothing was written";
bool isStoreFull(const Status& s);
// A write that could not get memory answers Unavailable with this message; nothing of it was
// written, and its neighbours in the same commit are not affected.
inline constexpr std::string_view kOutOfMemoryMessage = "The server is out of memory; retry later";
// A write refused by a Quota answers FailedPrecondition with a message that starts so and
// names the quota, what the account holds and what the write would add.
inline constexpr std::string_view kQuotaMessage = "Over the storage quota";
std::string quotaMessage(std::int64_t quota, std::int64_t held, std::int64_t adds);
bool isOverQuota(const Status& s);

// Whether the value holds a server value ({".sv": ...}) anywhere.
bool holdsServerValue(const Value& v);
// Frees `v` (left null) without allocating: a large value's own destructor allocates, which
// fails when memory has run out.
void dismantle(Value& v) noexcept;

// A write as it was committed: every path absolute, server values resolved, the values as
// stored (a null removes). A multi-path update has one entry per path, a set or a removal one.
struct CommittedWrite {
    std::vector<std::pair<Path, Value>> writes;
    // Its place in the commit order: each write told has a greater one than the write before,
    // so that a listener that has seen up to a position can ask for what came after it.
    std::int64_t position = 0;
};

class TreeEngine;

class TreeStore {
public:
    struct Options {
        std::vector<IndexRule> indexes;
        bool synchronousFull = true;  // fsync at every commit: nothing acknowledged is lost
        // Writes that arrive while others commit share the next commit and its sync; false
        // commits each write on its own (one sync each), for comparison.
        bool shareCommits = true;
        std::function<std::int64_t()> clock;  // ms since the epoch for timestamps; default: system
        // Told of every committed write once it is durable, in commit order: one call at a
        // time, the next commit's only after it returns. It takes the write's values over. It
        // runs while later writes wait for the writer, so it must be quick, must not throw and
        // must not call into the store (quorin-server's change streams only queue the write).
        std::function<void(CommittedWrite&&)> committed;
        // Top-level nodes whose children each belong to one account ("users" for
        // users/<uid>/...): the store keeps each account's bytes there, its leaves' encoded
        // paths and values (a string's UTF-8 bytes, a boolean 1, a number 8), so that a write
        // can be held to a Quota. Empty: nothing is counted.
        std::vector<std::string> accountNodes;
    };

    // The bound of one write: it may not take `account` past `bytes`. A write that does not
    // grow the account (a removal, a smaller value) always passes, so that an account over
    // its quota can still make room.
    struct Quota {
        std::string account;
        std::int64_t bytes = 0;
    };

    // Opens or creates the file; a file left by a killed process opens again with every
    // committed write. Fails with a clear Status when the file is no SQLite database.
    static Result<std::unique_ptr<TreeStore>> open(const std::string& file, Options options);
    // The tree in a PostgreSQL database (treeengine.h: openPostgresTreeEngine).
    static Result<std::unique_ptr<TreeStore>> openPostgres(const std::string& url,
                                                           const std::string& password,
                                                           Options options);
    // The store on an engine opened with the same options.
    explicit TreeStore(std::unique_ptr<TreeEngine> engine);
    ~TreeStore();

    Result<Value> get(const Path& path) const;
    // The value at `path` when it has at most `maxLeaves` leaves (and, with `maxBytes`, its
    // leaves' paths and values take at most that many bytes as stored), null when it does
    // not exist, and nothing (no whole value is built) when it is larger.
    Result<std::optional<Value>> getBounded(const Path& path, std::int64_t maxLeaves,
                                            std::int64_t maxBytes = -1) const;
    // Visits the leaves at and below `path` in key order, depth first (every leaf of a child
    // before the next child), from one consistent snapshot, without building the node:
    // `visit(keys, leaf)` gets the keys from `path` down to the leaf (none for a leaf at
    // `path` itself), valid during the call only. A false from it stops the scan. The
    // snapshot is held until the scan ends, so a visitor that waits holds it as long.
    using LeafVisitor =
        std::function<bool(const std::vector<std::string_view>& keys, const Value& leaf)>;
    Status scan(const Path& path, const LeafVisitor& visit) const;
    // Visits the keys of the children of `path` in key order from one snapshot, reading no
    // values; a false from `visit` stops.
    Status scanChildKeys(const Path& path,
                         const std::function<bool(std::string_view)>& visit) const;

    // The children of `path` that match the query, as an object (the caller orders them
    // again with a Snapshot). Fails with the dialect's index error when ordering by a child
    // that no IndexRule covers.
    Result<Value> query(const Path& path, const Query& query) const;
    // The same when the children it selects have at most `maxLeaves` leaves (the keys, for a
    // shallow query) and their leaves' paths and values take at most `maxBytes` bytes as
    // stored; nothing (no whole answer is built) when they have more.
    Result<std::optional<Value>> queryBounded(const Path& path, const Query& query,
                                              std::int64_t maxLeaves, std::int64_t maxBytes) const;
    // Visits the leaves of the children the query selects, child after child in the query's
    // order (the last first with limitToLast), each child's leaves as scan() gives them with
    // their keys from `path` down, from one snapshot and building none of them. A shallow
    // query visits each child's key alone with `true`. A false from `visit` stops.
    Status scanQuery(const Path& path, const Query& query, const LeafVisitor& visit) const;

    // Multi-path update. `check`, when given, runs inside the write transaction before
    // anything of this write is written, with the tree as it stands (earlier writes of the
    // same group included) and the resolved writes; a non-ok Status from it aborts the write
    // and is returned. It may run on the thread of another writer of the group. An exception
    // from it, or an allocation that fails, fails this write alone (out of memory: Unavailable
    // with kOutOfMemoryMessage). The same for set and remove. For a write of more than a few
    // thousand leaves (without server values) it runs first on a read snapshot of the tree,
    // before the writer is taken: PermissionDenied there is returned at once, and any other
    // outcome leaves the decision to its run inside the transaction.
    using Check = std::function<Status(const TreeView& before, const ResolvedWrite& write)>;
    Status update(const UpdateMap& updates, const Check& check = {});
    Status set(const Path& path, const Value& value, const Check& check = {});
    // The same, taking the values over instead of copying them (a large write is held once).
    // With `quota`, a write that would take its account past the quota is refused
    // (isOverQuota) and nothing of it is written.
    Status update(UpdateMap&& updates, const Check& check = {}, const Quota* quota = nullptr);
    Status set(const Path& path, Value&& value, const Check& check = {},
               const Quota* quota = nullptr);
    Status remove(const Path& path, const Check& check = {});

    // The bytes `account` holds below the account nodes (0 when nothing, or when the store
    // counts no accounts).
    Result<std::int64_t> accountBytes(const std::string& account);

    // Whether a write can go through now: the writer can begin a transaction, and after a
    // write that failed for want of storage, a small write succeeds again. Unavailable with
    // the reason otherwise. Waits at most about 2 s for a write in progress.
    Status writable();

    // What the writer has done since the store opened, for an operator's metrics: commits
    // (transactions, each with one sync), the writes they held, by group size (a bucket per
    // power of two up to kGroupBuckets - 1; the last takes the rest), and whether writes fail
    // now (for a full disk, or another failure of the storage). Cheap; any thread.
    static constexpr int kGroupBuckets = 8;  // 1, 2, 4, ... 64, more
    struct Stats {
        std::uint64_t commits = 0;
        std::uint64_t writes = 0;
        std::uint64_t groups[kGroupBuckets] = {};  // commits with up to 2^i writes
        bool writesFailing = false;
        bool diskFull = false;
    };
    Stats stats() const;

    // Where the tree lives: the file, or the database (without its password).
    const std::string& location() const;

private:
    std::unique_ptr<TreeEngine> m_engine;
};

}  // namespace quorin
