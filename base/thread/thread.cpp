#include "base/thread/thread.h"

#include "platform/thread/thread.h"

namespace thread {

CThread::CThread() = default;

CThread::~CThread() { Wait(); }

bool CThread::Start(Function function, void* argument)
{
    Wait();
    if (!function)
        return false;
    auto handle = std::make_unique<platform::thread::Thread>();
    if (!handle->Start([function, argument] { function(argument); }))
        return false;
    handle_ = std::move(handle);
    return true;
}

void CThread::Wait()
{
    if (handle_) {
        handle_->Join();
        handle_.reset();
    }
}

bool CThread::Exists() const { return handle_ != nullptr; }

bool CThread::IsRunning() const { return handle_ && !handle_->Finished(); }

} // namespace thread
