/*
 * Keeps a running byte count per account in tree_usage, next to the leaves it measures. An account
 * is the second key of a path whose first key is one of the account nodes. The count is first
 * brought in line with the stored leaves, which happens only when the mark in tree_meta differs
 * from the configured nodes. After that each write is measured against the tree as it stands, and
 * the resulting differences are added to the table. Measuring must come before the write is
 * applied, since the old sizes are read from the rows it replaces.
 */
#include <algorithm>
#include <limits>
#include <set>

#include "store/encoding_internal.h"
#include "store/usage_internal.h"

namespace quorin::store {

namespace {

// A leaf row's bytes in SQL, as leafBytes() counts them: a long string's from tree_big (its
// row holds the tag x'03'), a text's or a tag's own bytes, 8 for a number.
constexpr const char* kRowBytes =
    "length(path) + CASE WHEN v IS x'03' THEN (SELECT b.bytes FROM tree_big AS b WHERE b.path "
    "= tree_leaf.path) WHEN typeof(v) IN ('text', 'blob') THEN length(CAST(v AS BLOB)) ELSE 8 "
    "END";

// The first byte after a node's own key: a range from the node up to here holds its leaf row
// alone.
constexpr char kFirstChildKey = '\x02';

// The order of the nodes is part of the mark: "users,scripts" and "scripts,users" differ, so
// reordering them makes sync() count again.
std::string markOf(const std::vector<std::string>& nodes) {
    std::string mark;
    for (const auto& n : nodes) mark += (mark.empty() ? "" : ",") + n;
    return mark;
}

}  // namespace

// Must give the same size as kRowBytes does for the stored row; otherwise a leaf would be
// subtracted later at another size than it was added, and the account's total would drift.
std::int64_t leafBytes(const Value& leaf) {
    switch (leaf.type()) {
        case Value::value_t::string:
            return static_cast<std::int64_t>(leaf.get_ref<const std::string&>().size());
        case Value::value_t::boolean:
            return 1;
        case Value::value_t::number_unsigned: {
            const auto u = leaf.get<std::uint64_t>();
            // Stored as a tag and its digits past the signed range (bindLeaf).
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return 1 + static_cast<std::int64_t>(std::to_string(u).size());
            // Up to 9223372036854775807 the number counts 8; one more has 19 digits and counts 20
            // with its tag.
            return 8;
        }
        default:
            return 8;
    }
}

Usage::Usage(Connection& db, std::vector<std::string> accountNodes)
    : m_db(db), m_nodes(std::move(accountNodes)) {}

bool Usage::isAccountNode(std::string_view key) const {
    return std::find(m_nodes.begin(), m_nodes.end(), key) != m_nodes.end();
}

// Prepares the statement on first use and keeps it in the member passed in. A failed preparation
// leaves it invalid, so callers check valid() before binding.
Statement& Usage::statement(Statement& st, const char* sql) {
    if (!st.valid()) st = Statement(m_db.handle(), sql);
    return st.reset();
}

// With an owner, one summed query is enough because the whole range belongs to that account.
// Without one, the rows are read singly and each path is split to find its account. The sign is 1
// to count leaves in and -1 to take them out.
Status Usage::leavesIn(const std::string& lo, const std::string& hi, const std::string* owner,
                       std::int64_t sign, std::map<std::string, std::int64_t>& out) {
    static const std::string sum = std::string("SELECT coalesce(sum(") + kRowBytes +
                                   "), 0) FROM tree_leaf WHERE path >= ?1 AND path < ?2";
    static const std::string rows =
        std::string("SELECT path, ") + kRowBytes + " FROM tree_leaf WHERE path >= ?1 AND path < ?2";
    if (owner) {
        Statement& st = statement(m_sum, sum.c_str());
        if (!st.valid()) return m_db.error("SQLite: cannot count an account's bytes");
        st.bindBlobRef(1, lo).bindBlobRef(2, hi);
        const int rc = st.step();
        if (rc != SQLITE_ROW) return m_db.error("SQLite");
        if (const std::int64_t n = st.integer(0)) out[*owner] += sign * n;
        st.reset();
        return Status::Ok();
    }
    Statement& st = statement(m_rows, rows.c_str());
    if (!st.valid()) return m_db.error("SQLite: cannot count an account's bytes");
    st.bindBlobRef(1, lo).bindBlobRef(2, hi);
    std::vector<std::string_view> keys;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        // A leaf at users itself has one key and belongs to no account; users/ann/name is counted
        // for ann.
        if (!splitKeys(st.blob(0), keys) || keys.size() < 2 || !isAccountNode(keys[0])) continue;
        out[std::string(keys[1])] += sign * st.integer(1);
    }
    st.reset();
    // The loop also ends on an error, and then the totals cover only part of the range.
    if (rc != SQLITE_DONE) return m_db.error("SQLite");
    return Status::Ok();
}

Status Usage::sync() {
    const std::string mark = markOf(m_nodes);
    Statement get(m_db.handle(), "SELECT value FROM tree_meta WHERE name = 'usage'");
    if (!get.valid()) return m_db.error("SQLite");
    const int rc = get.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return m_db.error("SQLite");
    const bool marked = rc == SQLITE_ROW;
    const std::string stored = marked ? std::string(get.text(0)) : std::string();
    get = Statement();
    // A matching mark means the table is already current. With accounts disabled, a missing mark
    // means there is nothing to clear, while a leftover one is removed so that enabling them later
    // counts afresh.
    if (enabled() && marked && stored == mark) return Status::Ok();
    if (!enabled() && !marked) return Status::Ok();
    if (Status s = m_db.exec("DELETE FROM tree_usage; DELETE FROM tree_meta WHERE name = 'usage'");
        !s.ok())
        return s;
    if (!enabled()) return Status::Ok();
    std::map<std::string, std::int64_t> totals;
    for (const auto& node : m_nodes) {
        const std::string lo = encodeKeys({node}, 0, 1);
        if (Status s = leavesIn(lo, subtreeEnd(lo), nullptr, 1, totals); !s.ok()) return s;
    }
    // The table was emptied above, so adding the totals stores them as they are.
    if (Status s = add(totals); !s.ok()) return s;
    Statement put(m_db.handle(), "INSERT INTO tree_meta(name, value) VALUES('usage', ?1)");
    if (!put.valid()) return m_db.error("SQLite");
    return put.bindText(1, mark).run();
}

// Subtracts the stored leaves each write replaces, then adds the leaves of its value. Replacing
// "abc" with "hello" at one path cancels the path bytes and leaves 5 - 3 = 2. No write may lie at
// or below another's path, or the same stored leaves would be subtracted twice.
Result<std::map<std::string, std::int64_t>> Usage::change(
    const std::vector<std::pair<Path, Value>>& writes) {
    std::map<std::string, std::int64_t> out;
    if (!enabled()) return out;
    std::set<std::string> ancestorsSeen;
    // The values' leaves, each to the account its path names.
    struct Walk {
        const Usage& usage;
        std::map<std::string, std::int64_t>& out;
        std::vector<std::string> keys;
        std::string at;
        void operator()(const Value& v) {
            if (!v.is_object()) {
                // The encoded path's length is counted with the value, as length(path) is for
                // stored rows.
                if (!v.is_null() && keys.size() >= 2 && usage.isAccountNode(keys[0]))
                    out[keys[1]] += static_cast<std::int64_t>(at.size()) + leafBytes(v);
                return;
            }
            // Below an account (or outside every account node) one owner holds the rest.
            if (keys.size() == 1 && !usage.isAccountNode(keys[0])) return;
            for (auto it = v.begin(); it != v.end(); ++it) {
                // The encoded path and the key list grow and shrink together, so the next sibling
                // starts from the parent's path again.
                const std::size_t mark = at.size();
                appendKey(at, it.key());
                keys.push_back(it.key());
                (*this)(it.value());
                keys.pop_back();
                at.resize(mark);
            }
        }
    };
    for (const auto& [path, value] : writes) {
        const auto& keys = path.keys();
        // A write at the root has no keys and goes on, since it can replace leaves of every
        // account.
        if (!keys.empty() && !isAccountNode(keys[0])) continue;
        const std::string encoded = encodePath(path);
        // A path of two or more keys lies within one account; a shorter one may span several, so
        // owners are then read from the rows.
        const bool one = keys.size() >= 2;
        const std::string* owner = one ? &keys[1] : nullptr;
        if (Status s = leavesIn(encoded, subtreeEnd(encoded), owner, -1, out); !s.ok()) return s;
        // A deletion brings no leaves and does not displace a leaf above it.
        if (value.is_null()) continue;
        // A leaf written below a leaf replaces it (a node is a leaf or has children).
        for (std::size_t depth = 2; depth < keys.size(); ++depth) {
            std::string ancestor = encodeKeys(keys, 0, depth);
            // Writes to users/ann/a and users/ann/b both replace a leaf at users/ann, which must
            // be subtracted only once.
            if (!ancestorsSeen.insert(ancestor).second) continue;
            std::string end = ancestor;
            end += kFirstChildKey;
            if (Status s = leavesIn(ancestor, end, owner, -1, out); !s.ok()) return s;
        }
        Walk{*this, out, keys, encoded}(value);
    }
    // Changes that cancel out, such as a value rewritten at the same size, are dropped.
    for (auto it = out.begin(); it != out.end();) it = it->second ? std::next(it) : out.erase(it);
    return out;
}

Status Usage::add(const std::map<std::string, std::int64_t>& change) {
    for (const auto& [account, bytes] : change) {
        if (!bytes) continue;
        Statement& up = statement(m_add,
                                  "INSERT INTO tree_usage(account, bytes) VALUES(?1, ?2) ON "
                                  "CONFLICT(account) DO UPDATE SET bytes = bytes + excluded.bytes");
        if (!up.valid()) return m_db.error("SQLite: cannot keep an account's bytes");
        if (Status s = up.bindTextRef(1, account).bindInt(2, bytes).run(); !s.ok()) return s;
        // Only a decrease can bring a count down to zero, so the delete is skipped after an
        // increase.
        if (bytes > 0) continue;
        Statement& drop =
            statement(m_drop, "DELETE FROM tree_usage WHERE account = ?1 AND bytes <= 0");
        if (!drop.valid()) return m_db.error("SQLite: cannot keep an account's bytes");
        if (Status s = drop.bindTextRef(1, account).run(); !s.ok()) return s;
    }
    return Status::Ok();
}

// An account without a row holds 0 bytes, which is not an error, as add() removes rows that reach
// zero.
Result<std::int64_t> Usage::bytesOf(const std::string& account) {
    Statement& st = statement(m_get, "SELECT bytes FROM tree_usage WHERE account = ?1");
    if (!st.valid()) return m_db.error("SQLite");
    st.bindTextRef(1, account);
    const int rc = st.step();
    const std::int64_t n = rc == SQLITE_ROW ? st.integer(0) : 0;
    st.reset();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return m_db.error("SQLite");
    return n;
}

}  // namespace quorin::store
