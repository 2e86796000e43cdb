#pragma once
// The engine under the account store: where its records, sessions, throttle counts and mail
// limits live. The store holds the rules (who may sign in, when a session ends, how long a
// source waits); an engine runs the store's statements, keeps their schema and its
// transactions. Two engines: SQLite (one file beside the server, the default) and PostgreSQL
// (one database that several servers share, so that a sign-out or a failed sign-in counts on
// every one of them).
//
// The store writes its statements once, in the SQL both engines speak: parameters are ?1,
// ?2, ... (always bound, never spliced), integers are 64-bit, tokens are blobs, text compares
// byte by byte, and an INSERT that needs its new id says RETURNING id. An engine is used by
// one thread at a time (the store's lock); statements it hands out stay valid until it is
// destroyed or, for PostgreSQL, reconnects (prepared() asks again each time).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tree/status.h"

namespace quorin {

// How one step of a statement ended.
enum class StepResult {
    Row,       // a row is there to read
    Done,      // no (more) rows
    Conflict,  // a UNIQUE or PRIMARY KEY constraint refused the write
    Failed,    // anything else: error() says what
};

class AccountStatement {
public:
    virtual ~AccountStatement() = default;
    // Parameters are numbered from 1; one left unbound is NULL.
    virtual void bindText(int i, std::string_view v) = 0;
    virtual void bindBlob(int i, const unsigned char* data, std::size_t size) = 0;
    virtual void bindInt(int i, std::int64_t v) = 0;
    // The first step runs the statement, each further one moves to the next row.
    virtual StepResult step() = 0;
    // Columns of the current row, numbered from 0.
    virtual std::string text(int col) const = 0;
    virtual std::int64_t integer(int col) const = 0;
    // Drops the results and the bindings, so that the statement can run again.
    virtual void reset() = 0;
    // The failure of the last step, for the log: Internal, or Unavailable when the database
    // cannot be reached.
    virtual Status error(const char* what) const = 0;
};

class AccountEngine {
public:
    virtual ~AccountEngine() = default;
    // Creates the tables, or brings those of an older layout up to date; Internal for a
    // store written by a newer version.
    virtual Status prepareSchema() = 0;
    // The statement for `sql`, prepared once and kept.
    virtual Result<AccountStatement*> prepared(const std::string& sql) = 0;
    // A write transaction: writers of the same store (on any server) take turns from begin()
    // to commit() or rollback(), so that what a transaction read still holds when it writes.
    virtual Status begin() = 0;
    virtual Status commit() = 0;
    virtual void rollback() = 0;
    // Whether other servers write to the same store: then the store's own lock makes no
    // step atomic, only a transaction does.
    virtual bool shared() const = 0;
    // A number that grows with every row this engine's own writes changed, when all writes
    // to the store are this engine's (a verified token may then be kept until it grows);
    // nullopt where other servers write too, so that nothing may be kept.
    virtual std::optional<std::int64_t> changeCount() = 0;
    // Ok while the store answers.
    virtual Status check() = 0;
};

// The SQLite file, created with owner-only permissions when missing (its folder too).
Result<std::unique_ptr<AccountEngine>> openSqliteAccountEngine(const std::filesystem::path& file);

// A PostgreSQL database by libpq connection string or URL (postgres://user@host:port/db);
// `password`, when not empty, is used in place of one the URL does not carry (libpq's
// password file works as well). The connection is made again when it breaks; until it is
// back every call answers Unavailable.
Result<std::unique_ptr<AccountEngine>> openPostgresAccountEngine(const std::string& url,
                                                                 const std::string& password);

}  // namespace quorin
