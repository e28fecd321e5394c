/*
 * Changes and reads the count under a lock, so each caller gets its own step's result.
 */
#include "base/thread/ref_counter.h"

namespace thread {

int CRefCounter::Increment()
{
    CCriticalLock lock(section_);
    return ++count_;
}

int CRefCounter::Decrement()
{
    CCriticalLock lock(section_);
    return --count_;
}

int CRefCounter::Get()
{
    CCriticalLock lock(section_);
    return count_;
}

} // namespace thread
