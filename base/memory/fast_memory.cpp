#include "base/memory/fast_memory.h"

#include <cstdlib>

namespace memory {

CFastMemory::~CFastMemory() { std::free(data_); }

bool CFastMemory::Resize(int size)
{
    if (size < 0)
        return false;
    const std::size_t n = static_cast<std::size_t>(size);
    if (n > 0 && n >= capacity_) {
        const std::size_t grown = capacity_ + n;
        void* p = std::realloc(data_, grown);
        if (!p)
            return false;
        data_ = static_cast<unsigned char*>(p);
        capacity_ = grown;
    }
    size_ = size;
    return true;
}

} // namespace memory
