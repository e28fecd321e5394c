#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/gl_window.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/sdl_library.h"
#include "platform/window/window.h"

namespace pw = platform::window;

namespace {

// The SDL path on SDL's dummy driver: real SDL windows and events, no display.
class SdlBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0); // a display driver given from outside is kept
        if (!pw::SelectBackendForTesting(true))
            GTEST_SKIP() << "SDL video could not start";
        pw::CreateParams p;
        p.clientWidth = 320;
        p.clientHeight = 200;
        p.procedure = [](pw::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            return pw::DefaultProcedure(w, m, wp, lp);
        };
        window = pw::Create(p);
        ASSERT_NE(window, nullptr);
        Drain();
    }
    void TearDown() override
    {
        pw::SetEventObserver(nullptr);
        pw::Destroy(window);
        Drain();
        pw::SelectBackendForTesting(false);
    }
    static std::vector<pw::Message> Drain()
    {
        std::vector<pw::Message> out;
        pw::Message m;
        while (pw::PeekMessage(m))
            out.push_back(m);
        return out;
    }
    SDL_Event KeyDown(SDL_Keycode key, SDL_Scancode sc)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(pw::GetSdlWindow(window));
        e.key.keysym.sym = key;
        e.key.keysym.scancode = sc;
        return e;
    }
    pw::Handle window = nullptr;
};

TEST_F(SdlBackendTest, EventsReachTheQueueAfterPostedMessages)
{
    ASSERT_NE(pw::GetSdlWindow(window), nullptr);
    EXPECT_EQ(pw::FromSdlWindowId(SDL_GetWindowID(pw::GetSdlWindow(window))), window);

    SDL_Event key = KeyDown(SDLK_b, SDL_SCANCODE_B);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    pw::PostMessage(window, pw::WM_USER, 0, 0);
    auto all = Drain();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].message, pw::WM_USER);
    EXPECT_EQ(all[1].message, pw::WM_KEYDOWN);
    EXPECT_EQ(all[1].wparam, std::uintptr_t('B'));
    EXPECT_EQ(all[1].window, window);
}

// Events still waiting in SDL are translated for the scan, and what it takes
// leaves the queue; the rest keeps its order.
TEST_F(SdlBackendTest, AScanTakesTypedTextFromEventsNotYetTranslated)
{
    SDL_Event key = KeyDown(SDLK_x, SDL_SCANCODE_X);
    SDL_Event text{};
    text.text.type = SDL_TEXTINPUT;
    text.text.windowID = key.key.windowID;
    text.text.text[0] = 'x';
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(SDL_PushEvent(&key), 1);
        ASSERT_EQ(SDL_PushEvent(&text), 1);
    }
    const auto taken = pw::TakeQueuedMessages(
        [](const pw::Message& m) { return m.message == pw::WM_CHAR ? pw::QueueScan::Take : pw::QueueScan::Leave; });
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].wparam, std::uintptr_t('x'));
    auto rest = Drain();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].message, pw::WM_KEYDOWN);
    EXPECT_EQ(rest[1].message, pw::WM_KEYDOWN);
}

// A peek that lets some messages wait takes the others past them, then the
// due timers, and leaves the waiting ones in their places. Mouse moves right
// behind each other merge into the last, so a waiting front does not make the
// queue grow with the pointer's travel.
TEST_F(SdlBackendTest, APeekLeavesWhatWaitsInPlaceAndMovesBehindItMerge)
{
    const auto waits = [](const pw::Message& m) {
        return m.message == pw::WM_KEYDOWN || m.message == pw::WM_MOUSEMOVE;
    };
    pw::Message m;
    SDL_Event key = KeyDown(SDLK_b, SDL_SCANCODE_B);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    for (int x = 0; x < 100; ++x) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = key.key.windowID;
        motion.motion.x = x;
        motion.motion.y = 5;
        ASSERT_EQ(SDL_PushEvent(&motion), 1);
        if (x % 10 == 9) {
            EXPECT_FALSE(pw::PeekMessage(m, waits)); // the events translated ten at a time
        }
    }
    pw::PostMessage(window, pw::WM_USER, 0, 0);
    ASSERT_TRUE(pw::SetTimer(window, 1, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<std::uint32_t> taken;
    while (pw::PeekMessage(m, waits))
        taken.push_back(m.message);
    pw::KillTimer(window, 1);
    EXPECT_EQ(taken, (std::vector<std::uint32_t>{pw::WM_USER, pw::WM_TIMER}));

    const auto rest = Drain();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0].message, pw::WM_KEYDOWN);
    EXPECT_EQ(rest[1].message, pw::WM_MOUSEMOVE);
    EXPECT_EQ(pw::PointX(rest[1].lparam), 99);
}

// A held key's auto-repeats waiting in the queue (the game's input left
// waiting while the script machine is stopped) fold into one message whose
// repeat count adds up; a key-up or another key between keeps them apart, and
// the first press stays a press of its own.
TEST_F(SdlBackendTest, AHeldKeysWaitingRepeatsFoldIntoOneCountingThemAll)
{
    const auto key = [this](SDL_Keycode sym, SDL_Scancode sc, bool repeat, bool down = true) {
        SDL_Event e = KeyDown(sym, sc);
        e.type = e.key.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    };
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(pw::GetSdlWindow(window));
    motion.motion.x = 7;
    const SDL_Event b = key(SDLK_b, SDL_SCANCODE_B, false), bRepeat = key(SDLK_b, SDL_SCANCODE_B, true);
    const SDL_Event cRepeat = key(SDLK_c, SDL_SCANCODE_C, true), bUp = key(SDLK_b, SDL_SCANCODE_B, false, false);
    for (SDL_Event e : {b, bRepeat, bRepeat, motion, bRepeat, cRepeat, bRepeat, bRepeat, bUp, bRepeat})
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    // Left waiting as the debug loop leaves the game's input, then taken.
    EXPECT_TRUE(pw::TakeQueuedMessages([](const pw::Message&) { return pw::QueueScan::Leave; }).empty());

    struct Expected {
        std::uint32_t message;
        std::uintptr_t key;
        std::intptr_t lparam;
    };
    constexpr std::intptr_t kRepeat = std::intptr_t(1) << 30, kUp = kRepeat | (std::intptr_t(1) << 31);
    const Expected expected[] = {
        {pw::WM_KEYDOWN, 'B', 1},           {pw::WM_KEYDOWN, 'B', kRepeat | 3}, {pw::WM_MOUSEMOVE, 0, -1},
        {pw::WM_KEYDOWN, 'C', kRepeat | 1}, {pw::WM_KEYDOWN, 'B', kRepeat | 2}, {pw::WM_KEYUP, 'B', kUp | 1},
        {pw::WM_KEYDOWN, 'B', kRepeat | 1},
    };
    const auto all = Drain();
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].message, expected[i].message);
        if (expected[i].message == pw::WM_MOUSEMOVE)
            continue;
        EXPECT_EQ(all[i].wparam, expected[i].key);
        EXPECT_EQ(std::uint32_t(all[i].lparam), std::uint32_t(expected[i].lparam));
    }
}

TEST_F(SdlBackendTest, ObserverCanConsumeEvents)
{
    int observed = 0;
    pw::SetEventObserver([&](pw::Handle w, const SDL_Event& e) {
        if (e.type != SDL_KEYDOWN)
            return false;
        EXPECT_EQ(w, window);
        ++observed;
        return true;
    });
    SDL_Event key = KeyDown(SDLK_c, SDL_SCANCODE_C);
    SDL_PushEvent(&key);
    for (const pw::Message& m : Drain())
        EXPECT_NE(m.message, pw::WM_KEYDOWN);
    EXPECT_EQ(observed, 1);
}

TEST_F(SdlBackendTest, MenuStripGrowsTheWindowAndPaintingIsSafe)
{
    pw::SetHasMenuStrip(window, true);
    int w = 0, h = 0;
    SDL_GetWindowSize(pw::GetSdlWindow(window), &w, &h);
    EXPECT_EQ(h, 222);
    ASSERT_TRUE(pw::GetClientSize(window, w, h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);

    int drawn = 0;
    pw::SetChromeDrawer([&](pw::Handle) {
        ++drawn;
        return true;
    });
    pw::PaintClientBlack(window);
    EXPECT_EQ(drawn, pw::GetGLContext(window) ? 1 : 0); // without GL the surface is filled, no chrome
    pw::SetChromeDrawer(nullptr);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(pw::GetSdlWindow(window));
    SDL_PushEvent(&close);
    pw::Message m;
    bool closed = false;
    while (pw::PeekMessage(m)) {
        if (m.message == pw::WM_CLOSE) {
            closed = true;
            pw::DispatchMessage(m); // the default procedure destroys the window
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_FALSE(pw::IsWindow(window));
}

} // namespace

// A window that only receives messages is made in the process even while the
// display is up, and gets what is posted to it from any thread.
TEST_F(SdlBackendTest, MessageOnlyWindowsStayOffTheDisplay)
{
    int received = 0;
    pw::CreateParams p;
    p.messageOnly = true;
    p.procedure = [&](pw::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        received += m == pw::WM_USER ? 1 : 0;
        return pw::DefaultProcedure(w, m, wp, lp);
    };
    pw::Handle only = pw::Create(p);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(pw::GetSdlWindow(only), nullptr);
    EXPECT_FALSE(pw::IsVisible(only));
    std::thread([only] { pw::PostMessage(only, pw::WM_USER, 0, 0); }).join();
    for (const pw::Message& m : Drain())
        pw::DispatchMessage(m);
    EXPECT_EQ(received, 1);
    EXPECT_TRUE(pw::Destroy(only));
}

namespace {

// What SDL reports of a window under a window manager: the frame round it,
// and the state the manager gave it.
struct ManagedWindow {
    static inline Uint32 state = 0;
    static Uint32 Flags(SDL_Window*) { return SDL_WINDOW_SHOWN | state; }
    static int Borders(SDL_Window*, int* top, int* left, int* bottom, int* right)
    {
        *top = 20;
        *left = 1;
        *bottom = 5;
        *right = 1;
        return 0;
    }

    ManagedWindow()
    {
        state = 0;
        pw::ReplaceSdlFunctionForTesting("SDL_GetWindowFlags", reinterpret_cast<void*>(&Flags), &flags);
        pw::ReplaceSdlFunctionForTesting("SDL_GetWindowBordersSize", reinterpret_cast<void*>(&Borders), &borders);
    }
    ~ManagedWindow()
    {
        void* ours = nullptr;
        pw::ReplaceSdlFunctionForTesting("SDL_GetWindowFlags", flags, &ours);
        pw::ReplaceSdlFunctionForTesting("SDL_GetWindowBordersSize", borders, &ours);
    }
    void* flags = nullptr;
    void* borders = nullptr;
};

void PushWindowEvent(pw::Handle window, Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(pw::GetSdlWindow(window));
    SDL_PushEvent(&e);
}

std::vector<int> Sides(const pw::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace

// Places are the frame's: the frame's top-left goes where it is asked, and
// the outer rectangle is read back. A manager that maximises the window
// configures it before it tells of the state, the two in one pump or in
// two, the second maybe long after (a slow frame while a game loads): in
// every case the restored place is the one the window had before. A
// minimised window keeps the place it was dragged to last.
TEST_F(SdlBackendTest, PlacesAreTheFramesAndAMaximisedWindowKeepsItsRestoredPlace)
{
    struct Row {
        const char* what;
        Uint32 state;
        bool configure; // the manager sizes the window for the state
        bool stateInNextPump;
        int pauseMs; // between the two pumps
    };
    const Row rows[] = {
        {"maximised, one pump", SDL_WINDOW_MAXIMIZED, true, false, 0},
        {"maximised, state in the next pump", SDL_WINDOW_MAXIMIZED, true, true, 0},
        {"maximised, state in a slow next pump", SDL_WINDOW_MAXIMIZED, true, true, 250},
        {"minimised", SDL_WINDOW_MINIMIZED, false, true, 0},
    };
    for (const Row& row : rows) {
        ManagedWindow managed;
        SDL_Window* sdl = pw::GetSdlWindow(window);
        SDL_SetWindowSize(sdl, 320, 200);
        ASSERT_TRUE(pw::SetWindowPosition(window, 100, 50));
        int x = 0, y = 0;
        SDL_GetWindowPosition(sdl, &x, &y);
        EXPECT_EQ(x, 101) << "the client area inside the frame";
        EXPECT_EQ(y, 70);

        // A person drags the window, in two steps.
        for (const int left : {151, 201}) {
            SDL_SetWindowPosition(sdl, left, 170);
            PushWindowEvent(window, SDL_WINDOWEVENT_MOVED);
            Drain();
        }
        pw::Rect rect;
        ASSERT_TRUE(pw::GetWindowRect(window, rect));
        EXPECT_EQ(Sides(rect), (std::vector<int>{200, 150, 522, 375}));

        if (row.configure) {
            SDL_SetWindowPosition(sdl, 0, 20);
            SDL_SetWindowSize(sdl, 1920, 1055);
            PushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED);
        }
        if (row.stateInNextPump)
            Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(row.pauseMs));
        ManagedWindow::state = row.state;
        PushWindowEvent(window,
                        row.state == SDL_WINDOW_MAXIMIZED ? SDL_WINDOWEVENT_MAXIMIZED : SDL_WINDOWEVENT_MINIMIZED);
        Drain();

        pw::Placement placement;
        ASSERT_TRUE(pw::GetWindowPlacement(window, placement));
        EXPECT_EQ(placement.maximized, row.state == SDL_WINDOW_MAXIMIZED) << row.what;
        EXPECT_EQ(Sides(placement.normal), Sides(rect)) << row.what;
        EXPECT_EQ(placement.normalClientWidth, 320) << row.what;
        EXPECT_EQ(placement.normalClientHeight, 200) << row.what;
    }
}
