// The game window presenting on an X display: what the X server shows is read
// back from it. ctest starts this under xvfb-run in a process of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/filesystem/base_folder.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_window.h"
#include "platform/fs/fs.h"
#include "platform/ui/message_box.h"
#include "platform/window/gl_window.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "render/graphics/graph_engine.h"
#include "startup/main_system.h"
#include "tests/render/graphics/presenter_fixtures.h"
#include "tests/support/fake_vm.h"
#include "tests/support/test_support.h"

namespace {

namespace pw = platform::window;
using presentertest::kBlue;
using presentertest::kRed;

// The root window as the X server holds it, through ImageMagick's import (a PPM).
struct Screen {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    std::uint32_t At(int x, int y) const
    {
        const unsigned char* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
};

bool ReadScreen(Screen& screen)
{
    FILE* pipe = ::popen("import -silent -window root -depth 8 ppm:- 2>/dev/null", "r");
    if (!pipe)
        return false;
    int maxValue = 0;
    const bool header = std::fscanf(pipe, "P6 %d %d %d", &screen.width, &screen.height, &maxValue) == 3 &&
        std::fgetc(pipe) != EOF && maxValue == 255 && screen.width > 0 && screen.height > 0;
    if (header) {
        screen.rgb.resize(std::size_t(screen.width) * std::size_t(screen.height) * 3);
        if (std::fread(screen.rgb.data(), 1, screen.rgb.size(), pipe) != screen.rgb.size())
            screen.rgb.clear();
    }
    return ::pclose(pipe) == 0 && header && !screen.rgb.empty();
}

// What the X server shows once two readings in a row agree: a frame just
// presented has reached the screen.
bool ReadSettledScreen(Screen& screen)
{
    Screen last;
    for (int i = 0; i < 50; ++i) {
        if (!ReadScreen(screen))
            return false;
        if (screen.width == last.width && screen.rgb == last.rgb)
            return true;
        last = std::move(screen);
    }
    return false;
}

class PresenterSmoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_.Write("TobinStart.ini",
                    "GameName = \"Smoke\"\nBootName = \"PresenterSmoke" + std::to_string(::getpid()) + "\"\n");
        game_.Write("InstallInfo/SaveFolderSetting.ini", std::string("SFSF\0\0\0\0\2\0\0\0", 12));
        filesystem::SetBaseFolder(platform::fs::FromNativePath(game_.Path()));
    }

    // False (skipped) without an X display or when the process chose headless windows already.
    bool OnTheDisplay()
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            return false;
        ::unsetenv("TOBIN_HEADLESS");
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        return !platform::window::IsHeadless();
    }

    // The main system on the display and its graph engine, with a reference
    // for the test. A message box on the display would wait for a click: each
    // one fails the test instead.
    void Start(kelp0::CMainSystem& mainSystem, graphengine::CGraphEngine*& engine)
    {
        platform::ui::SetMessageAnswerProvider([](const platform::ui::MessageBoxRequest& request) {
            ADD_FAILURE() << request.text;
            return platform::ui::MessageAnswer::Ok;
        });
        ASSERT_TRUE(mainSystem.Init("", nullptr));
        ASSERT_NE(pw::GetGLContext(mainSystem.GetWindow().GetHandle()), nullptr);
        engine = static_cast<graphengine::CGraphEngine*>(
            static_cast<IGraphEngine*>(mainSystem.QueryInterface(guids::GraphEngine)));
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override { platform::ui::SetMessageAnswerProvider({}); }

    // Sets the client area's size and pumps until the presenter has it.
    static void Resize(kelp0::CMainWindow& window, int width, int height)
    {
        ASSERT_TRUE(pw::SetClientSize(window.GetHandle(), width, height));
        for (int i = 0; i < 100 && !(window.GetPresenter().GetClientSize() == kelp0::PixelSize{width, height}); ++i) {
            window.PumpMessages();
            ::usleep(10 * 1000);
        }
    }

    // Presents one frame, without pumping messages, and reads what the X server shows.
    void PresentOnceAndRead(kelp0::CMainWindow& window, Screen& screen)
    {
        ASSERT_TRUE(window.Present());
        ASSERT_TRUE(ReadSettledScreen(screen)) << "ImageMagick's import reads the X display, alike twice";
    }

    // Presents a few frames and reads the client area back from the X server.
    void PresentAndRead(kelp0::CMainWindow& window, Screen& screen, int& left, int& top)
    {
        for (int i = 0; i < 3; ++i) {
            window.PumpMessages();
            ASSERT_TRUE(window.Present());
        }
        left = 0;
        top = 0;
        ASSERT_TRUE(pw::ClientToScreen(window.GetHandle(), left, top));
        ASSERT_TRUE(ReadSettledScreen(screen)) << "ImageMagick's import reads the X display, alike twice";
    }

    testsupport::FakeVMScript script_;
    testsupport::ScopedFakeVM fakeVM_{script_};
    testsupport::TempFolder home_;
    testsupport::TempFolder game_;
    testsupport::ScopedEnv homeEnv_{"HOME", home_.Path()};
    testsupport::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", home_.Path()};
};

TEST_F(PresenterSmoke, TheWindowShowsTheFrameDirectlyAndScaled)
{
    if (!OnTheDisplay())
        GTEST_SKIP() << "no X display, or this process already chose headless windows";

    kelp0::CMainSystem mainSystem;
    graphengine::CGraphEngine* engine = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start(mainSystem, engine));
    kelp0::CMainWindow& window = mainSystem.GetWindow();
    presentertest::PatternListener listener(engine, {1024, 768});
    // An adapter query in the middle of the frame must leave the window's context current.
    listener.beforeDraw = [engine] { engine->IsMultisampleSupported(1); };

    // The view's own size: drawn straight into the back buffer.
    Screen screen;
    int left = 0, top = 0;
    PresentAndRead(window, screen, left, top);
    ASSERT_LE(left + 1024, screen.width);
    ASSERT_LE(top + 768, screen.height);
    EXPECT_TRUE(engine->HasDevice());
    for (auto [x, y, want] : {std::tuple{0, 0, kRed}, {511, 767, kRed}, {512, 0, kBlue}, {1023, 767, kBlue}})
        EXPECT_EQ(screen.At(left + x, top + y), want) << x << ", " << y;

    // A wider client area: the view scaled to 1200 × 900 between two black bars of 20 pixels.
    ASSERT_TRUE(pw::SetWindowPosition(window.GetHandle(), 0, 0));
    Resize(window, 1240, 900);
    PresentAndRead(window, screen, left, top);
    ASSERT_LE(left + 1240, screen.width);
    ASSERT_LE(top + 900, screen.height);
    for (auto [x, y, want] : {std::tuple{0, 450, 0u},
                              {19, 0, 0u},
                              {22, 0, kRed},
                              {600, 880, kRed},
                              {640, 450, kBlue},
                              {1217, 880, kBlue},
                              {1220, 450, 0u},
                              {1239, 899, 0u}})
        EXPECT_EQ(screen.At(left + x, top + y), want) << x << ", " << y;

    // A client area smaller than the view both ways: the view at 1 : 1 from its corner, cut, not squeezed.
    Resize(window, 900, 578);
    PresentAndRead(window, screen, left, top);
    for (auto [x, y, want] :
         {std::tuple{0, 0, kRed}, {500, 300, kRed}, {511, 577, kRed}, {512, 0, kBlue}, {899, 577, kBlue}})
        EXPECT_EQ(screen.At(left + x, top + y), want) << x << ", " << y;

    mainSystem.Shutdown();
    EXPECT_EQ(listener.detaches, 1);
    engine->Release();
}

// The first frame the game presents, before any message was taken, already
// has the layout of every later one: the menu strip drawn above the view,
// which lies right below it.
TEST_F(PresenterSmoke, TheFirstFrameHasTheLayoutOfTheNext)
{
    if (!OnTheDisplay())
        GTEST_SKIP() << "no X display, or this process already chose headless windows";
    kelp0::CMainSystem mainSystem;
    graphengine::CGraphEngine* engine = nullptr;
    ASSERT_NO_FATAL_FAILURE(Start(mainSystem, engine));
    kelp0::CMainWindow& window = mainSystem.GetWindow();
    presentertest::PatternListener listener(engine, {1024, 768});

    Screen first, second;
    PresentOnceAndRead(window, first);
    PresentOnceAndRead(window, second);
    int left = 0, top = 0;
    ASSERT_TRUE(pw::ClientToScreen(window.GetHandle(), left, top));
    pw::Rect frame;
    ASSERT_TRUE(pw::GetWindowRect(window.GetHandle(), frame));
    const int strip = top - frame.top;
    ASSERT_GT(strip, 0) << "the window has its menu strip";
    ASSERT_LE(frame.right, first.width);
    ASSERT_LE(top + 768, first.height);

    for (const Screen* screen : {&first, &second}) {
        SCOPED_TRACE(screen == &first ? "first frame" : "second frame");
        for (int x : {4, 200, 700, 1020}) {
            const std::uint32_t stripPixel = screen->At(left + x, frame.top + strip / 2);
            EXPECT_TRUE(stripPixel != kRed && stripPixel != kBlue && stripPixel != 0u) << "the strip at " << x;
        }
        for (auto [x, y, want] : {std::tuple{0, 0, kRed}, {511, 767, kRed}, {512, 0, kBlue}, {1023, 767, kBlue}})
            EXPECT_EQ(screen->At(left + x, top + y), want) << x << ", " << y;
    }
    int differing = 0;
    for (int y = frame.top; y < top + 768; ++y)
        for (int x = frame.left; x < frame.right; ++x)
            differing += first.At(x, y) != second.At(x, y);
    EXPECT_EQ(differing, 0) << "the first frame and the second are the same";

    mainSystem.Shutdown();
    engine->Release();
}

} // namespace
