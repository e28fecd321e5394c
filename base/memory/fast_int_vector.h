#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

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
    // Inline while the capacity suffices: every script call frame resizes.
    bool Resize(int count)
    {
        if (count < 0)
            return false;
        if (static_cast<std::size_t>(count) > capacity_) [[unlikely]]
            return Grow(count);
        count_ = count;
        return true;
    }
    bool PushBack(std::int32_t value)
    {
        if (count_ == std::numeric_limits<int>::max() || !Resize(count_ + 1))
            return false;
        data_[count_ - 1] = value;
        return true;
    }
    std::int32_t* GetData() { return data_; }
    const std::int32_t* GetData() const { return data_; }
    int GetCount() const { return count_; }
    std::int32_t& operator[](int i) { return data_[i]; }
    std::int32_t operator[](int i) const { return data_[i]; }

private:
    bool Grow(int count);

    std::int32_t* data_ = nullptr;
    int count_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace memory
