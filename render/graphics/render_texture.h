#pragma once
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "platform/gfx/gfx.h"
#include "render/graphics/graphics_object.h"

namespace graphengine {

// A depth surface that can be bound in place of the current one.
class CDepthSurface : public CGraphicsObject<IDepthSurface> {
public:
    explicit CDepthSurface(CGraphEngine* engine) : CGraphicsObject(engine) {}

    bool Create(int width, int height, int multisampleKind) override;
    void ReleaseSurface() override;
    bool BeginDepth() override;
    bool EndDepth() override;

    void ReleaseDeviceObjects();
    bool Restore();
    int MemorySize() const { return memorySize_; }

protected:
    ~CDepthSurface() override;
    void OnLastOutsideReference() override;

private:
    RefPtr<platform::gfx::CSurface> surface_;
    RefPtr<platform::gfx::CSurface> saved_;
    bool created_ = false, bound_ = false;
    int width_ = 0, height_ = 0, multisampleKind_ = 0, memorySize_ = 0;
};

// A render target that can be sampled, optionally multisampled and with a depth surface of its own.
class CRenderTexture : public CGraphicsObject<IRenderTexture> {
public:
    explicit CRenderTexture(CGraphEngine* engine) : CGraphicsObject(engine) {}

    bool Create(int width, int height, int levels, int formatKind, int multisampleKind, bool withDepth) override;
    void ReleaseTexture() override;
    bool IsCreated() override { return static_cast<bool>(texture_); }
    bool BeginRender() override;
    bool EndRender() override;
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    bool SetToStage(int stage) override;
    bool RemoveFromStage(int stage) override;
    bool ReadBack(ISurface* surface) override;

    void ReleaseDeviceObjects();
    bool Restore();
    int MemorySize() const { return memorySize_; }

protected:
    ~CRenderTexture() override;
    void OnLastOutsideReference() override;

private:
    // What BeginRender replaced, given back by EndRender.
    struct TargetSaver {
        platform::gfx::Viewport viewport;
        bool viewportSaved = false;
        RefPtr<platform::gfx::CSurface> depth; // without a depth surface of our own
        bool depthSaved = false;
    };
    // ReleaseDeviceObjects lets these go in its own order, not in member order.
    TargetSaver saver_;
    RefPtr<platform::gfx::CTexture> texture_;
    RefPtr<platform::gfx::CSurface> level0_;
    RefPtr<platform::gfx::CSurface> savedTarget_;
    RefPtr<platform::gfx::CSurface> multisampleTarget_;
    RefPtr<CDepthSurface> depth_;
    int width_ = 0, height_ = 0, levels_ = 0, formatKind_ = 0, multisampleKind_ = 0;
    bool withDepth_ = false, created_ = false;
    int memorySize_ = 0;
};

// Maps of the engine's kinds: format kinds 1–4 and multisample kinds 0–4 (2 to 16 samples).
bool FormatOfKind(int kind, platform::gfx::Format& format);
bool SamplesOfKind(int kind, int& samples);

} // namespace graphengine
