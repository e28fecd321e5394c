/*
 * Turns the current scene, and the old one while a transition runs, into sprite lists and draws
 * them. A frame is built first and drawn after; built_ carries the outcome between the two steps,
 * so a failed build shows as a cleared target rather than half a scene. The transition object
 * decides whether the old list takes part and puts the two pictures together.
 */
#include "render/sprites/scene_renderer_d3d9.h"

#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/view_transition.h"
#include "render/sprites/sprite_list.h"

namespace chipmunk {

CSceneRendererD3D9::CSceneRendererD3D9()
{
    current_.SetTextureFactory(&factory_);
    old_.SetTextureFactory(&factory_);
}

CSceneRendererD3D9::~CSceneRendererD3D9() { Detach(); }

void CSceneRendererD3D9::ReleaseTransition() { transition_.Reset(); }

void CSceneRendererD3D9::Detach()
{
    current_.Clear();
    old_.Clear();
    ReleaseTransition();
    built_ = false;
}

bool CSceneRendererD3D9::Initialise(TransitionMaker make)
{
    Detach();
    transition_.Reset(make ? make() : nullptr);
    return bool(transition_);
}

bool CSceneRendererD3D9::Build(IGraphEngine* engine, int offsetX, int offsetY, int viewWidth, int viewHeight,
                               const CSactScene& current, const CSactScene& old)
{
    // Cleared first, so that neither the early return nor a failed build leaves an earlier frame
    // marked as built.
    built_ = false;
    if (!transition_)
        return true;
    const CViewParams view{offsetX, offsetY, viewWidth, viewHeight};
    current_.SetView(view);
    bool ok;
    if (transition_->IsRunning()) {
        old_.SetView(view);
        ok = current_.Build(engine, current) && old_.Build(engine, old);
    } else {
        ok = current_.Build(engine, current);
        // Outside a transition the old list is not drawn, so it is emptied instead of keeping what
        // an earlier build put there.
        old_.Clear();
    }
    built_ = ok;
    return ok;
}

bool CSceneRendererD3D9::BuildWithProgress(IGraphEngine* engine, int offsetX, int offsetY, int viewWidth,
                                           int viewHeight, const CSactScene& current, const CSactScene& old,
                                           float progress)
{
    // Unlike in Build, a missing transition is a failure here, since nothing could take the
    // progress.
    if (!transition_ || !Build(engine, offsetX, offsetY, viewWidth, viewHeight, current, old))
        return false;
    transition_->SetProgress(progress);
    return true;
}

bool CSceneRendererD3D9::LostBuiltFrame()
{
    if (!built_ || !transition_)
        return false;
    return current_.LostVertices() || (transition_->IsRunning() && old_.LostVertices());
}

bool CSceneRendererD3D9::Draw(IGraphEngine* engine)
{
    if (!transition_)
        return true;
    if (!built_) {
        engine->ClearTargetAndDepth(0, 1.0f);
        return true;
    }
    // The old scene is captured as the outgoing picture and the current one as the incoming before
    // the transition draws both; the first step that fails ends the chain.
    if (transition_->IsRunning())
        return transition_->BeginCaptureOut(engine) && old_.Draw(engine) && transition_->EndCaptureOut() &&
            transition_->BeginCaptureIn(engine) && current_.Draw(engine) && transition_->EndCaptureIn() &&
            transition_->Draw(engine);
    engine->ClearTargetAndDepth(0xFF000000u, 1.0f);
    return current_.Draw(engine);
}

bool CSceneRendererD3D9::StartTransition(IGraphEngine* engine, int type, int viewWidth, int viewHeight,
                                         int antiAliasing)
{
    return transition_ && transition_->Init(engine, viewWidth, viewHeight, antiAliasing) && transition_->Start(type);
}

void CSceneRendererD3D9::ReleasePlugin(IDrawD3DPlugin* plugin)
{
    current_.ReleasePlugin(plugin);
    old_.ReleasePlugin(plugin);
}

} // namespace chipmunk
