#pragma once
#include "base/component/ref_ptr.h"
#include "base/interfaces/parts_sprite_engine.h"

class ISurfaceFactory;
class IGraph;

namespace partsengine {

// The sprite engine the parts engine uses: the one the main system set, or
// null while none is set (every caller copes).
IPartsSpriteEngine* GetPartsSpriteEngine();
// Sets it; null for none.
void SetPartsSpriteEngine(IPartsSpriteEngine* engine);

// The parts engine's access to the sprite engine by sprite number.
class CSpriteEngineWrapper {
public:
    virtual ~CSpriteEngineWrapper() = default;
    IPartsSpriteEngine* Engine() const { return GetPartsSpriteEngine(); }
    bool SaveSpriteCG(int number, const char* fileName) { return Engine() && Engine()->SaveSpriteCG(number, fileName); }
    void DeleteSprite(int number)
    {
        if (number > 0 && Engine() && Engine()->ExistsSprite(number))
            Engine()->DeleteSprite(number);
    }
    int GetCGWidth(const char* name) { return Engine() ? Engine()->GetCGWidth(name) : 0; }
    int GetCGHeight(const char* name) { return Engine() ? Engine()->GetCGHeight(name) : 0; }
};

// Holds one engine sprite; the holder's end deletes it from the sprite engine.
class CLLSprite {
public:
    CLLSprite() = default;
    virtual ~CLLSprite() { Release(); }
    CLLSprite(const CLLSprite&) = delete;
    CLLSprite& operator=(const CLLSprite&) = delete;

    // A new engine sprite with a w x h surface in place of the held one; false when none could be made.
    bool CreateSurface(int width, int height);
    void FillWithAlpha(int x, int y, int width, int height, int r, int g, int b, int a);
    // The sprite number, 0 while none is held.
    int GetNumber() const { return number_; }
    void Release();

private:
    int number_ = 0;
};

// Draws constructed pictures; holds the three wrappers it draws through.
class CConstructionSurfaceMaker {
public:
    CConstructionSurfaceMaker(CSpriteEngineWrapper& sprites, RefPtr<ISurfaceFactory>& factory, RefPtr<IGraph>& graph)
        : sprites_(sprites),
          factory_(factory),
          graph_(graph)
    {}
    virtual ~CConstructionSurfaceMaker() = default;
    CSpriteEngineWrapper& Sprites() const { return sprites_; }
    RefPtr<ISurfaceFactory>& Factory() const { return factory_; }
    RefPtr<IGraph>& Graph() const { return graph_; }

private:
    CSpriteEngineWrapper& sprites_;
    RefPtr<ISurfaceFactory>& factory_;
    RefPtr<IGraph>& graph_;
};

} // namespace partsengine
