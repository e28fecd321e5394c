#pragma once
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"

namespace sealengine {

// One render texture of the graphics engine, with the values it was made with.
class CRenderTarget {
public:
    CRenderTarget() = default;
    virtual ~CRenderTarget() { Release(); }
    CRenderTarget(const CRenderTarget&) = delete;
    CRenderTarget& operator=(const CRenderTarget&) = delete;

    // Replaces the texture by a new one of one level; on failure reports the
    // render-target message and stays released.
    bool Create(int multisampleKind, int width, int height, int formatKind, bool withDepth, IGraphEngine* engine);
    void Release();
    // Rendering into the texture; the engine keeps the previous target.
    bool Begin();
    // True without a texture; otherwise restores the previous target.
    bool End();

    IRenderTexture* GetTexture() const { return texture_.Get(); }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetMultisampleKind() const { return multisample_; }
    bool IsCreated() const { return created_; }

private:
    RefPtr<IRenderTexture> texture_;
    int width_ = 0;
    int height_ = 0;
    int depth_ = 0;
    int multisample_ = 0;
    bool created_ = false;
};

} // namespace sealengine
