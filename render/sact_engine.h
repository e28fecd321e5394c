#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"
#include "base/interfaces/guid.h"

namespace chipmunk {

// The ChipmunkSpriteEngine component; it holds no state until its subsystem is built.
class CSactEngine {};

} // namespace chipmunk

// Replaces the ChipmunkSpriteEngine slot's object with a new one; always true.
bool CreateChipmunkSpriteEngineComponent();
void ReleaseChipmunkSpriteEngineComponent();
// The slot's object without a reference added, or null.
chipmunk::CSactEngine* GetChipmunkSpriteEngineComponent();
// Script library "ChipmunkSpriteEngine".
bool CallChipmunkSpriteEngineFunction(int function, std::intptr_t* args, std::intptr_t* result);
// Called once per script start after the CG manager; false without the engine.
bool InitChipmunkSpriteEngine();
// The engine's draw-plug-in manager with a reference added, or null.
void* ChipmunkQueryDrawD3DPluginManager(const GUID& id);
