/*
 * Declares the engine through which graphics objects, states and frames reach the device. The
 * owner hands over window, instance and option, then creates the device; after that the state
 * cache behind Impl and the lists of graphics objects work on that one device. Each list holds a
 * reference to its objects and lets go of them only in Collect or ReleaseAll, so dropping an
 * outside reference does not free a listed object at once. Objects point back to the engine and
 * reach the device, the state cache and their list through its accessors. Teardown order matters:
 * objects first, then the state cache, the device and Direct3D.
 */
#pragma once
#include <memory>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "platform/gfx/gfx.h"
#include "platform/window/window.h"
#include "render/graphics/graphics_object.h"

namespace graphengine {

// Incomplete types are enough here for pointers and list members, but destroying those members
// needs the full definitions. The constructor and destructor therefore have to stay in a source
// file that includes them.
class CEngineTexture;
class CRenderTexture;
class CDepthSurface;
class CVertexBuffer;
class CIndexBuffer;
class CViewport;
class CVertexShader;
class CPixelShader;
class CTextureManager;
class CTextureAtlas;
class CSpriteShader;

// The only owner of the device: its factory of graphics objects, its state
// cache and presets, and the frame with its listeners. Main thread only.
class CGraphEngine : public IGraphEngine {
public:
    // Defined in graph_engine_impl.h, which includes this header; code calling through Impl() has
    // to include that one.
    class CImpl; // the device state cache

    CGraphEngine(int viewWidth, int viewHeight);

    // Set by the owner before the first CreateDevice.
    void SetWindow(platform::window::Handle window) { window_ = window; }
    void SetInstance(InstanceHandle instance) { instance_ = instance; }
    // Kept as a plain pointer with no reference taken, so the caller keeps the option alive while
    // the engine may use it.
    void SetOption(IDXOption* option) { option_ = option; }

    // For the presenter and the owner.
    bool WaitDeviceReset();
    bool ReleaseResources();
    bool RestoreResources();
    void DetachListeners();
    void ForgetListeners() { listeners_.clear(); }
    bool BuildListeners();
    bool DrawListeners();
    bool IsAnyListenerDrawing();

    // For the engine's own objects.
    CImpl& Impl() { return *impl_; }
    // Borrowed, with no reference added; null while there is no device, so check it before use.
    platform::gfx::CDevice* Device() const { return device_.Get(); }
    CTextureManager& TextureCache() { return *textureCache_; }
    CTextureAtlas& Atlas() { return *atlas_; }
    // The most texture stages a sprite draw selects among (1: a texture per draw;
    // 0, the default: one on a software rasteriser, every stage elsewhere).
    void LimitSpriteStages(int most) { spriteStageLimit_ = most; }
    // This accessor and the seven below return the live list, not a copy. To walk one while
    // objects may come or go, use Objects(), a snapshot whose pointers carry no references.
    CGraphicsObjectManager<CVertexBuffer>& VertexBuffers() { return vertexBuffers_; }
    CGraphicsObjectManager<CIndexBuffer>& IndexBuffers() { return indexBuffers_; }
    CGraphicsObjectManager<CEngineTexture>& Textures() { return textures_; }
    CGraphicsObjectManager<CRenderTexture>& RenderTextures() { return renderTextures_; }
    CGraphicsObjectManager<CViewport>& Viewports() { return viewports_; }
    CGraphicsObjectManager<CDepthSurface>& DepthSurfaces() { return depthSurfaces_; }
    CGraphicsObjectManager<CVertexShader>& VertexShaders() { return vertexShaders_; }
    CGraphicsObjectManager<CPixelShader>& PixelShaders() { return pixelShaders_; }

    // IInterface
    int AddRef() override;
    int Release() override;
    // IGraphEngine
    bool CreateDevice() override;
    bool HasDevice() override;
    bool SetViewSize(int width, int height) override;
    int GetViewWidth() override { return viewWidth_; }
    int GetViewHeight() override { return viewHeight_; }
    bool IsTextureReduction() override { return false; }
    float GetTextureScale() override { return 1.0f; }
    bool AddListener(IDXPlugin* listener) override;
    bool RemoveListener(IDXPlugin* listener) override;
    IDepthSurface* CreateDepthSurface() override;
    IIndexBuffer* CreateIndexBuffer() override;
    IPixelShader* CreatePixelShader() override;
    IRenderTexture* CreateRenderTexture() override;
    ITexture* CreateTexture() override;
    IVertexBuffer* CreateVertexBuffer() override;
    IVertexShader* CreateVertexShader() override;
    IViewport* CreateViewport() override;
    ITexture* GetCachedTexture(ISurface* surface, bool mipmaps, int unused, int* width, int* height) override;
    ITexture* GetSharedTexture(ISurface* surface, int* x, int* y, const void** page) override;
    bool ClearTarget(std::uint32_t color) override;
    bool ClearTargetAndDepth(std::uint32_t color, float depth) override;
    bool ClearDepth(float depth) override;
    bool BeginScene() override;
    bool EndScene() override;
    bool Present() override;
    bool CaptureFrame(ISurface* surface) override;
    bool IsRenderTextureFormatSupported(int formatKind) override;
    int GetMultisampleKind() override;
    bool IsMultisampleSupported(int kind) override;
    bool SupportsShaderModel2() override;
    bool SupportsShaderModel3() override;
    bool SupportsAnisotropicFilter() override;
    int GetMaxAnisotropy() override;
    // In Direct3D 9 pixel centres lie on whole coordinates and texel centres on halves. Callers
    // that honour this shift a screen quad by half a pixel, so an edge at 10 is sent as 9.5 and
    // texels land one to one on pixels.
    bool UsesHalfPixelOffset() override { return true; }
    void ResetStates() override;
    bool SetSpriteShader(bool transformed, int drawType, bool textureAlpha, std::uint32_t color, std::uint32_t addColor,
                         bool masked, float maskLeft, float maskTop, float maskRight, float maskBottom, float maskWidth,
                         float maskHeight, int targetWidth, int targetHeight) override;
    int GetSpriteStages() override;
    bool SetSpriteShaderStages(int stages, int drawType, bool textureAlpha, std::uint32_t color,
                               std::uint32_t addColor) override;
    bool SetFixedFunctionSprite(bool a, bool b, bool c) override;
    bool SetTextureFilter(int stage, int kind, bool mipmaps) override;
    bool SetTextureClamp(int stage, bool clamp) override;
    bool SetBlendMode(int mode) override;
    bool SetAlphaTest(bool enable, int reference) override;
    bool SetColorOperation(int stage, int kind) override;
    bool SetAlphaOperation(int stage, int kind) override;
    bool SetZEnable(bool on) override;
    bool SetZWriteEnable(bool on) override;
    bool SetColorWriteEnable(bool on) override;
    bool SetLighting(bool on) override;
    bool SetWireframe(bool on) override;
    bool SetTextureFactor(std::uint32_t color) override;
    bool SetCullMode(int mode) override;
    bool SetWorldMatrix(const float* matrix) override;
    bool SetViewMatrix(const float* matrix) override;
    bool SetProjectionMatrix(const float* matrix) override;
    int GetUsedMemory() override;
    void SetMipmapColoring(bool on) override;
    bool IsMipmapColoring() override { return mipmapColoring_; }
    void CollectGarbage() override;

private:
    // Private, so an engine cannot live on the stack or in a plain unique_ptr; its lifetime runs
    // through AddRef and Release.
    ~CGraphEngine() override;
    bool MakeDevice();
    bool MultisampleSupported(int samples);
    void DropDirect3D();
    // Only declared here, so it can be used only where its body is visible.
    template <class T, class Make>
    T* Listed(CGraphicsObjectManager<T>& list, Make make);

    // The creator starts out holding this one reference and gives it back with Release, without an
    // AddRef first.
    int refs_ = 1;
    int viewWidth_, viewHeight_;
    bool published_ = false;
    platform::window::Handle window_ = nullptr;
    InstanceHandle instance_ = nullptr;
    // Both are released by the destructor, the device first, after the graphics objects.
    RefPtr<platform::gfx::CDirect3D> d3d_;
    // Members are destroyed in reverse order of declaration, which gives the same sequence: atlas,
    // texture cache and lists, then impl_, device_ and d3d_. Keep whatever uses the device
    // declared below it.
    RefPtr<platform::gfx::CDevice> device_;
    // Holds its own device reference once SetDevice has run, so clearing device_ alone does not
    // free the device.
    std::unique_ptr<CImpl> impl_;
    // With the list's reference and one outside, an object counts 2; the outside Release brings it
    // to 1 and the object reports itself for collection. If it is taken up again before then,
    // Collect sees a higher count and keeps it.
    CGraphicsObjectManager<CVertexBuffer> vertexBuffers_;
    CGraphicsObjectManager<CIndexBuffer> indexBuffers_;
    CGraphicsObjectManager<CEngineTexture> textures_;
    CGraphicsObjectManager<CRenderTexture> renderTextures_;
    CGraphicsObjectManager<CViewport> viewports_;
    CGraphicsObjectManager<CDepthSurface> depthSurfaces_;
    CGraphicsObjectManager<CVertexShader> vertexShaders_;
    CGraphicsObjectManager<CPixelShader> pixelShaders_;
    std::unique_ptr<CTextureManager> textureCache_;
    std::unique_ptr<CTextureAtlas> atlas_;
    std::unique_ptr<CSpriteShader> spriteShader_;
    int spriteStageLimit_ = 0;
    IDXOption* option_ = nullptr;
    // Plain pointers: ForgetListeners empties the vector without calling or releasing any
    // listener.
    std::vector<IDXPlugin*> listeners_;
    bool mipmapColoring_ = false;
};

} // namespace graphengine
