#include <gtest/gtest.h>

#include <atomic>

#include "base/thread/critical_section.h"
#include "base/thread/event.h"
#include "base/thread/ref_counter.h"
#include "base/thread/thread.h"
#include "platform/window/main_thread.h"

namespace {

TEST(CriticalSection, IsRecursiveAndLockUnlocksOnce)
{
    thread::CCriticalSection section;
    thread::CCriticalLock outer(section);
    {
        thread::CCriticalLock inner(section);
        inner.Unlock();
        inner.Unlock(); // a second Unlock must not leave the section again
    }
    outer.Unlock();

    // Another thread can now take it: nothing is left held.
    std::atomic<bool> taken{false};
    struct Arg {
        thread::CCriticalSection* s;
        std::atomic<bool>* taken;
    } arg{&section, &taken};
    thread::CThread t;
    ASSERT_TRUE(t.Start(
        [](void* p) -> unsigned {
            auto* a = static_cast<Arg*>(p);
            thread::CCriticalLock lock(*a->s);
            *a->taken = true;
            return 0;
        },
        &arg));
    t.Wait();
    EXPECT_TRUE(taken);
}

TEST(Event, AutoResetsAndWaitsEither)
{
    thread::CEvent a, b;
    EXPECT_FALSE(a.Wait(0)); // no handle yet
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(b.Create());
    EXPECT_FALSE(a.Wait(0));
    a.Set();
    EXPECT_TRUE(a.Wait(0));
    EXPECT_FALSE(a.Wait(0)); // the wait consumed the signal

    EXPECT_EQ(thread::CEvent::WaitEither(a, b, 0), -1);
    b.Set();
    EXPECT_EQ(thread::CEvent::WaitEither(a, b, 0), 1);
    a.Set();
    b.Set();
    EXPECT_EQ(thread::CEvent::WaitEither(a, b, 0), 0); // the first wins a tie
    EXPECT_EQ(thread::CEvent::WaitEither(a, b, 0), 1);

    a.Set();
    ASSERT_TRUE(a.Create()); // a new handle starts non-signalled
    EXPECT_FALSE(a.Wait(0));
}

TEST(Event, WakesWaiterOnAnotherThread)
{
    thread::CEvent e;
    ASSERT_TRUE(e.Create());
    thread::CThread t;
    ASSERT_TRUE(t.Start(
        [](void* p) -> unsigned {
            static_cast<thread::CEvent*>(p)->Set();
            return 0;
        },
        &e));
    EXPECT_TRUE(e.Wait());
}

TEST(Thread, StartWaitsForEarlierThreadAndDestructorJoins)
{
    std::atomic<int> runs{0};
    auto body = [](void* p) -> unsigned {
        ++*static_cast<std::atomic<int>*>(p);
        return 0;
    };
    {
        thread::CThread t;
        EXPECT_FALSE(t.IsRunning());
        ASSERT_TRUE(t.Start(body, &runs));
        ASSERT_TRUE(t.Start(body, &runs));
    }
    EXPECT_EQ(runs, 2);
}

// A thread that hands the main thread a call (a box to show) and waits for
// it, while the main thread joins it or waits for it a while: the main thread
// runs the call as it waits, on itself.
TEST(Thread, TheMainThreadWaitingForAThreadRunsWhatTheThreadHandsIt)
{
    ASSERT_TRUE(platform::window::IsMainThread());
    struct Handed {
        std::atomic<bool> ranOnMain{false};
    };
    auto body = [](void* p) -> unsigned {
        auto& handed = *static_cast<Handed*>(p);
        platform::window::CallOnMainThread([&handed] { handed.ranOnMain = platform::window::IsMainThread(); });
        return 0;
    };
    for (const bool join : {true, false}) {
        Handed handed;
        thread::CThread t;
        ASSERT_TRUE(t.Start(body, &handed));
        if (join)
            t.Wait();
        else
            EXPECT_EQ(t.WaitFor(10000), thread::CThread::WaitResult::Ended);
        EXPECT_TRUE(handed.ranOnMain) << (join ? "joined" : "waited for");
    }
}

TEST(RefCounter, StartsAtOneAndCountsUnderContention)
{
    thread::CRefCounter refs;
    EXPECT_EQ(refs.Get(), 1);
    auto body = [](void* p) -> unsigned {
        for (int i = 0; i < 10000; ++i)
            static_cast<thread::CRefCounter*>(p)->Increment();
        return 0;
    };
    {
        thread::CThread a, b;
        ASSERT_TRUE(a.Start(body, &refs));
        ASSERT_TRUE(b.Start(body, &refs));
    }
    EXPECT_EQ(refs.Get(), 20001);
    EXPECT_EQ(refs.Decrement(), 20000);
}

} // namespace
