// Calls other threads hand the main thread (a box a worker asks for): the
// process ends while one waits, and once the main thread serves no more a
// worker's box is answered at once with its way out.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/ui/message_box.h"
#include "platform/window/main_thread.h"

namespace win = platform::window;
namespace ui = platform::ui;

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to ms for the child to end: its wait status, or -1 when it had not
// ended (it is then killed).
int ChildEnds(pid_t child, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() >= end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        ::poll(nullptr, 0, 5);
    }
    return status;
}

} // namespace

// A thread waits for a call it handed the main thread when the process ends
// (the main thread quits from inside another thread's call, so this one is
// sure to be waiting): the exit does not wait for it.
TEST(MainThreadCalls, TheProcessEndsWhileAThreadWaitsForItsCall)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        std::thread([fd = ready[1]] {
            win::CallOnMainThread([fd] {
                // Its thread waits on this call while the process ends.
                const char byte = 1;
                if (::write(fd, &byte, 1) != 1)
                    std::_Exit(3);
                std::exit(0);
            });
        }).detach();
        for (;;) {
            win::ServeMainThreadCalls();
            ::poll(nullptr, 0, 1);
        }
    }
    ::close(ready[1]);
    // The child's start is not timed: only its end, from the moment it calls exit.
    char byte = 0;
    const bool exiting = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    const int status = ChildEnds(child, exiting ? 1000 : 10000);
    ASSERT_TRUE(exiting) << "the child never served its thread's call";
    ASSERT_NE(status, -1) << "the process did not end within a second of its exit while a thread waited for its call";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

// Once the main thread serves no more (its window is gone, its loop ended),
// a thread's call is answered at once as not run, and a worker's box with its
// way out; serving again runs them as before.
TEST(MainThreadCalls, AfterServingStopsAThreadIsAnsweredAtOnceWithTheWayOut)
{
    ASSERT_TRUE(win::IsMainThread());
    win::StopServingMainThreadCalls();
    struct Case {
        ui::MessageButtons buttons;
        ui::MessageAnswer wayOut;
    };
    const Case cases[] = {{ui::MessageButtons::Ok, ui::MessageAnswer::Ok},
                          {ui::MessageButtons::OkCancel, ui::MessageAnswer::Cancel},
                          {ui::MessageButtons::YesNo, ui::MessageAnswer::No}};
    for (const Case& c : cases) {
        bool ran = false;
        auto asked = std::async(std::launch::async, [&] {
            const bool called = win::CallOnMainThread([&ran] { ran = true; });
            // The drawn box hands itself over before it touches a display.
            const ui::MessageAnswer answer =
                ui::DrawnMessageBoxBackend().Show({nullptr, "TobinRun", "デバイスが消失しました", c.buttons});
            return std::make_pair(called, answer);
        });
        // Nothing here serves: the worker has only the state to go by.
        if (asked.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "a worker still waits 5 s after the main thread stopped serving";
            win::ResumeServingMainThreadCalls();
            while (asked.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                win::ServeMainThreadCalls();
            return;
        }
        const auto [called, answer] = asked.get();
        EXPECT_FALSE(called);
        EXPECT_FALSE(ran);
        EXPECT_EQ(answer, c.wayOut) << "buttons " << int(c.buttons);
    }
    win::ResumeServingMainThreadCalls();
    bool onMain = false;
    auto asked = std::async(std::launch::async,
                            [&onMain] { return win::CallOnMainThread([&onMain] { onMain = win::IsMainThread(); }); });
    while (asked.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        win::ServeMainThreadCalls();
    EXPECT_TRUE(asked.get());
    EXPECT_TRUE(onMain);
}

// A call that fails throws on the thread that asked for it, not in the main
// thread's wait that served it.
TEST(MainThreadCalls, ACallsExceptionReachesTheThreadThatAskedForIt)
{
    auto asked = std::async(std::launch::async, [] {
        try {
            win::CallOnMainThread([] { throw std::runtime_error("out of memory"); });
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string();
    });
    while (asked.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        EXPECT_NO_THROW(win::ServeMainThreadCalls());
    EXPECT_EQ(asked.get(), "out of memory");
}
