/*
 * Turns command-line flags and an optional config file into one ServerConfig. parseServerArguments
 * collects the flags, then fills a default config from the file and applies the flags over it;
 * both sources go through applySetting, which checks one value and stores it. Parsing does not
 * call validateServerConfig, so the rules that span several settings hold only once a caller has
 * run it on the merged result. Failures come back as a Status worded for the operator, and no
 * state is kept between calls.
 */
#include "server/config.h"

#include <charconv>
#include <fstream>
#include <map>

#include "server/accountsapi.h"
#include "server/backup.h"

namespace quorin {

// Kept in step with applySetting by hand. The backup, restore and --version forms are not
// understood by parseServerArguments, which refuses a bare word and wants a value after a flag, so
// a caller has to pick them out first.
const char* const kServerUsage =
    "usage: quorin-server --data DIR [--listen HOST:PORT] [--rules FILE] [--config FILE]\n"
    "                     [--tls-cert FILE --tls-key FILE] [--outbox DIR | --smtp HOST[:PORT]\n"
    "                     [--smtp-security starttls|plain] [--smtp-user NAME --smtp-password-file "
    "FILE]]\n"
    "                     [--maintainer EMAIL]... [--public-url URL] [--mail-from ADDRESS]\n"
    "                     [--access-log FILE|-|off] [--max-body BYTES] [--threads N]\n"
    "                     [--large-requests N] [--connections-per-address N]\n"
    "                     [--streams-per-account N] [--max-streams N]\n"
    "                     [--account-rate N] [--trusted-proxy ADDRESS]...\n"
    "                     [--hash-threads N] [--hash-queue N] [--quota-bytes N]\n"
    "                     [--score-gains-per-minute N] [--score-gains-per-day N]\n"
    "                     [--job-posts-per-day N] [--duels-per-pair-per-day N]\n"
    "                     [--metrics-listen HOST:PORT]\n"
    "                     [--backup-every DURATION [--backup-dir DIR] [--backup-keep N]]\n"
    "                     [--postgres URL [--postgres-password-file FILE]]\n"
    "         --postgres URL: the tree and the accounts (sessions, throttling, mail limits)\n"
    "         in a PostgreSQL database that several servers share, in place of DIR's files\n"
    "       quorin-server backup --data DIR [--to FILE]\n"
    "       quorin-server restore --data DIR FILE\n"
    "       quorin-server --version\n";

namespace {

// Strips both ends only; inner spaces stay. Including \r lets a config file with Windows line ends
// parse the same.
std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Accepts a number only when the whole text is one within min..max, both included. `out` is
// written on success alone, so a refused value leaves the earlier setting in place.
template <typename T>
bool parseNumber(const std::string& text, T& out, T min, T max) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 with `end` at
    // the x; comparing `end` with the end of the text refuses it. Empty text and overflow are
    // reported through `ec`.
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// One setting by its long name; the same table serves flags and the config file.
Status applySetting(const std::string& name, const std::string& value, ServerConfig& c) {
    // Puts the setting's name in front of the message, so the same text serves a flag and a config
    // file line.
    auto bad = [&](const char* what) { return Status::InvalidArgument("--" + name + ": " + what); };
    if (name == "listen") return parseListenAddress(value, c.listenHost, c.listenPort);
    if (name == "data") {
        c.dataDir = value;
    } else if (name == "rules") {
        c.rulesFile = value;
    } else if (name == "tls-cert") {
        c.tlsCert = value;
    } else if (name == "tls-key") {
        c.tlsKey = value;
    } else if (name == "smtp") {
        std::string host;
        int port = 25;
        // A value without a colon is a host alone and keeps port 25. "relay:587" is split by
        // parseListenAddress, whose own message is dropped because it speaks of --listen. Port 0
        // is fine for listening but is no port to connect to, so it is refused here.
        if (value.find(':') == std::string::npos) {
            host = value;
        } else if (!parseListenAddress(value, host, port).ok() || port == 0) {
            return bad("expected HOST or HOST:PORT");
        }
        // Reached with an empty host only when the value itself is empty, since parseListenAddress
        // refuses an empty host.
        if (host.empty()) return bad("expected HOST or HOST:PORT");
        c.smtpHost = host;
        c.smtpPort = port;
    } else if (name == "smtp-security") {
        if (value != "starttls" && value != "plain") return bad("expected starttls or plain");
        c.smtpPlain = value == "plain";
    } else if (name == "smtp-user") {
        c.smtpUser = value;
    } else if (name == "smtp-password-file") {
        c.smtpPasswordFile = value;
    } else if (name == "postgres") {
        // An empty string in c.postgres means the data folder's files, so an empty value is
        // refused rather than quietly choosing those.
        if (value.empty()) return bad("expected a PostgreSQL URL (postgresql://user@host/db)");
        c.postgres = value;
    } else if (name == "postgres-password-file") {
        c.postgresPasswordFile = value;
    } else if (name == "outbox") {
        c.outbox = value;
    } else if (name == "maintainer") {
        std::size_t from = 0;
        // Walks a comma-separated list and skips blank entries: "a, b," adds a and b. `from` may
        // equal the size after a trailing comma, which substr allows. On the last entry `comma` is
        // npos, and the huge count this gives is cut by substr to the end of the text.
        while (from <= value.size()) {
            auto comma = value.find(',', from);
            std::string one = trim(std::string_view(value).substr(from, comma - from));
            if (!one.empty()) c.maintainers.push_back(one);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    } else if (name == "public-url") {
        if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) {
            return bad("expected an http:// or https:// address");
        }
        c.publicUrl = value;
        while (!c.publicUrl.empty() && c.publicUrl.back() == '/') c.publicUrl.pop_back();
    } else if (name == "mail-from") {
        // A form with a display name, "Name <a@b>", fails on the space and brackets; beyond these
        // characters and the presence of an @, the address is not checked.
        if (value.find_first_of("\r\n<> ") != std::string::npos ||
            value.find('@') == std::string::npos) {
            return bad("expected a bare e-mail address");
        }
        c.mailFrom = value;
    } else if (name == "access-log") {
        c.accessLog = value;
    } else if (name == "max-body") {
        // The type is spelled out because the bounds have different types (int and size_t), from
        // which T could not be deduced.
        if (!parseNumber<std::size_t>(value, c.maxBodyBytes, 1024, std::size_t(1) << 32)) {
            return bad("expected a number of bytes from 1024 to 4294967296");
        }
    } else if (name == "large-requests") {
        if (!parseNumber(value, c.largeRequests, 1, 4096)) {
            return bad("expected a number from 1 to 4096");
        }
    } else if (name == "streams-per-account") {
        if (!parseNumber(value, c.streamsPerAccount, 1, 1000000)) {
            return bad("expected a number from 1 to 1000000");
        }
    } else if (name == "max-streams") {
        if (!parseNumber(value, c.maxStreams, 0, 100000000)) {
            return bad("expected a number from 0 (from the descriptor limit) to 100000000");
        }
    } else if (name == "connections-per-address") {
        if (!parseNumber(value, c.connectionsPerAddress, 0, 1000000)) {
            return bad("expected a number from 0 (no bound) to 1000000");
        }
    } else if (name == "threads") {
        // Zero in the config means automatic, but the flag starts at 1: automatic is had by
        // leaving the setting out. hash-threads works the same way.
        if (!parseNumber(value, c.threads, 1, 1024)) return bad("expected a number from 1 to 1024");
    } else if (name == "trusted-proxy") {
        std::size_t from = 0;
        while (from <= value.size()) {
            auto comma = value.find(',', from);
            std::string one = trim(std::string_view(value).substr(from, comma - from));
            // The temporary string lives until the end of the full expression, so its c_str() is
            // still valid while bad() copies it into the message.
            if (!one.empty() && !TrustedProxies::valid(one))
                return bad(("expected IPv4 or IPv6 addresses, got \"" + one + "\"").c_str());
            if (!one.empty()) c.trustedProxies.push_back(one);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    } else if (name == "hash-threads") {
        if (!parseNumber(value, c.hashThreads, 1, 256))
            return bad("expected a number from 1 to 256");
    } else if (name == "hash-queue") {
        // Zero is a real choice here, distinct from the default of -1, which stands for automatic.
        if (!parseNumber(value, c.hashQueue, 0, 100000)) {
            return bad("expected a number from 0 to 100000");
        }
    } else if (name == "backup-every") {
        // parseDuration refuses zero, so "off" is the way to say it; on the command line it also
        // cancels an interval set in the config file.
        if (value == "off") {
            c.backupEvery = std::chrono::milliseconds(0);
        } else if (!parseDuration(value, c.backupEvery)) {
            return bad("expected a duration such as 30m, 6h or 1d, or off");
        }
    } else if (name == "backup-dir") {
        c.backupDir = value;
    } else if (name == "backup-keep") {
        if (!parseNumber(value, c.backupKeep, 1, 100000)) return bad("expected a number from 1");
    } else if (name == "metrics-listen") {
        if (value == "off") {
            // The empty host alone marks the listener as off; metricsPort keeps whatever it held.
            c.metricsHost.clear();
        } else if (Status s = parseListenAddress(value, c.metricsHost, c.metricsPort); !s.ok()) {
            return bad("expected HOST:PORT or off");
        }
    } else if (name == "quota-bytes") {
        if (!parseNumber<std::int64_t>(value, c.quotaBytes, 0, std::int64_t(1) << 50))
            return bad("expected a number of bytes (0: no quota)");
    } else if (name == "score-gains-per-minute" || name == "score-gains-per-day" ||
               name == "job-posts-per-day" || name == "duels-per-pair-per-day") {
        // Binds the field that the name selects, so one range check serves all four. The last arm
        // catches whatever the condition above lets in: a name added there needs its own arm here,
        // or it would set duelsPerPairPerDay.
        int& n = name == "score-gains-per-minute" ? c.scoreGainsPerMinute
                 : name == "score-gains-per-day"  ? c.scoreGainsPerDay
                 : name == "job-posts-per-day"    ? c.jobPostsPerDay
                                                  : c.duelsPerPairPerDay;
        if (!parseNumber(value, n, 0, 100000000)) return bad("expected a number (0: no bound)");
    } else if (name == "account-rate") {
        if (!parseNumber(value, c.accountCallsPerMinute, 1, 1000000)) {
            return bad("expected a number from 1 to 1000000");
        }
    } else {
        return Status::InvalidArgument("unknown setting --" + name);
    }
    return Status::Ok();
}

}  // namespace

// Writes `host` and `port` only when the whole text is good, so on failure the caller's values
// stand.
Status parseListenAddress(const std::string& text, std::string& host, int& port) {
    auto fail = [&] {
        return Status::InvalidArgument("--listen: expected HOST:PORT, got \"" + text + "\"");
    };
    std::string h;
    std::string p;
    if (!text.empty() && text[0] == '[') {
        auto close = text.find(']');
        // The brackets keep an IPv6 address's own colons apart from the port's. For "[::1]:8080"
        // `close` is 4, the host is the 3 characters from 1, "::1", and the port starts at 6.
        // "[::1]" without a port fails.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return fail();
        h = text.substr(1, close - 1);
        p = text.substr(close + 2);
    } else {
        auto colon = text.rfind(':');
        if (colon == std::string::npos) return fail();
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
    }
    int value = 0;
    // ":80" fails on the empty host and "host:" in parseNumber. Port 0 passes.
    if (h.empty() || !parseNumber(p, value, 0, 65535)) return fail();
    host = h;
    port = value;
    return Status::Ok();
}

// Applies lines as they are read: a repeated name overwrites the earlier value, while maintainer
// and trusted-proxy add to their lists. After an error the lines before it remain applied, so the
// caller should drop `config`, as parseServerArguments does.
Status applyServerConfigFile(const std::filesystem::path& file, ServerConfig& config) {
    std::ifstream in(file);
    if (!in) return Status::InvalidArgument("cannot read the config file " + file.string());
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in a message matches what an
        // editor shows.
        ++number;
        std::string t = trim(line);
        // Only a # that starts the line makes a comment; later in a line it belongs to the value.
        if (t.empty() || t[0] == '#') continue;
        // The first = splits the line, so a value may contain more of them, as a PostgreSQL URL
        // with parameters does.
        auto eq = t.find('=');
        std::string where = file.string() + ":" + std::to_string(number) + ": ";
        if (eq == std::string::npos)
            return Status::InvalidArgument(where + "expected name = value");
        std::string name = trim(std::string_view(t).substr(0, eq));
        if (name == "config")
            return Status::InvalidArgument(where + "a config file cannot name another");
        Status s = applySetting(name, trim(std::string_view(t).substr(eq + 1)), config);
        // Gives, for a bad third line, "FILE:3: --threads: expected a number from 1 to 1024".
        if (!s.ok()) return Status::InvalidArgument(where + s.message());
    }
    return Status::Ok();
}

Result<ServerConfig> parseServerArguments(const std::vector<std::string>& args) {
    // Split into (name, value) pairs first so that the config file can be applied before the
    // flags, whatever their order.
    std::vector<std::pair<std::string, std::string>> flags;
    std::string configFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0 || a.size() == 2) {
            return Status::InvalidArgument("unexpected argument \"" + a + "\"");
        }
        std::string name = a.substr(2);
        std::string value;
        // "--threads=4" arrives as "threads=4": the value is copied from behind the = before
        // resize cuts the name to "threads".
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else {
            if (i + 1 >= args.size())
                return Status::InvalidArgument("--" + name + " needs a value");
            // Takes the next argument as it stands and steps over it, so "--access-log -" works
            // although "-" could not be an argument of its own.
            value = args[++i];
        }
        if (name == "config") {
            // Held back rather than applied, since the file must come before the flags; if
            // --config is repeated, the last one is read.
            configFile = value;
        } else {
            flags.emplace_back(name, value);
        }
    }
    ServerConfig config;
    if (!configFile.empty()) {
        Status s = applyServerConfigFile(configFile, config);
        if (!s.ok()) return s;
    }
    bool maintainersFromFlags = false;
    for (const auto& [name, value] : flags) {
        // Maintainers named on the command line replace the file's list rather than add to it.
        if (name == "maintainer" && !maintainersFromFlags) {
            // Cleared at the first maintainer flag only, so later ones add up: a file with a and
            // b, then flags for c and d, gives c and d.
            config.maintainers.clear();
            maintainersFromFlags = true;
        }
        Status s = applySetting(name, value, config);
        if (!s.ok()) return s;
    }
    return config;
}

Status validateServerConfig(const ServerConfig& config) {
    if (config.dataDir.empty()) return Status::InvalidArgument("--data DIR is required");
    // Differing emptiness means exactly one of the two was given.
    if (config.tlsCert.empty() != config.tlsKey.empty()) {
        return Status::InvalidArgument("--tls-cert and --tls-key go together");
    }
    if (!config.postgresPasswordFile.empty() && config.postgres.empty())
        return Status::InvalidArgument("--postgres-password-file goes with --postgres");
    // Looks at the merged config, so the clash is caught even when one setting comes from the file
    // and the other from a flag. "--backup-every off" leaves a zero interval and passes.
    if (!config.postgres.empty() && config.backupEvery.count() > 0) {
        return Status::InvalidArgument(
            "--backup-every copies the data folder's SQLite files, and with --postgres the "
            "tree and the accounts are not there: back them up with pg_dump");
    }
    return Status::Ok();
}

}  // namespace quorin
