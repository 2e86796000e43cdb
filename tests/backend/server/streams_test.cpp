// Change streams of a real quorin-server on loopback, read over raw sockets as server-sent
// events: the first value and later changes with relative paths, commit order under
// concurrent writers, hidden fields, cancellation by the rules, revoked tokens, refused
// requests; and the front end cutting off a stream whose reader does not read.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <thread>

#include "server/httpfront.h"
#include "serverfixture.h"
#include "tree/path.h"

namespace quorin::test {
namespace {

using namespace std::chrono_literals;

// One parsed event: `name` is the text of the `event:` line and `data` the JSON of the `data:`
// line. If the data is missing or is not JSON, it is a discarded value, which is neither null nor
// equal to an expected value, so a bare event cannot pass for one carrying null.
struct Event {
    std::string name;
    Value data;
};

// One stream request on its own connection, read event by event.
class EventStream {
public:
    // `receiveBuffer` > 0: the socket's receive buffer, for a reader that falls behind soon.
    EventStream(int port, const std::string& target, const std::string& extraHeaders = "",
                int receiveBuffer = 0) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        const std::string req = "GET " + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n" +
                                extraHeaders + "\r\n";
        ::send(m_fd, req.data(), req.size(), MSG_NOSIGNAL);
        std::size_t end = std::string::npos;
        while ((end = m_in.find("\r\n\r\n")) == std::string::npos) {
            if (!fill(5000ms)) return;
        }
        head = m_in.substr(0, end);
        m_in.erase(0, end + 4);
        status = std::stoi(head.substr(9, 3));
        if (status != 200) {
            // An ordinary answer: its body has a length and the connection may stay.
            const auto at = head.find("Content-Length: ");
            const std::size_t length =
                at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
            while (m_in.size() < length && fill(5000ms)) {
            }
            body = m_in;
        }
    }
    ~EventStream() {
        if (m_fd >= 0) close(m_fd);
    }

    // The next event within `timeout`; nothing at the timeout or when the stream has ended.
    std::optional<Event> next(std::chrono::milliseconds timeout = 5000ms) {
        // The deadline is fixed once, so pieces of an event that trickle in do not prolong the
        // wait: each `fill()` gets only the time that is left.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // What is buffered is tried before the socket, because one read may have brought
            // several events. An event already here is thus returned even after the server has
            // closed the connection.
            if (auto e = take()) return e;
            // The cast rounds down to whole milliseconds, so 0.6 ms left counts as 0 and ends the
            // wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms || !fill(left)) return std::nullopt;
        }
    }
    // The next event that is not a keep-alive.
    std::optional<Event> change(std::chrono::milliseconds timeout = 5000ms) {
        // Each keep-alive skipped starts a new wait of the full `timeout`, so the limit is on the
        // silence between events, not on the whole call.
        for (;;) {
            auto e = next(timeout);
            if (!e || e->name != "keep-alive") return e;
        }
    }
    // Whether the server has closed the stream (within 5 s).
    bool ended() {
        // Reads on until the peer closes or nothing comes for 5 s. Only the first sets `m_eof`,
        // which is how a closed stream is told from a quiet one. Events read on the way stay in
        // `m_in`.
        while (fill(5000ms)) {
        }
        return m_eof;
    }

    int status = 0;
    std::string head;
    std::string body;

private:
    // Cuts one complete event off the front of `m_in`. Without a blank line the event is still
    // incomplete; nothing is removed and the caller has to read more.
    std::optional<Event> take() {
        const auto end = m_in.find("\n\n");
        if (end == std::string::npos) return std::nullopt;
        std::string block = m_in.substr(0, end);
        m_in.erase(0, end + 2);
        Event e;
        std::string data;
        std::size_t pos = 0;
        // The last line of the block has no newline, so the end of the block stands in for one.
        // `pos` then becomes size + 1, which ends the loop; with `<=` an empty block is passed
        // through once and gives an event without a name.
        while (pos <= block.size()) {
            std::size_t nl = block.find('\n', pos);
            if (nl == std::string::npos) nl = block.size();
            std::string line = block.substr(pos, nl - pos);
            if (line.rfind("event: ", 0) == 0) e.name = line.substr(7);
            // A later `data:` line replaces an earlier one instead of being joined to it, so this
            // reader suits events whose JSON is on a single line.
            if (line.rfind("data: ", 0) == 0) data = line.substr(6);
            pos = nl + 1;
        }
        // The last argument turns parse exceptions off, so bad JSON shows up as a failed
        // comparison in the test and not as a throw from the reader.
        e.data = Value::parse(data, nullptr, false);
        return e;
    }
    // Waits for input and appends one read to `m_in`. False means a timeout, a failed poll or the
    // end of the connection; only the end sets `m_eof`, after which further calls return at once.
    bool fill(std::chrono::milliseconds timeout) {
        if (m_eof || m_fd < 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
        char buf[65536];
        const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        // 0 is an orderly close and a negative result an error such as a reset; both mean that no
        // more will come.
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_in.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    std::string m_in;
    bool m_eof = false;
};

// Adds the token as `auth=` for a signed-in user; a null `user` makes an anonymous request.
std::string target(const std::string& path, const TestUser* user) {
    return path + ".json" + (user ? "?auth=" + enc(user->idToken) : "");
}

// The data a put event is expected to carry. A null `data` is kept as a member with the value
// null, which is how a removed or missing value is reported.
Value put(const std::string& path, Value data) {
    return Value{{"path", path}, {"data", std::move(data)}};
}

// A server with the given rules (JSON text), token and access checks every 200 ms and
// keep-alives every `keepAlive`.
class StreamServer : public ServerFixture {
public:
    // The default keep-alive of 30 s is longer than any single wait in these tests, so `next()`
    // meets keep-alives only where a test asks for a short interval.
    explicit StreamServer(const std::string& rules = "", std::chrono::milliseconds keepAlive = 30s)
        : ServerFixture([&](ServerConfig& c) {
              if (!rules.empty()) {
                  // The temporary stream is closed at the end of this statement, so the file is
                  // complete before the base class starts the server with it. All instances share
                  // the one directory and each overwrites the file, so servers with different
                  // rules are made one after the other.
                  std::ofstream(m_rules.path() / "rules.json") << rules;
                  c.rulesFile = m_rules.path() / "rules.json";
              }
              c.streamTokenCheck = 200ms;
              c.streamKeepAlive = keepAlive;
          }) {}
    std::unique_ptr<EventStream> stream(const std::string& path, const TestUser* user = nullptr) {
        return std::make_unique<EventStream>(server().port(), target(path, user));
    }

private:
    // Static: the base class, which reads the file, is made before any member.
    inline static TempDir m_rules;
};

// Everyone may read and write everything, so tests of ordering and paths need no accounts.
constexpr const char* kOpenRules = R"({"rules": {".read": true, ".write": true}})";

TEST(StreamsTest, TheWholeValueFirstThenEachWriteRelativeToTheStream) {
    StreamServer s(kOpenRules);
    ASSERT_EQ(s.db("PUT", "/a", nullptr, R"({"b":1,"c":{"d":2}})").status, 200);
    auto missing = s.stream("/nothing/here");
    ASSERT_EQ(missing->status, 200);
    EXPECT_NE(missing->head.find("Content-Type: text/event-stream"), std::string::npos);
    auto first = missing->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "put");
    EXPECT_EQ(first->data, put("/", nullptr));

    auto a = s.stream("/a");
    ASSERT_EQ(a->status, 200);
    first = a->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "put");
    EXPECT_EQ(first->data, put("/", Value::parse(R"({"b":1,"c":{"d":2}})")));

    // The cases run in order on one tree and each builds on the one before: the DELETE of /a/z
    // finds the `z` that the PUT of the whole tree left there.
    struct Case {
        std::string method, path, body;
        std::string event;  // empty: the stream sees nothing of it
        Value data;
    };
    // /ab begins with the same letters as /a but is a sibling, so it must stay unseen: paths are
    // compared by whole keys. Each silent case is followed, at once or after another silent one,
    // by a case with an event; a stray event would be taken for that one and fail it.
    const std::vector<Case> cases = {
        {"PUT", "/a/c/d", "5", "put", put("/c/d", 5)},
        {"PATCH", "/a", R"({"x":1,"c/e":3})", "patch",
         Value::parse(R"({"path":"/","data":{"x":1,"c/e":3}})")},
        {"PATCH", "/a/c", R"({"f":1,"g":{"h":2}})", "patch",
         Value::parse(R"({"path":"/c","data":{"f":1,"g":{"h":2}}})")},
        // Of an update above the stream, only what is under it.
        {"PATCH", "/", R"({"a/x":2,"other":1})", "put", put("/x", 2)},
        {"PUT", "/other", "7", "", nullptr},
        {"PUT", "/ab", "7", "", nullptr},
        // A write above the stream replaces its whole value.
        {"PUT", "/", R"({"a":{"z":9},"other":1})", "put", put("/", Value{{"z", 9}})},
        {"DELETE", "/a/z", "", "put", put("/z", nullptr)},
        {"POST", "/other", "1", "", nullptr},
        {"PUT", "/a/deep/er", R"("t")", "put", put("/deep/er", "t")},
        {"PUT", "/", R"({"b":1})", "put", put("/", nullptr)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(s.db(c.method, c.path, nullptr, c.body).status, 200) << c.method << " " << c.path;
        if (c.event.empty()) continue;  // the next case's event must come first
        auto e = a->change();
        ASSERT_TRUE(e) << c.method << " " << c.path;
        EXPECT_EQ(e->name, c.event) << c.method << " " << c.path;
        EXPECT_EQ(e->data, c.data) << c.method << " " << c.path;
    }
    // The stream at a missing path saw only the two writes of the whole tree.
    for (int i = 0; i < 2; ++i) {
        auto e = missing->change();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->data, put("/", nullptr));
    }
    // Silence for 200 ms shows that none of the other writes reached this stream.
    EXPECT_FALSE(missing->change(200ms));
}

TEST(StreamsTest, ConcurrentWritersAreSeenInCommitOrderByEveryStream) {
    StreamServer s(kOpenRules);
    auto one = s.stream("/o");
    auto two = s.stream("/o");
    auto deep = s.stream("/o/w3");
    for (auto* st : {one.get(), two.get(), deep.get()}) ASSERT_TRUE(st->next());
    constexpr int kWriters = 8;
    constexpr int kWrites = 40;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&s, w] {
            auto c = s.client();
            for (int i = 0; i < kWrites; ++i) {
                const std::string path = "/o/w" + std::to_string(w) + ".json";
                auto r = c->Put(path, std::to_string(i), "application/json");
                if (!r || r->status != 200) ADD_FAILURE() << "write " << w << " " << i;
            }
        });
    }
    for (auto& t : writers) t.join();
    // A listener that is behind may skip to a path's latest value, so each writer's values
    // only rise, and end at its last.
    std::vector<std::string> seen[2];
    for (int k = 0; k < 2; ++k) {
        EventStream& st = k == 0 ? *one : *two;
        std::vector<int> last(kWriters, -1);
        while (std::count(last.begin(), last.end(), kWrites - 1) < kWriters) {
            auto e = st.change();
            ASSERT_TRUE(e) << seen[k].size();
            ASSERT_EQ(e->name, "put");
            const std::string path = e->data["path"].get<std::string>();
            const int w = std::stoi(path.substr(2));
            const int v = e->data["data"].get<int>();
            EXPECT_GT(v, last[w]) << path;  // each writer's writes in the order it made them
            last[w] = v;
            seen[k].push_back(path + "=" + std::to_string(v));
        }
        EXPECT_FALSE(st.change(200ms));
    }
    // What both were sent shows the same order of commits.
    std::set<std::string> both;
    {
        std::set<std::string> a(seen[0].begin(), seen[0].end());
        for (const auto& x : seen[1])
            if (a.count(x)) both.insert(x);
    }
    for (auto& v : seen) std::erase_if(v, [&](const std::string& x) { return !both.count(x); });
    EXPECT_EQ(seen[0], seen[1]);
    int previous = -1;
    for (;;) {
        auto e = deep->change();
        ASSERT_TRUE(e);
        const int v = e->data["data"].get<int>();
        EXPECT_GT(v, previous);
        previous = v;
        if (v == kWrites - 1) break;
    }
}

// Applies a put (`data` at `path`, null removing) to a value as a client keeps it: empty
// objects disappear, as in the tree.
void applyPut(Value& root, const Path& path, const Value& data, std::size_t depth = 0) {
    // The path is used up, so this is the value to replace, whatever it was. A put at "/" gets
    // here at once, which is how a stream's first event sets the whole copy.
    if (depth == path.depth()) {
        root = data;
        return;
    }
    // A scalar or null in the way becomes an object when something is written below it. Removing
    // something below it changes nothing, so the scalar stays.
    if (!root.is_object()) {
        if (data.is_null()) return;
        root = Value::object();
    }
    const std::string& key = path.keys()[depth];
    // `operator[]` adds a missing key with null. If the put leaves it null, it is erased again
    // below, so removing an absent key leaves no trace.
    Value& child = root[key];
    applyPut(child, path, data, depth + 1);
    if (child.is_null() || (child.is_object() && child.empty())) root.erase(key);
    // An object that has lost its last key becomes null, and the caller one level up then erases
    // it. With {"k1":{"0":3}}, a null at /k1/0 removes "0", then "k1", and the whole copy ends as
    // null.
    if (root.empty()) root = nullptr;
}

void applyEvent(Value& root, const Event& e) {
    const Path at = Path::parse(e.data["path"].get<std::string>());
    if (e.name == "put") return applyPut(root, at, e.data["data"]);
    ASSERT_EQ(e.name, "patch");
    // A patch is applied as one put for each member, so children it does not name keep their
    // values.
    for (const auto& [key, v] : e.data["data"].items()) applyPut(root, at.child(key), v);
}

TEST(StreamsTest, StreamsOpenedWhileWritersWriteEndWithTheValueARead) {
    StreamServer s(kOpenRules);
    std::atomic<bool> done{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&s, &done, w] {
            auto c = s.client();
            for (int i = 0; i < 60; ++i) {
                // For w = 0 and i = 1 this gives /m/k2 with b = "1", and (1 + 0) % 4 picks the
                // patch {"x":1,"y/z":0}. The remainders make the writers meet on the same five
                // keys with different kinds of write.
                const std::string a = "/m/k" + std::to_string((i * 7 + w) % 5);
                const std::string b = std::to_string(i % 3);
                auto write = [&]() {
                    switch ((i + w) % 4) {
                        case 0:
                            return c->Put(a + "/" + b + ".json", std::to_string(i),
                                          "application/json");
                        case 1:
                            return c->Patch(a + ".json",
                                            R"({"x":)" + std::to_string(i) + R"(,"y/z":)" +
                                                std::to_string(w) + "}",
                                            "application/json");
                        case 2:
                            return c->Delete(a + "/" + b + ".json");
                        default:
                            return c->Put("/m.json", R"({"k0":{"w":)" + std::to_string(w) + "}}",
                                          "application/json");
                    }
                };
                auto r = write();
                if (!r || r->status != 200) ADD_FAILURE() << "write " << w << " " << i;
            }
            done = true;
        });
    }
    std::vector<std::unique_ptr<EventStream>> streams;
    std::vector<Value> values;
    // Opening the streams 5 ms apart, while the writers are started and unjoined, lets their first
    // values fall at different points of the writing. A change lost between a first value and the
    // events after it would leave a wrong copy at the end.
    for (int k = 0; k < 6; ++k) {
        streams.push_back(s.stream(k % 2 ? "/m" : "/m/k1"));
        std::this_thread::sleep_for(5ms);
    }
    for (auto& t : writers) t.join();
    for (std::size_t k = 0; k < streams.size(); ++k) {
        Value v;
        // Everything has been sent once the writes are answered; a quiet 300 ms ends it.
        while (auto e = streams[k]->change(300ms)) applyEvent(v, *e);
        const std::string path = k % 2 ? "/m" : "/m/k1";
        EXPECT_EQ(v, s.db("GET", path, nullptr).json()) << "stream " << k << " at " << path;
    }
}

// A reader that falls behind gets each path's latest value, in the order of the writes that
// gave them, rather than every write (which would pile up until the server cut it off).
TEST(StreamsTest, AReaderThatIsBehindSkipsToTheLatestValueOfEachPath) {
    StreamServer s(kOpenRules);
    EventStream slow(s.server().port(), "/s.json", "", 4096);
    ASSERT_EQ(slow.status, 200);
    ASSERT_TRUE(slow.next());
    // Far more than the socket buffers and the server's bound on what waits for a reader.
    constexpr int kRounds = 160;
    const std::string filler(32 * 1024, 'f');
    auto c = s.client();
    for (int i = 0; i < kRounds; ++i) {
        for (const char* key : {"a", "b"}) {
            const std::string body = "\"" + std::to_string(i) + filler + "\"";
            auto r = c->Put(std::string("/s/") + key + ".json", body, "application/json");
            ASSERT_TRUE(r && r->status == 200) << key << " " << i;
        }
        if (i % 40 == 39) {  // now and then one above both, which replaces them
            const std::string v = std::to_string(i);
            auto r = c->Put("/s.json", R"({"a":")" + v + R"(A","b":")" + v + R"(B"})",
                            "application/json");
            ASSERT_TRUE(r && r->status == 200);
        }
    }
    ASSERT_EQ(c->Put("/s/a/x.json", "1", "application/json")->status, 200);
    // The order of the writes, as round * 3 + (a, b, the whole): every event's write comes
    // after the last one's.
    int events = 0;
    long previous = -1;
    Value seen;
    while (auto e = slow.change(1000ms)) {
        ++events;
        applyEvent(seen, *e);
        const std::string path = e->data["path"].get<std::string>();
        if (path == "/a/x") break;
        ASSERT_EQ(e->name, "put") << path;
        const Value& data = e->data["data"];
        const std::string text = path == "/" ? data["a"].get<std::string>() : data.get<std::string>();
        const long order = std::stol(text) * 3 + (path == "/a" ? 0 : path == "/b" ? 1 : 2);
        EXPECT_GT(order, previous) << path;
        previous = order;
    }
    EXPECT_LT(events, 2 * kRounds) << "nothing was skipped";
    EXPECT_FALSE(seen.is_null());
    Value whole = s.db("GET", "/s", nullptr).json();
    // (Not EXPECT_EQ: the values are long.)
    EXPECT_TRUE(seen["a"] == whole["a"] && seen["b"] == whole["b"]) << "a stale value at the end";
}

TEST(StreamsTest, HiddenFieldsNeverAppearInEvents) {
    StreamServer s;  // the project's rules: an account's e-mail is hidden from others
    TestUser owner = s.signUp("owner@quorin.test");
    TestUser other = s.signUp("other@quorin.test");
    const std::string record = "/users/" + owner.uid;
    ASSERT_EQ(s.db("PUT", record, &owner, R"({"username":"al","email":"al@x.test"})").status, 200);

    auto theirs = s.stream(record, &other);
    auto own = s.stream(record, &owner);
    auto first = theirs->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, put("/", Value{{"username", "al"}}));
    first = own->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->data, put("/", Value{{"username", "al"}, {"email", "al@x.test"}}));

    ASSERT_EQ(s.db("PATCH", record, &owner, R"({"email":"new@x.test","username":"al2"})").status,
              200);
    ASSERT_EQ(s.db("PUT", record + "/email", &owner, R"("z@x.test")").status, 200);
    // This write is refused, so neither stream may show anything of it; the events checked below
    // leave no room for one.
    ASSERT_EQ(s.db("PUT", "/users", nullptr, "{}").status, 401);
    ASSERT_EQ(s.db("PUT", record, &owner, R"({"username":"al3","email":"w@x.test"})").status, 200);

    auto e = theirs->change();
    ASSERT_TRUE(e);
    // With the e-mail taken out, one field of the patch is left, and it arrives as a put at that
    // field. The owner gets the same write as a patch with both fields.
    EXPECT_EQ(e->data, put("/username", "al2"));
    e = theirs->change();  // the e-mail alone was not streamed to them
    ASSERT_TRUE(e);
    EXPECT_EQ(e->data, put("/", Value{{"username", "al3"}}));

    e = own->change();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "patch");
    EXPECT_EQ(e->data["data"], Value::parse(R"({"email":"new@x.test","username":"al2"})"));
    e = own->change();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->data, put("/email", "z@x.test"));

    // A hidden field cannot be streamed on its own, like it cannot be read.
    auto direct = s.stream(record + "/email", &other);
    EXPECT_EQ(direct->status, 401);
    EXPECT_NE(direct->body.find("Permission denied"), std::string::npos);
}

TEST(StreamsTest, AStreamIsCancelledWhenTheRulesNoLongerLetItsListenerRead) {
    StreamServer s(R"({"rules": {
        "rooms": {"$r": {
            ".read": "data.child('members').child(auth.uid).exists() && root.child('banned').child(auth.uid).val() != true",
            ".write": true}},
        "banned": {".write": true}}})");
    TestUser a = s.signUp("a@quorin.test");
    TestUser b = s.signUp("b@quorin.test");
    const std::string room =
        R"({"topic":"x","members":{")" + a.uid + R"(":true,")" + b.uid + R"(":true}})";
    ASSERT_EQ(s.db("PUT", "/rooms/r1", &a, room).status, 200);
    ASSERT_EQ(s.db("PUT", "/rooms/r2", &a, room).status, 200);

    // The data under the stream changes so that the rule refuses: cancelled at that write.
    auto one = s.stream("/rooms/r1", &b);
    ASSERT_TRUE(one->next());
    ASSERT_EQ(s.db("PUT", "/rooms/r1/topic", &a, R"("y")").status, 200);
    auto e = one->change();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->data, put("/topic", "y"));
    // The removal itself is not shown to the listener it shuts out: the next event must be the
    // cancel, not a put of null under /members.
    ASSERT_EQ(s.db("DELETE", "/rooms/r1/members/" + b.uid, &a).status, 200);
    e = one->change();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "cancel");
    EXPECT_EQ(e->data, "Permission denied");
    EXPECT_TRUE(one->ended());

    // A write elsewhere that the rule reads: cancelled at the next check of access.
    auto two = s.stream("/rooms/r2", &b);
    auto mine = s.stream("/rooms/r2", &a);
    ASSERT_TRUE(two->next());
    ASSERT_TRUE(mine->next());
    ASSERT_EQ(s.db("PUT", "/banned/" + b.uid, &a, "true").status, 200);
    e = two->change(3000ms);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "cancel");
    EXPECT_TRUE(two->ended());
    // The other member's stream on the same room must go on. Its next event is this write, so the
    // ban brought it nothing.
    ASSERT_EQ(s.db("PUT", "/rooms/r2/topic", &a, R"("z")").status, 200);
    e = mine->change();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->data, put("/topic", "z"));
}

TEST(StreamsTest, AStreamEndsWithAuthRevokedWhenItsTokenStopsProvingAnything) {
    struct Case {
        std::string what;
        std::function<void(StreamServer&, const TestUser&)> revoke;
    };
    // An ASSERT that fails inside one of these lambdas leaves only the lambda; the failure is
    // recorded and the loop goes on.
    const std::vector<Case> cases = {
        {"sign-out",
         [](StreamServer& s, const TestUser& u) {
             ASSERT_EQ(s.accounts("signOut", Value{{"idToken", u.idToken}}).status, 200);
         }},
        {"password change",
         [](StreamServer& s, const TestUser& u) {
             ASSERT_EQ(s.accounts("update", Value{{"idToken", u.idToken}, {"password", "another1"}})
                           .status,
                       200);
         }},
        {"account deleted",
         [](StreamServer& s, const TestUser& u) {
             ASSERT_EQ(s.accounts("delete", Value{{"idToken", u.idToken}}).status, 200);
         }},
        {"token expired", [](StreamServer& s, const TestUser&) { s.advance(2h); }},
    };
    for (const auto& c : cases) {
        // Each case gets its own server, so the same addresses can sign up again and the time
        // moved in the last case touches no other.
        StreamServer s;
        TestUser u = s.signUp("u@quorin.test");
        TestUser bystander = s.signUp("b@quorin.test");
        auto st = s.stream("/users/" + u.uid, &u);
        auto other = s.stream("/users/" + u.uid, &bystander);
        ASSERT_TRUE(st->next()) << c.what;
        ASSERT_TRUE(other->next()) << c.what;
        c.revoke(s, u);
        // A deletion removes the account's record as well: that change may come first.
        auto e = st->change(3000ms);
        while (e && e->name == "put") e = st->change(3000ms);
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(e->name, "auth_revoked") << c.what;
        EXPECT_TRUE(e->data.is_string()) << c.what;
        EXPECT_TRUE(st->ended()) << c.what;
        if (c.what == "token expired") continue;  // the bystander's token expired as well
        // The bystander's token must still be accepted for a write after the other user's was
        // revoked.
        ASSERT_EQ(s.db("PUT", "/users/" + bystander.uid, &bystander, R"({"username":"b"})").status,
                  200);
        // 300 ms is longer than the 200 ms between token checks. Silence or a put from the
        // deletion is fine here; only `auth_revoked` is not.
        auto still = other->change(300ms);
        EXPECT_FALSE(still && still->name == "auth_revoked") << c.what;
    }
}

TEST(StreamsTest, RefusedStreamRequestsGetAClearError) {
    StreamServer s;
    TestUser u = s.signUp("u@quorin.test");
    struct Case {
        std::string target;
        int status;
        std::string error;
    };
    // %22 is a quotation mark and %23 is '#', so the last case also shows that the path is decoded
    // before its keys are checked: the error names "a#b".
    const std::vector<Case> cases = {
        {"/users.json?auth=not-a-token", 401, "Auth token is invalid or expired"},
        {"/users.json", 401, "Permission denied"},
        {"/.json?auth=" + enc(u.idToken), 401, "Permission denied"},
        {"/users.json?orderBy=%22score%22&auth=" + enc(u.idToken), 400,
         "orderBy cannot be used on a stream"},
        {"/users.json?shallow=true&auth=" + enc(u.idToken), 400,
         "shallow cannot be used on a stream"},
        {"/users?auth=" + enc(u.idToken), 404, "database paths end in"},
        {"/users/a%23b.json?auth=" + enc(u.idToken), 400, "a#b"},
    };
    for (const auto& c : cases) {
        EventStream st(s.server().port(), c.target);
        EXPECT_EQ(st.status, c.status) << c.target;
        EXPECT_NE(st.body.find(c.error), std::string::npos) << c.target << ": " << st.body;
    }
    // The bearer header serves as well as auth=.
    EventStream bearer(s.server().port(), "/users/" + u.uid + ".json",
                       "Authorization: Bearer " + u.idToken + "\r\n");
    EXPECT_EQ(bearer.status, 200);
}

TEST(StreamsTest, AQuietStreamGetsKeepAlives) {
    StreamServer s(kOpenRules, 150ms);
    auto st = s.stream("/q");
    ASSERT_TRUE(st->next());
    for (int i = 0; i < 2; ++i) {
        // Uses `next()` because `change()` would skip the very events this test waits for.
        auto e = st->next(3000ms);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->name, "keep-alive");
        EXPECT_TRUE(e->data.is_null());
    }
}

// The front end alone: a stream whose reader stops reading is cut off at its bound, and
// send() says so, rather than holding ever more bytes.
TEST(StreamsTest, AReaderThatDoesNotReadIsCutOff) {
    HttpFrontOptions o;
    o.threads = 2;
    o.maxStreamBacklog = 256 * 1024;
    std::mutex m;
    std::shared_ptr<HttpStream> stream;
    auto f = HttpFront::listen(o, [&](HttpRequest& req) {
        // The handler runs on the front end's side while the test thread looks for the stream, so
        // both take the mutex.
        std::lock_guard lock(m);
        stream = req.answerStream();
        ApiAnswer a;
        a.contentType = "text/event-stream";
        a.body = "first\n";
        return a;
    });
    ASSERT_TRUE(f.ok());
    std::thread loop([&] { (*f)->run(); });
    {
        EventStream reader((*f)->port(), "/s");
        ASSERT_EQ(reader.status, 200);
        std::shared_ptr<HttpStream> out;
        // Waits up to 5 s (500 times 10 ms) for the handler's stream and keeps its own reference,
        // so the sending below needs no lock.
        for (int i = 0; i < 500 && !out; ++i) {
            std::this_thread::sleep_for(10ms);
            std::lock_guard lock(m);
            out = stream;
        }
        ASSERT_TRUE(out);
        const std::string chunk(16 * 1024, 'x');
        std::size_t sent = 0;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // After the head, `reader` takes nothing more, so the socket buffers fill first and then
        // the backlog of 256 KiB, which is 16 of these chunks. The deadline ends the loop should
        // `send()` never refuse.
        while (out->send(chunk) && std::chrono::steady_clock::now() < deadline) {
            sent += chunk.size();
            std::this_thread::sleep_for(100us);
        }
        EXPECT_TRUE(out->ended());
        // What was taken: the socket buffers and the bound, not everything offered.
        EXPECT_LT(sent, 64u << 20);
        // The reader first drains what the socket still holds and only then meets the close, so
        // this shows that the connection itself was ended.
        EXPECT_TRUE(reader.ended());
    }
    (*f)->stop();
    // The loop's thread uses `f`, `m` and `stream` by reference, so it must be finished before
    // they are destroyed.
    loop.join();
}

// A first value too large to read whole is written out of the store (it used to be built
// whole and held for a reader that never read, in memory without bound): it reads as the
// whole value, the writes made meanwhile follow it, and streams of one reader that never read
// take no more than its share of the large-read slots.
TEST(StreamsTest, ALargeFirstValueIsStreamedAndTheWritesMeanwhileFollowIt) {
    TempDir rules;
    std::ofstream(rules.path() / "open.json") << kOpenRules;
    ServerFixture s([&](ServerConfig& c) {
        c.rulesFile = rules.path() / "open.json";
        c.maxBodyBytes = 8u << 20;
        c.largeRequests = 4;
    });
    Value big = Value::object();
    big["long"] = std::string(5u << 20, 'q');
    for (int i = 0; i < 100; ++i) big["k" + std::to_string(i)] = i;
    ASSERT_EQ(s.db("PUT", "/big", nullptr, big.dump(), "print=silent").status, 204);
    EventStream stream(s.server().port(), "/big.json");
    ASSERT_EQ(stream.status, 200);
    ASSERT_EQ(s.db("PUT", "/big/k1", nullptr, "\"after\"").status, 200);
    auto first = stream.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "put");
    EXPECT_EQ(first->data, put("/", big));
    auto later = stream.change();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->data, put("/k1", "after"));

    // Unread streams from one address: two slots at most, the rest refused at once.
    std::vector<std::unique_ptr<EventStream>> unread;
    int refused = 0;
    for (int i = 0; i < 5; ++i) {
        unread.push_back(std::make_unique<EventStream>(s.server().port(), "/big.json"));
        refused += unread.back()->status == 503;
    }
    EXPECT_GE(refused, 2);
}

// Streams past an account's bound end its oldest; other accounts keep theirs.
TEST(StreamsTest, StreamsPastAnAccountsBoundEndItsOldest) {
    TempDir rules;
    std::ofstream(rules.path() / "open.json") << kOpenRules;
    ServerFixture s([&](ServerConfig& c) {
        c.rulesFile = rules.path() / "open.json";
        c.streamsPerAccount = 3;
    });
    TestUser ada = s.signUp("ada@quorin.test");
    TestUser bob = s.signUp("bob@quorin.test");
    auto bobs = std::make_unique<EventStream>(s.server().port(), target("/x", &bob));
    std::vector<std::unique_ptr<EventStream>> adas;
    for (int i = 0; i < 5; ++i) {
        adas.push_back(std::make_unique<EventStream>(s.server().port(), target("/x", &ada)));
        ASSERT_EQ(adas.back()->status, 200);
        ASSERT_TRUE(adas.back()->next());
    }
    ASSERT_TRUE(bobs->next());
    EXPECT_TRUE(adas[0]->ended());
    EXPECT_TRUE(adas[1]->ended());
    ASSERT_EQ(s.db("PUT", "/x", nullptr, "1").status, 200);
    for (std::size_t i = 2; i < 5; ++i) {
        auto e = adas[i]->change();
        ASSERT_TRUE(e) << i;
        EXPECT_EQ(e->data, put("/", 1));
    }
    auto e = bobs->change();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->data, put("/", 1));
}

// At the bound on all streams, a new one ends the oldest stream of the account that holds the
// most, whoever opens it.
TEST(StreamsTest, AtTheBoundOnAllStreamsTheHeaviestAccountsOldestEnds) {
    TempDir rules;
    std::ofstream(rules.path() / "open.json") << kOpenRules;
    ServerFixture s([&](ServerConfig& c) {
        c.rulesFile = rules.path() / "open.json";
        c.maxStreams = 4;
    });
    TestUser ada = s.signUp("ada@quorin.test");
    TestUser bob = s.signUp("bob@quorin.test");
    TestUser cy = s.signUp("cy@quorin.test");
    std::vector<std::unique_ptr<EventStream>> open;
    for (const TestUser* u : {&ada, &bob, &ada, &ada, &cy}) {
        open.push_back(std::make_unique<EventStream>(s.server().port(), target("/x", u)));
        ASSERT_EQ(open.back()->status, 200);
        ASSERT_TRUE(open.back()->next());
    }
    EXPECT_TRUE(open[0]->ended());
    ASSERT_EQ(s.db("PUT", "/x", nullptr, "2").status, 200);
    for (std::size_t i = 1; i < open.size(); ++i) {
        auto e = open[i]->change();
        ASSERT_TRUE(e) << i;
        EXPECT_EQ(e->data, put("/", 2));
    }
}

}  // namespace
}  // namespace quorin::test
