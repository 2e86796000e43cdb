#include "client/rest/restdatabase.h"

#include <set>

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
        case 503:
            return Status::Unavailable(text);
        default:
            return Status::Internal(text);
    }
}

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

Result<RestReply> exchangeWithToken(RestTransport::Channel& ch, TokenSource* tokens,
                                    RestRequest request) {
    std::optional<std::string> token;
    if (tokens) {
        auto t = tokens->idToken(false);
        if (!t.ok()) return t.status();
        token = t.value();
    }
    if (token) request.headers.emplace_back("Authorization", bearer(*token));
    auto reply = ch.exchange(request);
    // A token the server no longer takes (expired early, or the server restarted with
    // another secret): refresh it once and try again.
    if (reply.ok() && reply->status == 401 && token && tokens &&
        restDatabaseError(401, reply->body).code() == Status::Code::Unauthenticated) {
        auto t = tokens->idToken(true);
        if (t.ok() && t.value()) {
            request.headers.back().second = bearer(*t.value());
            reply = ch.exchange(request);
        }
    }
    return reply;
}

Result<Value> parseBody(const RestReply& r) {
    Value v = Value::parse(r.body, nullptr, false);
    if (v.is_discarded()) return Status::Internal("the server answered with malformed JSON");
    return v;
}

std::string lastKey(const std::string& path) {
    Path p = Path::parse(path);
    return p.isRoot() ? std::string() : p.back();
}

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

RestDatabase::RestDatabase(RestOptions options, std::shared_ptr<TokenSource> tokens)
    : m_tokens(std::move(tokens)), m_transport(std::move(options)) {}

RestDatabase::~RestDatabase() {
    shutdown();
}

void RestDatabase::shutdown() {
    m_transport.shutdown();
}

void RestDatabase::start(std::shared_ptr<Call> call) {
    // The work holds the token source and the call, never `this`: a completion may outlive
    // the RestDatabase that issued it.
    auto tokens = m_tokens;
    m_transport.post(
        [call, tokens](RestTransport::Channel& ch) {
            call->done(exchangeWithToken(ch, tokens.get(), call->request));
        },
        [call] { call->done(Status::Cancelled()); });
}

void RestDatabase::get(const std::string& path, SnapshotDone done) {
    auto call = std::make_shared<Call>();
    call->request = {"GET", restJsonPath(path), "", "application/json", {}};
    call->done = [key = lastKey(path), done = std::move(done)](Result<RestReply> r) {
        if (!r.ok()) return done(r.status());
        if (r->status != 200) return done(restDatabaseError(r->status, r->body));
        auto v = parseBody(*r);
        if (!v.ok()) return done(v.status());
        done(Snapshot(key, std::move(v).value()));
    };
    start(std::move(call));
}

void RestDatabase::query(const std::string& path, const Query& query, SnapshotDone done) {
    auto call = std::make_shared<Call>();
    call->request = {"GET", restJsonPath(path) + queryString(query), "", "application/json", {}};
    call->done = [key = lastKey(path), query, done = std::move(done)](Result<RestReply> r) {
        if (!r.ok()) return done(r.status());
        if (r->status != 200) return done(restDatabaseError(r->status, r->body));
        auto v = parseBody(*r);
        if (!v.ok()) return done(v.status());
        if (query.order == Query::Order::None) return done(Snapshot(key, std::move(v).value()));
        done(Snapshot(key, std::move(v).value(), query));
    };
    start(std::move(call));
}

namespace {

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
    for (const auto& [path, value] : updates) {
        Path p = Path::parse(path);
        std::string key = p.isRoot() ? "/" : p.toString().substr(1);
        if (!seen.insert(key).second) {
            auto status = Status::InvalidArgument("the update names " + p.toString() + " twice");
            m_transport.post([done, status](RestTransport::Channel&) { done(status); },
                             [done] { done(Status::Cancelled()); });
            return;
        }
        body[key] = value;
    }
    auto call = std::make_shared<Call>();
    call->request = {"PATCH", "/.json?print=silent", body.dump(), "application/json", {}};
    call->done = statusDone(std::move(done));
    start(std::move(call));
}

void RestDatabase::set(const std::string& path, const Value& value, Done done) {
    auto call = std::make_shared<Call>();
    call->request = {
        "PUT", restJsonPath(path) + "?print=silent", value.dump(), "application/json", {}};
    call->done = statusDone(std::move(done));
    start(std::move(call));
}

void RestDatabase::remove(const std::string& path, Done done) {
    auto call = std::make_shared<Call>();
    call->request = {"DELETE", restJsonPath(path) + "?print=silent", "", "application/json", {}};
    call->done = statusDone(std::move(done));
    start(std::move(call));
}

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
    start(std::move(call));
}

std::string RestDatabase::pushKey(const std::string&) {
    return m_pushIds.next();
}

}  // namespace quorin
