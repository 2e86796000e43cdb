// quorin-server: the shared backend. Flags and the config file are described in config.h.
// SIGTERM and SIGINT stop it cleanly: requests in progress (writes included) finish, then it
// exits 0. SIGHUP reopens the access log and reloads the TLS certificate; nothing closes.

#include <malloc.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/backup.h"
#include "server/config.h"
#include "server/httpfront.h"
#include "server/httpserver.h"
#include "version/version.h"

namespace {

// quorin-server backup --data DIR [--to FILE] | restore --data DIR FILE: a backup of a data
// folder (a running server's too) or a restore into a fresh one, then exit.
int backupCommand(const std::vector<std::string>& args) {
    const bool backup = args[0] == "backup";
    std::string data, to, file;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if ((args[i] == "--data" || args[i] == "--to") && i + 1 < args.size()) {
            (args[i] == "--data" ? data : to) = args[i + 1];
            ++i;
        } else if (!backup && file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            std::cerr << "quorin-server: unexpected argument \"" << args[i] << "\"\n"
                      << quorin::kServerUsage;
            return 2;
        }
    }
    if (data.empty() || (!backup && (file.empty() || !to.empty()))) {
        std::cerr << quorin::kServerUsage;
        return 2;
    }
    ::umask(077);
    if (backup) {
        std::filesystem::path out = to;
        if (out.empty()) {
            out = std::filesystem::path(data) / "backups" /
                  quorin::backupFileName(std::chrono::system_clock::now());
            std::filesystem::create_directories(out.parent_path());
        }
        const quorin::Status s = quorin::writeBackup(data, out);
        if (!s.ok()) {
            std::cerr << "quorin-server: no backup was written: " << s.message() << "\n";
            return 1;
        }
        std::cout << out.string() << "\n";
        return 0;
    }
    const quorin::Status s = quorin::restoreBackup(file, data);
    if (!s.ok()) {
        std::cerr << "quorin-server: nothing was restored: " << s.message() << "\n";
        return 1;
    }
    std::cout << "restored " << file << " into " << data << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "backup" || args[0] == "restore")) return backupCommand(args);
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << quorin::kServerUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "quorin-server " << quorin::kVersion << "\n";
            return 0;
        }
    }
    auto config = quorin::parseServerArguments(args);
    quorin::Status valid =
        config.ok() ? quorin::validateServerConfig(config.value()) : config.status();
    if (!valid.ok()) {
        std::cerr << "quorin-server: " << valid.message() << "\n" << quorin::kServerUsage;
        return 2;
    }

    // SQLite's allocation statistics would make every allocation of every connection take
    // one process-wide lock; request threads read concurrently, so the server keeps none.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

    // Everything the server creates in its data folder (tree, accounts, secret, mail, logs)
    // is for its own user only.
    ::umask(077);

    // Signals are taken by one thread with sigwait, never by a handler in the middle of a
    // request: every thread started from here on inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // One malloc arena per processor, not per thread: each arena reserves 64 MiB of address
    // space, and with a thread for every loop, hash and waiting sign-up the reservations
    // alone would fill a memory limit (ulimit -v) that the server is meant to work within.
    mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    // For the same reason the server's threads get 2 MiB stacks instead of the usual 8: they
    // never recurse deeply (JSON bodies and rules are bounded in depth), and 85 threads of
    // 8 MiB reserve 680 MiB of address space before the first request.
    {
        pthread_attr_t attr;
        if (pthread_attr_init(&attr) == 0) {
            if (pthread_attr_setstacksize(&attr, 2u << 20) == 0) pthread_setattr_default_np(&attr);
            pthread_attr_destroy(&attr);
        }
    }

    // Every connection takes a descriptor: as many as the system allows this process.
    const long descriptors = quorin::raiseDescriptorLimit();
    if (descriptors >= 0 && descriptors < 4096) {
        std::cerr << "quorin-server: only " << descriptors
                  << " open files allowed (ulimit -n); connections beyond what that leaves "
                     "wait or push out the longest-waiting idle ones"
                  << std::endl;
    }

    auto server = quorin::QuorinServer::create(std::move(config).value());
    if (!server.ok()) {
        std::cerr << "quorin-server: " << server.status().message() << "\n";
        return 1;
    }
    quorin::QuorinServer& s = *server.value();

    std::thread signals([&s, stopSignals] {
        int sig = 0;
        while (sigwait(&stopSignals, &sig) == 0 && sig == SIGHUP) (void)s.reload();
        if (sig == 0) return;
        std::cerr << "quorin-server: stopping (" << (sig == SIGTERM ? "SIGTERM" : "SIGINT")
                  << "); finishing requests in progress" << std::endl;
        s.stop();
    });

    quorin::Status result = s.run();
    // The signal thread is still waiting when run() ended on its own: wake it.
    if (signals.joinable()) {
        pthread_kill(signals.native_handle(), SIGTERM);
        signals.join();
    }
    server.value().reset();  // closes the store and the accounts after the last request
    if (!result.ok()) {
        std::cerr << "quorin-server: " << result.message() << "\n";
        return 1;
    }
    std::cerr << "quorin-server: stopped" << std::endl;
    return 0;
}
