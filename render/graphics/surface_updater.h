#pragma once
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/surface.h"
#include "platform/window/window.h"
#include "render/graphics/view_fit.h"

namespace graphengine {
class CGraphEngine;
}

namespace kelp0 {

class CSurfaceUpdater;

// The two presentation options: 0 the anti-aliasing level (0–4) of the
// engine's targets, 1 "presenter always" (the engine also reads it as the
// wait for the vertical retrace). A change rebuilds the presenter.
class CDXOption : public IDXOption {
public:
    explicit CDXOption(CSurfaceUpdater& updater) : updater_(updater) {}
    bool Set(int option, int value) override;
    bool Get(int option, int& value) override;

private:
    CSurfaceUpdater& updater_;
    int values_[2] = {0, 0};
};

// Holds the graphics engine, made at the first request for the game window.
class CDXSystem {
public:
    explicit CDXSystem(IDXOption& options);
    ~CDXSystem();
    CDXSystem(const CDXSystem&) = delete;
    CDXSystem& operator=(const CDXSystem&) = delete;

    void SetWindow(platform::window::Handle window, InstanceHandle instance);
    // The engine with a reference for the caller; made on the first request.
    graphengine::CGraphEngine* GetGraphEngine(InstanceHandle instance, int viewWidth, int viewHeight);
    // The engine if it exists, without a reference.
    graphengine::CGraphEngine* Engine() const { return engine_.Get(); }
    // Detaches the listeners and lets the engine go (shutdown).
    void ReleaseEngine();

private:
    IDXOption& options_;
    platform::window::Handle window_ = nullptr;
    InstanceHandle instance_ = nullptr;
    RefPtr<graphengine::CGraphEngine> engine_;
};

// The Direct3D objects of one presenting set-up: the render texture and its
// viewport when the view is drawn through a target, the screen quad and the
// bicubic shader.
class CSurfaceD3DUpdater {
public:
    explicit CSurfaceD3DUpdater(CDXSystem& holder);
    ~CSurfaceD3DUpdater();
    CSurfaceD3DUpdater(const CSurfaceD3DUpdater&) = delete;
    CSurfaceD3DUpdater& operator=(const CSurfaceD3DUpdater&) = delete;

    bool Create(int viewWidth, int viewHeight, bool useRenderTarget, int clientWidth, int clientHeight,
                InstanceHandle instance, int shaderMode);
    void Release();
    bool Draw();
    bool FillVertices();
    bool LoadShaderResource(InstanceHandle instance);

    bool Exists() const { return bool(engine_); }
    bool HasRenderTarget() const { return bool(renderTexture_); }
    bool HasVertices() const { return vertexBuffer_ && vertexBuffer_->GetVertexCount() > 0; }
    bool HasShader() const { return bool(pixelShader_); }
    bool IsScaled() const { return scaled_; }
    int GetShaderMode() const { return shaderMode_; }
    PixelSize GetViewSize() const { return view_; }
    PixelSize GetClientSize() const { return client_; }
    PixelSize GetTextureSize() const { return texture_; }
    PixelSize GetFittedSize() const { return fitted_; }

private:
    bool DrawDirect();
    bool DrawScaled();
    bool SetScaledStates(int mode);

    CDXSystem& holder_;
    RefPtr<graphengine::CGraphEngine> engine_;
    RefPtr<IRenderTexture> renderTexture_;
    RefPtr<IViewport> viewport_;
    PixelSize view_;
    PixelSize texture_;
    PixelSize client_;
    PixelSize fitted_;
    RefPtr<IVertexBuffer> vertexBuffer_;
    RefPtr<IPixelShader> pixelShader_;
    bool scaled_ = false;
    int shaderMode_ = 0;
};

// Brings frames to the game window through the graphics engine: directly
// when the client area is the view's size, through a render texture drawn
// scaled with its aspect kept when the client area is larger. It also waits
// out a lost device, maps points between client and view and copies a frame.
class CSurfaceUpdater {
public:
    CSurfaceUpdater() = default;
    ~CSurfaceUpdater();
    CSurfaceUpdater(const CSurfaceUpdater&) = delete;
    CSurfaceUpdater& operator=(const CSurfaceUpdater&) = delete;

    void SetWindow(platform::window::Handle window, InstanceHandle instance);
    // The engine's view follows: its back buffer and viewports are made for it.
    void SetViewSize(int width, int height);
    void SetClientSize(int width, int height) { client_ = {width, height}; }

    bool Update(InstanceHandle instance, int shaderMode);
    bool Prepare(InstanceHandle instance, int shaderMode);
    bool HandleLostDevice();
    bool Rebuild();
    bool CaptureView(ISurface* surface);
    bool ClientToView(int x, int y, int& viewX, int& viewY) const;
    bool ViewToClient(int x, int y, int& clientX, int& clientY) const;
    // Offset of the view's image in the client area and its scale, for the IME.
    void GetImageTransform(int& offsetX, int& offsetY, float& scaleX, float& scaleY) const;

    // Around a full-screen switch: presenting stops while the device objects are rebuilt.
    void SetSuspended(bool suspended) { suspended_ = suspended; }
    void ReleasePresenter() { presenter_.Release(); }
    // The presenter, then the engine with its listeners detached (shutdown, window close).
    void ReleaseAll();
    // Releases the engine's device objects when it has a device; true when it had one.
    bool ReleaseDeviceObjects();
    bool RestoreDeviceObjects();

    bool IsFailed() const { return failed_; }
    bool IsSuspended() const { return suspended_; }
    bool HasDevice() const;
    CDXOption& GetOptions() { return options_; }
    CDXSystem& GetDXSystem() { return holder_; }
    const CSurfaceD3DUpdater& GetPresenter() const { return presenter_; }
    PixelSize GetViewSize() const { return view_; }
    PixelSize GetClientSize() const { return client_; }

private:
    ViewFit Fit() const;
    bool UpdateOnce(InstanceHandle instance, int shaderMode);

    CDXOption options_{*this};
    CDXSystem holder_{options_};
    CSurfaceD3DUpdater presenter_{holder_};
    bool failed_ = false;
    bool suspended_ = false;
    bool updating_ = false;
    PixelSize view_;
    PixelSize client_;
};

} // namespace kelp0
