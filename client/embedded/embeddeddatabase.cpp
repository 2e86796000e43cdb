// The Database over the in-process tree store, on one worker thread.

#include "client/embedded/embeddeddatabase.h"

#include <sys/stat.h>

#include <filesystem>

#include "tree/path.h"

namespace quorin {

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
    : m_store(std::move(store)), m_worker([this] { work(); }) {}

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
        done(m_store->update(updates));
    });
}

void EmbeddedDatabase::set(const std::string& path, const Value& value, Done done) {
    enqueue([this, path, value, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        done(m_store->set(Path::parse(path), value));
    });
}

void EmbeddedDatabase::remove(const std::string& path, Done done) {
    enqueue([this, path, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        done(m_store->remove(Path::parse(path)));
    });
}

void EmbeddedDatabase::push(const std::string& path, const Value& value, KeyDone done) {
    // The key is taken now, so pushes get keys in the order they were made.
    std::string key = pushKey(path);
    enqueue([this, path, key = std::move(key), value, done = std::move(done)](bool run) {
        if (!run) return done(cancelled());
        Status s = m_store->set(Path::parse(path).child(key), value);
        if (!s.ok()) return done(s);
        done(key);
    });
}

std::string EmbeddedDatabase::pushKey(const std::string&) {
    return m_pushIds.next();
}

}  // namespace quorin
