#pragma once
#include <cstdint>

class IGraphEngine;

namespace sealengine {

class CShaderManager;

// The screen-space ambient occlusion frame. It computes no term yet: its
// passes answer true and draw nothing.
class CSSAOFrame {
public:
    bool Create(int width, int height, IGraphEngine* engine, CShaderManager*)
    {
        width_ = width;
        height_ = height;
        return engine && width > 0 && height > 0;
    }
    void Release() { width_ = height_ = 0; }
    bool IsCreated() const { return width_ > 0; }
    bool RefreshSprites() { return true; }
    // The term into the frame's own target.
    bool DrawTerm() { return true; }
    // The result over the scene.
    bool DrawResult(std::uint32_t, bool) { return true; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
};

} // namespace sealengine
