#pragma once
#include <cstddef>
#include <cstdint>

namespace memory {

// An int32 array for hot paths: grows by the requested amount, never zeroes, never shrinks.
class CFastIntVector {
public:
    CFastIntVector() = default;
    // Exactly the source's count, with its elements.
    CFastIntVector(const CFastIntVector& other);
    CFastIntVector& operator=(const CFastIntVector&) = delete;
    virtual ~CFastIntVector();

    // False (elements and count unchanged) for a negative count or a failed growth.
    bool Resize(int count);
    bool PushBack(std::int32_t value);
    std::int32_t* GetData() { return data_; }
    const std::int32_t* GetData() const { return data_; }
    int GetCount() const { return count_; }
    std::int32_t& operator[](int i) { return data_[i]; }
    std::int32_t operator[](int i) const { return data_[i]; }

private:
    std::int32_t* data_ = nullptr;
    int count_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace memory
