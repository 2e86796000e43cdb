#pragma once
// Rules are the server's access rules, read from a rules file in the dialect's JSON form:
//
//   {"rules": {"users": {".read": "auth != null", "$uid": {".write": "auth.uid == $uid"}}}}
//
// `.read` and `.write` cascade: a rule that grants at a node grants everything below it, and
// nothing below can take that back. A write is allowed when every node it changes is granted
// by a `.write` on the way from the root to that node; `.validate` must hold at every level
// written (the nodes from the root down to each written path and every node of the values
// written), except where the new data is null. `$name` keys match any key and bind `$name`.
// `.indexOn` declares the children the store indexes. `.hide` is our own: where it is true for
// the reader, the field is left out of every answer that contains it, and reading it directly
// is refused. `bytes()` on a snapshot is ours as well: the node's size as compact JSON text (0
// when missing), so that a `.validate` can bound a whole record however many children it has.
// Everything not granted is refused; an error inside a rule refuses too, and an
// error inside `.hide` hides.
//
// A Rules object is immutable once parsed; any number of threads may use one at once.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/treestore.h"
#include "tree/path.h"
#include "tree/status.h"
#include "tree/value.h"

namespace quorin {

// The signed-in account as the rules see it: `auth.uid`, `auth.token.email`,
// `auth.token.email_verified`, `auth.token.maintainer`.
struct RuleAuth {
    std::string uid;
    std::string email;
    bool emailVerified = false;
    bool maintainer = false;
};

class Rules {
public:
    // Parses a rules file. Errors name the rule's path and what is wrong with it
    // ("/users/$uid/.write: unknown variable 'usr' at 4").
    static Result<Rules> parse(std::string_view jsonText);
    static Result<Rules> fromValue(const Value& rulesFile);

    // The indexes the store must keep, one per `.indexOn` entry.
    std::vector<IndexRule> indexes() const;

    // Whether `auth` may read `path`: granted by a `.read` on the way there and not hidden.
    Status checkRead(const Path& path, const std::optional<RuleAuth>& auth, const TreeView& tree,
                     std::int64_t nowMs) const;
    // Whether an ordered query of `path` by `child` could reveal a hidden field: ordering or
    // filtering by a hidden child is refused like reading it.
    Status checkQueryOrder(const Path& path, const std::string& child,
                           const std::optional<RuleAuth>& auth, const TreeView& tree,
                           std::int64_t nowMs) const;
    // Removes from `value` (the answer for `path`) every field hidden from `auth`. With
    // `shallow`, `value` is the shallow answer (children as true) and hidden children go.
    void filterHidden(const Path& path, Value& value, const std::optional<RuleAuth>& auth,
                      const TreeView& tree, std::int64_t nowMs) const;
    // True when some `.hide` exists, so callers can skip filtering entirely.
    bool hidesAnything() const;

    struct Node;

    // Hidden fields for an answer written out member by member instead of filtered whole,
    // with the verdicts filterHidden gives. A walk stands at one node of the answer; the
    // tree it was made with must outlive it and its children.
    class Walk {
    public:
        // Whether the member `key` of this node is left out; if not, `child` becomes the walk
        // at that member.
        bool hides(const std::string& key, Walk& child) const;
        // Whether a member at or below this node may be hidden; when not, none needs asking.
        bool hidesBelow() const;

    private:
        friend class Rules;
        struct Context;
        std::shared_ptr<const Context> m_context;
        const Node* m_node = nullptr;
        std::map<std::string, std::string> m_vars;
        Path m_path;
    };
    // The walk at `path` (the answer's path) for `auth`.
    Walk hiddenWalk(const Path& path, const std::optional<RuleAuth>& auth, const TreeView& tree,
                    std::int64_t nowMs) const;

    // Whether `auth` may make `write` on the tree `before` (inside the store's write
    // transaction): ok, or PermissionDenied.
    Status checkWrite(const TreeView& before, const ResolvedWrite& write,
                      const std::optional<RuleAuth>& auth, std::int64_t nowMs) const;

    // The rules file text normalised as JSON, for `check-rules` and logs.
    const Value& source() const;

private:
    std::shared_ptr<const Node> m_root;
    std::shared_ptr<const Value> m_source;
    bool m_hides = false;
};

}  // namespace quorin
