// The Database over the in-process tree store, on one worker thread.

#include "client/embedded/embeddeddatabase.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "client/listening_internal.h"

namespace quorin {

// The subscriptions of this database and the node each follows.
struct EmbeddedDatabase::Listeners {
    struct Entry {
        Path path;
        std::shared_ptr<listening::Gate> gate;
    };
    std::mutex mutex;
    std::vector<Entry> entries;  // guarded by mutex

    bool empty() {
        std::lock_guard lock(mutex);
        return entries.empty();
    }
};

namespace {

std::string keyOf(const Path& p) {
    return p.isRoot() ? std::string() : p.back();
}

Status cancelled() {
    return Status::Cancelled("the database was shut down before the request ran");
}

}  // namespace

Result<std::unique_ptr<EmbeddedDatabase>> EmbeddedDatabase::open(const std::string& file,
                                                                 TreeStore::Options options) {
    // The folder of the tree holds the accounts and the credentials as well: the owner's alone.
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    struct stat st {};
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & 077) != 0 && ::chmod(folder.c_str(), st.st_mode & 0700) != 0)
        return Status::Unavailable("cannot make the data folder " + folder.string() +
                                   " private to its owner");
    auto store = TreeStore::open(file, std::move(options));
    if (!store.ok()) return store.status();
    return std::make_unique<EmbeddedDatabase>(std::shared_ptr<TreeStore>(std::move(store).value()));
}

EmbeddedDatabase::EmbeddedDatabase(std::shared_ptr<TreeStore> store)
    : m_listeners(std::make_shared<Listeners>()),
      m_store(std::move(store)),
      m_worker([this] { work(); }) {}

EmbeddedDatabase::~EmbeddedDatabase() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelling = true;
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void EmbeddedDatabase::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelling = true;
    }
    m_wake.notify_all();
}

bool EmbeddedDatabase::shutDown() {
    std::lock_guard lock(m_mutex);
    return m_cancelling;
}

void EmbeddedDatabase::enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void EmbeddedDatabase::work() {
    for (;;) {
        Job job;
        bool run;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            run = !m_cancelling;
        }
        job(run);
    }
}

void EmbeddedDatabase::get(const std::string& path, SnapshotDone done) {
    enqueue([this, path, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        const Path p = Path::parse(path);
        auto v = m_store->get(p);
        if (!v.ok()) return done(v.status());
        done(Snapshot(keyOf(p), std::move(v).value()));
    });
}

void EmbeddedDatabase::query(const std::string& path, const Query& query, SnapshotDone done) {
    enqueue([this, path, query, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        const Path p = Path::parse(path);
        auto v = m_store->query(p, query);
        if (!v.ok()) return done(v.status());
        done(Snapshot(keyOf(p), std::move(v).value(), query));
    });
}

void EmbeddedDatabase::update(const UpdateMap& updates, Done done) {
    enqueue([this, updates, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        std::vector<std::pair<Path, Value>> stored;
        Status s = m_store->update(updates, observe(stored));
        if (s.ok()) tell(stored);
        done(s);
    });
}

void EmbeddedDatabase::set(const std::string& path, const Value& value, Done done) {
    enqueue([this, path, value, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        std::vector<std::pair<Path, Value>> stored;
        Status s = m_store->set(Path::parse(path), value, observe(stored));
        if (s.ok()) tell(stored);
        done(s);
    });
}

void EmbeddedDatabase::remove(const std::string& path, Done done) {
    enqueue([this, path, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        std::vector<std::pair<Path, Value>> stored;
        Status s = m_store->remove(Path::parse(path), observe(stored));
        if (s.ok()) tell(stored);
        done(s);
    });
}

void EmbeddedDatabase::push(const std::string& path, const Value& value, KeyDone done) {
    // The key is taken now, so pushes get keys in the order they were made.
    std::string key = pushKey(path);
    enqueue([this, path, key = std::move(key), value, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        std::vector<std::pair<Path, Value>> stored;
        Status s = m_store->set(Path::parse(path).child(key), value, observe(stored));
        if (!s.ok()) return done(s);
        tell(stored);
        done(key);
    });
}

std::string EmbeddedDatabase::pushKey(const std::string&) {
    return m_pushIds.next();
}

TreeStore::Check EmbeddedDatabase::observe(std::vector<std::pair<Path, Value>>& stored) const {
    if (m_listeners->empty()) return {};
    return [&stored](const TreeView&, const ResolvedWrite& write) {
        stored = write.writes;
        return Status::Ok();
    };
}

namespace {

// The part of `value` (written at `at`) that lies at `node`, below it; null when absent.
Value below(const Value& value, const Path& at, const Path& node) {
    const Value* v = &value;
    for (std::size_t i = at.depth(); i < node.depth(); ++i) {
        if (!v->is_object()) return Value();
        auto it = v->find(node.keys()[i]);
        if (it == v->end()) return Value();
        v = &*it;
    }
    return *v;
}

// `path` relative to its ancestor `node`: "/a/b".
std::string relative(const Path& path, const Path& node) {
    return Path(std::vector<std::string>(path.keys().begin() + static_cast<long>(node.depth()),
                                         path.keys().end()))
        .toString();
}

// The event a listener of `node` hears of one write, if any: a put of the part under the
// node for a write above it or at it, a put of a single path below it, a patch of the paths
// below it that a multi-path update writes.
std::optional<ChangeEvent> eventFor(const Path& node,
                                    const std::vector<std::pair<Path, Value>>& stored) {
    ChangeEvent e;
    e.kind = ChangeEvent::Kind::Put;
    std::size_t under = 0;
    for (const auto& [path, value] : stored) {
        if (path.isAncestorOrSame(node)) {
            // The writes of one request never overlap: this one is the only one that counts.
            e.data = below(value, path, node);
            return e;
        }
        if (!node.isAncestorOrSame(path)) continue;
        if (++under == 1) {
            e.path = relative(path, node);
            e.data = value;
            continue;
        }
        if (under == 2) {
            Value first = Value::object();
            first[e.path.substr(1)] = std::move(e.data);
            e.kind = ChangeEvent::Kind::Patch;
            e.path = "/";
            e.data = std::move(first);
        }
        e.data[relative(path, node).substr(1)] = value;
    }
    if (under == 0) return std::nullopt;
    return e;
}

}  // namespace

void EmbeddedDatabase::tell(const std::vector<std::pair<Path, Value>>& stored) {
    if (stored.empty()) return;
    std::vector<Listeners::Entry> entries;
    {
        std::lock_guard lock(m_listeners->mutex);
        entries = m_listeners->entries;
    }
    // Handlers run outside the lock: they may end subscriptions or listen again.
    for (const auto& entry : entries) {
        if (shutDown()) return;
        if (auto e = eventFor(entry.path, stored)) entry.gate->deliver(*e);
    }
}

std::unique_ptr<Subscription> EmbeddedDatabase::listen(const std::string& path,
                                                       ChangeHandler handler) {
    auto gate = std::make_shared<listening::Gate>(std::move(handler));
    std::weak_ptr<Listeners> weak = m_listeners;
    auto subscription = std::make_unique<listening::GateSubscription>(gate, [weak, gate] {
        auto listeners = weak.lock();
        if (!listeners) return;
        std::lock_guard lock(listeners->mutex);
        std::erase_if(listeners->entries, [&](const auto& e) { return e.gate == gate; });
    });
    // The value is read in the queue's order and the listener joins in the same step, so it
    // hears exactly the writes that come after the value it got.
    enqueue([this, path, gate](bool run) {
        if (!run || gate->ended()) return;
        const Path p = Path::parse(path);
        Status valid = validatePath(p);
        Result<Value> v = valid.ok() ? m_store->get(p) : Result<Value>(valid);
        ChangeEvent e;
        if (!v.ok()) {
            e.kind = ChangeEvent::Kind::Error;
            e.error = v.status();
            gate->deliver(e);
            return;
        }
        {
            std::lock_guard lock(m_listeners->mutex);
            if (gate->ended()) return;
            m_listeners->entries.push_back({p, gate});
        }
        e.data = std::move(v).value();
        if (!shutDown()) gate->deliver(e);
    });
    return subscription;
}

}  // namespace quorin
