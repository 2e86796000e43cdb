#include "server/jobpool.h"

#include <algorithm>

namespace quorin {

JobPool::JobPool(int threads) {
    const int n = std::max(1, threads);
    m_free = n;
    for (int i = 0; i < n; ++i) {
        m_threads.emplace_back([this] {
            std::unique_lock lock(m_mutex);
            for (;;) {
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty()) return;  // stopping, and nothing left
                std::function<void()> job = std::move(m_jobs.front());
                m_jobs.pop_front();
                lock.unlock();
                try {
                    job();
                } catch (...) {
                    // A job answers its own failures; one that throws only loses itself.
                }
                job = nullptr;  // what it holds goes before the thread counts as free
                lock.lock();
                ++m_free;
            }
        });
    }
}

JobPool::~JobPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
}

bool JobPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_free <= 0) return false;
        --m_free;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

}  // namespace quorin
