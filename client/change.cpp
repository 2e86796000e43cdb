// Whole copies of listened nodes, and the listen() of a Database that streams nothing.
#include "client/change.h"

#include <utility>
#include <vector>

#include "tree/path.h"

namespace quorin {

namespace {

bool removes(const Value& v) {
    return v.is_null() || (v.is_object() && v.empty());
}

// Sets keys[i...] below `node` to `data`, removing with null and pruning emptied objects.
void putAt(Value& node, const std::vector<std::string>& keys, std::size_t i, const Value& data) {
    if (i == keys.size()) {
        node = removes(data) ? Value() : data;
        return;
    }
    if (!node.is_object()) {
        if (removes(data)) return;  // nothing there to remove
        node = Value::object();
    }
    Value& child = node[keys[i]];
    putAt(child, keys, i + 1, data);
    if (child.is_null()) node.erase(keys[i]);
    if (node.empty()) node = Value();
}

class Inert : public Subscription {
public:
    void end() override {}
};

}  // namespace

void applyChange(Value& whole, const ChangeEvent& event) {
    switch (event.kind) {
        case ChangeEvent::Kind::Value:
            whole = removes(event.data) ? Value() : event.data;
            return;
        case ChangeEvent::Kind::Put:
            putAt(whole, Path::parse(event.path).keys(), 0, event.data);
            return;
        case ChangeEvent::Kind::Patch: {
            if (!event.data.is_object()) return;
            const Path at = Path::parse(event.path);
            for (const auto& [rel, value] : event.data.items())
                putAt(whole, at.child(rel).keys(), 0, value);
            return;
        }
        case ChangeEvent::Kind::Error:
            return;
    }
}

std::unique_ptr<Subscription> follow(Database& db, const std::string& path, FollowHandler handler) {
    struct State {
        std::string key;
        Value whole;
        FollowHandler handler;
    };
    const Path p = Path::parse(path);
    // The handler runs one event at a time, so the copy needs no lock.
    auto state = std::make_shared<State>(
        State{p.isRoot() ? std::string() : p.back(), Value(), std::move(handler)});
    return db.listen(path, [state](const ChangeEvent& e) {
        applyChange(state->whole, e);
        state->handler(Snapshot(state->key, state->whole), e);
    });
}

std::unique_ptr<Subscription> Database::listen(const std::string&, ChangeHandler) {
    return std::make_unique<Inert>();
}

}  // namespace quorin
