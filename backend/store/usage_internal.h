#pragma once
// What each account holds in the tree, kept in the table tree_usage beside the leaves: the
// bytes of its leaves' encoded paths and values, for every node below one of the account
// nodes (users/<uid>, scripts/<uid>, ...). A value counts its UTF-8 bytes when it is a string
// (a long one in tree_big too), one byte when a boolean, 8 when a number. A write's change is
// measured before it is applied, from the leaves it replaces (read as sizes only) and the
// values it brings, so that a write past a quota is refused before anything of it is stored.
// For the writer's connection only, inside its transaction.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/sqlite_internal.h"
#include "tree/path.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin::store {

class Usage {
public:
    Usage(Connection& db, std::vector<std::string> accountNodes);
    bool enabled() const { return !m_nodes.empty(); }

    // Brings the table in line with the leaves when it was made for other account nodes, or by
    // a store that kept no accounts (the mark in tree_meta says which). Inside a transaction.
    Status sync();

    // The change of each account's bytes that `writes` (normalised, server values resolved)
    // make to the tree as it stands; accounts left unchanged are left out.
    Result<std::map<std::string, std::int64_t>> change(
        const std::vector<std::pair<Path, Value>>& writes);
    // Adds the changes to the table.
    Status add(const std::map<std::string, std::int64_t>& change);
    Result<std::int64_t> bytesOf(const std::string& account);

private:
    bool isAccountNode(std::string_view key) const;
    Statement& statement(Statement& st, const char* sql);
    // Adds the bytes of the leaves in [lo, hi) to `out`, to `owner` when given, else to the
    // account each leaf's path names (leaves outside every account are not counted).
    Status leavesIn(const std::string& lo, const std::string& hi, const std::string* owner,
                    std::int64_t sign, std::map<std::string, std::int64_t>& out);

    Connection& m_db;
    std::vector<std::string> m_nodes;
    Statement m_sum, m_rows, m_leaf, m_get, m_add, m_drop;
};

// The bytes one leaf takes in the count, its encoded path excluded.
std::int64_t leafBytes(const Value& leaf);

}  // namespace quorin::store
