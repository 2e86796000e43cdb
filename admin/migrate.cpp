// migrate: moves a stopped single-machine server's data (its tree.db and accounts.db) into a
// PostgreSQL database that several servers can share. The tree is copied leaf by leaf through
// the stores' own scan and update, a bounded batch at a time, so that no more than a batch is
// ever held; the accounts row by row through their engines, password hashes as they are.
// Counts of both sides are compared at the end.

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "accounts/accountengine.h"
#include "admin/command.h"
#include "admin/files.h"
#include "rules/defaultrules.h"
#include "rules/rules.h"
#include "server/accountnodes.h"
#include "store/treeengine.h"
#include "store/treestore.h"

namespace quorin::admin {

namespace {

// A batch of the tree's copy is written once it holds this many leaves or bytes of values.
constexpr std::size_t kBatchLeaves = 2000;
constexpr std::size_t kBatchBytes = 8u << 20;
// Accounts and other rows are committed this many at a time.
constexpr int kBatchRows = 500;

struct Sources {
    std::filesystem::path tree, accounts;
};

// DATA_DIR, or TREE.db,ACCOUNTS.db.
Result<Sources> sourcesOf(const std::string& from) {
    Sources s;
    if (const auto comma = from.find(','); comma != std::string::npos) {
        s.tree = from.substr(0, comma);
        s.accounts = from.substr(comma + 1);
    } else {
        s.tree = std::filesystem::path(from) / "tree.db";
        s.accounts = std::filesystem::path(from) / "accounts.db";
    }
    for (const auto& f : {s.tree, s.accounts}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(f, ec))
            return Status::InvalidArgument("the source " + f.string() + " is not there" +
                                           (ec ? " (" + ec.message() + ")" : std::string()));
        std::ifstream in(f, std::ios::binary);
        char head[16] = {};
        if (!in || !in.read(head, sizeof head))
            return Status::InvalidArgument("cannot read the source " + f.string());
        if (std::string_view(head, sizeof head) != std::string_view("SQLite format 3\0", 16))
            return Status::InvalidArgument("the source " + f.string() + " is no SQLite database");
    }
    return s;
}

// Fails when the SQLite file is not what it should be (it has no table `table`: the files of
// --from swapped, or another database) or when another process holds it open (a server that
// still runs on it): a copy taken then would miss what it writes meanwhile.
Status checkSource(const std::filesystem::path& file, const char* table, const char* what) {
    sqlite3* db = nullptr;
    Status result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = Status::InvalidArgument("cannot open the source " + file.string() + ": " +
                                         (db ? sqlite3_errmsg(db) : "out of memory"));
    } else {
        sqlite3_busy_timeout(db, 0);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            result = Status::FailedPrecondition(
                "the source " + file.string() +
                " is in use (is its quorin-server still running?); stop the server first");
        } else if (rc != SQLITE_OK) {
            result = Status::InvalidArgument("cannot read the source " + file.string() + ": " +
                                             sqlite3_errmsg(db));
        } else {
            sqlite3_stmt* st = nullptr;
            const bool has =
                sqlite3_prepare_v2(db,
                                   "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1",
                                   -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            if (!has)
                result =
                    Status::InvalidArgument("the source " + file.string() + " holds no " + what);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(db);
    return result;
}

Result<std::string> readDatabasePassword(const std::string& file) {
    if (file.empty()) return std::string();
    auto text = readFile(file);
    if (!text.ok())
        return Status::InvalidArgument("cannot read the PostgreSQL password file: " +
                                       text.status().message());
    std::string password = std::move(text).value();
    password = password.substr(0, password.find_first_of("\r\n"));
    return password;
}

// The leaves at and below the root of a store.
Result<std::int64_t> countLeaves(const TreeStore& store) {
    std::int64_t n = 0;
    if (Status s = store.scan(Path(),
                              [&](const auto&, const Value&) {
                                  ++n;
                                  return true;
                              });
        !s.ok())
        return s;
    return n;
}

// Copies every leaf of `from` into `to`, a batch at a time; the leaves copied.
Result<std::int64_t> copyTree(const TreeStore& from, TreeStore& to, Io& io) {
    UpdateMap batch;
    std::size_t bytes = 0;
    std::int64_t copied = 0;
    Status failed;
    auto flush = [&]() {
        if (batch.empty()) return true;
        const std::size_t n = batch.size();
        failed = to.update(std::move(batch));
        batch = {};
        bytes = 0;
        if (!failed.ok()) return false;
        copied += static_cast<std::int64_t>(n);
        if (io.errIsTerminal) io.err << "\r  tree: " << copied << " leaves copied" << std::flush;
        return true;
    };
    Status scanned =
        from.scan(Path(), [&](const std::vector<std::string_view>& keys, const Value& leaf) {
            std::string path;
            for (const auto& k : keys) {
                if (!path.empty()) path += '/';
                path += k;
            }
            bytes +=
                path.size() + (leaf.is_string() ? leaf.get_ref<const std::string&>().size() : 8);
            batch.emplace_back(std::move(path), leaf);
            return (batch.size() < kBatchLeaves && bytes < kBatchBytes) || flush();
        });
    if (scanned.ok() && failed.ok()) flush();
    if (io.errIsTerminal && copied > 0) io.err << "\n";
    if (!failed.ok()) return failed;
    if (!scanned.ok()) return scanned;
    return copied;
}

// One table's rows from `from` into `to`, `columns` as both name them; `blobs` marks the
// columns that hold bytes. The rows copied.
Result<std::int64_t> copyRows(AccountEngine& from, AccountEngine& to, const std::string& table,
                              const std::vector<std::string>& columns,
                              const std::vector<bool>& blobs) {
    std::string list, marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        list += (i ? ", " : "") + columns[i];
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
    }
    auto read = from.prepared("SELECT " + list + " FROM " + table + " ORDER BY " + columns[0]);
    if (!read.ok()) return read.status();
    auto write = to.prepared("INSERT INTO " + table + "(" + list + ") VALUES(" + marks + ")");
    if (!write.ok()) return write.status();
    AccountStatement& r = **read;
    AccountStatement& w = **write;
    r.reset();
    std::int64_t copied = 0;
    int inTransaction = 0;
    Status result;
    for (;;) {
        const StepResult step = r.step();
        if (step == StepResult::Done) break;
        if (step != StepResult::Row) {
            result = r.error(("reading " + table).c_str());
            break;
        }
        if (inTransaction == 0) {
            if (result = to.begin(); !result.ok()) break;
        }
        w.reset();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string v = r.text(static_cast<int>(i));
            const int at = static_cast<int>(i) + 1;
            if (blobs[i])
                w.bindBlob(at, reinterpret_cast<const unsigned char*>(v.data()), v.size());
            else
                w.bindText(at, v);
        }
        const StepResult wrote = w.step();
        if (wrote == StepResult::Conflict) {
            result = Status::FailedPrecondition("the target's " + table + " already holds " +
                                                columns[0] + " " + r.text(0));
            break;
        }
        if (wrote != StepResult::Done) {
            result = w.error(("writing " + table).c_str());
            break;
        }
        ++copied;
        if (++inTransaction == kBatchRows) {
            inTransaction = 0;
            if (result = to.commit(); !result.ok()) break;
        }
    }
    r.reset();
    w.reset();
    if (!result.ok()) {
        if (inTransaction > 0) to.rollback();
        return result;
    }
    if (inTransaction > 0)
        if (Status s = to.commit(); !s.ok()) return s;
    return copied;
}

Result<std::int64_t> countRows(AccountEngine& engine, const std::string& table) {
    auto count = engine.prepared("SELECT COUNT(*) FROM " + table);
    if (!count.ok()) return count.status();
    AccountStatement& s = **count;
    s.reset();
    if (s.step() != StepResult::Row) {
        Status e = s.error(("counting " + table).c_str());
        s.reset();
        return e;
    }
    const std::int64_t n = s.integer(0);
    s.reset();
    return n;
}

// Rows inserted with their ids leave an identity column's sequence behind them; it moves on
// past the largest id, so that the next row a server adds gets a free one.
Status advanceIds(AccountEngine& to, const std::string& table) {
    auto s = to.prepared("SELECT setval(pg_get_serial_sequence('" + table +
                         "', 'id'), (SELECT coalesce(max(id), 0) + 1 FROM " + table + "), false)");
    if (!s.ok()) return s.status();
    (*s)->reset();
    const StepResult r = (*s)->step();
    Status e = r == StepResult::Row ? Status() : (*s)->error("advancing the ids");
    (*s)->reset();
    return e;
}

struct Table {
    std::string name;
    std::vector<std::string> columns;
    std::vector<bool> blobs;
    bool ids;  // an identity column "id"
};

std::vector<Table> accountTables(bool sessions) {
    std::vector<Table> t{
        {"accounts",
         {"uid", "email", "email_key", "match_key", "password_hash", "display_name", "photo_url",
          "email_verified", "maintainer", "created_ms", "last_sign_in_ms", "disabled"},
         std::vector<bool>(12, false),
         false},
        // Pending address checks and password resets: their links keep working.
        {"oob_codes",
         {"hash", "uid", "kind", "email_key", "expires_ms"},
         {true, false, false, false, false},
         false},
        {"moderation_log",
         {"id", "at_ms", "by_uid", "by_email", "action", "target", "detail"},
         std::vector<bool>(7, false),
         true},
    };
    if (sessions) {
        t.push_back({"sessions",
                     {"id", "uid", "refresh_hash", "auth_time_ms", "last_used_ms"},
                     {false, false, true, false, false},
                     true});
        t.push_back(
            {"id_tokens", {"hash", "session_id", "expires_ms"}, {true, false, false}, false});
    }
    return t;
}

int fail(Io& io, const std::string& what, const Status& s) {
    io.err << "quorin-admin: " << what << ": " << s.message() << "\n";
    return kExitFailed;
}

}  // namespace

int runMigrate(CommandContext& c) {
    Io& io = c.io;
    const std::string from = c.args.value("--from"), to = c.args.value("--to");
    if (from.empty() || to.empty()) {
        io.err << "quorin-admin: migrate needs --from DATA_DIR (or TREE.db,ACCOUNTS.db) and --to "
                  "postgres://USER@HOST/DATABASE\n";
        return kExitUsage;
    }
    auto sources = sourcesOf(from);
    if (!sources.ok()) return fail(io, "nothing was copied", sources.status());
    for (Status s : {checkSource(sources->tree, "tree_leaf", "tree of a quorin-server"),
                     checkSource(sources->accounts, "accounts", "accounts of a quorin-server")})
        if (!s.ok()) return fail(io, "nothing was copied", s);
    auto password = readDatabasePassword(c.args.value("--postgres-password-file"));
    if (!password.ok()) return fail(io, "nothing was copied", password.status());

    // The indexes the server's rules declare are built as the leaves arrive.
    std::string rulesText(defaultRulesText());
    if (c.args.has("--rules")) {
        auto text = readFile(c.args.value("--rules"));
        if (!text.ok()) return fail(io, "nothing was copied", text.status());
        rulesText = std::move(text).value();
    }
    auto rules = Rules::parse(rulesText);
    if (!rules.ok()) return fail(io, "nothing was copied: the rules do not parse", rules.status());

    // The source is opened as its server opens it: with other indexes or account nodes it
    // would drop and rebuild its derived tables.
    TreeStore::Options sourceOptions;
    sourceOptions.indexes = rules->indexes();
    sourceOptions.accountNodes = quotaAccountNodes();
    auto source = TreeStore::open(sources->tree.string(), sourceOptions);
    if (!source.ok()) return fail(io, "cannot read the source tree", source.status());
    auto sourceAccounts = openSqliteAccountEngine(sources->accounts);
    if (!sourceAccounts.ok())
        return fail(io, "cannot read the source accounts", sourceAccounts.status());
    if (Status s = (*sourceAccounts)->prepareSchema(); !s.ok())
        return fail(io, "cannot read the source accounts", s);

    TreeStore::Options targetOptions;
    targetOptions.indexes = rules->indexes();
    targetOptions.accountNodes = quotaAccountNodes();
    auto target = TreeStore::openPostgres(to, password.value(), std::move(targetOptions));
    if (!target.ok()) return fail(io, "cannot open the target database", target.status());
    auto targetAccounts = openPostgresAccountEngine(to, password.value());
    if (!targetAccounts.ok())
        return fail(io, "cannot open the target database", targetAccounts.status());
    if (Status s = (*targetAccounts)->prepareSchema(); !s.ok())
        return fail(io, "cannot open the target database", s);
    const std::string where = withoutPassword(to);

    // A target that holds data is refused unless --into-existing says to add to it.
    auto held = (*target)->getBounded(Path(), 0);
    if (!held.ok()) return fail(io, "cannot read the target tree", held.status());
    auto heldAccounts = countRows(**targetAccounts, "accounts");
    if (!heldAccounts.ok())
        return fail(io, "cannot read the target accounts", heldAccounts.status());
    const bool targetEmpty = held->has_value() && held->value().is_null() && *heldAccounts == 0;
    if (!targetEmpty && !c.args.has("--into-existing")) {
        io.err << "quorin-admin: " << where << " already holds "
               << (*heldAccounts > 0 ? std::to_string(*heldAccounts) + " accounts" : "a tree")
               << "; migrate into an empty database, or add --into-existing to copy over what "
                  "it holds. Nothing was copied.\n";
        return kExitFailed;
    }
    std::int64_t targetLeavesBefore = 0;
    if (!targetEmpty) {
        auto n = countLeaves(**target);
        if (!n.ok()) return fail(io, "cannot read the target tree", n.status());
        targetLeavesBefore = *n;
    }

    io.out << "Copying " << sources->tree.string() << " and " << sources->accounts.string()
           << " to " << where << ".\n";
    auto leaves = copyTree(**source, **target, io);
    if (!leaves.ok()) return fail(io, "the copy of the tree stopped", leaves.status());
    std::map<std::string, std::int64_t> rows;
    for (const Table& t : accountTables(c.args.has("--sessions"))) {
        auto n = copyRows(**sourceAccounts, **targetAccounts, t.name, t.columns, t.blobs);
        if (!n.ok()) return fail(io, "the copy of the " + t.name + " stopped", n.status());
        if (t.ids)
            if (Status s = advanceIds(**targetAccounts, t.name); !s.ok())
                return fail(io, "the copy of the " + t.name + " stopped", s);
        rows[t.name] = *n;
    }

    // The counts of both sides: the target holds what the source held (and, with
    // --into-existing, what it held before, less any leaf the copy wrote over).
    auto sourceLeaves = countLeaves(**source);
    auto targetLeaves = countLeaves(**target);
    auto sourceCount = countRows(**sourceAccounts, "accounts");
    auto targetCount = countRows(**targetAccounts, "accounts");
    for (const Status& s :
         {sourceLeaves.status(), targetLeaves.status(), sourceCount.status(), targetCount.status()})
        if (!s.ok()) return fail(io, "the counts cannot be checked", s);
    const bool leavesMatch = targetEmpty ? *targetLeaves == *sourceLeaves
                                         : *targetLeaves >= *sourceLeaves &&
                                               *targetLeaves <= *sourceLeaves + targetLeavesBefore;
    const bool accountsMatch = *targetCount == *sourceCount + *heldAccounts;
    io.out << "  tree leaves: " << *sourceLeaves << " in the source, " << *leaves << " copied, "
           << *targetLeaves << " in the target\n"
           << "  accounts:    " << *sourceCount << " in the source, " << rows["accounts"]
           << " copied, " << *targetCount << " in the target\n";
    for (const auto& [table, n] : rows)
        if (table != "accounts") io.out << "  " << table << ": " << n << " copied\n";
    if (!c.args.has("--sessions"))
        io.out << "  sessions were not copied: every user signs in again (--sessions keeps them)\n";
    if (!leavesMatch || !accountsMatch || *leaves != *sourceLeaves ||
        rows["accounts"] != *sourceCount) {
        io.err << "quorin-admin: the counts differ: the target does not hold what the source "
                  "does. Keep the source and run the migration again into an empty database.\n";
        return kExitFailed;
    }
    io.out << "Migrated. Start quorin-server with --postgres " << where
           << ", and move tree.db and accounts.db out of its data folder.\n";
    return kExitOk;
}

}  // namespace quorin::admin
