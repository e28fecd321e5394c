#include "base/thread/thread.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace thread {

class CThread::CHandle {
public:
    std::thread thread;
    // Shared with the thread, which may still set it while the handle is being joined.
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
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
        handle->thread = std::thread([function, argument, finished = handle->finished] {
            function(argument);
            finished->store(true, std::memory_order_release);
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
    if (handle_->thread.joinable())
        handle_->thread.join();
    handle_.reset();
}

bool CThread::Exists() const { return handle_ != nullptr; }

bool CThread::IsRunning() const { return handle_ && !handle_->finished->load(std::memory_order_acquire); }

} // namespace thread
