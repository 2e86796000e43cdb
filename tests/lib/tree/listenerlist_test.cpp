// The one threading rule of every listener list: calls outside the lock, a listener may change
// the list from inside its call, and once remove() returns the listener is never called again.
#include "tree/listenerlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace quorin {
namespace {

TEST(ListenerListTest, ListenersChangeTheListFromInsideTheirCall) {
    ListenerList<int> list;
    std::string heard;
    int self = 0;
    self = list.add([&](int n) {
        heard += "a" + std::to_string(n);
        list.remove(self);  // removes itself: no wait, no deadlock
        list.add([&](int m) { heard += "c" + std::to_string(m); });
    });
    list.add([&](int n) { heard += "b" + std::to_string(n); });
    list.notify(1);
    list.notify(2);
    EXPECT_EQ(heard, "a1b1b2c2") << "a listener added during a call hears the next notify";
}

TEST(ListenerListTest, RemoveWaitsForACallInProgressOnAnotherThread) {
    ListenerList<> list;
    std::atomic<bool> inside{false}, release{false}, finished{false};
    const int id = list.add([&] {
        inside = true;
        while (!release) std::this_thread::yield();
        finished = true;
    });
    std::thread notifier([&] { list.notify(); });
    while (!inside) std::this_thread::yield();
    std::thread remover([&] {
        list.remove(id);
        EXPECT_TRUE(finished) << "remove() returned while the listener still ran";
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    notifier.join();
    remover.join();
    int calls = 0;
    list.add([&] { ++calls; });
    list.notify();
    EXPECT_EQ(calls, 1) << "the removed listener is not called again";
}

}  // namespace
}  // namespace quorin
