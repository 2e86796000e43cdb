#pragma once
// A fresh store file in its own temporary folder, removed with the fixture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "store/treestore.h"

namespace quorin::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorin-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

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
