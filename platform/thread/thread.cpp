/*
 * Wraps std::thread with a completion flag that the new thread raises after the body returns, so
 * Finished can be polled without joining.
 */
#include "platform/thread/thread.h"

#include <system_error>

namespace platform::thread {

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body)
{
    Join();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
        thread_ = std::thread([body = std::move(body), finished] {
            body();
            finished->store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Stored once the thread exists; a failed start leaves it null, which Finished reads as done.
    finished_ = std::move(finished);
    return true;
}

void Thread::Join()
{
    if (thread_.joinable())
        thread_.join();
    finished_.reset();
}

bool Thread::Finished() const { return !finished_ || finished_->load(std::memory_order_acquire); }

} // namespace platform::thread
