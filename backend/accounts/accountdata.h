#pragma once
// What the tree holds for an account, removed when the account is deleted: the user record,
// the avatar, the script library, the inbox, its records of whom it liked and its duels, in
// one write. Each player the account followed loses a follower (never below 0); other
// players' follow lists keep the id, which then names no player. Shared by quorin-server and
// the app's embedded backend; any thread.

#include <string>

#include "store/treestore.h"
#include "tree/status.h"

namespace quorin {

Status removeAccountData(TreeStore& tree, const std::string& uid);

}  // namespace quorin
