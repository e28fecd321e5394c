#pragma once
#include <type_traits>

// How a component slot lets go of its object: some components are shared
// through reference counts and may outlive the slot, the rest are owned.
enum class SlotRelease { Delete, Release };

// Observer of component creation and release, for diagnostics and tests.
using ComponentObserver = void (*)(const char* name, bool created);
void SetComponentObserver(ComponentObserver observer);
void NotifyComponentEvent(const char* name, bool created);

// One program-wide slot holding a component object, null while it does not exist.
template <class T, SlotRelease How>
class CComponentSlot {
public:
    using Object = T;

    explicit constexpr CComponentSlot(const char* name) : name_(name) {}
    CComponentSlot(const CComponentSlot&) = delete;
    CComponentSlot& operator=(const CComponentSlot&) = delete;

    T* Get() const { return object_; }
    const char* Name() const { return name_; }

    // Lets go of the current object and stores the new one.
    void Replace(T* object)
    {
        Reset();
        object_ = object;
        if (object_)
            NotifyComponentEvent(name_, true);
    }

    // Empties the slot first, so that a release that reaches back finds it empty.
    void Reset()
    {
        T* object = object_;
        if (!object)
            return;
        object_ = nullptr;
        if constexpr (How == SlotRelease::Release)
            object->Release();
        else
            delete object;
        NotifyComponentEvent(name_, false);
    }

private:
    const char* name_;
    T* object_ = nullptr;
};
