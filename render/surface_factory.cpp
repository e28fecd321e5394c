#include "render/surface_factory.h"

namespace {
CComponentSlot<surfacefactory::CSurfaceFactory, SlotRelease::Release> g_slot("SurfaceFactory");
} // namespace

const ComponentDescriptor kSurfaceFactoryComponent{"SurfaceFactory", CreateSlotObject<g_slot>,
                                                   ReleaseSlotObject<g_slot>, nullptr};

surfacefactory::CSurfaceFactory* GetSurfaceFactoryComponent() { return g_slot.Get(); }

surfacefactory::CSurfaceFactory* GetSurfaceFactory()
{
    surfacefactory::CSurfaceFactory* factory = g_slot.Get();
    if (factory)
        factory->AddRef();
    return factory;
}
