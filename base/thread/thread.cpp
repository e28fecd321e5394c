#include "base/thread/thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/window/main_thread.h"

namespace thread {

namespace {
// How often the main thread, waiting for a thread, runs what threads hand it.
constexpr int kServeEveryMs = 5;
} // namespace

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
};

CThread::CThread() = default;

CThread::~CThread() { Wait(); }

bool CThread::Start(Function function, void* argument)
{
    Wait();
    if (!function)
        return false;
    auto handle = std::make_unique<CHandle>();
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
    if (!handle_)
        return;
    // The thread may wait on a box it handed the main thread: the main thread
    // shows it while it waits.
    if (platform::window::IsMainThread())
        while (WaitFor(kServeEveryMs) == WaitResult::TimedOut)
            platform::window::ServeMainThreadCalls();
    if (handle_->thread.joinable())
        handle_->thread.join();
    handle_.reset();
}

CThread::WaitResult CThread::WaitFor(int ms)
{
    if (!handle_)
        return WaitResult::Ended;
    if (!handle_->thread.joinable())
        return WaitResult::Abandoned;
    CHandle::State& state = *handle_->state;
    const auto finished = [&state] { return state.finished.load(std::memory_order_acquire); };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    // On the main thread in slices, running between them what threads hand it (see Wait).
    const bool serving = platform::window::IsMainThread();
    for (;;) {
        {
            std::unique_lock lock(state.mutex);
            const auto sliceEnd = serving
                ? std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(kServeEveryMs))
                : end;
            if (state.ended.wait_until(lock, sliceEnd, finished))
                return WaitResult::Ended;
        }
        if (std::chrono::steady_clock::now() >= end)
            return WaitResult::TimedOut;
        platform::window::ServeMainThreadCalls();
    }
}

bool CThread::Exists() const { return handle_ != nullptr; }

bool CThread::IsRunning() const { return handle_ && !handle_->state->finished.load(std::memory_order_acquire); }

} // namespace thread
