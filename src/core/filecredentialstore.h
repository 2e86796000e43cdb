#pragma once
// FileCredentialStore keeps secrets (the remembered password, a server session's refresh
// token) in one encrypted file in the app's private data folder, for platforms without a
// keychain. The secrets are sealed with libsodium's secretbox (XSalsa20-Poly1305) under a
// random key kept in a separate file; both files and their folder are readable by the
// owner only (0600 / 0700). Every write replaces the file atomically. Safe for concurrent
// callers within one process.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "client/auth.h"

namespace quorin {

class FileCredentialStore : public CredentialStore {
public:
    // `folder` is created (owner-only) when missing.
    explicit FileCredentialStore(std::filesystem::path folder);

    std::optional<std::string> read(const std::string& key) override;
    Status write(const std::string& key, const std::string& secret) override;
    Status erase(const std::string& key) override;
    std::string place() const override { return "file"; }
    // Every secret of the file, for the move into a keychain; empty when it cannot be read.
    std::map<std::string, std::string> all();
    // Deletes the file and its key (once its secrets live elsewhere).
    Status removeFiles();

    std::filesystem::path dataFile() const { return m_folder / "credentials.bin"; }
    std::filesystem::path keyFile() const { return m_folder / "credentials.key"; }

private:
    Status ensureKey();
    Status load(std::map<std::string, std::string>& out);
    Status store(const std::map<std::string, std::string>& all);

    std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::string m_key;  // empty until loaded or created
};

}  // namespace quorin
