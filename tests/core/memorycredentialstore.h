#pragma once
// An in-memory CredentialStore for tests: the platform's protected storage cannot run here.
// Shared by reference between two service instances, it plays the device across a restart.
// Safe for concurrent callers.

#include <map>
#include <mutex>
#include <string>

#include "client/auth.h"

namespace quorin {

class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<std::string> read(const std::string& key) override {
        std::lock_guard lock(m_mutex);
        auto it = m_secrets.find(key);
        if (it == m_secrets.end()) return std::nullopt;
        return it->second;
    }
    Status write(const std::string& key, const std::string& secret) override {
        std::lock_guard lock(m_mutex);
        m_secrets[key] = secret;
        return Status::Ok();
    }
    Status erase(const std::string& key) override {
        std::lock_guard lock(m_mutex);
        m_secrets.erase(key);
        return Status::Ok();
    }
    std::map<std::string, std::string> all() const {
        std::lock_guard lock(m_mutex);
        return m_secrets;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_secrets;
};

}  // namespace quorin
