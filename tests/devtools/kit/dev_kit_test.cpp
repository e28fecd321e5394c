// The ground floor both window kits stand on: where a scroll request leads
// and the store of the developer windows' places.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/kit/dev_messages.h"
#include "devtools/kit/window_geometry.h"
#include "tests/support/test_support.h"
#include "tools/regset/registry_assign.h"

namespace win = platform::window;

TEST(DevKitScroll, RequestsStopAtTheMaximumLessOne)
{
    struct Case {
        int max, page, pos, track;
        std::uint32_t request;
        int want;
    };
    const Case cases[] = {
        {99, 10, 50, 0, win::SB_LINEDOWN, 51},
        {99, 10, 97, 0, win::SB_LINEDOWN, 98},
        {99, 10, 98, 0, win::SB_LINEDOWN, 98},
        {99, 10, 95, 0, win::SB_PAGEDOWN, 98},
        {99, 10, 3, 0, win::SB_PAGEUP, 0},
        {99, 10, 0, 0, win::SB_LINEUP, 0},
        {99, 10, 40, 99, win::SB_THUMBTRACK, 98},
        {99, 10, 40, 70, win::SB_THUMBTRACK, 70},
        {99, 10, 40, 70, win::SB_THUMBPOSITION, 40},
        {99, 10, 40, 0, win::SB_ENDSCROLL, 40},
        {99, 10, 40, 0, win::SB_TOP, 40},
        {99, 10, 40, 0, win::SB_BOTTOM, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(devkit::ScrollTarget({0, c.max, c.page, c.pos, c.track}, c.request), c.want)
            << c.pos << " " << c.request;
}

TEST(DevKitGeometry, StoredValuesOverwriteTheDefaultsAndSavesReadBack)
{
    testsupport::TempFolder home;
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", home.Join("config"));
    constexpr const char* kKey = "Software\\Test\\Geometry";
    constexpr devkit::GeometryNames kNames = {"X", "Y", "W", "H"};
    // Without the key the defaults stay.
    devkit::WindowGeometry geometry{1, 2, 3, 4};
    devkit::LoadGeometry(kNames, geometry, kKey);
    EXPECT_EQ(std::vector<int>({geometry.x, geometry.y, geometry.width, geometry.height}),
              std::vector<int>({1, 2, 3, 4}));
    // A stored value takes its field, as a signed number; a missing one leaves it.
    std::string error;
    for (const char* assignment : {"Y=-8", "W=300"})
        ASSERT_TRUE(regset::Assign(std::string("HKEY_CURRENT_USER\\") + kKey, assignment, error)) << error;
    devkit::LoadGeometry(kNames, geometry, kKey);
    EXPECT_EQ(std::vector<int>({geometry.x, geometry.y, geometry.width, geometry.height}),
              std::vector<int>({1, -8, 300, 4}));
    // What is saved reads back whole.
    devkit::SaveGeometry(kNames, {-20, 30, 640, 480}, kKey);
    devkit::WindowGeometry saved{100, 100, 800, 600};
    devkit::LoadGeometry(kNames, saved, kKey);
    EXPECT_EQ(std::vector<int>({saved.x, saved.y, saved.width, saved.height}), std::vector<int>({-20, 30, 640, 480}));
    // A window that is gone has no place to give.
    EXPECT_FALSE(devkit::RestoredGeometry(nullptr, saved));
}
