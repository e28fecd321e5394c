#include "engine3d/core/seal_engine.h"

#include "engine3d/core/seal_engine_library.h"

namespace {
CComponentSlot<sealengine::CApp, SlotRelease::Delete> g_slot("SealEngine");
} // namespace

const ComponentDescriptor kSealEngineComponent{"SealEngine",
                                               [](const ComponentContext& context) {
                                                   g_slot.Replace(new sealengine::CApp(context.supplier));
                                                   return true;
                                               },
                                               ReleaseSlotObject<g_slot>, &sealengine::kSealEngineLibrary};

sealengine::CApp* GetSealEngineComponent() { return g_slot.Get(); }
