#pragma once
#include "platform/process/named_lock.h"

namespace kelp0 {

// Keeps a second instance of the same game from starting: holds the named
// lock for as long as this object lives.
class CDualBoot {
public:
    // True when this is the first holder of the name (Shift-JIS).
    bool Check(const char* name);

private:
    platform::process::CNamedLock lock_;
};

} // namespace kelp0
