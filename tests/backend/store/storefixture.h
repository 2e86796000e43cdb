#pragma once
// Opening a store file in a test, in a TempDir of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../tempdir.h"
#include "store/treestore.h"

namespace quorin::testing {

inline std::unique_ptr<TreeStore> openStore(const std::string& file,
                                            TreeStore::Options options = {}) {
    auto store = TreeStore::open(file, std::move(options));
    EXPECT_TRUE(store.ok()) << store.status().toString();
    return store.ok() ? std::move(store).value() : nullptr;
}

inline Value getValue(const TreeStore& store, const std::string& path) {
    auto v = store.get(Path::parse(path));
    EXPECT_TRUE(v.ok()) << v.status().toString();
    return v.ok() ? *v : Value("<error>");
}

}  // namespace quorin::testing
