#pragma once
#include <atomic>

namespace thread {

// A use count, 1 at construction, that any thread may change: an atomic, as
// it guards nothing but itself.
class CRefCounter {
public:
    int Increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Release order for the object's last writes, acquire for its deleter.
    int Decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    int Get() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<int> count_{1};
};

} // namespace thread
