#pragma once
// quorin-admin's commands against a fresh real quorin-server on loopback: the server's
// maintainer signed up, a password file, and runAdmin with the operator's streams captured.
// A ScriptedTerminal stands in for the operator at a terminal.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "../backend/server/serverfixture.h"
#include "admin/cli.h"

namespace quorin::test {

class ScriptedTerminal : public admin::Terminal {
public:
    explicit ScriptedTerminal(std::deque<std::string> lines) : m_lines(std::move(lines)) {}
    std::optional<std::string> readLine(std::string_view prompt, bool echo) override {
        prompts.push_back(std::string(prompt) + (echo ? "" : " (hidden)"));
        if (m_lines.empty()) return std::nullopt;
        std::string l = m_lines.front();
        m_lines.pop_front();
        return l;
    }
    std::vector<std::string> prompts;

private:
    std::deque<std::string> m_lines;
};

struct AdminRun {
    int code = -1;
    std::string out;
    std::string err;
};

class AdminFixture : public ::testing::Test {
protected:
    static constexpr const char* kPassword = "maint-pass-1";

    void SetUp() override {
        maintainer = server.signUp(ServerFixture::kMaintainerEmail, kPassword);
        passwordFile = writeFile("password", std::string(kPassword) + "\n");
        std::filesystem::permissions(
            passwordFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& text) {
        const auto p = dir.path() / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // quorin-admin <args> signed in as `email` with the password from --password-file, or
    // from standard input when `stdinText` is given.
    AdminRun admin(std::vector<std::string> args,
                   const std::string& email = ServerFixture::kMaintainerEmail,
                   std::optional<std::string> stdinText = std::nullopt,
                   admin::Terminal* terminal = nullptr) {
        std::vector<std::string> all = {"--server", server.url(), "--email", email};
        if (!stdinText && !terminal) {
            all.push_back("--password-file");
            all.push_back(passwordFile.string());
        }
        all.insert(all.end(), args.begin(), args.end());
        return offline(all, stdinText.value_or(""), terminal);
    }

    // quorin-admin <args> exactly as given.
    static AdminRun offline(const std::vector<std::string>& args, const std::string& stdinText = "",
                            admin::Terminal* terminal = nullptr) {
        std::istringstream in(stdinText);
        std::ostringstream out, err;
        admin::Io io{in, out, err, terminal, false};
        AdminRun r;
        r.code = admin::runAdmin(args, io);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    // The tree (or the node at `path`) as the maintainer reads it.
    Value tree(const std::string& path = "/") {
        Reply r = server.db("GET", path, &maintainer);
        EXPECT_EQ(r.status, 200) << r.text;
        return r.json();
    }
    void put(const std::string& path, const Value& v) {
        Reply r = server.db("PUT", path, &maintainer, v.dump());
        ASSERT_EQ(r.status, 200) << r.text;
    }

    TempDir dir;
    // Bodies as large as a real server takes, for backups with long texts.
    ServerFixture server{[](ServerConfig& c) { c.maxBodyBytes = 16u << 20; }};
    TestUser maintainer;
    std::filesystem::path passwordFile;
};

}  // namespace quorin::test
