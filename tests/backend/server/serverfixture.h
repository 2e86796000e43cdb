#pragma once
// A real quorin-server started in-process on a free loopback port, with its own data folder,
// a clock the test can move, cheap password hashing and a raw HTTP client. Each test gets a
// fresh server.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../accounts/accounts_fixture.h"
#include "accounts/accountstore.h"
#include "client/rest/resttransport.h"
#include "server/httpserver.h"
#include "tree/value.h"

namespace quorin::test {

using quorin::testing::TempDir;

struct Reply {
    int status = 0;  // 0: no answer
    std::string text;
    Value json() const { return Value::parse(text, nullptr, false); }
    std::string error() const {
        Value v = json();
        if (v.is_object() && v.contains("error")) {
            const Value& e = v["error"];
            if (e.is_string()) return e.get<std::string>();
            if (e.is_object() && e.contains("message")) return e["message"].get<std::string>();
        }
        return text;
    }
};

struct TestUser {
    std::string email;
    std::string uid;
    std::string idToken;
    std::string refreshToken;
};

inline std::string enc(const std::string& s) {
    return percentEncode(s);
}

// The dialect's increment of a counter by `step`.
inline Value inc(int step) {
    return Value{{".sv", {{"increment", step}}}};
}

class ServerFixture {
public:
    static constexpr const char* kMaintainerEmail = "maintainer@quorin.test";

    explicit ServerFixture(const std::function<void(ServerConfig&)>& adjust = {}) {
        ServerConfig c;
        c.listenPort = 0;
        c.dataDir = m_dir.path() / "data";
        c.maintainers = {kMaintainerEmail};
        c.passwordOpsLimit = AccountStoreOptions::kTestOpsLimit;
        c.passwordMemLimit = AccountStoreOptions::kTestMemLimit;
        c.accountCallsPerMinute = 100000;
        c.maxBodyBytes = 256 * 1024;
        c.threads = 16;
        c.clock = [this] { return realNowMs() + m_offsetMs.load(); };
        c.accessLogSink = [this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_accessLines.push_back(line);
        };
        if (adjust) adjust(c);
        auto s = QuorinServer::create(std::move(c));
        if (!s.ok()) throw std::runtime_error("server: " + s.status().toString());
        m_server = std::move(s).value();
        m_server->start();
    }
    ~ServerFixture() { m_server.reset(); }

    QuorinServer& server() { return *m_server; }
    std::string url() const { return m_server->url(); }
    std::filesystem::path dataDir() const { return m_dir.path() / "data"; }
    void advance(std::chrono::milliseconds by) { m_offsetMs += by.count(); }

    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>(url());
        c->set_read_timeout(std::chrono::seconds(20));
        c->enable_server_certificate_verification(false);  // a test's own certificate
        return c;
    }

    Reply request(const std::string& method, const std::string& target,
                  const std::string& body = "", const std::string& contentType = "application/json",
                  httplib::Headers headers = {}) {
        auto c = client();
        return requestOn(*c, method, target, body, contentType, std::move(headers));
    }

    static Reply requestOn(httplib::Client& c, const std::string& method, const std::string& target,
                           const std::string& body = "",
                           const std::string& contentType = "application/json",
                           httplib::Headers headers = {}) {
        httplib::Request req;
        req.method = method;
        req.path = target;
        req.headers = std::move(headers);
        req.body = body;
        if (!body.empty() || method == "PUT" || method == "PATCH" || method == "POST") {
            req.set_header("Content-Type", contentType);
        }
        auto res = c.send(req);
        if (!res) return {};
        return {res->status, res->body};
    }

    // A database request as `user` (nullptr: without a token).
    Reply db(const std::string& method, const std::string& path, const TestUser* user,
             const std::string& body = "", const std::string& query = "") {
        std::string target = path + ".json";
        std::string q = query;
        if (user) q = "auth=" + enc(user->idToken) + (q.empty() ? "" : "&" + q);
        if (!q.empty()) target += "?" + q;
        return request(method, target, body);
    }

    Reply accounts(const std::string& endpoint, const Value& body) {
        return request("POST", "/v1/accounts:" + endpoint, body.dump());
    }

    TestUser signUp(const std::string& email, const std::string& password = "secret1") {
        Reply r = accounts(
            "signUp", Value{{"email", email}, {"password", password}, {"returnSecureToken", true}});
        EXPECT_EQ(r.status, 200) << r.text;
        Value v = r.json();
        if (!v.is_object() || !v.contains("idToken")) return {email, "", "", ""};
        TestUser user{email, v["localId"].get<std::string>(), v["idToken"].get<std::string>(),
                      v["refreshToken"].get<std::string>()};
        // The configured maintainer address has the role only once it is verified.
        if (email == kMaintainerEmail) verifyEmail(user);
        return user;
    }

    // Confirms the user's address through the verification mail, leaving other mails where
    // they are.
    void verifyEmail(const TestUser& user) {
        ASSERT_EQ(accounts("sendOobCode",
                           Value{{"requestType", "VERIFY_EMAIL"}, {"idToken", user.idToken}})
                      .status,
                  200);
        std::string code;
        for (const auto& e : std::filesystem::directory_iterator(dataDir() / "outbox")) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find("To: <" + user.email + ">") == std::string::npos ||
                text.str().find("mode=verifyEmail") == std::string::npos)
                continue;
            code = testing::oobCodeIn(text.str());
            in.close();
            std::filesystem::remove(e.path());
            break;
        }
        ASSERT_FALSE(code.empty());
        ASSERT_EQ(accounts("update", Value{{"oobCode", code}}).status, 200);
    }

    // The mails in the outbox, oldest first, and removes them.
    std::vector<std::string> takeMails() { return testing::takeMails(dataDir() / "outbox"); }

    // The action link of a mail, made relative to the server: "/__/auth/action?mode=...".
    static std::string actionLinkIn(const std::string& mail) {
        // Long lines of a mail may be folded; the link itself never contains a blank.
        std::smatch m;
        static const std::regex link(R"((/__/auth/action\?[A-Za-z0-9_=&%.~-]+))");
        if (!std::regex_search(mail, m, link)) return "";
        return m[1];
    }

    // The access-log lines, once there are at least `atLeast` (a line is written just after
    // its answer has gone out, so the client may be a little ahead).
    std::vector<std::string> accessLines(std::size_t atLeast = 0) {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(m_logMutex);
                if (m_accessLines.size() >= atLeast) return m_accessLines;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(m_logMutex);
        return m_accessLines;
    }

private:
    static std::int64_t realNowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    TempDir m_dir;
    std::atomic<std::int64_t> m_offsetMs{0};
    std::mutex m_logMutex;
    std::vector<std::string> m_accessLines;
    std::unique_ptr<QuorinServer> m_server;
};

}  // namespace quorin::test
