#include "client/embedded/embeddedauth.h"

#include <sys/stat.h>

#include <chrono>
#include <utility>

#include "accounts/accountdata.h"

namespace quorin {

namespace {

// The store explains some codes after " : " ("PASSWORD_TOO_LONG : Password should be at most
// 4096 bytes"); the REST client hands on only the code, and so does this backend, so that
// callers compare the same codes on both.
Status codeOnly(const Status& s) {
    const auto cut = s.message().find(" : ");
    if (s.code() != Status::Code::FailedPrecondition || cut == std::string::npos) return s;
    return Status::FailedPrecondition(s.message().substr(0, cut));
}

// An ID token this close to its end is renewed before use.
constexpr std::int64_t kRenewMarginMs = 5 * 60 * 1000;

User toUser(const Account& a) {
    return User{a.uid, a.email, a.displayName, a.photoUrl, a.emailVerified};
}

bool sessionGone(const Status& s) {
    return s.message() == "INVALID_REFRESH_TOKEN" || s.message() == "INVALID_ID_TOKEN";
}

Status notSignedIn() {
    return Status::Unauthenticated("USER_NOT_SIGNED_IN");
}

// The account files of an older version may have been left readable by others; the files
// SQLite makes from now on take the database file's owner-only mode.
void narrowToOwner(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = file.string() + suffix;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            ::chmod(path.c_str(), st.st_mode & 0700);
    }
}

}  // namespace

EmbeddedAuthOptions EmbeddedAuthOptions::inDataFolder(
    const std::filesystem::path& dataFolder, std::shared_ptr<CredentialStore> credentials) {
    EmbeddedAuthOptions o;
    o.store.file = dataFolder / "accounts.sqlite";
    o.store.mail = std::make_shared<OutboxMailSender>(dataFolder / "outbox");
    o.credentials = std::move(credentials);
    return o;
}

EmbeddedAuth::EmbeddedAuth(EmbeddedAuthOptions options) : m_options(std::move(options)) {
    if (!m_options.store.clock)
        m_options.store.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    auto opened = AccountStore::open(m_options.store);
    if (!m_options.store.file.empty()) narrowToOwner(m_options.store.file);
    if (opened.ok())
        m_store = std::shared_ptr<AccountStore>(std::move(opened).value());
    else
        m_openStatus = opened.status();
    m_worker = std::thread([this] { workerLoop(); });
    // First in the queue, so every request, the dependency check included, sees the kept
    // session already restored.
    post(
        [this]() -> std::function<void()> {
            restore();
            return {};
        },
        [] {});
}

EmbeddedAuth::~EmbeddedAuth() {
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueReady.notify_all();
    m_worker.join();
}

void EmbeddedAuth::post(std::function<std::function<void()>()> run, std::function<void()> cancel) {
    {
        std::lock_guard lock(m_queueMutex);
        m_queue.push_back(Job{std::move(run), std::move(cancel)});
    }
    m_queueReady.notify_one();
}

void EmbeddedAuth::workerLoop() {
    for (;;) {
        Job job;
        bool stopping = false;
        {
            std::unique_lock lock(m_queueMutex);
            m_queueReady.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;
            stopping = m_stopping;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Once the owner is going away, what still waits is cancelled, not run. Listeners
        // hear of a change before the completion that caused it, outside every lock of the
        // session, so that either may call back into it.
        std::function<void()> complete = stopping ? job.cancel : job.run();
        notifyListeners();
        if (complete) complete();
    }
}

Status EmbeddedAuth::storeStatus() const {
    return m_store
               ? Status::Ok()
               : Status::Unavailable("the account store cannot be used: " + m_openStatus.message());
}

std::optional<User> EmbeddedAuth::currentUser() const {
    std::lock_guard lock(m_userMutex);
    return m_user;
}

void EmbeddedAuth::setUser(std::optional<User> user) {
    std::lock_guard lock(m_userMutex);
    m_user = std::move(user);
}

void EmbeddedAuth::notifyListeners() {
    std::optional<User> user;
    {
        std::lock_guard lock(m_userMutex);
        std::optional<std::string> uid;
        if (m_user) uid = m_user->uid;
        if (uid == m_notifiedUid) return;
        m_notifiedUid = uid;
        user = m_user;
    }
    m_listeners.notify(user);
}

int EmbeddedAuth::addStateListener(StateListener listener) {
    return m_listeners.add(std::move(listener));
}

void EmbeddedAuth::removeStateListener(int id) {
    m_listeners.remove(id);
}

void EmbeddedAuth::adopt(const AccountSession& session) {
    if (!m_refreshToken.empty() && m_refreshToken != session.refreshToken && m_store)
        m_store->signOut(m_refreshToken);  // the session this one replaces
    m_refreshToken = session.refreshToken;
    m_idToken = session.idToken;
    m_idTokenExpiresMs = m_options.store.clock() + session.expiresIn * 1000;
    // A session that cannot be kept still works until the app stops.
    if (m_options.credentials) m_options.credentials->write(kRefreshTokenKey, m_refreshToken);
    setUser(toUser(session.account));
}

void EmbeddedAuth::endSession(bool revoke) {
    if (revoke && m_store && !m_refreshToken.empty()) m_store->signOut(m_refreshToken);
    m_refreshToken.clear();
    m_idToken.clear();
    m_idTokenExpiresMs = 0;
    if (m_options.credentials) m_options.credentials->erase(kRefreshTokenKey);
    setUser(std::nullopt);
}

void EmbeddedAuth::restore() {
    if (!m_store || !m_options.credentials) return;
    const auto kept = m_options.credentials->read(kRefreshTokenKey);
    if (!kept || kept->empty()) return;
    std::lock_guard lock(m_sessionMutex);
    auto r = m_store->refresh(*kept);
    if (r.ok())
        adopt(*r);
    else if (sessionGone(r.status()))
        m_options.credentials->erase(kRefreshTokenKey);
    // Another failure keeps the token: the file may answer at the next start.
}

Status EmbeddedAuth::ensureToken(bool forceRefresh) {
    if (m_refreshToken.empty()) return notSignedIn();
    if (!forceRefresh && !m_idToken.empty() &&
        m_options.store.clock() < m_idTokenExpiresMs - kRenewMarginMs)
        return Status::Ok();
    auto r = m_store->refresh(m_refreshToken);
    if (!r.ok()) {
        if (sessionGone(r.status())) {
            endSession(false);
            return notSignedIn();
        }
        return r.status();
    }
    m_idToken = r->idToken;
    m_idTokenExpiresMs = m_options.store.clock() + r->expiresIn * 1000;
    return Status::Ok();
}

Status EmbeddedAuth::withToken(const std::function<Status(const std::string&)>& call) {
    if (Status s = storeStatus(); !s.ok()) return s;
    if (Status s = ensureToken(false); !s.ok()) return s;
    Status s = call(m_idToken);
    if (s.message() != "INVALID_ID_TOKEN") return s;
    // The ID token was ended early (a sign-out elsewhere); the refresh token tells whether
    // the session is still there.
    if (Status r = ensureToken(true); !r.ok()) return r;
    return call(m_idToken);
}

Result<std::optional<std::string>> EmbeddedAuth::idToken(bool forceRefresh) {
    if (Status s = storeStatus(); !s.ok()) return s;
    std::unique_lock lock(m_sessionMutex);
    if (m_refreshToken.empty()) return std::optional<std::string>();
    Status s = ensureToken(forceRefresh);
    if (s.ok()) return std::optional<std::string>(m_idToken);
    lock.unlock();
    if (s.message() != "USER_NOT_SIGNED_IN") return s;
    // The session has ended; the listeners hear of it on the worker.
    post([]() -> std::function<void()> { return {}; }, [] {});
    return std::optional<std::string>();
}

template <typename Value>
void EmbeddedAuth::request(std::function<void(Value)> done, std::function<Value()> work) {
    auto shared = std::make_shared<std::function<void(Value)>>(std::move(done));
    post(
        [shared, work = std::move(work)]() -> std::function<void()> {
            auto value = std::make_shared<Value>(work());
            return [shared, value] { (*shared)(std::move(*value)); };
        },
        [shared] { (*shared)(Value(Status::Cancelled())); });
}

void EmbeddedAuth::checkDependencies(DependencyDone done) {
    request<Status>(
        [done = std::move(done)](Status s) {
            if (s.ok())
                done(0, "");
            else
                done(kDependencyUnavailable, s.cancelled() ? "cancelled" : s.message());
        },
        [this] { return m_store ? m_store->check() : storeStatus(); });
}

Result<User> EmbeddedAuth::adoptResult(Result<AccountSession> r) {
    if (!r.ok()) return codeOnly(r.status());
    std::lock_guard lock(m_sessionMutex);
    adopt(*r);
    return toUser(r->account);
}

void EmbeddedAuth::signIn(const std::string& email, const std::string& password, UserDone done) {
    request<Result<User>>(std::move(done), [this, email, password]() -> Result<User> {
        if (Status s = storeStatus(); !s.ok()) return s;
        return adoptResult(m_store->signIn(email, password));
    });
}

void EmbeddedAuth::createUser(const std::string& email, const std::string& password,
                              UserDone done) {
    request<Result<User>>(std::move(done), [this, email, password]() -> Result<User> {
        if (Status s = storeStatus(); !s.ok()) return s;
        return adoptResult(m_store->signUp(email, password));
    });
}

void EmbeddedAuth::signOut() {
    // The current user is gone at once, as the caller reads it right after; ending the
    // session in the store and telling the listeners follow on the worker.
    setUser(std::nullopt);
    auto end = [this] {
        std::lock_guard lock(m_sessionMutex);
        if (!m_refreshToken.empty()) endSession(true);
    };
    post(
        [end]() -> std::function<void()> {
            end();
            return {};
        },
        end);
}

void EmbeddedAuth::updateProfile(const std::string& displayName, const std::string& photoUrl,
                                 Done done) {
    request<Status>(std::move(done), [this, displayName, photoUrl] {
        std::lock_guard lock(m_sessionMutex);
        return withToken([&](const std::string& token) {
            auto r = m_store->update(token, {.displayName = displayName, .photoUrl = photoUrl});
            if (r.ok()) {
                std::lock_guard userLock(m_userMutex);
                if (m_user && m_user->uid == r->account.uid) m_user = toUser(r->account);
            }
            return codeOnly(r.status());
        });
    });
}

void EmbeddedAuth::updatePassword(const std::string& newPassword, Done done) {
    request<Status>(std::move(done), [this, newPassword] {
        std::lock_guard lock(m_sessionMutex);
        return withToken([&](const std::string& token) {
            auto r = m_store->update(token, {.password = newPassword});
            // The change ended every older session; this device goes on with the new one.
            if (r.ok()) adopt(*r);
            return codeOnly(r.status());
        });
    });
}

void EmbeddedAuth::sendPasswordReset(const std::string& email, Done done) {
    request<Status>(std::move(done), [this, email] {
        if (Status s = storeStatus(); !s.ok()) return s;
        return m_store->sendOobCode(OobKind::PasswordReset, email, "").status();
    });
}

void EmbeddedAuth::sendEmailVerification(Done done) {
    request<Status>(std::move(done), [this] {
        std::lock_guard lock(m_sessionMutex);
        return withToken([&](const std::string& token) {
            return m_store->sendOobCode(OobKind::VerifyEmail, "", token).status();
        });
    });
}

// A reset's code is only a reset's: a verification code is refused here as invalid, so that a
// pasted verification link can set no password.
void EmbeddedAuth::confirmPasswordReset(const std::string& code, const std::string& newPassword,
                                        Done done) {
    request<Status>(std::move(done), [this, code, newPassword]() -> Status {
        if (Status s = storeStatus(); !s.ok()) return s;
        auto info = m_store->checkOobCode(code);
        if (!info.ok()) return codeOnly(info.status());
        if (info->kind != OobKind::PasswordReset)
            return Status::FailedPrecondition("INVALID_OOB_CODE");
        auto email = m_store->resetPassword(code, newPassword);
        if (!email.ok()) return codeOnly(email.status());
        // The store ended every session of the account, this one too if it was signed in.
        std::lock_guard lock(m_sessionMutex);
        const std::optional<User> me = currentUser();
        if (me && me->email == email.value()) endSession(false);
        return Status::Ok();
    });
}

void EmbeddedAuth::confirmEmailVerification(const std::string& code, Done done) {
    request<Status>(std::move(done), [this, code]() -> Status {
        if (Status s = storeStatus(); !s.ok()) return s;
        auto info = m_store->checkOobCode(code);
        if (!info.ok()) return codeOnly(info.status());
        if (info->kind != OobKind::VerifyEmail)
            return Status::FailedPrecondition("INVALID_OOB_CODE");
        auto account = m_store->confirmEmailVerification(code);
        if (!account.ok()) return codeOnly(account.status());
        std::lock_guard lock(m_userMutex);
        if (m_user && m_user->uid == account->uid) m_user->emailVerified = true;
        return Status::Ok();
    });
}

void EmbeddedAuth::deleteAccount(const std::string& password, Done done) {
    request<Status>(std::move(done), [this, password] {
        std::lock_guard lock(m_sessionMutex);
        return withToken([&](const std::string& token) -> Status {
            auto account = m_store->lookup(token);
            if (!account.ok()) return codeOnly(account.status());
            // The password asked for again, checked as a sign-in is; its fresh session
            // proves a recent sign-in to the store.
            auto fresh = m_store->signIn(account->email, password);
            if (!fresh.ok()) return codeOnly(fresh.status());
            if (m_options.tree)
                if (Status s = removeAccountData(*m_options.tree, account->uid); !s.ok()) return s;
            if (Status s = m_store->deleteAccount(fresh->idToken); !s.ok()) return codeOnly(s);
            endSession(false);  // the account's sessions went with it
            return Status::Ok();
        });
    });
}

}  // namespace quorin
