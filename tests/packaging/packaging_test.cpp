// What packaging/ ships beside the programs: the sample settings name every setting the server
// takes, each with a value it accepts; the service unit passes systemd's own check; the app's
// desktop entry and AppStream data pass their validators.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "../tempdir.h"
#include "server/config.h"

namespace quorin {
namespace {

namespace fs = std::filesystem;
const fs::path kPackaging = fs::path(QUORIN_SOURCE_DIR) / "packaging";

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a command; its exit code and what it printed (both streams).
std::pair<int, std::string> run(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return {-1, ""};
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    const int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

bool have(const std::string& tool) {
    return run("command -v " + tool).first == 0;
}

TEST(Packaging, TheSampleSettingsNameEverySettingWithAValueItTakes) {
    const std::string sample = slurp(kPackaging / "server/server.conf");
    // Every long flag of the usage text, apart from those that are no setting.
    std::set<std::string> flags;
    const std::string usage = kServerUsage;
    const std::regex flag("--([a-z-]+)");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), flag);
         it != std::sregex_iterator(); ++it)
        flags.insert((*it)[1]);
    for (const char* notASetting : {"config", "version", "to"}) flags.erase(notASetting);
    for (const std::string& f : flags) {
        EXPECT_TRUE(std::regex_search(sample, std::regex("(^|\n)#? ?" + f + " = ")))
            << "server.conf does not list --" << f;
    }
    // Uncommented, every line with a value (not a "<described default>") is taken as it is,
    // and gives the defaults.
    testing::TempDir dir;
    std::ostringstream all;
    std::istringstream in(sample);
    std::string line;
    const std::regex setting("# ([a-z-]+ = [^<]*)");
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_match(line, m, setting)) line = m[1];
        all << line << "\n";
    }
    std::ofstream(dir.path() / "all.conf") << all.str();
    ServerConfig c;
    const Status s = applyServerConfigFile(dir.path() / "all.conf", c);
    ASSERT_TRUE(s.ok()) << s.toString();
    const ServerConfig defaults;
    EXPECT_EQ(c.listenPort, defaults.listenPort);
    EXPECT_EQ(c.maxBodyBytes, defaults.maxBodyBytes);
    EXPECT_EQ(c.connectionsPerAddress, defaults.connectionsPerAddress);
    EXPECT_EQ(c.accountCallsPerMinute, defaults.accountCallsPerMinute);
    EXPECT_EQ(c.backupKeep, defaults.backupKeep);
    EXPECT_EQ(c.mailFrom, defaults.mailFrom);
    EXPECT_EQ(c.accessLog, defaults.accessLog);
    EXPECT_TRUE(c.metricsHost.empty());
}

TEST(Packaging, TheServiceUnitPassesSystemdAnalyzeVerify) {
    if (!have("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is not installed";
    // The unit names the installed binary; verify checks that it exists, so point it at the
    // build's own.
    testing::TempDir dir;
    std::string unit = slurp(kPackaging / "server/quorin-server.service");
    unit = std::regex_replace(unit, std::regex("/usr/bin/quorin-server"),
                              std::string(QUORIN_BINARY_DIR) + "/backend/server/quorin-server");
    std::ofstream(dir.path() / "quorin-server.service") << unit;
    const auto [code, out] =
        run("systemd-analyze verify " + (dir.path() / "quorin-server.service").string());
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out.find("quorin-server.service"), std::string::npos)
        << "a complaint about the unit: " << out;
    // systemd's own measure of how much of the system the service can reach (0 to 10).
    const auto [_, security] = run("systemd-analyze security --offline=yes " +
                                   (dir.path() / "quorin-server.service").string());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(security, m, std::regex("exposure level for [^:]+: ([0-9.]+)")))
        << security;
    EXPECT_LE(std::stod(m[1]), 2.0) << security;
}

TEST(Packaging, TheDesktopEntryAndAppStreamDataAreValid) {
    if (!have("desktop-file-validate") || !have("appstreamcli"))
        GTEST_SKIP() << "desktop-file-utils or appstream is not installed";
    const auto desktop =
        run("desktop-file-validate " + (kPackaging / "app/io.quorin.Quorin.desktop").string());
    EXPECT_EQ(desktop.first, 0) << desktop.second;
    EXPECT_EQ(desktop.second, "");
    const auto meta = run("appstreamcli validate --no-net " +
                          (kPackaging / "app/io.quorin.Quorin.metainfo.xml").string());
    EXPECT_EQ(meta.first, 0) << meta.second;
}

}  // namespace
}  // namespace quorin
