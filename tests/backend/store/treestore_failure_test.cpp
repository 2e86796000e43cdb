// The tree store when a write cannot finish: an exception inside the write transaction, and a
// disk that fills up and frees again. Every later write must go through as before, nothing
// of the failed one may stay, and writable() must tell the state as it is.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "smalldisk.h"
#include "store/treestore.h"
#include "storefixture.h"

namespace quorin {
namespace {

using testing::getValue;
using testing::openStore;
using testing::SmallDisk;
using testing::TempDir;

// A check that throws leaves the write transaction; before the transaction had a guard, every
// later write failed with "cannot start a transaction within a transaction". The exception
// fails that write alone, with a status: out of memory is Unavailable (answered 503).
TEST(TreeStoreFailureTest, AWriteLeftByAnExceptionIsRolledBackAndLaterWritesGoThrough) {
    TempDir dir;
    auto store = openStore(dir.file("tree.db"));
    ASSERT_TRUE(store->set(Path::parse("/a"), 1).ok());
    struct Case {
        const char* name;
        std::function<void()> raise;
        Status::Code code;
    };
    const Case cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, Status::Code::Unavailable},
        {"runtime_error", [] { throw std::runtime_error("boom"); }, Status::Code::Internal},
    };
    for (const auto& c : cases) {
        auto throwing = [&](const TreeView&, const ResolvedWrite&) -> Status {
            c.raise();
            return Status::Ok();
        };
        EXPECT_EQ(store->set(Path::parse("/b"), Value{{"x", 2}}, throwing).code(), c.code)
            << c.name;
        EXPECT_EQ(store->update({{"/a", 5}, {"/c", serverIncrement(1)}}, throwing).code(), c.code)
            << c.name;
        EXPECT_TRUE(store->writable().ok()) << c.name;
        Status s = store->set(Path::parse("/d"), "1");
        EXPECT_TRUE(s.ok()) << c.name << ": " << s.toString();
    }
    EXPECT_EQ(getValue(*store, "/").dump(), R"({"a":1,"d":"1"})");
}

// A full disk fails the write with the store's own status and writes nothing; writable() says
// so until there is space again, and then the store takes writes without being reopened.
TEST(TreeStoreFailureTest, AFullDiskFailsWritesClearlyUntilSpaceReturns) {
    SmallDisk disk(8u << 20);
    if (!disk.ok()) GTEST_SKIP() << "cannot mount a small file system here";
    auto store = openStore((disk.path() / "tree.db").string());
    ASSERT_TRUE(store->set(Path::parse("/kept"), "yes").ok());
    disk.fill();

    Value big = Value::object();
    for (int i = 0; i < 1000; ++i) big["k" + std::to_string(i)] = std::string(1000, 'v');
    Status s = store->set(Path::parse("/big"), big);
    EXPECT_TRUE(isStoreFull(s)) << s.toString();
    Status health = store->writable();
    EXPECT_EQ(health.code(), Status::Code::Unavailable) << health.toString();
    EXPECT_NE(health.message().find("disk is full"), std::string::npos) << health.toString();
    EXPECT_EQ(getValue(*store, "/").dump(), R"({"kept":"yes"})");

    disk.free();
    EXPECT_TRUE(store->writable().ok());
    s = store->set(Path::parse("/big"), big);
    EXPECT_TRUE(s.ok()) << s.toString();
    EXPECT_EQ(getValue(*store, "/big/k999").get<std::string>(), std::string(1000, 'v'));
}

}  // namespace
}  // namespace quorin
