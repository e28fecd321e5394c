/*
 * Frees and grows the byte buffer's heap block; realloc carries the old bytes over, and a failure
 * leaves every member as it was.
 */
#include "base/memory/fast_memory.h"

#include <cstdlib>

namespace memory {

CFastMemory::~CFastMemory() { std::free(data_); }

bool CFastMemory::Grow(int size)
{
    const std::size_t n = static_cast<std::size_t>(size);
    const std::size_t grown = capacity_ + n;
    void* p = std::realloc(data_, grown);
    if (!p)
        return false;
    data_ = static_cast<unsigned char*>(p);
    capacity_ = grown;
    size_ = size;
    return true;
}

} // namespace memory
