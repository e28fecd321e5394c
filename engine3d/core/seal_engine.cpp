#include "engine3d/core/seal_engine.h"

namespace {
CComponentSlot<sealengine::CApp, SlotRelease::Delete> g_slot("SealEngine");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"SealEngine", {}};
} // namespace

const ComponentDescriptor kSealEngineComponent{"SealEngine",
                                               [](const ComponentContext& context) {
                                                   g_slot.Replace(new sealengine::CApp(context.supplier));
                                                   return true;
                                               },
                                               ReleaseSlotObject<g_slot>, &kLibrary};

sealengine::CApp* GetSealEngineComponent() { return g_slot.Get(); }
