#pragma once
#include <atomic>

#include "base/component/ref_ptr.h"

namespace sealengine {

// One reference held in an atomic pointer: the holder of a slot that a
// worker job fills while the main thread reads it. A store is ordered before
// whatever the job does next (release), a read after it (acquire). What
// leaves the slot leaves through a RefPtr, which lets it go.
template <class T>
class CRefSlot {
public:
    CRefSlot() = default;
    ~CRefSlot() { Take(); }
    CRefSlot(const CRefSlot&) = delete;
    CRefSlot& operator=(const CRefSlot&) = delete;

    T* Get() const { return slot_.load(std::memory_order_acquire); }
    // Takes the reference in; one held before goes.
    void Store(RefPtr<T> object) { RefPtr<T>::Adopt(slot_.exchange(object.Release(), std::memory_order_acq_rel)); }
    // Empties the slot, handing its reference to the caller.
    RefPtr<T> Take() { return RefPtr<T>::Adopt(slot_.exchange(nullptr, std::memory_order_acq_rel)); }
    // Exchanges the references of two slots while no job fills either.
    void Swap(CRefSlot& other)
    {
        T* mine = Get();
        slot_.store(other.Get(), std::memory_order_release);
        other.slot_.store(mine, std::memory_order_release);
    }

private:
    std::atomic<T*> slot_{nullptr};
};

} // namespace sealengine
