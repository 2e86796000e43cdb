#include "accounts/accountstore.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "accounts/accountengine.h"
#include "accounts/emailform.h"
#include "accounts/passwordhasher.h"

namespace quorin {

namespace {

// Kinds of rows in `throttle`, which notes what was asked for an address (known or not, so
// that the limits answer alike for both) within the window: failed sign-ins per address and
// source, mails per address (source '').
constexpr int kFailedSignIn = 0;
constexpr int kMailSent = 1;

// Expired codes are kept a while so that a late click reads EXPIRED_OOB_CODE rather than
// INVALID_OOB_CODE.
constexpr std::size_t kVerifiedTokensKept = 100000;
// 604,800,000 ms, seven days past expiry. A code that expired three days ago still has its row and
// reads as expired; sendOobCode deletes rows older than this, after which the same code is
// unknown.
constexpr std::int64_t kExpiredCodeKeepMs = 7LL * 24 * 3600 * 1000;

// The code travels as the status message, and methods here compare message() with texts such as
// EMAIL_NOT_FOUND to pick a branch, so changing a code's wording means changing those comparisons
// too.
Status accountError(const char* code) {
    return Status::FailedPrecondition(code);
}
Status invalidIdToken() {
    return Status::Unauthenticated("INVALID_ID_TOKEN");
}
Status invalidRefreshToken() {
    return Status::Unauthenticated("INVALID_REFRESH_TOKEN");
}

using TokenHash = std::array<unsigned char, 32>;

// Unkeyed BLAKE2b with a 32-byte result: the same token gives the same hash, which lets a row be
// found by equality on its hash column. No salt is needed because newToken puts 256 random bits
// into the text.
TokenHash hashToken(std::string_view token) {
    TokenHash h{};
    crypto_generichash(h.data(), h.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return h;
}

// 256 random bits as base64url without padding: safe in URLs, headers and form bodies.
std::string newToken() {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    char text[sodium_base64_ENCODED_LEN(sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(raw, sizeof raw);
    return text;
}

std::string newUid() {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string uid(28, '\0');
    // sizeof counts the literal's final zero, so 63 - 1 = 62 is the exclusive upper bound and the
    // zero is not picked. randombytes_uniform draws without the bias a plain modulo would give.
    for (char& c : uid) c = alphabet[randombytes_uniform(sizeof alphabet - 1)];
    return uid;
}

// Counts code points by skipping continuation bytes, those of the form 10xxxxxx: a letter stored
// as C3 A9 counts once, for C3. Three such letters fill 6 bytes but have length 3, which
// weakPassword refuses.
std::size_t utf8Length(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool weakPassword(const std::string& password) {
    return utf8Length(password) < 6;
}

// Bounds checked before any work is spent on a request; the code says which bound it is.
Status tooLong(const std::string& password, const std::string* displayName = nullptr) {
    // The password is bounded in bytes, since that is what the hasher has to read, and the display
    // name in characters. A value exactly at its limit passes, and so does the empty password
    // update() hands over when none is being changed.
    if (password.size() > kMaxPasswordBytes)
        return accountError("PASSWORD_TOO_LONG : Password should be at most 4096 bytes");
    if (displayName && utf8Length(*displayName) > kMaxDisplayNameCharacters)
        return accountError(
            "DISPLAY_NAME_TOO_LONG : Display name should be at most 256 characters");
    return Status::Ok();
}

constexpr std::string_view kSpace = " \t\r\n";

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// --- Statements ----------------------------------------------------------------------------

// A statement borrowed from the engine for one use; reset when it goes out of scope.
class Stmt {
public:
    explicit Stmt(AccountStatement* s) : m_s(s) {}
    ~Stmt() {
        if (m_s) m_s->reset();
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, std::string_view v) {
        m_s->bindText(i, v);
        return *this;
    }
    Stmt& bind(int i, const TokenHash& h) {
        m_s->bindBlob(i, h.data(), h.size());
        return *this;
    }
    Stmt& bind(int i, std::int64_t v) {
        m_s->bindInt(i, v);
        return *this;
    }
    Stmt& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
    Stmt& bind(int i, bool v) { return bind(i, static_cast<std::int64_t>(v ? 1 : 0)); }

    StepResult step() { return m_s->step(); }
    std::string text(int col) const { return m_s->text(col); }
    std::int64_t integer(int col) const { return m_s->integer(col); }
    Status error(const char* what) const { return m_s->error(what); }
    // Runs a statement that answers no rows.
    Status run(const char* what) {
        const StepResult rc = step();
        return rc == StepResult::Done || rc == StepResult::Row ? Status::Ok() : error(what);
    }

private:
    AccountStatement* m_s;
};

constexpr const char* kAccountColumns =
    "uid, email, email_key, display_name, photo_url, email_verified, maintainer, created_ms, "
    "last_sign_in_ms, disabled";

// Where an address of the store meets its other spellings: failed sign-ins and mails are
// counted under it too, so that a new spelling of an address is no new allowance.
std::string matchKeyOf(const std::string& email) {
    if (auto key = emailMatchKey(email)) return *key;
    if (auto key = canonicalEmail(email)) return *key;
    return email;
}

}  // namespace

struct AccountStore::Impl {
    AccountStoreOptions options;
    std::set<std::string> maintainerKeys;
    std::unique_ptr<AccountEngine> engine;
    std::mutex mutex;  // guards the engine and the verified tokens
    // Verified ID tokens by their hash, valid while the engine (the store's only writer) has
    // changed no row since verifiedAtChanges; always empty where other servers write too.
    struct HashOfHash {  // a token's hash is already spread evenly
        std::size_t operator()(const TokenHash& h) const {
            std::size_t v;
            std::memcpy(&v, h.data(), sizeof v);
            return v;
        }
    };
    std::unordered_map<TokenHash, TokenClaims, HashOfHash> verified;
    std::int64_t verifiedAtChanges = -1;
    std::unique_ptr<PasswordHasher> hasher;
    // The hash an unknown address is checked against, so that it costs what a known one does;
    // made at the first sign-in of any address, not at opening, which the app does at start.
    std::once_flag dummyMade;
    std::string dummyHash;

    const std::string& standInHash() {
        std::call_once(dummyMade, [this] {
            unsigned char random[32];
            randombytes_buf(random, sizeof random);
            char out[crypto_pwhash_STRBYTES];
            if (crypto_pwhash_str_alg(out, reinterpret_cast<const char*>(random), sizeof random,
                                      options.opsLimit, options.memLimit,
                                      crypto_pwhash_ALG_ARGON2ID13) == 0)
                dummyHash = out;
        });
        return dummyHash;
    }

    std::int64_t now() const { return options.clock(); }
    std::int64_t ms(std::chrono::seconds s) const {
        return static_cast<std::int64_t>(s.count()) * 1000;
    }

    // With the mutex held.
    Result<AccountStatement*> prepared(const std::string& sql) { return engine->prepared(sql); }

    // A write transaction; rolled back unless committed. One begun `whereShared` is a
    // transaction only where other servers write to the store too: alone, the store's lock
    // already makes its steps one.
    class Txn {
    public:
        struct WhereShared {};
        explicit Txn(Impl& impl) : m_impl(impl) { m_begun = impl.engine->begin(); }
        Txn(Impl& impl, WhereShared) : m_impl(impl), m_none(!impl.engine->shared()) {
            if (!m_none) m_begun = impl.engine->begin();
        }
        ~Txn() {
            if (m_begun.ok() && !m_done && !m_none) m_impl.engine->rollback();
        }
        const Status& begun() const { return m_begun; }
        Status commit() {
            m_done = true;
            if (m_none) return Status::Ok();
            Status s = m_impl.engine->commit();
            if (!s.ok()) m_impl.engine->rollback();
            return s;
        }

    private:
        Impl& m_impl;
        Status m_begun;
        bool m_done = false;
        bool m_none = false;  // no transaction was begun
    };

    Account readAccount(const Stmt& s) const {
        Account a;
        a.uid = s.text(0);
        a.email = s.text(1);
        a.displayName = s.text(3);
        a.photoUrl = s.text(4);
        a.emailVerified = s.integer(5) != 0;
        // A configured address is a maintainer only once its owner has proved it is theirs.
        a.maintainer =
            s.integer(6) != 0 || (a.emailVerified && maintainerKeys.count(s.text(2)) > 0);
        a.createdMs = s.integer(7);
        a.lastSignInMs = s.integer(8);
        a.disabled = s.integer(9) != 0;
        return a;
    }

    // With the mutex held. `where` names one column bound to `key`.
    Result<Account> accountWhere(const char* where, const std::string& key, const char* missing) {
        auto p = prepared(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " +
                          where + " = ?1");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, key);
        const StepResult rc = s.step();
        if (rc == StepResult::Row) return readAccount(s);
        if (rc == StepResult::Done) return accountError(missing);
        return s.error("cannot read an account");
    }
    Result<Account> accountByUid(const std::string& uid) {
        return accountWhere("uid", uid, "USER_NOT_FOUND");
    }

    // With the mutex held: the uid of the account that `email` names, "" for none. The account
    // stored under the address's exact spelling comes first, so that accounts made before
    // addresses were normalised keep working beside the ones they now collide with; else the
    // one account its spellings meet at. Where several do (made before), none is chosen: the
    // owner signs in with the spelling they signed up with.
    Result<std::string> uidFor(const std::string& email) {
        const auto canonical = canonicalEmail(email);
        if (!canonical) return std::string();
        std::string uid;
        auto exact = prepared("SELECT uid FROM accounts WHERE email_key = ?1");
        if (!exact.ok()) return exact.status();
        {
            Stmt s(*exact);
            s.bind(1, *canonical);
            const StepResult rc = s.step();
            if (rc == StepResult::Row) return s.text(0);
            if (rc != StepResult::Done) return s.error("cannot read an account");
        }
        const auto match = emailMatchKey(email);
        if (!match) return std::string();
        auto p = prepared("SELECT uid FROM accounts WHERE match_key = ?1 LIMIT 2");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, *match);
        int rows = 0;
        StepResult rc;
        while ((rc = s.step()) == StepResult::Row) {
            uid = s.text(0);
            ++rows;
        }
        if (rc != StepResult::Done) return s.error("cannot read an account");
        return rows == 1 ? uid : std::string();
    }
    // With the mutex held: the account that `email` names (EMAIL_NOT_FOUND).
    Result<Account> accountFor(const std::string& email) {
        auto uid = uidFor(email);
        if (!uid.ok()) return uid.status();
        if (uid->empty()) return accountError("EMAIL_NOT_FOUND");
        return accountWhere("uid", *uid, "EMAIL_NOT_FOUND");
    }
    // With the mutex held: whether a new account stored under these keys would be a second
    // one for an address.
    Result<bool> addressTaken(const std::string& emailKey, const std::string& matchKey) {
        auto p = prepared("SELECT 1 FROM accounts WHERE email_key = ?1 OR match_key = ?2 LIMIT 1");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, emailKey).bind(2, matchKey);
        const StepResult rc = s.step();
        if (rc == StepResult::Row) return true;
        if (rc == StepResult::Done) return false;
        return s.error("cannot read an account");
    }

    // With the mutex held, at opening: gives the accounts of an older layout their match_key.
    Status addMatchKeys() {
        std::vector<std::pair<std::string, std::string>> missing;
        {
            auto p = prepared("SELECT uid, email FROM accounts WHERE match_key = ''");
            if (!p.ok()) return p.status();
            Stmt s(*p);
            StepResult rc;
            while ((rc = s.step()) == StepResult::Row) missing.emplace_back(s.text(0), s.text(1));
            if (rc != StepResult::Done) return s.error("cannot read the accounts");
        }
        if (missing.empty()) return Status::Ok();
        Txn txn(*this);
        if (!txn.begun().ok()) return txn.begun();
        for (const auto& row : missing) {
            Status st = runBound(
                "UPDATE accounts SET match_key = ?2 WHERE uid = ?1",
                "cannot store an address's match key",
                [&](Stmt& s) { s.bind(1, row.first).bind(2, matchKeyOf(row.second)); });
            if (!st.ok()) return st;
        }
        return txn.commit();
    }

    // With the mutex held: the session behind a live ID token.
    struct TokenRow {
        std::string uid;
        std::int64_t sessionId = 0;
        std::int64_t authTimeMs = 0;
        std::int64_t expiresMs = 0;
    };
    Result<TokenRow> tokenRow(const std::string& idToken) {
        auto p = prepared(
            "SELECT s.uid, s.id, s.auth_time_ms, t.expires_ms FROM id_tokens t JOIN sessions s ON "
            "s.id = t.session_id WHERE t.hash = ?1 AND t.expires_ms > ?2");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, hashToken(idToken)).bind(2, now());
        const StepResult rc = s.step();
        if (rc == StepResult::Done) return invalidIdToken();
        if (rc != StepResult::Row) return s.error("cannot read a token");
        return TokenRow{s.text(0), s.integer(1), s.integer(2), s.integer(3)};
    }

    // With the mutex held: a new ID token for a session.
    Result<std::string> issueIdToken(std::int64_t sessionId) {
        const std::int64_t t = now();
        {
            auto p = prepared("DELETE FROM id_tokens WHERE expires_ms <= ?1");
            if (!p.ok()) return p.status();
            Stmt s(*p);
            if (Status st = s.bind(1, t).run("cannot purge tokens"); !st.ok()) return st;
        }
        std::string token = newToken();
        auto p = prepared("INSERT INTO id_tokens(hash, session_id, expires_ms) VALUES(?1, ?2, ?3)");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, hashToken(token)).bind(2, sessionId).bind(3, t + ms(options.idTokenLifetime));
        if (Status st = s.run("cannot store a token"); !st.ok()) return st;
        return token;
    }

    // With the mutex held, inside a transaction: a new session signed in at `authTimeMs`.
    Result<AccountSession> newSession(const std::string& uid, std::int64_t authTimeMs) {
        const std::int64_t t = now();
        {
            auto p = prepared("DELETE FROM sessions WHERE last_used_ms < ?1");
            if (!p.ok()) return p.status();
            Stmt s(*p);
            if (Status st = s.bind(1, t - ms(options.refreshTokenIdleLifetime))
                                .run("cannot purge sessions");
                !st.ok())
                return st;
        }
        AccountSession out;
        out.refreshToken = newToken();
        std::int64_t sessionId = 0;
        {
            auto p = prepared(
                "INSERT INTO sessions(uid, refresh_hash, auth_time_ms, last_used_ms) VALUES(?1, "
                "?2, ?3, ?4) RETURNING id");
            if (!p.ok()) return p.status();
            Stmt s(*p);
            s.bind(1, uid).bind(2, hashToken(out.refreshToken)).bind(3, authTimeMs).bind(4, t);
            if (s.step() != StepResult::Row) return s.error("cannot store a session");
            sessionId = s.integer(0);
        }
        auto id = issueIdToken(sessionId);
        if (!id.ok()) return id.status();
        out.idToken = std::move(id).value();
        out.expiresIn = options.idTokenLifetime.count();
        auto account = accountByUid(uid);
        if (!account.ok()) return account.status();
        out.account = std::move(account).value();
        return out;
    }

    Status runBound(const char* sql, const char* what, const std::function<void(Stmt&)>& binder) {
        auto p = prepared(sql);
        if (!p.ok()) return p.status();
        Stmt s(*p);
        binder(s);
        return s.run(what);
    }

    // With the mutex held: how many rows of a kind an address and source have within the
    // window, and when the latest was noted.
    struct Noted {
        int count = 0;
        std::int64_t latestMs = 0;
    };
    Result<Noted> notedInWindow(const std::string& emailKey, const std::string& source, int kind) {
        auto p = prepared(
            "SELECT count(*), coalesce(max(at_ms), 0) FROM throttle WHERE email_key = ?1 AND "
            "kind = ?2 AND source = ?3 AND at_ms > ?4");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, emailKey).bind(2, kind).bind(3, source);
        s.bind(4, now() - ms(options.failedSignInWindow));
        if (s.step() != StepResult::Row) return s.error("cannot count attempts");
        return Noted{static_cast<int>(s.integer(0)), s.integer(1)};
    }

    // With the mutex held: notes a row and forgets the rows that left the window; answers the
    // new row's id.
    Result<std::int64_t> note(const std::string& emailKey, const std::string& source, int kind) {
        const std::int64_t t = now();
        Status st = runBound("DELETE FROM throttle WHERE at_ms <= ?1", "cannot purge attempts",
                             [&](Stmt& s) { s.bind(1, t - ms(options.failedSignInWindow)); });
        if (!st.ok()) return st;
        auto p = prepared(
            "INSERT INTO throttle(email_key, source, kind, at_ms) VALUES(?1, ?2, ?3, ?4) "
            "RETURNING id");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, emailKey).bind(2, source).bind(3, kind).bind(4, t);
        if (s.step() != StepResult::Row) return s.error("cannot note an attempt");
        return s.integer(0);
    }

    // With the mutex held: whether a source may try a password for an address now. After
    // freeFailedSignIns failures within the window each further try waits twice as long as
    // the one before, from the latest failure; at maxFailedSignIns the source waits for the
    // window. Other sources are not affected.
    Result<bool> mayTry(const std::string& emailKey, const std::string& source) {
        auto n = notedInWindow(emailKey, source, kFailedSignIn);
        if (!n.ok()) return n.status();
        if (n->count >= options.maxFailedSignIns) return false;
        if (n->count < options.freeFailedSignIns) return true;
        // With freeFailedSignIns 5 and a delay of 2 s, a count of 5 waits 2 s, 6 waits 4 s and 8
        // waits 16 s (2000 << 3), up to the length of the window. The cap of 20 bounds the shift
        // however large the count grows.
        const int doublings = std::min(n->count - options.freeFailedSignIns, 20);
        const std::int64_t wait =
            std::min(ms(options.failedSignInDelay) << doublings, ms(options.failedSignInWindow));
        // latestMs is the latest noted attempt from this source. signIn does not note a try that
        // is refused here, so asking too early does not lengthen the wait.
        return now() >= n->latestMs + wait;
    }

    Result<std::string> hashPassword(const std::string& password) const {
        return hasher->hash(password);
    }

    struct OobRow {
        std::string uid;
        OobKind kind = OobKind::PasswordReset;
        std::string emailKey;
        std::int64_t expiresMs = 0;
    };
    // With the mutex held: the row of a code that may still be used.
    Result<OobRow> oobRow(const std::string& code) {
        auto p = prepared("SELECT uid, kind, email_key, expires_ms FROM oob_codes WHERE hash = ?1");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, hashToken(code));
        const StepResult rc = s.step();
        if (rc == StepResult::Done) return accountError("INVALID_OOB_CODE");
        if (rc != StepResult::Row) return s.error("cannot read a code");
        OobRow row{s.text(0), s.integer(1) == 1 ? OobKind::VerifyEmail : OobKind::PasswordReset,
                   s.text(2), s.integer(3)};
        if (row.expiresMs <= now()) return accountError("EXPIRED_OOB_CODE");
        return row;
    }

    // With the mutex held: a code's row together with its account, checked to still fit.
    Result<std::pair<OobRow, Account>> usableCode(const std::string& code) {
        auto row = oobRow(code);
        if (!row.ok()) return row.status();
        auto account = accountByUid(row->uid);
        if (!account.ok()) return accountError("INVALID_OOB_CODE");
        // The row holds the address the code was mailed to. If the account's address is another by
        // now, having the code proves nothing about the new one, so it is refused like an unknown
        // code.
        if (canonicalEmail(account->email) != row->emailKey)
            return accountError("INVALID_OOB_CODE");
        return std::make_pair(std::move(row).value(), std::move(account).value());
    }

    // With the mutex held, inside a transaction: the password, its sessions and codes.
    Status replacePassword(const std::string& uid, const std::string& hash, bool verified) {
        Status st = runBound(
            "UPDATE accounts SET password_hash = ?2, email_verified = CASE WHEN ?3 <> 0 THEN 1 ELSE email_verified END WHERE "
            "uid = ?1",
            "cannot store the password",
            [&](Stmt& s) { s.bind(1, uid).bind(2, hash).bind(3, verified); });
        if (st.ok())
            st = runBound("DELETE FROM sessions WHERE uid = ?1", "cannot end sessions",
                          [&](Stmt& s) { s.bind(1, uid); });
        if (st.ok())
            st = runBound("DELETE FROM oob_codes WHERE uid = ?1 AND kind = 0", "cannot drop codes",
                          [&](Stmt& s) { s.bind(1, uid); });
        if (st.ok())
            st = runBound(
                "DELETE FROM throttle WHERE kind = ?2 AND email_key = (SELECT match_key FROM "
                "accounts WHERE uid = ?1)",
                "cannot forget attempts", [&](Stmt& s) { s.bind(1, uid).bind(2, kFailedSignIn); });
        return st;
    }

    std::string actionLink(OobKind kind, const std::string& code) const {
        std::string base = options.serverUrl;
        while (!base.empty() && base.back() == '/') base.pop_back();
        // The code goes in unescaped, which works because base64url uses only letters, digits, -
        // and _. Trailing slashes of serverUrl are cut above, so one slash precedes the path.
        return base + "/__/auth/action?mode=" +
               (kind == OobKind::PasswordReset ? "resetPassword" : "verifyEmail") +
               "&oobCode=" + code;
    }

    MailDraft draft(OobKind kind, const Account& account, const std::string& code) const {
        MailDraft d;
        d.fromName = options.mailFromName;
        d.fromAddress = options.mailFromAddress;
        d.to = account.email;
        d.dateMs = now();
        // The display name is anyone's text and stays out: above the real link, from the
        // service's own sender, it could pass for a notice of the service.
        const std::string greeting = "Hello,\n\n";
        if (kind == OobKind::PasswordReset) {
            d.subject = "Reset your password for Quorin";
            d.body = greeting + "Follow this link to reset your Quorin password for your " +
                     account.email + " account.\n\n" + actionLink(kind, code) +
                     "\n\nIf you didn't ask to reset your password, you can ignore this "
                     "email.\n\nThanks,\n\n"
                     "Your Quorin team\n";
        } else {
            d.subject = "Verify your email for Quorin";
            d.body = greeting + "Follow this link to verify your email address.\n\n" +
                     actionLink(kind, code) +
                     "\n\nIf you didn't ask to verify this address, you can ignore this "
                     "email.\n\nThanks,\n\n"
                     "Your Quorin team\n";
        }
        return d;
    }
};

Result<std::unique_ptr<AccountStore>> AccountStore::open(AccountStoreOptions options) {
    if (sodium_init() < 0) return Status::Internal("account store: libsodium cannot start");
    if (options.file.empty() && options.postgres.empty())
        return Status::InvalidArgument("account store: no file given");
    if (options.opsLimit < crypto_pwhash_opslimit_min() ||
        options.opsLimit > crypto_pwhash_opslimit_max() ||
        options.memLimit < crypto_pwhash_memlimit_min() ||
        options.memLimit > crypto_pwhash_memlimit_max())
        return Status::InvalidArgument("account store: the password hashing cost is out of range");
    if (!options.clock)
        options.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };

    auto impl = std::make_unique<Impl>();
    {
        PasswordHasher::Options h;
        h.opsLimit = options.opsLimit;
        h.memLimit = options.memLimit;
        h.threads =
            options.hashThreads > 0
                ? options.hashThreads
                : std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
        h.queueLength = options.hashQueueLength >= 0 ? options.hashQueueLength : 4 * h.threads;
        h.checkReserve = (h.queueLength + 1) / 2;
        impl->hasher = std::make_unique<PasswordHasher>(h);
    }
    for (const std::string& e : options.maintainerEmails) {
        if (auto key = canonicalEmail(e)) impl->maintainerKeys.insert(*key);
        // The form an account made with this address stores (A-labels for a Unicode domain).
        if (auto normal = normalisedEmail(e)) impl->maintainerKeys.insert(*canonicalEmail(*normal));
    }
    auto engine = options.postgres.empty()
                      ? openSqliteAccountEngine(options.file)
                      : openPostgresAccountEngine(options.postgres, options.postgresPassword);
    if (!engine.ok()) return engine.status();
    impl->engine = std::move(engine).value();
    impl->options = std::move(options);
    std::lock_guard lock(impl->mutex);
    if (Status s = impl->engine->prepareSchema(); !s.ok()) return s;
    if (Status s = impl->addMatchKeys(); !s.ok()) return s;
    return std::unique_ptr<AccountStore>(new AccountStore(std::move(impl)));
}

AccountStore::AccountStore(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
AccountStore::~AccountStore() = default;

Status AccountStore::check() {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->engine->check();
}

int AccountStore::passwordJobsAtOnce() const {
    return m_impl->hasher->capacity();
}

int AccountStore::passwordChecksReserved() const {
    return m_impl->hasher->checkReserve();
}

PasswordHasher::Load AccountStore::passwordJobs() const {
    return m_impl->hasher->load();
}

Result<AccountSession> AccountStore::signUp(const std::string& email, const std::string& password) {
    Impl& d = *m_impl;
    // A new account stores its address in one form, and no other spelling of that mailbox
    // may make a second account.
    const auto normal = normalisedEmail(email);
    if (!normal) return accountError("INVALID_EMAIL");
    const std::string key = *canonicalEmail(*normal);
    const std::string match = matchKeyOf(*normal);
    if (Status st = tooLong(password); !st.ok()) return st;
    if (weakPassword(password)) return accountError("WEAK_PASSWORD");
    {
        // Refuse a taken address before paying for the hash; checked again before the insert.
        std::lock_guard lock(d.mutex);
        auto taken = d.addressTaken(key, match);
        if (!taken.ok()) return taken.status();
        if (*taken) return accountError("EMAIL_EXISTS");
    }
    auto hash = d.hashPassword(password);
    if (!hash.ok()) return hash.status();

    std::lock_guard lock(d.mutex);
    Impl::Txn txn(d);
    if (!txn.begun().ok()) return txn.begun();
    auto taken = d.addressTaken(key, match);
    if (!taken.ok()) return taken.status();
    if (*taken) return accountError("EMAIL_EXISTS");
    const std::string uid = newUid();
    const std::int64_t t = d.now();
    auto p = d.prepared(
        "INSERT INTO accounts(uid, email, email_key, match_key, password_hash, created_ms, "
        "last_sign_in_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6)");
    if (!p.ok()) return p.status();
    {
        Stmt s(*p);
        s.bind(1, uid).bind(2, *normal).bind(3, key).bind(4, match);
        s.bind(5, *hash).bind(6, t);
        const StepResult rc = s.step();
        if (rc == StepResult::Conflict) return accountError("EMAIL_EXISTS");
        if (rc != StepResult::Done) return s.error("cannot create the account");
    }
    auto session = d.newSession(uid, t);
    if (!session.ok()) return session.status();
    if (Status st = txn.commit(); !st.ok()) return st;
    return session;
}

Result<AccountSession> AccountStore::signIn(const std::string& email, const std::string& password,
                                            const std::string& source) {
    Impl& d = *m_impl;
    if (Status st = tooLong(password); !st.ok()) return st;
    if (!canonicalEmail(email)) return accountError("INVALID_EMAIL");
    const std::string throttleKey = matchKeyOf(email);
    std::string uid, hash;
    bool disabled = false;
    std::int64_t attemptId = 0;
    {
        std::lock_guard lock(d.mutex);
        auto found = d.uidFor(email);
        if (!found.ok()) return found.status();
        if (!found->empty()) {
            auto p =
                d.prepared("SELECT uid, password_hash, disabled FROM accounts WHERE uid = ?1");
            if (!p.ok()) return p.status();
            Stmt s(*p);
            s.bind(1, *found);
            const StepResult rc = s.step();
            if (rc == StepResult::Row) {
                uid = s.text(0);
                hash = s.text(1);
                disabled = s.integer(2) != 0;
            } else if (rc != StepResult::Done) {
                return s.error("cannot read an account");
            }
        }
        // An unknown address is throttled, checked and answered like a known one, so that
        // neither the answer nor its time tells whether an account exists. Counting and
        // noting are one step, so that guesses sent to several servers at once are counted
        // as one source's.
        Impl::Txn txn(d, Impl::Txn::WhereShared{});
        if (!txn.begun().ok()) return txn.begun();
        auto may = d.mayTry(throttleKey, source);
        if (!may.ok()) return may.status();
        if (!*may) return accountError("TOO_MANY_ATTEMPTS_TRY_LATER");
        // The attempt counts as failed until the password proves right, so that concurrent
        // guesses cannot pass the limit while their hashes are being checked.
        auto id = d.note(throttleKey, source, kFailedSignIn);
        if (!id.ok()) return id.status();
        attemptId = *id;
        if (Status c = txn.commit(); !c.ok()) return c;
    }
    const std::string& standIn = d.standInHash();
    auto right = d.hasher->verify(uid.empty() ? standIn : hash, password);
    if (!right.ok()) {
        // Not checked at all (the hashing pool is full): no guess was made.
        std::lock_guard lock(d.mutex);
        d.runBound("DELETE FROM throttle WHERE id = ?1", "cannot forget an attempt",
                   [&](Stmt& s) { s.bind(1, attemptId); });
        return right.status();
    }
    if (uid.empty() || !*right) return accountError("INVALID_LOGIN_CREDENTIALS");
    if (disabled) return accountError("USER_DISABLED");

    std::optional<std::string> rehashed;
    if (crypto_pwhash_str_needs_rehash(hash.c_str(), d.options.opsLimit, d.options.memLimit) != 0) {
        auto h = d.hashPassword(password);
        if (h.ok()) rehashed = std::move(h).value();
    }

    std::lock_guard lock(d.mutex);
    Impl::Txn txn(d);
    if (!txn.begun().ok()) return txn.begun();
    const std::int64_t t = d.now();
    // Only this source's failures are forgotten: another source that guesses stays slowed.
    Status st =
        d.runBound("DELETE FROM throttle WHERE email_key = ?1 AND kind = ?2 AND source = ?3",
                   "cannot forget attempts",
                   [&](Stmt& s) { s.bind(1, throttleKey).bind(2, kFailedSignIn).bind(3, source); });
    if (st.ok())
        st = d.runBound("UPDATE accounts SET last_sign_in_ms = ?2 WHERE uid = ?1",
                        "cannot note the sign-in", [&](Stmt& s) { s.bind(1, uid).bind(2, t); });
    if (st.ok() && rehashed)
        st = d.runBound(
            "UPDATE accounts SET password_hash = ?3 WHERE uid = ?1 AND password_hash = ?2",
            "cannot store the password",
            [&](Stmt& s) { s.bind(1, uid).bind(2, hash).bind(3, *rehashed); });
    if (!st.ok()) return st;
    auto session = d.newSession(uid, t);
    if (!session.ok()) {
        // The account went away while its password was checked.
        if (session.status().message() == "USER_NOT_FOUND")
            return accountError("INVALID_LOGIN_CREDENTIALS");
        return session.status();
    }
    if (Status c = txn.commit(); !c.ok()) return c;
    return session;
}

Result<AccountSession> AccountStore::refresh(const std::string& refreshToken) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    Impl::Txn txn(d);
    if (!txn.begun().ok()) return txn.begun();
    const std::int64_t t = d.now();
    std::int64_t sessionId = 0;
    std::string uid;
    {
        auto p = d.prepared(
            "SELECT id, uid FROM sessions WHERE refresh_hash = ?1 AND last_used_ms >= ?2");
        if (!p.ok()) return p.status();
        Stmt s(*p);
        s.bind(1, hashToken(refreshToken)).bind(2, t - d.ms(d.options.refreshTokenIdleLifetime));
        const StepResult rc = s.step();
        if (rc == StepResult::Done) return invalidRefreshToken();
        if (rc != StepResult::Row) return s.error("cannot read a session");
        sessionId = s.integer(0);
        uid = s.text(1);
    }
    Status st =
        d.runBound("UPDATE sessions SET last_used_ms = ?2 WHERE id = ?1", "cannot note the refresh",
                   [&](Stmt& s) { s.bind(1, sessionId).bind(2, t); });
    if (!st.ok()) return st;
    auto id = d.issueIdToken(sessionId);
    if (!id.ok()) return id.status();
    auto account = d.accountByUid(uid);
    if (!account.ok()) return invalidRefreshToken();
    if (Status c = txn.commit(); !c.ok()) return c;
    return AccountSession{std::move(account).value(), std::move(id).value(), refreshToken,
                          d.options.idTokenLifetime.count()};
}

Result<TokenClaims> AccountStore::verifyIdToken(const std::string& idToken) {
    Impl& d = *m_impl;
    const TokenHash key = hashToken(idToken);
    std::lock_guard lock(d.mutex);
    // Every request with a token comes here: where this store is the only writer, the answer
    // is kept until anything in it changes (a sign-out, a password change, a role or a
    // deletion all change rows) or the token expires, so that reads never queue behind each
    // other for two lookups. Where other servers write too, every check asks the engine, so
    // that a sign-out on any of them holds here at once.
    const std::optional<std::int64_t> changes = d.engine->changeCount();
    if (!changes || *changes != d.verifiedAtChanges || d.verified.size() >= kVerifiedTokensKept) {
        d.verified.clear();
        d.verifiedAtChanges = changes.value_or(-1);
    }
    if (auto it = d.verified.find(key); it != d.verified.end() && it->second.expiresAtMs > d.now())
        return it->second;
    auto row = d.tokenRow(idToken);
    if (!row.ok()) return row.status();
    auto account = d.accountByUid(row->uid);
    if (!account.ok()) return invalidIdToken();
    TokenClaims claims{account->uid,        account->email,  account->emailVerified,
                       account->maintainer, row->authTimeMs, row->expiresMs};
    if (changes) d.verified.insert_or_assign(key, claims);
    return claims;
}

Status AccountStore::signOut(const std::string& token) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    const TokenHash h = hashToken(token);
    // The token may be a refresh token or an ID token; either leads to the session row, whose ID
    // tokens go by cascade. An unknown token deletes nothing and still answers Ok, so signing out
    // twice is no error.
    return d.runBound(
        "DELETE FROM sessions WHERE refresh_hash = ?1 OR id = (SELECT session_id FROM id_tokens "
        "WHERE hash = ?1)",
        "cannot end the session", [&](Stmt& s) { s.bind(1, h); });
}

Result<Account> AccountStore::lookup(const std::string& idToken) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    auto row = d.tokenRow(idToken);
    if (!row.ok()) return row.status();
    auto account = d.accountByUid(row->uid);
    if (!account.ok()) return invalidIdToken();
    return account;
}

// Without a new password the answer carries the account but no tokens, because the caller's
// session goes on. With one, replacePassword ends that session too, and the caller has to switch
// to the tokens returned here.
Result<AccountSession> AccountStore::update(const std::string& idToken,
                                            const AccountUpdate& update) {
    Impl& d = *m_impl;
    std::optional<std::string> hash;
    if (Status st = tooLong(update.password.value_or(std::string()),
                            update.displayName ? &*update.displayName : nullptr);
        !st.ok())
        return st;
    if (update.password) {
        if (weakPassword(*update.password)) return accountError("WEAK_PASSWORD");
        {
            std::lock_guard lock(d.mutex);
            auto row = d.tokenRow(idToken);
            if (!row.ok()) return row.status();
            // The age is taken from the password sign-in, not the last refresh. With a limit of
            // 300 s, a sign-in 301 s ago is refused and one exactly 300 s ago passes. Testing it
            // here spares a refused request the hash.
            if (d.now() - row->authTimeMs > d.ms(d.options.recentSignIn))
                return accountError("CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
        }
        auto h = d.hashPassword(*update.password);
        if (!h.ok()) return h.status();
        hash = std::move(h).value();
    }

    std::lock_guard lock(d.mutex);
    Impl::Txn txn(d);
    if (!txn.begun().ok()) return txn.begun();
    // Looked up again because the token may have expired, or its session ended, while the hash was
    // computed without the lock.
    auto row = d.tokenRow(idToken);
    if (!row.ok()) return row.status();
    const std::string uid = row->uid;
    Status st = d.runBound(
        "UPDATE accounts SET display_name = coalesce(?2, display_name), photo_url = coalesce(?3, "
        "photo_url) "
        "WHERE uid = ?1",
        "cannot update the profile", [&](Stmt& s) {
            // A field not given stays unbound, hence NULL, and coalesce keeps the column. An empty
            // string is not NULL and does clear the field.
            s.bind(1, uid);
            if (update.displayName) s.bind(2, *update.displayName);
            if (update.photoUrl) s.bind(3, *update.photoUrl);
        });
    if (!st.ok()) return st;
    AccountSession out;
    if (hash) {
        if (st = d.replacePassword(uid, *hash, false); !st.ok()) return st;
        auto session = d.newSession(uid, d.now());
        if (!session.ok()) return session.status();
        out = std::move(session).value();
    } else {
        auto account = d.accountByUid(uid);
        if (!account.ok()) return invalidIdToken();
        out.account = std::move(account).value();
    }
    if (Status c = txn.commit(); !c.ok()) return c;
    return out;
}

Status AccountStore::deleteAccount(const std::string& idToken) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    auto row = d.tokenRow(idToken);
    if (!row.ok()) return row.status();
    if (d.now() - row->authTimeMs > d.ms(d.options.recentSignIn))
        return accountError("CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
    // Sessions, ID tokens and codes follow by cascade. Throttle rows are keyed by address, not
    // uid, and stay until they leave the window. What the tree holds for the uid is not touched
    // here; removeAccountData deals with that.
    return d.runBound("DELETE FROM accounts WHERE uid = ?1", "cannot delete the account",
                      [&](Stmt& s) { s.bind(1, row->uid); });
}

Result<std::string> AccountStore::sendOobCode(OobKind kind, const std::string& email,
                                              const std::string& idToken) {
    Impl& d = *m_impl;
    if (!d.options.mail) return Status::Unavailable("no mail is configured");
    const std::string code = newToken();
    const TokenHash codeHash = hashToken(code);
    Account account;
    {
        std::lock_guard lock(d.mutex);
        Result<Account> found = Status::Internal("");
        std::string key;
        if (kind == OobKind::PasswordReset) {
            if (!canonicalEmail(email)) return accountError("INVALID_EMAIL");
            key = matchKeyOf(email);
            found = d.accountFor(email);
            if (!found.ok() && found.status().message() != "EMAIL_NOT_FOUND") return found.status();
        } else {
            auto row = d.tokenRow(idToken);
            if (!row.ok()) return row.status();
            found = d.accountByUid(row->uid);
            if (!found.ok()) return invalidIdToken();
            key = matchKeyOf(found->email);
        }

        Impl::Txn txn(d);
        if (!txn.begun().ok()) return txn.begun();
        // Mails are counted per address, known or not, so that the limit tells nothing either.
        auto sent = d.notedInWindow(key, "", kMailSent);
        if (!sent.ok()) return sent.status();
        if (sent->count >= d.options.maxMailsPerWindow)
            return accountError("TOO_MANY_ATTEMPTS_TRY_LATER");
        if (auto a = d.note(key, "", kMailSent); !a.ok()) return a.status();
        if (!found.ok()) {
            // A reset for an address without an account is accepted like any other; there is
            // nobody to write to.
            if (Status c = txn.commit(); !c.ok()) return c;
            return trimmed(email);
        }
        account = std::move(found).value();
        const std::int64_t t = d.now();
        Status st = d.runBound("DELETE FROM oob_codes WHERE expires_ms < ?1", "cannot purge codes",
                               [&](Stmt& s) { s.bind(1, t - kExpiredCodeKeepMs); });
        if (st.ok())
            st = d.runBound(
                "INSERT INTO oob_codes(hash, uid, kind, email_key, expires_ms) VALUES(?1, ?2, ?3, "
                "?4, ?5)",
                "cannot store the code", [&](Stmt& s) {
                    s.bind(1, codeHash)
                        .bind(2, account.uid)
                        .bind(3, kind == OobKind::VerifyEmail ? 1 : 0);
                    s.bind(4, *canonicalEmail(account.email))
                        .bind(5, t + d.ms(d.options.oobCodeLifetime));
                });
        if (!st.ok()) return st;
        if (Status c = txn.commit(); !c.ok()) return c;
    }

    auto message = composeMail(d.draft(kind, account, code));
    Status sent = message.ok() ? d.options.mail->send(*message) : message.status();
    if (!sent.ok()) {
        // A code nobody received must not stay usable.
        std::lock_guard lock(d.mutex);
        d.runBound("DELETE FROM oob_codes WHERE hash = ?1", "cannot drop the code",
                   [&](Stmt& s) { s.bind(1, codeHash); });
        return Status::Unavailable("the mail cannot be sent: " + sent.message());
    }
    // The address as asked for, so that the answer looks the same for an unknown one.
    return kind == OobKind::PasswordReset ? trimmed(email) : account.email;
}

Result<OobCodeInfo> AccountStore::checkOobCode(const std::string& code) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    auto usable = d.usableCode(code);
    if (!usable.ok()) return usable.status();
    return OobCodeInfo{usable->first.kind, usable->second.email};
}

Result<std::string> AccountStore::resetPassword(const std::string& code,
                                                const std::string& newPassword) {
    Impl& d = *m_impl;
    {
        // A first look, so that a bad code is answered before a hash is paid for and before the
        // new password is judged.
        std::lock_guard lock(d.mutex);
        auto usable = d.usableCode(code);
        if (!usable.ok()) return usable.status();
        if (usable->first.kind != OobKind::PasswordReset) return accountError("INVALID_OOB_CODE");
    }
    if (Status st = tooLong(newPassword); !st.ok()) return st;
    if (weakPassword(newPassword)) return accountError("WEAK_PASSWORD");
    auto hash = d.hashPassword(newPassword);
    if (!hash.ok()) return hash.status();

    std::lock_guard lock(d.mutex);
    Impl::Txn txn(d);
    if (!txn.begun().ok()) return txn.begun();
    // Checked again: another request may have used the code while the hash was computed.
    auto usable = d.usableCode(code);
    if (!usable.ok()) return usable.status();
    if (usable->first.kind != OobKind::PasswordReset) return accountError("INVALID_OOB_CODE");
    // true marks the address verified, which also makes a configured maintainer address count as
    // one. The used code's row goes inside replacePassword.
    if (Status st = d.replacePassword(usable->second.uid, *hash, true); !st.ok()) return st;
    if (Status c = txn.commit(); !c.ok()) return c;
    return usable->second.email;
}

Result<Account> AccountStore::confirmEmailVerification(const std::string& code) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    Impl::Txn txn(d);
    if (!txn.begun().ok()) return txn.begun();
    auto usable = d.usableCode(code);
    if (!usable.ok()) return usable.status();
    if (usable->first.kind != OobKind::VerifyEmail) return accountError("INVALID_OOB_CODE");
    const std::string uid = usable->second.uid;
    // Using the code and setting the flag share one transaction, so a failure between them does
    // not use up the code.
    Status st = d.runBound("DELETE FROM oob_codes WHERE hash = ?1", "cannot use the code",
                           [&](Stmt& s) { s.bind(1, hashToken(code)); });
    if (st.ok())
        st = d.runBound("UPDATE accounts SET email_verified = 1 WHERE uid = ?1",
                        "cannot verify the address", [&](Stmt& s) { s.bind(1, uid); });
    if (!st.ok()) return st;
    // Read again after the UPDATE, since usable holds the account as it was, perhaps unverified
    // and not yet a maintainer.
    auto account = d.accountByUid(uid);
    if (!account.ok()) return account.status();
    if (Status c = txn.commit(); !c.ok()) return c;
    return account;
}

Result<Account> AccountStore::findByEmail(const std::string& email) {
    if (!canonicalEmail(email)) return accountError("INVALID_EMAIL");
    std::lock_guard lock(m_impl->mutex);
    return m_impl->accountFor(email);
}

Result<Account> AccountStore::findByUid(const std::string& uid) {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->accountByUid(uid);
}

Result<Account> AccountStore::setMaintainer(const std::string& email, bool maintainer) {
    Impl& d = *m_impl;
    if (!canonicalEmail(email)) return accountError("INVALID_EMAIL");
    std::lock_guard lock(d.mutex);
    auto account = d.accountFor(email);
    if (!account.ok()) return account.status();
    Status st = d.runBound("UPDATE accounts SET maintainer = ?2 WHERE uid = ?1",
                           "cannot set the role",
                           [&](Stmt& s) { s.bind(1, account->uid).bind(2, maintainer); });
    if (!st.ok()) return st;
    return d.accountByUid(account->uid);
}

Result<std::vector<Account>> AccountStore::listAccounts(const std::string& afterUid, int limit) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    auto p = d.prepared(std::string("SELECT ") + kAccountColumns +
                        " FROM accounts WHERE uid > ?1 ORDER BY uid LIMIT ?2");
    if (!p.ok()) return p.status();
    Stmt s(*p);
    s.bind(1, afterUid).bind(2, std::clamp(limit, 1, 10000));
    std::vector<Account> out;
    StepResult rc;
    while ((rc = s.step()) == StepResult::Row) out.push_back(d.readAccount(s));
    if (rc != StepResult::Done) return s.error("cannot list the accounts");
    return out;
}

Result<Account> AccountStore::setDisabled(const std::string& uid, bool disabled) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    Impl::Txn txn(d);
    if (!txn.begun().ok()) return txn.begun();
    Status st =
        d.runBound("UPDATE accounts SET disabled = ?2 WHERE uid = ?1", "cannot disable the account",
                   [&](Stmt& s) { s.bind(1, uid).bind(2, disabled); });
    if (st.ok() && disabled)
        st = d.runBound("DELETE FROM sessions WHERE uid = ?1", "cannot end the sessions",
                        [&](Stmt& s) { s.bind(1, uid); });
    if (!st.ok()) return st;
    auto account = d.accountByUid(uid);
    if (!account.ok()) return account.status();
    if (Status c = txn.commit(); !c.ok()) return c;
    return account;
}

Status AccountStore::endSessions(const std::string& uid) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    if (auto a = d.accountByUid(uid); !a.ok()) return a.status();
    return d.runBound("DELETE FROM sessions WHERE uid = ?1", "cannot end the sessions",
                      [&](Stmt& s) { s.bind(1, uid); });
}

Status AccountStore::deleteAccountByUid(const std::string& uid) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    if (auto a = d.accountByUid(uid); !a.ok()) return a.status();
    return d.runBound("DELETE FROM accounts WHERE uid = ?1", "cannot delete the account",
                      [&](Stmt& s) { s.bind(1, uid); });
}

Status AccountStore::noteModeration(const ModerationEntry& e) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    return d.runBound(
        "INSERT INTO moderation_log(at_ms, by_uid, by_email, action, target, detail) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
        "cannot note the moderation", [&](Stmt& s) {
            s.bind(1, e.atMs ? e.atMs : d.now()).bind(2, e.byUid).bind(3, e.byEmail);
            s.bind(4, e.action).bind(5, e.target).bind(6, e.detail);
        });
}

Result<std::vector<ModerationEntry>> AccountStore::moderationLog(int limit) {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    auto p = d.prepared(
        "SELECT at_ms, by_uid, by_email, action, target, detail FROM moderation_log "
        "ORDER BY id DESC LIMIT ?1");
    if (!p.ok()) return p.status();
    Stmt s(*p);
    s.bind(1, std::clamp(limit, 1, 100000));
    std::vector<ModerationEntry> out;
    StepResult rc;
    while ((rc = s.step()) == StepResult::Row)
        out.push_back({s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5)});
    if (rc != StepResult::Done) return s.error("cannot read the moderation log");
    return out;
}


Result<std::vector<std::vector<Account>>> AccountStore::collidingAccounts() {
    Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    auto p = d.prepared(std::string("SELECT ") + kAccountColumns +
                        ", match_key FROM accounts WHERE match_key IN (SELECT match_key FROM "
                        "accounts GROUP BY match_key HAVING count(*) > 1) ORDER BY match_key, "
                        "created_ms, uid");
    if (!p.ok()) return p.status();
    Stmt s(*p);
    std::vector<std::vector<Account>> groups;
    std::string last;
    StepResult rc;
    while ((rc = s.step()) == StepResult::Row) {
        std::string match = s.text(10);  // after the account columns
        if (groups.empty() || match != last) groups.emplace_back();
        groups.back().push_back(d.readAccount(s));
        last = std::move(match);
    }
    if (rc != StepResult::Done) return s.error("cannot read the accounts");
    return groups;
}


}  // namespace quorin
