// Choosing the display mode for full screen, on a headless display whose modes the test lists.
#include <gtest/gtest.h>

#include "base/win32only/display_setting.h"
#include "platform/text/sjis.h"
#include "tests/support/message_capture.h"

namespace {

namespace pw = platform::window;
using win32only::CDisplaySetting;

// Gives each test a window on the headless display and puts the display back to its single desktop
// mode afterwards, as the mode list is shared state that outlives a test.
class DisplaySettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pw::CreateParams params;
        params.procedure = [](pw::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            return pw::DefaultProcedure(w, m, wp, lp);
        };
        window_ = pw::Create(params);
    }
    void TearDown() override
    {
        pw::Destroy(window_);
        pw::SetHeadlessDisplayModes({kDesktop}, kDesktop);
    }
    // The client size the window has once it is full screen.
    std::pair<int, int> FullScreenSize()
    {
        // Full screen takes its size from the display mode in force; leaving it again lets the
        // next call measure afresh.
        pw::SetFullScreenDesktop(window_, true);
        int w = 0, h = 0;
        pw::GetClientSize(window_, w, h);
        pw::SetFullScreenDesktop(window_, false);
        return {w, h};
    }

    // The mode that Restore has to bring back in each case of the first test.
    static constexpr pw::DisplayMode kDesktop{1920, 1080, 32};
    pw::Handle window_ = nullptr;
};

TEST_F(DisplaySettingTest, EachMethodPicksItsMode)
{
    // All cases ask for 1024 x 768. In the first, 800 x 600 is too small and 1280 x 1024 beats the
    // larger desktop. In the second, the exact size wins although 1600 x 1200 comes before it, so
    // list order does not decide. In the third, the exact size has only 16 bits per pixel and
    // loses to 1280 x 960 with 32.
    const struct {
        const char* what;
        int method;
        std::vector<pw::DisplayMode> modes;
        int width, height; // the screen full screen gets
        // What IsChanged reports; Change itself succeeds either way.
        bool changed;
    } cases[] = {
        {"list: the next size up",
         CDisplaySetting::kModeList,
         {{800, 600, 32}, {1280, 1024, 32}, kDesktop},
         1280,
         1024,
         true},
        {"list: not larger in any way wins",
         CDisplaySetting::kModeList,
         {{1600, 1200, 32}, {1024, 768, 32}, {1280, 1024, 32}, kDesktop},
         1024,
         768,
         true},
        {"list: fewer colours than the desktop do not count",
         CDisplaySetting::kModeList,
         {{1024, 768, 16}, {1280, 960, 32}, kDesktop},
         1280,
         960,
         true},
        {"smallest: the next size up",
         CDisplaySetting::kSmallestMode,
         {{800, 600, 32}, {1280, 1024, 32}, kDesktop},
         1280,
         1024,
         true},
        {"smallest: the desktop's own size needs no change",
         CDisplaySetting::kSmallestMode,
         {{800, 600, 32}, kDesktop},
         1920,
         1080,
         false},
        {"no change: the desktop", CDisplaySetting::kNoChange, {{1024, 768, 32}, kDesktop}, 1920, 1080, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pw::SetHeadlessDisplayModes(c.modes, kDesktop);
        // New for each case, so that no method or chosen mode carries over.
        CDisplaySetting setting;
        setting.SetWindow(window_);
        setting.SetMethod(c.method);
        int width = 0, height = 0;
        // The last two arguments are outputs: the size of the chosen screen, which may be larger
        // than the size asked for.
        ASSERT_TRUE(setting.Change(1024, 768, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(setting.IsChanged(), c.changed);
        // Measures the window as well, because the reported size could be right while the display
        // mode was never switched.
        EXPECT_EQ(FullScreenSize(), std::make_pair(c.width, c.height));
        EXPECT_TRUE(setting.Restore());
        EXPECT_FALSE(setting.IsChanged());
        EXPECT_EQ(FullScreenSize(), std::make_pair(1920, 1080));
    }
}

TEST_F(DisplaySettingTest, NoModeLargeEnoughIsRefused)
{
    // Neither mode fits: 800 x 600 is too small both ways, and 1920 x 600 is wide enough but 168
    // lines short, so width alone must not decide.
    pw::SetHeadlessDisplayModes({{800, 600, 32}, {1920, 600, 32}}, {800, 600, 32});
    // Made before the first Change so that the message it puts up is caught.
    testsupport::MessageCapture messages;
    // Keeps the method a new object starts with; its failure puts up a message, unlike that of
    // kSmallestMode below.
    CDisplaySetting list;
    list.SetWindow(window_);
    int width = 0, height = 0;
    EXPECT_FALSE(list.Change(1024, 768, width, height));
    EXPECT_FALSE(list.IsChanged());
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "画面モード(1024, 768, 32 bpp)への切り替えに失敗しました");

    CDisplaySetting smallest;
    smallest.SetWindow(window_);
    smallest.SetMethod(CDisplaySetting::kSmallestMode);
    EXPECT_FALSE(smallest.Change(1024, 768, width, height));
    EXPECT_EQ(messages.texts.size(), 1u); // its caller reports it
}

} // namespace
