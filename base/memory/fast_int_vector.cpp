/*
 * Holds the array's allocating parts: the copy, the release, and the growth that Resize falls back
 * on when the capacity is too small.
 */
#include "base/memory/fast_int_vector.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace memory {

CFastIntVector::CFastIntVector(const CFastIntVector& other)
{
    if (other.count_ > 0) {
        const std::size_t n = static_cast<std::size_t>(other.count_);
        data_ = static_cast<std::int32_t*>(std::malloc(n * sizeof(std::int32_t)));
        if (!data_)
            throw std::bad_alloc();
        std::memcpy(data_, other.data_, n * sizeof(std::int32_t));
        count_ = other.count_;
        capacity_ = n;
    }
}

CFastIntVector::~CFastIntVector() { std::free(data_); }

bool CFastIntVector::Grow(int count)
{
    const std::size_t n = static_cast<std::size_t>(count);
    // Adds the request to the old capacity: with capacity 4, a request for 5 gives 9, so a run of
    // PushBack calls reallocates rarely.
    const std::size_t grown = capacity_ + n;
    if (grown > std::numeric_limits<std::size_t>::max() / sizeof(std::int32_t))
        return false;
    void* p = std::realloc(data_, grown * sizeof(std::int32_t));
    if (!p)
        return false;
    data_ = static_cast<std::int32_t*>(p);
    capacity_ = grown;
    count_ = count;
    return true;
}

} // namespace memory
