// The tree store's checks of what callers give it, in front of its engine: every operation
// goes to the engine whole once its paths and query are known to be sound.

#include "store/treestore.h"

#include <utility>

#include "store/treeengine.h"

namespace quorin {

namespace {

Status checkQuery(const Query& q) {
    if ((q.limitToFirst && *q.limitToFirst < 0) || (q.limitToLast && *q.limitToLast < 0)) {
        return Status::InvalidArgument("limitToFirst and limitToLast must not be negative");
    }
    if (q.limitToFirst && q.limitToLast) {
        return Status::InvalidArgument("limitToFirst and limitToLast cannot both be given");
    }
    if (q.equalTo && (q.startAt || q.endAt)) {
        return Status::InvalidArgument("equalTo cannot be combined with startAt or endAt");
    }
    return Status::Ok();
}

Status checkQuery(const Path& path, const Query& q) {
    if (Status s = validatePath(path); !s.ok()) return s;
    return checkQuery(q);
}

}  // namespace

Result<std::unique_ptr<TreeStore>> TreeStore::open(const std::string& file, Options options) {
    auto engine = openSqliteTreeEngine(file, std::move(options));
    if (!engine.ok()) return engine.status();
    return std::make_unique<TreeStore>(std::move(engine).value());
}

Result<std::unique_ptr<TreeStore>> TreeStore::openPostgres(const std::string& url,
                                                          const std::string& password,
                                                          Options options) {
    auto engine = openPostgresTreeEngine(url, password, std::move(options));
    if (!engine.ok()) return engine.status();
    return std::make_unique<TreeStore>(std::move(engine).value());
}

TreeStore::TreeStore(std::unique_ptr<TreeEngine> engine) : m_engine(std::move(engine)) {}
TreeStore::~TreeStore() = default;

const std::string& TreeStore::location() const {
    return m_engine->location();
}

Result<Value> TreeStore::get(const Path& path) const {
    if (Status s = validatePath(path); !s.ok()) return s;
    return m_engine->get(path);
}

Result<std::optional<Value>> TreeStore::getBounded(const Path& path, std::int64_t maxLeaves,
                                                   std::int64_t maxBytes) const {
    if (Status s = validatePath(path); !s.ok()) return s;
    return m_engine->getBounded(path, maxLeaves, maxBytes);
}

Status TreeStore::scan(const Path& path, const LeafVisitor& visit) const {
    if (Status s = validatePath(path); !s.ok()) return s;
    return m_engine->scan(path, visit);
}

Status TreeStore::scanChildKeys(const Path& path,
                                const std::function<bool(std::string_view)>& visit) const {
    if (Status s = validatePath(path); !s.ok()) return s;
    return m_engine->scanChildKeys(path, visit);
}

Result<Value> TreeStore::query(const Path& path, const Query& q) const {
    if (Status s = checkQuery(path, q); !s.ok()) return s;
    return m_engine->query(path, q);
}

Result<std::optional<Value>> TreeStore::queryBounded(const Path& path, const Query& q,
                                                     std::int64_t maxLeaves,
                                                     std::int64_t maxBytes) const {
    if (Status s = checkQuery(path, q); !s.ok()) return s;
    return m_engine->queryBounded(path, q, maxLeaves, maxBytes);
}

Status TreeStore::scanQuery(const Path& path, const Query& q, const LeafVisitor& visit) const {
    if (Status s = checkQuery(path, q); !s.ok()) return s;
    return m_engine->scanQuery(path, q, visit);
}

Status TreeStore::update(const UpdateMap& updates, const Check& check) {
    std::vector<std::pair<Path, Value>> writes;
    writes.reserve(updates.size());
    for (const auto& [path, value] : updates) writes.emplace_back(Path::parse(path), value);
    return m_engine->write(std::move(writes), check, nullptr);
}

Status TreeStore::update(UpdateMap&& updates, const Check& check, const Quota* quota) {
    std::vector<std::pair<Path, Value>> writes;
    writes.reserve(updates.size());
    for (auto& [path, value] : updates) writes.emplace_back(Path::parse(path), std::move(value));
    updates.clear();
    return m_engine->write(std::move(writes), check, quota);
}

Status TreeStore::set(const Path& path, const Value& value, const Check& check) {
    return m_engine->write({{path, value}}, check, nullptr);
}

Status TreeStore::set(const Path& path, Value&& value, const Check& check, const Quota* quota) {
    std::vector<std::pair<Path, Value>> writes;
    writes.emplace_back(path, std::move(value));
    return m_engine->write(std::move(writes), check, quota);
}

Status TreeStore::remove(const Path& path, const Check& check) {
    return m_engine->write({{path, Value()}}, check, nullptr);
}

Result<std::int64_t> TreeStore::accountBytes(const std::string& account) {
    return m_engine->accountBytes(account);
}

Status TreeStore::writable() {
    return m_engine->writable();
}

TreeStore::Stats TreeStore::stats() const {
    return m_engine->stats();
}

}  // namespace quorin
