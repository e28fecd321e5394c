/*
 * Keeps a short list of ints in a buffer inside the object and moves it to a heap block once it
 * outgrows that. As data_ may point into the object itself, copies go through Assign, which copies
 * the elements and leaves each object its own storage. Grow and Free switch data_ and capacity_
 * together.
 */
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace partsengine {

// The engine-sprite numbers a parts sprite owns. Most own one or two, held
// in place; more move to the heap. Reads as a sequence of ints.
class CSpriteNumbers {
public:
    using value_type = int;
    using const_iterator = const int*;
    using iterator = const int*;

    CSpriteNumbers() = default;
    CSpriteNumbers(const CSpriteNumbers& other) { Assign(other.begin(), other.size()); }
    CSpriteNumbers& operator=(const CSpriteNumbers& other)
    {
        if (this != &other)
            Assign(other.begin(), other.size());
        return *this;
    }
    CSpriteNumbers& operator=(const std::vector<int>& numbers)
    {
        Assign(numbers.data(), numbers.size());
        return *this;
    }
    ~CSpriteNumbers() { Free(); }

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    int front() const { return data_[0]; }
    int operator[](std::size_t i) const { return data_[i]; }
    const int* begin() const { return data_; }
    const int* end() const { return data_ + size_; }
    // Keeps the storage, so refilling the list up to its capacity allocates nothing.
    void clear() { size_ = 0; }
    // Growth goes from 2 to 5 to 11 places. The number comes by value, so one read from this same
    // list survives the freeing of the old block.
    void push_back(int number)
    {
        if (size_ == capacity_)
            Grow(std::size_t(capacity_) * 2 + 1);
        data_[size_++] = number;
    }
    operator std::vector<int>() const { return std::vector<int>(begin(), end()); }

    bool operator==(const CSpriteNumbers& other) const
    {
        return std::equal(begin(), end(), other.begin(), other.end());
    }
    bool operator==(const std::vector<int>& other) const
    {
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    static constexpr std::uint32_t kInline = 2;

    void Assign(const int* numbers, std::size_t count)
    {
        if (count > capacity_)
            Grow(count);
        std::copy(numbers, numbers + count, data_);
        size_ = std::uint32_t(count);
    }
    // The capacity must be at least size_. Free runs after the copy and before the new pointer is
    // stored, because it resets data_ and capacity_.
    void Grow(std::size_t capacity)
    {
        int* grown = new int[capacity];
        std::copy(begin(), end(), grown);
        Free();
        data_ = grown;
        capacity_ = std::uint32_t(capacity);
    }
    void Free()
    {
        if (data_ != inline_)
            delete[] data_;
        data_ = inline_;
        capacity_ = kInline;
    }

    int* data_ = inline_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
    int inline_[kInline] = {};
};

} // namespace partsengine
