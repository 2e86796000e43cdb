/*
 * Keeps a user signed in against a REST account server: it exchanges passwords for tokens, renews
 * the short-lived ID token from the refresh token and stores what a restart needs. The public
 * methods mostly post jobs to the transport, whose workers call the server and then the
 * completion, while idToken() blocks its caller instead. All of them share one Session, held by
 * shared_ptr so that a job still has it whatever becomes of the RestAuth. Calls that need a
 * signed-in user obtain their token through Session::token(), which is also where a session ended
 * by the server is noticed.
 */
#include "client/rest/restauth.h"

#include <thread>

#include "tree/listenerlist.h"
#include "tree/value.h"

namespace quorin {

// Turns a failed reply into a Status whose message is the server's bare error code, which
// sessionEnded() later compares exactly. A 400 with {"error": {"message": "WEAK_PASSWORD :
// Password should be..."}} becomes FailedPrecondition("WEAK_PASSWORD").
Status restAccountError(int httpStatus, const std::string& body) {
    std::string code;
    // Parsing without exceptions: a body that is not JSON gives a value that is no object, and the
    // code stays empty.
    Value v = Value::parse(body, nullptr, false);
    if (v.is_object() && v.contains("error")) {
        const Value& e = v["error"];
        if (e.is_object() && e.contains("message") && e["message"].is_string()) {
            code = e["message"].get<std::string>();
        } else if (e.is_string()) {
            code = e.get<std::string>();  // the token endpoint's {"error": "invalid_grant"} form
            if (v.contains("error_description") && v["error_description"].is_string()) {
                code = v["error_description"].get<std::string>();
            }
        }
    }
    // "WEAK_PASSWORD : Password should be at least 6 characters" carries the code first.
    if (auto cut = code.find(" : "); cut != std::string::npos) code.resize(cut);
    // A reply without a readable code still gets a message: an empty 502 becomes Internal("HTTP
    // 502"), an empty 503 Unavailable("HTTP 503").
    if (code.empty()) code = "HTTP " + std::to_string(httpStatus);
    if (httpStatus == 401 || httpStatus == 403) return Status::Unauthenticated(code);
    if (httpStatus >= 500)
        return httpStatus == 503 ? Status::Unavailable(code) : Status::Internal(code);
    return Status::FailedPrecondition(code);
}

// The signed-in user and tokens, shared by callers and workers. `mutex` guards the fields from
// `user` to `lifetime` and is held only briefly, never during an exchange. Where both locks are
// needed, refreshMutex is taken first. adopt(), keep() and clear() lock `mutex` themselves, so
// they must be called without it.
struct RestAuth::Session {
    std::shared_ptr<CredentialStore> credentials;

    mutable std::mutex mutex;
    std::optional<User> user;
    std::string idToken;
    std::string refreshToken;
    // On the steady clock, so setting the system time does not move the expiry. It is not stored:
    // after a restart the empty idToken is what forces a refresh.
    std::chrono::steady_clock::time_point expires{};
    std::chrono::seconds lifetime{3600};
    ListenerList<std::optional<User>> listeners;

    std::mutex refreshMutex;  // one refresh at a time

    // Call it without `mutex` held: a listener may ask for currentUser(), which locks it.
    void notify(const std::optional<User>& now) { listeners.notify(now); }

    // Takes the tokens of a sign-in, sign-up, refresh or password change and keeps them.
    // Returns whether the signed-in account changed.
    bool adopt(const std::string& id, const std::string& refresh, std::chrono::seconds expiresIn,
               const User& u) {
        bool changed;
        {
            std::lock_guard lock(mutex);
            // Compared by uid, so new tokens for the same account do not count as a change and the
            // listeners stay quiet.
            changed = !user || user->uid != u.uid;
            user = u;
            idToken = id;
            refreshToken = refresh;
            lifetime = expiresIn;
            expires = std::chrono::steady_clock::now() + expiresIn;
        }
        // After the block, because keep() locks `mutex` again.
        keep();
        return changed;
    }

    // Writes the refresh token and the user's details to the credential store, if there is one.
    // Both are copied under the lock and written after it is released, so slow storage does not
    // hold up currentUser(). The ID token is left out, as it can be fetched again.
    void keep() {
        if (!credentials) return;
        std::string refresh, userText;
        {
            std::lock_guard lock(mutex);
            if (!user) return;
            refresh = refreshToken;
            userText = Value{{"uid", user->uid},
                             {"email", user->email},
                             {"displayName", user->displayName},
                             {"photoUrl", user->photoUrl},
                             {"emailVerified", user->emailVerified}}
                           .dump();
        }
        credentials->write(kRefreshTokenKey, refresh);
        credentials->write(kUserKey, userText);
    }

    // Forgets the session; returns whether somebody was signed in.
    bool clear() {
        // The test and the reset happen under one lock, so when two threads clear at once only one
        // gets true and the listeners hear of the sign-out once. Telling them is left to the
        // caller.
        bool had;
        {
            std::lock_guard lock(mutex);
            had = user.has_value();
            user.reset();
            idToken.clear();
            refreshToken.clear();
        }
        if (credentials) {
            credentials->erase(kRefreshTokenKey);
            credentials->erase(kUserKey);
        }
        return had;
    }

    // Brings back the session that keep() wrote, without asking the server. Both entries and a
    // string uid are required; otherwise nobody is signed in. No listener is called from here.
    void restore() {
        if (!credentials) return;
        auto refresh = credentials->read(kRefreshTokenKey);
        auto userText = credentials->read(kUserKey);
        if (!refresh || refresh->empty() || !userText) return;
        Value u = Value::parse(*userText, nullptr, false);
        if (!u.is_object() || !u.contains("uid") || !u["uid"].is_string()) return;
        User restored;
        restored.uid = u["uid"].get<std::string>();
        restored.email = u.value("email", "");
        restored.displayName = u.value("displayName", "");
        restored.photoUrl = u.value("photoUrl", "");
        restored.emailVerified = u.value("emailVerified", false);
        std::lock_guard lock(mutex);
        user = restored;
        refreshToken = *refresh;  // the ID token is fetched on first use
    }

    Result<std::optional<std::string>> token(RestTransport::Channel& ch, bool force);
    void updateUserFrom(const Value& info);
};

namespace {

using Session = RestAuth::Session;

RestRequest jsonPost(const std::string& endpoint, const Value& body) {
    return {"POST", "/v1/accounts:" + endpoint, body.dump(), "application/json", {}};
}

// Posts to one account endpoint. A transport failure, a status other than 200 and an answer that
// is no JSON object all come back as errors, so on success the caller can look up fields directly.
Result<Value> accountCall(RestTransport::Channel& ch, const std::string& endpoint,
                          const Value& body) {
    auto r = ch.exchange(jsonPost(endpoint, body));
    if (!r.ok()) return r.status();
    if (r->status != 200) return restAccountError(r->status, r->body);
    Value v = Value::parse(r->body, nullptr, false);
    if (!v.is_object()) return Status::Internal("the server answered with malformed JSON");
    return v;
}

// Reads a lifetime in seconds given as a number or as a string, so 3600 and "3600" mean the same.
// A missing field or another type counts as 3600. The result is at least 1: "0", or a string with
// no leading number, gives one second.
std::chrono::seconds expiresIn(const Value& v, const char* key) {
    if (!v.contains(key)) return std::chrono::seconds{3600};
    const Value& e = v[key];
    long long s = 3600;
    if (e.is_number_integer()) s = e.get<long long>();
    if (e.is_string()) s = std::atoll(e.get<std::string>().c_str());
    return std::chrono::seconds{std::max(1LL, s)};
}

// A missing field and one that is no string both read as empty, so callers check for emptiness
// only.
std::string text(const Value& v, const char* key) {
    auto it = v.find(key);
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Lets idToken() run Session::token(), which expects a worker's channel, outside a posted job.
class NowChannel : public RestTransport::Channel {
public:
    explicit NowChannel(RestTransport& t) : m_t(t) {}
    Result<RestReply> exchange(const RestRequest& request) override {
        return m_t.exchangeNow(request);
    }

private:
    RestTransport& m_t;
};

// Tells a refusal that ends the session from one that may pass. A 401 or 403 always ends it, other
// replies only with one of these codes: a 429 without a code reads "HTTP 429" and leaves the user
// signed in.
bool sessionEnded(const Status& s) {
    const std::string& m = s.message();
    return s.code() == Status::Code::Unauthenticated || m == "TOKEN_EXPIRED" ||
           m == "INVALID_REFRESH_TOKEN" || m == "USER_NOT_FOUND" || m == "USER_DISABLED" ||
           m == "INVALID_GRANT_TYPE" || m == "MISSING_REFRESH_TOKEN" || m == "INVALID_ID_TOKEN";
}

}  // namespace

// Changes only the fields that `info` contains; a text field that is present but no string becomes
// empty. It neither stores the result nor calls listeners, so the caller follows it with keep().
void Session::updateUserFrom(const Value& info) {
    std::lock_guard lock(mutex);
    if (!user) return;
    if (info.contains("email")) user->email = text(info, "email");
    if (info.contains("displayName")) user->displayName = text(info, "displayName");
    if (info.contains("photoUrl")) user->photoUrl = text(info, "photoUrl");
    if (info.contains("emailVerified") && info["emailVerified"].is_boolean()) {
        user->emailVerified = info["emailVerified"].get<bool>();
    }
}

// Returns the ID token at hand or trades the refresh token for a new one; nullopt means nobody is
// signed in. refreshMutex is held through the exchange, so callers arriving together wait for the
// first one's refresh and then, unless forced, use its token rather than each sending their own
// request.
Result<std::optional<std::string>> Session::token(RestTransport::Channel& ch, bool force) {
    std::lock_guard refreshing(refreshMutex);
    std::string refresh;
    std::string uid;
    {
        std::lock_guard lock(mutex);
        if (!user || refreshToken.empty()) return std::optional<std::string>{};
        auto left = expires - std::chrono::steady_clock::now();
        // Refreshed once less than five minutes, or half of a short lifetime, is left.
        auto margin = std::min<std::chrono::steady_clock::duration>(
            std::chrono::minutes(5),
            std::chrono::duration_cast<std::chrono::milliseconds>(lifetime) / 2);
        // With a lifetime of 3600 s the margin is 300 s; with 60 s it is 30 s. Without the
        // halving, a token that lives under five minutes would be refreshed on every call.
        if (!force && !idToken.empty() && left > margin) return std::optional<std::string>{idToken};
        refresh = refreshToken;
        uid = user->uid;
    }
    // This endpoint takes a form, not JSON. The token is percent-encoded because a character such
    // as & would otherwise end the field.
    RestRequest req{"POST",
                    "/v1/token",
                    "grant_type=refresh_token&refresh_token=" + percentEncode(refresh),
                    "application/x-www-form-urlencoded",
                    {}};
    auto r = ch.exchange(req);
    if (!r.ok()) return r.status();
    if (r->status != 200) {
        Status s = restAccountError(r->status, r->body);
        // A 5xx never signs the user out, whatever its code, and neither does a failed exchange
        // above: an outage must not cost the session.
        if (r->status < 500 && sessionEnded(s)) {
            // The server has ended this session: the user is signed out everywhere here.
            if (clear()) notify(std::nullopt);
            return Status::Unauthenticated("the session has ended: " + s.message());
        }
        return s;
    }
    Value v = Value::parse(r->body, nullptr, false);
    std::string id = v.is_object() ? text(v, "id_token") : "";
    if (id.empty()) return Status::Internal("the server's token answer has no id_token");
    std::string newRefresh = text(v, "refresh_token");
    {
        // `mutex` was free during the exchange, so the account may have changed. Comparing the uid
        // keeps tokens of the old account from landing in another one's session.
        std::lock_guard lock(mutex);
        if (!user || user->uid != uid) return std::optional<std::string>{};  // signed out meanwhile
        idToken = id;
        if (!newRefresh.empty()) refreshToken = newRefresh;
        lifetime = expiresIn(v, "expires_in");
        expires = std::chrono::steady_clock::now() + lifetime;
    }
    // The store is written only when the server replaced the refresh token; a restart would
    // otherwise come up with the old one. An answer without a refresh token leaves the current one
    // in use.
    if (!newRefresh.empty() && newRefresh != refresh) keep();
    return std::optional<std::string>{id};
}

RestAuth::RestAuth(RestOptions options, std::shared_ptr<CredentialStore> credentials)
    : m_session(std::make_shared<Session>()) {
    if (options.workers > 2) options.workers = 2;
    m_session->credentials = std::move(credentials);
    // Restored before the transport exists, so no job can meet a half-filled session, and
    // currentUser() answers right after construction.
    m_session->restore();
    m_transport = std::make_shared<RestTransport>(std::move(options));
}

RestAuth::~RestAuth() {
    shutdown();
}

void RestAuth::shutdown() {
    m_transport->shutdown();
}

void RestAuth::checkDependencies(DependencyDone done) {
    // Shared because both the job and its cancel handler need the one completion; the other
    // requests here do the same.
    auto shared = std::make_shared<DependencyDone>(std::move(done));
    m_transport->post(
        [shared](RestTransport::Channel& ch) {
            auto r = ch.exchange({"GET", "/health", "", "application/json", {}});
            if (!r.ok()) return (*shared)(kDependencyUnavailable, r.status().message());
            // A server of the dialect without a health page still answers: it is usable.
            if (r->status != 200 && r->status != 404) {
                return (*shared)(kDependencyUnavailable,
                                 "the server answers " + std::to_string(r->status));
            }
            (*shared)(0, "");
        },
        [shared] { (*shared)(kDependencyUnavailable, "cancelled"); });
}

namespace {

// Sign-in and sign-up answer with tokens; a lookup then fills in the photo address and the
// verification state, which those answers do not carry.
void signedIn(const std::shared_ptr<Session>& session, RestTransport::Channel& ch,
              const Result<Value>& r, const Auth::UserDone& done) {
    if (!r.ok()) return done(r.status());
    const Value& v = r.value();
    User u;
    u.uid = text(v, "localId");
    u.email = text(v, "email");
    u.displayName = text(v, "displayName");
    std::string id = text(v, "idToken");
    std::string refresh = text(v, "refreshToken");
    // All three are needed: the uid to tell accounts apart, the refresh token to renew the
    // session. Giving up here leaves any earlier session as it was.
    if (u.uid.empty() || id.empty() || refresh.empty()) {
        return done(
            Status::Internal("the server's sign-in answer lacks localId, idToken or refreshToken"));
    }
    // A failed lookup does not fail the sign-in, since the tokens are already valid; the photo
    // address then stays empty.
    auto info = accountCall(ch, "lookup", Value{{"idToken", id}});
    if (info.ok() && info->contains("users") && (*info)["users"].is_array() &&
        !(*info)["users"].empty()) {
        const Value& first = (*info)["users"][0];
        u.photoUrl = text(first, "photoUrl");
        if (first.contains("displayName")) u.displayName = text(first, "displayName");
        if (first.contains("emailVerified") && first["emailVerified"].is_boolean()) {
            u.emailVerified = first["emailVerified"].get<bool>();
        }
    }
    // The session is adopted before `done`, so the completion already finds the new user in
    // currentUser(). The listeners come after it, and not at all when the same account signs in
    // again.
    bool changed = session->adopt(id, refresh, expiresIn(v, "expiresIn"), u);
    done(u);
    if (changed) session->notify(u);
}

// Sign-in and sign-up: the same exchange on two endpoints.
void passwordCall(const std::shared_ptr<Session>& session, RestTransport& transport,
                  const char* endpoint, const std::string& email, const std::string& password,
                  Auth::UserDone done) {
    // The job keeps `endpoint` as a bare pointer, so pass a string literal or something else that
    // outlives the job; the email and password are copied.
    auto shared = std::make_shared<Auth::UserDone>(std::move(done));
    transport.post(
        [session, shared, endpoint, email, password](RestTransport::Channel& ch) {
            auto r = accountCall(
                ch, endpoint,
                Value{{"email", email}, {"password", password}, {"returnSecureToken", true}});
            signedIn(session, ch, r, *shared);
        },
        [shared] { (*shared)(Status::Cancelled()); });
}

}  // namespace

void RestAuth::signIn(const std::string& email, const std::string& password, UserDone done) {
    passwordCall(m_session, *m_transport, "signInWithPassword", email, password, std::move(done));
}

void RestAuth::createUser(const std::string& email, const std::string& password, UserDone done) {
    passwordCall(m_session, *m_transport, "signUp", email, password, std::move(done));
}

void RestAuth::signOut() {
    std::string refresh;
    {
        std::lock_guard lock(m_session->mutex);
        // Read before clear() wipes it, as the server needs it to end the session.
        refresh = m_session->refreshToken;
    }
    // The local sign-out is done when signOut() returns, even offline; only the request to the
    // server and the listeners wait for the worker.
    bool had = m_session->clear();
    auto session = m_session;
    // The server forgets the session too; the listeners hear of it on a worker.
    m_transport->post(
        [session, had, refresh](RestTransport::Channel& ch) {
            // The answer is ignored: the user is already signed out here, and a failure must not
            // stop the listeners from being told.
            if (!refresh.empty())
                (void)accountCall(ch, "signOut", Value{{"refreshToken", refresh}});
            if (had) session->notify(std::nullopt);
        },
        [session, had] {
            if (had) session->notify(std::nullopt);
        });
}

std::optional<User> RestAuth::currentUser() const {
    std::lock_guard lock(m_session->mutex);
    return m_session->user;
}

int RestAuth::addStateListener(StateListener listener) {
    return m_session->listeners.add(std::move(listener));
}

void RestAuth::removeStateListener(int id) {
    m_session->listeners.remove(id);
}

Result<std::optional<std::string>> RestAuth::idToken(bool forceRefresh) {
    // Nothing is posted, so the caller itself waits for a refresh, including one already under way
    // on another thread.
    NowChannel ch(*m_transport);
    return m_session->token(ch, forceRefresh);
}

namespace {

// Runs `body` with a fresh ID token on a worker; without a signed-in user it fails as the
// dialect does.
void withToken(const std::shared_ptr<Session>& session, RestTransport& transport, Auth::Done done,
               std::function<Status(RestTransport::Channel&, const std::string&)> body) {
    // `body` runs only once there is a token; its Status goes to the completion after it returns.
    // Whatever `body` does to the session or tells the listeners therefore comes before the
    // completion.
    auto shared = std::make_shared<Auth::Done>(std::move(done));
    transport.post(
        [session, shared, body = std::move(body)](RestTransport::Channel& ch) {
            auto t = session->token(ch, false);
            if (!t.ok()) return (*shared)(t.status());
            if (!t.value()) return (*shared)(Status::Unauthenticated("USER_NOT_SIGNED_IN"));
            (*shared)(body(ch, *t.value()));
        },
        [shared] { (*shared)(Status::Cancelled()); });
}

}  // namespace

void RestAuth::updateProfile(const std::string& displayName, const std::string& photoUrl,
                             Done done) {
    auto session = m_session;
    withToken(
        m_session, *m_transport, std::move(done),
        [session, displayName, photoUrl](RestTransport::Channel& ch, const std::string& token) {
            Value body{
                {"idToken", token}, {"displayName", displayName}, {"returnSecureToken", false}};
            // An empty address means removing the photo, which is asked for by naming the
            // attribute to delete instead of sending an empty one.
            if (photoUrl.empty()) {
                body["deleteAttribute"] = Value::array({"PHOTO_URL"});
            } else {
                body["photoUrl"] = photoUrl;
            }
            auto r = accountCall(ch, "update", body);
            if (!r.ok()) return r.status();
            // The local copy follows only after the server has accepted the change, and keep()
            // carries it over a restart. The account is the same, so no listener is called.
            session->updateUserFrom(Value{{"displayName", displayName}, {"photoUrl", photoUrl}});
            session->keep();
            return Status::Ok();
        });
}

void RestAuth::updatePassword(const std::string& newPassword, Done done) {
    auto session = m_session;
    withToken(
        m_session, *m_transport, std::move(done),
        [session, newPassword](RestTransport::Channel& ch, const std::string& token) {
            auto r = accountCall(
                ch, "update",
                Value{{"idToken", token}, {"password", newPassword}, {"returnSecureToken", true}});
            if (!r.ok()) return r.status();
            // Older tokens are revoked by the change; this device carries on with the new ones.
            std::string id = text(*r, "idToken");
            std::string refresh = text(*r, "refreshToken");
            // Copied under the lock and released again, because adopt() locks the same mutex. If
            // the user signed out during the exchange, this is empty and the new tokens are
            // dropped.
            std::optional<User> u;
            {
                std::lock_guard lock(session->mutex);
                u = session->user;
            }
            if (u && !id.empty() && !refresh.empty())
                session->adopt(id, refresh, expiresIn(*r, "expiresIn"), *u);
            return Status::Ok();
        });
}

void RestAuth::sendPasswordReset(const std::string& email, Done done) {
    // Posted directly instead of through withToken(), since someone who forgot the password is not
    // signed in.
    auto shared = std::make_shared<Done>(std::move(done));
    m_transport->post(
        [shared, email](RestTransport::Channel& ch) {
            auto r = accountCall(ch, "sendOobCode",
                                 Value{{"requestType", "PASSWORD_RESET"}, {"email", email}});
            (*shared)(r.status());
        },
        [shared] { (*shared)(Status::Cancelled()); });
}

void RestAuth::deleteAccount(const std::string& password, Done done) {
    auto session = m_session;
    withToken(
        m_session, *m_transport, std::move(done),
        [session, password](RestTransport::Channel& ch, const std::string& token) {
            auto r = accountCall(ch, "delete", Value{{"idToken", token}, {"password", password}});
            // The session is cleared only after the server has deleted the account; a refusal,
            // such as for a wrong password, leaves the user signed in.
            if (!r.ok()) return r.status();
            if (session->clear()) session->notify(std::nullopt);
            return Status::Ok();
        });
}

void RestAuth::sendEmailVerification(Done done) {
    withToken(m_session, *m_transport, std::move(done),
              [](RestTransport::Channel& ch, const std::string& token) {
                  return accountCall(ch, "sendOobCode",
                                     Value{{"requestType", "VERIFY_EMAIL"}, {"idToken", token}})
                      .status();
              });
}

// The code's kind is asked first, so that a verification code can set no password.
void RestAuth::confirmPasswordReset(const std::string& code, const std::string& newPassword,
                                    Done done) {
    auto shared = std::make_shared<Done>(std::move(done));
    m_transport->post(
        [shared, code, newPassword](RestTransport::Channel& ch) {
            // This first call carries the code alone, without the new password.
            auto info = accountCall(ch, "resetPassword", Value{{"oobCode", code}});
            if (!info.ok()) return (*shared)(info.status());
            // An answer without a requestType reads as "" and is refused as well.
            if (info->value("requestType", "") != "PASSWORD_RESET")
                return (*shared)(Status::FailedPrecondition("INVALID_OOB_CODE"));
            auto r = accountCall(ch, "resetPassword",
                                 Value{{"oobCode", code}, {"newPassword", newPassword}});
            (*shared)(r.status());
        },
        [shared] { (*shared)(Status::Cancelled()); });
}

void RestAuth::confirmEmailVerification(const std::string& code, Done done) {
    // The code alone identifies the account, so this works with nobody signed in. The user held
    // here is not changed; its emailVerified comes from the lookup at sign-in.
    auto shared = std::make_shared<Done>(std::move(done));
    m_transport->post(
        [shared, code](RestTransport::Channel& ch) {
            (*shared)(accountCall(ch, "update", Value{{"oobCode", code}}).status());
        },
        [shared] { (*shared)(Status::Cancelled()); });
}

}  // namespace quorin
