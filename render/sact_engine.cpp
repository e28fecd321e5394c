#include "render/sact_engine.h"

namespace {
CComponentSlot<chipmunk::CSactEngine, SlotRelease::Delete> g_slot("ChipmunkSpriteEngine");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"ChipmunkSpriteEngine", {}};
} // namespace

const ComponentDescriptor kChipmunkSpriteEngineComponent{"ChipmunkSpriteEngine", CreateSlotObject<g_slot>,
                                                         ReleaseSlotObject<g_slot>, &kLibrary};

chipmunk::CSactEngine* GetChipmunkSpriteEngineComponent() { return g_slot.Get(); }

bool InitChipmunkSpriteEngine() { return g_slot.Get() != nullptr; }

// The engine has no draw-plug-in manager yet, so every request is unanswered.
void* ChipmunkQueryDrawD3DPluginManager(const GUID&) { return nullptr; }
