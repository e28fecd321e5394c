#pragma once
#include "base/component/ref_ptr.h"

class IGraph;
class ISurfaceFactory;

namespace partsengine {

class CConstructionSurfaceMaker;
class CFlatEngine;
class CGraph;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceFactory;

// The services every layer hands on to the parts it makes, and each part to
// its sprites.
struct PartsServices {
    CSpriteEngineWrapper* sprites = nullptr;
    RefPtr<ISurfaceFactory>* surfaceFactory = nullptr;
    RefPtr<IGraph>* graph = nullptr;
    // The same for the part sprites.
    CSurfaceFactory* spriteSurfaces = nullptr;
    CGraph* spriteGraph = nullptr;
    CSoundManager* sounds = nullptr;
    // The flat sprites' animations.
    CFlatEngine* flat = nullptr;
    CConstructionSurfaceMaker* construction = nullptr;
};

} // namespace partsengine
