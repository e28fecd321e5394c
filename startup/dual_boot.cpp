/*
 * Tries the named lock; a result other than Acquired gives false, and a null name becomes empty.
 */
#include "startup/dual_boot.h"

namespace kelp0 {

bool CDualBoot::Check(const char* name)
{
    return lock_.Acquire(name ? name : "") == platform::process::CNamedLock::Result::Acquired;
}

} // namespace kelp0
