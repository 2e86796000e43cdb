#pragma once
// Thin RAII wrappers over SQLite connections and prepared statements, for this folder only.
// A Connection and its Statements belong to one thread at a time; callers serialise use.
// Every value reaches SQL through bound parameters.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tree/status.h"

namespace quorin::store {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    Statement(Statement&& other) noexcept : m_stmt(other.m_stmt), m_db(other.m_db) {
        other.m_stmt = nullptr;
    }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool valid() const { return m_stmt != nullptr; }
    // Resets the statement and clears its bindings, ready for the next use.
    Statement& reset();
    Statement& bindBlob(int i, std::string_view bytes);
    Statement& bindText(int i, std::string_view text);
    // Bind without copying: the bytes must stay put until the statement is reset.
    Statement& bindBlobRef(int i, std::string_view bytes);
    Statement& bindTextRef(int i, std::string_view text);
    Statement& bindInt(int i, std::int64_t v);
    Statement& bindDouble(int i, double v);
    Statement& bindNull(int i);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Runs to completion; fails with the connection's message on error.
    Status run();

    std::string_view blob(int col) const;
    std::string_view text(int col) const;
    std::int64_t integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    double real(int col) const { return sqlite3_column_double(m_stmt, col); }
    int type(int col) const { return sqlite3_column_type(m_stmt, col); }

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
    sqlite3* m_db = nullptr;
};

class Connection {
public:
    // Opens (creating when `create`) the file with the settings every connection of the store
    // shares: WAL journal, busy timeout, the given synchronous mode.
    static Result<std::unique_ptr<Connection>> open(const std::string& file, bool create,
                                                    bool synchronousFull);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    Status exec(const char* sql);
    Status error(std::string_view what) const;

private:
    explicit Connection(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
};

// A transaction for the time of one scope: begun by the constructor with `begin` (BEGIN or
// BEGIN IMMEDIATE), ended by commit(), and rolled back by the destructor on every other path,
// an early return or an exception included, so that no connection is ever left inside a
// transaction it can no longer end.
class Transaction {
public:
    Transaction(Connection& db, Statement& begin, Statement& commit, Statement& rollback)
        : m_db(db), m_commit(commit), m_rollback(rollback) {
        m_status = begin.run();
        m_open = m_status.ok();
    }
    ~Transaction() { rollback(); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether it began; the error when it did not.
    const Status& status() const { return m_status; }
    // Commits; a failed commit is rolled back at once.
    Status commit() {
        if (!m_open) return m_status;
        Status s = m_commit.run();
        if (s.ok()) {
            m_open = false;
        } else {
            rollback();
        }
        return s;
    }
    void rollback() {
        if (!m_open) return;
        m_open = false;
        // SQLite has ended it already after some errors (a full disk, out of memory).
        if (sqlite3_get_autocommit(m_db.handle()) == 0) (void)m_rollback.run();
    }

private:
    Connection& m_db;
    Statement& m_commit;
    Statement& m_rollback;
    Status m_status;
    bool m_open = false;
};

}  // namespace quorin::store
