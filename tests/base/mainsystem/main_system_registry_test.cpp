#include <gtest/gtest.h>

#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
#include "tests/support/fake_main_system.h"

namespace {

TEST(MainSystemRegistry, LifeCycle)
{
    testsupport::FakeMainSystem mainSystem;              // answers no service
    EXPECT_FALSE(RegisterMainSystemObject(&mainSystem)); // no registry yet
    EXPECT_EQ(GetMainSystemObject(), nullptr);

    EXPECT_TRUE(CreateMainSystemRegistry());
    EXPECT_EQ(GetMainSystemObject(), nullptr);
    EXPECT_TRUE(RegisterMainSystemObject(&mainSystem));
    EXPECT_EQ(GetMainSystemObject(), &mainSystem);

    // Entries under GUIDs that sort around the key do not answer for it.
    const GUID below = MakeGUID("B995A758-BFB0-4F7A-9F17-D23A0FB48A07");
    const GUID above = MakeGUID("B995A758-BFB0-4F7A-9F17-D23A0FB48A09");
    int a = 0, b = 0;
    GetMainSystemRegistry()->Register(below, &a);
    GetMainSystemRegistry()->Register(above, &b);
    EXPECT_EQ(GetMainSystemObject(), &mainSystem);
    EXPECT_EQ(GetMainSystemRegistry()->Find(above), &b);

    EXPECT_TRUE(CreateMainSystemRegistry()); // a new registry starts empty
    EXPECT_EQ(GetMainSystemObject(), nullptr);

    ReleaseMainSystemRegistry();
    EXPECT_EQ(GetMainSystemRegistry(), nullptr);
    EXPECT_EQ(GetMainSystemObject(), nullptr);
}

} // namespace
