#pragma once
// AccountStore keeps the e-mail and password accounts of quorin-server and of the app's
// embedded backend on an engine (accountengine.h): one SQLite file of their own (WAL), or a
// PostgreSQL database that several servers share: accounts, password hashes
// (Argon2id), sessions with their ID and refresh tokens (only hashes are stored), one-time
// codes for password resets and e-mail verification, and the failed sign-ins of the last
// window. It speaks the accounts dialect: every refusal is a Status whose message is the
// dialect's code, as listed below, so that the HTTP layer answers
// {"error":{"code":400,"message":"<code>"}} without translating.
//
// Codes: EMAIL_EXISTS, EMAIL_NOT_FOUND, INVALID_EMAIL, INVALID_LOGIN_CREDENTIALS,
// WEAK_PASSWORD, PASSWORD_TOO_LONG and DISPLAY_NAME_TOO_LONG (each followed by " : " and the
// bound), TOO_MANY_ATTEMPTS_TRY_LATER, CREDENTIAL_TOO_OLD_LOGIN_AGAIN, INVALID_OOB_CODE,
// EXPIRED_OOB_CODE, USER_NOT_FOUND and USER_DISABLED come as Status::FailedPrecondition;
// INVALID_ID_TOKEN (an ID token that is unknown, expired or revoked) and INVALID_REFRESH_TOKEN (a
// refresh token that is unknown, expired or revoked) as Status::Unauthenticated. A failure of the
// store itself is Status::Internal with a description for the log (Unavailable while a
// PostgreSQL database cannot be reached); a mail that cannot be
// handed on is Status::Unavailable, and so is a password that cannot be hashed or checked
// now because the hashing pool's queue is full (message kPasswordHashingBusy).
//
// Thread-safe: every method may be called from any thread at the same time. Calls block
// (SQL and, for sign-in, sign-up and password changes, Argon2id on the store's own bounded
// pool of hashing threads), so call them from worker threads. Passwords and tokens never appear in
// a Status message or anywhere in the file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/emailform.h"
#include "accounts/mail.h"
#include "accounts/passwordhasher.h"
#include "tree/status.h"

namespace quorin {

// Bounds of what an account holds, checked before any work is spent on it.
inline constexpr std::size_t kMaxPasswordBytes = 4096;
inline constexpr std::size_t kMaxDisplayNameCharacters = 256;

struct AccountStoreOptions {
    // The SQLite file; created with its folder (owner-only) when missing.
    std::filesystem::path file;
    // A PostgreSQL database (libpq URL or connection string) in place of the file: the one
    // that several servers share. Its password, when the URL carries none and libpq's
    // password file is not used, goes in postgresPassword (never in the URL on a command
    // line, where every user of the machine can read it).
    std::string postgres;
    std::string postgresPassword;

    // Where the reset and verification mails go. Without a sender, sendOobCode fails with
    // Unavailable and creates no code.
    std::shared_ptr<MailSender> mail;
    // The server's address as the mail's reader reaches it; links in mails point to
    // <serverUrl>/__/auth/action?mode=<resetPassword|verifyEmail>&oobCode=<code>.
    std::string serverUrl = "http://127.0.0.1:8787";
    std::string mailFromName = "Quorin";
    std::string mailFromAddress = "noreply@localhost";

    // Accounts with these e-mails (compared without letter case) have the maintainer role,
    // whatever setMaintainer says, once the address is verified (a verification link or a
    // password reset from a mail to it): signing up with an address proves nothing.
    std::vector<std::string> maintainerEmails;

    // Argon2id cost. The defaults are libsodium's interactive level; tests lower them to
    // libsodium's minimum (kTestOpsLimit, kTestMemLimit) so that they run fast.
    unsigned long long opsLimit = 2;  // crypto_pwhash_OPSLIMIT_INTERACTIVE
    std::size_t memLimit = 67108864;  // crypto_pwhash_MEMLIMIT_INTERACTIVE
    static constexpr unsigned long long kTestOpsLimit = 1;
    static constexpr std::size_t kTestMemLimit = 8192;
    // The hashing pool: how many hashes run at once (0: half the processors, 1 to 4) and how
    // many more may wait (-1: four per thread); beyond that a request is refused at once
    // (Unavailable, kPasswordHashingBusy). Each running hash holds memLimit bytes. Of the
    // waiting places, half (rounded up) are kept for checks of a password, which run before
    // waiting hashes: sign-ins, which many clients make at once, are answered while sign-ups
    // fill the rest.
    int hashThreads = 0;
    int hashQueueLength = -1;

    // Milliseconds since the epoch; the system clock unless a test sets its own.
    std::function<std::int64_t()> clock;

    std::chrono::seconds idTokenLifetime{3600};
    // A refresh token ends when it has not been used for this long (and at sign-out, at a
    // password change or reset, and when the account is deleted).
    std::chrono::seconds refreshTokenIdleLifetime{std::chrono::hours(24 * 60)};
    std::chrono::seconds oobCodeLifetime{3600};
    // A password change or an account deletion needs a sign-in with the password at most
    // this long ago; older sessions get CREDENTIAL_TOO_OLD_LOGIN_AGAIN.
    std::chrono::seconds recentSignIn{300};
    // Failed sign-ins are counted per address and source (the client's address), for known
    // and unknown addresses alike, and never keep out another source: after
    // freeFailedSignIns failures within failedSignInWindow, the source's next try waits
    // failedSignInDelay from its latest failure, each further one twice as long; after
    // maxFailedSignIns it waits until the oldest failure leaves the window. A try that comes
    // too early answers TOO_MANY_ATTEMPTS_TRY_LATER, checks no password and does not count.
    // Reset and verification mails of one address are limited to maxMailsPerWindow within
    // the same window.
    int freeFailedSignIns = 3;
    std::chrono::seconds failedSignInDelay{1};
    int maxFailedSignIns = 10;
    std::chrono::seconds failedSignInWindow{900};
    int maxMailsPerWindow = 5;
};

// An account as callers see it.
struct Account {
    std::string uid;    // localId: 28 characters of [A-Za-z0-9]
    // As stored at sign-up: normalisedEmail of the address given (accounts made before
    // addresses were normalised keep theirs as given, surrounding white space removed).
    std::string email;
    std::string displayName;
    std::string photoUrl;
    bool emailVerified = false;
    bool maintainer = false;
    std::int64_t createdMs = 0;
    std::int64_t lastSignInMs = 0;  // 0 until the first sign-in with the password
    bool disabled = false;          // by a maintainer: no sign-in until enabled again
    friend bool operator==(const Account&, const Account&) = default;
};

// The answer of a sign-up, sign-in, refresh or password change.
struct AccountSession {
    Account account;
    std::string idToken;         // 256 random bits, base64url without padding
    std::string refreshToken;    // likewise; stays the same across refreshes of its session
    std::int64_t expiresIn = 0;  // seconds until the ID token expires
};

// What an ID token proves (for the access rules: auth.uid, auth.token.*).
struct TokenClaims {
    std::string uid;
    std::string email;
    bool emailVerified = false;
    bool maintainer = false;
    std::int64_t authTimeMs = 0;   // when the session signed in with the password
    std::int64_t expiresAtMs = 0;  // when this ID token stops being valid
};

// One line of the moderation log: which maintainer did what to whom, and when.
struct ModerationEntry {
    std::int64_t atMs = 0;
    std::string byUid;
    std::string byEmail;
    std::string action;  // "disable", "enable", "delete", "end-sessions", "remove-script", ...
    std::string target;  // the account's uid, or the tree path removed
    std::string detail;  // what the target was (an e-mail address), or empty
};

enum class OobKind { PasswordReset, VerifyEmail };

// A one-time code as its action page shows it before the action is taken.
struct OobCodeInfo {
    OobKind kind = OobKind::PasswordReset;
    std::string email;
};

// The profile fields an update changes; a field left empty (nullopt) stays as it is; an
// empty text clears the display name or photo address.
struct AccountUpdate {
    std::optional<std::string> displayName;
    std::optional<std::string> photoUrl;
    std::optional<std::string> password;
};

class AccountStore {
public:
    // Opens (creating when needed) the file named in the options. Fails with Internal when
    // the file cannot be opened, is no SQLite file, or has a newer schema than this code.
    static Result<std::unique_ptr<AccountStore>> open(AccountStoreOptions options);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Ok while the file or database answers; the dependency check of the embedded backend and the
    // server's health answer use it.
    Status check();
    // How many password hashes and checks the hashing pool takes at once (running and
    // queued); callers that wait for it need no more threads than this.
    int passwordJobsAtOnce() const;
    // How many of those only checks of a password (sign-ins) may take.
    int passwordChecksReserved() const;
    // The hashing pool's jobs now (for an operator's metrics).
    PasswordHasher::Load passwordJobs() const;

    // Creates an account and signs it in; the account stores normalisedEmail(email).
    // INVALID_EMAIL (also for format characters, see emailform.h), WEAK_PASSWORD (fewer than
    // 6 characters), PASSWORD_TOO_LONG (over kMaxPasswordBytes), EMAIL_EXISTS (also for
    // another spelling of an account's address: letter case, NFC or NFD, full-width letters,
    // the domain as Unicode or A-labels).
    Result<AccountSession> signUp(const std::string& email, const std::string& password);
    // The account is the one stored under the address's exact spelling (letter case aside),
    // else the one account that its spellings meet at; where several accounts made before
    // addresses were normalised meet there, only the exact spelling signs in.
    // INVALID_LOGIN_CREDENTIALS for an unknown address and a wrong password alike, after the
    // same work; TOO_MANY_ATTEMPTS_TRY_LATER for a source that keeps failing (see the
    // options); PASSWORD_TOO_LONG. `source` is the client's address ("" in-process). A
    // success forgets that source's failures for the address and starts a new session.
    Result<AccountSession> signIn(const std::string& email, const std::string& password,
                                  const std::string& source = {});
    // A new ID token for the session of a refresh token (INVALID_REFRESH_TOKEN).
    Result<AccountSession> refresh(const std::string& refreshToken);
    // INVALID_ID_TOKEN when the token is unknown, expired or revoked.
    Result<TokenClaims> verifyIdToken(const std::string& idToken);
    // Ends the session that an ID token or a refresh token belongs to, with all of its
    // tokens. An unknown token is not an error: the session is gone either way.
    Status signOut(const std::string& token);

    Result<Account> lookup(const std::string& idToken);
    // Changes the profile of the token's account (DISPLAY_NAME_TOO_LONG past
    // kMaxDisplayNameCharacters). A new password (WEAK_PASSWORD, PASSWORD_TOO_LONG,
    // CREDENTIAL_TOO_OLD_LOGIN_AGAIN) ends every session of the account and answers a new
    // one (idToken and refreshToken set); otherwise they come back empty.
    Result<AccountSession> update(const std::string& idToken, const AccountUpdate& update);
    // Removes the account, its sessions and codes (CREDENTIAL_TOO_OLD_LOGIN_AGAIN).
    Status deleteAccount(const std::string& idToken);

    // PASSWORD_RESET is addressed by e-mail (`email`), VERIFY_EMAIL by the signed-in account
    // (`idToken`). Drafts the mail with a link to the action page and hands it to the
    // MailSender; answers the e-mail as asked for (reset) or the account's (verification). A
    // reset for a well-formed address without an account is answered the same way and sends
    // nothing. The code lives
    // oobCodeLifetime and works once; TOO_MANY_ATTEMPTS_TRY_LATER past maxMailsPerWindow.
    Result<std::string> sendOobCode(OobKind kind, const std::string& email,
                                    const std::string& idToken);
    // What a code would do, without using it (INVALID_OOB_CODE, EXPIRED_OOB_CODE).
    Result<OobCodeInfo> checkOobCode(const std::string& code);
    // Uses a PASSWORD_RESET code: sets the password (WEAK_PASSWORD or PASSWORD_TOO_LONG, and
    // the code stays usable), marks the e-mail verified, ends every session and forgets failed
    // sign-ins. Answers the account's e-mail.
    Result<std::string> resetPassword(const std::string& code, const std::string& newPassword);
    // Uses a VERIFY_EMAIL code; a code for an address the account no longer has is invalid.
    Result<Account> confirmEmailVerification(const std::string& code);

    // For maintainers' tools; the caller checks that the asker may do it.
    Result<Account> findByEmail(const std::string& email);
    Result<Account> findByUid(const std::string& uid);
    // Gives or takes the maintainer role; answers the account as it now is (a verified
    // address in maintainerEmails stays a maintainer).
    Result<Account> setMaintainer(const std::string& email, bool maintainer);
    // Accounts whose addresses are spellings of one mailbox, all made before addresses were
    // normalised: one group per mailbox, oldest account first.
    Result<std::vector<std::vector<Account>>> collidingAccounts();

    // Moderation, for maintainers (the caller checks the role). Accounts in uid order after
    // `afterUid` (empty: from the first), at most `limit`.
    Result<std::vector<Account>> listAccounts(const std::string& afterUid, int limit);
    // Disabling ends every session of the account at once, and its password no longer signs
    // in (USER_DISABLED, answered only to the right password, so a guesser learns nothing);
    // enabling lets it sign in again. USER_NOT_FOUND for an unknown uid.
    Result<Account> setDisabled(const std::string& uid, bool disabled);
    // Ends every session of the account: its ID and refresh tokens stop working.
    Status endSessions(const std::string& uid);
    // Deletes the account, its sessions and codes (the tree's records are the caller's).
    Status deleteAccountByUid(const std::string& uid);
    // Appends to the moderation log (kept in this file, so backups hold it), and reads its
    // latest `limit` lines, newest first.
    Status noteModeration(const ModerationEntry& entry);
    Result<std::vector<ModerationEntry>> moderationLog(int limit);

    struct Impl;

private:
    explicit AccountStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quorin
