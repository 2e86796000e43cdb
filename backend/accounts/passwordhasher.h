#pragma once
// PasswordHasher runs Argon2id (hashing a new password, verifying one) on a bounded pool of
// threads of its own with a bounded queue, so that a flood of sign-ups costs at most
// `threads` hashes' memory at once and never occupies the threads that answer other
// requests for longer than its queue allows. A job that finds the queue full is refused at
// once with Status::Unavailable(kPasswordHashingBusy) and costs nothing.
//
// Checks of a password (sign-ins) have places of their own: the last `checkReserve` places
// of the queue take checks only, and a free thread runs a waiting check before any waiting
// hash. A flood of sign-ups (hashes) then fills at most the other places, and a sign-in
// meanwhile waits behind no queued sign-up, only for a thread to finish its job and for the
// checks before it. The reserve is part of the queue, so the memory bound (`threads` hashes
// at once) is the same with it.
//
// Thread-safe: any thread may call hash() and verify() at the same time; both block until
// their job has run. The destructor lets queued jobs finish.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tree/status.h"

namespace quorin {

// The message of the Unavailable status of a refused job; the HTTP layer answers it with 503
// and Retry-After.
inline constexpr const char* kPasswordHashingBusy = "password hashing is busy";

class PasswordHasher {
public:
    struct Options {
        unsigned long long opsLimit = 2;
        std::size_t memLimit = 67108864;
        int threads = 1;       // at least 1
        int queueLength = 8;   // jobs waiting beyond those running; at least 0
        int checkReserve = 0;  // of the queue's places, those only checks take; 0 to queueLength
    };
    explicit PasswordHasher(Options options);
    ~PasswordHasher();
    PasswordHasher(const PasswordHasher&) = delete;
    PasswordHasher& operator=(const PasswordHasher&) = delete;

    // The Argon2id string of a password (Internal when memory runs out).
    Result<std::string> hash(const std::string& password);
    // Whether `password` matches the Argon2id string `hash` (a bad string never matches).
    Result<bool> verify(const std::string& hash, const std::string& password);

    // The most jobs that ran at once since the start (for tests and benchmarks).
    int peakRunning() const;
    // Jobs running and jobs waiting for a thread, now.
    struct Load {
        int running = 0;
        int waiting = 0;
    };
    Load load() const;
    // How many jobs it takes at once, running and queued.
    int capacity() const { return m_options.threads + m_options.queueLength; }
    // How many of those only checks of a password may take.
    int checkReserve() const { return m_options.checkReserve; }

private:
    enum class Kind { Hash, Check };
    Status run(Kind kind, const std::function<void()>& job);

    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    // A waiting job: its work and its caller's signal, both the caller's until it returns.
    struct Job {
        const std::function<void()>* work;
        std::promise<void>* finished;
    };
    std::deque<Job> m_checks;  // guarded by m_mutex
    std::deque<Job> m_hashes;  // guarded by m_mutex
    int m_running = 0;         // guarded by m_mutex
    int m_peakRunning = 0;     // guarded by m_mutex
    bool m_stopping = false;   // guarded by m_mutex
    std::vector<std::thread> m_threads;
};

}  // namespace quorin
