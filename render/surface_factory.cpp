#include "render/surface_factory.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<surfacefactory::CSurfaceFactory, SlotRelease::Release> g_slot("SurfaceFactory");
}

bool CreateSurfaceFactoryComponent()
{
    g_slot.Replace(new surfacefactory::CSurfaceFactory);
    return true;
}

void ReleaseSurfaceFactoryComponent() { g_slot.Reset(); }

surfacefactory::CSurfaceFactory* GetSurfaceFactoryComponent() { return g_slot.Get(); }

surfacefactory::CSurfaceFactory* GetSurfaceFactory()
{
    surfacefactory::CSurfaceFactory* factory = g_slot.Get();
    if (factory)
        factory->AddRef();
    return factory;
}
