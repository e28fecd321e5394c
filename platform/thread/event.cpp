/*
 * Auto-reset events over one process-wide mutex and condition variable. A signal is a flag raised
 * under the lock; a wait sleeps until its flag is up and lowers it before unlocking.
 */
#include "platform/thread/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::thread {
namespace {

// One lock for every event, so that waiting on two events needs no lock ordering.
std::mutex& Lock()
{
    static std::mutex m;
    return m;
}

std::condition_variable& Changed()
{
    static std::condition_variable cv;
    return cv;
}

template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t timeout_ms, Ready ready)
{
    // A negative duration given to wait_for would time out at once, so waiting forever takes the
    // untimed wait.
    if (timeout_ms < 0) {
        Changed().wait(lock, ready);
        return true;
    }
    return Changed().wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}

} // namespace

void Event::Set()
{
    {
        std::lock_guard<std::mutex> lock(Lock());
        signalled_ = true;
    }
    // Waiters on different events share this condition variable, so all must wake and test their
    // own flags; waking one could pick the wrong thread.
    Changed().notify_all();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> lock(Lock());
    signalled_ = false;
}

bool Event::Wait(std::int64_t timeout_ms)
{
    std::unique_lock<std::mutex> lock(Lock());
    if (!WaitUntil(lock, timeout_ms, [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

int Event::WaitEither(Event& first, Event& second, std::int64_t timeout_ms)
{
    std::unique_lock<std::mutex> lock(Lock());
    if (!WaitUntil(lock, timeout_ms, [&] { return first.signalled_ || second.signalled_; }))
        return -1;
    if (first.signalled_) {
        first.signalled_ = false;
        return 0;
    }
    second.signalled_ = false;
    return 1;
}

} // namespace platform::thread
