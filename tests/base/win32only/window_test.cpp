/*
 * Checks how window objects route messages to their callbacks and look after their class
 * registration. A window needs a class name before Create; its callback, if set, receives messages
 * from WM_CREATE on, and without one the default handling applies. RecordingCallback notes what
 * arrives, and the tests compare that with what they posted or sent. Class names are shared by the
 * whole program, so each test uses names of its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/win32only/window.h"
#include "platform/window/messages.h"

namespace pw = platform::window;
using win32only::CWindow;

namespace {

struct Received {
    pw::Handle window;
    std::uint32_t message;
};

// Notes each message before handling it and lets a test steer two moments: the answer to
// WM_CREATE, and a look at the owner's handle during WM_DESTROY.
class RecordingCallback : public win32only::CWindowCallback {
public:
    std::intptr_t WindowProc(pw::Handle window, std::uint32_t message, std::uintptr_t wparam,
                             std::intptr_t lparam) override
    {
        received.push_back({window, message});
        // An answer of -1 makes the creation fail, and 0 lets it go on.
        if (message == pw::WM_CREATE)
            return createResult;
        if (message == pw::WM_DESTROY && owner)
            handleAtDestroy = owner->GetHandle();
        return pw::DefaultProcedure(window, message, wparam, lparam);
    }

    int Count(std::uint32_t message) const
    {
        int n = 0;
        for (const Received& r : received)
            n += r.message == message;
        return n;
    }

    std::vector<Received> received;
    std::intptr_t createResult = 0;
    // Not owned, and null unless a test wants the handle looked at.
    const CWindow* owner = nullptr;
    // Starts as neither null nor a real window, so a null found later proves that WM_DESTROY
    // arrived and stored it.
    pw::Handle handleAtDestroy = reinterpret_cast<pw::Handle>(1);
};

void Drain()
{
    pw::Message message;
    // The bound of 1000 keeps the test from hanging if handling a message keeps producing new
    // ones.
    for (int i = 0; i < 1000 && pw::PeekMessage(message); ++i)
        pw::DispatchMessage(message);
}

TEST(WindowTest, EachWindowReceivesOnlyItsOwnMessages)
{
    // Declared before the windows and so destroyed after them: a window may still send messages to
    // its callback while it goes away.
    RecordingCallback firstCallback, secondCallback;
    CWindow first, second;
    first.SetClassName("FirstClass");
    first.SetCallback(&firstCallback);
    second.SetClassName("SecondClass");
    second.SetCallback(&secondCallback);
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    ASSERT_NE(first.GetHandle(), second.GetHandle());

    // Creation messages already went to the right object.
    EXPECT_EQ(firstCallback.Count(pw::WM_CREATE), 1);
    EXPECT_EQ(secondCallback.Count(pw::WM_CREATE), 1);

    // Takes out what creation left in the queue, so that the counts below start from nothing.
    Drain();
    firstCallback.received.clear();
    secondCallback.received.clear();
    pw::PostMessage(first.GetHandle(), pw::WM_USER + 1, 0, 0);
    pw::PostMessage(second.GetHandle(), pw::WM_USER + 2, 0, 0);
    // Sent, not posted: it reaches the procedure at once, ahead of the two messages still waiting
    // in the queue.
    pw::SendMessage(first.GetHandle(), pw::WM_USER + 3, 0, 0);
    Drain();

    EXPECT_EQ(firstCallback.Count(pw::WM_USER + 1), 1);
    EXPECT_EQ(firstCallback.Count(pw::WM_USER + 3), 1);
    EXPECT_EQ(firstCallback.Count(pw::WM_USER + 2), 0);
    EXPECT_EQ(secondCallback.Count(pw::WM_USER + 2), 1);
    EXPECT_EQ(secondCallback.Count(pw::WM_USER + 1) + secondCallback.Count(pw::WM_USER + 3), 0);
    for (const Received& r : firstCallback.received)
        EXPECT_EQ(r.window, first.GetHandle());
}

TEST(WindowTest, DestroyReachesCallbackAfterHandleIsCleared)
{
    RecordingCallback callback;
    CWindow window;
    callback.owner = &window;
    window.SetClassName("DestroyClass");
    window.SetCallback(&callback);
    ASSERT_TRUE(window.Create());

    // The window is destroyed without going through its CWindow, which has to notice by itself and
    // clear its handle before the callback sees WM_DESTROY.
    ASSERT_TRUE(pw::Destroy(window.GetHandle())); // as the default handling of WM_CLOSE does
    EXPECT_EQ(callback.Count(pw::WM_DESTROY), 1);
    EXPECT_EQ(callback.handleAtDestroy, nullptr);
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_TRUE(window.Create());
}

TEST(WindowTest, WindowWithoutCallbackUsesDefaultHandling)
{
    CWindow window;
    window.SetClassName("NoCallbackClass");
    ASSERT_TRUE(window.Create());
    pw::SendMessage(window.GetHandle(), pw::WM_CLOSE, 0, 0); // default: destroy
    EXPECT_EQ(window.GetHandle(), nullptr);
}

TEST(WindowTest, FailedCreationLeavesNoClassRegistered)
{
    RecordingCallback callback;
    callback.createResult = -1;
    CWindow window;
    window.SetClassName("RefusingClass");
    window.SetCallback(&callback);
    EXPECT_FALSE(window.Create());
    EXPECT_EQ(window.GetHandle(), nullptr);
    // The class has to be registered before a window can be made from it, so a refused creation
    // must also undo the registration.
    EXPECT_FALSE(window.IsClassRegistered());
    EXPECT_FALSE(CWindow::IsClassNameRegistered("RefusingClass"));

    // The class name is free for another window.
    CWindow other;
    other.SetClassName("RefusingClass");
    EXPECT_TRUE(other.Create());
}

TEST(WindowTest, ClassNameIsRegisteredOncePerProgram)
{
    CWindow unnamed;
    EXPECT_FALSE(unnamed.Create());

    {
        CWindow first, second;
        first.SetClassName("SharedName");
        second.SetClassName("SharedName");
        ASSERT_TRUE(first.Create());
        // The name belongs to the first window. The failed attempt must leave that registration
        // alone, as the query by name confirms.
        EXPECT_FALSE(second.Create());
        EXPECT_FALSE(second.IsClassRegistered());
        EXPECT_TRUE(CWindow::IsClassNameRegistered("SharedName"));
        // Creating again releases and takes back its own registration.
        EXPECT_TRUE(first.Create());
    }
    // Both objects are gone by now, and the registration with them.
    EXPECT_FALSE(CWindow::IsClassNameRegistered("SharedName"));
}

} // namespace
