// The tree store against the dialect: key and value order as the store itself returns it
// (probed through limits, since a result object carries no order), multi-path update
// semantics, server values, errors, index upkeep, reopening and the rules' indexes.

#include "store/treestore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "../pg/pgcluster.h"
#include "storefixture.h"
#include "tree/snapshot.h"

namespace quorin {
namespace {

using testing::getValue;
using testing::openStore;
using testing::TempDir;

// Builds the list for TreeStore::Options::indexes from pairs of pattern and child. The pattern is
// parsed into a Path here, while the child is handed over as the text it was given, so a test can
// pass "/score/" and leave its reading to the store.
std::vector<IndexRule> rules(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<IndexRule> out;
    for (const auto& [pattern, child] : list) out.push_back({Path::parse(pattern), child});
    return out;
}

// Joins the keys with single spaces, in the order the value iterates them, which for a JSON object
// is by bytes and not the store's own ranking. Null or a leaf gives "", the same text as an empty
// object, so a query that matches nothing compares equal to "".
std::string keysOf(const Value& v) {
    std::string out;
    if (!v.is_object()) return out;
    for (auto it = v.begin(); it != v.end(); ++it) out += (out.empty() ? "" : " ") + it.key();
    return out;
}

// The order in which the store itself ranks the children: the n-th child is the one that
// first(n) holds and first(n-1) does not. Also checks that last(n) agrees from the other end.
std::string storeOrder(const TreeStore& store, const std::string& path, Query q) {
    // With children ranked b, a, c the answers are {b}, then {a,b}, then {a,b,c}, and each step
    // adds the one key not met before. The fourth step still answers three children, fewer than
    // the four asked for, and ends the loop.
    std::vector<std::string> order;
    std::set<std::string> seen;
    for (int n = 1;; ++n) {
        Query f = q;
        f.first(n);
        auto r = store.query(Path::parse(path), f);
        EXPECT_TRUE(r.ok()) << r.status().toString();
        // An error, a null answer for a node without children and an answer shorter than n all end
        // the loop here; without this test it would run for good, as n has no other bound.
        if (!r.ok() || !r->is_object() || static_cast<int>(r->size()) < n) break;
        for (auto it = r->begin(); it != r->end(); ++it) {
            // insert().second is true just for a key that earlier, smaller limits did not return,
            // so the key lands in order at the position equal to its rank.
            if (seen.insert(it.key()).second) order.push_back(it.key());
        }
    }
    std::vector<std::string> fromEnd;
    seen.clear();
    for (int n = 1;; ++n) {
        Query l = q;
        l.last(n);
        auto r = store.query(Path::parse(path), l);
        // A failed query simply ends this pass without an expectation of its own; the keys then
        // missing from fromEnd show up in the comparison with order below.
        if (!r.ok() || !r->is_object() || static_cast<int>(r->size()) < n) break;
        for (auto it = r->begin(); it != r->end(); ++it) {
            // Growing last(n) uncovers children from the back to the front, so each new key goes
            // before those already found: c, then a c, then b a c. That makes fromEnd directly
            // comparable with order.
            if (seen.insert(it.key()).second) fromEnd.insert(fromEnd.begin(), it.key());
        }
    }
    EXPECT_EQ(order, fromEnd) << "first(n) and last(n) disagree";
    std::string out;
    for (const auto& k : order) out += (out.empty() ? "" : " ") + k;
    return out;
}

// The same behaviour from every engine: the suites below run on SQLite and on PostgreSQL.
enum class Engine { Sqlite, Postgres };

// GoogleTest puts this text at the end of the test's name, where it must be unique among the
// parameters and hold just letters, digits and underscores.
std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

// A store on the test's engine: a file of `folder`, or a fresh database of the shared cluster.
class EngineStore {
public:
    // Skips (or fails, where PostgreSQL is required) when the engine cannot run here.
    void prepare(Engine engine) {
        // Recorded before anything can return early, since open() and rows() choose their path by
        // it.
        m_engine = engine;
        if (engine == Engine::Postgres) {
            QUORIN_NEED_POSTGRES();
            std::string why;
            m_database = testing::sharedPgCluster().freshDatabase(&why);
            // A fatal assertion returns from this function and not from the test, so whoever calls
            // prepare() has to look at the test's state before using the engine.
            ASSERT_FALSE(m_database.empty()) << why;
        }
    }
    // Opens the same file or database again each time.
    std::unique_ptr<TreeStore> open(TreeStore::Options o) {
        // The file name is fixed and m_folder lives as long as this object, so a second open()
        // finds what the first store wrote. The store has to be closed or reset by the caller if
        // the test means to reopen it.
        if (m_engine == Engine::Sqlite) return openStore(m_folder.file("tree.db"), std::move(o));
        auto s = TreeStore::openPostgres(m_database, testing::sharedPgCluster().password(),
                                         std::move(o));
        EXPECT_TRUE(s.ok()) << s.status().toString();
        // The failure has been recorded by the expectation above; the null pointer lets the caller
        // stop with ASSERT_TRUE instead of going on with a store that is not there.
        return s.ok() ? std::move(s).value() : nullptr;
    }

    // The rows of `table`, nullopt where the engine keeps no such table.
    std::optional<std::int64_t> rows(const std::string& table) {
        // The table name is put into the SQL text because a bound parameter can stand for a value
        // but not for a table. Callers pass literal names of the store's own tables.
        const std::string sql = "SELECT count(*) FROM " + table;
        if (m_engine == Engine::Sqlite) {
            sqlite3* db = nullptr;
            // A second, read-only connection beside the open store: it sees what has been
            // committed, so the count is that of the stored rows and not of a write still under
            // way.
            EXPECT_EQ(sqlite3_open_v2(m_folder.file("tree.db").c_str(), &db, SQLITE_OPEN_READONLY,
                                      nullptr),
                      SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
            // Minus one stands for a count that could not be read. No real count is negative, so
            // it cannot pass for an expected number, not even for an expected zero.
            const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
            sqlite3_finalize(st);
            sqlite3_close(db);
            return n;
        }
        // Answered before the query is sent, because counting a table that does not exist would
        // return an error text and fail the expectation below.
        if (table == "tree_big") return std::nullopt;
        std::vector<std::string> out;
        // execute() answers an empty text when the statement went through and puts the rows into
        // out as text, hence the conversion of the first one to a number.
        EXPECT_EQ(testing::sharedPgCluster().execute(m_database, sql, &out), "");
        return out.empty() ? -1 : std::stoll(out.front());
    }

private:
    Engine m_engine = Engine::Sqlite;
    TempDir m_folder;
    std::string m_database;
};

// Runs each test once per engine on a freshly opened store with the same index rules and a fixed
// clock, so one set of expected texts serves both engines.
class TreeStoreTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        engine.prepare(GetParam());
        // A skip or fatal failure inside prepare() ends prepare() alone. Without this check SetUp
        // would go on and try to open a store on an engine that is not available.
        if (IsSkipped() || HasFatalFailure()) return;
        TreeStore::Options o;
        // The four rules cover four shapes: a child of a fixed node, a wildcard that stands for
        // one path step, the value of the children themselves, and a child reached through a
        // nested path. The tests below write to these nodes when they need an index, so changing a
        // rule here changes what they may query.
        o.indexes = rules(
            {{"/users", "score"}, {"/ranked/$list", "s"}, {"/values", ".value"}, {"/deep", "a/b"}});
        // A constant time lets server timestamps be compared as exact text;
        // ServerValuesResolveInsideTheWrite expects this very number in its results.
        o.clock = [] { return std::int64_t{1700000000123}; };
        store = engine.open(o);
        ASSERT_TRUE(store);
    }
    Status update(UpdateMap m) { return store->update(m); }
    Value at(const std::string& p) { return getValue(*store, p); }
    // The rows of a table of the engine's layout (tables only SQLite keeps are not checked on
    // another engine).
    void expectRows(const std::string& table, std::int64_t n) {
        // For a table the engine does not keep, the check passes silently, so a layout expectation
        // on tree_big is tested on SQLite alone.
        auto rows = engine.rows(table);
        if (rows) {
            EXPECT_EQ(*rows, n) << table;
        }
    }

    // Declared before store, so it is destroyed after it: members go in reverse order, and the
    // store must be closed before the folder that holds its file is removed.
    EngineStore engine;
    std::unique_ptr<TreeStore> store;
};

// With the empty first argument the test names carry no prefix; the engine's name from engineName
// is what tells the two runs apart.
INSTANTIATE_TEST_SUITE_P(, TreeStoreTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST_P(TreeStoreTest, KeysComeInTheDialectsOrder) {
    // Keys that read as 32-bit integers come first, by value, and of equal values the shorter
    // spelling leads: 1 before 01, and 007 as seven before 9. 2147483648 and -2147483649 lie one
    // step outside that range and so sort by bytes among the text keys, as do a lone minus sign
    // and 1a.
    Value v = Value::object();
    for (const char* k : {"b", "a", "10", "9", "01", "1", "-1", "-01", "2147483647", "2147483648",
                          "-2147483648", "-2147483649", "a1", "A", "007", "0", "-", "1a"}) {
        v[k] = 1;
    }
    ASSERT_TRUE(store->set(Path::parse("/k"), v).ok());
    EXPECT_EQ(storeOrder(*store, "/k", Query::orderByKey()),
              "-2147483648 -1 -01 0 1 01 007 9 10 2147483647 - -2147483649 1a 2147483648 A a a1 b");
    // A query with no order given must rank children exactly as an explicit order by key does.
    EXPECT_EQ(storeOrder(*store, "/k", Query{}), storeOrder(*store, "/k", Query::orderByKey()));
}

TEST_P(TreeStoreTest, ChildOrderRanksKindsThenBreaksTiesByKey) {
    // The expected ranks are: no score (m1, m2), false, true, numbers, strings by bytes with "B"
    // before "a", and objects last. The score 3 is shared by 9, 10, n1 and n4, as 3.0 equals 3,
    // and the tie is settled by key order, where the integer keys 9 and 10 precede the text keys.
    const Value users = Value::parse(R"({
        "s1": {"score": "b"}, "s2": {"score": "a"}, "s3": {"score": "B"},
        "n1": {"score": 3}, "n2": {"score": -5}, "n3": {"score": 2.5}, "n4": {"score": 3.0},
        "n5": {"score": 10}, "t": {"score": true}, "f": {"score": false},
        "m2": {"name": "no score"}, "m1": {"name": "no score"}, "o": {"score": {"x": 1}},
        "10": {"score": 3}, "9": {"score": 3}
    })");
    ASSERT_TRUE(store->set(Path::parse("/users"), users).ok());
    EXPECT_EQ(storeOrder(*store, "/users", Query::orderByChild("score")),
              "m1 m2 f t n2 n3 9 10 n1 n4 n5 s3 s2 s1 o");
}

TEST_P(TreeStoreTest, ValueOrderAndRangeFilters) {
    ASSERT_TRUE(store
                    ->set(Path::parse("/values"),
                          Value::parse(R"({"a": 5, "b": "5", "c": true, "d": 1, "e": {"x": 1},
                                            "f": 5, "g": "x", "h": false})"))
                    .ok());
    // The number 5 (a and f) and the string "5" (b) are different values: numbers rank before
    // strings, so both fives come ahead of b, and the object e closes the list.
    EXPECT_EQ(storeOrder(*store, "/values", Query::orderByValue()), "h c d a f b g e");

    struct Case {
        Query q;
        std::string keys;  // as a result object lists them (by bytes)
    };
    // Takes the query by value and returns the changed copy, so first() or last() can be chained
    // onto it in the table. A nullopt leaves that bound open.
    auto range = [](Query q, std::optional<Value> start, std::optional<Value> end,
                    std::optional<Value> eq = std::nullopt) {
        q.startAt = std::move(start);
        q.endAt = std::move(end);
        q.equalTo = std::move(eq);
        return q;
    };
    // Bounds follow the ranking across kinds. Starting at 5 also keeps strings and objects, ending
    // at 5 also keeps the booleans, and true to 1 gives c and d. Limits count inside the range:
    // from "5" the rank is b g e, so last(2) leaves g and e, listed as "e g". A key bound need not
    // exist, as "bb" to "dd" shows.
    const std::vector<Case> cases = {
        {range(Query::orderByValue(), 5, std::nullopt), "a b e f g"},
        {range(Query::orderByValue(), std::nullopt, 5), "a c d f h"},
        {range(Query::orderByValue(), std::nullopt, std::nullopt, 5), "a f"},
        {range(Query::orderByValue(), std::nullopt, std::nullopt, "5"), "b"},
        {range(Query::orderByValue(), true, 1), "c d"},
        {range(Query::orderByValue(), 2, 1), ""},
        {range(Query::orderByValue(), std::nullopt, std::nullopt, 5).first(1), "a"},
        {range(Query::orderByValue(), std::nullopt, std::nullopt, 5).last(1), "f"},
        {range(Query::orderByValue(), "5", std::nullopt).last(2), "e g"},
        {range(Query::orderByKey(), "b", "d"), "b c d"},
        {range(Query::orderByKey(), "bb", "dd"), "c d"},
        {range(Query::orderByKey(), std::nullopt, std::nullopt, "e"), "e"},
        {range(Query::orderByKey(), "c", std::nullopt).first(2), "c d"},
        {range(Query::orderByKey(), std::nullopt, "c").last(2), "b c"},
    };
    for (const auto& c : cases) {
        auto r = store->query(Path::parse("/values"), c.q);
        ASSERT_TRUE(r.ok()) << r.status().toString();
        // Result objects list keys by bytes, so this compares which children were chosen and not
        // their rank; storeOrder checks the rank.
        EXPECT_EQ(keysOf(*r), c.keys)
            << "start " << c.q.startAt.value_or("-").dump() << " end "
            << c.q.endAt.value_or("-").dump() << " eq " << c.q.equalTo.value_or("-").dump();
    }
}

TEST_P(TreeStoreTest, QueryAnswersWholeChildrenOrShallowTrue) {
    ASSERT_TRUE(update({{"/users/a", {{"score", 1}, {"name", "A"}, {"tags", {{"x", true}}}}},
                        {"/users/b", {{"score", 2}, {"name", "B"}}}})
                    .ok());
    auto top = store->query(Path::parse("/users"), Query::orderByChild("score").last(1));
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(top->dump(), R"({"b":{"name":"B","score":2}})");
    // Shallow changes what is answered for a child, true instead of its content, and not which
    // children are chosen or how they are ranked.
    Query shallow = Query::orderByChild("score");
    shallow.shallow = true;
    EXPECT_EQ(store->query(Path::parse("/users"), shallow)->dump(), R"({"a":true,"b":true})");
    Query keys;
    keys.shallow = true;
    EXPECT_EQ(store->query(Path::parse("/users"), keys.last(1))->dump(), R"({"b":true})");
    // A node that does not exist and a leaf both have no children to rank, and either gives a
    // successful null answer instead of an error.
    EXPECT_TRUE(store->query(Path::parse("/nothing"), Query::orderByKey())->is_null());
    EXPECT_TRUE(store->query(Path::parse("/users/a/name"), Query::orderByKey())->is_null());
}

TEST_P(TreeStoreTest, MultiPathUpdateKeepsSiblingsAndRemovesWithNullOrEmpty) {
    ASSERT_TRUE(
        store->set(Path::parse("/u"), Value::parse(R"({"a": 1, "b": {"c": 2, "d": 3}, "e": 4})"))
            .ok());
    // The paths are spelled with a trailing slash or without the leading one on purpose of the
    // case: all forms must reach the same node. Null removes c while its sibling d stays, and the
    // empty object removes e just as null would.
    ASSERT_TRUE(
        update({{"/u/a/", 10}, {"/u/b/c", nullptr}, {"u/e", Value::object()}, {"/u/f/g/", "new"}})
            .ok());
    EXPECT_EQ(at("/u").dump(), R"({"a":10,"b":{"d":3},"f":{"g":"new"}})");
    // A parent left empty disappears, up the chain.
    ASSERT_TRUE(update({{"/u/b/d", nullptr}, {"/u/f/g", nullptr}}).ok());
    // Removing d leaves b with nothing, and removing g does the same to f, so both parents vanish
    // and a alone remains. Taking a away as well then empties u and the root in turn.
    EXPECT_EQ(at("/u").dump(), R"({"a":10})");
    ASSERT_TRUE(store->remove(Path::parse("/u/a")).ok());
    EXPECT_TRUE(at("/u").is_null());
    EXPECT_TRUE(at("/").is_null());
}

// A node is a leaf or has children, never both: whatever a write puts in the way goes,
// including leaves on the way down (up to the root) and whole subtrees under a new leaf.
TEST_P(TreeStoreTest, LeavesAndObjectsReplaceEachOther) {
    // One step from a known tree to another. Both trees are compared as whole roots, so a leaf
    // left behind outside the updated path would show up too.
    struct Case {
        const char* before;  // the value set at the root
        UpdateMap update;
        const char* after;  // the root afterwards
    };
    const Case cases[] = {
        {R"(5)", {{"/a/b", 1}}, R"({"a":{"b":1}})"},
        {R"({"u":"x","k":1})", {{"/u/v/w", 1}, {"/u/z", 2}}, R"({"k":1,"u":{"v":{"w":1},"z":2}})"},
        {R"({"u":{"a":{"b":1,"c":{"d":2}},"e":3}})", {{"/u/a", true}}, R"({"u":{"a":true,"e":3}})"},
        {R"({"u":{"a":1,"e":3}})",
         {{"/u/a", {{"b", 2}}}, {"/u/e/f", "g"}},
         R"({"u":{"a":{"b":2},"e":{"f":"g"}}})"},
        {R"({"u":{"a":{"b":1}}})", {{"/u/a", 2.5}, {"/u/c", "t"}}, R"({"u":{"a":2.5,"c":"t"}})"},
        // A small object written whole over another: the leaves it keeps, those it drops
        // before, between and after them, and nodes that turn into leaves or back.
        {R"({"u":{"a":{"x":1,"y":{"z":2}},"b":1,"m":3,"n":{"o":1}},"v":1})",
         {{"/u", Value::parse(R"({"a":{"y":5},"m":4})")}}, R"({"u":{"a":{"y":5},"m":4},"v":1})"},
        {R"({"u":{"a":1,"b":{"c":{"d":1}},"c":2}})", {{"/u", Value{{"b", 7}}}},
         R"({"u":{"b":7}})"},
        {R"({"u":{"k":"v","l":2}})", {{"/u", Value::parse(R"({"k":{"deep":1},"l":{"m":2}})")}},
         R"({"u":{"k":{"deep":1},"l":{"m":2}}})"},
        {R"({"u":7})", {{"/u", Value::parse(R"({"k":1})")}}, R"({"u":{"k":1}})"},
    };
    for (const auto& c : cases) {
        // Setting the root replaces the whole tree, which keeps the cases independent of their
        // order in the table.
        ASSERT_TRUE(store->set(Path::parse("/"), Value::parse(c.before)).ok()) << c.before;
        ASSERT_TRUE(update(c.update).ok()) << c.before;
        EXPECT_EQ(at("/").dump(), c.after) << c.before;
    }
}

TEST_P(TreeStoreTest, ValuesAreNormalisedAndKeepTheirKinds) {
    // The null in the list is dropped and the others keep their positions, giving keys 0 and 2.
    // The empty object and the branch that ends in null vanish, while the empty string is a real
    // value and stays. The large number is the greatest unsigned 64-bit integer, which a signed
    // column or a double could not hold exactly.
    ASSERT_TRUE(store
                    ->set(Path::parse("/v"), Value::parse(R"({
        "list": ["x", null, {"y": 1}], "empty": {}, "nested": {"gone": {"deeper": null}},
        "text": "", "int": -7, "float": 12.0, "half": 0.5, "yes": true, "no": false,
        "big": 18446744073709551615})"))
                    .ok());
    EXPECT_EQ(
        at("/v").dump(),
        R"({"big":18446744073709551615,"float":12.0,"half":0.5,"int":-7,"list":{"0":"x","2":{"y":1}},"no":false,"text":"","yes":true})");
    // The stored value keeps its kind as a floating-point number and dumps as 12.0, but its text
    // form drops the empty fraction.
    EXPECT_EQ(textForm(at("/v/float")), "12");
    // A leaf becomes an object and back.
    ASSERT_TRUE(store->set(Path::parse("/v/int/inner"), 1).ok());
    EXPECT_EQ(at("/v/int").dump(), R"({"inner":1})");
    ASSERT_TRUE(store->set(Path::parse("/v/int"), "leaf").ok());
    EXPECT_EQ(at("/v/int").dump(), R"("leaf")");
    EXPECT_TRUE(at("/v/int/inner").is_null());
    // Removing below a leaf leaves the leaf alone.
    ASSERT_TRUE(store->remove(Path::parse("/v/int/inner")).ok());
    EXPECT_EQ(at("/v/int").dump(), R"("leaf")");
    // The root itself can hold a leaf, and be replaced whole.
    ASSERT_TRUE(store->set(Path(), 5).ok());
    EXPECT_EQ(at("/").dump(), "5");
    ASSERT_TRUE(store->set(Path(), {{"a", 1}}).ok());
    EXPECT_EQ(at("/").dump(), R"({"a":1})");
}

TEST_P(TreeStoreTest, RefusedUpdatesWriteNothing) {
    ASSERT_TRUE(store->set(Path::parse("/keep"), 1).ok());
    struct Case {
        // The error is a part of the message to look for, not the whole message. Where a good path
        // such as /ok stands beside the bad one, a partial write would leave it in the tree, and
        // the final comparison with keep alone would fail.
        UpdateMap update;
        std::string error;
    };
    // Paths are compared after normalising, so "/x/y/" and "x/y" count as the same path given
    // twice. A bad key is reported with the path up to that key, without the steps that follow it.
    // The key of 769 bytes is one past the limit.
    const std::vector<Case> cases = {
        {{{"/a", 1}, {"/a/b", 2}}, R"(path "/a" is an ancestor of "/a/b")"},
        {{{"/x/y/", 1}, {"x/y", 2}}, R"(path "/x/y" is given twice)"},
        {{{"/", 1}, {"/keep", 2}}, R"(path "/" is an ancestor of "/keep")"},
        {{{"/ok", 1}, {"/users/a.b/score", 2}}, R"(Invalid key "a.b" in path "/users/a.b")"},
        {{{"/ok", 1}, {"/users/x", {{"bad#key", 1}}}}, R"(Invalid key "bad#key")"},
        {{{"/ok", 1}, {"/s", {{".sv", "yesterday"}}}}, R"(Invalid server value at "/s")"},
        {{{"/ok", 1}, {"/" + std::string(769, 'k'), 1}}, "768 bytes"},
    };
    for (const auto& c : cases) {
        Status s = update(c.update);
        EXPECT_EQ(s.code(), Status::Code::InvalidArgument) << c.error;
        EXPECT_NE(s.message().find(c.error), std::string::npos) << s.message();
    }
    EXPECT_EQ(at("/").dump(), R"({"keep":1})");
}

TEST_P(TreeStoreTest, DepthAndSizeLimits) {
    std::string deep;
    // Thirty-two steps are the deepest place for a leaf. The thirty-third is refused whether it
    // comes from the path or from an object set at the thirty-second, so the depth of path and
    // value must be counted together.
    for (int i = 0; i < 32; ++i) deep += "/d";
    EXPECT_TRUE(store->set(Path::parse(deep), 1).ok());
    EXPECT_EQ(store->set(Path::parse(deep + "/d"), 1).code(), Status::Code::InvalidArgument);
    EXPECT_EQ(store->set(Path::parse(deep), {{"d", 1}}).code(), Status::Code::InvalidArgument);
    EXPECT_EQ(store->set(Path::parse("/big"), std::string(kMaxStringBytes + 1, 'x')).code(),
              Status::Code::InvalidArgument);
    // Reads check their keys as writes do: a key with a forbidden character is an invalid argument
    // and not an absent node.
    EXPECT_EQ(store->get(Path::parse("/bad]key")).status().code(), Status::Code::InvalidArgument);
    // The longest keys, several deep: a path of kilobytes is stored and read like any other.
    std::mt19937 random(7);
    // Six keys at the exact limit, each behind a slash, make a path of 6 * (kMaxKeyBytes + 1)
    // bytes. The limit holds for a single key, so the sum of them has to be accepted.
    std::string longPath;
    for (int k = 0; k < 6; ++k) {
        std::string key;
        while (key.size() < kMaxKeyBytes) key += static_cast<char>('a' + random() % 26);
        longPath += "/" + key;
    }
    Status s = store->set(Path::parse(longPath), "far");
    EXPECT_TRUE(s.ok()) << s.toString();
    EXPECT_EQ(at(longPath), "far");
}

TEST_P(TreeStoreTest, ServerValuesResolveInsideTheWrite) {
    ASSERT_TRUE(store
                    ->set(Path::parse("/c"),
                          Value::parse(R"({"n": 5, "f": 1.5, "t": "text", "o": {"x": 1}})"))
                    .ok());
    // An increment adds to a number, 5 + 2 = 7 and 1.5 + 1 = 2.5, and counts from zero where there
    // is text, an object or nothing, giving 3, 4 and -1. Server values are also resolved inside an
    // object that is being written, as under nested.
    ASSERT_TRUE(update({{"/c/n", serverIncrement(2)},
                        {"/c/f", serverIncrement(1)},
                        {"/c/t", serverIncrement(3)},
                        {"/c/o", serverIncrement(4)},
                        {"/c/missing", serverIncrement(-1)},
                        {"/c/when", serverTimestamp()},
                        {"/c/nested", {{"at", serverTimestamp()}, {"count", serverIncrement(1)}}}})
                    .ok());
    EXPECT_EQ(
        at("/c").dump(),
        R"({"f":2.5,"missing":-1,"n":7,"nested":{"at":1700000000123,"count":1},"o":4,"t":3,"when":1700000000123})");
    // A fractional step turns the stored integer 7 into 7.5 and must not be cut back to an
    // integer.
    ASSERT_TRUE(store->set(Path::parse("/c/n"), serverIncrement(0.5)).ok());
    EXPECT_EQ(at("/c/n").dump(), "7.5");
}

TEST_P(TreeStoreTest, OrderedQueryWithoutIndexNamesTheRuleToAdd) {
    ASSERT_TRUE(store->set(Path::parse("/jobs/j1/title"), "x").ok());
    struct Case {
        std::string path;
        Query q;
        std::string error;
    };
    // The message quotes the normalised path, so "/users/" appears as "/users", and it must match
    // in full because it tells the user which rule to write. "/ranked" is refused although
    // "/ranked/$list" has a rule, as the wildcard stands for one more step.
    const std::vector<Case> cases = {
        {"/jobs", Query::orderByChild("title"),
         R"(Index not defined, add ".indexOn": "title", for path "/jobs", to the rules)"},
        {"/users/", Query::orderByChild("clicks").last(10),
         R"(Index not defined, add ".indexOn": "clicks", for path "/users", to the rules)"},
        {"/users", Query::orderByValue(),
         R"(Index not defined, add ".indexOn": ".value", for path "/users", to the rules)"},
        {"/ranked", Query::orderByChild("s"),
         R"(Index not defined, add ".indexOn": "s", for path "/ranked", to the rules)"},
    };
    for (const auto& c : cases) {
        auto r = store->query(Path::parse(c.path), c.q);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.status().code(), Status::Code::InvalidArgument);
        EXPECT_EQ(r.status().message(), c.error);
    }
    // Covered: the wildcard matches any list, and $key needs no index.
    EXPECT_TRUE(store->query(Path::parse("/ranked/any"), Query::orderByChild("s")).ok());
    EXPECT_TRUE(store->query(Path::parse("/jobs"), Query::orderByKey().last(2)).ok());

    // Under key order a bound is compared with keys, so it has to be a string; the number 3 is
    // refused instead of being converted.
    Query bad = Query::orderByKey();
    bad.startAt = 3;
    EXPECT_EQ(store->query(Path::parse("/jobs"), bad).status().code(),
              Status::Code::InvalidArgument);
    // A query can be cut from one end only, so giving both limits is an invalid argument.
    EXPECT_EQ(
        store->query(Path::parse("/jobs"), Query::orderByKey().first(1).last(1)).status().code(),
        Status::Code::InvalidArgument);
}

TEST_P(TreeStoreTest, CheckSeesTheTreeBeforeAndTheResolvedWrite) {
    ASSERT_TRUE(store->set(Path::parse("/users/a/score"), 10).ok());
    std::string seen;
    // The check runs before update() returns, which is why it may write to the local seen by
    // reference. It sees the old score 10 in the tree, and in the write the result that would be
    // stored: 10 + 3 = 13, with the list already turned into an object.
    auto check = [&](const TreeView& before, const ResolvedWrite& w) {
        seen = before.get(Path::parse("/users/a")).dump() +
               " exists:" + (before.exists(Path::parse("/users/a/score")) ? "yes" : "no");
        for (const auto& [p, v] : w.writes) seen += " " + p.toString() + "=" + v.dump();
        return Status::PermissionDenied();
    };
    Status s = store->update(
        {{"/users/a/score", serverIncrement(3)}, {"/users/a/tags", Value::array({1})}}, check);
    EXPECT_EQ(s.code(), Status::Code::PermissionDenied);
    EXPECT_EQ(seen, R"({"score":10} exists:yes /users/a/score=13 /users/a/tags={"0":1})");
    EXPECT_EQ(at("/users").dump(), R"({"a":{"score":10}})");
    // The refusal has to undo the index as well as the leaves; an entry left from the refused
    // write would answer with the score 13 or with the tags.
    auto ranked = store->query(Path::parse("/users"), Query::orderByChild("score"));
    EXPECT_EQ(ranked->dump(), R"({"a":{"score":10}})");
}

// The ordered answer a query must give, computed from a plain read of the whole node.
std::string bruteForce(const TreeStore& store, const std::string& path, const Query& q) {
    // The snapshot is given the node's own key, empty for the root, and the query, by whose order
    // children() lists. The limits below depend on that order.
    Snapshot all(Path::parse(path).isRoot() ? "" : Path::parse(path).back(), getValue(store, path),
                 q);
    std::vector<std::string> keys;
    for (const auto& c : all.children()) {
        // The sort value is the child itself or the field at q.child, so this serves orders by
        // value and by child. Key order and equalTo have no branch here, and the queries compared
        // with it use neither.
        const Value& v = q.order == Query::Order::Value ? c.value() : c.child(q.child).value();
        if (q.startAt && compareValues(v, *q.startAt) < 0) continue;
        if (q.endAt && compareValues(v, *q.endAt) > 0) continue;
        keys.push_back(c.key());
    }
    // The size test is needed because resize() would otherwise lengthen the list with empty keys
    // when there are fewer children than the limit.
    if (q.limitToFirst && keys.size() > static_cast<std::size_t>(*q.limitToFirst))
        keys.resize(*q.limitToFirst);
    if (q.limitToLast && keys.size() > static_cast<std::size_t>(*q.limitToLast)) {
        // Keeps the tail of the ranking. The size test above it also keeps the iterator from being
        // moved to before the beginning.
        keys.erase(keys.begin(), keys.end() - *q.limitToLast);
    }
    // The sort has to come after the limits, which go by rank. From here on the list is in byte
    // order, the order in which keysOf gives a result object.
    std::sort(keys.begin(), keys.end());
    std::string out;
    for (const auto& k : keys) out += (out.empty() ? "" : " ") + k;
    return out;
}

// Random writes at every level around the indexed nodes (whole lists, single children,
// the indexed fields, leaves in the way, removals, increments): the index answers exactly
// what a scan of the data gives.
TEST_P(TreeStoreTest, IndexesFollowEveryKindOfWrite) {
    // The fixed seed gives the same sequence of numbers on each run, so the round number in a
    // failure message is enough to reach that state again.
    std::mt19937 rng(7);
    auto pick = [&](std::vector<std::string> from) { return from[rng() % from.size()]; };
    // The kinds are chosen to move a child through the whole ranking: null removes it, an object
    // ranks last, and numbers from 0 to 4 over five items collide often enough to exercise the tie
    // by key. An increment depends on what the earlier rounds left in place.
    auto value = [&]() -> Value {
        switch (rng() % 6) {
            case 0:
                return Value();
            case 1:
                return static_cast<int>(rng() % 5);
            case 2:
                return pick({"a", "b", "c"});
            case 3:
                return rng() % 2 == 0;
            case 4:
                return {{"x", 1}};
            default:
                return serverIncrement(1);
        }
    };
    const std::vector<std::string> lists = {"l1", "l2"};
    const std::vector<std::string> items = {"1", "2", "10", "x", "y"};
    for (int round = 0; round < 400; ++round) {
        const std::string list = "/ranked/" + pick(lists);
        const std::string item = list + "/" + pick(items);
        UpdateMap m;
        switch (rng() % 8) {
            case 0:
                // In one round of four this removes all the lists at once; otherwise it replaces
                // them by a single item with score 1. Both have to clear index entries from above
                // the indexed nodes.
                m = {{"/ranked", rng() % 4 == 0
                                     ? Value()
                                     : Value{{pick(lists), {{pick(items), {{"s", 1}}}}}}}};
                break;
            case 1:
                m = {{list, {{pick(items), {{"s", value()}}}, {pick(items), value()}}}};
                break;
            case 2:
                m = {{item, value()}};
                break;
            case 3:
                m = {{item + "/s", value()}, {item + "/t", value()}};
                break;
            case 4:
                // Writes below the sort field, so s changes from a leaf into an object or loses
                // what was under it, and the item's entry has to move accordingly.
                m = {{item + "/s/deeper", value()}};
                break;
            case 5:
                // Leaves the sort value alone but changes the child's content, or removes the
                // whole item if this was its last leaf.
                m = {{item + "/other", value()}};
                break;
            case 6:
                // One update touches two indexes at once, and the field of the nested rule a/b is
                // reached by replacing its parent a.
                m = {{"/values/" + pick(items), value()},
                     {"/deep/" + pick(items) + "/a", {{"b", value()}}}};
                break;
            default:
                m = {{"/values", {{pick(items), value()}}},
                     {"/deep/" + pick(items) + "/a/b", value()}};
                break;
        }
        ASSERT_TRUE(update(m).ok()) << round;
        // The queries run after each single round, so a mismatch is caused by the write just made
        // or by the state right before it. They take both limits and no limit, over the wildcard,
        // the value and the nested rules.
        for (const auto& [path, q] : std::vector<std::pair<std::string, Query>>{
                 {"/ranked/l1", Query::orderByChild("s")},
                 {"/ranked/l2", Query::orderByChild("s").last(2)},
                 {"/ranked/l1", Query::orderByChild("s").first(2)},
                 {"/values", Query::orderByValue().last(3)},
                 {"/deep", Query::orderByChild("a/b").first(3)}}) {
            auto r = store->query(Path::parse(path), q);
            ASSERT_TRUE(r.ok()) << r.status().toString();
            ASSERT_EQ(keysOf(*r), bruteForce(*store, path, q))
                << "round " << round << " " << path << "\n"
                << getValue(*store, path).dump();
        }
    }
}

// A child too large for its index entry to keep a copy of it (more than 64 leaves) is
// ordered by its sort value alone; it crosses that size both ways as it is written.
TEST_P(TreeStoreTest, IndexesFollowChildrenGrowingPastTheCopySizeAndBack) {
    ASSERT_TRUE(store->set(Path::parse("/ranked/l1/a"), Value{{"s", 2}}).ok());
    ASSERT_TRUE(store->set(Path::parse("/ranked/l1/b"), Value{{"s", 1}}).ok());
    // The numbers count the leaves under pad, and the field s adds one more. So 63 makes 64
    // leaves, the largest child still copied, and 64 makes 65, the first one past it. The second
    // 64 comes down from 200 and is still past it, and 0 returns to a child of a single leaf.
    for (int leaves : {63, 64, 65, 200, 64, 0}) {
        UpdateMap m;
        // All 200 paths are written in each pass, the ones from leaves upward as null, so
        // shrinking removes exactly what a larger pass had added.
        for (int i = 0; i < 200; ++i)
            m.emplace_back("/ranked/l1/a/pad/" + std::to_string(i),
                           i < leaves ? Value(i) : Value());
        ASSERT_TRUE(update(m).ok()) << leaves;
        // The child b has the score 1, so 0 puts a in front of it and 3 behind it. The sort value
        // thus moves in both directions at each size.
        for (int s : {0, 3}) {
            ASSERT_TRUE(store->set(Path::parse("/ranked/l1/a/s"), s).ok());
            EXPECT_EQ(storeOrder(*store, "/ranked/l1", Query::orderByChild("s")),
                      s == 0 ? "a b" : "b a")
                << leaves;
            auto r = store->query(Path::parse("/ranked/l1"), Query::orderByChild("s").first(1));
            ASSERT_TRUE(r.ok()) << r.status().toString();
            if (s == 0) {
                const Value& a = r->at("a");
                // With no leaves under it the node pad does not exist at all, so at("pad") has to
                // be avoided in the last pass.
                EXPECT_EQ(a.contains("pad") ? a.at("pad").size() : 0,
                          static_cast<std::size_t>(leaves))
                    << leaves;
            }
        }
    }
}
TEST(TreeStoreFile, ReopensWithItsDataAndBuildsNewIndexesFromIt) {
    TempDir folder;
    const std::string file = folder.file("tree.db");
    {
        auto store = openStore(file);
        ASSERT_TRUE(
            store->update({{"/users/a/score", 3}, {"/users/b/score", 1}, {"/users/c/name", "c"}})
                .ok());
        // The data is there, but this open named no index rule, and an ordered query is refused
        // instead of being answered by a scan.
        EXPECT_FALSE(store->query(Path::parse("/users"), Query::orderByChild("score")).ok());
    }
    {
        TreeStore::Options o;
        o.indexes = rules({{"/users", "score"}});
        // The data was written without the rule, so the index has to be built from the stored
        // leaves on opening. The child c has no score and ranks first, then b with 1 and a with 3.
        auto store = openStore(file, o);
        EXPECT_EQ(getValue(*store, "/users/a/score"), 3);
        EXPECT_EQ(storeOrder(*store, "/users", Query::orderByChild("score")), "c b a");
        ASSERT_TRUE(store->set(Path::parse("/users/c/score"), 9).ok());
    }
    {
        TreeStore::Options o;
        // The second rule spells the same child with slashes around it. Both must come down to one
        // index, or the ranking b, a, c for scores 1, 3 and 9 could list children twice.
        o.indexes = rules({{"/users", "score"}, {"/users", "/score/"}});
        auto store = openStore(file, o);
        EXPECT_EQ(storeOrder(*store, "/users", Query::orderByChild("score")), "b a c");
    }
    {
        // The index belongs to the options of this open and not to the file: without the rule the
        // query is refused again, although earlier opens had built the index.
        auto store = openStore(file);
        EXPECT_FALSE(store->query(Path::parse("/users"), Query::orderByChild("score")).ok());
    }
}

// Runs SQL on the file directly, as an older version (or a damaged file) would have left it.
void execIn(const std::string& file, const char* sql) {
    // The tests that call this close their store first, by ending its block. A failed assertion
    // leaves this helper only, and the calling test goes on with its failure recorded.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    // Freed after the message has been used. SQLite allocates the text, so it has to go back
    // through sqlite3_free, which accepts null when there was no error.
    sqlite3_free(err);
    sqlite3_close(db);
}

// A number that one SQL query over the file answers, read beside the open store.
std::int64_t countIn(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // The first column of the first row is the answer. Minus one means that there was no row or
    // that the query failed, which no count or layout number in these tests equals.
    const std::int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Long strings are kept apart from the leaf rows; every way a leaf can go, or take another
// value, takes its long string with it, and a refused write leaves none behind.
// Scans give the leaves that get() builds, in key order and across more leaves than one read
// of the storage holds, and stop when the visitor says so.
TEST_P(TreeStoreTest, ScansVisitEveryLeafInKeyOrderAndStop) {
    Value many = Value::object();
    // Each child has two leaves, so the 2500 children make the 5000 visits expected below.
    for (int i = 0; i < 2500; ++i) many["k" + std::to_string(i)] = Value{{"a", i}, {"b", "x"}};
    ASSERT_TRUE(store->set(Path::parse("/many"), many).ok());
    Value rebuilt = Value::object();
    std::string previous;
    bool ordered = true;
    std::size_t seen = 0;
    ASSERT_TRUE(store
                    ->scan(Path::parse("/many"),
                           [&](const std::vector<std::string_view>& keys, const Value& leaf) {
                               const std::string at = std::string(keys[0]) + "/" + std::string(keys[1]);
                               // The step is accepted when the child differs from the previous one
                               // or when the leaf is b, so within one child a has to come before
                               // b. That leaves and values are complete is shown by rebuilt.
                               ordered = ordered && (seen == 0 || keys[0] != previous ||
                                                     keys[1] == "b");
                               previous = std::string(keys[0]);
                               rebuilt[std::string(keys[0])][std::string(keys[1])] = leaf;
                               ++seen;
                               return true;
                           })
                    .ok());
    EXPECT_EQ(seen, 5000u);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(rebuilt, many);
    std::size_t visits = 0;
    ASSERT_TRUE(store->scan(Path::parse("/many"), [&](const auto&, const Value&) {
        // The visitor answers false at its 1500th call, and no further call may follow. A scan
        // stopped this way has still succeeded.
        return ++visits < 1500;
    }).ok());
    EXPECT_EQ(visits, 1500u);
    std::vector<std::string> children;
    ASSERT_TRUE(store
                    ->scanQuery(Path::parse("/many"), Query::orderByKey().last(2),
                                [&](const std::vector<std::string_view>& keys, const Value&) {
                                    children.emplace_back(keys[0]);
                                    return true;
                                })
                    .ok());
    // By bytes k999 and k998 are the last two keys, and the ordered scan for last(2) hands them
    // over from the end, k999 first. Each name appears twice because the visitor is called per
    // leaf and not per child.
    EXPECT_EQ(children, (std::vector<std::string>{"k999", "k999", "k998", "k998"}));
    std::size_t keys = 0;
    ASSERT_TRUE(store->scanChildKeys(Path::parse("/many"), [&](std::string_view) {
        return ++keys < 10;
    }).ok());
    EXPECT_EQ(keys, 10u);
}

TEST_P(TreeStoreTest, LongStringsAreKeptApartAndGoWithTheirLeaves) {
    // These lie on both sides of the 256-byte limit. The string edge fits exactly and longer is
    // one past it, while wide has 252 + 2 + 3 = 257 bytes in 254 characters, so it is kept apart
    // only if bytes are counted.
    const std::string edge(256, 'e'), longer(257, 'l'),
        wide = std::string(252, 'x') + "\u00e9\u4e2d";
    const std::string huge(3 << 20, 'h');
    ASSERT_TRUE(update({{"/a/s", longer},
                        {"/a/t", huge},
                        {"/a/u", edge},
                        {"/b", wide},
                        {"/c/d/e", longer},
                        {"/ranked/l1/x", {{"s", longer}}},
                        {"/ranked/l1/y", {{"s", edge}}}})
                    .ok());
    // The five are a/s, a/t, b, c/d/e and the s of x. The two strings of exactly 256 bytes stay in
    // their leaf rows.
    expectRows("tree_big", 5);  // wide: 254 characters, 257 bytes
    EXPECT_EQ(at("/a/t"), huge);
    EXPECT_EQ(at("/b"), wide);
    EXPECT_EQ(at("/a"), (Value{{"s", longer}, {"t", huge}, {"u", edge}}));
    EXPECT_EQ(storeOrder(*store, "/ranked/l1", Query::orderByChild("s")), "y x");
    // A bounded read tells a node too large by the sizes of its long strings.
    struct Bound {
        std::int64_t leaves, bytes;
        bool whole;
    };
    // The node has three leaves holding 3 MiB + 257 + 256 bytes of text. So two leaves or 3 MiB
    // are too little, and 600 bytes more than 3 MiB are enough. The limits are inclusive, as three
    // leaves pass for three.
    for (const Bound& b :
         {Bound{3, 4 << 20, true}, Bound{2, 4 << 20, false}, Bound{3, 3 << 20, false},
          Bound{3, (3 << 20) + 600, true}, Bound{3, 100, false}}) {
        auto got = store->getBounded(Path::parse("/a"), b.leaves, b.bytes);
        ASSERT_TRUE(got.ok()) << got.status().toString();
        // A node over the limit is a successful answer without a value, so the status is checked
        // apart from has_value().
        ASSERT_EQ(got->has_value(), b.whole) << b.leaves << " " << b.bytes;
        if (b.whole) {
            EXPECT_EQ(**got, at("/a"));
        }
    }
    auto first = store->query(Path::parse("/ranked/l1"), Query::orderByChild("s").last(1));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(*first, (Value{{"x", {{"s", longer}}}}));

    ASSERT_TRUE(store->set(Path::parse("/a/s"), 5).ok());              // a leaf of its own
    ASSERT_TRUE(store->set(Path::parse("/a/t"), longer).ok());         // long for long
    ASSERT_TRUE(store->set(Path::parse("/b"), Value{{"k", 1}}).ok());  // a node in its place
    ASSERT_TRUE(store->set(Path::parse("/c/d/e/f"), 1).ok());          // a child in its place
    // Of the five, a/s, b and c/d/e went with their leaves. What remains is the new long string of
    // a/t, which took the place of the huge one, and the s of x.
    expectRows("tree_big", 2);
    // A small object over one with a long string: the string goes with its leaf.
    ASSERT_TRUE(store->set(Path::parse("/ranked/l1/x"), Value{{"s", "short"}}).ok());
    expectRows("tree_big", 1);
    EXPECT_EQ(at("/ranked/l1/x"), (Value{{"s", "short"}}));
    ASSERT_TRUE(store->set(Path::parse("/ranked/l1/x"), Value{{"s", longer}}).ok());
    expectRows("tree_big", 2);
    EXPECT_EQ(at("/a/t"), longer);
    const TreeStore::Check refuse = [](const TreeView&, const ResolvedWrite&) {
        return Status::PermissionDenied("no");
    };
    // Nothing may remain of the huge string. The count of 2 after the next update, for the s of x
    // and of y, would be 3 if it did.
    EXPECT_FALSE(store->set(Path::parse("/z"), huge, refuse).ok());
    ASSERT_TRUE(update({{"/a", Value()}, {"/ranked/l1/y/s", huge}}).ok());  // a node deleted
    expectRows("tree_big", 2);
    // Clearing the root must empty both tables; a row left in tree_big would belong to no leaf.
    ASSERT_TRUE(store->set(Path::parse("/"), Value()).ok());
    expectRows("tree_big", 0);
    expectRows("tree_leaf", 0);
}

// A file of layout 4 keeps long strings in its leaf rows: it opens with them moved apart,
// its values unchanged.
TEST(TreeStoreFile, MovesTheLongStringsOfAnOlderLayoutApart) {
    TempDir folder;
    const std::string file = folder.file("tree.db");
    const std::string longer(5000, 'l');
    TreeStore::Options o;
    o.indexes = rules({{"/users", "name"}});
    {
        auto store = openStore(file, o);
        ASSERT_TRUE(
            store->update({{"/users/a/name", longer}, {"/users/b/name", "b"}, {"/x", longer + "x"}})
                .ok());
    }
    // Turns the file back into the older layout: the long strings return to the rows that had
    // x'03' in their place, and just then is tree_big dropped, as the first statement reads from
    // it. The layout number goes last and makes the next open convert the file.
    execIn(file,
           "UPDATE tree_leaf SET v = (SELECT b.v FROM tree_big AS b WHERE b.path = "
           "tree_leaf.path) WHERE v IS x'03';"
           "DROP TABLE tree_big;"
           "UPDATE tree_meta SET value = 4 WHERE name = 'layout';");
    // Confirms that the file really has the old form, with strings of 5000 and 5001 bytes in the
    // leaf rows, before the open under test.
    EXPECT_EQ(countIn(file, "SELECT count(*) FROM tree_leaf WHERE length(v) > 256"), 2);
    auto store = openStore(file, o);
    EXPECT_EQ(countIn(file, "SELECT count(*) FROM tree_big"), 2);
    // Opening brings the file to the current layout number, so this expectation has to change
    // together with the layout.
    EXPECT_EQ(countIn(file, "SELECT value FROM tree_meta WHERE name = 'layout'"), 6);
    EXPECT_EQ(getValue(*store, "/users/a/name"), longer);
    EXPECT_EQ(getValue(*store, "/x"), longer + "x");
    EXPECT_EQ(storeOrder(*store, "/users", Query::orderByChild("name")), "b a");
    ASSERT_TRUE(store->set(Path::parse("/x"), Value()).ok());
    EXPECT_EQ(countIn(file, "SELECT count(*) FROM tree_big"), 1);
}

// A file whose index tables have an older layout (here with the second index by child and
// an entry that no longer matches the tree) opens with the index rebuilt from the leaves.
TEST(TreeStoreFile, RebuildsTheIndexOfAnOlderLayout) {
    TempDir folder;
    const std::string file = folder.file("tree.db");
    TreeStore::Options o;
    o.indexes = rules({{"/users", "score"}});
    {
        auto store = openStore(file, o);
        ASSERT_TRUE(
            store->update({{"/users/a/score", 3}, {"/users/b/score", 1}, {"/users/c/score", 2}})
                .ok());
    }
    // One entry's sort value is overwritten, so an index merely taken over from the file would
    // rank that child wrongly. The right order b, c, a for the scores 1, 2 and 3 shows that the
    // leaves were read again.
    execIn(file,
           "UPDATE tree_meta SET value = 3 WHERE name = 'layout';"
           "CREATE UNIQUE INDEX tree_index_child ON tree_index(rule, child);"
           "UPDATE tree_index SET sv = x'30' WHERE child = (SELECT MIN(child) FROM tree_index);");
    auto store = openStore(file, o);
    EXPECT_EQ(storeOrder(*store, "/users", Query::orderByChild("score")), "b c a");
    // The rebuilt index must also be kept up: b moves from first to last with 5, and c disappears.
    ASSERT_TRUE(store->update({{"/users/b/score", 5}, {"/users/c", Value()}}).ok());
    EXPECT_EQ(storeOrder(*store, "/users", Query::orderByChild("score")), "a b");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tree_index_child'",
                           -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The extra SQL index of the old layout has to be gone from the schema, and not just be
    // unused.
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(TreeStoreFile, RefusesAFileThatIsNoDatabase) {
    TempDir folder;
    const std::string file = folder.file("garbage.db");
    {
        // The stream is closed at the end of its block, so all the bytes are in the file before
        // the store opens it. They do not begin with the header of a SQLite database.
        std::ofstream out(file, std::ios::binary);
        out << std::string(8192, '\x5a');
    }
    auto store = TreeStore::open(file, {});
    ASSERT_FALSE(store.ok());
    EXPECT_EQ(store.status().code(), Status::Code::FailedPrecondition);
    EXPECT_NE(store.status().message().find("garbage.db"), std::string::npos)
        << store.status().toString();
    // A folder that is missing on the way to the file is not created; the open fails instead.
    EXPECT_FALSE(TreeStore::open(folder.file("missing/folder/tree.db"), {}).ok());
}

TEST(IndexRules, FromTheProjectsRulesFile) {
    auto found = indexRulesFromRulesFile(std::string(QUORIN_SOURCE_DIR) +
                                         "/backend/rules/quorin.rules.json");
    ASSERT_TRUE(found.ok()) << found.status().toString();
    std::set<std::string> got;
    // Pattern and child are joined into one text for a simple lookup. Other rules in the file are
    // allowed, and just the three named below are required.
    for (const auto& r : *found) got.insert(r.pattern.toString() + " " + r.child);
    EXPECT_TRUE(got.count("/users score")) << ::testing::PrintToString(got);
    EXPECT_TRUE(got.count("/messages/$uid read")) << ::testing::PrintToString(got);
    EXPECT_TRUE(got.count("/messages/$uid date")) << ::testing::PrintToString(got);
}

TEST(IndexRules, ReadsTextsListsAndCommentsAndNamesABadFile) {
    // A list under .indexOn gives one rule per entry and a plain string gives one, so p, q/r and
    // .value make three. The wildcard $x stays in the pattern as a path step, and .read and .write
    // are passed over.
    const Value rules =
        Value::parse(R"({"rules": {".read": true, "a": {"$x": {".indexOn": ["p", "q/r"],
        "b": {".indexOn": ".value", ".write": "auth != null"}}}}})");
    std::string got;
    for (const auto& r : indexRulesFromRulesJson(rules))
        got += r.pattern.toString() + ":" + r.child + " ";
    EXPECT_EQ(got, "/a/$x:p /a/$x:q/r /a/$x/b:.value ");
    // The tree is accepted with the outer "rules" object or without it.
    EXPECT_EQ(indexRulesFromRulesJson(rules.at("rules")).size(), 3u);

    TempDir folder;
    {
        // The unnamed stream is destroyed at the end of the statement, which writes the file out
        // before it is read. The text starts with a comment line, which plain JSON does not
        // permit.
        std::ofstream(folder.file("r.json"))
            << "// our rules\n{\"rules\": {\"u\": {\".indexOn\": \"s\"}}}\n";
        std::ofstream(folder.file("bad.json")) << "{\"rules\": ";
    }
    auto ok = indexRulesFromRulesFile(folder.file("r.json"));
    ASSERT_TRUE(ok.ok()) << ok.status().toString();
    EXPECT_EQ(ok->size(), 1u);
    auto bad = indexRulesFromRulesFile(folder.file("bad.json"));
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.status().message().find("bad.json"), std::string::npos);
    EXPECT_FALSE(indexRulesFromRulesFile(folder.file("none.json")).ok());
}

// The bytes each account holds follow every kind of write, and agree with a count made from
// scratch (an open with the account nodes in another order counts again).
class TreeStoreUsageTest : public ::testing::TestWithParam<Engine> {
protected:
    // Only prepares the engine: the tests open their stores themselves, because each needs other
    // options and some reopen or open two at once.
    void SetUp() override { engine.prepare(GetParam()); }
    EngineStore engine;
};

INSTANTIATE_TEST_SUITE_P(, TreeStoreUsageTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         engineName);

TEST_P(TreeStoreUsageTest, EachAccountsBytesFollowEveryWrite) {
    TreeStore::Options o;
    // An account's bytes are those below its name in both nodes, so ada is counted under users and
    // scripts together, while /jobs counts for nobody.
    o.accountNodes = {"users", "scripts"};
    auto store = engine.open(o);
    ASSERT_TRUE(store);
    const std::string big(3000, 'b');
    const std::vector<UpdateMap> writes = {
        {{"/users/ada", Value{{"name", "Ada"}, {"score", 10}, {"on", true}}}},
        {{"/users/bob/name", "Bob"}, {"/users/ada/score", 11}, {"/jobs/j1/title", "not counted"}},
        {{"/scripts/ada/large/c/s/command", big}, {"/scripts/ada/large/c/t/command", "short"}},
        {{"/scripts/ada/large/c/s/command", "now short"}, {"/scripts/ada/large/c/t", big}},
        {{"/users/ada/on", Value{{"nested", 1.5}}}},  // a leaf becomes a node
        {{"/users/ada/on/nested/deeper", "x"}},       // and a leaf below a leaf
        {{"/users/bob/n", std::uint64_t(18446744073709551615ull)}},
        {{"/scripts/ada/large/c", nullptr}},
        {{"/users", Value{{"ada", {{"name", "A"}}}, {"cy", {{"name", "C"}}}}}},  // above accounts
        {{"/",
          Value{{"users", {{"cy", {{"name", "C"}, {"x", big}}}}}, {"scripts", {{"ada", "s"}}}}}},
    };
    // Reads the figures the open store reports now into one text, so that the running count and
    // the one after reopening can be compared in a single step. A failed read appears as -1.
    auto recount = [&](const std::vector<std::string>& accounts) {
        std::string out;
        for (const auto& a : accounts) {
            auto n = store->accountBytes(a);
            EXPECT_TRUE(n.ok());
            out += a + "=" + std::to_string(n.ok() ? *n : -1) + " ";
        }
        return out;
    };
    const std::vector<std::string> accounts = {"ada", "bob", "cy"};
    std::vector<std::string> counted;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        ASSERT_TRUE(store->update(writes[i]).ok()) << i;
        counted.push_back(recount(accounts));
        // Reopened counting the same nodes in another order: counted again from the leaves.
        store.reset();
        // The first open used users before scripts, so even rounds swap the order and odd rounds
        // swap it back. Each reopening therefore differs from the one before it, and none can take
        // over the stored count.
        o.accountNodes = i % 2 ? std::vector<std::string>{"users", "scripts"}
                               : std::vector<std::string>{"scripts", "users"};
        store = engine.open(o);
        ASSERT_TRUE(store);
        EXPECT_EQ(recount(accounts), counted.back()) << "after write " << i;
    }
    // Guards against figures that agree because nothing is counted: the third write added about
    // 3000 bytes to ada and must be visible.
    EXPECT_NE(counted[2], counted[1]);
    // At the end ada holds the one leaf scripts/ada = "s": its path's 14 bytes and 1.
    EXPECT_EQ(counted.back().substr(0, 13), "ada=15 bob=0 ");
}

// A write held to a quota is refused whole when it would take its account past it, and a
// write that frees room passes even over the quota.
TEST_P(TreeStoreUsageTest, AQuotaRefusesTheWriteThatPassesIt) {
    TreeStore::Options o;
    o.accountNodes = {"scripts"};
    auto store = engine.open(o);
    ASSERT_TRUE(store);
    const TreeStore::Quota quota{"ada", 1000};
    // The 900 bytes and their path still fit into 1000. The next write would add 200 more, and its
    // other path, /other, has to be refused with it.
    ASSERT_TRUE(store->update({{"/scripts/ada/a", std::string(900, 'a')}}, {}, &quota).ok());
    Status s =
        store->update({{"/scripts/ada/b", std::string(200, 'b')}, {"/other", 1}}, {}, &quota);
    EXPECT_TRUE(isOverQuota(s)) << s.toString();
    EXPECT_NE(s.message().find("each account may keep 1000 bytes"), std::string::npos);
    EXPECT_EQ(getValue(*store, "/other"), Value());
    // Another account, and a write without a quota, are not held.
    EXPECT_TRUE(store->update({{"/scripts/bob/b", std::string(2000, 'b')}}, {}, &quota).ok());
    // Without a quota ada grows well past 1000 bytes, which sets up the next line: replacing 900
    // bytes by 7 passes although the account is still over. The last write would make it grow
    // again and is refused.
    EXPECT_TRUE(store->update({{"/scripts/ada/b", std::string(2000, 'b')}}).ok());
    EXPECT_TRUE(store->update({{"/scripts/ada/a", "smaller"}}, {}, &quota).ok());
    Value big = std::string(5000, 'c');
    EXPECT_TRUE(isOverQuota(store->set(Path::parse("/scripts/ada/c"), std::move(big), {}, &quota)));
}

// Two stores on one file or database, as two servers would be: increments from threads of
// both lose no step. Each store's observer sees writes with growing positions: on SQLite its
// own, on PostgreSQL every write of both, the two in the same order.
TEST_P(TreeStoreUsageTest, IncrementsFromTwoStoresOnOneTreeLoseNoStep) {
    // The mutex, the condition and the lists are declared before the stores, so they are destroyed
    // after them and outlive the observers that refer to them.
    std::mutex seen;
    std::condition_variable grew;
    std::vector<std::pair<std::int64_t, std::string>> told[2];  // (position, the write)
    std::unique_ptr<TreeStore> stores[2];
    for (int i = 0; i < 2; ++i) {
        TreeStore::Options o;
        // The index is captured by value because the observer runs long after the loop variable
        // has gone.
        o.committed = [&, i](CommittedWrite&& w) {
            std::lock_guard lock(seen);
            // The last path is /by/ and the thread's number, which tells writes of different
            // threads apart; the first path is /count for all of them.
            told[i].emplace_back(w.position, w.writes.back().first.toString());
            grew.notify_all();
        };
        stores[i] = engine.open(o);
        ASSERT_TRUE(stores[i]);
    }
    constexpr int kThreads = 4, kSteps = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Even threads write through the first store and odd ones through the second, so
            // /count is raised from both at once.
            TreeStore& store = *stores[t % 2];
            for (int n = 0; n < kSteps; ++n) {
                Status s = store.update(
                    {{"/count", Value{{".sv", {{"increment", 1}}}}},
                     {"/by/" + std::to_string(t), Value{{".sv", {{"increment", 1}}}}}});
                EXPECT_TRUE(s.ok()) << s.toString();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(getValue(*stores[0], "/count"), kThreads * kSteps);
    EXPECT_EQ(getValue(*stores[1], "/by/3"), kSteps);
    const bool shared = GetParam() == Engine::Postgres;
    // With 4 threads of 40 steps, an observer on PostgreSQL is told 160 writes and one on SQLite
    // the 80 of its own two threads.
    const std::size_t each = shared ? kThreads * kSteps : kThreads / 2 * kSteps;
    std::unique_lock lock(seen);
    // An observer may be told after the writing call has returned, so joining the threads is not
    // enough. If the time runs out the test goes on, and the sizes compared below report what is
    // missing.
    grew.wait_for(lock, std::chrono::seconds(10),
                  [&] { return told[0].size() >= each && told[1].size() >= each; });
    for (const auto& t : told) {
        EXPECT_EQ(t.size(), each);
        // Looks for neighbours whose position does not grow. Equal positions count as a failure
        // too, so a write told twice in a row would be found.
        EXPECT_TRUE(std::adjacent_find(t.begin(), t.end(), [](const auto& a, const auto& b) {
                        return a.first >= b.first;
                    }) == t.end());
    }
    if (shared) {
        EXPECT_EQ(told[0], told[1]);
    }
}

}  // namespace
}  // namespace quorin
