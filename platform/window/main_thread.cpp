/*
 * Lets a worker thread run a function on the main thread and sleep until it has ended.
 * CallOnMainThread queues a PendingCall, ServeMainThreadCalls runs the queue in order and Finish
 * wakes the waiter; StopServingMainThreadCalls releases waiters with their calls not run. One
 * mutex guards the queue and the serving and done flags.
 */
#include "platform/window/main_thread.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace platform::window {

namespace {

// Lives on the waiting thread's stack, so its address is good only until done is set. ran stays
// false when the call threw or was turned away.
struct PendingCall {
    const std::function<void()>* call = nullptr;
    std::exception_ptr failure;
    bool ran = false;
    bool done = false;
};

struct Handover {
    std::mutex mutex;
    std::condition_variable done;
    std::deque<PendingCall*> calls;
    bool serving = true;
};

// Never destroyed: a thread still waiting for its call when the process ends
// would otherwise block the exit for ever in the condition's destructor.
Handover& State()
{
    static auto* handover = new Handover;
    return *handover;
}

// Calls waiting: every message the main thread takes looks, without the lock.
std::atomic<int> g_waiting{0};

// Setting done under the lock keeps a waiter from missing the wake-up between its test and its
// sleep. Once the lock is released, pending may no longer exist, so only the shared state is used.
void Finish(PendingCall& pending)
{
    Handover& state = State();
    {
        std::lock_guard lock(state.mutex);
        pending.done = true;
    }
    state.done.notify_all();
}

} // namespace

// On Linux the first thread's id equals the process id.
bool IsMainThread() { return ::gettid() == ::getpid(); }

bool CallOnMainThread(const std::function<void()>& call)
{
    if (IsMainThread()) {
        call();
        return true;
    }
    Handover& state = State();
    PendingCall pending;
    pending.call = &call;
    {
        std::unique_lock lock(state.mutex);
        if (!state.serving)
            return false;
        state.calls.push_back(&pending);
        g_waiting.fetch_add(1, std::memory_order_release);
        // notify_all wakes every waiter, so each one tests its own flag.
        state.done.wait(lock, [&pending] { return pending.done; });
    }
    if (pending.failure)
        std::rethrow_exception(pending.failure);
    return pending.ran;
}

void ServeMainThreadCalls()
{
    if (g_waiting.load(std::memory_order_acquire) == 0 || !IsMainThread())
        return;
    Handover& state = State();
    for (;;) {
        PendingCall* next = nullptr;
        {
            // Held just to take one call: the call runs unlocked, so other threads can queue
            // meanwhile and it may itself serve calls.
            std::lock_guard lock(state.mutex);
            if (state.calls.empty())
                return;
            next = state.calls.front();
            state.calls.pop_front();
            g_waiting.fetch_sub(1, std::memory_order_relaxed);
        }
        // The waits that serve (a thread's destructor among them) cannot take an exception.
        try {
            (*next->call)();
            next->ran = true;
        } catch (...) {
            next->failure = std::current_exception();
        }
        Finish(*next);
    }
}

void StopServingMainThreadCalls()
{
    Handover& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.serving = false;
        // A call already taken from the queue is not among these and finishes as usual.
        for (PendingCall* pending : state.calls)
            pending->done = true;
        g_waiting.fetch_sub(int(state.calls.size()), std::memory_order_relaxed);
        state.calls.clear();
    }
    state.done.notify_all();
}

void ResumeServingMainThreadCalls()
{
    Handover& state = State();
    std::lock_guard lock(state.mutex);
    state.serving = true;
}

} // namespace platform::window
