#pragma once
#include <type_traits>
#include "base/component/component_slot.h"
#include "base/component/script_library.h"
#include "base/interfaces/interface.h"

class IComponentSupplier;

// What a component's creator may need of the main system at creation.
struct ComponentContext {
    InstanceHandle instance;
    IComponentSupplier* supplier;
};

// One component as the main system sees it, declared next to the component's
// code: its name, how it is made and let go, and the script library it serves.
// The main system lists the descriptors in creation order; a library with no
// component of its own has no create and release.
struct ComponentDescriptor {
    const char* name;
    bool (*create)(const ComponentContext& context);
    void (*release)();
    const ScriptLibrary* library;
};

// The usual creator and release of a component kept in a slot: the creator
// replaces the slot's object with a new one made without arguments.
template <auto& slot>
bool CreateSlotObject(const ComponentContext&)
{
    slot.Replace(new typename std::remove_reference_t<decltype(slot)>::Object());
    return true;
}

template <auto& slot>
void ReleaseSlotObject()
{
    slot.Reset();
}
