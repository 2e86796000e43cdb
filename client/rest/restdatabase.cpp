#include "client/rest/restdatabase.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <set>

#include "client/rest/reststreams_internal.h"
#include "tree/path.h"

namespace quorin {

Status restDatabaseError(int httpStatus, const std::string& body) {
    std::string text;
    Value v = Value::parse(body, nullptr, false);
    if (v.is_object() && v.contains("error") && v["error"].is_string()) {
        text = v["error"].get<std::string>();
    } else if (v.is_object() && v.contains("error") && v["error"].is_object() &&
               v["error"].contains("message")) {
        text = textForm(v["error"]["message"]);
    } else {
        text = body.empty() ? "HTTP " + std::to_string(httpStatus) : body.substr(0, 200);
    }
    switch (httpStatus) {
        case 400:
        case 413:
            return Status::InvalidArgument(text);
        case 401:
        case 403:
            if (text == "Permission denied") return Status::PermissionDenied();
            return Status::Unauthenticated(text);
        case 404:
            return Status::NotFound(text);
        case 412:
            return Status::FailedPrecondition(text);
        case 429:  // an allowance of the account (score gains, job posts) is used up for now
        case 503:
            return Status::Unavailable(text);
        default:
            return Status::Internal(text);
    }
}

// Encodes each key on its own so that the slashes between keys stay separators: rooms/a becomes
// /rooms/a.json. The root has no keys and becomes /.json.
std::string restJsonPath(const std::string& path) {
    Path p = Path::parse(path);
    std::string out;
    for (const auto& k : p.keys()) out += "/" + percentEncode(k);
    return out.empty() ? "/.json" : out + ".json";
}

// One request and what to do with its answer; shared between the worker and a cancel.
struct RestDatabase::Call {
    RestRequest request;
    std::function<void(Result<RestReply>)> done;
};

namespace {

std::string bearer(const std::string& token) {
    return "Bearer " + token;
}

// Without a token source or a signed-in user the request goes out with no Authorization header. If
// the token cannot be obtained, that error is returned and nothing is sent.
Result<RestReply> exchangeWithToken(RestTransport::Channel& ch, TokenSource* tokens,
                                    RestRequest request) {
    std::optional<std::string> token;
    if (tokens) {
        auto t = tokens->idToken(false);
        if (!t.ok()) return t.status();
        token = t.value();
    }
    // Appended last, since the retry below replaces the token through headers.back().
    if (token) request.headers.emplace_back("Authorization", bearer(*token));
    auto reply = ch.exchange(request);
    // A token the server no longer takes (expired early, or the server restarted with
    // another secret): refresh it once and try again.
    if (reply.ok() && reply->status == 401 && token && tokens &&
        restDatabaseError(401, reply->body).code() == Status::Code::Unauthenticated) {
        // Forced, because an unforced call could return the very token just refused. If no new
        // token comes, the original 401 reply is returned; there is at most one retry.
        auto t = tokens->idToken(true);
        if (t.ok() && t.value()) {
            request.headers.back().second = bearer(*t.value());
            reply = ch.exchange(request);
        }
    }
    return reply;
}

// Accepts any JSON value, including null and bare numbers, because a node can hold either. Only
// text that does not parse is an error.
Result<Value> parseBody(const RestReply& r) {
    Value v = Value::parse(r.body, nullptr, false);
    if (v.is_discarded()) return Status::Internal("the server answered with malformed JSON");
    return v;
}

// The key given to the Snapshot: "a" for rooms/a, and empty for the root, which has no last key.
std::string lastKey(const std::string& path) {
    Path p = Path::parse(path);
    return p.isRoot() ? std::string() : p.back();
}

// Names and bounds are written as JSON, so strings keep their quotes and the text "5" stays
// distinct from the number 5. Key order with a limit of 2 gives, before encoding,
// ?orderBy="$key"&limitToFirst=2. With nothing set the result is empty.
std::string queryString(const Query& q) {
    std::vector<std::pair<std::string, std::string>> params;
    switch (q.order) {
        case Query::Order::Child:
            params.emplace_back("orderBy", Value(q.child).dump());
            break;
        case Query::Order::Key:
            params.emplace_back("orderBy", Value("$key").dump());
            break;
        case Query::Order::Value:
            params.emplace_back("orderBy", Value("$value").dump());
            break;
        case Query::Order::None:
            break;
    }
    if (q.limitToFirst) params.emplace_back("limitToFirst", std::to_string(*q.limitToFirst));
    if (q.limitToLast) params.emplace_back("limitToLast", std::to_string(*q.limitToLast));
    if (q.startAt) params.emplace_back("startAt", q.startAt->dump());
    if (q.endAt) params.emplace_back("endAt", q.endAt->dump());
    if (q.equalTo) params.emplace_back("equalTo", q.equalTo->dump());
    if (q.shallow) params.emplace_back("shallow", "true");
    std::string s;
    for (const auto& [k, v] : params) s += (s.empty() ? "?" : "&") + k + "=" + percentEncode(v);
    return s;
}

}  // namespace

// A request in flight: the keys of the paths it reads or writes, and whether it has completed.
struct Ticket {
    std::vector<std::vector<std::string>> paths;
    bool writes = false;
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;  // guarded by mutex

    void finish() {
        {
            std::lock_guard lock(mutex);
            // Set under the mutex so that a waiter cannot test the flag, miss this change and then
            // sleep through the notification.
            done = true;
        }
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wakeups and a request that finished before the wait began,
        // which returns at once.
        cv.wait(lock, [this] { return done; });
    }
};

class RestDatabase::Ordering {
public:
    // What a request must wait for, taken when it is issued: every write in flight that
    // touches one of its paths, and for a write also every read in flight there, so that a
    // read never sees a write issued after it.
    struct Turn {
        std::vector<std::shared_ptr<Ticket>> before;
        std::shared_ptr<Ticket> own;
    };
    // Takes the request's turn and queues it with `queue` under one lock, so that requests
    // queue in the order of their turns: everything a request waits for is queued ahead of
    // it, hence on a worker or done by the time a worker waits with it. (Queued in another
    // order, a request could hold the last worker waiting for one queued behind it.)
    template <typename Queue>
    void issue(const std::vector<std::string>& reads, const std::vector<std::string>& writes,
               Queue queue) {
        std::lock_guard lock(m_issueMutex);
        queue(std::make_shared<Turn>(take(reads, writes)));
    }

private:
    // With a read of /a/b in flight, a write to /a waits for it, a write to /c does not, and
    // another read of /a/b does not either.
    Turn take(const std::vector<std::string>& reads, const std::vector<std::string>& writes) {
        Turn turn;
        std::vector<std::vector<std::string>> touched;
        for (const auto& p : reads) touched.push_back(keysOf(p));
        for (const auto& p : writes) touched.push_back(keysOf(p));
        // Held from the scan to the push_back, so of two simultaneous callers one sees the other's
        // ticket. Ticket mutexes are taken inside this one; finish() takes only its own, which
        // keeps the lock order free of cycles.
        std::lock_guard lock(m_mutex);
        for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
            const std::shared_ptr<Ticket>& w = *it;
            bool finished;
            {
                std::lock_guard wl(w->mutex);
                finished = w->done;
            }
            // Finished tickets are removed here and not by the worker, so the list shrinks at the
            // next take().
            if (finished) {
                it = m_inFlight.erase(it);
                continue;
            }
            if ((w->writes || !writes.empty()) && overlaps(w->paths, touched))
                turn.before.push_back(w);
            ++it;
        }
        turn.own = std::make_shared<Ticket>();
        turn.own->paths = std::move(touched);
        turn.own->writes = !writes.empty();
        m_inFlight.push_back(turn.own);
        return turn;
    }

    static std::vector<std::string> keysOf(const std::string& path) {
        return Path::parse(path).keys();
    }
    // One is an ancestor of the other, or both are the same node.
    static bool related(const std::vector<std::string>& a, const std::vector<std::string>& b) {
        // Only the shared length is compared. The root has no keys, so n is 0 and it is related to
        // every path; /a/b and /a/c differ at index 1 and are unrelated.
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    static bool overlaps(const std::vector<std::vector<std::string>>& a,
                         const std::vector<std::vector<std::string>>& b) {
        for (const auto& x : a)
            for (const auto& y : b)
                if (related(x, y)) return true;
        return false;
    }

    std::mutex m_issueMutex;  // held from a turn's taking until its request is queued
    std::mutex m_mutex;
    std::list<std::shared_ptr<Ticket>> m_inFlight;  // guarded by m_mutex
};

RestDatabase::RestDatabase(RestOptions options, std::shared_ptr<TokenSource> tokens)
    : m_tokens(std::move(tokens)),
      m_ordering(std::make_shared<Ordering>()),
      m_transport(options),
      m_streams(std::make_unique<RestStreams>(std::move(options), m_tokens)) {}

RestDatabase::~RestDatabase() {
    shutdown();
}

void RestDatabase::shutdown() {
    m_streams->shutdown();
    m_transport.shutdown();
}

std::unique_ptr<Subscription> RestDatabase::listen(const std::string& path, ChangeHandler handler) {
    return m_streams->listen(path, std::move(handler));
}

std::size_t RestDatabase::openStreams() const {
    return m_streams->streamCount();
}

void RestDatabase::start(std::shared_ptr<Call> call, std::vector<std::string> reads,
                         std::vector<std::string> writes) {
    // The work holds the token source and the call, never `this`: a completion may outlive
    // the RestDatabase that issued it. The transport hands out work in the order it was
    // posted, and requests are posted in the order of their turns, so every request waited
    // for is already on a worker or done: the wait ends.
    auto tokens = m_tokens;
    m_ordering->issue(reads, writes, [&](std::shared_ptr<Ordering::Turn> turn) {
        m_transport.post(
            [call, tokens, turn](RestTransport::Channel& ch) {
                for (const auto& w : turn->before) w->wait();
                Result<RestReply> reply = exchangeWithToken(ch, tokens.get(), call->request);
                turn->own->finish();
                call->done(std::move(reply));
            },
            [call, turn] {
                turn->own->finish();
                call->done(Status::Cancelled());
            });
    });
}

void RestDatabase::get(const std::string& path, SnapshotDone done) {
    auto call = std::make_shared<Call>();
    call->request = {"GET", restJsonPath(path), "", "application/json", {}};
    // The key is worked out now and captured, so the handler needs neither the path nor this
    // object when the answer comes.
    call->done = [key = lastKey(path), done = std::move(done)](Result<RestReply> r) {
        if (!r.ok()) return done(r.status());
        if (r->status != 200) return done(restDatabaseError(r->status, r->body));
        auto v = parseBody(*r);
        if (!v.ok()) return done(v.status());
        done(Snapshot(key, std::move(v).value()));
    };
    // Registered as a read only, so it waits for earlier writes at, above or below the path but
    // not for other reads.
    start(std::move(call), {path}, {});
}

void RestDatabase::query(const std::string& path, const Query& query, SnapshotDone done) {
    auto call = std::make_shared<Call>();
    call->request = {"GET", restJsonPath(path) + queryString(query), "", "application/json", {}};
    call->done = [key = lastKey(path), query, done = std::move(done)](Result<RestReply> r) {
        if (!r.ok()) return done(r.status());
        if (r->status != 200) return done(restDatabaseError(r->status, r->body));
        auto v = parseBody(*r);
        if (!v.ok()) return done(v.status());
        // A JSON object does not promise an order of its members, so for an ordered query the
        // Snapshot is given the query along with the value.
        if (query.order == Query::Order::None) return done(Snapshot(key, std::move(v).value()));
        done(Snapshot(key, std::move(v).value(), query));
    };
    start(std::move(call), {path}, {});
}

namespace {

// For writes sent with print=silent: 204 counts as success beside 200, and the body of a
// successful answer is not parsed.
std::function<void(Result<RestReply>)> statusDone(Database::Done done) {
    return [done = std::move(done)](Result<RestReply> r) {
        if (!r.ok()) return done(r.status());
        if (r->status != 200 && r->status != 204)
            return done(restDatabaseError(r->status, r->body));
        done(Status::Ok());
    };
}

}  // namespace

void RestDatabase::update(const UpdateMap& updates, Done done) {
    // The body is a JSON object, which holds a path once: two spellings of one path are
    // refused here, as the server refuses any other overlap.
    Value body = Value::object();
    std::set<std::string> seen;
    std::vector<std::string> written;
    for (const auto& [path, value] : updates) {
        Path p = Path::parse(path);
        // Drops the leading slash so that spellings meet: /a/b and a/b both become "a/b", and the
        // second insert into seen fails. The root would be left empty and is written as "/".
        std::string key = p.isRoot() ? "/" : p.toString().substr(1);
        if (!seen.insert(key).second) {
            auto status = Status::InvalidArgument("the update names " + p.toString() + " twice");
            // The refusal is posted rather than called here, so the completion does not run inside
            // update(), just as with a real request. Nothing has been sent at this point, so no
            // part of the update is applied.
            m_transport.post([done, status](RestTransport::Channel&) { done(status); },
                             [done] { done(Status::Cancelled()); });
            return;
        }
        body[key] = value;
        written.push_back(path);
    }
    auto call = std::make_shared<Call>();
    // All paths travel in one PATCH at the root instead of one request each.
    call->request = {"PATCH", "/.json?print=silent", body.dump(), "application/json", {}};
    call->done = statusDone(std::move(done));
    // Every path is registered as written, so a later read or write that overlaps just one of them
    // waits for the whole update.
    start(std::move(call), {}, std::move(written));
}

void RestDatabase::set(const std::string& path, const Value& value, Done done) {
    auto call = std::make_shared<Call>();
    call->request = {
        "PUT", restJsonPath(path) + "?print=silent", value.dump(), "application/json", {}};
    call->done = statusDone(std::move(done));
    start(std::move(call), {}, {path});
}

void RestDatabase::remove(const std::string& path, Done done) {
    auto call = std::make_shared<Call>();
    call->request = {"DELETE", restJsonPath(path) + "?print=silent", "", "application/json", {}};
    call->done = statusDone(std::move(done));
    start(std::move(call), {}, {path});
}

// Sent without print=silent, because the key chosen by the server comes back in the body, as in
// {"name":"k1"}, and is what the completion receives.
void RestDatabase::push(const std::string& path, const Value& value, KeyDone done) {
    auto call = std::make_shared<Call>();
    call->request = {"POST", restJsonPath(path), value.dump(), "application/json", {}};
    call->done = [done = std::move(done)](Result<RestReply> r) {
        if (!r.ok()) return done(r.status());
        if (r->status != 200) return done(restDatabaseError(r->status, r->body));
        auto v = parseBody(*r);
        if (!v.ok()) return done(v.status());
        if (!v->is_object() || !v->contains("name") || !(*v)["name"].is_string()) {
            return done(Status::Internal("the server's answer to a push has no name"));
        }
        done((*v)["name"].get<std::string>());
    };
    // The new key is unknown until the answer, so the parent path is registered as written; later
    // reads of the parent or of any child wait for the push.
    start(std::move(call), {}, {path});
}

// Makes the key locally from m_pushIds without a request; the path plays no part in it.
std::string RestDatabase::pushKey(const std::string&) {
    return m_pushIds.next();
}

}  // namespace quorin
