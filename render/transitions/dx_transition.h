/*
 * Holds the state of a screen transition behind a reference-counted interface: two textures to
 * capture into, the effect that mixes them and the progress it draws at. Init must succeed before
 * Start, and capturing and drawing work only between Start and End.
 */
#pragma once
#include <memory>

#include "render/transitions/transition_type.h"
#include "base/interfaces/view_transition.h"

class IRenderTexture;

namespace viewtrans {

// A new transition object with one reference.
IViewTransitionD3D9* CreateDXTransition();

// Owns the two capture textures and the running effect.
class CDXTransition : public IViewTransitionD3D9 {
public:
    CDXTransition() = default;

    int AddRef() override { return ++refs_; }
    int Release() override;
    bool Init(IGraphEngine* engine, int width, int height, int extra) override;
    bool Start(int type) override;
    bool End() override;
    bool BeginCaptureIn(IGraphEngine* engine) override;
    bool EndCaptureIn() override;
    bool BeginCaptureOut(IGraphEngine* engine) override;
    bool EndCaptureOut() override;
    bool Draw(IGraphEngine* engine) override;
    bool IsRunning() override { return running_; }
    void SetProgress(float progress) override;

protected:
    // Protected, so outside code cannot delete the object and has to go through Release.
    ~CDXTransition() override;

private:
    bool BeginCapture(IGraphEngine* engine, IRenderTexture* texture);
    bool MakeTexture(RefPtr<IRenderTexture>& texture);

    int refs_ = 1;
    bool initialised_ = false;
    int extra_ = 0;
    RefPtr<IRenderTexture> in_;
    RefPtr<IRenderTexture> out_;
    bool running_ = false;
    // Set exactly while running_ is true: Start fills both and End clears both.
    std::unique_ptr<CDXTransitionType> effect_;
    float progress_ = 0.0f;
    int width_ = 0, height_ = 0;
    RefPtr<IGraphEngine> engine_;
};

} // namespace viewtrans
