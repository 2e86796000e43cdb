#pragma once
// The tree as the read rules see it (`data`, `root`): each lookup reads committed data.

#include "store/treestore.h"

namespace quorin {

class StoreView : public TreeView {
public:
    explicit StoreView(const TreeStore& store) : m_store(store) {}
    Value get(const Path& path) const override {
        auto r = m_store.get(path);
        return r.ok() ? std::move(r).value() : Value();
    }
    bool exists(const Path& path) const override { return !get(path).is_null(); }

private:
    const TreeStore& m_store;
};

}  // namespace quorin
