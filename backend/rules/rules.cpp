#include "rules/rules.h"

#include <map>
#include <set>

#include "rules/expression_internal.h"

namespace quorin {

using rules::DataSource;
using rules::Expression;
using rules::jsonStringSize;
using rules::Names;
using rules::Scope;

// One level of the rules file, holding the rules written at that path and the nodes below it.
// Walks pass raw pointers to nodes, which stay valid only while some owner keeps the root alive.
struct Rules::Node {
    // Empty means the file has no such rule here, which is not the same as a constant false: a
    // missing .validate lets the data pass, while `false` refuses it.
    std::optional<Expression> read, write, validate, hide;
    std::vector<std::string> indexOn;
    std::map<std::string, std::shared_ptr<Node>> named;
    std::string wildName;
    std::shared_ptr<Node> wild;
    bool validateBelow = false;  // this node or a descendant has .validate
    bool hideBelow = false;      // a descendant has .hide

    // A named child wins over the wildcard, and the two are not merged: with both `admin` and
    // `$uid` below a node, the key "admin" sees only the rules of `admin` and binds nothing. The
    // binding goes into the caller's map, so a caller that tries several siblings needs a fresh
    // copy of `vars` for each. Null means that no rule covers the key or what lies below it.
    const Node* match(const std::string& key, std::map<std::string, std::string>& vars) const {
        if (auto it = named.find(key); it != named.end()) return it->second.get();
        if (wild) {
            vars[wildName] = key;
            return wild.get();
        }
        return nullptr;
    }
};

namespace {

using Node = Rules::Node;
using Vars = std::map<std::string, std::string>;

// Equal paths count as prefixes, so this reads as "`a` is at or above `b`": /users is a prefix of
// /users and of /users/alice, but /users/alice is not one of /users.
bool isPrefix(const Path& a, const Path& b) {
    if (a.depth() > b.depth()) return false;
    for (std::size_t i = 0; i < a.depth(); ++i) {
        if (a.keys()[i] != b.keys()[i]) return false;
    }
    return true;
}

// Points into `v`, so the result lives no longer than `v` does. Anything but an object, arrays
// included, has no children here.
const Value* childOf(const Value& v, const std::string& key) {
    if (v.is_object()) {
        auto it = v.find(key);
        return it == v.end() ? nullptr : &*it;
    }
    return nullptr;
}

// Follows keys[from..] down from `v` without copying. With `from` at the end of `keys` the result
// is `v` itself, and the first missing step ends the walk with null.
const Value* subRef(const Value& v, const std::vector<std::string>& keys, std::size_t from) {
    const Value* cur = &v;
    for (std::size_t i = from; i < keys.size() && cur; ++i) cur = childOf(*cur, keys[i]);
    return cur;
}

// The copying form of subRef, with a missing node given as a null value.
Value sub(const Value& v, const std::vector<std::string>& keys, std::size_t from) {
    const Value* cur = subRef(v, keys, from);
    return cur ? *cur : Value(nullptr);
}

// Drops nulls and empty objects, as the tree does: a node left empty disappears.
void prune(Value& v) {
    if (!v.is_object()) return;
    for (auto it = v.begin(); it != v.end();) {
        // Children go first, so that emptiness travels upwards: in {"a":{"b":null}} `a` becomes
        // null, is erased, and the whole value becomes null.
        prune(*it);
        if (it->is_null()) {
            it = v.erase(it);
        } else {
            ++it;
        }
    }
    if (v.empty()) v = nullptr;
}

// Places `value` at `keys[from..]` below `base` and removes parents left empty.
void place(Value& base, const std::vector<std::string>& keys, std::size_t from, Value value) {
    // The end of the path: what was here is replaced as a whole, not merged with the new value.
    if (from == keys.size()) {
        prune(value);
        base = std::move(value);
        return;
    }
    if (!base.is_object()) {
        // Removing something below a leaf or a missing node leaves `base` as it is; without this,
        // the leaf would be turned into an object and then dropped.
        if (value.is_null()) return;
        base = Value::object();
    }
    // Creates a null member when the key is missing. If nothing gets placed below, the erase after
    // the recursion takes it out again.
    Value& child = base[keys[from]];
    place(child, keys, from + 1, std::move(value));
    // These two steps run at each level as the recursion returns, so removing the last leaf of a
    // branch also removes every parent it leaves empty.
    if (child.is_null()) base.erase(keys[from]);
    if (base.empty()) base = nullptr;
}

// The tree keeps no empty objects, so this is what "has children" means for a node.
bool isRecord(const Value& v) {
    return v.is_object() && !v.empty();
}
// Whether `v` leaves something in the tree: not null, nor only nulls and empty objects.
bool hasContent(const Value& v) {
    // Uses the same test as prune, but stops at the first leaf found and changes nothing.
    if (!v.is_object()) return !v.is_null();
    for (const auto& child : v) {
        if (hasContent(child)) return true;
    }
    return false;
}
// Zero stands for a missing node, where the JSON text `null` would count four. Every value that is
// present has at least one character, so callers can test the size for presence.
std::size_t sizeOf(const Value& v) {
    return v.is_null() ? 0 : rules::jsonTextSize(v);
}
// The size of `v` as the tree would keep it (nulls and empty objects dropped), without
// pruning a copy.
std::size_t prunedSize(const Value& v) {
    if (!v.is_object()) return sizeOf(v);
    std::size_t members = 0, count = 0;
    for (const auto& [key, child] : v.items()) {
        // A child of size zero would be pruned, so neither its key nor its comma counts. For
        // {"a":1,"b":null} only `a` counts: 3 for the quoted key, 1 for the colon and 1 for the
        // value make 5, and the braces make 7, the length of {"a":1}.
        if (std::size_t size = prunedSize(child)) {
            members += jsonStringSize(key) + 1 + size;
            ++count;
        }
    }
    return count ? members + 2 + (count - 1) : 0;
}

// The tree before the write (or the current tree of a read), with what one check has read
// kept so that a rule asking twice costs one lookup.
class TreeSource : public DataSource {
public:
    explicit TreeSource(const TreeView& tree) : m_tree(tree) {}
    // What was read may be large, and a value's own destructor allocates: taken apart without
    // allocating, it cannot end the process when memory has run out (while an exception from
    // the check unwinds, say).
    ~TreeSource() override {
        for (auto& [path, value] : m_cache) dismantle(value);
    }
    Value get(const Path& path) const override { return node(path); }
    bool hasChildren(const Path& path) const override { return isRecord(node(path)); }
    std::size_t bytes(const Path& path) const override { return sizeOf(node(path)); }
    // The node as read once and kept; stable for the check's lifetime.
    const Value& node(const Path& path) const {
        auto it = m_cache.find(path);
        if (it == m_cache.end()) it = m_cache.emplace(path, m_tree.get(path)).first;
        return it->second;
    }
    bool exists(const Path& path) const override {
        auto it = m_cache.find(path);
        if (it != m_cache.end()) return !it->second.is_null();
        return m_tree.exists(path);
    }

private:
    const TreeView& m_tree;
    mutable std::map<Path, Value> m_cache;
};

// The tree as it will be after the write: the tree before with every resolved write placed.
class AfterSource : public DataSource {
public:
    AfterSource(const TreeSource& before, const ResolvedWrite& write)
        : m_before(before), m_write(write) {}
    ~AfterSource() override {  // as ~TreeSource
        for (auto& [path, value] : m_cache) dismantle(value);
    }
    Value get(const Path& path) const override { return node(path); }
    // A node that a write below it gives content has children after the write, whatever it
    // holds: answered without reading it (a record's parent can be a whole library).
    bool hasChildren(const Path& path) const override {
        return filledBelow(path) || isRecord(node(path));
    }
    bool exists(const Path& path) const override {
        if (filledBelow(path)) return true;
        if (!touches(path) && !m_cache.count(path)) return m_before.exists(path);
        return !node(path).is_null();
    }
    // The node's size after the write, without building it: where one write gives the node
    // whole (the write is at or above it), measured in the write itself; where writes land
    // below it, its size before with each written child's size exchanged. A record's bound is
    // checked without copying a large write into the record.
    std::size_t bytes(const Path& path) const override {
        if (auto it = m_cache.find(path); it != m_cache.end()) return sizeOf(it->second);
        return sizeAfter(path, nullptr);
    }

private:
    // What bytes() answers for `path`, whose node before the write is `before` (read from
    // the tree when null).
    std::size_t sizeAfter(const Path& path, const Value* before) const {
        // A write at or above the node decides its whole content, so the old value plays no part,
        // and the first such write settles it. For a write at /a and a path /a/b/c, the value is
        // looked up from key index 1 on, that is `b`, then `c`.
        for (const auto& [wp, wv] : m_write.writes) {
            if (!isPrefix(wp, path)) continue;
            const Value* v = subRef(wv, path.keys(), wp.depth());
            return v ? prunedSize(*v) : 0;
        }
        // A set, because several writes may land below the same child, and that child must be
        // exchanged once only. The recursion then takes all of its writes together.
        std::set<std::string> written;  // the children that some write lands in
        for (const auto& [wp, wv] : m_write.writes) {
            if (wp.depth() > path.depth() && isPrefix(path, wp))
                written.insert(wp.keys()[path.depth()]);
        }
        const Value& old = before ? *before : m_before.node(path);
        if (written.empty()) return sizeOf(old);
        // An object's text is its braces, its members ("key":value) and a comma between each
        // two: keep the members' total and count, and exchange the written ones.
        std::size_t members = 0, count = 0;
        if (isRecord(old)) {
            count = old.size();
            // Takes off the two braces and the commas. For {"a":1,"bc":22}, 15 characters long,
            // this leaves 12: 5 for `a` and 7 for `bc`. Writing 333 to `bc` then takes off 7 and
            // adds 8, and 13 with braces and one comma gives 16.
            members = sizeOf(old) - 2 - (count - 1);
        }
        // Handed down for a child that did not exist before. A null pointer would make the
        // recursion ask the tree for it, while this value says that it is known to be missing.
        static const Value none;
        for (const auto& key : written) {
            const Value* was = childOf(old, key);
            if (was) {
                members -= jsonStringSize(key) + 1 + sizeOf(*was);
                --count;
            }
            // Size zero means that the child is gone after the write, so it stays out of both the
            // total and the count.
            if (std::size_t size = sizeAfter(path.child(key), was ? was : &none)) {
                members += jsonStringSize(key) + 1 + size;
                ++count;
            }
        }
        return count ? members + 2 + (count - 1) : 0;
    }
    // Whether no write is at or above `path` and one below it leaves content there: then the
    // node has children after the write, whatever it held, and nothing needs reading (the
    // parent of a record can be a whole library).
    bool filledBelow(const Path& path) const {
        bool filled = false;
        for (const auto& [wp, wv] : m_write.writes) {
            // A write that covers the node replaces all of it, so the node's content has to be
            // looked up in that write instead.
            if (isPrefix(wp, path)) return false;
            filled = filled || (wp.depth() > path.depth() && isPrefix(path, wp) && hasContent(wv));
        }
        return filled;
    }
    // Whether some write is at, above or below `path`.
    bool touches(const Path& path) const {
        for (const auto& [wp, wv] : m_write.writes) {
            if (isPrefix(wp, path) || isPrefix(path, wp)) return true;
        }
        return false;
    }
    const Value& node(const Path& path) const {
        // The tree after the write is built only for the paths that rules ask about, each of them
        // once.
        auto it = m_cache.find(path);
        if (it == m_cache.end()) it = m_cache.emplace(path, compute(path)).first;
        return it->second;
    }

    // Builds the node in one of three ways: cut out of a write at or above it, copied from the
    // earlier tree with each write below it placed, or taken unchanged when no write concerns it.
    Value compute(const Path& path) const {
        for (const auto& [wp, wv] : m_write.writes) {
            if (isPrefix(wp, path)) {
                Value v = sub(wv, path.keys(), wp.depth());
                // The written value may hold nulls and empty objects that the tree would drop.
                // Rules must not see them, or exists() and hasChildren() would disagree with the
                // stored result.
                prune(v);
                return v;
            }
        }
        Value base;
        bool touched = false;
        for (const auto& [wp, wv] : m_write.writes) {
            if (isPrefix(path, wp)) {
                // Copied once, at the first write below the node; copying again for a later write
                // would lose the ones already placed.
                if (!touched) base = m_before.node(path);
                touched = true;
                // Both paths start at the root, so the node's depth is the index of the first key
                // of `wp` below it: for node /a and a write at /a/b/c, placing starts at index 1,
                // `b`.
                place(base, wp.keys(), path.depth(), wv);
            }
        }
        return touched ? base : m_before.node(path);
    }

    const TreeSource& m_before;
    const ResolvedWrite& m_write;
    mutable std::map<Path, Value> m_cache;
};

// ---- parsing ----------------------------------------------------------------------------

std::string ruleText(const std::vector<std::string>& rulePath) {
    // Gives the place for error messages, with wildcards as written: "/users/$uid/.write". An
    // empty list is the root.
    std::string s;
    for (const auto& k : rulePath) s += "/" + k;
    return s.empty() ? "/" : s;
}

// Fills `node` from `obj` and recurses into its children. `rulePath` serves the error messages,
// and `wildcards` holds the names bound between the root and this node. The first error ends the
// whole parse, so on that way out `rulePath` is left as it stands.
Status parseNode(const Value& obj, std::vector<std::string>& rulePath,
                 std::vector<std::string>& wildcards, Node& node) {
    if (!obj.is_object())
        return Status::InvalidArgument(ruleText(rulePath) + ": a rule node must be an object");
    for (const auto& [key, v] : obj.items()) {
        rulePath.push_back(key);
        std::string where = ruleText(rulePath);
        if (key.starts_with(".")) {
            if (key == ".read" || key == ".write" || key == ".validate" || key == ".hide") {
                std::optional<Expression> e;
                if (v.is_boolean()) {
                    e = Expression::constant(v.get<bool>());
                } else if (v.is_string()) {
                    // An expression may name only wildcards bound at this node or above it.
                    // `newData` is known only to the two rules evaluated for writes, so using it
                    // in .read or .hide is refused at load time.
                    Names names{wildcards, key == ".write" || key == ".validate"};
                    auto parsed = Expression::parse(v.get<std::string>(), names);
                    if (!parsed.ok())
                        return Status::InvalidArgument(where + ": " + parsed.status().message());
                    e = std::move(parsed).value();
                } else {
                    return Status::InvalidArgument(where +
                                                   ": must be a boolean or an expression string");
                }
                if (key == ".read") node.read = std::move(e);
                if (key == ".write") node.write = std::move(e);
                if (key == ".validate") node.validate = std::move(e);
                if (key == ".hide") node.hide = std::move(e);
            } else if (key == ".indexOn") {
                // A single name is treated as a list of one, so both forms pass through the same
                // checks.
                std::vector<Value> list =
                    v.is_array() ? v.get<std::vector<Value>>() : std::vector<Value>{v};
                for (const auto& c : list) {
                    if (!c.is_string() || c.get<std::string>().empty()) {
                        return Status::InvalidArgument(where +
                                                       ": must be a child name or a list of them");
                    }
                    node.indexOn.push_back(c.get<std::string>());
                }
            } else {
                return Status::InvalidArgument(where +
                                               ": unknown rule (expected .read, .write, .validate, "
                                               ".hide or .indexOn)");
            }
        } else if (key.starts_with("$")) {
            // One node can hold one wildcard, as match would have no way to choose between two.
            if (node.wild) {
                return Status::InvalidArgument(where + ": a second wildcard beside " +
                                               node.wildName);
            }
            // Bindings are kept by name, so a repeated name further down the path would overwrite
            // the outer value.
            for (const auto& w : wildcards) {
                if (w == key)
                    return Status::InvalidArgument(where + ": wildcard " + key +
                                                   " used twice on one path");
            }
            if (Status s = validateKey(key.substr(1)); !s.ok() || key.size() < 2) {
                return Status::InvalidArgument(where + ": bad wildcard name");
            }
            node.wildName = key;
            node.wild = std::make_shared<Node>();
            // Added before the recursion so that the wildcard's own rules can use it, and removed
            // afterwards so that its siblings cannot.
            wildcards.push_back(key);
            Status s = parseNode(v, rulePath, wildcards, *node.wild);
            wildcards.pop_back();
            if (!s.ok()) return s;
        } else {
            if (Status s = validateKey(key); !s.ok())
                return Status::InvalidArgument(where + ": " + s.message());
            auto child = std::make_shared<Node>();
            Status s = parseNode(v, rulePath, wildcards, *child);
            if (!s.ok()) return s;
            node.named.emplace(key, std::move(child));
        }
        rulePath.pop_back();
    }
    // Runs after the children are parsed, as it sums up their flags. The two flags differ:
    // validateBelow includes the node's own .validate, while hideBelow speaks of descendants only,
    // because callers test the node's own `hide` separately.
    node.validateBelow = node.validate.has_value();
    auto collect = [&](const Node& c) {
        node.validateBelow |= c.validateBelow;
        node.hideBelow |= c.hide.has_value() || c.hideBelow;
    };
    for (const auto& [k, c] : node.named) collect(*c);
    if (node.wild) collect(*node.wild);
    return Status::Ok();
}

// Wildcards stay in the path by name: an .indexOn of "name" under `$uid` in `users` gives the path
// /users/$uid with the child "name".
void collectIndexes(const Node& node, const Path& at, std::vector<IndexRule>& out) {
    for (const auto& c : node.indexOn) out.push_back({at, c});
    for (const auto& [k, c] : node.named) collectIndexes(*c, at.child(k), out);
    if (node.wild) collectIndexes(*node.wild, at.child(node.wildName), out);
}

// ---- evaluation -------------------------------------------------------------------------

// The account is read in place by the rules (Scope::account): no `auth` object is made.
struct Evaluator {
    const RuleAuth* account;  // null when signed out
    const DataSource& current;
    const DataSource* next;
    std::int64_t now;

    bool rule(const Expression& e, const Path& path, const Vars& vars) const {
        Scope s{nullptr, &current, next, path, vars, now, account};
        return e.evaluate(s);
    }
    // An error inside .hide hides: a field is shown only when the rule plainly says so.
    bool hidden(const Expression& e, const Path& path, const Vars& vars) const {
        Scope s{nullptr, &current, nullptr, path, vars, now, account};
        std::string error;
        bool h = e.evaluate(s, &error);
        return h || !error.empty();
    }

    void filter(const Node& node, const Path& path, Value& value, const Vars& vars) const {
        if (!value.is_object()) return;
        for (auto it = value.begin(); it != value.end();) {
            // The rule node first: the bindings are copied only for a member that may hide.
            auto named = node.named.find(it.key());
            const Node* c = named != node.named.end() ? named->second.get() : node.wild.get();
            if (c && (c->hide || c->hideBelow)) {
                Vars v = vars;
                node.match(it.key(), v);
                Path p = path.child(it.key());
                if (c->hide && hidden(*c->hide, p, v)) {
                    it = value.erase(it);
                    continue;
                }
                if (c->hideBelow) filter(*c, p, it.value(), v);
            }
            ++it;
        }
    }
};

// Whether every node that the write changes below `path` is granted: `node`'s own .write
// (unless `skipSelf`, when the caller has asked it already), or, where before and after are
// both objects (or missing), every child on its own. A leaf that no rule grants refuses.
bool writeGranted(const Evaluator& ev, const Node& node, const Path& path, const Vars& vars,
                  const Value& before, const Value& after, bool skipSelf) {
    if (!skipSelf && node.write && ev.rule(*node.write, path, vars)) return true;
    // Splitting into children makes sense only if nothing but members comes or goes. When a leaf
    // is written, removed or turned into an object, the node itself changes, and only its own
    // .write or one above could have allowed it.
    bool structural = (before.is_object() || before.is_null()) &&
                      (after.is_object() || after.is_null()) &&
                      !(before.is_null() && after.is_null());
    if (!structural) return false;
    // The union of both sides, so that a removed child needs a grant just as an added one does. If
    // {"a":1} becomes {"b":2}, both `a` and `b` are asked.
    std::set<std::string> keys;
    if (before.is_object()) {
        for (const auto& [k, v] : before.items()) keys.insert(k);
    }
    if (after.is_object()) {
        for (const auto& [k, v] : after.items()) keys.insert(k);
    }
    static const Value none;
    for (const auto& k : keys) {
        Vars v = vars;
        const Node* c = node.match(k, v);
        // A key that no rule covers can hold no grant further down either, so the whole write is
        // refused.
        if (!c) return false;
        const Value* b = childOf(before, k);
        const Value* a = childOf(after, k);
        if (!writeGranted(ev, *c, path.child(k), v, b ? *b : none, a ? *a : none, false))
            return false;
    }
    return true;
}

// Checks the nodes below `path`, not the one at `path`, which the caller has validated already.
// `after` is the pruned value after the write, and it is walked together with the rules.
bool validateSubtree(const Evaluator& ev, const Node& node, const Path& path, const Vars& vars,
                     const Value& after) {
    if (!after.is_object()) return true;
    for (const auto& [k, child] : after.items()) {
        Vars v = vars;
        const Node* c = node.match(k, v);
        // Data that no rule describes passes, since .validate restricts only where it is written.
        // Branches without any .validate are skipped whole, which keeps large writes cheap.
        if (!c || !c->validateBelow || child.is_null()) continue;
        Path p = path.child(k);
        if (c->validate && !ev.rule(*c->validate, p, v)) return false;
        if (!validateSubtree(ev, *c, p, v, child)) return false;
    }
    return true;
}

}  // namespace

Result<Rules> Rules::parse(std::string_view jsonText) {
    // The third argument turns off exceptions, so bad text comes back as a discarded value, tested
    // next.
    Value v = Value::parse(jsonText, nullptr, false, true);  // comments allowed
    if (v.is_discarded()) return Status::InvalidArgument("the rules file is not valid JSON");
    return fromValue(v);
}

Result<Rules> Rules::fromValue(const Value& file) {
    if (!file.is_object() || !file.contains("rules")) {
        return Status::InvalidArgument("the rules file must be an object with a \"rules\" member");
    }
    for (const auto& [k, v] : file.items()) {
        if (k != "rules")
            return Status::InvalidArgument("unknown member \"" + k + "\" beside \"rules\"");
    }
    auto root = std::make_shared<Node>();
    std::vector<std::string> rulePath, wildcards;
    if (Status s = parseNode(file["rules"], rulePath, wildcards, *root); !s.ok()) return s;
    Rules r;
    // Must come before the move on the next line, which leaves `root` empty.
    r.m_hides = root->hide.has_value() || root->hideBelow;
    r.m_root = std::move(root);
    r.m_source = std::make_shared<const Value>(file);
    return r;
}

std::vector<IndexRule> Rules::indexes() const {
    std::vector<IndexRule> out;
    collectIndexes(*m_root, Path{}, out);
    return out;
}

const Value& Rules::source() const {
    return *m_source;
}

bool Rules::hidesAnything() const {
    return m_hides;
}

Status Rules::checkRead(const Path& path, const std::optional<RuleAuth>& auth, const TreeView& tree,
                        std::int64_t nowMs) const {
    TreeSource current(tree);
    Evaluator ev{auth ? &*auth : nullptr, current, nullptr, nowMs};
    const Node* node = m_root.get();
    Vars vars;
    Path at;
    bool granted = false;
    for (std::size_t i = 0;; ++i) {
        if (!granted && node->read && ev.rule(*node->read, at, vars)) granted = true;
        if (node->hide && ev.hidden(*node->hide, at, vars)) return Status::PermissionDenied();
        if (i == path.depth()) break;
        const std::string& key = path.keys()[i];
        node = node->match(key, vars);
        at.append(key);
        if (!node) break;
    }
    return granted ? Status::Ok() : Status::PermissionDenied();
}

Status Rules::checkQueryOrder(const Path& path, const std::string& child,
                              const std::optional<RuleAuth>& auth, const TreeView& tree,
                              std::int64_t nowMs) const {
    (void)tree;
    (void)nowMs;
    // The check looks at where .hide rules stand and does not evaluate them: the verdict could
    // differ from child to child, while one order covers them all.
    if (!m_hides || (auth && auth->maintainer)) return Status::Ok();
    // Walk every rule branch the ordered child could fall under: the node of `path`, then any
    // key of its children, then the child's own path.
    std::vector<const Node*> level{m_root.get()};
    std::vector<std::string> keys = path.keys();
    // A placeholder that keeps the indexes in step; the step at this index takes all branches and
    // never looks the key up. For path /users and child `profile/email` the steps are users, any
    // child, profile, email.
    keys.push_back("");  // the children of `path`: any key
    Path childPath = Path::parse(child);
    for (const auto& k : childPath.keys()) keys.push_back(k);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::vector<const Node*> nextLevel;
        for (const Node* n : level) {
            bool any = i == path.depth();
            if (any) {
                for (const auto& [k, c] : n->named) nextLevel.push_back(c.get());
                if (n->wild) nextLevel.push_back(n->wild.get());
            } else if (auto it = n->named.find(keys[i]); it != n->named.end()) {
                nextLevel.push_back(it->second.get());
            } else if (n->wild) {
                nextLevel.push_back(n->wild.get());
            }
        }
        level = std::move(nextLevel);
        for (const Node* n : level) {
            // Steps up to path.depth() lead to the queried node and its children; later ones
            // follow the ordered child's path. In the example above, index 1 is the "any" step, so
            // a .hide at profile (2) or email (3) refuses.
            if (n->hide && i > path.depth()) return Status::PermissionDenied();
        }
    }
    return Status::Ok();
}

void Rules::filterHidden(const Path& path, Value& value, const std::optional<RuleAuth>& auth,
                         const TreeView& tree, std::int64_t nowMs) const {
    if (!m_hides) return;
    const Node* node = m_root.get();
    Vars vars;
    for (const auto& k : path.keys()) {
        node = node->match(k, vars);
        if (!node) return;
    }
    if (!node->hideBelow) return;
    TreeSource current(tree);
    Evaluator ev{auth ? &*auth : nullptr, current, nullptr, nowMs};
    ev.filter(*node, path, value, vars);
}

struct Rules::Walk::Context {
    Context(const std::optional<RuleAuth>& a, const TreeView& tree, std::int64_t nowMs)
        : auth(a), current(tree), ev{auth ? &*auth : nullptr, current, nullptr, nowMs} {}
    std::optional<RuleAuth> auth;
    TreeSource current;
    Evaluator ev;
};

Rules::Walk Rules::hiddenWalk(const Path& path, const std::optional<RuleAuth>& auth,
                              const TreeView& tree, std::int64_t nowMs) const {
    Walk w;
    if (!m_hides) return w;
    const Node* node = m_root.get();
    for (const auto& k : path.keys()) {
        node = node->match(k, w.m_vars);
        // A fresh walk, because `w` may already hold bindings from the part of the path that
        // matched. Without a node it hides nothing.
        if (!node) return Walk{};
    }
    w.m_context = std::make_shared<const Walk::Context>(auth, tree, nowMs);
    // A raw pointer into the rule tree, which the walk does not keep alive: the Rules object must
    // outlive it.
    w.m_node = node;
    w.m_path = path;
    return w;
}

bool Rules::Walk::hidesBelow() const {
    return m_node && m_node->hideBelow;
}

// As Evaluator::filter decides for one member.
bool Rules::Walk::hides(const std::string& key, Walk& child) const {
    // Reset first, so that on each early return `child` is a walk that hides nothing, even if the
    // caller reuses it from member to member. It must not be this walk itself, whose node would be
    // lost here.
    child.m_node = nullptr;
    if (!hidesBelow()) return false;
    Vars v = m_vars;
    const Node* c = m_node->match(key, v);
    if (!c || !(c->hide || c->hideBelow)) return false;
    Path p = m_path.child(key);
    if (c->hide && m_context->ev.hidden(*c->hide, p, v)) return true;
    child.m_context = m_context;
    child.m_node = c;
    child.m_vars = std::move(v);
    child.m_path = std::move(p);
    return false;
}

Status Rules::checkWrite(const TreeView& before, const ResolvedWrite& write,
                         const std::optional<RuleAuth>& auth, std::int64_t nowMs) const {
    TreeSource current(before);
    AfterSource next(current, write);
    Evaluator ev{auth ? &*auth : nullptr, current, &next, nowMs};

    for (const auto& [path, value] : write.writes) {
        const Node* node = m_root.get();
        Vars vars;
        Path at;
        bool granted = false;
        for (std::size_t i = 0;; ++i) {
            if (node->write && ev.rule(*node->write, at, vars)) {
                granted = true;
                break;
            }
            if (i == path.depth()) break;
            const std::string& key = path.keys()[i];
            node = node->match(key, vars);
            at.append(key);
            if (!node) break;
        }
        if (granted) continue;
        if (!node) return Status::PermissionDenied();
        // The node before and after the write, taken apart when they go (see ~TreeSource).
        struct Held {
            Value v;
            ~Held() { dismantle(v); }
        } was{current.get(path)}, will{next.get(path)};
        if (!writeGranted(ev, *node, path, vars, was.v, will.v, true)) {
            return Status::PermissionDenied();
        }
    }

    if (!m_root->validateBelow) return Status::Ok();
    std::set<Path> validated;
    for (const auto& [path, value] : write.writes) {
        const Node* node = m_root.get();
        Vars vars;
        Path at;
        for (std::size_t i = 0;; ++i) {
            if (!node->validateBelow) break;
            if (node->validate && validated.insert(at).second && next.exists(at) &&
                !ev.rule(*node->validate, at, vars)) {
                return Status::PermissionDenied();
            }
            if (i == path.depth()) {
                if (!validateSubtree(ev, *node, at, vars, next.get(at)))
                    return Status::PermissionDenied();
                break;
            }
            const std::string& key = path.keys()[i];
            node = node->match(key, vars);
            at.append(key);
            if (!node) break;
        }
    }
    return Status::Ok();
}

}  // namespace quorin
