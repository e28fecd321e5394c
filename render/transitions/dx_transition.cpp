/*
 * Runs one screen transition at a time between two captured pictures. Init makes an incoming and
 * an outgoing texture of the given size, Start installs an effect, and the caller then captures
 * into the textures, sets the progress and calls Draw, which hands both textures to the effect.
 * End drops the effect but keeps the textures, so another Start can follow without a new Init.
 */
#include "render/transitions/dx_transition.h"

#include "base/interfaces/i_graph_engine.h"

namespace viewtrans {

IViewTransitionD3D9* CreateDXTransition() { return new CDXTransition; }

// The effect goes first, while the engine it was initialised with is still held; the engine goes
// last.
CDXTransition::~CDXTransition()
{
    End();
    in_.Reset();
    out_.Reset();
    engine_.Reset();
}

int CDXTransition::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

bool CDXTransition::MakeTexture(RefPtr<IRenderTexture>& texture)
{
    texture.Reset();
    texture.Reset(engine_->CreateRenderTexture());
    return texture && texture->Create(width_, height_, 1, 1, engine_->GetMultisampleKind(), true);
}

bool CDXTransition::Init(IGraphEngine* engine, int width, int height, int extra)
{
    // Asking for the same size again changes nothing and leaves a running effect alone. Any other
    // call ends the effect, and a failure from there on makes Start refuse until an Init succeeds.
    if (initialised_ && width == width_ && height == height_ && extra == extra_)
        return true;
    End();
    initialised_ = false;
    extra_ = 0;
    if (!engine_) {
        if (!engine)
            return false;
        engine_ = RefPtr<IGraphEngine>::Share(engine);
    }
    // Sizes the device cannot hold fail in the texture's own checks.
    if (width <= 0 || height <= 0)
        return false;
    width_ = width;
    height_ = height;
    if (!MakeTexture(in_) || !MakeTexture(out_))
        return false;
    extra_ = extra;
    initialised_ = true;
    return true;
}

bool CDXTransition::Start(int type)
{
    if (running_ || effect_ || !initialised_)
        return false;
    std::unique_ptr<CDXTransitionType> effect = CreateTransitionType(type);
    if (!effect || !effect->Init(engine_.Get(), width_, height_))
        return false;
    // Installed only once its own Init has passed, so a failed Start leaves the object idle and
    // ready for another try.
    effect_ = std::move(effect);
    running_ = true;
    return true;
}

bool CDXTransition::End()
{
    if (!running_)
        return false;
    const bool released = effect_ ? effect_->ReleaseResources() : true;
    effect_.reset();
    running_ = false;
    return released;
}

bool CDXTransition::BeginCapture(IGraphEngine* engine, IRenderTexture* texture)
{
    if (!running_ || !engine || !texture || !texture->BeginRender())
        return false;
    return engine->ClearTargetAndDepth(0, 1.0f);
}

bool CDXTransition::BeginCaptureIn(IGraphEngine* engine) { return BeginCapture(engine, in_.Get()); }
bool CDXTransition::EndCaptureIn() { return running_ && in_ && in_->EndRender(); }
bool CDXTransition::BeginCaptureOut(IGraphEngine* engine) { return BeginCapture(engine, out_.Get()); }
bool CDXTransition::EndCaptureOut() { return running_ && out_ && out_->EndRender(); }

// A NaN fails both comparisons and so becomes 0.
void CDXTransition::SetProgress(float progress)
{
    // The effects index rows and strips by it: a progress outside 0–1 is held at the nearer end.
    progress_ = progress >= 1.0f ? 1.0f : progress > 0.0f ? progress : 0.0f;
}

bool CDXTransition::Draw(IGraphEngine* engine)
{
    if (!running_ || !effect_ || !engine)
        return false;
    engine->ClearTargetAndDepth(0xFF000000u, 1.0f);
    const bool drawn = effect_->Draw(engine, in_.Get(), out_.Get(), progress_);
    // The next frame renders into these textures: none may stay bound for sampling.
    in_->RemoveFromStage(0);
    out_->RemoveFromStage(0);
    return drawn;
}

} // namespace viewtrans
