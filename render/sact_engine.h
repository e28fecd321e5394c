#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/guid.h"

namespace chipmunk {

// The ChipmunkSpriteEngine component; it holds no state until its subsystem is built.
class CSactEngine {};

} // namespace chipmunk

// The ChipmunkSpriteEngine component as the main system lists it, with its script library "ChipmunkSpriteEngine".
extern const ComponentDescriptor kChipmunkSpriteEngineComponent;
// The slot's object without a reference added, or null.
chipmunk::CSactEngine* GetChipmunkSpriteEngineComponent();
// Called once per script start after the CG manager; false without the engine.
bool InitChipmunkSpriteEngine();
// The engine's draw-plug-in manager with a reference added, or null.
void* ChipmunkQueryDrawD3DPluginManager(const GUID& id);
