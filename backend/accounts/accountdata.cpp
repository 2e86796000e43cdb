/*
 * Deletes an account's data with one update, built after reading the account's follow list, which
 * that same update removes.
 */
#include "accounts/accountdata.h"

#include "tree/path.h"
#include "tree/value.h"

namespace quorin {

Status removeAccountData(TreeStore& tree, const std::string& uid) {
    // The id becomes part of paths, so it must be a valid key before any is built.
    if (Status s = validateKey(uid); !s.ok()) return s;
    UpdateMap removal;
    auto following = tree.get(Path::parse("users/" + uid + "/following"));
    if (!following.ok()) return following.status();
    if (following->is_object()) {
        for (const auto& [followed, name] : following->items()) {
            (void)name;
            // The account's own record is deleted below, so it gets no decrement.
            if (followed == uid || !validateKey(followed).ok()) continue;
            auto n = tree.get(Path::parse("users/" + followed + "/followers"));
            if (!n.ok()) return n.status();
            // A missing or zero count is left alone, so 1 becomes 0 and 0 stays 0.
            if (n->is_number() && n->get<double>() >= 1)
                removal.emplace_back("/users/" + followed + "/followers", serverIncrement(-1));
        }
    }
    for (const char* top : {"users", "avatars", "scripts", "messages", "likes", "duels"})
        removal.emplace_back(std::string("/") + top + "/" + uid, Value());
    return tree.update(removal);
}

}  // namespace quorin
