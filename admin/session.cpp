/*
 * Turns the asynchronous REST client into calls that block until the answer is there, over one
 * signed-in session. signIn() builds the authentication first and the two request paths after it:
 * tree reads and writes go through the database client, while role, collision and moderation calls
 * go through call() on a transport of its own. Both take their identity from the same RestAuth, so
 * it must outlive their work, and the destructor stops them before it signs out. Failures come
 * back as a Status, which explain() words for the operator.
 */
#include "admin/session.h"

#include <chrono>
#include <future>

#include "client/database.h"
#include "client/rest/restauth.h"
#include "client/rest/restdatabase.h"

namespace quorin::admin {

namespace {

// Waits for the one completion of an asynchronous request. The REST client completes every
// request, with a time-out error at the latest, so the wait ends.
template <typename T, typename Start>
T await(Start start) {
    // std::promise cannot be copied, but a callback may have to be, so it is held by shared_ptr.
    // The callback's share also keeps the promise alive while set_value() is still returning and
    // this function has already left. `start` must complete exactly once: a second set_value()
    // throws.
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> future = promise->get_future();
    start([promise](T result) { promise->set_value(std::move(result)); });
    return future.get();
}

std::string signInMessage(const Status& s, const std::string& url) {
    const std::string& code = s.message();
    if (code == "EMAIL_NOT_FOUND" || code == "INVALID_PASSWORD" ||
        code == "INVALID_LOGIN_CREDENTIALS" || code == "INVALID_EMAIL") {
        return "Sign-in failed: wrong e-mail or password.";
    }
    if (code == "TOO_MANY_ATTEMPTS_TRY_LATER") {
        return "Sign-in refused: too many failed sign-ins of this account; try again later.";
    }
    // These codes mean that no usable answer came, so the address is named and the credentials are
    // not blamed.
    if (s.code() == Status::Code::Unavailable || s.code() == Status::Code::Internal ||
        s.code() == Status::Code::Cancelled) {
        return "Cannot sign in at " + url + ": " + s.message();
    }
    return "Sign-in failed: " + code;
}

}  // namespace

Result<std::unique_ptr<AdminSession>> AdminSession::signIn(const RestOptions& options,
                                                           const std::string& email,
                                                           const std::string& password) {
    // The constructor is private, which std::make_unique cannot reach. A failed sign-in destroys
    // this half-built object, so the destructor has to cope with the members not yet set.
    std::unique_ptr<AdminSession> s(new AdminSession());
    s->m_url = options.baseUrl;
    // No credential store: the session is kept in memory for this one run only.
    s->m_auth = std::make_shared<RestAuth>(options, nullptr);
    Result<User> user = await<Result<User>>(
        [&](auto done) { s->m_auth->signIn(email, password, std::move(done)); });
    if (!user.ok()) return Status::Unauthenticated(signInMessage(user.status(), options.baseUrl));
    s->m_user = user.value();
    RestOptions dbOptions = options;
    dbOptions.workers = 1;  // one command, one request at a time
    s->m_db = std::make_unique<RestDatabase>(dbOptions, s->m_auth);
    RestOptions accountOptions = options;
    accountOptions.workers = 1;
    s->m_accounts = std::make_unique<RestTransport>(accountOptions);
    return s;
}

// The order matters: requests stop first, then the session ends, then the authentication itself
// shuts down.
AdminSession::~AdminSession() {
    if (m_db) m_db->shutdown();
    if (m_accounts) m_accounts->shutdown();
    if (!m_auth || !m_auth->currentUser()) return;
    // End the session on the server too, so no refresh token outlives the command. The
    // listener hears of it once the server has answered (or the request was given up).
    auto ended = std::make_shared<std::promise<void>>();
    auto once = std::make_shared<std::once_flag>();
    // Only the call without a user counts as the end. call_once is needed because a second
    // set_value() would throw if the listener were told twice.
    const int id = m_auth->addStateListener([ended, once](const std::optional<User>& u) {
        if (!u) std::call_once(*once, [&] { ended->set_value(); });
    });
    // The listener is registered before this call, or a quick sign-out could be missed. The wait
    // is limited to 5 seconds so that a silent server cannot hold up the command's exit; the
    // listener shares the promise, so a late call still finds it.
    m_auth->signOut();
    ended->get_future().wait_for(std::chrono::seconds(5));
    m_auth->removeStateListener(id);
    m_auth->shutdown();
}

Result<Value> AdminSession::get(const std::string& path, bool shallow) {
    auto r = await<Result<Snapshot>>([&](auto done) {
        if (!shallow) return m_db->get(path, std::move(done));
        Query q;
        q.shallow = true;
        m_db->query(path, q, std::move(done));
    });
    if (!r.ok()) return r.status();
    return r->value();
}

Result<Value> AdminSession::query(const std::string& path, const Query& query) {
    auto r = await<Result<Snapshot>>([&](auto done) { m_db->query(path, query, std::move(done)); });
    if (!r.ok()) return r.status();
    return r->value();
}

Status AdminSession::set(const std::string& path, const Value& value) {
    return await<Status>([&](auto done) { m_db->set(path, value, std::move(done)); });
}

Status AdminSession::update(const UpdateMap& updates) {
    return await<Status>([&](auto done) { m_db->update(updates, std::move(done)); });
}

Result<Value> AdminSession::setMaintainer(const std::string& email, bool maintainer) {
    return call("/v1/accounts:setMaintainer", Value{{"email", email}, {"maintainer", maintainer}});
}

Result<Value> AdminSession::emailCollisions() {
    return call("/v1/accounts:emailCollisions", Value::object());
}

Result<Value> AdminSession::moderate(const std::string& action, Value body) {
    return call("/v1/admin:" + action, std::move(body));
}

// `body` must be an object, or null, which becomes one when the token is added. The token is
// fetched for each call, and an empty one means that nobody is signed in any more.
Result<Value> AdminSession::call(const std::string& target, Value body) {
    auto token = m_auth->idToken(false);
    if (!token.ok()) return token.status();
    if (!token.value()) return Status::Unauthenticated("the session has ended; sign in again");
    body["idToken"] = **token;
    RestRequest request{"POST", target, body.dump(), "application/json", {}};
    auto reply = m_accounts->exchangeNow(request);
    if (!reply.ok()) return reply.status();
    if (reply->status != 200) {
        Status s = restAccountError(reply->status, reply->body);
        // The server's code is turned into the PermissionDenied status because explain() chooses
        // its wording by status code; other errors keep the server's code as their message.
        if (s.message() == "PERMISSION_DENIED") return Status::PermissionDenied();
        return s;
    }
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object and so fails the next test. Callers can rely on getting an object.
    Value v = Value::parse(reply->body, nullptr, false);
    if (!v.is_object()) return Status::Internal("the server answered with malformed JSON");
    return v;
}

std::string AdminSession::explain(const Status& failure) const {
    switch (failure.code()) {
        case Status::Code::PermissionDenied:
            return "Permission denied: the server refuses this to " + m_user.email +
                   "; only an account with the maintainer role may do it.";
        case Status::Code::Unauthenticated:
            return "The server no longer accepts this session (" + failure.message() +
                   "); sign in again.";
        case Status::Code::Unavailable:
        case Status::Code::Cancelled:
            return "No answer from " + m_url + ": " + failure.message();
        default:
            return "The server refused: " + failure.message();
    }
}

}  // namespace quorin::admin
