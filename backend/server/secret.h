#pragma once
// The server's own secret: 32 random bytes made at the first start and kept in the data
// folder as "server.secret", readable by the owner only. It keys what the server signs (the
// forms of the account action pages) and never leaves the process: not logged, not answered.
// Callable from any thread; two servers starting on one folder at once agree on one secret.

#include <filesystem>
#include <string>

#include "tree/status.h"

namespace quorin {

inline constexpr std::size_t kServerSecretBytes = 32;

// Creates `dataDir` (owner-only) when missing, then reads the secret, making it first when
// there is none. A secret file of the wrong size fails with a message naming the file; one
// that others may read is made owner-only again.
Result<std::string> loadOrCreateServerSecret(const std::filesystem::path& dataDir);

}  // namespace quorin
