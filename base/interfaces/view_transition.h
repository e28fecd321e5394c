#pragma once
#include "base/interfaces/interface.h"

class IGraphEngine;

// A screen transition: the outgoing and the incoming screen are rendered into
// two textures, and the transition draws their composite for a progress from
// 0 (only the outgoing screen) to 1 (only the incoming one).
class IViewTransitionD3D9 : public IInterface {
public:
    virtual bool Init(IGraphEngine* engine, int width, int height, int extra) = 0;
    virtual bool Start(int type) = 0;
    virtual bool End() = 0; // true when a transition was running
    virtual bool BeginCaptureIn(IGraphEngine* engine) = 0;
    virtual bool EndCaptureIn() = 0;
    virtual bool BeginCaptureOut(IGraphEngine* engine) = 0;
    virtual bool EndCaptureOut() = 0;
    virtual bool Draw(IGraphEngine* engine) = 0;
    virtual bool IsRunning() = 0;
    virtual void SetProgress(float progress) = 0;
};
