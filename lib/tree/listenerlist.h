#pragma once
// A ListenerList holds the callbacks that hear of a change (the signed-in user, a new log
// line). One threading rule for every list of the app:
//   - notify() calls each listener on the notifying thread, outside the list's lock, in the
//     order they were added; a listener may add or remove listeners, itself included;
//   - once remove() returns, the listener is never called again: a call in progress on another
//     thread is waited for (a listener removing itself from inside its own call does not wait);
//   - add, remove and notify may be called from any thread at any time.
// A listener must not wait for another thread that is removing a listener of the same list.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorin {

template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    int add(Listener listener) {
        auto entry = std::make_shared<Entry>(std::move(listener));
        std::lock_guard lock(m_mutex);
        entry->id = m_nextId++;
        auto list = std::make_shared<List>(*m_list);
        list->push_back(entry);
        m_list = std::move(list);
        return entry->id;
    }

    void remove(int id) {
        std::shared_ptr<Entry> gone;
        {
            std::lock_guard lock(m_mutex);
            auto list = std::make_shared<List>();
            for (const auto& e : *m_list) {
                if (e->id == id)
                    gone = e;
                else
                    list->push_back(e);
            }
            if (!gone) return;
            m_list = std::move(list);
        }
        gone->removed.store(true, std::memory_order_release);
        // Wait for a call in progress elsewhere; from inside its own call, there is none to
        // wait for.
        if (gone->caller.load(std::memory_order_acquire) != std::this_thread::get_id())
            std::lock_guard wait(gone->calling);
    }

    void notify(const Args&... args) const {
        std::shared_ptr<const List> list;
        {
            std::lock_guard lock(m_mutex);
            list = m_list;
        }
        for (const auto& e : *list) {
            if (e->caller.load(std::memory_order_acquire) == std::this_thread::get_id()) {
                // A listener that notifies its own list again is called again directly.
                if (!e->removed.load(std::memory_order_acquire)) e->listener(args...);
                continue;
            }
            std::lock_guard calling(e->calling);
            if (e->removed.load(std::memory_order_acquire)) continue;
            e->caller.store(std::this_thread::get_id(), std::memory_order_release);
            e->listener(args...);
            e->caller.store(std::thread::id(), std::memory_order_release);
        }
    }

    bool empty() const {
        std::lock_guard lock(m_mutex);
        return m_list->empty();
    }

private:
    struct Entry {
        explicit Entry(Listener l) : listener(std::move(l)) {}
        int id = 0;
        Listener listener;
        std::mutex calling;  // held while the listener runs
        std::atomic<std::thread::id> caller{};
        std::atomic<bool> removed{false};
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    mutable std::mutex m_mutex;
    std::shared_ptr<const List> m_list = std::make_shared<List>();  // guarded by m_mutex
    int m_nextId = 1;                                               // guarded by m_mutex
};

}  // namespace quorin
