#pragma once
// EmbeddedDatabase is the Database over an in-process TreeStore, the app's backend when it
// runs without a server. Requests queue up in the order they are made and run one after
// another on the database's own worker thread, where their completions run too (never on the
// caller's thread); a completion may issue further requests. After shutdown(), and for
// whatever is still queued when the database is destroyed, requests complete with
// Status::Cancelled on that worker.
//
// listen() hears the writes made through this database: the node's value is read on the
// worker in its turn, and every later write's events reach the handlers on the worker, right
// after the write and before its completion, carrying the values as stored (server values
// resolved). After shutdown() no event is delivered any more (a handler already running
// finishes its call).
//
// Thread-safe: any thread may make requests. It must not be destroyed from one of its own
// completions.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "client/database.h"
#include "store/treestore.h"
#include "tree/path.h"
#include "tree/pushid.h"

namespace quorin {

class EmbeddedDatabase : public Database {
public:
    // Opens (or creates) the store file and starts the worker.
    static Result<std::unique_ptr<EmbeddedDatabase>> open(const std::string& file,
                                                          TreeStore::Options options);
    // Serves an open store, which others (the accounts) may share.
    explicit EmbeddedDatabase(std::shared_ptr<TreeStore> store);
    ~EmbeddedDatabase() override;
    EmbeddedDatabase(const EmbeddedDatabase&) = delete;
    EmbeddedDatabase& operator=(const EmbeddedDatabase&) = delete;

    void get(const std::string& path, SnapshotDone done) override;
    void query(const std::string& path, const Query& query, SnapshotDone done) override;
    void update(const UpdateMap& updates, Done done) override;
    void set(const std::string& path, const Value& value, Done done) override;
    void remove(const std::string& path, Done done) override;
    void push(const std::string& path, const Value& value, KeyDone done) override;
    std::string pushKey(const std::string& path) override;
    std::unique_ptr<Subscription> listen(const std::string& path, ChangeHandler handler) override;

    // From now on every queued and every new request completes as Cancelled. Does not wait;
    // callable from a completion.
    void shutdown() override;

    const std::shared_ptr<TreeStore>& store() const { return m_store; }

private:
    // Runs the request when `run`, or completes it as cancelled.
    using Job = std::function<void(bool run)>;
    void enqueue(Job job);
    void work();
    bool shutDown();
    // The check that keeps a copy of what a write stores, when anyone listens.
    TreeStore::Check observe(std::vector<std::pair<Path, Value>>& stored) const;
    // Tells every listener of a node that `stored` (one write's paths and values) changed.
    void tell(const std::vector<std::pair<Path, Value>>& stored);

    struct Listeners;
    std::shared_ptr<Listeners> m_listeners;  // shared with the subscriptions

    std::shared_ptr<TreeStore> m_store;
    PushIdGenerator m_pushIds;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_cancelling = false;  // shut down: every job completes as cancelled
    bool m_stopping = false;    // destroyed: the worker ends once the queue is empty
    std::thread m_worker;
};

}  // namespace quorin
