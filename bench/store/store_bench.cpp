// The tree store against hand-written SQL on the same SQLite file: a 30-leaf multi-path
// update, a read of a 1,000-script library, and the top-50 leaderboard query; and the
// leaderboard over QUORIN_BENCH_USERS users (default 1,000,000) against 10,000 users. Both
// sides produce the same answer (a JSON value) from the same file with the same journal and
// sync settings. Prints both sides and the ratio; exits 1 when a ratio is over its budget.
// The update's reference keeps what the store keeps for the leaderboard: the users' scores in
// an index, upheld in the same transaction.
//
// QUORIN_BENCH_USERS sets the size of the large leaderboard (building 1,000,000 users takes
// some seconds and about 0.5 GB of disk in the temporary folder). QUORIN_BENCH_SMOKE=1 makes
// it a smoke run (1,000 and 2,000 users, a moment per benchmark, no budget; see smoke.h).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "smoke.h"
#include "store/treestore.h"

namespace {

using quorin::Path;
using quorin::Query;
using quorin::TreeStore;
using quorin::Value;

// Read from the environment once, at program start. Both small-file leaderboards, the store's and
// the SQL one, hold this many users, and top50 and BM_Top50_Sql need at least 50 of them.
const int kSmallUsers = quorin::bench::sized(10000, 1000);
constexpr int kCategories = 10;
constexpr int kScriptsPerCategory = 100;

// atoi gives 0 for text that is not a number, so "abc", "0" and "-5" all end in the fallback. A
// valid number also wins in a smoke run. Below 50 the run ends in top50, which insists on 50
// results.
int largeUsers() {
    const char* env = std::getenv("QUORIN_BENCH_USERS");
    const int fallback = quorin::bench::sized(1000000, 2000);
    const int n = env ? std::atoi(env) : fallback;
    return n > 0 ? n : fallback;
}

// Exit code 2 keeps a broken setup or a wrong answer apart from code 1, which main returns for a
// failed comparison. std::exit still destroys statics, so a fixture that was fully built removes
// its folder.
void die(const std::string& what) {
    std::fprintf(stderr, "store_bench: %s\n", what.c_str());
    std::exit(2);
}

void check(const quorin::Status& s, const char* what) {
    if (!s.ok()) die(std::string(what) + ": " + s.toString());
}

// A hand-written SQL connection on the same file, with the settings the store uses.
class Sql {
public:
    // Opens without SQLITE_OPEN_CREATE, so the store must have made the file first. NOMUTEX leaves
    // locking to the caller: one thread at a time per connection.
    Sql(const std::string& file, bool full) {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            die("cannot open " + file);
        }
        // The journal mode belongs to the file, but synchronous belongs to the connection. That is
        // why a FULL and a NORMAL connection can work on the same file side by side.
        exec("PRAGMA journal_mode=WAL");
        exec(full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    }
    ~Sql() {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto* s : m_prepared) sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    // Runs every statement in the string, separated by semicolons; the fixture creates all its
    // tables in one call.
    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK)
            die(std::string(sql) + ": " + (err ? err : ""));
    }
    // The connection keeps the statement and finalizes it in its destructor, so callers only reset
    // it. Each call compiles a new one, which is why the benchmarks prepare before their timed
    // loop.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
            SQLITE_OK) {
            die(std::string(sql) + ": " + sqlite3_errmsg(m_db));
        }
        m_prepared.push_back(s);
        return s;
    }
    // Copies the bytes, because SQLite's pointer is good only until the next step, reset or
    // finalize of the statement. The column must not be NULL.
    static std::string text(sqlite3_stmt* s, int col) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                           static_cast<std::size_t>(sqlite3_column_bytes(s, col)));
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_prepared;
};

const char* const kUserFields[] = {"clicks", "followers", "likes", "scripts", "score", "username"};

// Everything but the score follows from i: for i = 100, clicks is 3, scripts 9, likes 7 and
// followers 2. addUsers repeats these formulas for the SQL table, so change both together.
Value userRecord(int i, int score) {
    return {{"username", "player" + std::to_string(i)},
            {"score", score},
            {"clicks", i % 97},
            {"scripts", i % 13},
            {"likes", i % 31},
            {"followers", i % 7}};
}

// Zero-padding makes text order equal number order up to eight digits: 42 becomes "u00000042".
// Even the longest int fits the buffer.
std::string uid(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "u%08d", i);
    return buf;
}

// The order is a contract: it matches the columns of ref_scripts from the fourth on and the SELECT
// in BM_Library_Sql from its third. That reader also relies on "public" being at index 7.
const char* const kScriptFields[] = {"type",          "user",         "description", "icon",
                                     "documentation", "video",        "software",    "public",
                                     "clicks",        "publicClicks", "tags",        "keywords"};

// Holds only strings, booleans and integers, the three kinds the fixture can bind to SQL. For c =
// 2, s = 15, public is true, clicks is 105 % 101 = 4 and publicClicks is 0.
Value smallRecord(int c, int s) {
    return {{"type", "python"},
            {"user", "custom"},
            {"description", "Script " + std::to_string(s) + " of category " + std::to_string(c)},
            {"icon", "image.png"},
            {"documentation", "https://example.org/doc/" + std::to_string(s)},
            {"video", ""},
            {"software", "Autodesk Maya"},
            {"public", s % 3 == 0},
            {"clicks", s * 7 % 101},
            {"publicClicks", s % 5},
            {"tags", ""},
            {"keywords", ""}};
}

// top50 orders /users by score, the child named in the first rule. All three stores get the same
// list, two of them on the same file.
std::vector<quorin::IndexRule> rules() {
    return {{Path::parse("/users"), "score"}, {Path::parse("/scripts/$uid/smallData"), "clicks"}};
}

// Writes `count` users into the store, 10,000 per transaction, and (when `sql`) the same
// users into the hand-written table, in a transaction of its own.
void addUsers(TreeStore& store, Sql* sql, int count) {
    // The fixed seed gives the same scores in every run. They are drawn up front because the store
    // and the SQL table are filled in separate passes and must get the same ones. Values run from
    // 0 to 999999 and may repeat.
    std::mt19937 rng(42);
    std::vector<int> scores(static_cast<std::size_t>(count));
    for (auto& score : scores) score = static_cast<int>(rng() % 1000000);
    // A count of 25,000 makes batches of 10,000, 10,000 and 5,000; the min() cuts the last one
    // short.
    for (int start = 0; start < count; start += 10000) {
        quorin::UpdateMap batch;
        for (int i = start; i < std::min(count, start + 10000); ++i) {
            batch.emplace_back("/users/" + uid(i),
                               userRecord(i, scores[static_cast<std::size_t>(i)]));
        }
        check(store.update(batch), "adding users");
    }
    // The large store passes null: it is compared with the small store, not with SQL.
    if (!sql) return;
    sqlite3_stmt* ins = sql->prepare(
        "INSERT INTO ref_users(uid, username, score, clicks, scripts, likes, followers) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    // Starts only after the store's last update, since SQLite lets one connection at a time write
    // to a file. Without it every insert would be a transaction of its own.
    sql->exec("BEGIN");
    for (int i = 0; i < count; ++i) {
        const std::string id = uid(i), name = "player" + std::to_string(i);
        // SQLITE_TRANSIENT makes SQLite copy the text: bindings survive a reset, while id and name
        // end with each pass.
        sqlite3_bind_text(ins, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 3, scores[static_cast<std::size_t>(i)]);
        sqlite3_bind_int(ins, 4, i % 97);
        sqlite3_bind_int(ins, 5, i % 13);
        sqlite3_bind_int(ins, 6, i % 31);
        sqlite3_bind_int(ins, 7, i % 7);
        if (sqlite3_step(ins) != SQLITE_DONE) die("insert ref_users");
        // Needed before the next pass, as SQLite refuses to bind to a statement that has been
        // stepped and not reset.
        sqlite3_reset(ins);
    }
    sql->exec("COMMIT");
}

// Owns the temporary folder and every connection into it. The small file is open four times, as a
// store and as plain SQL at each sync level; the large file has one store and no SQL side.
struct Fixture {
    std::filesystem::path dir;
    std::string smallFile, largeFile;
    std::unique_ptr<TreeStore> full, normal, large;
    std::unique_ptr<Sql> sqlFull, sqlNormal;
    // Covers only adding the users to the large store, not opening it.
    double largeBuildSeconds = 0;

    Fixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorin-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the real folder name.
        if (!mkdtemp(pattern.data())) die("cannot make a temporary folder");
        dir = pattern;
        smallFile = (dir / "store.db").string();
        largeFile = (dir / "large.db").string();

        TreeStore::Options o;
        o.indexes = rules();
        auto f = TreeStore::open(smallFile, o);
        if (!f.ok()) die(f.status().toString());
        full = std::move(f).value();
        // The first store keeps the default sync setting; only this second one on the same file is
        // relaxed.
        o.synchronousFull = false;
        auto n = TreeStore::open(smallFile, o);
        if (!n.ok()) die(n.status().toString());
        normal = std::move(n).value();

        // Must follow the opening of the stores, which creates the file that Sql expects to find.
        sqlFull = std::make_unique<Sql>(smallFile, true);
        sqlNormal = std::make_unique<Sql>(smallFile, false);
        // ref_users serves the leaderboard, ref_scripts the library read, and ref_fields with
        // ref_scores the update. The columns v and score of those last two have no type, so SQLite
        // keeps integers and text as they are bound. The key of ref_scripts starts with uid, so
        // one library is one range of it.
        sqlNormal->exec(
            "CREATE TABLE ref_users(uid TEXT PRIMARY KEY, username TEXT, score INTEGER, clicks "
            "INTEGER, "
            "scripts INTEGER, likes INTEGER, followers INTEGER);"
            "CREATE INDEX ref_users_score ON ref_users(score);"
            "CREATE TABLE ref_scripts(uid TEXT, category TEXT, name TEXT, type TEXT, user TEXT, "
            "description TEXT, "
            "icon TEXT, documentation TEXT, video TEXT, software TEXT, public INTEGER, clicks "
            "INTEGER, "
            "publicClicks INTEGER, tags TEXT, keywords TEXT, PRIMARY KEY(uid, category, name));"
            "CREATE TABLE ref_fields(uid TEXT, field TEXT, v, PRIMARY KEY(uid, field)) WITHOUT "
            "ROWID;"
            "CREATE TABLE ref_scores(uid TEXT PRIMARY KEY, score) WITHOUT ROWID;"
            "CREATE INDEX ref_scores_score ON ref_scores(score, uid);");
        addUsers(*normal, sqlNormal.get(), kSmallUsers);

        // The library: kCategories x kScriptsPerCategory small records in both forms.
        Value library = Value::object();
        sqlite3_stmt* ins = sqlNormal->prepare(
            "INSERT INTO ref_scripts VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
            "?13, ?14, ?15)");
        sqlNormal->exec("BEGIN");
        for (int c = 0; c < kCategories; ++c) {
            for (int s = 0; s < kScriptsPerCategory; ++s) {
                const Value rec = smallRecord(c, s);
                const std::string cat = "Category " + std::to_string(c),
                                  name = "script_" + std::to_string(s);
                library[cat][name] = rec;
                sqlite3_bind_text(ins, 1, "lib", -1, SQLITE_STATIC);
                sqlite3_bind_text(ins, 2, cat.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 3, name.c_str(), -1, SQLITE_TRANSIENT);
                // Parameters 1 to 3 are the key, so "type" lands in 4, "public" in 11 and
                // "keywords" in 15.
                int col = 4;
                for (const char* field : kScriptFields) {
                    const Value& v = rec.at(field);
                    if (v.is_string()) {
                        sqlite3_bind_text(ins, col, v.get_ref<const std::string&>().c_str(), -1,
                                          SQLITE_TRANSIENT);
                    } else if (v.is_boolean()) {
                        // SQLite has no boolean type; BM_Library_Sql turns the 0 or 1 back into
                        // one.
                        sqlite3_bind_int(ins, col, v.get<bool>() ? 1 : 0);
                    } else {
                        sqlite3_bind_int64(ins, col, v.get<std::int64_t>());
                    }
                    ++col;
                }
                if (sqlite3_step(ins) != SQLITE_DONE) die("insert ref_scripts");
                sqlite3_reset(ins);
            }
        }
        // Ends the write lock of this connection, which the store needs for its own write of the
        // library just below.
        sqlNormal->exec("COMMIT");
        check(normal->set(Path::parse("/scripts/lib/smallData"), library), "writing the library");

        TreeStore::Options lo;
        lo.indexes = rules();
        lo.synchronousFull = false;
        auto l = TreeStore::open(largeFile, lo);
        if (!l.ok()) die(l.status().toString());
        large = std::move(l).value();
        const auto t0 = std::chrono::steady_clock::now();
        addUsers(*large, nullptr, largeUsers());
        largeBuildSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // Closes every connection before the files go. The error_code form of remove_all reports a
    // failure without throwing, which a destructor must not do.
    ~Fixture() {
        full.reset();
        normal.reset();
        large.reset();
        sqlFull.reset();
        sqlNormal.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on the first call and destroyed at exit. main calls it before running the benchmarks, so
// the build never falls inside a measurement.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The 30 leaves of one update: an indexed score and 29 other fields of one user.
quorin::UpdateMap thirtyLeaves(std::int64_t round) {
    // Every value depends on round, so each update brings new data. For round 7 the score is 7,
    // field1 is 8 and field2 is "text 7": fields with odd numbers are integers, those with even
    // numbers text.
    quorin::UpdateMap m;
    // BM_Update30_Sql recognizes this leaf by its last path segment, "score", and relies on
    // Path::parse for dropping the trailing slash.
    m.emplace_back("/users/writer/score/", round);
    for (int k = 1; k < 30; ++k) {
        m.emplace_back("/users/writer/field" + std::to_string(k) + "/",
                       k % 2 ? Value(round + k) : Value("text " + std::to_string(round)));
    }
    return m;
}

// Argument 1 selects the store with synchronous=FULL, 0 the one with NORMAL. The argument becomes
// part of the benchmark's name, which the budgets in main look up.
void BM_Update30_Store(benchmark::State& state) {
    TreeStore& store = state.range(0) ? *fixture().full : *fixture().normal;
    std::int64_t round = 0;
    for (auto _ : state) check(store.update(thirtyLeaves(++round)), "update");
}

void BM_Update30_Sql(benchmark::State& state) {
    Sql& sql = state.range(0) ? *fixture().sqlFull : *fixture().sqlNormal;
    // IMMEDIATE takes the write lock at the start rather than at the first insert.
    sqlite3_stmt* begin = sql.prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = sql.prepare("COMMIT");
    sqlite3_stmt* put =
        sql.prepare("INSERT OR REPLACE INTO ref_fields(uid, field, v) VALUES('writer', ?1, ?2)");
    // The users are ordered by score: the score lives in a table with an index on it.
    sqlite3_stmt* putScore =
        sql.prepare("INSERT OR REPLACE INTO ref_scores(uid, score) VALUES('writer', ?1)");
    std::int64_t round = 0;
    for (auto _ : state) {
        // The same values, built the same way, so both sides pay for making the update.
        const quorin::UpdateMap m = thirtyLeaves(++round);
        sqlite3_step(begin);
        sqlite3_reset(begin);
        for (const auto& [path, v] : m) {
            const std::string field = Path::parse(path).back();
            // The score goes to the indexed table and the other 29 leaves to ref_fields, all
            // inside one transaction. From the second round on, each insert replaces an existing
            // row, and the index entry of the score moves with it.
            if (field == "score") {
                sqlite3_bind_int64(putScore, 1, v.get<std::int64_t>());
                if (sqlite3_step(putScore) != SQLITE_DONE) die("update ref_scores");
                sqlite3_reset(putScore);
                continue;
            }
            sqlite3_bind_text(put, 1, field.c_str(), -1, SQLITE_TRANSIENT);
            if (v.is_string()) {
                sqlite3_bind_text(put, 2, v.get_ref<const std::string&>().c_str(), -1,
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(put, 2, v.get<std::int64_t>());
            }
            if (sqlite3_step(put) != SQLITE_DONE) die("update ref_fields");
            sqlite3_reset(put);
        }
        if (sqlite3_step(commit) != SQLITE_DONE) die("commit");
        sqlite3_reset(commit);
    }
}

void BM_Library_Store(benchmark::State& state) {
    TreeStore& store = *fixture().normal;
    for (auto _ : state) {
        auto v = store.get(Path::parse("/scripts/lib/smallData"));
        // The size counts the categories at the top level, 10, not the 1,000 scripts below them.
        if (!v.ok() || v->size() != kCategories) die("library read");
        benchmark::DoNotOptimize(v);
    }
}

void BM_Library_Sql(benchmark::State& state) {
    Sql& sql = *fixture().sqlNormal;
    sqlite3_stmt* read = sql.prepare(
        "SELECT category, name, type, user, description, icon, documentation, video, software, "
        "public, clicks, "
        "publicClicks, tags, keywords FROM ref_scripts WHERE uid = ?1");
    for (auto _ : state) {
        Value out = Value::object();
        sqlite3_bind_text(read, 1, "lib", -1, SQLITE_STATIC);
        while (sqlite3_step(read) == SQLITE_ROW) {
            // Indexing creates the category and the script when they are missing, so rows may come
            // in any order. This builds the same nesting as the library the fixture wrote.
            Value& rec = out[Sql::text(read, 0)][Sql::text(read, 1)];
            rec = Value::object();
            for (int f = 0; f < 12; ++f) {
                const int col = f + 2;
                // Index 7 is "public", read from column 9 because category and name come first. It
                // needs its own case: by column type alone it would come back as a number.
                if (f == 7) {
                    rec[kScriptFields[f]] = sqlite3_column_int(read, col) != 0;
                } else if (sqlite3_column_type(read, col) == SQLITE_INTEGER) {
                    rec[kScriptFields[f]] = sqlite3_column_int64(read, col);
                } else {
                    rec[kScriptFields[f]] = Sql::text(read, col);
                }
            }
        }
        // Makes the statement ready for the next iteration and ends its read of the file.
        sqlite3_reset(read);
        if (out.size() != kCategories) die("library read (SQL)");
        benchmark::DoNotOptimize(out);
    }
}

// Ordering is ascending, so last(50) takes the 50 highest scores, the rows the SQL side gets with
// DESC LIMIT 50.
void top50(benchmark::State& state, TreeStore& store) {
    for (auto _ : state) {
        auto v = store.query(Path::parse("/users"), Query::orderByChild("score").last(50));
        if (!v.ok() || v->size() != 50) die("leaderboard query: " + v.status().toString());
        benchmark::DoNotOptimize(v);
    }
}

void BM_Top50_Store(benchmark::State& state) {
    top50(state, *fixture().normal);
}

void BM_Top50_StoreLarge(benchmark::State& state) {
    top50(state, *fixture().large);
    state.counters["users"] = largeUsers();
}

void BM_Top50_Sql(benchmark::State& state) {
    Sql& sql = *fixture().sqlNormal;
    // The index on score can be walked from its top end, so LIMIT stops after 50 rows instead of
    // sorting the whole table.
    sqlite3_stmt* top = sql.prepare(
        "SELECT uid, username, score, clicks, scripts, likes, followers FROM ref_users ORDER BY "
        "score DESC LIMIT 50");
    for (auto _ : state) {
        Value out = Value::object();
        while (sqlite3_step(top) == SQLITE_ROW) {
            Value& rec = out[Sql::text(top, 0)];
            rec = Value::object();
            rec["username"] = Sql::text(top, 1);
            for (int f = 2; f < 7; ++f)
                rec[sqlite3_column_name(top, f)] = sqlite3_column_int64(top, f);
        }
        sqlite3_reset(top);
        if (out.size() != 50) die("leaderboard query (SQL)");
        benchmark::DoNotOptimize(out);
    }
}

// Writes wait for the disk, whose speed moves with the other load on the machine: both sides
// take the fastest of several repetitions.
BENCHMARK(BM_Update30_Store)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(quorin::bench::repetitions(5));
// Arguments, time unit and repetitions mirror the store's registration; each budget needs the same
// variant from both sides.
BENCHMARK(BM_Update30_Sql)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(quorin::bench::repetitions(5));
// UseRealTime adds "/real_time" to the name, and the budgets in main spell it out. Dropping it
// here would leave those comparisons without figures.
BENCHMARK(BM_Library_Store)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Library_Sql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Top50_Store)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Top50_Sql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Top50_StoreLarge)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Collects the real time per iteration of every run by name, the fastest where repeated.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> microseconds;
    // The base class still prints the usual table; the override only adds the collecting.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Skips the mean, median and similar aggregate rows, which come with repetitions and
            // are not measurements of their own.
            if (r.run_type != Run::RT_Iteration) continue;
            benchmark::BenchmarkName key = r.run_name;
            // Folds repetitions into one key: "BM_Update30_Store/1/repeats:5/real_time" becomes
            // "BM_Update30_Store/1/real_time", the same in full and smoke runs.
            key.repetitions.clear();
            const std::string name = key.str();
            // The figure is in the benchmark's own unit, so each one must be registered with
            // kMicrosecond for the map to hold what its name says.
            const double t = r.GetAdjustedRealTime();
            const auto [it, fresh] = microseconds.emplace(name, t);
            // emplace leaves an existing entry alone, so the smaller time is written here: 120, 95
            // and 110 end as 95.
            if (!fresh) it->second = std::min(it->second, t);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of the two sides take turns, so that load from elsewhere on the machine
    // falls on both alike (another --benchmark_enable_random_interleaving given wins).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Goes right after the program name, ahead of the user's flags, because the last setting of a
    // flag counts.
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    quorin::bench::initialize(&count, args.data());
    // Comes after the flags are parsed and before the first benchmark, so that building the files
    // is not timed.
    fixture();
    std::printf("fixture: %d users built in %.1f s\n", largeUsers(), fixture().largeBuildSeconds);
    Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);

    // ours and reference must equal Collector's keys exactly. most is the highest allowed ratio of
    // the first time to the second.
    struct Budget {
        const char* what;
        const char* ours;
        const char* reference;
        double most;
    };
    // The last entry sets the store against itself: it bounds how much slower the query may get as
    // the number of users grows, not its cost beside SQL.
    const Budget budgets[] = {
        {"30-leaf update, synchronous=FULL (store default)", "BM_Update30_Store/1/real_time",
         "BM_Update30_Sql/1/real_time", 2.0},
        {"30-leaf update, synchronous=NORMAL", "BM_Update30_Store/0/real_time",
         "BM_Update30_Sql/0/real_time", 2.0},
        {"1,000-script library read", "BM_Library_Store/real_time", "BM_Library_Sql/real_time",
         2.0},
        {"top-50 leaderboard, 10,000 users", "BM_Top50_Store/real_time", "BM_Top50_Sql/real_time",
         2.0},
        {"top-50 leaderboard, large vs 10,000 users", "BM_Top50_StoreLarge/real_time",
         "BM_Top50_Store/real_time", 1.5},
    };
    bool within = true;
    for (const auto& b : budgets) {
        const auto ours = c.microseconds.find(b.ours), ref = c.microseconds.find(b.reference);
        if (ours == c.microseconds.end() || ref == c.microseconds.end()) {
            // Filtered out in a full run; in a smoke run every side must have run.
            within = within && quorin::bench::passes(b.what, {0}, true);
            continue;
        }
        const double ratio = ours->second / ref->second;
        // With 150 us against 100 us the ratio is 1.5, within a budget of 2.0. In a smoke run ok
        // affects only the printed verdict, while passes judges the two figures.
        const bool ok = ratio <= b.most;
        // One failure keeps within false for good. passes is then no longer called, but the line
        // for each later comparison is still printed.
        within = within && quorin::bench::passes(b.what, {ours->second, ref->second}, ok);
        std::printf("%s: store %.1f us, reference %.1f us, ratio %.2f (budget at most %.1f): %s\n",
                    b.what, ours->second, ref->second, ratio, b.most, quorin::bench::verdict(ok));
    }
    benchmark::Shutdown();
    return within ? 0 : 1;
}
