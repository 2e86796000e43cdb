#pragma once
// EmbeddedDuels is the DuelService of the embedded backend: the server's own DuelBook on the
// in-process tree, for the user signed in to the embedded accounts, so that a duel is scored
// by the same replay as on a server. Requests run one after another on the object's own
// worker thread, where their completions run too; destroying it (or shutdown()) completes
// what is still queued as cancelled. Thread-safe.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "client/duels.h"
#include "client/embedded/embeddedauth.h"
#include "duels/duelbook.h"
#include "store/treestore.h"

namespace quorin {

class EmbeddedDuels : public DuelService {
public:
    EmbeddedDuels(std::shared_ptr<TreeStore> tree, std::shared_ptr<Auth> auth,
                  DuelLimits limits = {});
    ~EmbeddedDuels() override;
    EmbeddedDuels(const EmbeddedDuels&) = delete;
    EmbeddedDuels& operator=(const EmbeddedDuels&) = delete;

    void shutdown() override;
    void start(const std::string& opponent, StartDone done) override;
    void finish(const std::string& duelId, const std::vector<game::Choice>& choices,
                game::Outcome claimed, FinishDone done) override;

private:
    // Runs `job(true)` on the worker, or `job(false)` once shut down.
    void post(std::function<void(bool run)> job);
    std::optional<std::string> signedIn() const;

    std::shared_ptr<TreeStore> m_tree;
    std::shared_ptr<Auth> m_auth;
    DuelBook m_book;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(bool)>> m_queue;
    bool m_cancelling = false;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace quorin
