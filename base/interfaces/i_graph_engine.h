#pragma once
#include <cstdint>

#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/surface.h"

// The graphics engine and its objects, as the sprite engine, the screen
// transitions, the draw plug-ins, the 3D engine and the presenter see them.
// Colours are 32-bit ARGB words; matrices are 16 floats, row by row.

// A texture made from a surface.
class ITexture : public IInterface {
public:
    virtual bool CreateFromSurface(ISurface* surface, bool mipmaps) = 0;
    virtual void ReleaseTexture() = 0;
    virtual bool UpdateFromSurface() = 0;
    virtual bool IsCreated() = 0;
    virtual bool HasColor() = 0;
    virtual bool HasAlpha() = 0;
    virtual int GetTextureWidth() = 0;
    virtual int GetTextureHeight() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual bool SetToStage(int stage) = 0;
    virtual ~ITexture() = default;
};

// A render target that can be sampled. Format kinds: 1 A8R8G8B8, 2 A16B16G16R16F,
// 3 G16R16F, 4 R32F. Multisample kinds: 0 none, 1 to 4 for 2, 4, 8 and 16 samples.
class IRenderTexture : public IInterface {
public:
    virtual bool Create(int width, int height, int levels, int formatKind, int multisampleKind, bool withDepth) = 0;
    virtual void ReleaseTexture() = 0;
    virtual bool IsCreated() = 0;
    virtual bool BeginRender() = 0;
    virtual bool EndRender() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual bool SetToStage(int stage) = 0;
    virtual bool RemoveFromStage(int stage) = 0;
    virtual bool ReadBack(ISurface* surface) = 0; // blue, green and red only; alpha bytes stay
    virtual ~IRenderTexture() = default;
};

class IDepthSurface : public IInterface {
public:
    virtual bool Create(int width, int height, int multisampleKind) = 0;
    virtual void ReleaseSurface() = 0;
    virtual bool BeginDepth() = 0;
    virtual bool EndDepth() = 0;
    virtual ~IDepthSurface() = default;
};

// Vertex element kinds: 0 transformed position (x, y, z, rhw), 1 position, 2 normal, 3 tangent,
// 4 colour 0, 5 colour 1, 6–8 texture coordinates 0–2, 9 blend indices, 10 blend weights.
class IVertexBuffer : public IInterface {
public:
    virtual bool Create(int vertexCount, const std::int32_t* kinds, int kindCount, bool dynamic) = 0;
    virtual void ReleaseBuffer() = 0;
    virtual bool IsCreated() = 0;
    virtual void* Lock() = 0;
    virtual bool Unlock() = 0;
    virtual int GetVertexCount() = 0;
    virtual bool SetStream() = 0;
    virtual bool DrawTriangles(int startVertex, int triangleCount) = 0;
    virtual bool DrawIndexedTriangles(int baseVertex, int minIndex, int vertexCount, int startIndex,
                                      int triangleCount) = 0;
    virtual bool DrawStrip() = 0;
    virtual bool DrawLines() = 0;
    virtual bool IsFilled() = 0;
    virtual ~IVertexBuffer() = default;
};

class IIndexBuffer : public IInterface {
public:
    virtual bool Create(int indexCount, bool is32Bit) = 0;
    virtual void ReleaseBuffer() = 0;
    virtual bool IsFilled() = 0;
    virtual void* Lock() = 0;
    virtual bool Unlock() = 0;
    virtual bool IsCreated() = 0;
    virtual int GetIndexCount() = 0;
    virtual bool Is16Bit() = 0;
    virtual bool SetIndices() = 0;
    virtual ~IIndexBuffer() = default;
};

class IViewport : public IInterface {
public:
    virtual bool Apply() = 0;
    virtual bool Restore() = 0;
    virtual int GetX() = 0;
    virtual int GetY() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual float GetMinZ() = 0;
    virtual float GetMaxZ() = 0;
    virtual void SetRect(int x, int y, int width, int height, float minZ, float maxZ) = 0;
    virtual ~IViewport() = default;
};

class IVertexShader : public IInterface {
public:
    virtual bool Create(const void* code, int size) = 0;
    virtual void ReleaseShader() = 0;
    virtual bool SetShader() = 0;
    virtual bool ClearConstantCache() = 0;
    virtual bool SetFloat(int reg, float x) = 0;
    virtual bool SetVector(int reg, float x, float y, float z, float w) = 0;
    virtual bool SetFloatArray(int reg, const float* floats, int registerCount) = 0;
    virtual bool SetMatrix(int reg, const float* matrix) = 0;
    virtual bool SetMatrixArray(int reg, const float* matrices, int matrixCount) = 0;
    virtual ~IVertexShader() = default;
};

class IPixelShader : public IInterface {
public:
    virtual bool Create(const void* code, int size) = 0;
    virtual void ReleaseShader() = 0;
    virtual bool SetShader() = 0;
    virtual bool ClearConstantCache() = 0;
    virtual bool HasCode() = 0;
    virtual bool SetFloat(int reg, float x) = 0;
    virtual bool SetVector(int reg, float x, float y, float z, float w) = 0;
    virtual bool SetFloatArray(int reg, const float* floats, int registerCount) = 0;
    virtual bool SetMatrix(int reg, const float* matrix) = 0;
    virtual ~IPixelShader() = default;
};

// A listener of the engine's frame.
class IDXPlugin : public IInterface {
public:
    virtual bool Build() = 0;         // before the scene; false fails the frame
    virtual bool Draw() = 0;          // inside the scene; false fails the frame
    virtual void Detach() = 0;        // release every object of the engine and stop using it
    virtual bool NeedsDirect3D() = 0; // whether it draws the frame itself
    virtual ~IDXPlugin() = default;
};

// The main system's display options: 0 anti-aliasing level 0–4, 1 vertical sync.
class IDXOption {
public:
    virtual bool Set(int option, int value) = 0;
    virtual bool Get(int option, int& value) = 0;
    virtual ~IDXOption() = default;
};

class IGraphEngine : public IInterface {
public:
    virtual bool CreateDevice() = 0;
    virtual bool HasDevice() = 0;
    virtual bool SetViewSize(int width, int height) = 0;
    virtual int GetViewWidth() = 0;
    virtual int GetViewHeight() = 0;
    virtual bool IsTextureReduction() = 0;
    virtual float GetTextureScale() = 0;
    virtual bool AddListener(IDXPlugin* listener) = 0;
    virtual bool RemoveListener(IDXPlugin* listener) = 0;
    virtual IDepthSurface* CreateDepthSurface() = 0;
    virtual IIndexBuffer* CreateIndexBuffer() = 0;
    virtual IPixelShader* CreatePixelShader() = 0;
    virtual IRenderTexture* CreateRenderTexture() = 0;
    virtual ITexture* CreateTexture() = 0;
    virtual IVertexBuffer* CreateVertexBuffer() = 0;
    virtual IVertexShader* CreateVertexShader() = 0;
    virtual IViewport* CreateViewport() = 0;
    virtual ITexture* GetCachedTexture(ISurface* surface, bool mipmaps, int unused, int* width, int* height) = 0;
    virtual bool ClearTarget(std::uint32_t color) = 0;
    virtual bool ClearTargetAndDepth(std::uint32_t color, float depth) = 0;
    virtual bool ClearDepth(float depth) = 0;
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual bool Present() = 0;
    virtual bool CaptureFrame(ISurface* surface) = 0;
    virtual bool IsRenderTextureFormatSupported(int formatKind) = 0;
    virtual int GetMultisampleKind() = 0;
    virtual bool IsMultisampleSupported(int kind) = 0;
    virtual bool SupportsShaderModel2() = 0;
    virtual bool SupportsShaderModel3() = 0;
    virtual bool SupportsAnisotropicFilter() = 0;
    virtual int GetMaxAnisotropy() = 0;
    virtual bool UsesHalfPixelOffset() = 0;
    virtual void ResetStates() = 0;
    virtual bool SetSpriteShader(bool transformed, int drawType, bool textureAlpha, std::uint32_t color,
                                 std::uint32_t addColor, bool masked, float maskLeft, float maskTop, float maskRight,
                                 float maskBottom, float maskWidth, float maskHeight, int targetWidth,
                                 int targetHeight) = 0;
    virtual bool SetFixedFunctionSprite(bool a, bool b, bool c) = 0;
    virtual bool SetTextureFilter(int stage, int kind, bool mipmaps) = 0;
    virtual bool SetTextureClamp(int stage, bool clamp) = 0;
    virtual bool SetBlendMode(int mode) = 0;
    virtual bool SetAlphaTest(bool enable, int reference) = 0;
    virtual bool SetColorOperation(int stage, int kind) = 0;
    virtual bool SetAlphaOperation(int stage, int kind) = 0;
    virtual bool SetZEnable(bool on) = 0;
    virtual bool SetZWriteEnable(bool on) = 0;
    virtual bool SetColorWriteEnable(bool on) = 0;
    virtual bool SetLighting(bool on) = 0;
    virtual bool SetWireframe(bool on) = 0;
    virtual bool SetTextureFactor(std::uint32_t color) = 0;
    virtual bool SetCullMode(int mode) = 0;
    virtual bool SetWorldMatrix(const float* matrix) = 0;
    virtual bool SetViewMatrix(const float* matrix) = 0;
    virtual bool SetProjectionMatrix(const float* matrix) = 0;
    virtual int GetUsedMemory() = 0;
    virtual void SetMipmapColoring(bool on) = 0;
    virtual bool IsMipmapColoring() = 0;
    virtual void CollectGarbage() = 0;
    // A small picture's place in a texture it shares with other pictures, for
    // sprites drawn at whole pixels, neither turned nor mipmapped: a reference
    // for the caller, the place's corner in *x and *y and, in *page, what tells
    // the shared textures apart (sprites of one page can draw with one call).
    // Null when the picture is not shared.
    virtual ITexture* GetSharedTexture(ISurface*, int*, int*, const void**) { return nullptr; }
    // How many texture stages one sprite draw can select among, each sprite's stage in its vertices
    // (the second of texture coordinates 1); 1 when a sprite draw samples stage 0 only.
    virtual int GetSpriteStages() { return 1; }
    // The unmasked sprite shader of SetSpriteShader over `stages` stages (2, 4, 8 or 16), each pixel
    // sampling the stage its vertices name, with the turned sprites' vertex shader (an unturned
    // sprite's vertices carry w = 1). Stages 1 to stages - 1 take stage 0's addressing; their
    // filters are the caller's.
    virtual bool SetSpriteShaderStages(int, int, bool, std::uint32_t, std::uint32_t) { return false; }
    virtual ~IGraphEngine() = default;
};

namespace guids {
inline constexpr GUID GraphEngine = MakeGUID("0C03E68B-24CE-459D-96F1-EE307D3B9DFF");
inline constexpr GUID DXOption = MakeGUID("7D53FB48-B44D-4D8A-AAD7-307EB0837501");
} // namespace guids
