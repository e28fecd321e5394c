#include "render/sact_engine.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<chipmunk::CSactEngine, SlotRelease::Delete> g_slot("ChipmunkSpriteEngine");
}

bool CreateChipmunkSpriteEngineComponent()
{
    g_slot.Replace(new chipmunk::CSactEngine);
    return true;
}

void ReleaseChipmunkSpriteEngineComponent() { g_slot.Reset(); }

chipmunk::CSactEngine* GetChipmunkSpriteEngineComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallChipmunkSpriteEngineFunction(int, std::intptr_t*, std::intptr_t*) { return false; }

bool InitChipmunkSpriteEngine() { return g_slot.Get() != nullptr; }

// The engine has no draw-plug-in manager yet, so every request is unanswered.
void* ChipmunkQueryDrawD3DPluginManager(const GUID&) { return nullptr; }
