#pragma once
// Test helpers for the account code: a private temporary folder, a clock the test moves, and
// the mails an outbox folder holds with the one-time code of their link.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../tempdir.h"
#include "accounts/accountstore.h"

namespace quorin::testing {

struct TestClock {
    std::atomic<std::int64_t> ms{1'800'000'000'000};
    void advance(std::int64_t seconds) { ms += seconds * 1000; }
};

inline AccountStoreOptions testOptions(const std::filesystem::path& folder, TestClock& clock) {
    AccountStoreOptions o;
    o.file = folder / "accounts.sqlite";
    o.mail = std::make_shared<OutboxMailSender>(folder / "outbox");
    o.serverUrl = "http://127.0.0.1:8787/";
    o.opsLimit = AccountStoreOptions::kTestOpsLimit;
    o.memLimit = AccountStoreOptions::kTestMemLimit;
    o.clock = [&clock] { return clock.ms.load(); };
    return o;
}

// The texts of the .eml files in a folder, which are removed, so that the next call sees only
// the mails sent after this one.
inline std::vector<std::string> takeMails(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".eml") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> texts;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        texts.push_back(ss.str());
        std::filesystem::remove(f, ec);
    }
    return texts;
}

// The oobCode parameter of the action link in a mail, "" when there is none.
inline std::string oobCodeIn(const std::string& mail) {
    const std::string marker = "&oobCode=";
    const std::size_t at = mail.find(marker);
    if (at == std::string::npos) return {};
    const std::size_t begin = at + marker.size();
    return mail.substr(begin, mail.find_first_of("\r\n", begin) - begin);
}

}  // namespace quorin::testing
