#pragma once

class IGraphEngine;
class IRenderTexture;

namespace sealengine {

class CShaderManager;

// The depth-of-field step. It blurs nothing yet: the step answers true and
// leaves the scene target's picture where the main pass put it.
class CDOFFrame {
public:
    bool Create(int width, int height, IGraphEngine* engine, CShaderManager*)
    {
        width_ = width;
        height_ = height;
        return engine && width > 0 && height > 0;
    }
    void Release() { width_ = height_ = 0; }
    bool RefreshSprites() { return true; }
    bool Draw(IRenderTexture*, IRenderTexture*, float, float, float, float) { return true; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
};

} // namespace sealengine
