// The tree store on SQLite.
//
// Layout: `tree_leaf` holds one row per leaf, keyed by the order-preserving encoding of its
// path (encoding_internal.h), so a subtree is one range scan and a node's children come in
// the dialect's key order. `tree_index` holds, for every `.indexOn` rule and every child of a
// node the rule covers, the child's encoded path, its sort value and, for a small child, a
// copy of it; ordered by (rule, parent, sv, child), an ordered, limited query is a seek plus
// k entries. Index rows are kept in the transaction of the write that changes them; the write
// finds a child's old entry by the sort value it reads before it changes the leaves, so one
// b-tree holds the whole index. Leaf values keep their kind: TEXT strings, INTEGER integers, REAL
// floats, and a one-byte BLOB for booleans (a tagged BLOB for integers beyond int64).
// A string longer than kInlineBytes lives in `tree_big` (a rowid table, keyed by the same
// path), and its leaf row holds a one-byte tag in its place: the rows of `tree_leaf` are small,
// so that a seek never compares against, and so never reads, a long value. (A row that
// overflows its page is read whole for each comparison a seek makes with it: an 8 MB string
// would be read whole by every write and read whose seek passed it.) A write empties the
// ranges of tree_big that its new value replaces as it empties those of tree_leaf.
//
// Concurrency: one writer connection behind a mutex (writes are serialised and run in
// BEGIN IMMEDIATE transactions); reads take a connection from a pool and see the last
// committed state (WAL snapshots), so they never wait for writes.

#include "store/treeengine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#include "store/encoding_internal.h"
#include "store/sqlite_internal.h"
#include "store/treewrite_internal.h"
#include "store/usage_internal.h"

namespace quorin {

using namespace store;

namespace {

constexpr std::string_view kSchema = R"(
CREATE TABLE IF NOT EXISTS tree_leaf(path BLOB PRIMARY KEY, v) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS tree_big(path BLOB PRIMARY KEY, bytes INTEGER NOT NULL, v TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tree_index_rule(
  id INTEGER PRIMARY KEY, pattern TEXT NOT NULL, child TEXT NOT NULL, UNIQUE(pattern, child));
CREATE TABLE IF NOT EXISTS tree_index(
  rule INTEGER NOT NULL, parent BLOB NOT NULL, sv BLOB NOT NULL, child BLOB NOT NULL, copy BLOB,
  PRIMARY KEY(rule, parent, sv, child)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS tree_usage(account TEXT PRIMARY KEY, bytes INTEGER NOT NULL) WITHOUT ROWID;
)";

// The layout of the tables below; 3 orders index entries by (parent, sv, child) and keeps
// copies of small children; 4 drops the second index by child; 5 keeps long strings in
// tree_big; 6 keeps the accounts' bytes in tree_usage (an older version would write without
// counting them).
constexpr std::int64_t kLayout = 6;

// Strings of more bytes than this are kept in tree_big. With the path, a leaf row then fits
// its page (SQLite keeps up to about 1,000 bytes of a row of a 4 KiB index page in the page).
constexpr std::size_t kInlineBytes = 256;

// An index entry keeps a copy of its child (MessagePack) when the child has at most this many
// leaves and packs into at most kCopyBytes, so that an ordered query answers from the index
// alone; larger children are read from their leaves.
constexpr std::int64_t kCopyLeaves = 64;
constexpr std::size_t kCopyBytes = 2048;

// Items per batched statement (each item takes two parameters).
constexpr std::size_t kBatch = 64;
// Ranges to empty that are emptied one statement each rather than in a batch.
constexpr std::size_t kFewRanges = 16;

constexpr char kFalseTag = 0;
constexpr char kTrueTag = 1;
constexpr char kUnsignedTag = 2;
constexpr char kBigTag = 3;  // the string is in tree_big

// A leaf's value as read: a long string from tree_big, every other value from its row.
constexpr std::string_view kLeafValue =
    "CASE WHEN v IS x'03' THEN (SELECT b.v FROM tree_big AS b WHERE b.path = tree_leaf.path) "
    "ELSE v END";


void bindLeaf(Statement& st, int i, const Value& v) {
    switch (v.type()) {
        case Value::value_t::string:
            st.bindTextRef(i, v.get_ref<const std::string&>());
            return;
        case Value::value_t::boolean:
            st.bindBlob(i, std::string_view(v.get<bool>() ? &kTrueTag : &kFalseTag, 1));
            return;
        case Value::value_t::number_integer:
            st.bindInt(i, v.get<std::int64_t>());
            return;
        case Value::value_t::number_unsigned: {
            const auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                st.bindInt(i, static_cast<std::int64_t>(u));
            } else {
                st.bindBlob(i, std::string(1, kUnsignedTag) + std::to_string(u));
            }
            return;
        }
        case Value::value_t::number_float:
            st.bindDouble(i, v.get<double>());
            return;
        default:
            st.bindNull(i);
            return;
    }
}

Value readLeaf(const Statement& st, int col) {
    switch (st.type(col)) {
        case SQLITE_TEXT: {
            const auto t = st.text(col);
            return Value(std::string(t));
        }
        case SQLITE_INTEGER:
            return Value(st.integer(col));
        case SQLITE_FLOAT:
            return Value(st.real(col));
        case SQLITE_BLOB: {
            const auto b = st.blob(col);
            if (b.size() == 1) return Value(b[0] == kTrueTag);
            if (!b.empty() && b[0] == kUnsignedTag) {
                return Value(std::stoull(std::string(b.substr(1))));
            }
            return Value();
        }
        default:
            return Value();
    }
}







// One connection and its prepared statements.
struct Conn {
    std::unique_ptr<Connection> db;
    Statement begin, beginWrite, commit, rollback;
    Statement savepoint, release, rollbackTo;  // one write inside a group
    Statement subtree, subtreeDesc, firstIn, lastIn, leafAt, probe, bigPut, leafDelRange, bigDelRange;
    Statement idxAsc, idxDesc, boundedNode, countUpTo;
    Statement idxDelOne, idxDelRange, idxPut;

    Status prepare() {
        sqlite3* h = db->handle();
        const std::string value(kLeafValue);
        struct {
            Statement* st;
            std::string sql;
        } all[] = {
            {&begin, "BEGIN"},
            {&beginWrite, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            {&savepoint, "SAVEPOINT one_write"},
            {&release, "RELEASE one_write"},
            {&rollbackTo, "ROLLBACK TO one_write"},
            {&subtree, "SELECT path, " + value +
                           " FROM tree_leaf WHERE path >= ?1 AND path < ?2 ORDER BY path"},
            {&subtreeDesc, "SELECT path, " + value +
                               " FROM tree_leaf WHERE path >= ?1 AND path < ?2 ORDER BY path DESC"},
            {&firstIn,
             "SELECT path FROM tree_leaf WHERE path >= ?1 AND path < ?2 ORDER BY path LIMIT 1"},
            {&lastIn,
             "SELECT path FROM tree_leaf WHERE path >= ?1 AND path < ?2 ORDER BY path DESC LIMIT "
             "1"},
            {&leafAt, "SELECT " + value + " FROM tree_leaf WHERE path = ?1"},
            {&bigPut, "INSERT OR REPLACE INTO tree_big(path, bytes, v) VALUES(?1, ?2, ?3)"},
            {&leafDelRange, "DELETE FROM tree_leaf WHERE path >= ?1 AND path < ?2"},
            {&bigDelRange, "DELETE FROM tree_big WHERE path >= ?1 AND path < ?2"},
            {&probe, "SELECT 1 FROM tree_leaf WHERE path >= ?1 AND path < ?2 LIMIT 1"},
            {&idxAsc,
             "SELECT child, copy FROM tree_index WHERE rule = ?1 AND parent = ?2 AND sv >= ?3 AND "
             "sv <= ?4 "
             "ORDER BY sv, child LIMIT ?5"},
            {&idxDesc,
             "SELECT child, copy FROM tree_index WHERE rule = ?1 AND parent = ?2 AND sv >= ?3 AND "
             "sv <= ?4 "
             "ORDER BY sv DESC, child DESC LIMIT ?5"},
            {&boundedNode,
             // A third column for a long string: its size, and its text only when the size is
             // within ?4, so that a bounded read never reads a string that passes its bound.
             "SELECT path, CASE WHEN v IS x'03' THEN (SELECT CASE WHEN b.bytes <= ?4 THEN b.v END "
             "FROM tree_big AS b WHERE b.path = tree_leaf.path) ELSE v END, CASE WHEN v IS x'03' "
             "THEN (SELECT b.bytes FROM tree_big AS b WHERE b.path = tree_leaf.path) END FROM "
             "tree_leaf WHERE path >= ?1 AND path < ?2 ORDER BY path LIMIT ?3"},
            {&countUpTo,
             "SELECT 1 FROM tree_leaf WHERE path >= ?1 AND path < ?2 LIMIT 1 OFFSET ?3"},
            {&idxDelOne,
             "DELETE FROM tree_index WHERE rule = ?1 AND parent = ?2 AND sv = ?3 AND child = ?4"},
            {&idxDelRange,
             "DELETE FROM tree_index WHERE rule = ?1 AND parent >= ?2 AND parent < ?3"},
            {&idxPut,
             "INSERT OR REPLACE INTO tree_index(rule, parent, sv, child, copy) VALUES(?1, ?2, ?3, "
             "?4, ?5)"},
        };
        for (auto& s : all) {
            *s.st = Statement(h, s.sql);
            if (!s.st->valid()) return db->error("SQLite: cannot prepare a statement");
        }
        return Status::Ok();
    }

    Status stepError() const { return db->error("SQLite"); }

    // Statements that take n items at once: n ranges [lo, hi) whose leaves go, or n (path,
    // value) leaves that come, each replacing the leaf at its path. Prepared on first use.
    enum class Batch { DeleteRanges, DeleteBigRanges, DeleteLeafRows, DeleteBigRows, PutLeaves };
    std::map<std::pair<Batch, std::size_t>, Statement> batches;
    Statement& batch(Batch kind, std::size_t n) {
        auto& st = batches[{kind, n}];
        if (st.valid()) return st;
        std::string sql;
        auto param = [](std::size_t i) { return "?" + std::to_string(i); };
        switch (kind) {
            case Batch::DeleteRanges:
            case Batch::DeleteBigRanges: {
                const std::string table = kind == Batch::DeleteRanges ? "tree_leaf" : "tree_big";
                sql = "DELETE FROM " + table + " WHERE path IN (SELECT t.path FROM (VALUES ";
                for (std::size_t i = 0; i < n; ++i) {
                    sql += (i ? ", (" : "(") + param(2 * i + 1) + ", " + param(2 * i + 2) + ")";
                }
                sql += ") AS r CROSS JOIN " + table +
                       " AS t WHERE t.path >= r.column1 AND t.path < r.column2)";
                break;
            }
            case Batch::DeleteLeafRows:
            case Batch::DeleteBigRows: {
                sql = std::string("DELETE FROM ") +
                      (kind == Batch::DeleteLeafRows ? "tree_leaf" : "tree_big") +
                      " WHERE path IN (";
                for (std::size_t i = 0; i < n; ++i) sql += (i ? ", " : "") + param(i + 1);
                sql += ")";
                break;
            }
            case Batch::PutLeaves:
                // An update in place where the leaf exists: cheaper than deleting and inserting.
                sql = "INSERT INTO tree_leaf(path, v) VALUES ";
                for (std::size_t i = 0; i < n; ++i) {
                    sql += (i ? ", (" : "(") + param(2 * i + 1) + ", " + param(2 * i + 2) + ")";
                }
                sql += " ON CONFLICT(path) DO UPDATE SET v = excluded.v";
                break;
        }
        st = Statement(db->handle(), sql);
        return st;
    }
    Status batchError() const { return db->error("SQLite: cannot prepare a batched statement"); }

    // Builds `out`, the value of the node encoded as `base`, from the (path, v) rows the bound
    // statement yields, in any order. With `maxChildren`, stops after that many distinct
    // children of the node. Fails only on an SQLite error.
    // With `maxBytes`, stops once the rows' paths and values pass that many bytes, setting
    // `over`; the statement then yields a third column, the size of a long string (whose text
    // it may leave out).
    Status collect(Statement& st, std::string_view base, Value& out, std::int64_t maxChildren = -1,
                   std::int64_t* rows = nullptr, std::int64_t maxBytes = -1, bool* over = nullptr,
                   std::int64_t* bytesRead = nullptr) {
        std::int64_t bytes = 0;
        std::vector<Value*> stack;
        std::vector<std::string> open;
        std::vector<std::string_view> keys;
        std::string lastChild;
        std::int64_t children = 0;
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            if (rows) ++*rows;
            const std::string_view path = st.blob(0);
            if (maxBytes >= 0) {
                bytes += static_cast<std::int64_t>(path.size()) +
                         (st.type(2) == SQLITE_INTEGER
                              ? st.integer(2)
                              : static_cast<std::int64_t>(
                                    st.type(1) == SQLITE_TEXT ? st.text(1).size() : 8));
                if (bytes > maxBytes) {
                    if (over) *over = true;
                    break;
                }
            }
            if (path.size() < base.size()) continue;
            const std::string_view tail = path.substr(base.size());
            if (tail.empty()) {
                out = readLeaf(st, 1);
                continue;
            }
            if (maxChildren >= 0) {
                const std::string_view first = tail.substr(0, firstKeyLength(tail));
                if (first != lastChild) {
                    if (children == maxChildren) break;
                    ++children;
                    lastChild.assign(first);
                }
            }
            if (!splitKeys(tail, keys) || keys.empty()) continue;
            if (stack.empty()) {
                if (!out.is_object()) out = Value::object();
                stack.push_back(&out);
            }
            std::size_t common = 0;
            while (common < open.size() && common + 1 < keys.size() &&
                   open[common] == keys[common]) {
                ++common;
            }
            open.resize(common);
            stack.resize(common + 1);
            for (std::size_t j = common; j + 1 < keys.size(); ++j) {
                Value& c = (*stack.back())[keys[j]];
                if (!c.is_object()) c = Value::object();
                stack.push_back(&c);
                open.emplace_back(keys[j]);
            }
            (*stack.back())[keys.back()] = readLeaf(st, 1);
        }
        st.reset();
        if (bytesRead) *bytesRead = bytes;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return stepError();
        return Status::Ok();
    }

    // Reads the leaves in [lo, hi) below the node `base` (see collect()), scanning backwards
    // with `descending`.
    Status readRange(std::string_view base, std::string_view lo, std::string_view hi, Value& out,
                     std::int64_t maxChildren = -1, bool descending = false) {
        Statement& st = descending ? subtreeDesc : subtree;
        st.reset().bindBlob(1, lo).bindBlob(2, hi);
        return collect(st, base, out, maxChildren);
    }

    Status readNode(const std::string& encoded, Value& out) {
        return readRange(encoded, encoded, subtreeEnd(encoded), out);
    }

    // The node's value when it has at most `maxLeaves` leaves; null (with `small` false)
    // otherwise, or when it does not exist (with `small` true).
    Status readSmallNode(const std::string& encoded, std::int64_t maxLeaves, Value& out,
                         bool& small, std::int64_t maxBytes = -1) {
        boundedNode.reset()
            .bindBlob(1, encoded)
            .bindBlob(2, subtreeEnd(encoded))
            .bindInt(3, maxLeaves + 1)
            .bindInt(4, maxBytes >= 0 ? maxBytes : std::numeric_limits<std::int64_t>::max());
        Value v;
        std::int64_t leaves = 0;
        bool over = false;
        if (Status s = collect(boundedNode, encoded, v, -1, &leaves, maxBytes, &over); !s.ok())
            return s;
        small = leaves <= maxLeaves && !over;
        out = small ? std::move(v) : Value();
        return Status::Ok();
    }

    // Whether the node has more than `most` leaves: the first `most` keys are stepped over,
    // no value is read.
    Result<bool> moreLeavesThan(const std::string& encoded, std::int64_t most) {
        countUpTo.reset().bindBlob(1, encoded).bindBlob(2, subtreeEnd(encoded)).bindInt(3, most);
        const int rc = countUpTo.step();
        countUpTo.reset();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return stepError();
        return rc == SQLITE_ROW;
    }

    Result<bool> exists(const std::string& encoded) {
        probe.reset().bindBlob(1, encoded).bindBlob(2, subtreeEnd(encoded));
        const int rc = probe.step();
        probe.reset();
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        return stepError();
    }

    // The leaf at the path, or null when the node is missing or an object.
    Result<Value> leaf(const std::string& encoded) {
        leafAt.reset().bindBlob(1, encoded);
        const int rc = leafAt.step();
        Value v;
        if (rc == SQLITE_ROW) v = readLeaf(leafAt, 0);
        leafAt.reset();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return stepError();
        return v;
    }

    // The sort value of the node as stored: its leaf, object, or null when missing.
    Result<std::string> sortAt(const std::string& encoded) {
        auto l = leaf(encoded);
        if (!l.ok()) return l.status();
        if (!l->is_null()) return sortValue(*l);
        auto e = exists(encoded);
        if (!e.ok()) return e.status();
        return *e ? sortObject() : sortNull();
    }

    // The encoded key of the child of `base` whose leaves come first (or last) in [lo, hi),
    // or empty when there is none.
    Result<std::string> edgeChild(std::string_view base, std::string_view lo, std::string_view hi,
                                  bool last) {
        Statement& st = last ? lastIn : firstIn;
        st.reset().bindBlob(1, lo).bindBlob(2, hi);
        const int rc = st.step();
        std::string key;
        if (rc == SQLITE_ROW) {
            const std::string_view path = st.blob(0);
            if (path.size() > base.size()) {
                const std::string_view tail = path.substr(base.size());
                key.assign(tail.substr(0, firstKeyLength(tail)));
            }
        }
        st.reset();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return stepError();
        return key;
    }

    // Encoded keys of the children of the node, in key order.
    Result<std::vector<std::string>> childKeys(const std::string& base) {
        std::vector<std::string> out;
        std::string lo = base + kFirstChild;
        const std::string hi = subtreeEnd(base);
        for (;;) {
            auto k = edgeChild(base, lo, hi, false);
            if (!k.ok()) return k.status();
            if (k->empty()) break;
            lo = subtreeEnd(base + *k);
            out.push_back(std::move(k).value());
        }
        return out;
    }

    Status run(Statement& st) { return st.run(); }
};

Result<std::unique_ptr<Conn>> openConn(const std::string& file, bool create, bool full) {
    auto c = Connection::open(file, create, full);
    if (!c.ok()) return c.status();
    auto conn = std::make_unique<Conn>();
    conn->db = std::move(c).value();
    return conn;
}





// Writes committed in one transaction at most; more wait for the next group.
constexpr std::size_t kMaxGroup = 256;
// A write with more leaves than this is checked on a read snapshot before it waits for the
// writer (see checkOnSnapshot).
constexpr std::size_t kSnapshotCheckLeaves = 4096;

}  // namespace

// Whether `v` has more than `most` leaves; stops counting there.
bool moreLeavesThan(const Value& v, std::size_t& most) {
    if (!v.is_object() && !v.is_array()) {
        if (most == 0) return true;
        --most;
        return false;
    }
    for (const Value& c : v)
        if (moreLeavesThan(c, most)) return true;
    return false;
}

bool holdsServerValue(const Value& v) {
    if (!v.is_object()) return false;
    if (v.contains(".sv")) return true;
    return std::any_of(v.begin(), v.end(), [](const Value& c) { return holdsServerValue(c); });
}

void dismantle(Value& v) noexcept {
    // Children first, one at a time, so that every node is empty when it goes: the value's own
    // destructor moves the children of an object into a vector as large as it is.
    if (v.is_object()) {
        auto& members = v.get_ref<Value::object_t&>();
        for (auto it = members.begin(); it != members.end();) {
            dismantle(it->second);
            it = members.erase(it);
        }
    } else if (v.is_array()) {
        auto& items = v.get_ref<Value::array_t&>();
        while (!items.empty()) {
            dismantle(items.back());
            items.pop_back();
        }
    }
    v = nullptr;
}

class SqliteTreeEngine final : public TreeEngine {
public:
    using Options = TreeStore::Options;
    using Stats = TreeStore::Stats;

    Result<Value> get(const Path& path) const override;
    Result<std::optional<Value>> getBounded(const Path& path, std::int64_t maxLeaves,
                                            std::int64_t maxBytes) const override;
    Status scan(const Path& path, const LeafVisitor& visit) const override;
    Status scanChildKeys(const Path& path,
                         const std::function<bool(std::string_view)>& visit) const override;
    Result<Value> query(const Path& path, const Query& query) const override;
    Result<std::optional<Value>> queryBounded(const Path& path, const Query& query,
                                              std::int64_t maxLeaves,
                                              std::int64_t maxBytes) const override;
    Status scanQuery(const Path& path, const Query& query,
                     const LeafVisitor& visit) const override;
    Status write(std::vector<std::pair<Path, Value>> writes, const Check& check,
                 const Quota* quota) override;
    Result<std::int64_t> accountBytes(const std::string& account) override;
    Status writable() override;
    Stats stats() const override;
    const std::string& location() const override { return file; }

    std::string file;
    Options options;
    std::vector<Rule> rules;

    std::timed_mutex writeMutex;
    std::unique_ptr<Conn> writer;
    std::unique_ptr<Usage> usage;  // on the writer's connection

    // Writes that arrive while a group commits wait for the next one: the first of them to
    // find no group under way commits everything waiting, with one sync.
    struct Pending {
        ResolvedWrite write;
        const Check* check = nullptr;
        const TreeStore::Quota* quota = nullptr;
        // The values as sent, kept while they hold server values: were the group lost at its
        // commit, the write is made again alone and must resolve them again.
        std::optional<std::vector<std::pair<Path, Value>>> unresolved;
        Status status;
        bool applied = false;  // inside the open group, not yet committed
        // What the write's thread waits for (guarded by `m`): its status made final by the
        // group that held it, or the turn to commit the next group itself. Each write has a
        // wake-up of its own, so a group's end wakes only its own writes and the next leader.
        enum class Turn { Wait, Done, Lead };
        std::mutex m;
        std::condition_variable woken;
        Turn turn = Turn::Wait;

        void wake(Turn t) {
            std::lock_guard lock(m);
            turn = t;
            // Notified with `m` held: the thread cannot return, and destroy this, before.
            woken.notify_one();
        }
    };
    std::mutex groupMutex;
    std::deque<Pending*> waiting;  // guarded by groupMutex
    // A group is under way, or its leader is being woken; while it is not, no write waits
    // (guarded by groupMutex).
    bool committing = false;
    // Why the last write failed for want of storage (a full disk, an I/O error); empty once
    // a write succeeds again.
    std::mutex failureMutex;
    std::string writeFailure;  // guarded by failureMutex
    std::atomic<bool> failed{false};
    std::atomic<bool> full{false};  // the failure is a full disk
    // Commits and their writes by group size (TreeStore::Stats); written by the writer only.
    std::atomic<std::uint64_t> commits{0}, writesCommitted{0};
    std::atomic<std::uint64_t> groupSizes[TreeStore::kGroupBuckets] = {};
    // The position of the last write told to the observer (the writer's only).
    std::int64_t commitPosition = 0;
    void countCommit(std::size_t writes) {
        commits.fetch_add(1, std::memory_order_relaxed);
        writesCommitted.fetch_add(writes, std::memory_order_relaxed);
        int bucket = 0;
        while (bucket + 1 < TreeStore::kGroupBuckets && (std::size_t(1) << bucket) < writes)
            ++bucket;
        groupSizes[bucket].fetch_add(1, std::memory_order_relaxed);
    }

    mutable std::mutex poolMutex;
    mutable std::vector<std::unique_ptr<Conn>> pool;

    std::int64_t now() const { return options.clock ? options.clock() : systemClock(); }

    // A reader connection for the time of one call.
    class Reader {
    public:
        explicit Reader(const SqliteTreeEngine& impl) : m_impl(impl), m_exceptions(std::uncaught_exceptions()) {}
        ~Reader() {
            // Left by an exception, a statement may still hold its read snapshot open: the
            // connection is closed rather than handed to the next reader.
            if (m_conn && std::uncaught_exceptions() == m_exceptions) {
                std::lock_guard lock(m_impl.poolMutex);
                m_impl.pool.push_back(std::move(m_conn));
            }
        }
        Status acquire() {
            {
                std::lock_guard lock(m_impl.poolMutex);
                if (!m_impl.pool.empty()) {
                    m_conn = std::move(m_impl.pool.back());
                    m_impl.pool.pop_back();
                    return Status::Ok();
                }
            }
            auto c = openConn(m_impl.file, false, m_impl.options.synchronousFull);
            if (!c.ok()) return c.status();
            m_conn = std::move(c).value();
            return m_conn->prepare();
        }
        Conn& operator*() { return *m_conn; }
        Conn* operator->() { return m_conn.get(); }

    private:
        const SqliteTreeEngine& m_impl;
        const int m_exceptions;
        std::unique_ptr<Conn> m_conn;
    };

    Status migrate();
    Status syncRules();
    Status buildIndex(const Rule& rule);
    // The children of `path` that the query selects, in its order (the last first with
    // limitToLast), on `c` inside its open read transaction: `visit(child, key, copy)` gets
    // the child's encoded path, its key and the index's copy of its value (null without one),
    // each valid during the call. A false from it stops.
    using Selected = std::function<bool(const std::string& child, std::string_view key,
                                        const std::string_view* copy)>;
    Status selectChildren(Conn& c, const Path& path, const Query& q, const Selected& visit) const;
    // Counts what the write changes in each account's bytes, refusing it when it takes the
    // quota's account past the quota.
    Status account(const Pending& p);
    Status checkOnSnapshot(const ResolvedWrite& write, const Check& check);
    // Commits `group` (holding the writer): every write in a savepoint of one transaction,
    // each rolled back alone when refused or failed, one commit for all.
    void commitGroup(const std::vector<Pending*>& group);
    // One write in its own transaction, as a group of one.
    void commitAlone(Pending& p);
    // Resolves, checks and applies one write inside the open transaction; an allocation
    // that fails fails this write alone.
    Status apply(Pending& p);
    void tellCommitted(Pending& p);
    Status storageFailure(Status s);
    void setWriteFailure(std::string failure);
    // Begins a write and rolls it back, or with `wrote` commits a small one (to learn whether
    // a full disk has space again).
    Status probeWrite(bool wrote);
    Status resolveServerValues(const Path& at, Value& v, std::int64_t nowMs);
    Status applyLeaves(const std::vector<std::pair<Path, Value>>& writes);

    // The entry of one indexed child that a write changes from inside (or replaces whole,
    // with `written` its new value), with the sort value it had before the write.
    struct IndexTouch {
        const Rule* rule;
        std::string parent, key, oldSv;
        const Value* written;
        bool sortKept = false;  // no write touched the node the child is ordered by
    };
    // Before the leaves change: the entries below covered nodes that the writes touch.
    Status planIndexes(const std::vector<std::pair<Path, Value>>& writes,
                       std::vector<IndexTouch>& touches);
    // After: every entry the writes changed, stored again.
    Status maintainIndexes(const std::vector<std::pair<Path, Value>>& writes,
                           const std::vector<IndexTouch>& touches);
    // Stores the entry of child `key` of `parent` with the child's value as written; `oldSv`,
    // when given, is the entry's sort value before the write, whose row goes.
    Status putIndex(const Rule& rule, const std::string& parent, const std::string& key,
                    const Value& child, const std::string* oldSv = nullptr);
    // The same, reading the child from the tree: removes the entry when the child is gone.
    // `sortKept`: no write touched the node the child is ordered by, so `oldSv` holds.
    Status refreshIndex(const Rule& rule, const std::string& parent, const std::string& key,
                        const std::string* oldSv, bool sortKept = false);
    Status storeIndex(const Rule& rule, const std::string& parent, const std::string& key,
                      const std::string& sv, const std::vector<std::uint8_t>* copy,
                      const std::string* oldSv);
    Status dropIndexRow(const Rule& rule, const std::string& parent, const std::string& key,
                        const std::string& sv);
    const Rule* ruleFor(const Path& path, const std::string& child) const;
};

namespace {

// The tree as the writer connection sees it inside the write transaction.
class WriterView : public TreeView {
public:
    explicit WriterView(Conn& conn) : m_conn(conn) {}
    Value get(const Path& path) const override {
        Value v;
        if (!m_conn.readNode(encodePath(path), v).ok()) return Value();
        return v;
    }
    bool exists(const Path& path) const override {
        auto e = m_conn.exists(encodePath(path));
        return e.ok() && *e;
    }

private:
    Conn& m_conn;
};

}  // namespace

// Brings the file's tables to the current layout. The index tables hold derived data only:
// when their layout changes they are dropped and rebuilt from the leaves.
Status SqliteTreeEngine::migrate() {
    Connection& db = *writer->db;
    if (Status s = db.exec(
            "CREATE TABLE IF NOT EXISTS tree_meta(name TEXT PRIMARY KEY, value) WITHOUT ROWID");
        !s.ok()) {
        return s;
    }
    Statement version(db.handle(), "SELECT value FROM tree_meta WHERE name = 'layout'");
    if (!version.valid()) return db.error("SQLite");
    const std::int64_t layout = version.step() == SQLITE_ROW ? version.integer(0) : 0;
    version = Statement();
    if (layout > kLayout) {
        return Status::FailedPrecondition("the tree was written by a newer version (layout " +
                                          std::to_string(layout) + ")");
    }
    if (layout < kLayout) {
        // Index tables of a layout before 4 are rebuilt from the leaves; from 4, long strings
        // move to tree_big. One transaction: a file is left in its old layout or the new.
        if (Status s = db.exec("BEGIN IMMEDIATE"); !s.ok()) return s;
        const std::string isLong =
            "typeof(v) = 'text' AND length(CAST(v AS BLOB)) > " + std::to_string(kInlineBytes);
        const std::string steps =
            std::string(layout < 4 ? "DROP TABLE IF EXISTS tree_index; DROP TABLE IF EXISTS "
                                     "tree_index_rule;"
                                   : "") +
            std::string(kSchema) +
            "INSERT OR REPLACE INTO tree_big(path, bytes, v) SELECT path, "
            "length(CAST(v AS BLOB)), v FROM tree_leaf WHERE " +
            isLong + "; UPDATE tree_leaf SET v = x'03' WHERE " + isLong +
            "; INSERT OR REPLACE INTO tree_meta(name, value) VALUES('layout', " +
            std::to_string(kLayout) + "); COMMIT;";
        if (Status s = db.exec(steps.c_str()); !s.ok()) {
            db.exec("ROLLBACK");
            return s;
        }
    }
    return db.exec(std::string(kSchema).c_str());
}

Status SqliteTreeEngine::syncRules() {
    // What the file indexes now.
    Statement list(writer->db->handle(), "SELECT id, pattern, child FROM tree_index_rule");
    if (!list.valid()) return writer->db->error("SQLite");
    std::vector<std::tuple<std::int64_t, std::string, std::string>> stored;
    int rc;
    while ((rc = list.step()) == SQLITE_ROW) {
        stored.emplace_back(list.integer(0), std::string(list.text(1)), std::string(list.text(2)));
    }
    if (rc != SQLITE_DONE) return writer->stepError();
    list = Statement();

    std::set<std::pair<std::string, std::string>> wanted;
    for (const auto& r : options.indexes) {
        wanted.emplace(r.pattern.toString(), childNameOf(r.child));
    }
    Statement drop(writer->db->handle(), "DELETE FROM tree_index_rule WHERE id = ?1");
    Statement dropRows(writer->db->handle(), "DELETE FROM tree_index WHERE rule = ?1");
    Statement add(writer->db->handle(),
                  "INSERT INTO tree_index_rule(pattern, child) VALUES(?1, ?2) RETURNING id");
    if (!drop.valid() || !dropRows.valid() || !add.valid()) return writer->db->error("SQLite");

    rules.clear();
    for (const auto& [id, pattern, child] : stored) {
        if (wanted.erase({pattern, child})) {
            rules.push_back(
                {id, Path::parse(pattern).keys(),
                 child == ".value" ? std::vector<std::string>{} : Path::parse(child).keys(), child,
                 pattern});
            continue;
        }
        if (Status s = dropRows.reset().bindInt(1, id).run(); !s.ok()) return s;
        if (Status s = drop.reset().bindInt(1, id).run(); !s.ok()) return s;
    }
    for (const auto& [pattern, child] : wanted) {
        add.reset().bindText(1, pattern).bindText(2, child);
        if (add.step() != SQLITE_ROW) return writer->stepError();
        Rule r{add.integer(0), Path::parse(pattern).keys(),
               child == ".value" ? std::vector<std::string>{} : Path::parse(child).keys(), child,
               pattern};
        add.reset();
        if (Status s = buildIndex(r); !s.ok()) return s;
        rules.push_back(std::move(r));
    }
    return Status::Ok();
}

// Indexes every child of every node the rule covers, reading the tree as it is.
Status SqliteTreeEngine::buildIndex(const Rule& rule) {
    // Expand the pattern level by level into the encoded paths of the nodes it covers.
    std::vector<std::string> nodes{std::string()};
    for (const auto& key : rule.pattern) {
        std::vector<std::string> next;
        for (const auto& node : nodes) {
            if (key.starts_with('$')) {
                auto children = writer->childKeys(node);
                if (!children.ok()) return children.status();
                for (const auto& c : *children) next.push_back(node + c);
            } else {
                std::string child = node + encodedKey(key);
                auto e = writer->exists(child);
                if (!e.ok()) return e.status();
                if (*e) next.push_back(std::move(child));
            }
        }
        nodes = std::move(next);
    }
    for (const auto& node : nodes) {
        auto children = writer->childKeys(node);
        if (!children.ok()) return children.status();
        for (const auto& c : *children) {
            if (Status s = refreshIndex(rule, node, c, nullptr); !s.ok()) return s;
        }
    }
    return Status::Ok();
}

Status SqliteTreeEngine::dropIndexRow(const Rule& rule, const std::string& parent,
                                     const std::string& key, const std::string& sv) {
    return writer->idxDelOne.reset()
        .bindInt(1, rule.id)
        .bindBlob(2, parent)
        .bindBlob(3, sv)
        .bindBlob(4, parent + key)
        .run();
}

Status SqliteTreeEngine::storeIndex(const Rule& rule, const std::string& parent,
                                   const std::string& key, const std::string& sv,
                                   const std::vector<std::uint8_t>* copy,
                                   const std::string* oldSv) {
    if (oldSv && *oldSv != sv) {
        if (Status s = dropIndexRow(rule, parent, key, *oldSv); !s.ok()) return s;
    }
    Statement& st = writer->idxPut;
    st.reset().bindInt(1, rule.id).bindBlob(2, parent).bindBlob(3, sv).bindBlob(4, parent + key);
    if (copy) {
        st.bindBlob(5, std::string_view(reinterpret_cast<const char*>(copy->data()), copy->size()));
    } else {
        st.bindNull(5);
    }
    return st.run();
}

Status SqliteTreeEngine::putIndex(const Rule& rule, const std::string& parent,
                                 const std::string& key, const Value& child,
                                 const std::string* oldSv) {
    const std::vector<std::uint8_t> packed = Value::to_msgpack(child);
    return storeIndex(rule, parent, key, sortOfNode(descend(child, rule.child, 0)),
                      packed.size() <= kCopyBytes ? &packed : nullptr, oldSv);
}

namespace {

// The encoded path of the node a rule orders the child `encodedChild` by.
std::string sortTarget(const Rule& rule, const std::string& encodedChild) {
    std::string target = encodedChild;
    for (const auto& k : rule.child) appendKey(target, k);
    return target;
}

}  // namespace

Status SqliteTreeEngine::refreshIndex(const Rule& rule, const std::string& parent,
                                     const std::string& key, const std::string* oldSv,
                                     bool sortKept) {
    const std::string encoded = parent + key;
    Value child;
    bool small = false;
    // A child too large to copy (a category of many scripts, say) is told by its count alone,
    // without building the first kCopyLeaves of it.
    auto large = writer->moreLeavesThan(encoded, kCopyLeaves);
    if (!large.ok()) return large.status();
    if (!*large) {
        if (Status s = writer->readSmallNode(encoded, kCopyLeaves, child, small); !s.ok()) return s;
    }
    if (small && child.is_null())
        return oldSv ? dropIndexRow(rule, parent, key, *oldSv) : Status::Ok();
    if (small) return putIndex(rule, parent, key, child, oldSv);
    // The node it is ordered by was not written: its sort value is the one before.
    if (oldSv && sortKept) return storeIndex(rule, parent, key, *oldSv, nullptr, oldSv);
    auto sv = writer->sortAt(sortTarget(rule, encoded));
    if (!sv.ok()) return sv.status();
    return storeIndex(rule, parent, key, *sv, nullptr, oldSv);
}

const Rule* SqliteTreeEngine::ruleFor(const Path& path, const std::string& child) const {
    const std::string name = childNameOf(child);
    for (const auto& r : rules) {
        if (r.childName == name && r.pattern.size() == path.depth() &&
            r.matches(path.keys(), path.depth())) {
            return &r;
        }
    }
    return nullptr;
}

Status SqliteTreeEngine::resolveServerValues(const Path& at, Value& v, std::int64_t nowMs) {
    if (v.is_object() && v.contains(".sv")) {
        const Value& sv = v.at(".sv");
        if (sv.is_string()) {
            v = Value(nowMs);
            return Status::Ok();
        }
        const Value step = sv.at("increment");
        auto current = writer->leaf(encodePath(at));
        if (!current.ok()) return current.status();
        // A missing node, or one that is no number, takes the step itself.
        v = current->is_number() ? addNumbers(*current, step) : step;
        return Status::Ok();
    }
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (Status s = resolveServerValues(at.child(it.key()), it.value(), nowMs); !s.ok())
                return s;
        }
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (Status s = resolveServerValues(at.child(std::to_string(i)), v[i], nowMs); !s.ok()) {
                return s;
            }
        }
    }
    return Status::Ok();
}

// Replaces the subtree of every written path with its new value, in a few batched
// statements: the ranges that must be emptied are emptied at once, then the new leaves come,
// each replacing the leaf at its path (in place where one is there already).
// A range is a written node's whole subtree when the new value is an object or null, only
// what lies below it when the value is a leaf, and the node alone for a leaf in the way of a
// new value (a node cannot be a leaf and have children). Written paths never overlap, so the
// order of these steps does not matter. The long strings of tree_big go with the same ranges,
// each written node's own included: its new value, long or not, takes the old one's place.
Status SqliteTreeEngine::applyLeaves(const std::vector<std::pair<Path, Value>>& writes) {
    std::vector<std::string> ranges;  // lo, hi, lo, hi, ...
    // For each range, whether it starts below its node (a leaf written there): the range of
    // tree_big then starts at the node itself, its lo less the last byte.
    std::vector<bool> below;
    std::set<std::string> seenAncestors;
    std::vector<std::pair<std::string, const Value*>> leaves;
    struct Walk {
        std::vector<std::pair<std::string, const Value*>>& leaves;
        std::string& at;
        void operator()(const Value& node) {
            if (!node.is_object()) {
                leaves.emplace_back(at, &node);
                return;
            }
            for (auto it = node.begin(); it != node.end(); ++it) {
                const std::size_t mark = at.size();
                appendKey(at, it.key());
                (*this)(it.value());
                at.resize(mark);
            }
        }
    };
    // The ranges of tree_leaf: the same, but for a small object written whole only the gaps
    // between its new leaves, whose rows are then updated in place rather than deleted and
    // inserted again.
    std::vector<std::string> leafRanges;
    // The written nodes' ancestors, where a leaf would be in the way of the new values.
    std::vector<std::string> ancestors;
    const Path* lastParent = nullptr;
    for (const auto& [path, value] : writes) {
        std::string encoded = encodePath(path);
        ranges.push_back(value.is_null() || value.is_object() ? encoded : encoded + kFirstChild);
        ranges.push_back(subtreeEnd(encoded));
        below.push_back(!value.is_null() && !value.is_object());
        if (value.is_null()) {
            leafRanges.insert(leafRanges.end(), ranges.end() - 2, ranges.end());
            continue;
        }
        const std::size_t ownRange = ranges.size() - 2;
        // Writes below the same parent share their ancestors.
        const bool sameParent =
            lastParent && lastParent->depth() == path.depth() &&
            std::equal(path.keys().begin(), path.keys().end() - 1, lastParent->keys().begin());
        lastParent = &path;
        if (!sameParent) {
            std::string ancestor;
            for (std::size_t i = 0; i < path.depth(); ++i) {
                if (seenAncestors.insert(ancestor).second) ancestors.push_back(ancestor);
                appendKey(ancestor, path.keys()[i]);
            }
        }
        const std::size_t first = leaves.size();
        Walk{leaves, encoded}(value);
        const std::size_t count = leaves.size() - first;
        if (!value.is_object() || count == 0 || count > kBatch) {
            leafRanges.push_back(ranges[ownRange]);
            leafRanges.push_back(ranges[ownRange + 1]);
            continue;
        }
        // Every row in the node's range but the new leaves' own: before the first, between
        // two (past the first one's own row, whose descendants sort before the next), after
        // the last.
        std::vector<std::string_view> mine;
        for (std::size_t i = first; i < leaves.size(); ++i) mine.push_back(leaves[i].first);
        std::sort(mine.begin(), mine.end());
        std::string lo = ranges[ownRange];
        for (std::string_view leaf : mine) {
            leafRanges.push_back(std::move(lo));
            leafRanges.emplace_back(leaf);
            lo.assign(leaf);
            lo += '\0';
        }
        leafRanges.push_back(std::move(lo));
        leafRanges.push_back(ranges[ownRange + 1]);
    }
    // A long string's row goes with its leaf's: where no leaf was in the way, neither was one.
    bool ancestorLeaves = false;
    for (const auto kind : {Conn::Batch::DeleteLeafRows, Conn::Batch::DeleteBigRows}) {
        if (kind == Conn::Batch::DeleteBigRows && !ancestorLeaves) break;
        for (std::size_t from = 0; from < ancestors.size(); from += kBatch) {
            const std::size_t n = std::min<std::size_t>(kBatch, ancestors.size() - from);
            Statement& st = writer->batch(kind, n);
            if (!st.valid()) return writer->batchError();
            st.reset();
            for (std::size_t i = 0; i < n; ++i)
                st.bindBlobRef(static_cast<int>(i + 1), ancestors[from + i]);
            if (Status s = st.run(); !s.ok()) return s;
            ancestorLeaves |= sqlite3_changes(writer->db->handle()) > 0;
        }
    }
    for (const auto kind : {Conn::Batch::DeleteRanges, Conn::Batch::DeleteBigRanges}) {
        const std::vector<std::string>& of = kind == Conn::Batch::DeleteRanges ? leafRanges : ranges;
        // A few ranges cost less one by one, each a seek, than joined in one statement.
        if (of.size() <= 2 * kFewRanges) {
            Statement& st = kind == Conn::Batch::DeleteRanges ? writer->leafDelRange
                                                              : writer->bigDelRange;
            for (std::size_t i = 0; i < of.size(); i += 2) {
                std::string_view lo = of[i];
                if (kind == Conn::Batch::DeleteBigRanges && below[i / 2]) lo.remove_suffix(1);
                if (Status s = st.reset().bindBlobRef(1, lo).bindBlobRef(2, of[i + 1]).run();
                    !s.ok())
                    return s;
            }
            continue;
        }
        for (std::size_t from = 0; from < of.size(); from += 2 * kBatch) {
            const std::size_t n = std::min<std::size_t>(kBatch, (of.size() - from) / 2);
            Statement& st = writer->batch(kind, n);
            if (!st.valid()) return writer->batchError();
            st.reset();
            for (std::size_t i = 0; i < 2 * n; ++i) {
                std::string_view bound = of[from + i];
                if (kind == Conn::Batch::DeleteBigRanges && i % 2 == 0 && below[(from + i) / 2])
                    bound.remove_suffix(1);
                st.bindBlobRef(static_cast<int>(i + 1), bound);
            }
            if (Status s = st.run(); !s.ok()) return s;
        }
    }
    for (std::size_t from = 0; from < leaves.size(); from += kBatch) {
        const std::size_t n = std::min<std::size_t>(kBatch, leaves.size() - from);
        Statement& st = writer->batch(Conn::Batch::PutLeaves, n);
        if (!st.valid()) return writer->batchError();
        st.reset();
        for (std::size_t i = 0; i < n; ++i) {
            const auto& [at, value] = leaves[from + i];
            st.bindBlobRef(static_cast<int>(2 * i + 1), at);
            if (value->is_string() && value->get_ref<const std::string&>().size() > kInlineBytes) {
                const std::string& text = value->get_ref<const std::string&>();
                if (Status s = writer->bigPut.reset()
                                   .bindBlobRef(1, at)
                                   .bindInt(2, static_cast<std::int64_t>(text.size()))
                                   .bindTextRef(3, text)
                                   .run();
                    !s.ok()) {
                    return s;
                }
                st.bindBlob(static_cast<int>(2 * i + 2), std::string_view(&kBigTag, 1));
            } else {
                bindLeaf(st, static_cast<int>(2 * i + 2), *value);
            }
        }
        if (Status s = st.run(); !s.ok()) return s;
    }
    return Status::Ok();
}

Status SqliteTreeEngine::planIndexes(const std::vector<std::pair<Path, Value>>& writes,
                                    std::vector<IndexTouch>& touches) {
    std::set<std::tuple<const Rule*, std::string, std::string>> seen;
    for (const auto& rule : rules) {
        const std::size_t d = rule.pattern.size();
        const Path* last = nullptr;  // the last write below a covered child of this rule
        for (const auto& [path, value] : writes) {
            if (path.depth() <= d) continue;
            const auto& keys = path.keys();
            // Writes below the same child usually come together: compare their keys first.
            if (last && std::equal(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(d + 1),
                                   last->keys().begin())) {
                continue;
            }
            if (!rule.matches(keys, d)) continue;
            last = &path;
            std::string parent = encodeKeys(keys, 0, d);
            std::string key = encodedKey(keys[d]);
            if (!seen.emplace(&rule, parent, key).second) continue;
            const bool whole = path.depth() == d + 1 && !value.is_null();
            touches.push_back({&rule, std::move(parent), std::move(key), std::string(),
                               whole ? &value : nullptr});
            // Whether the child's sort value may have changed, judged for the usual few writes.
            if (!whole && writes.size() <= kBatch) {
                std::vector<std::string> target(keys.begin(),
                                                keys.begin() + static_cast<std::ptrdiff_t>(d + 1));
                target.insert(target.end(), rule.child.begin(), rule.child.end());
                const Path sortNode(std::move(target));
                touches.back().sortKept =
                    std::none_of(writes.begin(), writes.end(), [&](const auto& w) {
                        return w.first.isAncestorOrSame(sortNode) ||
                               sortNode.isAncestorOrSame(w.first);
                    });
            }
        }
    }
    for (auto& t : touches) {
        auto sv = writer->sortAt(sortTarget(*t.rule, t.parent + t.key));
        if (!sv.ok()) return sv.status();
        t.oldSv = std::move(sv).value();
    }
    return Status::Ok();
}

Status SqliteTreeEngine::maintainIndexes(const std::vector<std::pair<Path, Value>>& writes,
                                        const std::vector<IndexTouch>& touches) {
    for (const auto& rule : rules) {
        for (const auto& [path, value] : writes) {
            if (path.depth() > rule.pattern.size() || !rule.matches(path.keys(), path.depth()))
                continue;
            // The write replaced whole nodes the rule covers: their entries come from the
            // value written.
            const std::string encoded = encodePath(path);
            if (Status s = writer->idxDelRange.reset()
                               .bindInt(1, rule.id)
                               .bindBlob(2, encoded)
                               .bindBlob(3, subtreeEnd(encoded))
                               .run();
                !s.ok()) {
                return s;
            }
            if (value.is_null()) continue;
            struct Expand {
                SqliteTreeEngine& impl;
                const Rule& rule;
                Status operator()(const Value& node, std::size_t level, std::string& at) {
                    if (!node.is_object()) return Status::Ok();
                    if (level == rule.pattern.size()) {
                        for (auto it = node.begin(); it != node.end(); ++it) {
                            if (Status s =
                                    impl.putIndex(rule, at, encodedKey(it.key()), it.value());
                                !s.ok()) {
                                return s;
                            }
                        }
                        return Status::Ok();
                    }
                    const std::string& want = rule.pattern[level];
                    for (auto it = node.begin(); it != node.end(); ++it) {
                        if (!want.starts_with('$') && want != it.key()) continue;
                        const std::size_t mark = at.size();
                        appendKey(at, it.key());
                        Status s = (*this)(it.value(), level + 1, at);
                        at.resize(mark);
                        if (!s.ok()) return s;
                    }
                    return Status::Ok();
                }
            };
            std::string at = encoded;
            if (Status s = Expand{*this, rule}(value, path.depth(), at); !s.ok()) return s;
        }
    }
    for (const auto& t : touches) {
        Status s = t.written ? putIndex(*t.rule, t.parent, t.key, *t.written, &t.oldSv)
                             : refreshIndex(*t.rule, t.parent, t.key, &t.oldSv, t.sortKept);
        if (!s.ok()) return s;
    }
    return Status::Ok();
}

Status SqliteTreeEngine::write(std::vector<std::pair<Path, Value>> writes, const Check& check,
                               const Quota* quota) {
    if (Status s = checkWrites(writes); !s.ok()) return s;
    if (writes.empty()) return Status::Ok();

    Pending me;
    me.write.writes = std::move(writes);
    me.check = check ? &check : nullptr;
    me.quota = quota;
    // What needs no tree is done before the writer is taken: a large value is walked here
    // rather than while the group's other writes wait.
    for (auto& [path, value] : me.write.writes) normalise(value);
    if (std::any_of(me.write.writes.begin(), me.write.writes.end(),
                    [](const auto& w) { return holdsServerValue(w.second); }))
        me.unresolved = me.write.writes;
    if (check && !me.unresolved) {
        std::size_t most = kSnapshotCheckLeaves;
        bool large = false;
        for (const auto& [path, value] : me.write.writes)
            if ((large = moreLeavesThan(value, most))) break;
        if (large) {
            if (Status s = checkOnSnapshot(me.write, check); !s.ok()) {
                for (auto& [path, value] : me.write.writes) dismantle(value);
                return s;
            }
        }
    }
    bool lead = false;
    {
        std::lock_guard lock(groupMutex);
        waiting.push_back(&me);
        lead = !std::exchange(committing, true);
    }
    if (!lead) {
        std::unique_lock lock(me.m);
        me.woken.wait(lock, [&] { return me.turn != Pending::Turn::Wait; });
        lead = me.turn == Pending::Turn::Lead;
    }
    if (lead) {
        // This write is the first that waits: its thread commits it with those behind it.
        std::vector<Pending*> group;
        const std::size_t most = options.shareCommits ? kMaxGroup : 1;
        {
            std::lock_guard lock(groupMutex);
            while (!waiting.empty() && group.size() < most) {
                group.push_back(waiting.front());
                waiting.pop_front();
            }
        }
        {
            std::lock_guard writing(writeMutex);
            commitGroup(group);
        }
        // The next leader first, so that the next group commits while this one's writes
        // are woken.
        Pending* next = nullptr;
        {
            std::lock_guard lock(groupMutex);
            if (waiting.empty()) {
                committing = false;
            } else {
                next = waiting.front();
            }
        }
        if (next) next->wake(Pending::Turn::Lead);
        for (Pending* p : group)
            if (p != &me) p->wake(Pending::Turn::Done);
    }
    // A write that failed gives its memory back without allocating (a large one may have
    // failed for want of memory).
    if (!me.status.ok()) {
        for (auto& [path, value] : me.write.writes) dismantle(value);
    }
    return me.status;
}

// A large write is checked first on a read snapshot of the tree, before it waits for the
// writer: a write the check refuses there is refused without keeping the writer (and the
// writes queued behind it) for the walk of its keys. The snapshot is of a moment after the
// write arrived, so a refusal there is one the write could have had inside the writer. A
// write granted there is checked again inside the writer, where the tree may have changed
// since; only a refusal ends it here, and anything else (a failed read) leaves the decision
// to that check.
Status SqliteTreeEngine::checkOnSnapshot(const ResolvedWrite& write, const Check& check) {
    try {
        Reader r(*this);
        if (!r.acquire().ok()) return Status::Ok();
        Transaction tx(*r->db, r->begin, r->commit, r->rollback);
        if (!tx.status().ok()) return Status::Ok();
        WriterView view(*r);
        Status s = check(view, write);
        if (s.code() == Status::Code::PermissionDenied) return s;
    } catch (const std::bad_alloc&) {
        return Status::Unavailable(std::string(kOutOfMemoryMessage));
    } catch (const std::exception&) {
        // Left to the check inside the writer, which answers it for this write alone.
    }
    return Status::Ok();
}

Status SqliteTreeEngine::apply(Pending& p) {
    Conn& w = *writer;
    // Made while memory is there: the answer to a write that runs out of it must not need
    // any, or the failure would leave the group (and every write behind it) without an end.
    Status outOfMemory = Status::Unavailable(std::string(kOutOfMemoryMessage));
    try {
        // Only a write that holds server values has any to resolve (see write()).
        const std::int64_t nowMs = now();
        p.write.nowMs = nowMs;
        for (auto& [path, value] : p.write.writes) {
            if (!p.unresolved) break;
            if (Status s = resolveServerValues(path, value, nowMs); !s.ok())
                return storageFailure(s);
            normalise(value);
        }
        // The check sees the writes where the rest of the write reads them: nothing is copied.
        const auto& all = p.write.writes;
        if (p.check) {
            WriterView view(w);
            if (Status s = (*p.check)(view, p.write); !s.ok()) return s;
        }
        if (Status s = account(p); !s.ok()) return s;
        std::vector<IndexTouch> touches;
        if (Status s = planIndexes(all, touches); !s.ok()) return storageFailure(s);
        if (Status s = applyLeaves(all); !s.ok()) return storageFailure(s);
        if (Status s = maintainIndexes(all, touches); !s.ok()) return storageFailure(s);
        return Status::Ok();
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    } catch (const std::exception& e) {
        try {
            return Status::Internal(std::string("the write failed: ") + e.what());
        } catch (const std::bad_alloc&) {
            return outOfMemory;
        }
    }
}

Status SqliteTreeEngine::account(const Pending& p) {
    if (!usage->enabled()) return Status::Ok();
    auto change = usage->change(p.write.writes);
    if (!change.ok()) return storageFailure(change.status());
    if (p.quota) {
        auto it = change->find(p.quota->account);
        if (it != change->end() && it->second > 0) {
            auto held = usage->bytesOf(p.quota->account);
            if (!held.ok()) return storageFailure(held.status());
            if (*held + it->second > p.quota->bytes)
                return Status::FailedPrecondition(quotaMessage(p.quota->bytes, *held, it->second));
        }
    }
    return storageFailure(usage->add(*change));
}

void SqliteTreeEngine::tellCommitted(Pending& p) {
    CommittedWrite w{std::move(p.write.writes), ++commitPosition};
    if (options.committed) options.committed(std::move(w));
    // What the observer left goes without allocating (memory may be short after a large write).
    for (auto& [path, value] : w.writes) dismantle(value);
}

void SqliteTreeEngine::commitAlone(Pending& p) {
    Conn& w = *writer;
    p.applied = false;
    // Rolled back on every path but the commit: a write left open would refuse every later one.
    Transaction tx(*w.db, w.beginWrite, w.commit, w.rollback);
    if (!tx.status().ok()) {
        p.status = storageFailure(tx.status());
        return;
    }
    p.status = apply(p);
    if (!p.status.ok()) return;
    if (Status s = tx.commit(); !s.ok()) {
        p.status = storageFailure(s);
        return;
    }
    if (failed.load(std::memory_order_relaxed)) setWriteFailure({});
    countCommit(1);
    // Still holding the writer: observers hear of the commits in their order.
    tellCommitted(p);
}

void SqliteTreeEngine::commitGroup(const std::vector<Pending*>& group) {
    if (group.size() == 1) return commitAlone(*group.front());
    Conn& w = *writer;
    sqlite3* h = w.db->handle();
    // The writes that are in the group but not durable yet; should the group be lost (SQLite
    // ends a transaction by itself after some failures, or the commit fails), each is made
    // again alone, in its order, so that no write fails for a neighbour's sake.
    auto again = [&](std::size_t upTo) {
        for (std::size_t i = 0; i < upTo; ++i) {
            Pending& p = *group[i];
            if (!p.applied) continue;
            if (p.unresolved) p.write.writes = *p.unresolved;
            commitAlone(p);
        }
    };
    Transaction tx(*w.db, w.beginWrite, w.commit, w.rollback);
    if (!tx.status().ok()) {
        for (Pending* p : group) p->status = storageFailure(tx.status());
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        Pending& p = *group[i];
        if (Status s = w.savepoint.run(); !s.ok()) {
            tx.rollback();
            again(i);
            for (std::size_t j = i; j < group.size(); ++j) commitAlone(*group[j]);
            return;
        }
        p.status = apply(p);
        if (p.status.ok()) {
            p.applied = w.release.run().ok();
        } else {
            (void)w.rollbackTo.run();
            (void)w.release.run();
        }
        if (!p.applied && p.status.ok()) p.status = Status::Internal("cannot keep a write");
        if (sqlite3_get_autocommit(h) != 0) {
            // The transaction ended with this write's failure: what it held is gone.
            tx.rollback();
            again(i);
            for (std::size_t j = i + 1; j < group.size(); ++j) commitAlone(*group[j]);
            return;
        }
    }
    if (Status s = tx.commit(); !s.ok()) {
        storageFailure(s);
        again(group.size());
        return;
    }
    if (failed.load(std::memory_order_relaxed)) setWriteFailure({});
    countCommit(static_cast<std::size_t>(
        std::count_if(group.begin(), group.end(), [](const Pending* p) { return p->applied; })));
    for (Pending* p : group) {
        if (!p->applied) continue;
        p->applied = false;
        tellCommitted(*p);
    }
}

// What a failed statement of the writer means for the client: a full disk and a lack of
// memory are conditions that pass, told apart from a fault. A full disk is remembered until a
// write (or writable()) succeeds again.
Status SqliteTreeEngine::storageFailure(Status s) {
    if (s.ok() || s.code() != Status::Code::Internal) return s;
    const int code = sqlite3_errcode(writer->db->handle()) & 0xff;
    if (code == SQLITE_FULL) {
        full.store(true, std::memory_order_relaxed);
        setWriteFailure(s.message());
        return Status::Unavailable(std::string(kStoreFullMessage));
    }
    if (code == SQLITE_NOMEM) return Status::Unavailable(std::string(kOutOfMemoryMessage));
    if (code == SQLITE_IOERR || code == SQLITE_READONLY || code == SQLITE_CANTOPEN) {
        full.store(false, std::memory_order_relaxed);
        setWriteFailure(s.message());
    }
    return s;
}

void SqliteTreeEngine::setWriteFailure(std::string failure) {
    std::lock_guard lock(failureMutex);
    failed.store(!failure.empty(), std::memory_order_relaxed);
    if (failure.empty()) full.store(false, std::memory_order_relaxed);
    writeFailure = std::move(failure);
}

Status SqliteTreeEngine::probeWrite(bool wrote) {
    Conn& w = *writer;
    // A transaction still open here can only come from a path that lost track of it.
    if (sqlite3_get_autocommit(w.db->handle()) == 0) {
        (void)w.rollback.run();
        return Status::Internal("the tree's writer was left inside a transaction (rolled back)");
    }
    Transaction tx(*w.db, w.beginWrite, w.commit, w.rollback);
    if (!tx.status().ok()) return storageFailure(tx.status());
    if (!wrote) return Status::Ok();  // rolled back: the writer can take a write
    Statement st(w.db->handle(),
                 "INSERT OR REPLACE INTO tree_meta(name, value) VALUES('probe', ?1)");
    if (!st.valid()) return w.db->error("SQLite");
    if (Status s = st.bindInt(1, now()).run(); !s.ok()) return storageFailure(s);
    if (Status s = tx.commit(); !s.ok()) return storageFailure(s);
    setWriteFailure({});
    return Status::Ok();
}

Result<std::unique_ptr<TreeEngine>> openSqliteTreeEngine(const std::string& file,
                                                         TreeStore::Options options) {
    auto impl = std::make_unique<SqliteTreeEngine>();
    impl->file = file;
    impl->options = std::move(options);
    auto c = openConn(file, true, impl->options.synchronousFull);
    if (!c.ok()) return c.status();
    impl->writer = std::move(c).value();
    Conn& w = *impl->writer;
    if (Status s = impl->migrate(); !s.ok()) {
        return Status::FailedPrecondition(file + ": cannot set up the tree tables: " + s.message());
    }
    if (Status s = w.prepare(); !s.ok()) return s;
    impl->usage = std::make_unique<Usage>(*w.db, impl->options.accountNodes);
    {
        Transaction tx(*w.db, w.beginWrite, w.commit, w.rollback);
        if (!tx.status().ok()) return tx.status();
        if (Status s = impl->syncRules(); !s.ok()) return s;
        if (Status s = impl->usage->sync(); !s.ok()) return s;
        if (Status s = tx.commit(); !s.ok()) return s;
    }
    return std::unique_ptr<TreeEngine>(std::move(impl));
}

Result<Value> SqliteTreeEngine::get(const Path& path) const {
    Reader r(*this);
    if (Status s = r.acquire(); !s.ok()) return s;
    Value out;
    if (Status s = r->readNode(encodePath(path), out); !s.ok()) return s;
    return out;
}

Status SqliteTreeEngine::scan(const Path& path, const LeafVisitor& visit) const {
    Reader r(*this);
    if (Status s = r.acquire(); !s.ok()) return s;
    const std::string base = encodePath(path);
    // One statement stepped from the first row to the last reads one snapshot.
    Statement& st = r->subtree;
    st.reset().bindBlob(1, base).bindBlob(2, subtreeEnd(base));
    std::vector<std::string_view> keys;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        const std::string_view at = st.blob(0);
        if (at.size() < base.size() || !splitKeys(at.substr(base.size()), keys)) continue;
        if (!visit(keys, readLeaf(st, 1))) break;
    }
    st.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return r->stepError();
    return Status::Ok();
}

Status SqliteTreeEngine::scanChildKeys(const Path& path,
                                const std::function<bool(std::string_view)>& visit) const {
    Reader r(*this);
    if (Status s = r.acquire(); !s.ok()) return s;
    Transaction tx(*r->db, r->begin, r->commit, r->rollback);  // one snapshot for every step
    if (!tx.status().ok()) return tx.status();
    const std::string base = encodePath(path);
    std::string lo = base + kFirstChild;
    const std::string hi = subtreeEnd(base);
    std::vector<std::string_view> keys;
    for (;;) {
        auto k = r->edgeChild(base, lo, hi, false);
        if (!k.ok()) return k.status();
        if (k->empty()) break;
        lo = subtreeEnd(base + *k);
        if (!splitKeys(*k, keys) || keys.size() != 1) continue;
        if (!visit(keys.front())) break;
    }
    return tx.commit();
}

Result<std::optional<Value>> SqliteTreeEngine::getBounded(const Path& path, std::int64_t maxLeaves,
                                                   std::int64_t maxBytes) const {
    Reader r(*this);
    if (Status s = r.acquire(); !s.ok()) return s;
    const std::string encoded = encodePath(path);
    Value out;
    bool small = false;
    // Most reads are small and read once. Past a few leaves, a node of more than the bound is
    // told by stepping over its keys, which costs far less than building the value up to the
    // bound only to drop it.
    constexpr std::int64_t kFirstTry = 1024;
    if (maxLeaves > kFirstTry) {
        if (Status s = r->readSmallNode(encoded, kFirstTry, out, small, maxBytes); !s.ok())
            return s;
        if (small) return std::optional<Value>(std::move(out));
        auto large = r->moreLeavesThan(encoded, maxLeaves);
        if (!large.ok()) return large.status();
        if (*large) return std::optional<Value>();
    }
    if (Status s = r->readSmallNode(encoded, maxLeaves, out, small, maxBytes); !s.ok()) return s;
    if (!small) return std::optional<Value>();
    return std::optional<Value>(std::move(out));
}

Result<Value> SqliteTreeEngine::query(const Path& path, const Query& q) const {
    const std::optional<Value>& start = q.equalTo ? q.equalTo : q.startAt;
    const std::optional<Value>& end = q.equalTo ? q.equalTo : q.endAt;
    const bool last = q.limitToLast.has_value();
    const std::int64_t limit = q.limitToFirst ? *q.limitToFirst : (last ? *q.limitToLast : -1);
    const std::string base = encodePath(path);

    Reader r(*this);
    Value out = Value::object();
    if (q.order == Query::Order::None || q.order == Query::Order::Key) {
        std::string lo, hi;
        if (Status s = keyRange(base, start, end, lo, hi); !s.ok()) return s;
        if (Status s = r.acquire(); !s.ok()) return s;
        if (lo < hi) {
            if (q.shallow) {
                Transaction tx(*r->db, r->begin, r->commit, r->rollback);
                if (!tx.status().ok()) return tx.status();
                std::int64_t n = 0;
                while (limit < 0 || n < limit) {
                    auto k = r->edgeChild(base, lo, hi, last);
                    if (!k.ok()) return k.status();
                    if (k->empty()) break;
                    std::vector<std::string_view> keys;
                    splitKeys(*k, keys);
                    out[keys.front()] = true;
                    if (last) {
                        hi = base + *k;
                    } else {
                        lo = subtreeEnd(base + *k);
                    }
                    ++n;
                }
                (void)tx.commit();
            } else if (Status s = r->readRange(base, lo, hi, out, limit, last); !s.ok()) {
                return s;
            }
        }
    } else {
        const std::string child = q.order == Query::Order::Value ? ".value" : q.child;
        const Rule* rule = this->ruleFor(path, child);
        if (!rule) return Status::InvalidArgument(indexError(child, path));
        if (Status s = r.acquire(); !s.ok()) return s;
        const std::string lo = start ? sortValue(*start) : kSortMin;
        const std::string hi = end ? sortValue(*end) : kSortMax;
        Statement& st = last ? r->idxDesc : r->idxAsc;
        st.reset()
            .bindInt(1, rule->id)
            .bindBlob(2, base)
            .bindBlob(3, lo)
            .bindBlob(4, hi)
            .bindInt(5, limit);
        // Children without a copy are read from their leaves in the same read transaction.
        Transaction tx(*r->db, r->begin, r->commit, r->rollback);
        if (!tx.status().ok()) return tx.status();
        std::vector<std::pair<std::string, std::string>> uncopied;  // (key, encoded child)
        std::vector<std::string_view> split;
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            const std::string_view child = st.blob(0);
            if (child.size() <= base.size() || !splitKeys(child.substr(base.size()), split) ||
                split.size() != 1) {
                continue;
            }
            Value& slot = out[split.front()];
            if (q.shallow) {
                slot = true;
            } else if (st.type(1) == SQLITE_BLOB) {
                const std::string_view copy = st.blob(1);
                slot = Value::from_msgpack(copy.begin(), copy.end(), true, false);
            } else {
                uncopied.emplace_back(split.front(), child);
            }
        }
        st.reset();
        if (rc != SQLITE_DONE) return r->stepError();
        for (const auto& [key, child] : uncopied) {
            if (Status s = r->readNode(child, out[key]); !s.ok()) return s;
        }
        (void)tx.commit();
    }
    if (out.empty()) return Value();
    if (q.shallow) {
        for (auto& v : out) v = true;
    }
    return out;
}

namespace {

std::int64_t leavesOf(const Value& v) {
    if (!v.is_object() && !v.is_array()) return 1;
    std::int64_t n = 0;
    for (const Value& c : v) n += leavesOf(c);
    return n;
}

}  // namespace

Status SqliteTreeEngine::selectChildren(Conn& c, const Path& path, const Query& q,
                                       const Selected& visit) const {
    const std::optional<Value>& start = q.equalTo ? q.equalTo : q.startAt;
    const std::optional<Value>& end = q.equalTo ? q.equalTo : q.endAt;
    const bool last = q.limitToLast.has_value();
    const std::int64_t limit = q.limitToFirst ? *q.limitToFirst : (last ? *q.limitToLast : -1);
    const std::string base = encodePath(path);
    std::vector<std::string_view> keys;
    if (q.order == Query::Order::None || q.order == Query::Order::Key) {
        return walkKeyOrder(
            base, start, end, last, limit,
            [&](const std::string& lo, const std::string& hi, bool fromEnd) {
                return c.edgeChild(base, lo, hi, fromEnd);
            },
            [&](const std::string& child, std::string_view key) { return visit(child, key, nullptr); });
    }
    const std::string child = q.order == Query::Order::Value ? ".value" : q.child;
    const Rule* rule = ruleFor(path, child);
    if (!rule) return Status::InvalidArgument(indexError(child, path));
    const std::string lo = start ? sortValue(*start) : kSortMin;
    const std::string hi = end ? sortValue(*end) : kSortMax;
    Statement& st = last ? c.idxDesc : c.idxAsc;
    st.reset()
        .bindInt(1, rule->id)
        .bindBlob(2, base)
        .bindBlob(3, lo)
        .bindBlob(4, hi)
        .bindInt(5, limit);
    int rc;
    std::string at;
    while ((rc = st.step()) == SQLITE_ROW) {
        at.assign(st.blob(0));
        if (at.size() <= base.size() ||
            !splitKeys(std::string_view(at).substr(base.size()), keys) || keys.size() != 1) {
            continue;
        }
        std::string_view copy;
        if (st.type(1) == SQLITE_BLOB) copy = st.blob(1);
        if (!visit(at, keys.front(), st.type(1) == SQLITE_BLOB ? &copy : nullptr)) break;
    }
    st.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return c.stepError();
    return Status::Ok();
}

Result<std::optional<Value>> SqliteTreeEngine::queryBounded(const Path& path, const Query& q,
                                                     std::int64_t maxLeaves,
                                                     std::int64_t maxBytes) const {
    Reader r(*this);
    if (Status s = r.acquire(); !s.ok()) return s;
    Transaction tx(*r->db, r->begin, r->commit, r->rollback);  // one snapshot for every child
    if (!tx.status().ok()) return tx.status();
    Value out = Value::object();
    std::int64_t leaves = 0, bytes = 0;
    bool over = false;
    Status failed;
    Status s = this->selectChildren(
        *r, path, q, [&](const std::string& child, std::string_view key, const std::string_view* copy) {
            Value& slot = out[std::string(key)];
            if (q.shallow) {
                slot = true;
                bytes += static_cast<std::int64_t>(child.size());
            } else if (copy) {
                slot = Value::from_msgpack(copy->begin(), copy->end(), true, false);
                leaves += leavesOf(slot);
                bytes += static_cast<std::int64_t>(child.size() + copy->size());
            } else {
                Statement& st = r->boundedNode;
                st.reset()
                    .bindBlob(1, child)
                    .bindBlob(2, subtreeEnd(child))
                    .bindInt(3, maxLeaves - leaves + 1)
                    .bindInt(4, maxBytes - bytes);
                std::int64_t rows = 0, read = 0;
                failed = r->collect(st, child, slot, -1, &rows, maxBytes - bytes, &over, &read);
                leaves += rows - 1;  // a shallow child counts as one leaf above
                bytes += read;
            }
            ++leaves;
            over = over || leaves > maxLeaves || bytes > maxBytes;
            return failed.ok() && !over;
        });
    if (!s.ok()) return s;
    if (!failed.ok()) return failed;
    (void)tx.commit();
    if (over) return std::optional<Value>();
    if (out.empty()) return std::optional<Value>(Value());
    return std::optional<Value>(std::move(out));
}

Status SqliteTreeEngine::scanQuery(const Path& path, const Query& q, const LeafVisitor& visit) const {
    Reader r(*this);
    if (Status s = r.acquire(); !s.ok()) return s;
    Transaction tx(*r->db, r->begin, r->commit, r->rollback);  // one snapshot for every child
    if (!tx.status().ok()) return tx.status();
    const std::size_t base = encodePath(path).size();
    static const Value yes(true);
    std::vector<std::string_view> keys;
    Status failed;
    bool stopped = false;
    Status s = this->selectChildren(
        *r, path, q, [&](const std::string& child, std::string_view key, const std::string_view*) {
            if (q.shallow) {
                keys.assign(1, key);
                return !(stopped = !visit(keys, yes));
            }
            // The child's leaves, on the same connection and snapshot (copies in the index
            // are left: the leaves give the same value in the same order).
            Statement& st = r->subtree;
            st.reset().bindBlob(1, child).bindBlob(2, subtreeEnd(child));
            int rc;
            while ((rc = st.step()) == SQLITE_ROW) {
                const std::string_view at = st.blob(0);
                if (at.size() <= base || !splitKeys(at.substr(base), keys)) continue;
                if (!visit(keys, readLeaf(st, 1))) {
                    stopped = true;
                    break;
                }
            }
            st.reset();
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) failed = r->stepError();
            return failed.ok() && !stopped;
        });
    if (!s.ok()) return s;
    if (!failed.ok()) return failed;
    return tx.commit();
}

Result<std::int64_t> SqliteTreeEngine::accountBytes(const std::string& account) {
    std::lock_guard writing(this->writeMutex);
    return this->usage->bytesOf(account);
}

std::string quotaMessage(std::int64_t quota, std::int64_t held, std::int64_t adds) {
    constexpr std::int64_t kMiB = 1 << 20;
    std::string size = std::to_string(quota) + " bytes";
    if (quota % kMiB == 0) size = std::to_string(quota / kMiB) + " MiB (" + size + ")";
    return std::string(kQuotaMessage) + ": each account may keep " + size + " and this one holds " +
           std::to_string(held) + "; the write would add " + std::to_string(adds) +
           ". Nothing was written";
}

bool isOverQuota(const Status& s) {
    return s.code() == Status::Code::FailedPrecondition && s.message().starts_with(kQuotaMessage);
}

TreeStore::Stats SqliteTreeEngine::stats() const {
    const SqliteTreeEngine& d = *this;
    Stats s;
    s.commits = d.commits.load(std::memory_order_relaxed);
    s.writes = d.writesCommitted.load(std::memory_order_relaxed);
    for (int i = 0; i < TreeStore::kGroupBuckets; ++i)
        s.groups[i] = d.groupSizes[i].load(std::memory_order_relaxed);
    s.writesFailing = d.failed.load(std::memory_order_relaxed);
    s.diskFull = s.writesFailing && d.full.load(std::memory_order_relaxed);
    return s;
}

Status SqliteTreeEngine::writable() {
    std::unique_lock lock(this->writeMutex, std::defer_lock);
    std::string failure;
    {
        std::lock_guard f(this->failureMutex);
        failure = this->writeFailure;
    }
    // A long write holds the writer: busy is not broken, unless the last write failed. The
    // wait polls try_lock() rather than try_lock_for(), whose clock-based lock the thread
    // sanitizer cannot follow (it then reports the unlock as one of an unlocked mutex).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!lock.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            if (failure.empty()) return Status::Ok();
            return Status::Unavailable("the last write failed: " + failure);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Status s = this->probeWrite(!failure.empty());
    if (s.ok()) return s;
    if (isStoreFull(s)) return Status::Unavailable("the disk is full: " + failure);
    return s;
}

bool isStoreFull(const Status& s) {
    return s.code() == Status::Code::Unavailable && s.message() == kStoreFullMessage;
}

}  // namespace quorin
