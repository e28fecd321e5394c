/*
 * Wraps a recursive mutex and counts, per thread, the entries not yet left, so a thread can tell
 * whether it holds any section.
 */
#include "base/thread/critical_section.h"

#include <mutex>

namespace thread {

class CCriticalSection::CImpl {
public:
    std::recursive_mutex mutex;
};

namespace {
thread_local int t_held = 0;
} // namespace

int HeldCriticalSections() { return t_held; }

CCriticalSection::CCriticalSection() : impl_(new CImpl) {}

CCriticalSection::~CCriticalSection() { delete impl_; }

void CCriticalSection::Lock()
{
    impl_->mutex.lock();
    ++t_held;
}

void CCriticalSection::Unlock()
{
    --t_held;
    impl_->mutex.unlock();
}

CCriticalLock::CCriticalLock(CCriticalSection& section) : section_(section), held_(true) { section_.Lock(); }

CCriticalLock::~CCriticalLock() { Unlock(); }

void CCriticalLock::Unlock()
{
    // The flag makes a second call do nothing, so the destructor does not leave the section again
    // after an early Unlock.
    if (held_) {
        held_ = false;
        section_.Unlock();
    }
}

} // namespace thread
