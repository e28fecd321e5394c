#include "platform/window/main_thread.h"

#include <unistd.h>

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
    g_done.wait(lock, [&pending] { return pending.done; });
}

void ServeMainThreadCalls()
{
    if (!IsMainThread())
        return;
    for (;;) {
        PendingCall* next = nullptr;
        {
            std::lock_guard lock(g_mutex);
            if (g_calls.empty())
                return;
            next = g_calls.front();
            g_calls.pop_front();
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
