// SQLite connection and statement wrappers.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/sqlite_internal.h"

namespace quorin::store {

namespace {

bool isPlainFile(const std::string& file) {
    return !file.empty() && file.front() != ':' && file.rfind("file:", 0) != 0;
}

// The tree holds every account's data: its file is created for the owner alone before SQLite
// opens it. SQLite gives the -wal and -shm files it makes the mode of the database file, so
// they are born 0600 too; files left with wider rights by an older version are narrowed.
void createOwnerOnly(const std::string& file) {
    // O_EXCL makes this fail for a file that exists, which is left as it is; any other failure
    // shows when SQLite opens the file.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

void narrowToOwner(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = file + suffix;
        struct stat st {};
        // A side file that does not exist fails stat and is passed over. Mode 0644 becomes 0600.
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            ::chmod(path.c_str(), st.st_mode & 0700);
    }
}

}  // namespace

// A failed prepare throws nothing: valid() turns false and the reason stays with the connection,
// to be read before its next call.
Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_stmt, nullptr) != SQLITE_OK) {
        m_stmt = nullptr;
    }
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The old statement is finalized first, or it would leak; finalizing null does nothing, so
        // assigning an empty Statement is a way to release one early.
        sqlite3_finalize(m_stmt);
        m_stmt = other.m_stmt;
        m_db = other.m_db;
        other.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::reset() {
    sqlite3_reset(m_stmt);
    // sqlite3_reset alone keeps the bindings, so a parameter left unbound next time would reuse
    // its old value.
    sqlite3_clear_bindings(m_stmt);
    return *this;
}

Statement& Statement::bindBlob(int i, std::string_view bytes) {
    // A zero-length blob needs a non-null pointer, or SQLite binds NULL.
    static const char empty = 0;
    // SQLITE_TRANSIENT has SQLite copy the bytes during the call, so a temporary may be passed.
    sqlite3_bind_blob(m_stmt, i, bytes.empty() ? &empty : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBlobRef(int i, std::string_view bytes) {
    static const char empty = 0;
    sqlite3_bind_blob(m_stmt, i, bytes.empty() ? &empty : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_STATIC);
    return *this;
}

Statement& Statement::bindTextRef(int i, std::string_view text) {
    sqlite3_bind_text64(m_stmt, i, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bindText(int i, std::string_view text) {
    sqlite3_bind_text64(m_stmt, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bindInt(int i, std::int64_t v) {
    sqlite3_bind_int64(m_stmt, i, v);
    return *this;
}

Statement& Statement::bindDouble(int i, double v) {
    sqlite3_bind_double(m_stmt, i, v);
    return *this;
}

Statement& Statement::bindNull(int i) {
    sqlite3_bind_null(m_stmt, i);
    return *this;
}

int Statement::step() {
    return sqlite3_step(m_stmt);
}

Status Statement::run() {
    // Rows are stepped over, as a statement takes full effect only once it is done.
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The message is copied before the reset and any later call can replace it. Bindings
        // outlive run(); only reset() clears them.
        Status s = Status::Internal(std::string("SQLite: ") + sqlite3_errmsg(m_db));
        sqlite3_reset(m_stmt);
        return s;
    }
    sqlite3_reset(m_stmt);
    return Status::Ok();
}

std::string_view Statement::blob(int col) const {
    const void* p = sqlite3_column_blob(m_stmt, col);
    // The size is asked for after the pointer, since fetching the value may convert it. SQL NULL
    // and an empty blob both give an empty view; type() tells them apart. The view ends with the
    // next step or reset.
    const int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string_view();
}

std::string_view Statement::text(int col) const {
    const unsigned char* p = sqlite3_column_text(m_stmt, col);
    const int n = sqlite3_column_bytes(m_stmt, col);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
             : std::string_view();
}

Result<std::unique_ptr<Connection>> Connection::open(const std::string& file, bool create,
                                                     bool synchronousFull) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    if (create && isPlainFile(file)) createOwnerOnly(file);
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string m = db ? sqlite3_errmsg(db) : "out of memory";
        // SQLite may hand back a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return Status::Unavailable(file + ": cannot open the database: " + m);
    }
    // From here the Connection owns the handle, so each early return closes it.
    std::unique_ptr<Connection> c(new Connection(db));
    // A lock held elsewhere is waited for up to 10 seconds, the WAL switch below included.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_extended_result_codes(db, 1);
    // journal_mode is the first statement that reads the file: a file that is no database
    // fails here.
    Statement mode(db, "PRAGMA journal_mode=WAL");
    if (!mode.valid() || mode.step() != SQLITE_ROW) {
        return Status::FailedPrecondition(file + ": not a usable database: " + sqlite3_errmsg(db));
    }
    if (mode.text(0) != "wal") {
        return Status::FailedPrecondition(file + ": cannot switch the database to WAL mode");
    }
    mode = Statement();
    if (isPlainFile(file)) narrowToOwner(file);
    if (Status s =
            c->exec(synchronousFull ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        !s.ok()) {
        return s;
    }
    // SQLite keeps this setting per connection, not in the file.
    if (Status s = c->exec("PRAGMA foreign_keys=ON"); !s.ok()) return s;
    return c;
}

Connection::~Connection() {
    // The v2 close puts off the real close until the last statement is finalized, so a Statement
    // may outlive its Connection.
    sqlite3_close_v2(m_db);
}

Status Connection::exec(const char* sql) {
    char* err = nullptr;
    // Runs statements separated by semicolons and stops at the first that fails; what the earlier
    // ones did stays, so a caller that opened a transaction in the text must roll it back.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : sqlite3_errmsg(m_db);
        sqlite3_free(err);
        return Status::Internal("SQLite: " + m);
    }
    return Status::Ok();
}

Status Connection::error(std::string_view what) const {
    // Reports the connection's latest error, so it must be called before another SQLite call on
    // it.
    return Status::Internal(std::string(what) + ": " + sqlite3_errmsg(m_db));
}

}  // namespace quorin::store
