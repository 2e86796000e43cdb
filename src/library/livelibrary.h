#pragma once
// What the library keeps while it follows the signed-in user's script halves live
// (Library::followLive in livelibrary.cpp): a script added on another device, or copied in
// by the maintainers' tool, shows in the open category without a reload. Interface thread
// only; the handlers of the subscriptions run on the database's threads.

#include <atomic>
#include <memory>
#include <string>

#include "client/database.h"

namespace quorin {

struct LiveFollow {
    std::string uid;  // whose halves; empty: none
    std::unique_ptr<Subscription> own;
    std::unique_ptr<Subscription> defaults;
    // Raised by a handler when its stream ended for good (the sign-in ended, the rules
    // refused): the next reload follows again.
    std::shared_ptr<std::atomic<bool>> lost = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace quorin
