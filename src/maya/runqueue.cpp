/*
 * Settles runs in whatever order their reads end but releases them in start order: reserve gives
 * an id, fill or drop settles it, and takeReady empties the settled head, each under the one
 * mutex.
 */
#include "src/maya/runqueue.h"

namespace quorin {

std::uint64_t RunQueue::reserve(std::string name) {
    std::lock_guard lock(m_mutex);
    m_runs.push_back(Run{m_next});
    m_runs.back().name = std::move(name);
    return m_next++;
}

void RunQueue::fill(std::uint64_t id, std::string head, std::string text, bool counted) {
    std::lock_guard lock(m_mutex);
    for (Run& r : m_runs) {
        if (r.id != id) continue;
        r.state = Run::State::Ready;
        r.head = std::move(head);
        r.text = std::move(text);
        r.counted = counted;
    }
}

void RunQueue::drop(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    for (Run& r : m_runs)
        if (r.id == id) r.state = Run::State::Dropped;
}

// Stops at the first run still waiting: with 1 ready, 2 waiting and 3 ready, it takes 1, and 3
// stays until 2 is filled or dropped.
std::deque<RunQueue::ReadyRun> RunQueue::takeReady() {
    std::deque<ReadyRun> ready;
    std::lock_guard lock(m_mutex);
    while (!m_runs.empty() && m_runs.front().state != Run::State::Waiting) {
        Run& r = m_runs.front();
        if (r.state == Run::State::Ready)
            ready.push_back({std::move(r.name), std::move(r.head), std::move(r.text), r.counted});
        m_runs.pop_front();
    }
    return ready;
}

std::size_t RunQueue::pending() const {
    std::lock_guard lock(m_mutex);
    return m_runs.size();
}

}  // namespace quorin
