// The account store's SQLite engine: one file in WAL mode, statements prepared once and kept,
// write transactions as BEGIN IMMEDIATE so that a transaction's reads still hold when it
// writes.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "accounts/accountengine.h"

namespace quorin {

namespace {

// 2: match keys; 3: accounts.disabled and the moderation log.
constexpr int kSchemaVersion = 3;

// Tokens and codes are kept only as BLAKE2b hashes of their text, so a copy of the file lets
// nobody act as a user; sessions tie ID tokens to their refresh token, so that ending a
// session ends both. An account is unique by email_key (canonicalEmail of its address);
// match_key (emailMatchKey, or email_key where the address has none) is where the spellings
// of one mailbox meet. Accounts made before layout 2 may share a match_key.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  uid TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  match_key TEXT NOT NULL DEFAULT '',
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL DEFAULT '',
  photo_url TEXT NOT NULL DEFAULT '',
  email_verified INTEGER NOT NULL DEFAULT 0,
  maintainer INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL,
  last_sign_in_ms INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS sessions(
  id INTEGER PRIMARY KEY,
  uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
  refresh_hash BLOB NOT NULL UNIQUE,
  auth_time_ms INTEGER NOT NULL,
  last_used_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_uid ON sessions(uid);
CREATE INDEX IF NOT EXISTS sessions_last_used ON sessions(last_used_ms);
CREATE TABLE IF NOT EXISTS id_tokens(
  hash BLOB PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS id_tokens_session ON id_tokens(session_id);
CREATE INDEX IF NOT EXISTS id_tokens_expiry ON id_tokens(expires_ms);
CREATE TABLE IF NOT EXISTS oob_codes(
  hash BLOB PRIMARY KEY,
  uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,
  kind INTEGER NOT NULL,
  email_key TEXT NOT NULL,
  expires_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS oob_codes_uid ON oob_codes(uid);
CREATE INDEX IF NOT EXISTS oob_codes_expiry ON oob_codes(expires_ms);
DROP TABLE IF EXISTS attempts;
CREATE TABLE IF NOT EXISTS throttle(
  id INTEGER PRIMARY KEY,
  email_key TEXT NOT NULL,
  source TEXT NOT NULL,
  kind INTEGER NOT NULL,
  at_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS throttle_key ON throttle(email_key, kind, source, at_ms);
CREATE INDEX IF NOT EXISTS throttle_at ON throttle(at_ms);
CREATE TABLE IF NOT EXISTS moderation_log(
  id INTEGER PRIMARY KEY,
  at_ms INTEGER NOT NULL,
  by_uid TEXT NOT NULL,
  by_email TEXT NOT NULL,
  action TEXT NOT NULL,
  target TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT '');
)sql";

// What an INSERT that needs its new id ends with. SQLite answers RETURNING through a temporary
// table of its own, which costs more than the insert; such an insert runs without it here and
// answers the connection's last rowid as its one row.
constexpr std::string_view kReturningId = " RETURNING id";

// One prepared statement and its cursor. It owns the sqlite3_stmt and borrows the connection, so
// it must be destroyed before the connection is closed. Parameters count from 1 and columns from
// 0, as in SQLite. After a run, reset() is needed before new values can be bound.
class SqliteStatement final : public AccountStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* s, bool returnsRowid)
        : m_db(db), m_s(s), m_returnsRowid(returnsRowid) {}
    ~SqliteStatement() override { sqlite3_finalize(m_s); }

    void bindText(int i, std::string_view v) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may
        // go away before step().
        sqlite3_bind_text(m_s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int i, const unsigned char* data, std::size_t size) override {
        sqlite3_bind_blob(m_s, i, data, static_cast<int>(size), SQLITE_TRANSIENT);
    }
    void bindInt(int i, std::int64_t v) override { sqlite3_bind_int64(m_s, i, v); }
    StepResult step() override {
        // The insert has run and its id was handed out as the one row. Stepping again would make
        // SQLite restart the finished statement and insert a second time.
        if (m_returnsRowid && m_rowid) return StepResult::Done;
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW) return StepResult::Row;
        if (rc == SQLITE_DONE) {
            if (!m_returnsRowid) return StepResult::Done;
            // The rowid belongs to the connection, not to the statement, so it is read right after
            // the insert, before another insert can replace it.
            m_rowid = sqlite3_last_insert_rowid(m_db);
            return StepResult::Row;
        }
        // Only a duplicate in a UNIQUE or PRIMARY KEY column is a Conflict, which a caller can
        // tell from a fault. Other constraints, such as NOT NULL or a foreign key, end as Failed.
        // The extended code is asked of the connection because step() itself returns the primary
        // code.
        if (rc == SQLITE_CONSTRAINT &&
            (sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_UNIQUE ||
             sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_PRIMARYKEY))
            return StepResult::Conflict;
        return StepResult::Failed;
    }
    std::string text(int col) const override {
        // The text is fetched before its byte count, since fetching may convert the value and
        // change its length. SQL NULL reads as an empty string, and the explicit length keeps NUL
        // bytes inside the text.
        const unsigned char* t = sqlite3_column_text(m_s, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<std::size_t>(sqlite3_column_bytes(m_s, col)))
                 : std::string();
    }
    std::int64_t integer(int col) const override {
        // While a rowid is held there is no real result row, so the id is answered whatever column
        // is asked for.
        return m_rowid ? *m_rowid : sqlite3_column_int64(m_s, col);
    }
    void reset() override {
        // Without this the next run of a kept insert would answer Done at once and insert nothing.
        m_rowid.reset();
        sqlite3_reset(m_s);
        // sqlite3_reset leaves the bound values in place. Clearing them turns a parameter that the
        // next user forgets into NULL instead of the last user's value.
        sqlite3_clear_bindings(m_s);
    }
    // The message is that of the connection's latest failure, so take it before another call on
    // the connection replaces it.
    Status error(const char* what) const override {
        return Status::Internal(std::string("account store: ") + what + ": " +
                                sqlite3_errmsg(m_db));
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_s;
    bool m_returnsRowid;
    std::optional<std::int64_t> m_rowid;  // once the insert of a returnsRowid statement ran
};

// One connection with the statements prepared on it. open() must succeed before other methods are
// called, and prepareSchema() must run before statements that name the tables.
class SqliteEngine final : public AccountEngine {
public:
    explicit SqliteEngine(std::string path) : m_path(std::move(path)) {}
    ~SqliteEngine() override {
        // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is not finalized,
        // and the map itself would be destroyed only after this body.
        m_statements.clear();
        if (m_db) sqlite3_close(m_db);
    }

    Status open() {
        // NOMUTEX leaves out the connection's own lock, so two threads must not use this engine at
        // the same time. A failed open usually still leaves a handle, which carries the message
        // and is closed by the destructor.
        if (sqlite3_open_v2(m_path.c_str(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            return Status::Internal("account store: cannot open " + m_path + ": " +
                                    (m_db ? sqlite3_errmsg(m_db) : "out of memory"));
        }
        std::error_code ec;
        // Done before WAL mode is switched on, because SQLite gives the -wal and -shm files the
        // permissions of the database file. A failure to set them does not stop the opening.
        std::filesystem::permissions(
            m_path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::perm_options::replace, ec);
        sqlite3_busy_timeout(m_db, 5000);
        // foreign_keys holds per connection, not per file, and the ON DELETE CASCADE clauses of
        // the schema depend on it. With synchronous=NORMAL in WAL mode a power loss can undo the
        // latest commits but does not corrupt the file.
        for (const char* pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"})
            if (Status s = exec(pragma); !s.ok())
                return Status::Internal(s.message() + " (" + m_path + ")");
        return Status::Ok();
    }

    Status prepareSchema() override {
        auto version = single("PRAGMA user_version");
        if (!version.ok()) return version.status();
        // Checked before anything is written, so a file of a later layout is left as it was. A new
        // file answers 0.
        if (*version > kSchemaVersion)
            return Status::Internal("account store: " + m_path +
                                    " was written by a newer version");
        if (Status s = exec(kSchema); !s.ok()) return s;
        // Files of older layouts lack the columns added since.
        for (const auto& [column, definition] :
             {std::pair{"match_key", "TEXT NOT NULL DEFAULT ''"},
              std::pair{"disabled", "INTEGER NOT NULL DEFAULT 0"}}) {
            // Asks for the column itself rather than trusting the version number, so a run that
            // stopped halfway can be repeated. A file of layout 2 has match_key (count 1, skipped)
            // but not disabled (count 0, added). A new file also gets disabled here, since kSchema
            // does not create it.
            auto has = single(std::string("SELECT count(*) FROM pragma_table_info('accounts') "
                                          "WHERE name = '") +
                              column + "'");
            if (!has.ok()) return Status::Internal(has.status().message() + " (" + m_path + ")");
            if (*has == 0) {
                if (Status s = exec((std::string("ALTER TABLE accounts ADD COLUMN ") + column +
                                     " " + definition)
                                        .c_str());
                    !s.ok())
                    return Status::Internal(s.message() + " (" + m_path + ")");
            }
        }
        // Stands outside kSchema because an older accounts table has no match_key until the loop
        // above has added it.
        if (Status s = exec("CREATE INDEX IF NOT EXISTS accounts_match ON accounts(match_key)");
            !s.ok())
            return s;
        // Written last: if an earlier step fails, the file keeps its old number, and each step can
        // run again on the next start.
        return exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    }

    // The pointer stays valid until the engine is destroyed, as the map holds each statement on
    // the heap. Equal SQL text gives the same object, so its cursor and bindings are shared:
    // finish and reset one use before starting another.
    Result<AccountStatement*> prepared(const std::string& sql) override {
        auto it = m_statements.find(sql);
        if (it != m_statements.end()) return it->second.get();
        // The ending must match to the letter. "INSERT ... RETURNING id" loses its last 13
        // characters and is prepared as a plain INSERT, while the map keeps the full text as its
        // key.
        const bool returnsRowid = sql.size() > kReturningId.size() &&
                                  sql.compare(sql.size() - kReturningId.size(),
                                              kReturningId.size(), kReturningId) == 0;
        const std::string text =
            returnsRowid ? sql.substr(0, sql.size() - kReturningId.size()) : sql;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK)
            return Status::Internal(std::string("account store: cannot prepare: ") +
                                    sqlite3_errmsg(m_db));
        // The entry is made only after preparing succeeded, so a failed statement leaves no null
        // pointer to be found later.
        auto& kept = m_statements[sql];
        kept = std::make_unique<SqliteStatement>(m_db, s, returnsRowid);
        return kept.get();
    }

    // Prepared once like every other statement: parsing them on each transaction would
    // cost more than a short transaction's own work.
    Status begin() override { return runKept("BEGIN IMMEDIATE"); }
    Status commit() override { return runKept("COMMIT"); }
    // The status is dropped: after some errors SQLite has already rolled back by itself, and
    // ROLLBACK then fails with nothing left to undo.
    void rollback() override { runKept("ROLLBACK"); }
    bool shared() const override { return false; }
    // Counts rows changed through this connection since it was opened, including those removed by
    // a cascade; writes of other connections do not show.
    std::optional<std::int64_t> changeCount() override { return sqlite3_total_changes64(m_db); }
    Status check() override {
        // Counting answers one row even when the file has no tables yet, so a missing row means
        // that the read failed.
        auto n = single("SELECT count(*) FROM sqlite_master");
        return n.ok() ? Status::Ok() : Status::Internal("account store: the file does not answer");
    }

private:
    // Runs every statement in the text, which kSchema needs; prepared() would compile only the
    // first. It stops at the first failure and does not itself undo the statements before it.
    Status exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) == SQLITE_OK) return Status::Ok();
        // Copied before the free, as the text belongs to SQLite.
        std::string m = err ? err : sqlite3_errmsg(m_db);
        sqlite3_free(err);
        return Status::Internal("account store: " + m);
    }
    Status runKept(const char* sql) {
        auto p = prepared(sql);
        if (!p.ok()) return p.status();
        AccountStatement& s = **p;
        const StepResult r = s.step();
        // For statements without a result: a row counts as an error here. The message is taken
        // before the reset that follows.
        Status out = r == StepResult::Done ? Status::Ok() : s.error(sql);
        s.reset();
        return out;
    }
    // The one integer a statement answers.
    Result<std::int64_t> single(const std::string& sql) {
        auto p = prepared(sql);
        if (!p.ok()) return p.status();
        AccountStatement& s = **p;
        const StepResult r = s.step();
        Result<std::int64_t> out = r == StepResult::Row
                                       ? Result<std::int64_t>(s.integer(0))
                                       : Result<std::int64_t>(s.error("cannot read the schema"));
        // A SELECT left on its row would keep its read transaction open, so the reset comes once
        // the value has been copied.
        s.reset();
        return out;
    }

    std::string m_path;
    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> m_statements;
};

}  // namespace

Result<std::unique_ptr<AccountEngine>> openSqliteAccountEngine(const std::filesystem::path& file) {
    std::error_code ec;
    // A bare file name has no parent path and lands in the current directory, with no folder to
    // create.
    const auto folder = file.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return Status::Internal("account store: cannot create " + folder.string() + ": " +
                                    ec.message());
        // Only a folder made here is narrowed to its owner; one that already existed keeps its
        // permissions.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    auto engine = std::make_unique<SqliteEngine>(file.string());
    // On failure the engine is destroyed here, which closes the half-opened handle. The schema is
    // not touched: the caller still has to run prepareSchema().
    if (Status s = engine->open(); !s.ok()) return s;
    return std::unique_ptr<AccountEngine>(std::move(engine));
}

}  // namespace quorin
