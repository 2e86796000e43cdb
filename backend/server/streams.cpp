#include "server/streams.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/jsonbody.h"
#include "server/storeview.h"
#include "server/treeapi.h"

namespace quorin {

namespace {

using Steady = std::chrono::steady_clock;

constexpr auto kCatchUpTick = std::chrono::milliseconds(5);
constexpr std::string_view kKeepAlive = "event: keep-alive\ndata: null\n\n";
constexpr std::string_view kCancel = "event: cancel\ndata: \"Permission denied\"\n\n";
constexpr std::string_view kRevoked =
    "event: auth_revoked\ndata: \"The auth token has expired or was revoked\"\n\n";

std::string eventText(std::string_view name, const std::string& path, const Value& data) {
    std::string e = "event: ";
    e += name;
    e += "\ndata: {\"path\":";
    e += dumpJson(Value(path));
    e += ",\"data\":";
    e += dumpJson(data);
    e += "}\n\n";
    return e;
}

// `path` below `base` as "/a/b" ("/" for `base` itself).
std::string relative(const Path& base, const Path& path) {
    // Base /a and path /a/b/c give "/b/c". `path` must be at or under `base`, because only depths
    // are compared here.
    std::string out;
    for (std::size_t i = base.depth(); i < path.depth(); ++i) out += "/" + path.keys()[i];
    return out.empty() ? "/" : out;
}

Path prefix(const Path& p, std::size_t depth) {
    // `depth` must not exceed p.depth(), or the range would run past the keys.
    return Path(std::vector<std::string>(p.keys().begin(), p.keys().begin() + depth));
}

// The part of `v` (the value at `at`) at `below`, a path under `at`; null where missing.
Value partOf(const Value& v, const Path& at, const Path& below) {
    // Walks by pointer, so that only the part found is copied. With {"b":{"c":1}} at /a, the path
    // /a/b/c gives 1.
    const Value* node = &v;
    for (std::size_t i = at.depth(); i < below.depth(); ++i) {
        if (!node->is_object()) return Value();
        auto it = node->find(below.keys()[i]);
        if (it == node->end()) return Value();
        node = &*it;
    }
    return *node;
}

Path commonAncestor(const std::vector<std::pair<Path, Value>>& writes) {
    // Needs at least one write. The first path's keys are cut to what the others share: /a/b/c and
    // /a/d leave /a.
    std::vector<std::string> keys = writes.front().first.keys();
    for (const auto& [p, v] : writes) {
        std::size_t n = 0;
        while (n < keys.size() && n < p.depth() && keys[n] == p.keys()[n]) ++n;
        keys.resize(n);
    }
    return Path(std::move(keys));
}

// Streams that read as the same account see the same events.
std::string authKey(const std::optional<RuleAuth>& a) {
    if (!a) return {};
    // The separator keeps uid "ab" with email "c" apart from "a" with "bc". deliver shares one
    // event among equal keys, so whatever the rules read of an account has to be part of the key.
    return a->uid + '\x1f' + a->email + '\x1f' + (a->emailVerified ? '1' : '0') +
           (a->maintainer ? '1' : '0');
}

bool sameAuth(const std::optional<RuleAuth>& a, const std::optional<RuleAuth>& b) {
    return authKey(a) == authKey(b) && a.has_value() == b.has_value();
}

// Whether `paths` holds `p` or one of its ancestors.
bool covered(const std::set<Path>& paths, const Path& p) {
    for (std::size_t d = 0; d <= p.depth(); ++d)
        if (paths.count(d == p.depth() ? p : prefix(p, d))) return true;
    return false;
}

// Whether every path of `older` is at or under one of `later`'s.
bool coveredBy(const std::vector<Path>& older, const std::vector<Path>& later) {
    if (older.empty()) return false;
    return std::all_of(older.begin(), older.end(), [&](const Path& o) {
        return std::any_of(later.begin(), later.end(),
                           [&](const Path& l) { return l.isAncestorOrSame(o); });
    });
}

// Drops the commits of a batch that a later one in it makes moot: every path a commit wrote
// is written again, at the same path or above, by a later commit. What a listener sees after
// the later one does not depend on the earlier, so one that is behind skips straight to it.
void dropOverwritten(std::deque<std::pair<std::uint64_t, CommittedWrite>>& batch) {
    if (batch.size() < 2) return;
    std::set<Path> later;
    std::vector<bool> drop(batch.size(), false);
    for (std::size_t i = batch.size(); i-- > 0;) {
        const auto& writes = batch[i].second.writes;
        drop[i] = !writes.empty() && std::all_of(writes.begin(), writes.end(), [&](const auto& w) {
            return covered(later, w.first);
        });
        if (!drop[i])
            for (const auto& [p, v] : writes) later.insert(p);
    }
    std::deque<std::pair<std::uint64_t, CommittedWrite>> kept;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (drop[i]) {
            for (auto& [p, v] : batch[i].second.writes) dismantle(v);
        } else {
            kept.push_back(std::move(batch[i]));
        }
    }
    batch.swap(kept);
}

// One event as sent, and the paths whose values it gives whole (none for a keep-alive or an
// end): a later event that gives each of them again makes it moot.
struct StreamEvent {
    std::string text;
    std::vector<Path> paths;
};
using EventPtr = std::shared_ptr<const StreamEvent>;

EventPtr control(std::string_view text) {
    return std::make_shared<const StreamEvent>(StreamEvent{std::string(text), {}});
}

}  // namespace

struct ChangeStreams::Impl {
    struct Stream {
        std::uint64_t id = 0;
        Path path;
        std::shared_ptr<HttpStream> out;
        std::string token;  // empty: none
        std::mutex mutex;   // guards auth, key and expiresAtMs, which a token check renews
        std::optional<RuleAuth> auth;
        std::string key;  // authKey(auth)
        std::int64_t expiresAtMs = 0;
        std::atomic<std::int64_t> lastSent{0};  // steady ms
        bool markedBehind = false;              // in Impl::behind; the dispatcher's
        std::uint64_t from = 0;                 // the first commit it is told of
        std::string account;                    // whose share of the streams it is
        // Until its first value has gone (it may be written out over a while), and while its
        // reader is behind, events wait here, and an end waits for them; guarded by sendMutex.
        std::mutex sendMutex;
        bool ready = false;
        bool ending = false;
        std::deque<EventPtr> pending;
        std::size_t pendingBytes = 0;

        std::optional<RuleAuth> currentAuth() {
            std::lock_guard lock(mutex);
            return auth;
        }
        std::string currentKey() {
            std::lock_guard lock(mutex);
            return key;
        }
        void sent() {
            lastSent.store(std::chrono::duration_cast<std::chrono::milliseconds>(
                               Steady::now().time_since_epoch())
                               .count(),
                           std::memory_order_relaxed);
        }
        // Sends an event, or keeps it while the stream is behind (its first value not gone yet,
        // or more than kBehind bytes given to the connection and not yet written): a kept
        // event that this one makes moot goes, and this one takes its place at the end. False
        // once ended; `behind` tells whether it was kept.
        bool send(const EventPtr& e, bool* behind = nullptr) {
            std::lock_guard lock(sendMutex);
            if (ready && pending.empty() && out->unsent() <= kBehind) return out->send(e->text);
            if (ending || out->ended()) return false;
            if (behind) *behind = true;
            keep(e);
            if (pendingBytes > kHeldMost) {
                // As far behind as a reader that does not read: cut off.
                dropPending();
                ending = true;
                out->fail();
                return false;
            }
            return true;
        }
        // Sends what was kept once the connection has taken what it had; true when nothing
        // is kept any more.
        bool catchUp() {
            std::lock_guard lock(sendMutex);
            if (!ready || ending) return pending.empty();
            if (pending.empty()) return true;
            if (out->unsent() > kBehind) return false;
            sendPending();
            return true;
        }
        // Sends `last` and ends the stream.
        void finish(std::string_view last) {
            std::lock_guard lock(sendMutex);
            if (!ready) {
                if (!ending) keep(control(last));
                ending = true;
                return;
            }
            sendPending();
            out->send(last);
            out->end();
        }
        // The first value has gone (`whole`) or failed: what waited follows it, or the stream
        // ends.
        void firstSent(bool whole) {
            std::lock_guard lock(sendMutex);
            ready = true;
            if (!whole) {
                dropPending();
                out->fail();
                return;
            }
            sendPending();
            if (ending) out->end();
        }
        // Sends `e` unless events wait or the connection has much to send (which do as
        // well as a keep-alive).
        bool sendIfIdle(std::string_view e) {
            std::lock_guard lock(sendMutex);
            return ready && pending.empty() && out->unsent() <= kBehind && out->send(e);
        }
        // Guarded by sendMutex.
        void keep(const EventPtr& e) {
            if (!e->paths.empty()) {
                for (auto it = pending.begin(); it != pending.end();) {
                    if (coveredBy((*it)->paths, e->paths)) {
                        pendingBytes -= (*it)->text.size();
                        it = pending.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            pending.push_back(e);
            pendingBytes += e->text.size();
        }
        void sendPending() {
            if (pending.empty()) return;
            std::string all;
            all.reserve(pendingBytes);
            for (const auto& e : pending) all += e->text;
            dropPending();
            out->send(all);
        }
        void dropPending() {
            std::deque<EventPtr>().swap(pending);
            pendingBytes = 0;
        }
        static constexpr std::size_t kHeldMost = 1u << 20;
        static constexpr std::size_t kBehind = 16u << 10;
    };
    using StreamPtr = std::shared_ptr<Stream>;

    // Held by reference: the store, the rules and the tree must outlive this object and its
    // threads.
    const TreeStore& store;
    const Rules& rules;
    TreeApi& tree;
    Options options;

    mutable std::mutex mutex;  // guards what follows, up to the threads
    std::map<Path, std::vector<StreamPtr>> byPath;
    std::unordered_map<std::string, std::deque<StreamPtr>> byAccount;  // oldest first
    std::size_t streamCount = 0;
    std::uint64_t nextId = 0;
    std::atomic<bool> any{false};  // a stream is open: commits are worth queueing
    // Commits queued, numbered in their order.
    std::deque<std::pair<std::uint64_t, CommittedWrite>> commits;
    std::uint64_t lastCommit = 0;
    bool stopping = false;
    bool tokensSoon = false;
    std::condition_variable commitsCv;  // on mutex
    std::condition_variable timerCv;    // on mutex

    std::thread dispatcher;
    std::thread timer;
    const EventPtr cancel = control(kCancel);
    // Streams holding events back for a reader that is behind; the dispatcher's alone.
    std::vector<StreamPtr> behind;

    Impl(const TreeStore& s, const Rules& r, TreeApi& t, Options o)
        : store(s), rules(r), tree(t), options(std::move(o)) {
        // Wall-clock time, since it is compared with token expiry times. Keep-alives are measured
        // on the steady clock, which a change of the system time does not move.
        if (!options.clock) {
            options.clock = [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            };
        }
    }

    void add(const StreamPtr& s) {
        StreamPtr shed;
        {
            std::lock_guard lock(mutex);
            // Past a bound, the oldest stream of the account, or of the one that holds most,
            // makes room.
            auto& mine = byAccount[s->account];
            if (options.perAccount > 0 && mine.size() >= options.perAccount) {
                shed = mine.front();
            } else if (options.total > 0 && streamCount >= options.total) {
                const std::deque<StreamPtr>* heaviest = &mine;
                for (const auto& [account, streams] : byAccount)
                    if (streams.size() > heaviest->size()) heaviest = &streams;
                if (!heaviest->empty()) shed = heaviest->front();
            }
            if (shed) removeLocked(shed);
            byPath[s->path].push_back(s);
            byAccount[s->account].push_back(s);
            ++streamCount;
            // Commits queued before this one were there before its first value is read.
            s->from = lastCommit + 1;
            any.store(true);
        }
        if (shed) shed->out->end();
    }
    void remove(const StreamPtr& s) {
        std::lock_guard lock(mutex);
        removeLocked(s);
    }
    void removeLocked(const StreamPtr& s) {
        auto it = byPath.find(s->path);
        if (it == byPath.end()) return;
        auto& v = it->second;
        auto pos = std::find(v.begin(), v.end(), s);
        if (pos == v.end()) return;
        v.erase(pos);
        --streamCount;
        if (v.empty()) byPath.erase(it);
        if (auto a = byAccount.find(s->account); a != byAccount.end()) {
            auto& d = a->second;
            d.erase(std::remove(d.begin(), d.end(), s), d.end());
            if (d.empty()) byAccount.erase(a);
        }
        any.store(streamCount > 0);
    }

    void dispatchLoop();
    void deliverQueued();
    void catchUp();
    void timerLoop();
    void deliver(std::uint64_t number, const CommittedWrite& w);
    // The event for streams at `at` reading as `auth`: null when the write shows them
    // nothing, `cancel` when they may no longer read.
    EventPtr eventFor(const Path& at, const std::optional<RuleAuth>& auth,
                         const CommittedWrite& w, const TreeView& view, std::int64_t now) const;
    // A value written at `abs` as the reader may see it; false when it is hidden whole.
    bool visible(const Path& abs, Value& v, const std::optional<RuleAuth>& auth,
                 const TreeView& view, std::int64_t now, const Path& streamPath) const {
        if (abs != streamPath && !rules.checkRead(abs, auth, view, now).ok()) return false;
        if (rules.hidesAnything()) rules.filterHidden(abs, v, auth, view, now);
        return true;
    }
    void checkAll(bool tokens);
    // For failures (out of memory, most often), which must not end the thread that meets
    // them: a second failure in the log line or in ending the streams is dropped.
    void logFailure(const char* what) const noexcept {
        try {
            if (options.errorLog) options.errorLog(std::string("streams: ") + what);
        } catch (...) {
        }
    }
    void endAll() noexcept {
        try {
            std::lock_guard lock(mutex);
            for (auto& [p, v] : byPath)
                for (auto& s : v) s->out->end();
        } catch (...) {
        }
    }
};

EventPtr ChangeStreams::Impl::eventFor(const Path& at, const std::optional<RuleAuth>& auth,
                                       const CommittedWrite& w, const TreeView& view,
                                       std::int64_t now) const {
    if (!rules.checkRead(at, auth, view, now).ok()) return cancel;
    auto put = [](const Path& p, std::string text) {
        return std::make_shared<const StreamEvent>(StreamEvent{std::move(text), {p}});
    };
    const auto& writes = w.writes;
    // A write at or above the stream's path decides its whole value.
    for (const auto& [p, v] : writes) {
        if (p.isAncestorOrSame(at) && p != at) {
            Value part = partOf(v, p, at);
            if (!visible(at, part, auth, view, now, at)) return nullptr;
            return put(at, eventText("put", "/", part));
        }
    }
    if (writes.size() == 1) {
        const auto& [p, v] = writes.front();
        Value copy = v;
        if (!visible(p, copy, auth, view, now, at)) return nullptr;
        return put(p, eventText("put", relative(at, p), copy));
    }
    // A multi-path update: the paths under the stream, relative to their deepest common
    // node at or under it.
    Path base = commonAncestor(writes);
    if (!at.isAncestorOrSame(base)) base = at;
    Value data = Value::object();
    std::vector<Path> paths;
    for (const auto& entry : writes) {
        const auto& [p, v] = entry;
        if (!at.isAncestorOrSame(p)) continue;
        Value copy = v;
        if (!visible(p, copy, auth, view, now, at)) continue;
        std::string key = relative(base, p).substr(1);
        data[key] = std::move(copy);
        paths.push_back(p);
    }
    if (paths.empty()) return nullptr;
    if (paths.size() == 1) {
        std::string key = relative(base, paths.front()).substr(1);
        return put(paths.front(), eventText("put", relative(at, paths.front()), data[key]));
    }
    return std::make_shared<const StreamEvent>(
        StreamEvent{eventText("patch", relative(at, base), data), std::move(paths)});
}

void ChangeStreams::Impl::deliver(std::uint64_t number, const CommittedWrite& w) {
    if (w.writes.empty()) return;
    // The streams concerned: at a written path, above one or below one.
    std::vector<std::pair<Path, std::vector<StreamPtr>>> concerned;
    {
        std::lock_guard lock(mutex);
        if (byPath.empty()) return;
        std::set<Path> seen;
        for (const auto& [p, v] : w.writes) {
            for (std::size_t d = 0; d <= p.depth(); ++d) {
                Path at = d == p.depth() ? p : prefix(p, d);
                auto it = byPath.find(at);
                if (it != byPath.end() && seen.insert(at).second)
                    concerned.emplace_back(at, it->second);
            }
            for (auto it = byPath.upper_bound(p);
                 it != byPath.end() && p.isAncestorOrSame(it->first); ++it) {
                if (seen.insert(it->first).second) concerned.emplace_back(it->first, it->second);
            }
        }
    }
    if (concerned.empty()) return;
    StoreView view(store);
    const std::int64_t now = options.clock();
    // The loops are woken once per batch of streams rather than once per stream: a wake-up
    // costs more than judging and queueing an event, but the first listeners should not wait
    // for the last, so a batch ends every millisecond.
    HttpStreamBatch batch;
    std::size_t sends = 0;
    auto batchStart = Steady::now();
    for (auto& [at, streams] : concerned) {
        // One event per account that reads here.
        std::unordered_map<std::string, EventPtr> events;
        for (const StreamPtr& s : streams) {
            if (s->from > number || s->out->ended()) continue;
            const std::string key = s->currentKey();
            auto it = events.find(key);
            if (it == events.end())
                it = events.emplace(key, eventFor(at, s->currentAuth(), w, view, now)).first;
            const EventPtr& e = it->second;
            if (!e) continue;
            if (e == cancel) {
                s->finish(kCancel);
            } else {
                bool kept = false;
                if (s->send(e, &kept)) s->sent();
                if (kept && !s->markedBehind) {
                    s->markedBehind = true;
                    behind.push_back(s);
                }
            }
            if (++sends % 32 == 0 && Steady::now() - batchStart >= std::chrono::milliseconds(1)) {
                batch.flush();
                batchStart = Steady::now();
            }
        }
    }
}

// Sends what streams kept while behind, to those whose connections have taken what they had.
void ChangeStreams::Impl::catchUp() {
    if (behind.empty()) return;
    HttpStreamBatch batch;
    std::erase_if(behind, [](const StreamPtr& s) {
        if (!s->catchUp() && !s->out->ended()) return false;
        s->markedBehind = false;
        return true;
    });
}

void ChangeStreams::Impl::dispatchLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
        // A reader that is behind is looked at again every few milliseconds.
        if (behind.empty()) {
            commitsCv.wait(lock, [&] { return stopping || !commits.empty(); });
        } else {
            commitsCv.wait_for(lock, kCatchUpTick, [&] { return stopping || !commits.empty(); });
        }
        if (stopping) return;
        lock.unlock();
        try {
            catchUp();
            deliverQueued();
        } catch (const std::exception& e) {
            // Out of memory even for taking the queue: its streams cannot follow, and end.
            logFailure(e.what());
            endAll();
            std::lock_guard again(mutex);
            for (auto& [number, w] : commits)
                for (auto& [p, v] : w.writes) dismantle(v);
            commits.clear();
        }
        lock.lock();
    }
}

void ChangeStreams::Impl::deliverQueued() {
    std::deque<std::pair<std::uint64_t, CommittedWrite>> batch;
    {
        std::lock_guard lock(mutex);
        batch.swap(commits);
    }
    dropOverwritten(batch);
    for (const auto& [number, w] : batch) {
        try {
            deliver(number, w);
        } catch (const std::exception& e) {
            // Out of memory for one event: the streams it concerned miss it and end, so
            // that none goes on with a wrong value.
            logFailure(e.what());
            endAll();
        }
    }
    // The values go here, not under the lock, and without allocating (a large value's own
    // destructor allocates, which fails when memory is short).
    for (auto& [number, w] : batch)
        for (auto& [p, v] : w.writes) dismantle(v);
}

void ChangeStreams::Impl::checkAll(bool tokens) {
    std::vector<StreamPtr> all;
    {
        std::lock_guard lock(mutex);
        if (streamCount == 0) return;
        all.reserve(streamCount);
        for (auto& [p, v] : byPath) all.insert(all.end(), v.begin(), v.end());
    }
    const std::int64_t now = options.clock();
    const std::int64_t steadyNow =
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch())
            .count();
    // Each token is checked once however many streams it holds.
    std::unordered_map<std::string, Result<StreamAuth>> verified;
    StoreView view(store);
    HttpStreamBatch batch;
    for (const StreamPtr& s : all) {
        if (s->out->ended()) {
            remove(s);
            continue;
        }
        std::int64_t expires = 0;
        {
            std::lock_guard lock(s->mutex);
            expires = s->expiresAtMs;
        }
        if (!s->token.empty() && expires > 0 && now >= expires) {
            s->finish(kRevoked);
            remove(s);
            continue;
        }
        if (tokens) {
            if (!s->token.empty() && options.verify) {
                auto it = verified.find(s->token);
                if (it == verified.end())
                    it = verified.emplace(s->token, options.verify(s->token)).first;
                const auto& r = it->second;
                if (!r.ok() && r.status().code() == Status::Code::Unauthenticated) {
                    s->finish(kRevoked);
                    remove(s);
                    continue;
                }
                if (r.ok()) {
                    std::lock_guard lock(s->mutex);
                    if (!sameAuth(s->auth, r->auth)) {
                        s->auth = r->auth;
                        s->key = authKey(s->auth);
                    }
                    s->expiresAtMs = r->expiresAtMs;
                } else if (options.errorLog) {
                    options.errorLog("streams: token check: " + r.status().message());
                }
            }
            if (!rules.checkRead(s->path, s->currentAuth(), view, now).ok()) {
                s->finish(kCancel);
                remove(s);
                continue;
            }
        }
        if (steadyNow - s->lastSent.load(std::memory_order_relaxed) >= options.keepAlive.count()) {
            if (s->sendIfIdle(kKeepAlive)) s->sent();
        }
    }
}

void ChangeStreams::Impl::timerLoop() {
    const auto tick = std::min<std::chrono::milliseconds>(
        {std::chrono::milliseconds(1000), options.keepAlive, options.tokenCheck});
    auto nextTokens = Steady::now() + options.tokenCheck;
    std::unique_lock lock(mutex);
    for (;;) {
        timerCv.wait_for(lock, tick, [&] { return stopping || tokensSoon; });
        if (stopping) return;
        const bool soon = tokensSoon;
        tokensSoon = false;
        lock.unlock();
        const bool tokens = soon || Steady::now() >= nextTokens;
        if (tokens) nextTokens = Steady::now() + options.tokenCheck;
        try {
            checkAll(tokens);
        } catch (const std::exception& e) {
            logFailure(e.what());
        }
        lock.lock();
    }
}

ChangeStreams::ChangeStreams(const TreeStore& store, const Rules& rules, TreeApi& tree,
                             Options options)
    : m_impl(std::make_unique<Impl>(store, rules, tree, std::move(options))) {
    // Started once Impl is complete. The threads use a plain pointer to it, which holds because
    // the destructor joins them before m_impl is released.
    m_impl->dispatcher = std::thread([impl = m_impl.get()] { impl->dispatchLoop(); });
    m_impl->timer = std::thread([impl = m_impl.get()] { impl->timerLoop(); });
}

ChangeStreams::~ChangeStreams() {
    {
        std::lock_guard lock(m_impl->mutex);
        // Set under the mutex, or a thread that has just tested the flag and is about to sleep
        // could miss the wake-up.
        m_impl->stopping = true;
    }
    m_impl->commitsCv.notify_all();
    m_impl->timerCv.notify_all();
    m_impl->dispatcher.join();
    m_impl->timer.join();
    // Both threads are joined, so they no longer touch the map while it is walked without the
    // lock.
    for (auto& [p, v] : m_impl->byPath)
        for (auto& s : v) s->out->end();
}

bool ChangeStreams::wanted(const HttpRequest& req) {
    if (req.method != "GET") return false;
    const std::string* accept = req.header("Accept");
    return accept && accept->find("text/event-stream") != std::string::npos;
}

ApiAnswer ChangeStreams::open(const HttpRequest& req, const std::optional<StreamAuth>& auth,
                              const std::string& token) {
    auto path = treePathOf(req.path);
    if (!path.ok()) return errorAnswer(path.status());
    if (Status s = validatePath(path.value()); !s.ok()) return errorAnswer(s);
    for (const char* name : {"orderBy", "limitToFirst", "limitToLast", "startAt", "endAt",
                             "equalTo", "shallow", "print"}) {
        if (req.params.count(name)) {
            return ApiAnswer::error(400, std::string(name) + " cannot be used on a stream");
        }
    }
    if (!req.answerStream) return ApiAnswer::error(500, "Internal server error");

    auto s = std::make_shared<Impl::Stream>();
    s->path = path.value();
    s->token = token;
    if (auth) {
        s->auth = auth->auth;
        s->expiresAtMs = auth->expiresAtMs;
    }
    s->key = authKey(s->auth);
    s->account = auth ? "uid " + auth->auth.uid : "address " + req.remote;
    s->out = req.answerStream();
    s->sent();
    // Known to the commits before the first value is read, so that none falls between.
    m_impl->add(s);
    // A first value too large to read whole is written out as a large read is; the stream
    // goes on once it has gone.
    TreeCall read{"GET", req.path, {}, {}, s->auth};
    read.client = req.remote;
    bool streamed = false;
    read.answerStream = [&streamed, out = s->out] {
        streamed = true;
        return out;
    };
    read.streamBefore = "event: put\ndata: {\"path\":\"/\",\"data\":";
    read.streamAfter = "}\n\n";
    read.streamed = [weak = std::weak_ptr<Impl::Stream>(s)](bool whole) {
        if (auto stream = weak.lock()) stream->firstSent(whole);
    };
    ApiAnswer first = m_impl->tree.handle(read);
    if (first.status != 200) {
        m_impl->remove(s);
        return first;
    }
    ApiAnswer a;
    a.status = 200;
    a.contentType = "text/event-stream";
    a.headers.emplace_back("Cache-Control", "no-cache");
    // A reverse proxy (nginx) would otherwise hold the events back to fill its buffer.
    a.headers.emplace_back("X-Accel-Buffering", "no");
    if (streamed) return a;
    a.body.reserve(first.body.size() + 48);
    a.body = read.streamBefore;
    a.body += first.body;
    a.body += read.streamAfter;
    s->firstSent(true);  // what came meanwhile follows the head
    return a;
}

void ChangeStreams::committed(CommittedWrite&& write) {
    if (!m_impl->any.load()) return;
    try {
        {
            std::lock_guard lock(m_impl->mutex);
            m_impl->commits.emplace_back(++m_impl->lastCommit, std::move(write));
        }
        m_impl->commitsCv.notify_one();
    } catch (const std::bad_alloc&) {
        // The write is committed whatever happens here; its streams cannot follow it.
        m_impl->endAll();
    }
}

// Leaves the check to the timer thread and returns at once. Several calls before that thread wakes
// end in a single pass.
void ChangeStreams::checkTokensSoon() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->tokensSoon = true;
    }
    m_impl->timerCv.notify_one();
}

// A stream that has ended still counts until it is removed.
std::size_t ChangeStreams::count() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->streamCount;
}

}  // namespace quorin
