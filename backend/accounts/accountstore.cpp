#include "accounts/accountstore.h"

namespace quorin {

namespace {
Status notYet() { return Status::Unavailable("the account store is not built yet"); }
}  // namespace

struct AccountStore::Impl {
    AccountStoreOptions options;
};

Result<std::unique_ptr<AccountStore>> AccountStore::open(AccountStoreOptions options) {
    auto impl = std::make_unique<Impl>();
    impl->options = std::move(options);
    return std::unique_ptr<AccountStore>(new AccountStore(std::move(impl)));
}
AccountStore::AccountStore(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
AccountStore::~AccountStore() = default;

Status AccountStore::check() { return notYet(); }
Result<AccountSession> AccountStore::signUp(const std::string&, const std::string&) { return notYet(); }
Result<AccountSession> AccountStore::signIn(const std::string&, const std::string&) { return notYet(); }
Result<AccountSession> AccountStore::refresh(const std::string&) { return notYet(); }
Result<TokenClaims> AccountStore::verifyIdToken(const std::string&) { return notYet(); }
Status AccountStore::signOut(const std::string&) { return notYet(); }
Result<Account> AccountStore::lookup(const std::string&) { return notYet(); }
Result<AccountSession> AccountStore::update(const std::string&, const AccountUpdate&) { return notYet(); }
Status AccountStore::deleteAccount(const std::string&) { return notYet(); }
Result<std::string> AccountStore::sendOobCode(OobKind, const std::string&, const std::string&) {
    return notYet();
}
Result<OobCodeInfo> AccountStore::checkOobCode(const std::string&) { return notYet(); }
Result<std::string> AccountStore::resetPassword(const std::string&, const std::string&) { return notYet(); }
Result<Account> AccountStore::confirmEmailVerification(const std::string&) { return notYet(); }
Result<Account> AccountStore::findByEmail(const std::string&) { return notYet(); }
Result<Account> AccountStore::findByUid(const std::string&) { return notYet(); }
Result<Account> AccountStore::setMaintainer(const std::string&, bool) { return notYet(); }

std::optional<std::string> canonicalEmail(const std::string&) { return std::nullopt; }

}  // namespace quorin
