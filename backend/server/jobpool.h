#pragma once
// JobPool runs jobs that wait (for the password hasher, say) on threads of its own, so that
// an event loop hands a request over and goes on serving its other connections. It takes a
// job only when one of its threads is free for it, and refuses it otherwise: the number of
// requests waiting at once is bounded by the number of threads.
//
// Thread-safe. The destructor lets the jobs taken finish.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorin {

class JobPool {
public:
    explicit JobPool(int threads);  // at least 1
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    // False, with `job` not run, when every thread has a job.
    bool submit(std::function<void()> job);

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;  // guarded by m_mutex
    int m_free = 0;                            // threads without a job; guarded by m_mutex
    bool m_stopping = false;                   // guarded by m_mutex
    std::vector<std::thread> m_threads;
};

}  // namespace quorin
