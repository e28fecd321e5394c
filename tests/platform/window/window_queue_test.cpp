/*
 * Exercises windows and their message queue on the backend chosen for tests. Posted messages wait
 * until PeekMessage takes them, and DispatchMessage then hands them to the window's procedure,
 * while SendMessage, Create and Destroy call the procedure directly. The fixture's procedure
 * records each call in seen before passing it to onMessage or the default procedure. Tests
 * therefore look in seen for what reached a procedure and in TakeAll for what was queued. One
 * queue serves all windows, so it is emptied before and after each test.
 */
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/sdl_hooks.h"
#include "platform/window/window.h"

namespace pw = platform::window;

namespace {

// One call of a window procedure. Sent messages show up here without ever having been in the
// queue.
struct Seen {
    pw::Handle window;
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
};

class WindowQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here is fatal in SetUp, so gtest skips the test body.
        ASSERT_TRUE(pw::SelectBackendForTesting(false));
        Drain();
    }
    void TearDown() override
    {
        // Windows that a test has already destroyed are still in the list; Destroy answers false
        // for them.
        for (pw::Handle w : created)
            pw::Destroy(w);
        Drain();
    }
    static void Drain()
    {
        pw::Message m;
        // PeekMessage removes what it returns, paints included, so the loop ends once nothing is
        // pending. The messages are dropped without being dispatched.
        while (pw::PeekMessage(m)) {}
    }
    // Creates a window whose procedure reports to this fixture. The creation messages arrive
    // before Make returns, so a handler meant to see them must be set beforehand.
    pw::Handle Make(int w = 640, int h = 480)
    {
        pw::CreateParams p;
        p.clientWidth = w;
        p.clientHeight = h;
        p.procedure = [this](pw::Handle wnd, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
            // Recording comes before handling, so a message sent from inside a handler is listed
            // after the one that caused it, as with WM_CLOSE and then WM_DESTROY.
            seen.push_back({wnd, msg, wp, lp});
            // The handler is looked up at each call, so a test can change it while its windows
            // exist.
            if (onMessage)
                return onMessage(wnd, msg, wp, lp);
            return pw::DefaultProcedure(wnd, msg, wp, lp);
        };
        pw::Handle h2 = pw::Create(p);
        // A refused creation gives null, which leaves nothing to destroy later.
        if (h2)
            created.push_back(h2);
        return h2;
    }
    // Messages taken by PeekMessage until the queue is empty.
    static std::vector<pw::Message> TakeAll()
    {
        std::vector<pw::Message> out;
        pw::Message m;
        while (pw::PeekMessage(m))
            out.push_back(m);
        return out;
    }
    std::vector<Seen> seen;
    // While empty, messages go to the default procedure. Once set, it serves every window made by
    // this fixture.
    pw::Procedure onMessage;
    std::vector<pw::Handle> created;
};

TEST_F(WindowQueueTest, AScanTakesMessagesOutOfTheQueueUpToWhereItStops)
{
    pw::Handle w = Make();
    // Odd numbers are posted as WM_CHAR and even ones as WM_KEYDOWN; the number itself travels in
    // wparam to identify each message.
    for (std::uintptr_t i = 1; i <= 6; ++i)
        ASSERT_TRUE(pw::PostMessage(w, i % 2 ? pw::WM_CHAR : pw::WM_KEYDOWN, i, 0));
    std::vector<std::uintptr_t> scanned;
    // The odd ones are taken until the fifth, where the scan stops.
    const auto taken = pw::TakeQueuedMessages([&](const pw::Message& m) {
        scanned.push_back(m.wparam);
        // The stop is tested first. Message 5 is odd and would otherwise be taken, but the scan
        // ends on it and leaves it in the queue, and message 6 is never shown to the callback.
        return m.wparam == 5 ? pw::QueueScan::Stop : m.wparam % 2 ? pw::QueueScan::Take : pw::QueueScan::Leave;
    });
    EXPECT_EQ(scanned, (std::vector<std::uintptr_t>{1, 2, 3, 4, 5}));
    std::vector<std::uintptr_t> order;
    for (const pw::Message& m : taken)
        order.push_back(m.wparam);
    EXPECT_EQ(order, (std::vector<std::uintptr_t>{1, 3}));
    order.clear();
    for (const pw::Message& m : TakeAll())
        order.push_back(m.wparam);
    // Messages left behind keep their order, with those passed over ahead of the ones the scan did
    // not reach.
    EXPECT_EQ(order, (std::vector<std::uintptr_t>{2, 4, 5, 6}));
}

TEST_F(WindowQueueTest, PostedMessagesComeInOrderAndQuitAfterEarlierPosts)
{
    pw::Handle w = Make();
    pw::Message m;
    EXPECT_FALSE(pw::PeekMessage(m));

    ASSERT_TRUE(pw::PostMessage(w, pw::WM_USER, 1, 10));
    ASSERT_TRUE(pw::PostMessage(w, pw::WM_USER + 1, 2, 20));
    // The quit message takes its place in the line: behind the two earlier posts and ahead of the
    // later one. It belongs to no window and carries the exit code in wparam.
    pw::PostQuitMessage(7);
    ASSERT_TRUE(pw::PostMessage(w, pw::WM_USER + 2, 3, 30));

    auto all = TakeAll();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].message, pw::WM_USER);
    EXPECT_EQ(all[0].lparam, 10);
    EXPECT_EQ(all[1].message, pw::WM_USER + 1);
    EXPECT_EQ(all[2].message, pw::WM_QUIT);
    EXPECT_EQ(all[2].window, nullptr);
    EXPECT_EQ(all[2].wparam, 7u);
    EXPECT_EQ(all[3].message, pw::WM_USER + 2);
    EXPECT_FALSE(pw::PeekMessage(m));
}

TEST_F(WindowQueueTest, CreateSendsCreationMessagesAndSendMessageCallsDirectly)
{
    pw::Handle w = Make();
    ASSERT_NE(w, nullptr);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, pw::WM_NCCREATE);
    EXPECT_EQ(seen[1].message, pw::WM_CREATE);
    EXPECT_FALSE(pw::IsVisible(w));

    // The answer goes straight back to the sender: 21 * 2 = 42.
    onMessage = [](pw::Handle, std::uint32_t msg, std::uintptr_t wp, std::intptr_t) -> std::intptr_t {
        return msg == pw::WM_USER ? std::intptr_t(wp * 2) : 0;
    };
    seen.clear();
    EXPECT_EQ(pw::SendMessage(w, pw::WM_USER, 21, 0), 42);
    ASSERT_EQ(seen.size(), 1u);
    pw::Message m;
    EXPECT_FALSE(pw::PeekMessage(m)); // nothing went through the queue
}

TEST_F(WindowQueueTest, CreateFailsWhenCreateAnswersMinusOne)
{
    // Set before Make so that it answers WM_CREATE. The 0 it gives for WM_NCCREATE does not refuse
    // the window; -1 for WM_CREATE does, and the half-made window still gets WM_DESTROY.
    onMessage = [](pw::Handle, std::uint32_t msg, std::uintptr_t, std::intptr_t) -> std::intptr_t {
        return msg == pw::WM_CREATE ? -1 : 0;
    };
    EXPECT_EQ(Make(), nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, pw::WM_DESTROY);
}

TEST_F(WindowQueueTest, DestroySendsDestroyAndDropsQueuedMessages)
{
    pw::Handle w = Make();
    pw::Handle other = Make();
    pw::PostMessage(w, pw::WM_USER, 0, 0);
    pw::PostMessage(other, pw::WM_USER + 5, 0, 0);
    // A pending paint and a running timer are added to the posted message, because destroying the
    // window has to drop all three.
    pw::Invalidate(w);
    ASSERT_TRUE(pw::SetTimer(w, 1, 1));
    // Stands for a message taken from the queue before its window was destroyed.
    pw::Message stale{w, pw::WM_USER + 9, 0, 0};

    seen.clear();
    ASSERT_TRUE(pw::Destroy(w));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, pw::WM_DESTROY);
    EXPECT_FALSE(pw::IsWindow(w));
    EXPECT_FALSE(pw::Destroy(w));
    EXPECT_FALSE(pw::PostMessage(w, pw::WM_USER, 0, 0));

    // Long enough for the 1 ms timer to have come due if it had survived.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 1u); // the other window's message only; no paint, no timer
    EXPECT_EQ(all[0].window, other);

    seen.clear();
    // Dispatching to a window that is gone answers 0 and calls no procedure.
    EXPECT_EQ(pw::DispatchMessage(stale), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(WindowQueueTest, CloseThroughDefaultProcedureDestroysFromInsideTheProcedure)
{
    pw::Handle w = Make();
    // WM_CLOSE reaches the default procedure, which destroys the window, so WM_DESTROY is
    // delivered while the WM_CLOSE call is still running.
    pw::PostMessage(w, pw::WM_CLOSE, 0, 0);
    pw::Message m;
    ASSERT_TRUE(pw::PeekMessage(m));
    pw::DispatchMessage(m); // the procedure runs while its window is destroyed
    EXPECT_FALSE(pw::IsWindow(w));
    EXPECT_EQ(seen.back().message, pw::WM_DESTROY);
}

// Alt+F4 reaching a window (no window manager took it) closes it as its
// close box does; a held key's repeats, F4 alone and Alt with another key
// do not.
TEST_F(WindowQueueTest, AltF4ThroughDefaultProcedureIsTheCloseCommand)
{
    // Bit 29 is Alt and the low 1 is the repeat count. The repeat adds bit 30, for a key already
    // down: 0x20000001 + 0x40000000 = 0x60000001.
    constexpr std::intptr_t kAlt = 0x20000001, kAltRepeat = 0x60000001;
    const struct {
        std::uint32_t message;
        std::uintptr_t key;
        std::intptr_t lparam;
        bool closes;
    } rows[] = {
        {pw::WM_SYSKEYDOWN, pw::VK_F4, kAlt, true},
        {pw::WM_SYSKEYDOWN, pw::VK_F4, kAltRepeat, false},
        {pw::WM_KEYDOWN, pw::VK_F4, 1, false},
        {pw::WM_SYSKEYDOWN, pw::VK_F1 + 2, kAlt, false},
    };
    for (const auto& row : rows) {
        seen.clear();
        // Answering WM_CLOSE here keeps the default procedure from destroying the window, so the
        // loop can check that the window still exists.
        onMessage = [](pw::Handle wnd, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
            return msg == pw::WM_CLOSE ? 0 : pw::DefaultProcedure(wnd, msg, wp, lp); // a game asks first
        };
        pw::Handle w = Make();
        pw::SendMessage(w, row.message, row.key, row.lparam);
        // The close command has to arrive during SendMessage; one that was merely posted would not
        // be in seen yet.
        const bool closed =
            std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.message == pw::WM_CLOSE; });
        EXPECT_EQ(closed, row.closes) << std::hex << row.message << " " << row.key << " " << row.lparam;
        EXPECT_TRUE(pw::IsWindow(w));
    }
}

TEST_F(WindowQueueTest, TimersFireWithoutPilingUpAndStopWhenKilled)
{
    pw::Handle w = Make();
    ASSERT_TRUE(pw::SetTimer(w, 7, 20));
    EXPECT_FALSE(pw::SetTimer(nullptr, 1, 20));

    // Several periods pass unpumped: one WM_TIMER, not one per period.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    pw::Message m;
    ASSERT_TRUE(pw::PeekMessage(m));
    EXPECT_EQ(m.message, pw::WM_TIMER);
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.wparam, 7u);
    // Setting a timer with an id already in use replaces its period instead of adding a second
    // timer.
    pw::SetTimer(w, 7, 60000); // rearm far away so that the next peek finds nothing due
    EXPECT_FALSE(pw::PeekMessage(m));

    ASSERT_TRUE(pw::SetTimer(w, 7, 5));
    bool fired = false;
    // Polls in steps of about 1 ms and stops at the first tick, so a slow machine gets some two
    // seconds before the test fails.
    for (int i = 0; i < 2000 && !fired; ++i) {
        if (pw::PeekMessage(m) && m.message == pw::WM_TIMER)
            fired = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(fired);
    EXPECT_TRUE(pw::KillTimer(w, 7));
    EXPECT_FALSE(pw::KillTimer(w, 7));
    // Four periods of the killed timer, enough to show a tick that was still pending or rearmed.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(pw::PeekMessage(m));
}

// A pump run inside a message (a modal box's) is no part of the round of the
// pump around it: a timer that came due after that round began fires there.
TEST_F(WindowQueueTest, APumpInsideAMessageIsNoPartOfTheRoundAroundIt)
{
    std::uint64_t now = 1000;
    // Timers follow this variable instead of real time, so they come due exactly when the test
    // moves it.
    pw::SetQueueClockForTesting([&now] { return now; });
    int ticks = 0;
    onMessage = [&](pw::Handle, std::uint32_t m, std::uintptr_t, std::intptr_t) -> std::intptr_t {
        ticks += m == pw::WM_TIMER;
        if (m == pw::WM_USER) {
            // Moves the clock to 1050, past the timer's due time of 1010, while the outer message
            // is still being handled.
            now += 50;
            pw::Message inner;
            while (pw::PeekMessage(inner))
                pw::DispatchMessage(inner);
        }
        return 0;
    };
    const pw::Handle w = Make();
    Drain();
    ASSERT_TRUE(pw::SetTimer(w, 1, 10));
    {
        // The round begins at 1000, when the timer is not yet due, and lasts until the end of this
        // block.
        const pw::PumpRound round;
        pw::PostMessage(w, pw::WM_USER, 0, 0);
        pw::Message m;
        ASSERT_TRUE(pw::PeekMessage(m));
        pw::DispatchMessage(m);
        // Five periods have passed but the inner pump got a single tick: periods missed by 1050
        // are not made up, or its loop would have counted more.
        EXPECT_EQ(ticks, 1);
        EXPECT_FALSE(pw::PeekMessage(m)); // fired inside, and not due again since
    }
    EXPECT_EQ(ticks, 1);
    // Ends the use of the test clock, whose closure refers to the local variable now.
    pw::SetQueueClockForTesting(nullptr);
}

TEST_F(WindowQueueTest, InvalidateGivesOnePaintAfterPostedMessages)
{
    pw::Handle w = Make();
    // Two invalidations merge into one paint, and it comes after the posted message even though it
    // was requested earlier.
    pw::Invalidate(w);
    pw::Invalidate(w);
    pw::PostMessage(w, pw::WM_USER, 0, 0);
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].message, pw::WM_USER);
    EXPECT_EQ(all[1].message, pw::WM_PAINT);
    EXPECT_EQ(all[1].window, w);
}

// A window's first show (not a later one, nor a hide) sends WM_SIZE with its
// client size; one first shown minimised gets only the minimised size.
// Before, a top-level window laid itself out only at its first resize.
TEST_F(WindowQueueTest, TheFirstShowSendsTheClientSize)
{
    // Returns the wparam and lparam of the size messages recorded so far and clears the record, so
    // each check covers what happened since the last one.
    auto sizes = [this] {
        std::vector<std::pair<std::uintptr_t, std::intptr_t>> out;
        for (const Seen& s : seen)
            if (s.message == pw::WM_SIZE)
                out.emplace_back(s.wparam, s.lparam);
        seen.clear();
        return out;
    };
    using Sizes = std::vector<std::pair<std::uintptr_t, std::intptr_t>>;
    pw::Handle w = Make(320, 200);
    EXPECT_TRUE(sizes().empty()); // creation sends none
    ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Show));
    EXPECT_EQ(sizes(), Sizes({{0, pw::MakeLong(320, 200)}}));
    ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Hide));
    ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Show));
    EXPECT_TRUE(sizes().empty());

    // Hiding a window that was never shown does not use up its first show, so the Restore that
    // follows still reports the size.
    pw::Handle hiddenFirst = Make(100, 50);
    ASSERT_TRUE(pw::Show(hiddenFirst, pw::ShowCommand::Hide));
    ASSERT_TRUE(pw::Show(hiddenFirst, pw::ShowCommand::Restore));
    EXPECT_EQ(sizes(), Sizes({{0, pw::MakeLong(100, 50)}}));

    pw::Handle minimised = Make(100, 50);
    ASSERT_TRUE(pw::Show(minimised, pw::ShowCommand::Minimize));
    // The 1 in wparam means minimised, and the size sent with it is zero.
    EXPECT_EQ(sizes(), Sizes({{1, 0}}));
}

// The restored rectangle outlives a maximise and a minimise, and a restore
// from maximised goes back to it; a window minimised from maximised comes
// back maximised.
TEST_F(WindowQueueTest, ThePlacementKeepsTheRestoredRectangleOfAMaximisedWindow)
{
    pw::Handle w = Make(320, 200);
    ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Show));
    ASSERT_TRUE(pw::SetWindowPosition(w, 100, 50));
    // Checks that the restored rectangle is unchanged while the two state flags vary. The caller's
    // line number is printed because a failure would otherwise point into this lambda.
    auto expect = [&](bool maximized, bool minimized, int line) {
        pw::Placement p;
        ASSERT_TRUE(pw::GetWindowPlacement(w, p));
        EXPECT_EQ(p.normal.left, 100) << line;
        EXPECT_EQ(p.normal.top, 50) << line;
        EXPECT_EQ(p.normalClientWidth, 320) << line;
        EXPECT_EQ(p.normalClientHeight, 200) << line;
        EXPECT_EQ(p.normal.Width(), 320) << line;
        EXPECT_EQ(p.maximized, maximized) << line;
        EXPECT_EQ(p.minimized, minimized) << line;
    };
    expect(false, false, __LINE__);
    ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Maximize));
    pw::Rect now;
    ASSERT_TRUE(pw::GetWindowRect(w, now));
    EXPECT_GT(now.Width(), 320) << "maximised";
    expect(true, false, __LINE__);
    ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Minimize));
    // While minimised, the placement does not report maximised, although the window remembers it:
    // the next Restore brings it back maximised and a second one returns it to 320 wide at 100.
    expect(false, true, __LINE__);
    ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Restore));
    expect(true, false, __LINE__);
    ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Restore));
    expect(false, false, __LINE__);
    ASSERT_TRUE(pw::GetWindowRect(w, now));
    EXPECT_EQ(now.left, 100);
    EXPECT_EQ(now.Width(), 320);
    pw::Placement gone;
    EXPECT_FALSE(pw::GetWindowPlacement(nullptr, gone));
}

// A procedure that destroys its window while a size change is reported: the
// change must not touch the freed window afterwards (ASan reports it if it does).
TEST_F(WindowQueueTest, WindowDestroyedByItsSizeMessageIsLeftAlone)
{
    // Both commands bring the window out of the minimised state, and both are expected to report a
    // size with wparam 0, which is what triggers the destruction.
    for (pw::ShowCommand command : {pw::ShowCommand::Restore, pw::ShowCommand::Maximize}) {
        pw::Handle w = Make(320, 200);
        ASSERT_TRUE(pw::Show(w, pw::ShowCommand::Minimize));
        onMessage = [](pw::Handle wnd, std::uint32_t msg, std::uintptr_t wp, std::intptr_t lp) -> std::intptr_t {
            if (msg == pw::WM_SIZE && wp == 0)
                pw::Destroy(wnd);
            // The default procedure is called with a handle that may just have been destroyed, so
            // it must cope with one that no longer names a window.
            return pw::DefaultProcedure(wnd, msg, wp, lp);
        };
        // Show still answers true, although the window is gone by the time it returns.
        EXPECT_TRUE(pw::Show(w, command));
        EXPECT_FALSE(pw::IsWindow(w));
        onMessage = nullptr;
        EXPECT_TRUE(TakeAll().empty());
    }
}

TEST_F(WindowQueueTest, HeadlessActivityPostsActivateAndMovesBetweenWindows)
{
    pw::Handle a = Make();
    pw::Handle b = Make();
    EXPECT_EQ(pw::GetActiveWindow(), nullptr);

    // Activation set this way is posted, so it is read with TakeAll rather than from seen.
    pw::SetHeadlessActive(a, true);
    EXPECT_EQ(pw::GetActiveWindow(), a);
    EXPECT_EQ(pw::GetForegroundWindow(), a);
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].message, pw::WM_ACTIVATE);
    EXPECT_EQ(pw::LowWord(all[0].wparam), pw::WA_ACTIVE);

    // Activating b first deactivates a, and the two messages come in that order.
    pw::SetHeadlessActive(b, true);
    EXPECT_EQ(pw::GetActiveWindow(), b);
    all = TakeAll();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].window, a);
    EXPECT_EQ(pw::LowWord(all[0].wparam), pw::WA_INACTIVE);
    EXPECT_EQ(all[1].window, b);
    EXPECT_EQ(pw::LowWord(all[1].wparam), pw::WA_ACTIVE);

    // Minimising the active window deactivates it with the minimised flag.
    seen.clear();
    pw::Show(b, pw::ShowCommand::Minimize);
    EXPECT_TRUE(pw::IsMinimized(b));
    EXPECT_EQ(pw::GetActiveWindow(), nullptr);
    // Minimising calls the procedure directly, so these two are found in seen, with the size ahead
    // of the deactivation.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, pw::WM_SIZE);
    EXPECT_EQ(seen[1].message, pw::WM_ACTIVATE);
    EXPECT_EQ(seen[1].wparam, std::uintptr_t(pw::MakeLong(pw::WA_INACTIVE, 1)));
}

TEST_F(WindowQueueTest, MenuStripLiesAboveTheClientArea)
{
    pw::Handle w = Make(320, 200);
    ASSERT_TRUE(pw::SetWindowPosition(w, 100, 50));
    EXPECT_EQ(pw::MenuStripHeight(w), 0);
    // Adding the strip leaves the client size alone and makes the window taller: 200 + 22 = 222.
    pw::SetHasMenuStrip(w, true);
    EXPECT_EQ(pw::MenuStripHeight(w), 22);

    int cw = 0, ch = 0;
    ASSERT_TRUE(pw::GetClientSize(w, cw, ch));
    EXPECT_EQ(cw, 320);
    EXPECT_EQ(ch, 200);
    pw::Rect r;
    ASSERT_TRUE(pw::GetWindowRect(w, r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.Height(), 222);

    int x = 5, y = 6;
    // The strip counts in the conversion: y is 50 + 22 + 6 = 78 and x is 100 + 5 = 105.
    ASSERT_TRUE(pw::ClientToScreen(w, x, y));
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 78);

    // The cursor position is client-relative, negative in the strip.
    ASSERT_TRUE(pw::SetCursorPos(w, 10, -5));
    ASSERT_TRUE(pw::GetCursorPos(w, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -5);

    // Full screen hides the strip and takes the desktop; leaving restores the client size.
    seen.clear();
    ASSERT_TRUE(pw::SetFullScreenDesktop(w, true));
    EXPECT_EQ(pw::MenuStripHeight(w), 0);
    int dw = 0, dh = 0;
    pw::GetDesktopSize(dw, dh);
    pw::GetClientSize(w, cw, ch);
    // With the strip hidden, the client area covers the whole desktop.
    EXPECT_EQ(cw, dw);
    EXPECT_EQ(ch, dh);
    ASSERT_TRUE(pw::SetFullScreenDesktop(w, false));
    pw::GetClientSize(w, cw, ch);
    EXPECT_EQ(cw, 320);
    EXPECT_EQ(ch, 200);
    // One message for entering full screen and one for leaving; the second carries the old client
    // size.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].message, pw::WM_SIZE);
    EXPECT_EQ(seen[1].lparam, pw::MakeLong(320, 200));
}

TEST_F(WindowQueueTest, PostingFromAnotherThreadReachesTheQueue)
{
    pw::Handle w = Make();
    std::thread t([w] {
        for (int i = 0; i < 100; ++i)
            pw::PostMessage(w, pw::WM_USER, std::uintptr_t(i), 0);
    });
    // Joining first means that all 100 posts are in the queue before it is read, so the count is
    // exact and the order must match that of posting.
    t.join();
    auto all = TakeAll();
    ASSERT_EQ(all.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(all[i].wparam, std::uintptr_t(i));
}

} // namespace
