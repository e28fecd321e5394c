/*
 * Builds auto-reset events from one flag each, with a mutex and a condition variable common to
 * them all. Set raises the flag and wakes the waiters; a wait that finds its flag raised lowers it
 * under the same lock, so one Set lets one waiter through. Setting a raised event again adds
 * nothing. Create must come first, as the handle it makes holds the flag.
 */
#include "base/thread/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace thread {

class CEvent::CHandle {
public:
    bool signalled = false;
};

namespace {

// One lock for every event, so that waiting on two events needs no lock
// ordering. Both live until the process ends and are never destroyed: a
// thread still waiting at exit would otherwise block the exit for ever.
std::mutex& Lock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::condition_variable& Changed()
{
    static auto* cv = new std::condition_variable;
    return *cv;
}

// The predicate is tested again after each wake-up, so a wake meant for another event does not end
// the wait; a timeout of 0 just tests it.
template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, std::uint32_t timeout_ms, Ready ready)
{
    if (timeout_ms == CEvent::kInfinite) {
        Changed().wait(lock, ready);
        return true;
    }
    return Changed().wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}

} // namespace

CEvent::CEvent() = default;

CEvent::~CEvent() { Close(); }

bool CEvent::Create()
{
    Close();
    handle_ = std::make_unique<CHandle>();
    return true;
}

void CEvent::Close()
{
    if (!handle_)
        return;
    Reset();
    handle_.reset();
}

void CEvent::Set()
{
    if (!handle_)
        return;
    {
        std::lock_guard<std::mutex> lock(Lock());
        handle_->signalled = true;
    }
    // Waiters on different events share this variable, so waking only one could pick a thread
    // whose own event is not set.
    Changed().notify_all();
}

void CEvent::Reset()
{
    if (!handle_)
        return;
    std::lock_guard<std::mutex> lock(Lock());
    handle_->signalled = false;
}

bool CEvent::Wait(std::uint32_t timeout_ms)
{
    if (!handle_)
        return false;
    CHandle& h = *handle_;
    std::unique_lock<std::mutex> lock(Lock());
    if (!WaitUntil(lock, timeout_ms, [&h] { return h.signalled; }))
        return false;
    h.signalled = false;
    return true;
}

int CEvent::WaitEither(CEvent& first, CEvent& second, std::uint32_t timeout_ms)
{
    return WaitAny({&first, &second}, timeout_ms);
}

int CEvent::WaitAny(std::initializer_list<CEvent*> events, std::uint32_t timeout_ms)
{
    for (CEvent* event : events)
        if (!event || !event->handle_)
            return -1;
    auto firstSignalled = [&events]() -> CHandle* {
        for (CEvent* event : events)
            if (event->handle_->signalled)
                return event->handle_.get();
        return nullptr;
    };
    std::unique_lock<std::mutex> lock(Lock());
    if (!WaitUntil(lock, timeout_ms, [&] { return firstSignalled() != nullptr; }))
        return -1;
    // The lock is still held, so the flag that ended the wait is still raised. With events 1 and 2
    // both raised, this returns 1 and leaves 2 for a later wait.
    int index = 0;
    for (CEvent* event : events) {
        if (event->handle_->signalled) {
            event->handle_->signalled = false;
            return index;
        }
        ++index;
    }
    return -1;
}

} // namespace thread
