// quorin-server under attack and failure, on loopback: a flood of half-sent requests from one
// address, silent connections in front of TLS, a disk that fills up, and HEAD on the database.
// Attackers connect from other loopback addresses (127.0.0.2 and up) than the well-behaved
// client (127.0.0.1).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "../store/smalldisk.h"
#include "serverfixture.h"

namespace quorin::test {
namespace {

using quorin::testing::SmallDisk;

// A TCP connection from `from` that sends `bytes` and then nothing more.
class Loiterer {
public:
    Loiterer(int port, const char* from, const std::string& bytes) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && !bytes.empty())
            (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    ~Loiterer() { close(m_fd); }

private:
    int m_fd = -1;
};

// A self-signed certificate and its key for 127.0.0.1, written as PEM files.
void writeCertificate(const std::filesystem::path& cert, const std::filesystem::path& key) {
    EVP_PKEY* pkey = EVP_EC_gen("P-256");
    X509* x = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, pkey);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509_sign(x, pkey, EVP_sha256());
    FILE* f = std::fopen(cert.c_str(), "w");
    PEM_write_X509(f, x);
    std::fclose(f);
    f = std::fopen(key.c_str(), "w");
    PEM_write_PrivateKey(f, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(x);
    EVP_PKEY_free(pkey);
}

// How long /health takes for the well-behaved client, or -1 when it is not answered 200.
long long healthMs(ServerFixture& f) {
    auto c = f.client();
    c->set_connection_timeout(std::chrono::seconds(5));
    c->set_read_timeout(std::chrono::seconds(5));
    auto start = std::chrono::steady_clock::now();
    auto r = c->Get("/health");
    if (!r || r->status != 200) return -1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// 1,100 idle half-sent requests from one address used to leave /health unanswered; the cap
// per address keeps the flood to its share and the server answers everyone else.
TEST(ServerLimitsTest, AFloodOfHalfSentRequestsFromOneAddressLeavesOthersAnswered) {
    ServerFixture f([](ServerConfig& c) { c.connectionsPerAddress = 64; });
    const int port = f.server().port();
    std::vector<std::unique_ptr<Loiterer>> flood;
    for (int i = 0; i < 1100; ++i) {
        flood.push_back(
            std::make_unique<Loiterer>(port, "127.0.0.2", "GET /.json HTTP/1.1\r\nHost: x\r\n"));
    }
    for (int i = 0; i < 5; ++i) {
        long long ms = healthMs(f);
        EXPECT_GE(ms, 0) << "round " << i;
        EXPECT_LT(ms, 2000) << "round " << i;
    }
}

// A node past the bound on leaves for a plain read is read again whole, in one of the slots
// for large reads; its answer is the node as written.
TEST(ServerLimitsTest, ALargeNodeIsReadWhole) {
    testing::TempDir rules;
    std::ofstream(rules.path() / "open.json") << R"({"rules": {".read": true, ".write": true}})";
    ServerFixture f([&](ServerConfig& c) {
        c.rulesFile = rules.path() / "open.json";
        c.maxBodyBytes = 4u << 20;
        c.largeRequests = 1;
    });
    Value big = Value::object();
    for (int i = 0; i < 70000; ++i) big["k" + std::to_string(i)] = i;
    ASSERT_EQ(f.request("PUT", "/big.json?print=silent", big.dump()).status, 204);
    Reply r = f.request("GET", "/big.json");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.text, big.dump());
}

// A node past the bound is written out of the store as it is read: the answer, full or
// shallow, is the value the whole read gives, hidden fields left out as there (a hidden member
// with everything below it, and one inside every record), keys and texts escaped alike.
TEST(ServerLimitsTest, AStreamedReadIsTheWholeReadWithHiddenFieldsLeftOut) {
    testing::TempDir rules;
    std::ofstream(rules.path() / "rules.json") << R"({"rules": {".read": true, ".write": true,
        "big": {"private": {".hide": "auth == null"},
                "$k": {"secret": {".hide": "auth == null"}}}}})";
    ServerFixture f([&](ServerConfig& c) {
        c.rulesFile = rules.path() / "rules.json";
        c.maxBodyBytes = 8u << 20;
        c.largeRequests = 2;
    });
    Value big = Value::object();
    for (int i = 0; i < 25000; ++i) {
        big["r" + std::to_string(i)] = {
            {"v", i},
            {"secret", "s" + std::to_string(i)},
            {"n\"a\\me \u00e9", {{"deep", "x\ny\t\"z\" \u0001\u00e9"}}}};
    }
    big["private"] = {{"a", 1}, {"b", {{"c", 2}}}};
    big["9"] = 1.5;  // keys that read as numbers
    big["10"] = 2;
    big["zlast"] = "end";
    ASSERT_EQ(f.request("PUT", "/big.json?print=silent", big.dump()).status, 204);

    Value shown = big;
    shown.erase("private");
    Value shallow = Value::object();
    for (auto& [k, v] : shown.items()) {
        if (v.is_object()) v.erase("secret");
        shallow[k] = true;
    }
    struct Case {
        const char* target;
        const Value& expected;
    };
    const Case cases[] = {{"/big.json", shown}, {"/big.json?shallow=true", shallow}};
    for (const auto& c : cases) {
        Reply r = f.request("GET", c.target);
        EXPECT_EQ(r.status, 200) << c.target;
        EXPECT_EQ(r.json(), c.expected) << c.target;
        // In the store's key order, which puts keys that read as numbers first, by number
        // (the whole read's text has "10" before "9").
        const std::string start = R"({"9":)" + c.expected["9"].dump() + R"(,"10":)";
        EXPECT_EQ(r.text.substr(0, start.size()), start) << c.target;
        EXPECT_EQ(r.text.size(), c.expected.dump().size()) << c.target;
    }
    // A signed-in reader sees what anonymous ones do not, streamed too.
    TestUser reader = f.signUp("reader@quorin.test");
    Reply all = f.db("GET", "/big", &reader);
    EXPECT_EQ(all.json(), big);
}

// A node past the bound with long strings (a 5 MiB one, and one just past 1 MiB, which used
// to end every streamed read short or empty): each read of it, plain, ordered, limited or
// pretty, answers what the whole read gives, in chunks; HEAD and print=silent read nothing of it.
TEST(ServerLimitsTest, LargeReadsOfEveryKindStreamLongStringsWhole) {
    testing::TempDir rules;
    std::ofstream(rules.path() / "open.json")
        << R"({"rules": {".read": true, ".write": true, "big": {".indexOn": "n"}}})";
    ServerFixture f([&](ServerConfig& c) {
        c.rulesFile = rules.path() / "open.json";
        c.maxBodyBytes = 8u << 20;
        c.largeRequests = 2;
    });
    const std::string longest(5u << 20, 'x');
    const std::string past((1u << 20) + 4096, 'y');
    Value big = Value::object();
    big["a"] = {{"n", 3}, {"command", longest + "\"\n\u00e9"}};
    big["b"] = {{"n", 1}, {"command", past}};
    big["c"] = {{"n", 2}, {"command", "short"}};
    for (const char* k : {"a", "b", "c"})
        ASSERT_EQ(f.request("PUT", std::string("/big/") + k + ".json?print=silent",
                            big[k].dump()).status, 204);
    auto c = f.client();
    struct Case {
        std::string query;
        Value expected;
        bool pretty = false;
    };
    const Case cases[] = {
        {"", big},
        {"?print=pretty", big, true},
        {"?orderBy=%22$key%22", big},
        {"?orderBy=%22$key%22&limitToFirst=2147483647", big},
        {"?orderBy=%22$key%22&limitToLast=2", Value{{"b", big["b"]}, {"c", big["c"]}}},
        {"?orderBy=%22n%22&startAt=2", Value{{"a", big["a"]}, {"c", big["c"]}}},
        {"?orderBy=%22n%22&limitToFirst=1", Value{{"b", big["b"]}}},
    };
    for (const auto& k : cases) {
        auto r = c->Get("/big.json" + k.query);
        ASSERT_TRUE(r) << k.query;
        EXPECT_EQ(r->status, 200) << k.query;
        EXPECT_EQ(Value::parse(r->body, nullptr, false), k.expected) << k.query;
        if (k.pretty) {
            EXPECT_EQ(r->body, k.expected.dump(2)) << k.query;
        }
    }
    auto leaf = c->Get("/big/a/command.json");
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_EQ(Value::parse(leaf->body, nullptr, false), big["a"]["command"]);

    auto head = c->Head("/big.json");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");
    EXPECT_EQ(head->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_EQ(f.request("GET", "/big.json?print=silent").status, 204);
}

// A query pinned to a hidden key answers null, as for a key that is not there: an empty
// object would tell that the field exists.
TEST(ServerLimitsTest, AQueryPinnedToAHiddenKeyAnswersNull) {
    testing::TempDir rules;
    std::ofstream(rules.path() / "rules.json") << R"({"rules": {".read": true, ".write": true,
        "u": {"email": {".hide": "auth == null"}}}})";
    ServerFixture f([&](ServerConfig& c) { c.rulesFile = rules.path() / "rules.json"; });
    ASSERT_EQ(f.request("PUT", "/u.json", R"({"email":"a@b.c","name":"A"})").status, 200);
    for (const char* key : {"email", "nothing"}) {
        Reply r = f.request("GET", std::string("/u.json?orderBy=%22$key%22&equalTo=%22") + key + "%22");
        EXPECT_EQ(r.status, 200) << key;
        EXPECT_EQ(r.text, "null") << key;
    }
    const Value named{{"name", "A"}};
    EXPECT_EQ(f.request("GET", "/u.json?orderBy=%22$key%22").json(), named);
}

// One reader cannot take every large-read slot: with four, a reader that holds two finds no
// third, and another reader is still answered.
TEST(ServerLimitsTest, LargeReadSlotsAreSharedBetweenReaders) {
    testing::TempDir rules;
    std::ofstream(rules.path() / "open.json") << R"({"rules": {".read": true, ".write": true}})";
    ServerFixture f([&](ServerConfig& c) {
        c.rulesFile = rules.path() / "open.json";
        c.maxBodyBytes = 8u << 20;
        c.largeRequests = 4;
    });
    ASSERT_EQ(f.request("PUT", "/big.json?print=silent",
                        Value(std::string(5u << 20, 'z')).dump()).status, 204);
    TestUser ada = f.signUp("ada@quorin.test");
    TestUser bob = f.signUp("bob@quorin.test");
    // Requests that are never read hold their slots until their stream gives up.
    const std::string get = "GET /big.json?auth=" + enc(ada.idToken) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<std::unique_ptr<Loiterer>> unread;
    for (int i = 0; i < 6; ++i) unread.push_back(std::make_unique<Loiterer>(f.server().port(), "127.0.0.2", get));
    (void)f.accessLines(1 + 2 + 6);  // the PUT, two sign-ups and the six reads have been answered
    EXPECT_EQ(f.db("GET", "/big", &ada, "", "print=silent").status, 204);  // reads nothing
    Reply other = f.db("GET", "/big", &bob);
    EXPECT_EQ(other.status, 200) << other.text.substr(0, 200);
    EXPECT_EQ(other.text.size(), (5u << 20) + 2);
    int refused = 0;
    for (int wait = 0; wait < 100 && refused < 4; ++wait) {  // lines follow their answers
        if (wait) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        refused = 0;
        for (const auto& line : f.accessLines())
            refused += line.find(" 503 ") != std::string::npos;
    }
    EXPECT_EQ(refused, 4) << "ada's unread reads beyond her share";
}

TEST(ServerLimitsTest, HeadOnTheDatabaseIsAGetWithoutItsBody) {
    ServerFixture f;
    TestUser ada = f.signUp("ada@quorin.test");
    auto c = f.client();
    const std::string target = "/users/" + ada.uid + ".json?auth=" + enc(ada.idToken);
    auto get = c->Get(target);
    auto head = c->Head(target);
    ASSERT_TRUE(get && head);
    EXPECT_EQ(get->status, 200);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(get->body.size()));
    auto refused = c->Head("/users/" + ada.uid + ".json");  // no token: refused as a GET is
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
}

// TLS on the same front end: HTTPS is answered while a hundred silent TCP connections wait
// (before, with a thread per connection, they made it unreachable for half a minute), plain
// HTTP on the TLS port gets nothing, and the per-address cap holds there too.
TEST(ServerLimitsTest, TlsIsServedBesideSilentConnectionsWithTheSameBounds) {
    testing::TempDir certs;
    writeCertificate(certs.path() / "cert.pem", certs.path() / "key.pem");
    ServerFixture f([&](ServerConfig& c) {
        c.tlsCert = certs.path() / "cert.pem";
        c.tlsKey = certs.path() / "key.pem";
        c.threads = 4;
        c.connectionsPerAddress = 50;
    });
    ASSERT_EQ(f.url().rfind("https://", 0), 0u) << f.url();
    std::vector<std::unique_ptr<Loiterer>> silent;
    for (int i = 0; i < 100; ++i)
        silent.push_back(std::make_unique<Loiterer>(f.server().port(), "127.0.0.3", ""));
    for (int i = 0; i < 3; ++i) {
        long long ms = healthMs(f);
        EXPECT_GE(ms, 0) << "round " << i;
        EXPECT_LT(ms, 2000) << "round " << i;
    }
    TestUser ada = f.signUp("ada@quorin.test");
    EXPECT_EQ(f.db("PUT", "/users/" + ada.uid + "/username", &ada, "\"ada\"").status, 200);
    EXPECT_EQ(f.db("GET", "/users/" + ada.uid + "/username", &ada).text, "\"ada\"");

    httplib::Client plain("http://127.0.0.1:" + std::to_string(f.server().port()));
    plain.set_read_timeout(std::chrono::seconds(5));
    EXPECT_FALSE(plain.Get("/health")) << "plain HTTP answered on the TLS port";

    try {
        ServerFixture bad([&](ServerConfig& c) {
            c.tlsCert = certs.path() / "cert.pem";
            c.tlsKey = certs.path() / "cert.pem";  // no key in it
        });
        ADD_FAILURE() << "started without a key";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot load the TLS key"), std::string::npos)
            << e.what();
    }
}

// A full disk: a write answers 507 with a clear error and writes nothing, /health says the
// disk is full, and once there is space again both recover without a restart.
TEST(ServerLimitsTest, AFullDiskIsToldAndRecoveredFrom) {
    SmallDisk disk(16u << 20);
    if (!disk.ok()) GTEST_SKIP() << "cannot mount a small file system here";
    testing::TempDir rules;  // rules that take any value, so that the write is only the disk's
    std::ofstream(rules.path() / "open.json") << R"({"rules": {".read": true, ".write": true}})";
    ServerFixture f([&](ServerConfig& c) {
        c.dataDir = disk.path() / "data";
        c.rulesFile = rules.path() / "open.json";
        c.maxBodyBytes = 4u << 20;
    });
    TestUser ada = f.signUp("ada@quorin.test");
    const std::string path = "/notes/" + ada.uid;
    ASSERT_EQ(f.db("PUT", path, &ada, "\"ada\"").status, 200);
    disk.fill();

    const std::string big = "\"" + std::string(3u << 20, 'x') + "\"";
    Reply r = f.db("PUT", path, &ada, big);
    EXPECT_EQ(r.status, 507) << r.text.substr(0, 200);
    EXPECT_EQ(r.error(), "The server's disk is full; nothing was written");
    Reply health = f.request("GET", "/health");
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.json().value("problem", ""), "the disk is full: writes fail") << health.text;
    EXPECT_EQ(f.db("GET", path, &ada).text, "\"ada\"");

    disk.free();
    EXPECT_EQ(f.request("GET", "/health").status, 200);
    EXPECT_EQ(f.db("PUT", path, &ada, "\"ada2\"").status, 200);
}

// Sign-ups wait for the hashing pool off the event loop: with one loop and one hashing thread
// of real cost, a read, a write and an increment are answered while the sign-ups before them
// still wait, and every sign-up is answered (200, or 503 with Retry-After past the queue).
TEST(ServerLimitsTest, ReadsAndWritesAreAnsweredWhileSignUpsWaitForHashing) {
    ServerFixture f([](ServerConfig& c) {
        c.threads = 1;
        c.hashThreads = 1;
        c.hashQueue = 8;  // four places for sign-ups, four kept for sign-ins
        c.passwordOpsLimit = 3;
        c.passwordMemLimit = 32u << 20;  // about 50 ms a hash here
    });
    TestUser ada = f.signUp("ada@quorin.test");
    std::atomic<int> signedUp{0};
    std::vector<std::thread> flood;
    std::vector<Reply> replies(8);
    for (int i = 0; i < 8; ++i) {
        flood.emplace_back([&, i] {
            replies[i] =
                f.accounts("signUp", Value{{"email", "flood" + std::to_string(i) + "@quorin.test"},
                                           {"password", "secret1"}});
            ++signedUp;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the sign-ups are in
    const std::string me = "/users/" + ada.uid;
    EXPECT_EQ(f.db("PUT", me + "/name", &ada, "\"Ada\"").status, 200);
    EXPECT_EQ(f.db("GET", me + "/name", &ada).status, 200);
    EXPECT_EQ(f.db("PUT", me + "/score", &ada, R"({".sv":{"increment":1}})").status, 200);
    const int doneMeanwhile = signedUp.load();
    for (auto& t : flood) t.join();
    EXPECT_LT(doneMeanwhile, 5) << "the loop waited for the sign-ups";
    int ok = 0;
    for (const Reply& r : replies) {
        EXPECT_TRUE(r.status == 200 || r.status == 503) << r.status << " " << r.text;
        ok += r.status == 200;
    }
    EXPECT_GE(ok, 5);  // the hashing thread and the queue's places for sign-ups
}

// A flood of sign-ups takes every waiting thread and hashing place it may have; the sign-ins
// of an existing account have places of their own and are answered meanwhile.
TEST(ServerLimitsTest, ASignInIsAnsweredWhileSignUpsFillTheHashingPool) {
    ServerFixture f([](ServerConfig& c) {
        c.threads = 2;
        c.hashThreads = 1;
        c.hashQueue = 4;  // two of its places are kept for checks
        c.passwordOpsLimit = 3;
        c.passwordMemLimit = 32u << 20;
    });
    f.signUp("ada@quorin.test");
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::map<int, int> flood;  // status: count
    std::vector<std::thread> flooders;
    std::atomic<int> n{0};
    for (int i = 0; i < 8; ++i) {
        flooders.emplace_back([&] {
            while (!stop) {
                Reply r = f.accounts(
                    "signUp", Value{{"email", "flood" + std::to_string(n++) + "@quorin.test"},
                                    {"password", "secret1"}});
                std::lock_guard lock(mutex);
                ++flood[r.status];
            }
        });
    }
    for (;;) {  // until the flood has been refused: every place it may take is taken
        {
            std::lock_guard lock(mutex);
            if (flood[503] > 0) break;
        }
        std::this_thread::yield();
    }
    std::map<std::string, int> signIns;
    for (int i = 0; i < 6; ++i) {
        // Tried once more at once: the thread of the sign-in before may still be on its way
        // back to the pool when its answer has arrived.
        Reply r;
        for (int attempt = 0; attempt < 2 && r.status != 200; ++attempt)
            r = f.accounts("signInWithPassword",
                           Value{{"email", "ada@quorin.test"}, {"password", "secret1"}});
        ++signIns[r.status == 200 ? "ok" : std::to_string(r.status) + " " + r.error()];
    }
    stop = true;
    for (auto& t : flooders) t.join();
    EXPECT_EQ(signIns, (std::map<std::string, int>{{"ok", 6}}));
    EXPECT_GE(flood[200], 1) << ::testing::PrintToString(flood);
    EXPECT_EQ(flood[200] + flood[503], n.load()) << ::testing::PrintToString(flood);
}

}  // namespace
}  // namespace quorin::test
