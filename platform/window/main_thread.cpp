#include "platform/window/main_thread.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::window {

namespace {

struct PendingCall {
    const std::function<void()>* call;
    bool done = false;
};

std::mutex g_mutex;
std::condition_variable g_done;
std::deque<PendingCall*> g_calls;
// Calls waiting: every message the main thread takes looks, without the lock.
std::atomic<int> g_waiting{0};

void Finish(PendingCall& pending)
{
    {
        std::lock_guard lock(g_mutex);
        pending.done = true;
    }
    g_done.notify_all();
}

} // namespace

bool IsMainThread() { return ::gettid() == ::getpid(); }

void CallOnMainThread(const std::function<void()>& call)
{
    if (IsMainThread()) {
        call();
        return;
    }
    PendingCall pending{&call};
    std::unique_lock lock(g_mutex);
    g_calls.push_back(&pending);
    g_waiting.fetch_add(1, std::memory_order_release);
    g_done.wait(lock, [&pending] { return pending.done; });
}

void ServeMainThreadCalls()
{
    if (g_waiting.load(std::memory_order_acquire) == 0 || !IsMainThread())
        return;
    for (;;) {
        PendingCall* next = nullptr;
        {
            std::lock_guard lock(g_mutex);
            if (g_calls.empty())
                return;
            next = g_calls.front();
            g_calls.pop_front();
            g_waiting.fetch_sub(1, std::memory_order_relaxed);
        }
        // Its thread waits on it whatever happens to the call.
        try {
            (*next->call)();
        } catch (...) {
            Finish(*next);
            throw;
        }
        Finish(*next);
    }
}

} // namespace platform::window
