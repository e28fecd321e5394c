#pragma once
#include "base/interfaces/interface.h"

namespace partsengine {

class CFlatKeyDataGraphic;
class CFlatProxyData;
class CGraph;
class CProjection;
class CSoundManager;
class CSpriteEngineWrapper;
class CSurfaceFactory;

// A layer whose keys place what lies under it: the flat view (the part's
// placement), a graphic layer view, or an emitter. An emitter walks up these
// to the stage.
class IFlatGraphicLayer : public IInterface {
public:
    // No reference added; null when the layer has no key for that frame.
    virtual CFlatKeyDataGraphic* GetKey(int frame) = 0;
    virtual IFlatGraphicLayer* GetParent() = 0;
    virtual int GetCurrentFrame() = 0;
    virtual int GetStartFrame() = 0;
    virtual int GetFrameCount() = 0;
};

// What every view of one playing animation is built with; none of it is counted.
struct CFlatViewContext {
    CSpriteEngineWrapper* sprites = nullptr;
    CSurfaceFactory* factory = nullptr;
    CGraph* graph = nullptr;
    const CProjection* projection = nullptr;
    CSoundManager* sounds = nullptr;
    const CFlatProxyData* proxies = nullptr;
};

} // namespace partsengine
