#pragma once
#include <cstddef>

namespace memory {

// A byte buffer for hot paths: grows by the requested amount, never zeroes, never shrinks.
class CFastMemory {
public:
    CFastMemory() = default;
    CFastMemory(const CFastMemory&) = delete;
    CFastMemory& operator=(const CFastMemory&) = delete;
    virtual ~CFastMemory();

    // False (buffer and size unchanged) for a negative size or a failed growth.
    // Inline while the capacity suffices: every script call frame resizes.
    bool Resize(int size)
    {
        if (size < 0)
            return false;
        const std::size_t n = static_cast<std::size_t>(size);
        if (n > 0 && n >= capacity_) [[unlikely]]
            return Grow(size);
        size_ = size;
        return true;
    }
    // Grows the block, as Resize would, so that Resize(size) needs no growth;
    // the used size and the bytes stay.
    bool Reserve(int size)
    {
        if (size < 0)
            return false;
        if (size > 0 && static_cast<std::size_t>(size) >= capacity_) [[unlikely]] {
            const int used = size_;
            if (!Grow(size))
                return false;
            size_ = used;
        }
        return true;
    }
    unsigned char* GetData() { return data_; }
    int GetSize() const { return size_; }

private:
    bool Grow(int size);

    unsigned char* data_ = nullptr;
    int size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace memory
