#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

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

// The thread a wait is for ends only once the call another thread handed the
// main thread has begun, so the wait serves that call first; the call then
// waits for that same thread, destroys its object or throws, as the user's
// acts behind a box may. The outer wait touches nothing the call let go of,
// and the exception reaches the thread that asked.
TEST(Thread, ACallServedInAWaitMayEndTheThreadWaitedForOrThrow)
{
    enum class Outer { Wait, WaitFor, Destroy };
    enum class Served { Waits, Destroys, Throws };
    struct Case {
        Outer outer;
        Served served;
    };
    const Case cases[] = {{Outer::Wait, Served::Waits},       {Outer::WaitFor, Served::Waits},
                          {Outer::Destroy, Served::Waits},    {Outer::Wait, Served::Destroys},
                          {Outer::WaitFor, Served::Destroys}, {Outer::Wait, Served::Throws},
                          {Outer::WaitFor, Served::Throws},   {Outer::Destroy, Served::Throws}};
    auto endsOnGo = [](void* go) -> unsigned {
        static_cast<thread::CEvent*>(go)->Wait();
        return 0;
    };
    for (const Case& c : cases) {
        const std::string what = "outer " + std::to_string(int(c.outer)) + ", served " + std::to_string(int(c.served));
        thread::CEvent go;
        ASSERT_TRUE(go.Create());
        auto* waited = new thread::CThread;
        ASSERT_TRUE(waited->Start(endsOnGo, &go));
        struct Asker {
            std::function<void()> call;
            std::atomic<bool> threw{false};
        } asker;
        asker.call = [&] {
            go.Set();
            switch (c.served) {
            case Served::Waits: waited->Wait(); break;
            case Served::Destroys:
                delete waited;
                waited = nullptr;
                break;
            case Served::Throws: throw std::runtime_error("out of memory");
            }
        };
        auto ask = [](void* p) -> unsigned {
            auto& a = *static_cast<Asker*>(p);
            try {
                platform::window::CallOnMainThread(a.call);
            } catch (const std::runtime_error&) {
                a.threw = true;
            }
            return 0;
        };
        thread::CThread asking;
        ASSERT_TRUE(asking.Start(ask, &asker));
        switch (c.outer) {
        case Outer::Wait: waited->Wait(); break;
        case Outer::WaitFor: EXPECT_EQ(waited->WaitFor(10000), thread::CThread::WaitResult::Ended) << what; break;
        case Outer::Destroy:
            delete waited;
            waited = nullptr;
            break;
        }
        asking.Wait();
        EXPECT_EQ(asker.threw, c.served == Served::Throws) << what;
        if (waited) {
            EXPECT_FALSE(waited->IsRunning()) << what;
            delete waited;
        }
    }
}

// A main thread that holds a critical section while it waits for a thread
// runs no handed call in that wait: the call (a box and its nested pump)
// could re-enter the code that holds the section. It runs at the next wait.
TEST(Thread, AWaitUnderACriticalSectionServesNoCall)
{
    struct Shared {
        thread::CEvent asked;
        std::atomic<bool> ran{false};
        std::atomic<bool> inLockedWait{false};
        std::atomic<bool> ranInLockedWait{false};
    } shared;
    ASSERT_TRUE(shared.asked.Create());
    // Ends once the call ran, or after a while when nothing runs it.
    auto waitsForTheCall = [](void* p) -> unsigned {
        auto& s = *static_cast<Shared*>(p);
        s.asked.Wait(10000);
        for (int i = 0; i < 300 && !s.ran; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    };
    auto asks = [](void* p) -> unsigned {
        auto& s = *static_cast<Shared*>(p);
        s.asked.Set();
        platform::window::CallOnMainThread([&s] {
            s.ranInLockedWait = s.inLockedWait.load();
            s.ran = true;
        });
        return 0;
    };
    thread::CCriticalSection section;
    thread::CThread waited, asking;
    ASSERT_TRUE(waited.Start(waitsForTheCall, &shared));
    ASSERT_TRUE(asking.Start(asks, &shared));
    {
        thread::CCriticalLock lock(section);
        shared.inLockedWait = true;
        waited.Wait();
        shared.inLockedWait = false;
    }
    asking.Wait();
    EXPECT_TRUE(shared.ran);
    EXPECT_FALSE(shared.ranInLockedWait);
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
