#pragma once
// The top-level nodes of the tree whose children each belong to one account (users/<uid>/...,
// scripts/<uid>/...): quorin-server counts each account's bytes there for its storage quota,
// and whatever writes the server's tree from outside it (quorin-admin migrate) counts them the
// same way.

#include <string>
#include <vector>

namespace quorin {

inline std::vector<std::string> quotaAccountNodes() {
    return {"users", "avatars", "scripts", "messages", "likes"};
}

}  // namespace quorin
