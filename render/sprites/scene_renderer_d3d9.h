#pragma once
#include "base/component/ref_ptr.h"
#include "render/sprites/dx_sprite_list.h"

class IGraphEngine;
class IViewTransitionD3D9;

namespace chipmunk {

struct CSactScene;

// Draws the sprite engine's scenes with the graphics engine: the current
// scene alone, or the old and the current scene through a running screen
// transition. Without a transition object it builds and draws nothing.
class CSceneRendererD3D9 {
public:
    // Makes a new transition object with one reference, or null.
    using TransitionMaker = IViewTransitionD3D9* (*)();

    CSceneRendererD3D9();
    CSceneRendererD3D9(const CSceneRendererD3D9&) = delete;
    CSceneRendererD3D9& operator=(const CSceneRendererD3D9&) = delete;
    ~CSceneRendererD3D9();

    // Empties both lists and makes a new transition object; false when none is made.
    bool Initialise(TransitionMaker make);
    bool Build(IGraphEngine* engine, int offsetX, int offsetY, int viewWidth, int viewHeight, const CSactScene& current,
               const CSactScene& old);
    // Build, then the transition's progress (0 only the old scene, 1 only the new).
    bool BuildWithProgress(IGraphEngine* engine, int offsetX, int offsetY, int viewWidth, int viewHeight,
                           const CSactScene& current, const CSactScene& old, float progress);
    bool Draw(IGraphEngine* engine);
    bool StartTransition(IGraphEngine* engine, int type, int viewWidth, int viewHeight, int antiAliasing);
    // Empties both lists, drops the transition object and the built flag.
    void Detach();
    void ReleasePlugin(IDrawD3DPlugin* plugin);

    IViewTransitionD3D9* GetTransition() const { return transition_.Get(); }
    bool IsBuilt() const { return built_; }
    // Built, but a device made again since took what the lists draw from.
    bool LostBuiltFrame();
    CDXSpriteList& GetCurrentList() { return current_; }
    CDXSpriteList& GetOldList() { return old_; }

private:
    void ReleaseTransition();

    bool built_ = false;
    CTextureFactory factory_;
    CDXSpriteList current_;
    CDXSpriteList old_;
    RefPtr<IViewTransitionD3D9> transition_;
};

} // namespace chipmunk
