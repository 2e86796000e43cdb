#include "accounts/passwordhasher.h"

#include <sodium.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <future>

namespace quorin {

namespace {

// Whether `size` bytes of address space can be had now: Argon2id's check answers a block it
// cannot allocate as a mismatch, so a failed check asks this to tell the two apart.
bool memoryAvailable(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    munmap(p, size);
    return true;
}

}  // namespace

PasswordHasher::PasswordHasher(Options options) : m_options(options) {
    m_options.threads = std::max(1, m_options.threads);
    m_options.queueLength = std::max(0, m_options.queueLength);
    m_options.checkReserve = std::clamp(m_options.checkReserve, 0, m_options.queueLength);
    for (int i = 0; i < m_options.threads; ++i) {
        m_threads.emplace_back([this] {
            std::unique_lock lock(m_mutex);
            for (;;) {
                m_wake.wait(
                    lock, [this] { return m_stopping || !m_checks.empty() || !m_hashes.empty(); });
                // Stopping, and nothing is left to do.
                if (m_checks.empty() && m_hashes.empty()) return;
                // Checks first: a sign-in waits for no sign-up queued before it.
                auto& from = m_checks.empty() ? m_hashes : m_checks;
                Job job = from.front();
                from.pop_front();
                ++m_running;
                m_peakRunning = std::max(m_peakRunning, m_running);
                lock.unlock();
                (*job.work)();
                lock.lock();
                --m_running;
                // Its caller goes on only once the job no longer counts as running, so that
                // the caller's next job finds its place free again.
                job.finished->set_value();
            }
        });
    }
}

PasswordHasher::~PasswordHasher() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
}

Status PasswordHasher::run(Kind kind, const std::function<void()>& job) {
    std::promise<void> finished;
    std::future<void> done = finished.get_future();
    {
        std::lock_guard lock(m_mutex);
        // A job is taken when a thread is free for it or the queue has room; a hash only
        // while the places kept for checks are left over.
        const int inPool =
            m_running + static_cast<int>(m_checks.size()) + static_cast<int>(m_hashes.size());
        const int places = kind == Kind::Check ? capacity() : capacity() - m_options.checkReserve;
        if (m_stopping || inPool >= places) return Status::Unavailable(kPasswordHashingBusy);
        (kind == Kind::Check ? m_checks : m_hashes).push_back(Job{&job, &finished});
    }
    m_wake.notify_one();
    done.wait();
    return Status::Ok();
}

Result<std::string> PasswordHasher::hash(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    int rc = -1;
    int error = 0;
    Status taken = run(Kind::Hash, [&] {
        errno = 0;
        rc = crypto_pwhash_str_alg(out, password.data(), password.size(), m_options.opsLimit,
                                   m_options.memLimit, crypto_pwhash_ALG_ARGON2ID13);
        error = errno;
    });
    if (!taken.ok()) return taken;
    // The hash's memory could not be had now (a memory limit): refused like a full queue.
    if (rc != 0 && error == ENOMEM) return Status::Unavailable(kPasswordHashingBusy);
    if (rc != 0) return Status::Internal("account store: out of memory while hashing a password");
    return std::string(out);
}

Result<bool> PasswordHasher::verify(const std::string& hash, const std::string& password) {
    int rc = -1;
    bool starved = false;
    Status taken = run(Kind::Check, [&] {
        rc = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size());
        starved = rc != 0 && !memoryAvailable(m_options.memLimit);
    });
    if (!taken.ok()) return taken;
    // A check that could not get its memory is no wrong password: it is refused like a full
    // queue (and counts as no guess); a right password would have passed.
    if (starved) return Status::Unavailable(kPasswordHashingBusy);
    return rc == 0;
}

PasswordHasher::Load PasswordHasher::load() const {
    std::lock_guard lock(m_mutex);
    return Load{m_running, static_cast<int>(m_checks.size() + m_hashes.size())};
}

int PasswordHasher::peakRunning() const {
    std::lock_guard lock(m_mutex);
    return m_peakRunning;
}

}  // namespace quorin
