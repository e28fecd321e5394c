/*
 * Checks that a debug mode starts with six entries and that reads outside its present size, even
 * after shrinking, give 0.
 */
#include "engine3d/scene/scene_debug_mode.h"

#include <gtest/gtest.h>

namespace sealengine {
namespace {

TEST(DebugMode, SixZerosAndZeroPastTheEnd)
{
    CDebugMode mode;
    ASSERT_EQ(mode.size(), 6u);
    mode[5] = 4;
    EXPECT_EQ(mode.Get(5), 4);
    EXPECT_EQ(mode.Get(6), 0);
    EXPECT_EQ(mode.Get(-1), 0);
    mode.resize(2);
    EXPECT_EQ(mode.Get(5), 0);
}

} // namespace
} // namespace sealengine
