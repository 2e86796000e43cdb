#pragma once
// ServerConfig is what an operator sets for quorin-server: command-line flags, and an optional
// config file of `name = value` lines with the same names as the long flags (blank lines and
// lines starting with "#" are skipped; flags on the command line win over the file). Pure
// functions, callable from any thread.
//
//   --config FILE        read settings from FILE first
//   --listen HOST:PORT   where to accept connections (127.0.0.1:8787; port 0 picks a free one)
//   --data DIR           the data folder: tree, accounts, the server secret, the outbox
//   --rules FILE         the access rules (the project's own rules when not given)
//   --tls-cert FILE      serve HTTPS with this certificate chain (PEM) ...
//   --tls-key FILE       ... and this private key (PEM); both or neither
//   --smtp HOST[:PORT]   hand mail to this SMTP relay (port 25 by default), with STARTTLS
//   --smtp-security starttls|plain   plain only for a relay on loopback or a closed network
//   --smtp-user NAME     sign in to the relay (AUTH PLAIN, only inside TLS) ...
//   --smtp-password-file FILE  ... with the password in this file (never on the command line)
//   --outbox DIR         without a relay, write mail as .eml files here (DIR/outbox by default)
//   --maintainer EMAIL   an account with the maintainer role; repeat or separate with commas
//   --public-url URL     the server's address as mail readers reach it (from --listen by default)
//   --mail-from ADDRESS  the sender of the server's mail (noreply@localhost)
//   --access-log FILE    one line per request to FILE ("-": standard output, the default; "off")
//   --max-body BYTES     the largest request body taken (16 MiB)
//   --large-requests N   how many requests with a body over 1 MiB are read and handled at
//                        once (4); more are answered 503 before their body is read
//   --connections-per-address N  open connections one peer address may hold (256; 0: any)
//   --threads N          event loops (by default one per processor the server may run on),
//                        each serving many connections, a request at a time; synced writes
//                        wait for their commit off the loops, on threads of their own
//   --account-rate N     sign-ins, sign-ups and mails one client address may ask for per
//                        minute (120)
//   --trusted-proxy ADDRESS  a reverse proxy (IPv4 or IPv6 address; repeat or separate with
//                        commas) whose X-Forwarded-For names the client for the account limits
//   --hash-threads N     password hashes (Argon2id, 64 MiB each) run at once (half the
//                        processors, 1 to 4)
//   --hash-queue N       password hashes that may wait for a thread (four per thread); past
//                        that a sign-up or sign-in is answered 503 with Retry-After
//   --backup-every DURATION  a backup of the tree and the accounts this often ("6h", "1d",
//                        "30m"; off by default), into --backup-dir (DIR/backups), keeping the
//                        newest --backup-keep N (7)
//   --metrics-listen HOST:PORT  serve Prometheus metrics at GET /metrics on this address of
//                        its own (off by default; keep it off the public network)
//   --quota-bytes N      what one account may keep in the tree (100 MiB; 0: no quota)
//   --score-gains-per-minute N, --score-gains-per-day N  writes of one account that raise a
//                        score (60 a minute, 2000 a day; 0: no bound)
//   --job-posts-per-day N  jobs one account may post a day (20; 0: no bound)
//   --duels-per-pair-per-day N  duels of two players scored in any day (10; 0: no bound)
//   --postgres URL       the tree and the accounts in this PostgreSQL database (libpq URL or
//                        connection string), which several servers may share
//   --postgres-password-file FILE  ... with the password in this file (or libpq's own
//                        password file; never on the command line)

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tree/status.h"

namespace quorin {

struct ServerConfig {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8787;
    std::filesystem::path dataDir;
    std::filesystem::path rulesFile;  // empty: the built-in project rules
    std::filesystem::path tlsCert;
    std::filesystem::path tlsKey;
    std::string smtpHost;  // empty: mail goes to the outbox
    int smtpPort = 25;
    bool smtpPlain = false;
    std::string smtpUser;
    std::filesystem::path smtpPasswordFile;
    std::string postgres;  // empty: the tree and the accounts in <dataDir>/tree.db, accounts.db
    std::filesystem::path postgresPasswordFile;
    std::filesystem::path outbox;  // empty: <dataDir>/outbox
    std::vector<std::string> maintainers;
    std::string publicUrl;  // empty: derived from the listen address once bound
    std::string mailFrom = "noreply@localhost";
    std::string accessLog = "-";
    std::size_t maxBodyBytes = 16u << 20;
    int largeRequests = 4;
    int connectionsPerAddress = 256;
    // Change streams open at once per account (or address, without a token) and in all
    // (0: what the descriptor limit leaves after room for requests).
    int streamsPerAccount = 100;
    int maxStreams = 0;
    int threads = 0;  // 0: automatic
    int accountCallsPerMinute = 120;
    std::vector<std::string> trustedProxies;
    int hashThreads = 0;                       // 0: automatic
    int hashQueue = -1;                        // -1: automatic
    std::chrono::milliseconds backupEvery{0};  // 0: no scheduled backups
    std::filesystem::path backupDir;           // empty: <dataDir>/backups
    int backupKeep = 7;
    std::string metricsHost;  // empty: no metrics listener
    int metricsPort = 0;
    std::int64_t quotaBytes = std::int64_t(100) << 20;
    int scoreGainsPerMinute = 60;
    int scoreGainsPerDay = 2000;
    int jobPostsPerDay = 20;
    int duelsPerPairPerDay = 10;

    // Settings for code that embeds the server (tests, benchmarks); no flag sets them.
    // Argon2id cost for new password hashes; 0 keeps the account store's default.
    unsigned long long passwordOpsLimit = 0;
    std::size_t passwordMemLimit = 0;
    // Receives each access-log line instead of the file named by accessLog.
    std::function<void(const std::string&)> accessLogSink;
    // Milliseconds since the epoch for tokens, timestamps and the rules' `now`; the system
    // clock when empty.
    std::function<std::int64_t()> clock;
    // How long ID tokens live; 0 keeps the account store's hour.
    std::chrono::seconds idTokenLifetime{0};
    // Whether every write is synced before it is acknowledged; only tests that do not kill
    // the server turn it off.
    bool syncEveryWrite = true;
    // Change streams: a keep-alive event after this long without another; every stream's
    // token and access checked again this often (and after account calls that may end
    // sessions).
    std::chrono::milliseconds streamKeepAlive{30000};
    std::chrono::milliseconds streamTokenCheck{10000};
};

// Parses the command line (argv[0] skipped). Unknown flags, missing values and bad numbers
// fail with a message naming the flag; a config file that cannot be read or has a bad line
// fails naming the file and the line. `--help` is not handled here.
Result<ServerConfig> parseServerArguments(const std::vector<std::string>& args);

// Reads `name = value` lines into `config`.
Status applyServerConfigFile(const std::filesystem::path& file, ServerConfig& config);

// Checks what the flags alone cannot: a data folder given, TLS files in pairs.
Status validateServerConfig(const ServerConfig& config);

// Splits "host:port" (also "[::1]:port"); the port must be 0-65535.
Status parseListenAddress(const std::string& text, std::string& host, int& port);

extern const char* const kServerUsage;

}  // namespace quorin
