#pragma once
// The RunQueue holds the runs that were started and not yet sent: a run takes its place at
// the end when it starts; its script read completes on a worker thread and fills that place
// (or drops it); the interface thread takes the ready runs at the head, in the order they
// were started, so every tap reaches Maya, in order, however the reads complete, and a run
// that ends without a script never holds the ones after it. Safe for concurrent use.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace quorin {

class RunQueue {
public:
    // A new run's place at the end of the queue, for the script called `name`.
    std::uint64_t reserve(std::string name = {});
    // The script of run `id` is ready: its kind (with the separator) and command text;
    // `counted` off for a run that adds to no counter (a try of unsaved code).
    void fill(std::uint64_t id, std::string head, std::string text, bool counted = true);
    // Run `id` ends without a script (a failed read, a record without a command).
    void drop(std::uint64_t id);

    struct ReadyRun {
        std::string name;
        std::string head;  // the kind and the separator
        std::string text;
        bool counted = true;
    };
    // Takes the ready runs at the head of the queue, in the order they were started.
    std::deque<ReadyRun> takeReady();
    std::size_t pending() const;

private:
    struct Run {
        std::uint64_t id;
        enum class State { Waiting, Ready, Dropped } state = State::Waiting;
        std::string name;
        std::string head;
        std::string text;
        bool counted = true;
    };
    mutable std::mutex m_mutex;
    std::deque<Run> m_runs;    // guarded by m_mutex
    std::uint64_t m_next = 1;  // guarded by m_mutex
};

}  // namespace quorin
