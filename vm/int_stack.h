#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelp3vm {

// A call stack of 256 signed entries. Push and pop are checked: a full or
// empty stack refuses and stays unchanged.
class CIntStack {
public:
    static constexpr std::size_t kCapacity = 256;

    bool Push(std::int32_t value)
    {
        if (size_ >= kCapacity) [[unlikely]]
            return false;
        entries_[size_++] = value;
        return true;
    }
    bool Pop(std::int32_t& value)
    {
        if (size_ == 0) [[unlikely]]
            return false;
        value = entries_[--size_];
        return true;
    }
    bool Pop()
    {
        if (size_ == 0) [[unlikely]]
            return false;
        --size_;
        return true;
    }
    bool Top(std::int32_t& value) const
    {
        if (size_ == 0) [[unlikely]]
            return false;
        value = entries_[size_ - 1];
        return true;
    }
    // Entry `depth` below the top (0 = top).
    bool At(std::size_t depth, std::int32_t& value) const
    {
        if (depth >= size_) [[unlikely]]
            return false;
        value = entries_[size_ - 1 - depth];
        return true;
    }

    // For the interpreter's inline calls, which check Size or Full for all
    // three call stacks first and then move them together.
    void PushUnchecked(std::int32_t value) { entries_[size_++] = value; }
    void PopUnchecked() { --size_; }
    std::int32_t TopUnchecked(std::size_t depth = 0) const { return entries_[size_ - 1 - depth]; }

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    bool Full() const { return size_ == kCapacity; }
    void Clear() { size_ = 0; }

    void CopyTo(CIntStack& other) const { other = *this; }
    // The number of used entries, then the entries, each int32 little-endian.
    void Write(std::vector<unsigned char>& out) const;
    // Fails, leaving the stack unchanged, when the bytes are fewer than announced or the count is too large.
    bool Read(const unsigned char* data, std::size_t size, std::size_t* consumed = nullptr);

private:
    std::array<std::int32_t, kCapacity> entries_{};
    std::size_t size_ = 0;
};

} // namespace kelp3vm
