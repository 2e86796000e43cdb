#pragma once
// An in-memory JSON tree for the rules tests: the tree a rule sees, without a store.

#include "rules/expression_internal.h"
#include "store/treestore.h"
#include "tree/path.h"
#include "tree/value.h"

namespace quorin::test {

class MemoryTree : public TreeView, public rules::DataSource {
public:
    explicit MemoryTree(Value root = nullptr) : m_root(std::move(root)) {}
    Value get(const Path& path) const override {
        const Value* cur = &m_root;
        for (const auto& k : path.keys()) {
            if (!cur->is_object() || !cur->contains(k)) return nullptr;
            cur = &(*cur)[k];
        }
        return *cur;
    }
    bool exists(const Path& path) const override { return !get(path).is_null(); }

private:
    Value m_root;
};

}  // namespace quorin::test
