#include <gtest/gtest.h>
TEST(AvatarScreen, Pending) {}
