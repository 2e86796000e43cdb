#pragma once
// SecretServiceCredentialStore keeps the app's secrets (a session's refresh token, the Maya
// pairing secrets) in the desktop's keychain through the Secret Service (libsecret): the
// keyring daemon holds them encrypted under the user's login, so nothing readable lies in the
// app's folder. Each secret is one item of the default collection, found by the attributes
// "store" (the app's data folder, so that two data folders never share a secret) and "key".
// Safe for concurrent callers (libsecret's synchronous calls).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/auth.h"

namespace quorin {

class SecretServiceCredentialStore : public CredentialStore {
public:
    // The keychain for the data folder `scope`, once a write, a read and an erase of a probe
    // item have worked; nothing (with the reason in `why`) where no Secret Service runs or
    // its default collection cannot be used.
    static std::unique_ptr<SecretServiceCredentialStore> open(const std::string& scope,
                                                              std::string* why = nullptr);

    std::optional<std::string> read(const std::string& key) override;
    Status write(const std::string& key, const std::string& secret) override;
    Status erase(const std::string& key) override;
    std::string place() const override { return "keychain"; }

private:
    explicit SecretServiceCredentialStore(std::string scope) : m_scope(std::move(scope)) {}
    std::string m_scope;
};

}  // namespace quorin
