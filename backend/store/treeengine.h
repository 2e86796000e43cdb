#pragma once
// The engine under a TreeStore: where the tree's leaves, indexes and account counts live and
// how a write commits. The store checks what it is given (paths, queries) and hands each
// operation to its engine whole: an engine reads and writes with its own statements, so
// that nothing between the store and the storage runs per leaf. Two engines: SQLite (one
// file beside the server, the default) and PostgreSQL (one database several servers share).
//
// Every engine keeps the same semantics (treestore.h): the dialect's key and value order,
// multi-path writes all or nothing with the check inside the write, server values resolved
// in the write, .indexOn indexes, the size bounds of bounded reads, and the committed
// observer told of every write in commit order with a position that grows with each.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/treestore.h"

namespace quorin {

class TreeEngine {
public:
    using Check = TreeStore::Check;
    using LeafVisitor = TreeStore::LeafVisitor;
    using Quota = TreeStore::Quota;

    virtual ~TreeEngine() = default;

    // As TreeStore's methods of the same names, with paths and queries already checked.
    virtual Result<Value> get(const Path& path) const = 0;
    virtual Result<std::optional<Value>> getBounded(const Path& path, std::int64_t maxLeaves,
                                                    std::int64_t maxBytes) const = 0;
    virtual Status scan(const Path& path, const LeafVisitor& visit) const = 0;
    virtual Status scanChildKeys(const Path& path,
                                 const std::function<bool(std::string_view)>& visit) const = 0;
    virtual Result<Value> query(const Path& path, const Query& query) const = 0;
    virtual Result<std::optional<Value>> queryBounded(const Path& path, const Query& query,
                                                      std::int64_t maxLeaves,
                                                      std::int64_t maxBytes) const = 0;
    virtual Status scanQuery(const Path& path, const Query& query,
                             const LeafVisitor& visit) const = 0;
    // One write of (absolute path, value) pairs, all or nothing; `quota` may be null.
    virtual Status write(std::vector<std::pair<Path, Value>> writes, const Check& check,
                         const Quota* quota) = 0;
    virtual Result<std::int64_t> accountBytes(const std::string& account) = 0;
    virtual Status writable() = 0;
    virtual TreeStore::Stats stats() const = 0;
    // Where the tree lives, for messages: the file, or the database without its password.
    virtual const std::string& location() const = 0;
};

// The SQLite file (WAL), created when missing; fails with a clear Status when the file is no
// SQLite database.
Result<std::unique_ptr<TreeEngine>> openSqliteTreeEngine(const std::string& file,
                                                         TreeStore::Options options);

// A PostgreSQL database by libpq connection string or URL (postgres://user@host:port/db);
// `password`, when not empty, is used in place of one the URL does not carry. Creates the
// tables when missing. The connections are made again when they break; until the database is
// back every call answers Unavailable.
Result<std::unique_ptr<TreeEngine>> openPostgresTreeEngine(const std::string& url,
                                                           const std::string& password,
                                                           TreeStore::Options options);

// `url` with the password it may carry (postgres://user:password@host/...) left out.
std::string withoutPassword(const std::string& url);

}  // namespace quorin
