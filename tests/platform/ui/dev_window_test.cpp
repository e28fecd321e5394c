/*
 * Checks how panes inside a headless developer window receive input, scroll, paint and die, with
 * no real display for most of the work. A fixture owns the window and collects the messages of its
 * recording panes, and those the panes leave to the window, in one shared list. The tests act in
 * one of two ways: a direct send, whose effect can be read at once, or a post or an invalidation,
 * which needs the queue pumped first. They then take out the messages of one kind and compare pane
 * id and coordinates. The later tests compare present counts and composed pixels instead. Creating
 * panes can leave messages behind, so many tests clear the list just before the step they measure.
 */
#include "platform/ui/dev_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <memory>
#include <string>
#include <vector>

namespace ui = platform::ui;
namespace win = platform::window;

namespace {

// One message as its receiver saw it. Pane 0 means that no pane took it and the window's own
// procedure got it.
struct Received {
    int pane = 0;
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

// A headless developer window as a kit makes one: its procedure routes to the
// panes first, paints them on WM_PAINT and releases them on WM_DESTROY.
struct DevWindow {
    win::Handle handle = nullptr;
    // Window and panes append to the same list, so the order between them is kept as well as the
    // order within each.
    std::vector<Received> received;
    bool quitPosted = false;

    // The procedure captures this, so the fixture must stay at one address while its window lives.
    // It works on its own parameter w, because handle is not assigned until Create returns.
    DevWindow(int width = 200, int height = 100)
    {
        win::CreateParams params;
        params.title = "dev";
        params.clientWidth = width;
        params.clientHeight = height;
        params.procedure = [this](win::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            std::intptr_t result = 0;
            // Panes come first: a message that routing takes is neither recorded as pane 0 nor
            // given the default handling.
            if (ui::RouteDevMessage(w, m, wp, lp, result))
                return result;
            // Returns before the recording below, so the window's own WM_PAINT does not appear in
            // the list.
            if (m == win::WM_PAINT) {
                ui::PaintDevWindow(w);
                return std::intptr_t(0);
            }
            // No return here: after the release, WM_DESTROY is still recorded and still reaches
            // the default procedure.
            if (m == win::WM_DESTROY)
                ui::ReleaseDevWindow(w);
            received.push_back({0, m, wp, lp});
            return win::DefaultProcedure(w, m, wp, lp);
        };
        handle = win::Create(params);
        EXPECT_TRUE(ui::AttachDevWindow(handle));
    }
    // A test may have destroyed the window itself, hence the check. Destroying it in the
    // destructor's body matters, since panes may still record their last messages and the list is
    // alive until the body ends.
    ~DevWindow()
    {
        if (win::IsWindow(handle))
            win::Destroy(handle);
    }

    // Builds a pane procedure that records first and then runs the optional extra step, so a test
    // can watch or paint without losing the record. The result points back to this fixture and
    // must not outlive it.
    ui::PaneProcedure Recorder(std::function<void(ui::PaneHandle, std::uint32_t)> also = {})
    {
        return [this, also](ui::PaneHandle p, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
            received.push_back({p.id, m, wp, lp});
            if (also)
                also(p, m);
            // Zero also answers WM_CREATE, which lets the pane be made; a -1 there would refuse
            // it.
            return std::intptr_t(0);
        };
    }

    // The rectangle is left, top, right, bottom in the parent's client coordinates. Without a
    // parent, the handle with id 0 stands for the window itself.
    ui::PaneHandle Pane(const win::Rect& r, ui::PaneStyle style = {}, ui::PaneHandle parent = {})
    {
        return ui::CreatePane(parent ? parent : ui::PaneHandle{handle, 0}, Recorder(), r, style);
    }

    // Runs until the queue is empty, including what the handlers post meanwhile. Pane painting
    // happens in here, so a test that invalidates something must pump before it looks.
    void Pump()
    {
        win::Message m;
        while (win::PeekMessage(m))
            win::DispatchMessage(m);
    }

    // Returns the messages of one kind in order of arrival and forgets all the others too. A
    // second call for another kind therefore finds only what came after the first.
    std::vector<Received> Take(std::uint32_t message)
    {
        std::vector<Received> out;
        for (const auto& r : received)
            if (r.message == message)
                out.push_back(r);
        received.clear();
        return out;
    }

    // Calls the window procedure directly, past the queue, with client coordinates packed into
    // lparam. A negative one survives the cast in its low 16 bits: -5 becomes 0xFFFB there.
    std::intptr_t Send(std::uint32_t m, std::uintptr_t wp, int x, int y)
    {
        return win::SendMessage(handle, m, wp, win::MakeLong(std::uint32_t(x), std::uint32_t(y)));
    }
};

std::pair<int, int> Point(std::intptr_t lparam) { return {win::PointX(lparam), win::PointY(lparam)}; }

} // namespace

TEST(DevWindow, MouseGoesToTheTopmostPaneInItsClientCoordinatesAndBordersDropIt)
{
    DevWindow w;
    // With a border of 2 the client area starts at (2, 2), so a press at (50, 50) in the window
    // arrives as (48, 48).
    const ui::PaneHandle left = w.Pane({0, 0, 100, 100}, {.border = 2});
    const ui::PaneHandle right = w.Pane({100, 0, 200, 100});
    const ui::PaneHandle inner = w.Pane({10, 10, 30, 30}, {}, right);
    ASSERT_TRUE(left && right && inner);
    w.received.clear();

    // Window position in, then the pane expected to get the press and the position it should see.
    // Pane 0 here means that nobody receives it.
    struct Case {
        int x, y;
        int pane;
        int px, py;
        bool routed;
    };
    const Case cases[] = {
        {50, 50, left.id, 48, 48, true}, // client starts inside the border
        {1, 50, 0, 0, 0, true},          // on the border: taken, dropped
        {150, 50, right.id, 50, 50, true},
        {115, 15, inner.id, 5, 5, true}, // the child lies above its parent
        {199, 99, right.id, 99, 99, true},
    };
    for (const Case& c : cases) {
        std::intptr_t result = 0;
        // Routing is called directly, not through the window, to see its return value: a press on
        // the border counts as taken although no pane hears of it.
        EXPECT_EQ(ui::RouteDevMessage(w.handle, win::WM_LBUTTONDOWN, win::MK_LBUTTON,
                                      win::MakeLong(std::uint32_t(c.x), std::uint32_t(c.y)), result),
                  c.routed);
        const auto got = w.Take(win::WM_LBUTTONDOWN);
        if (c.pane == 0) {
            EXPECT_TRUE(got.empty()) << c.x << "," << c.y;
            continue;
        }
        ASSERT_EQ(got.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(got[0].pane, c.pane);
        EXPECT_EQ(Point(got[0].lparam), std::make_pair(c.px, c.py));
    }
    // Hidden panes are passed through; where no pane lies the window has the message.
    ui::ShowPane(inner, false);
    // The same point went to the inner pane above; with that one hidden, its parent gets the
    // press.
    w.Send(win::WM_LBUTTONDOWN, 0, 115, 15);
    auto got = w.Take(win::WM_LBUTTONDOWN);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pane, right.id);
    // The pane now ends at y = 50, which leaves (150, 80) without a pane, and the press is
    // recorded as pane 0.
    ui::MovePane(right, {100, 0, 200, 50});
    w.Send(win::WM_LBUTTONDOWN, 0, 150, 80);
    got = w.Take(win::WM_LBUTTONDOWN);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].pane, 0);
}

TEST(DevWindow, CaptureKeepsTheMouseAndFocusTakesKeysAndTheWheelFollowsThePointer)
{
    DevWindow w;
    const ui::PaneHandle a = w.Pane({0, 0, 100, 100});
    const ui::PaneHandle b = w.Pane({100, 0, 200, 100});
    ui::SetPaneCapture(a);
    w.received.clear();
    // The point lies over b, yet a holds the capture and gets the move. Its origin is (0, 0), so
    // the coordinates stay as they were.
    w.Send(win::WM_MOUSEMOVE, win::MK_LBUTTON, 150, 20);
    w.Send(win::WM_LBUTTONUP, 0, 250, -5);
    auto moves = w.Take(win::WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].pane, a.id);
    EXPECT_EQ(Point(moves[0].lparam), std::make_pair(150, 20));
    ui::ReleasePaneCapture(w.handle);
    EXPECT_FALSE(ui::GetPaneCapture(w.handle));
    w.Send(win::WM_MOUSEMOVE, 0, 150, 20);
    moves = w.Take(win::WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].pane, b.id);
    // Without the capture b gets the same point, now measured from its left edge: 150 - 100 = 50.
    EXPECT_EQ(Point(moves[0].lparam), std::make_pair(50, 20));

    // A destroyed pane gives the capture up.
    ui::SetPaneCapture(b);
    // This also empties the right half of the window, where c is put further down for the wheel.
    ui::DestroyPane(b);
    EXPECT_FALSE(ui::GetPaneCapture(w.handle));

    // Keys: nothing focused leaves them to the window; then the focused pane.
    w.received.clear();
    w.Send(win::WM_KEYDOWN, 0x41, 0, 0);
    // at(0) throws on an empty list, so a message that never came fails the test instead of
    // reading past the end.
    ASSERT_EQ(w.Take(win::WM_KEYDOWN).at(0).pane, 0);
    ui::SetPaneFocus(a);
    // Read without pumping: the focus message is sent to the pane during the call, not posted.
    EXPECT_EQ(w.Take(win::WM_SETFOCUS).at(0).pane, a.id);
    w.Send(win::WM_KEYDOWN, 0x41, 0, 0);
    EXPECT_EQ(w.Take(win::WM_KEYDOWN).at(0).pane, a.id);

    // The wheel carries screen coordinates: the pane under them, else the focused one.
    const ui::PaneHandle c = w.Pane({100, 0, 200, 100});
    int sx = 150, sy = 10;
    ASSERT_TRUE(win::ClientToScreen(w.handle, sx, sy));
    w.received.clear();
    // The upper half of wparam carries the wheel's turn; -120 is one notch towards the user in
    // Windows' units.
    win::SendMessage(w.handle, win::WM_MOUSEWHEEL, win::MakeScrollWParam(0, -120), win::MakeLong(sx, sy));
    EXPECT_EQ(w.Take(win::WM_MOUSEWHEEL).at(0).pane, c.id);
    // A thousand pixels further right is outside the 200-pixel window, so no pane lies under the
    // pointer and the focused a gets the wheel.
    win::SendMessage(w.handle, win::WM_MOUSEWHEEL, 0, win::MakeLong(sx + 1000, sy));
    EXPECT_EQ(w.Take(win::WM_MOUSEWHEEL).at(0).pane, a.id);
}

TEST(DevWindow, ASecondPressOfTheSameButtonNearAndSoonIsADoubleClickForPanesThatAskForIt)
{
    DevWindow w;
    const ui::PaneHandle asks = w.Pane({0, 0, 100, 100}, {.doubleClicks = true});
    const ui::PaneHandle plain = w.Pane({100, 0, 200, 100});
    using Press = std::pair<std::uint32_t, int>; // button message, x in the window
    // The presses to make, and the button messages the pane should see for them with the releases
    // left out.
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::vector<std::uint32_t> delivered;
    };
    constexpr std::uint32_t L = win::WM_LBUTTONDOWN, R = win::WM_RBUTTONDOWN;
    // Two pixels apart still make a pair, five do not. A double click uses up both its presses, so
    // a third starts afresh as a plain one, and a press of the other button in between breaks the
    // pair.
    const Case cases[] = {
        {"left twice, then a third", {{L, 10}, {L, 12}, {L, 12}}, {L, win::WM_LBUTTONDBLCLK, L}},
        {"right twice, then a third", {{R, 10}, {R, 10}, {R, 10}}, {R, win::WM_RBUTTONDBLCLK, R}},
        {"one of each button", {{L, 10}, {R, 10}, {L, 10}}, {L, R, L}},
        {"too far apart", {{L, 10}, {L, 15}, {R, 10}, {R, 15}}, {L, L, R, R}},
        {"a pane that does not ask", {{L, 150}, {L, 150}, {R, 150}, {R, 150}}, {L, L, R, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A press far from the case's own leaves nothing to pair with.
        w.Send(L, 0, 90, 90);
        // Drops the separating press itself, so that only the case's own messages are compared.
        w.received.clear();
        for (const auto& [message, x] : c.presses) {
            w.Send(message, 0, x, 20);
            // In the Windows numbering each button's up message is one above its down message,
            // which lets one line serve both buttons.
            w.Send(message + 1, 0, x, 20); // the release
        }
        std::vector<std::uint32_t> delivered;
        for (const Received& r : w.received)
            if (r.message != win::WM_LBUTTONUP && r.message != win::WM_RBUTTONUP) {
                // All presses of a case fall in the same pane, so the first one's x tells which
                // pane to expect.
                EXPECT_EQ(r.pane, c.presses[0].second < 100 ? asks.id : plain.id);
                delivered.push_back(r.message);
            }
        EXPECT_EQ(delivered, c.delivered);
    }
    // Too late for a pair.
    w.Send(R, 0, 10, 20);
    // Just over half a second, the usual Windows double-click time. Paired presses would arrive as
    // WM_RBUTTONDBLCLK and leave the count below at zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(550));
    w.received.clear();
    w.Send(R, 0, 10, 20);
    EXPECT_EQ(w.Take(R).size(), 1u);
}

TEST(DevWindow, ScrollInfoIsClampedAndABarComingOrGoingResizesTheClient)
{
    DevWindow w;
    const ui::PaneHandle p = w.Pane({0, 0, 100, 80}, {.border = 1});
    w.received.clear();
    struct Case {
        int min, max, page, pos;
        int wantPage, wantPos;
        bool shown;
    };
    // The highest position is max - page + 1, so 99 - 10 + 1 = 90, and a page of 0 allows all
    // positions up to max. A bar whose page covers the range is not shown. The last case needs
    // care with int: its range holds 2147483647 + 1 positions, which overflows, while the right
    // answer is 2147483647 - 100 + 1 = 2147483548.
    const Case cases[] = {
        {0, 99, 10, 200, 10, 90, true},                              // the last position where a whole page fits
        {0, 99, 10, -5, 10, 0, true},   {0, 99, 0, 99, 0, 99, true}, // no page: every position
        {0, 9, 20, 5, 10, 0, false},                                 // the page shrinks to the range, which fits
        {5, 5, 1, 9, 1, 5, false},      {0, 2147483647, 100, 2147483647, 100, 2147483548, true},
    };
    for (const Case& c : cases) {
        ui::ScrollInfo in{c.min, c.max, c.page, c.pos, 0};
        // The call returns the position after clamping, which must agree with what is read back
        // below.
        const int pos = ui::SetPaneScrollInfo(p, win::SB_VERT, in, win::SIF_ALL);
        ui::ScrollInfo out;
        ASSERT_TRUE(ui::GetPaneScrollInfo(p, win::SB_VERT, out));
        EXPECT_EQ(pos, c.wantPos) << c.max << " " << c.pos;
        EXPECT_EQ(out.pos, c.wantPos);
        EXPECT_EQ(out.page, c.wantPage);
        EXPECT_EQ(ui::IsScrollBarShown(p, win::SB_VERT), c.shown);
    }
    // Coming and going each tell the pane its new client size once.
    ui::SetPaneScrollInfo(p, win::SB_VERT, {0, 5, 10, 0, 0}, win::SIF_ALL);
    w.received.clear();
    // Ten of a hundred positions fit, so the bar appears and narrows the client area.
    ui::SetPaneScrollInfo(p, win::SB_VERT, {0, 99, 10, 0, 0}, win::SIF_ALL);
    // Moves the thumb alone. The bar stays, so this call must not add a third WM_SIZE.
    ui::SetPaneScrollInfo(p, win::SB_VERT, {0, 99, 10, 50, 0}, win::SIF_POS);
    ui::SetPaneScrollInfo(p, win::SB_VERT, {0, 5, 10, 0, 0}, win::SIF_ALL);
    auto sizes = w.Take(win::WM_SIZE);
    ASSERT_EQ(sizes.size(), 2u);
    // The pane is 100 wide; two borders of 1 and the bar come off the width, while the height
    // loses only the borders: 80 - 2 = 78.
    EXPECT_EQ(Point(sizes[0].lparam), std::make_pair(100 - 2 - ui::kScrollBarSize, 78));
    EXPECT_EQ(Point(sizes[1].lparam), std::make_pair(98, 78));
    // Disabled but shown while it needs none.
    ui::SetPaneScrollInfo(p, win::SB_HORZ, {0, 5, 10, 0, 0}, win::SIF_ALL | win::SIF_DISABLENOSCROLL);
    EXPECT_TRUE(ui::IsScrollBarShown(p, win::SB_HORZ));
    int width = 0, height = 0;
    ASSERT_TRUE(ui::GetPaneClientSize(p, width, height));
    // The horizontal bar costs height even though its page of 10 covers all six positions, because
    // the flag keeps it in place.
    EXPECT_EQ(height, 78 - ui::kScrollBarSize);
    // The thumb position travels whole in the scroll message's upper bits.
    const auto wp = win::MakeScrollWParam(win::SB_THUMBTRACK, 100000);
    // 100000 does not fit in 16 bits, so the position must reach past the upper word of a 32-bit
    // value without spoiling the code in the low word.
    EXPECT_EQ(wp & 0xFFFF, win::SB_THUMBTRACK);
    EXPECT_EQ(win::ScrollPosition(wp), 100000);
}

TEST(DevWindow, PostedMessagesAndTimersReachTheirPaneThroughTheQueue)
{
    DevWindow w;
    const ui::PaneHandle a = w.Pane({0, 0, 50, 50});
    const ui::PaneHandle b = w.Pane({50, 0, 100, 50});
    // Gets the paints due after creation out of the way before the list is cleared.
    w.Pump();
    w.received.clear();
    // The posts alternate between panes on purpose: one queue must keep the order across them, not
    // just within each.
    ASSERT_TRUE(ui::PostPaneMessage(b, win::WM_VSCROLL, win::SB_LINEDOWN, 0));
    ASSERT_TRUE(ui::PostPaneMessage(a, win::WM_HSCROLL, win::SB_PAGEUP, 0));
    ASSERT_TRUE(ui::PostPaneMessage(b, win::WM_USER + 1, 7, 8));
    EXPECT_TRUE(w.received.empty());
    w.Pump();
    // At least three, since paints may arrive in between; they are filtered out before the order
    // is compared.
    ASSERT_GE(w.received.size(), 3u);
    std::vector<std::pair<int, std::uint32_t>> order;
    for (const auto& r : w.received)
        if (r.message != win::WM_PAINT)
            order.push_back({r.pane, r.message});
    EXPECT_EQ(order,
              (std::vector<std::pair<int, std::uint32_t>>{
                  {b.id, win::WM_VSCROLL}, {a.id, win::WM_HSCROLL}, {b.id, win::WM_USER + 1}}));

    // A pane timer comes with the pane's own id; a pane gone takes its timers along.
    ASSERT_TRUE(ui::SetPaneTimer(a, 3, 1));
    // Timer ids outside 1 to 255 are refused; 0 and 256 are the nearest values on either side.
    EXPECT_FALSE(ui::SetPaneTimer(a, 0, 1));
    EXPECT_FALSE(ui::SetPaneTimer(a, 256, 1));
    w.received.clear();
    std::vector<Received> timers;
    // Up to 500 rounds of at least 2 ms give a slow machine a second or more, while a normal run
    // stops at the first timer message.
    for (int i = 0; i < 500 && timers.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        w.Pump();
        timers = w.Take(win::WM_TIMER);
    }
    ASSERT_FALSE(timers.empty());
    EXPECT_EQ(timers[0].pane, a.id);
    EXPECT_EQ(timers[0].wparam, 3u);
    ui::DestroyPane(a);
    // The old handle now names no pane, so the post is refused instead of being queued.
    EXPECT_FALSE(ui::PostPaneMessage(a, win::WM_USER, 0, 0));
}

TEST(DevWindow, DestroyingTheWindowDestroysPanesParentsFirstAndNeverQuits)
{
    // Declared before the window, because the panes write to it through a reference while the
    // window is being destroyed.
    std::vector<int> destroyed;
    auto w = std::make_unique<DevWindow>();
    auto record = [&](ui::PaneHandle p, std::uint32_t m) {
        if (m == win::WM_DESTROY)
            destroyed.push_back(p.id);
    };
    const ui::PaneHandle top = ui::CreatePane({w->handle, 0}, w->Recorder(record), {0, 0, 50, 50});
    const ui::PaneHandle child = ui::CreatePane(top, w->Recorder(record), {0, 0, 10, 10});
    const ui::PaneHandle other = ui::CreatePane({w->handle, 0}, w->Recorder(record), {50, 0, 100, 50});
    // A pane refusing WM_CREATE is never made.
    const ui::PaneHandle refused = ui::CreatePane({w->handle, 0},
                                                  [](ui::PaneHandle, std::uint32_t m, std::uintptr_t, std::intptr_t) {
                                                      // Only WM_CREATE gets -1; the caller then receives
                                                      // an empty handle.
                                                      return std::intptr_t(m == win::WM_CREATE ? -1 : 0);
                                                  },
                                                  {0, 0, 1, 1});
    EXPECT_FALSE(refused);
    const int before = ui::DevWindowCount();
    win::Destroy(w->handle);
    // A parent comes before its child, and the child before its parent's next sibling.
    EXPECT_EQ(destroyed, (std::vector<int>{top.id, child.id, other.id}));
    EXPECT_FALSE(ui::IsPane(child));
    EXPECT_EQ(ui::DevWindowCount(), before - 1);
    win::Message m;
    bool quit = false;
    // Takes messages without dispatching them, so a WM_QUIT left by the destruction would be seen
    // here.
    while (win::PeekMessage(m))
        quit = quit || m.message == win::WM_QUIT;
    EXPECT_FALSE(quit);
}

// A window is shown again only when what it shows changed, or when the whole
// window was asked for (an expose comes as window::Invalidate).
TEST(DevWindow, ShowsAgainOnlyWhenWhatItShowsChanged)
{
    DevWindow w(60, 40);
    // The pane's procedure reads this by reference at each paint, so a case changes the picture by
    // assigning a new colour and invalidating the pane.
    std::uint32_t colour = 0xAA0000;
    const ui::PaneHandle pane = ui::CreatePane({w.handle, 0}, w.Recorder([&](ui::PaneHandle p, std::uint32_t m) {
        if (m != win::WM_PAINT)
            return;
        std::vector<std::uint32_t> bits(20 * 20, colour);
        ui::ShowPanePicture(p, reinterpret_cast<const std::uint8_t*>(bits.data()), 20, 20, 20 * 4);
    }),
                                               {0, 0, 30, 30});
    w.Pump();
    // The first showing must be over before the cases start, or it would be counted in the first
    // one.
    ASSERT_GE(ui::DevWindowPresentCount(w.handle), 1);
    struct Case {
        const char* what;
        std::function<void()> act;
        int presents;
    };
    // The cases build on one another and must keep their order: the position can move only because
    // the case before showed the bar. The SIF_POS call uses just the 5 and ignores the zeros
    // around it. 0xF0F0F0 counts as the same background because it is what a window starts with.
    const std::vector<Case> cases = {
        {"nothing asked", [] {}, 0},
        {"the same picture painted again", [&] { ui::InvalidatePane(pane); }, 0},
        {"another picture", [&] { colour = 0x00BB00, ui::InvalidatePane(pane); }, 1},
        {"a pane's own window asked for",
         [&] {
             ui::InvalidatePane({w.handle, 0});
         },
         0},
        {"a scroll bar as it was", [&] { ui::SetPaneScrollInfo(pane, win::SB_VERT, {}, win::SIF_ALL); }, 0},
        {"a scroll bar shown",
         [&] {
             ui::SetPaneScrollInfo(pane, win::SB_VERT, {0, 99, 10, 0, 0}, win::SIF_ALL);
         },
         1},
        {"its position moved",
         [&] {
             ui::SetPaneScrollInfo(pane, win::SB_VERT, {0, 0, 0, 5, 0}, win::SIF_POS);
         },
         1},
        {"the pane kept where it is",
         [&] {
             ui::MovePane(pane, {0, 0, 30, 30});
         },
         0},
        {"the pane moved",
         [&] {
             ui::MovePane(pane, {2, 0, 32, 30});
         },
         1},
        {"the same background", [&] { ui::SetDevWindowBackground(w.handle, 0xF0F0F0); }, 0},
        {"another background", [&] { ui::SetDevWindowBackground(w.handle, 0x102030), ui::InvalidatePane(pane); }, 1},
        {"the whole window asked for", [&] { win::Invalidate(w.handle); }, 1},
    };
    for (const Case& c : cases) {
        // Only the difference counts, so the presents of earlier cases do not matter.
        const int before = ui::DevWindowPresentCount(w.handle);
        c.act();
        w.Pump();
        EXPECT_EQ(ui::DevWindowPresentCount(w.handle) - before, c.presents) << c.what;
    }
}

TEST(DevWindow, PaintAsksInvalidatedPanesParentsFirstAndComposeShowsTheirPictures)
{
    DevWindow w(60, 40);
    std::vector<int> painted;
    ui::SetDevWindowBackground(w.handle, 0x102030);
    // Both handles exist before the lambda because it compares p with outer. The comparison works
    // since painting waits for Pump, when the handles have been assigned.
    ui::PaneHandle outer, inner;
    auto paint = [&](ui::PaneHandle p, std::uint32_t m) {
        if (m != win::WM_PAINT)
            return;
        painted.push_back(p.id);
        // A picture larger than the pane: blue-first words, clipped to the client area.
        const std::uint32_t colour = p == outer ? 0xAA0000 : 0x00BB00;
        std::vector<std::uint32_t> bits(64 * 64, colour);
        // The last argument is the length of a row in bytes, four per pixel. The buffer lives only
        // as long as this handler runs.
        ui::ShowPanePicture(p, reinterpret_cast<const std::uint8_t*>(bits.data()), 64, 64, 64 * 4);
    };
    // With its border of 1 the outer client area covers x 11 to 38 and y 6 to 33 of the window.
    // The inner pane would start at (31, 26) and run to (71, 66), so most of it is cut off.
    outer = ui::CreatePane({w.handle, 0}, w.Recorder(paint), {10, 5, 40, 35}, {.border = 1});
    inner = ui::CreatePane(outer, w.Recorder(paint), {20, 20, 60, 60});
    w.Pump();
    EXPECT_EQ(painted, (std::vector<int>{outer.id, inner.id}));
    const int presents = ui::DevWindowPresentCount(w.handle);
    EXPECT_GE(presents, 1);

    // Only what was invalidated paints again; the same picture again shows nothing new.
    painted.clear();
    ui::InvalidatePane(inner);
    w.Pump();
    EXPECT_EQ(painted, (std::vector<int>{inner.id}));
    // The pane was asked to paint and did, but its picture is the same, so the count must stand
    // still.
    EXPECT_EQ(ui::DevWindowPresentCount(w.handle), presents);

    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ui::ComposeDevWindow(w.handle, pixels, width, height));
    ASSERT_EQ(width, 60);
    ASSERT_EQ(height, 40);
    // Rows are 60 pixels wide from the top down; the mask drops the top byte so that only the
    // colour is compared.
    auto at = [&](int x, int y) { return pixels[std::size_t(y) * 60 + std::size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0x102030u);  // no pane
    EXPECT_EQ(at(10, 5), 0x808080u); // border
    EXPECT_EQ(at(11, 6), 0xAA0000u); // the outer picture from its client origin
    // The last outer pixel diagonally before the inner pane begins at (31, 26).
    EXPECT_EQ(at(30, 25), 0xAA0000u);
    EXPECT_EQ(at(31, 26), 0x00BB00u); // the inner pane at (20, 20) of the outer client area
    EXPECT_EQ(at(38, 33), 0x00BB00u);
    EXPECT_EQ(at(39, 34), 0x808080u); // the child is clipped to its parent's client area
    EXPECT_EQ(at(45, 20), 0x102030u);

    // A vertical bar takes the right of the client area.
    ui::SetPaneScrollInfo(outer, win::SB_VERT, {0, 99, 10, 0, 0}, win::SIF_ALL);
    // Composed without pumping first: the bar shows from the pane's present state, with no new
    // paint needed.
    ASSERT_TRUE(ui::ComposeDevWindow(w.handle, pixels, width, height));
    // The client area ends before x = 39, so the bar's first column is 39 less its size, and the
    // column to the left still shows the picture.
    EXPECT_EQ(at(39 - ui::kScrollBarSize - 1, 20), 0xAA0000u);
    EXPECT_EQ(at(39 - ui::kScrollBarSize, 20), 0xDCDCDCu); // arrows only: the bar is short
    EXPECT_EQ(at(38, 33), 0xDCDCDCu);                      // the child is hidden under the bar

    // A bad picture clears the pane's, and says so.
    const std::uint8_t one[4] = {};
    // A row of one pixel needs 4 bytes, so a row length of 2 is refused.
    EXPECT_FALSE(ui::ShowPanePicture(outer, one, 1, 1, 2));
    // The picture is fine this time, but no pane has the id 999.
    EXPECT_FALSE(ui::ShowPanePicture(ui::PaneHandle{w.handle, 999}, one, 1, 1, 4));
}

// Drawn through the UI toolkit's GL renderer, the window shows what the
// composition in memory shows, pixel for pixel: pictures from their client
// origins, clipped by their parents, borders, bars and thumbs. Only the bars'
// arrows, which the composition leaves out, differ.
// gl-tests: DevWindowOffscreen.*
TEST(DevWindowOffscreen, DrawsWhatTheCompositionShowsWithTheBarsArrows)
{
    DevWindow w(120, 80);
    ui::SetDevWindowBackground(w.handle, 0x102030);
    // Every pixel of a picture its own colour, so that a shifted or scaled picture shows.
    auto picture = [](ui::PaneHandle p, std::uint32_t blue) {
        // Red is twice the column and green twice the row, at most 198 and 178, so neither spills
        // into the next byte. Blue tells the two panes' pictures apart.
        std::vector<std::uint32_t> bits(100 * 90);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 100; ++x)
                bits[std::size_t(y * 100 + x)] = std::uint32_t(x * 2) << 16 | std::uint32_t(y * 2) << 8 | blue;
        ASSERT_TRUE(ui::ShowPanePicture(p, reinterpret_cast<const std::uint8_t*>(bits.data()), 100, 90, 100 * 4));
    };
    const ui::PaneHandle outer = w.Pane({10, 5, 100, 75}, {.border = 1});
    // Reaches under the outer pane's vertical bar, so clipping by the bar is compared too.
    const ui::PaneHandle inner = w.Pane({50, 30, 90, 60}, {}, outer);
    picture(outer, 0x40);
    picture(inner, 0xC0);
    // A page of 60 in 200 positions, starting at 30, gives a thumb with track on both sides of it.
    ui::SetPaneScrollInfo(outer, win::SB_VERT, {0, 199, 60, 30, 0}, win::SIF_ALL);
    // The page covers the whole range, so this bar is there but disabled, which puts both states
    // into one picture.
    ui::SetPaneScrollInfo(outer, win::SB_HORZ, {0, 99, 100, 0, 0}, win::SIF_ALL | win::SIF_DISABLENOSCROLL);

    std::vector<std::uint32_t> composed, drawn;
    int width = 0, height = 0;
    ASSERT_TRUE(ui::ComposeDevWindow(w.handle, composed, width, height));
    ASSERT_TRUE(ui::DrawDevWindowOffscreen(w.handle, drawn, width, height));
    ASSERT_EQ(std::vector<int>({width, height}), std::vector<int>({120, 80}));
    ASSERT_EQ(drawn.size(), composed.size());
    // The outer pane's client area ends at (99 - 16, 74 - 16), where the bars begin.
    const int barsX = 99 - ui::kScrollBarSize, barsY = 74 - ui::kScrollBarSize;
    int arrows = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y * width + x);
            if (drawn[i] == composed[i])
                continue;
            // Inside the outer pane's border and on either bar, including the corner where they
            // meet. A difference elsewhere fails at once.
            const bool onBar = x >= 11 && x < 99 && y >= 6 && y < 74 && (x >= barsX || y >= barsY);
            ASSERT_TRUE(onBar) << x << "," << y << ": " << std::hex << drawn[i] << " != " << composed[i];
            // 0xDC is the blue byte of the button's colour; a differing pixel must be darker to
            // count as part of an arrow.
            ASSERT_LT(drawn[i] & 0xFF, 0xDCu) << x << "," << y << ": an arrow is darker than its button";
            ++arrows;
        }
    // Guards against a drawing without arrows, which would match the composition and pass the loop
    // with no difference at all.
    EXPECT_GT(arrows, 4 * 8) << "four arrows";
    EXPECT_EQ(drawn[std::size_t(6 * width + 11)], 0xFF000040u) << "the outer picture's first pixel";
    // The inner picture starts at (11 + 50, 6 + 30) in the window; one further each way is its
    // pixel (1, 1), with red 2, green 2 and blue 0xC0.
    EXPECT_EQ(drawn[std::size_t((6 + 31) * width + 11 + 51)], 0xFF0202C0u)
        << "the inner picture's second row and column";
}
