#include "data/qvk_factory.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<qvkfactory::CQVKFactory, SlotRelease::Delete> g_slot("QVKFactory");
}

bool CreateQVKFactoryComponent()
{
    g_slot.Replace(new qvkfactory::CQVKFactory);
    return true;
}

void ReleaseQVKFactoryComponent() { g_slot.Reset(); }

qvkfactory::CQVKFactory* GetQVKFactoryComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallQVKFactoryFunction(int, std::intptr_t*, std::intptr_t*) { return false; }

// No archive is read yet, and an empty factory counts as rebuilt.
bool AreAllQVKArchivesRebuilt() { return true; }
