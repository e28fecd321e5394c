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
    bool Resize(int size);
    unsigned char* GetData() { return data_; }
    int GetSize() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    int size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace memory
