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
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/config.h"
#include "server/httpfront.h"
#include "server/httpserver.h"
#include "version/version.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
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
