#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace kelp3vm {

// Blocks whose elements are left unwritten until used: the operand stack
// reads no word above its top, and a large block then costs the process no
// page until the stack reaches it (a vector's own zeroing touches every page
// when the machine is made).
template <class T>
struct UnwrittenAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnwrittenAllocator<U>;
    };
    using std::allocator<T>::allocator;
    // Elements made without a value are left as they are.
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
};

// The operand stack: a preallocated block of 32-bit words. Every operation is
// checked; a refused push or pop leaves the stack as it was.
class CVMStack {
public:
    explicit CVMStack(std::size_t capacity = 16384);

    bool Push(std::int32_t word)
    {
        if (top_ >= words_.size()) [[unlikely]]
            return false;
        words_[top_++] = word;
        return true;
    }
    bool Pop(std::int32_t& word)
    {
        if (top_ == 0) [[unlikely]]
            return false;
        word = words_[--top_];
        return true;
    }
    // Word `depth` below the top (0 = top).
    bool Peek(std::int32_t& word, std::size_t depth = 0) const
    {
        if (depth >= top_) [[unlikely]]
            return false;
        word = words_[top_ - 1 - depth];
        return true;
    }
    // words[count-1] is pushed first, so the words come off in array order.
    bool PushArray(const std::int32_t* words, std::size_t count);
    // The former top goes to words[0].
    bool PopArray(std::int32_t* words, std::size_t count)
    {
        if (count > top_) [[unlikely]]
            return false;
        for (std::size_t i = 0; i < count; ++i)
            words[i] = words_[--top_];
        return true;
    }

    std::vector<std::int32_t> CopyUsed() const;
    // Empties the stack and pushes the words in order, growing the block when needed.
    void Restore(const std::vector<std::int32_t>& words);

    std::size_t Size() const { return top_; }
    std::size_t Capacity() const { return words_.size(); }
    void Clear() { top_ = 0; }

    // The interpreter loop keeps the block and the top in registers and hands the top back.
    std::int32_t* Data() { return words_.data(); }
    void SetSize(std::size_t size) { top_ = size; }

private:
    std::vector<std::int32_t, UnwrittenAllocator<std::int32_t>> words_;
    std::size_t top_ = 0;
};

} // namespace kelp3vm
