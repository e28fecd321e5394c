#pragma once
#include "base/thread/critical_section.h"

namespace thread {

// A use count, 1 at construction, changed under its own section.
class CRefCounter {
public:
    int Increment();
    int Decrement();
    int Get();

private:
    CCriticalSection section_;
    int count_ = 1;
};

} // namespace thread
