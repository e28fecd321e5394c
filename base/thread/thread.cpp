#include "base/thread/thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/thread/critical_section.h"
#include "platform/window/main_thread.h"

namespace thread {

namespace {
// How often the main thread, waiting for a thread, runs what threads hand it.
constexpr int kServeEveryMs = 5;

bool Serves() { return platform::window::IsMainThread() && HeldCriticalSections() == 0; }
} // namespace

void ServeWhileWaiting()
{
    if (Serves())
        platform::window::ServeMainThreadCalls();
}

class CThread::CHandle {
public:
    std::thread thread;
    // Shared with the thread, which may still set it while the handle is being joined.
    struct State {
        std::atomic<bool> finished{false};
        std::mutex mutex;
        std::condition_variable ended;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    // Joined and let go by its object: a served call waited for it, started
    // another thread or destroyed the object while an outer wait served it.
    std::atomic<bool> released{false};
};

CThread::CThread() = default;

CThread::~CThread() { Wait(); }

bool CThread::Start(Function function, void* argument)
{
    Wait();
    if (!function)
        return false;
    auto handle = std::make_shared<CHandle>();
    try {
        handle->thread = std::thread([function, argument, state = handle->state] {
            function(argument);
            std::lock_guard lock(state->mutex);
            state->finished.store(true, std::memory_order_release);
            state->ended.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    handle_ = std::move(handle);
    return true;
}

void CThread::Wait()
{
    const std::shared_ptr<CHandle> handle = handle_;
    if (!handle)
        return;
    // The thread may wait on a box it handed the main thread: the main thread
    // shows it while it waits.
    if (Serves())
        while (WaitOn(handle, kServeEveryMs) == WaitResult::TimedOut)
            platform::window::ServeMainThreadCalls();
    if (handle->released)
        return;
    if (handle->thread.joinable())
        handle->thread.join();
    handle->released = true;
    handle_.reset();
}

CThread::WaitResult CThread::WaitFor(int ms) { return WaitOn(handle_, ms); }

CThread::WaitResult CThread::WaitOn(const std::shared_ptr<CHandle>& held, int ms)
{
    // A copy: a served call may reset the object's own.
    const std::shared_ptr<CHandle> handle = held;
    if (!handle || handle->released)
        return WaitResult::Ended;
    if (!handle->thread.joinable())
        return WaitResult::Abandoned;
    const std::shared_ptr<CHandle::State> state = handle->state;
    const auto finished = [&state] { return state->finished.load(std::memory_order_acquire); };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    // On the main thread in slices, running between them what threads hand it (see Wait).
    const bool serving = Serves();
    for (;;) {
        {
            std::unique_lock lock(state->mutex);
            const auto sliceEnd = serving
                ? std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(kServeEveryMs))
                : end;
            if (state->ended.wait_until(lock, sliceEnd, finished))
                return WaitResult::Ended;
        }
        if (std::chrono::steady_clock::now() >= end)
            return WaitResult::TimedOut;
        platform::window::ServeMainThreadCalls();
        if (handle->released)
            return WaitResult::Ended;
    }
}

bool CThread::Exists() const { return handle_ != nullptr; }

bool CThread::IsRunning() const { return handle_ && !handle_->state->finished.load(std::memory_order_acquire); }

} // namespace thread
