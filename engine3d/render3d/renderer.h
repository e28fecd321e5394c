#pragma once
#include "engine3d/render3d/shader.h"

namespace sealengine {

class CDrawParam;

// The per-view object every drawable draws through. So far it carries what
// the drawables take from it: the frame's shader inputs, the texture filter
// kind and the view's shader object; the scene view fills them each frame.
class CRenderer {
public:
    CRenderer() = default;
    virtual ~CRenderer() = default;
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // The shader for one draw: false without a shader object, otherwise its
    // Apply with the frame's inputs decides. Virtual so that a draw's
    // parameters can be watched without a device.
    virtual bool SetupShader(const CDrawParam& draw) { return shader_ && shader_->Apply(draw, frame); }

    // Not owned; the view keeps it.
    void SetShader(CShader* shader) { shader_ = shader; }
    CShader* GetShader() const { return shader_; }

    ShaderFrameInputs frame;
    int filterKind = 1; // the graphics engine's filter type for mesh textures

private:
    CShader* shader_ = nullptr;
};

} // namespace sealengine
