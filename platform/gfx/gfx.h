#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/window/window.h"

// A graphics device with the semantics of Direct3D 9 (reference-counted
// objects, render, sampler and texture-stage states, float constant registers,
// the pixel-centre, depth-range and texture-origin conventions) implemented on
// OpenGL 3.3 core. A device belongs to a window and draws with the window's GL
// context; windows without one (headless runs) share one offscreen context.
// Every call is made on the main thread.
namespace platform::gfx {

// Results, as the engine reads them.
enum class Result { Ok, Fail, InvalidCall, OutOfMemory, DeviceLost, DeviceNotReset, NotAvailable };
inline bool Succeeded(Result r) { return r == Result::Ok; }

// Formats, with their Direct3D 9 numbers.
enum class Format : std::uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    D16 = 80,
    Index16 = 101,
    Index32 = 102,
    G16R16F = 112,
    A16B16G16R16F = 113,
    R32F = 114,
};
int BytesPerPixel(Format format); // 0 for formats that are no pixel formats

enum class Pool { Default, Managed, SystemMem };

// Usage bits.
inline constexpr std::uint32_t kUsageRenderTarget = 0x1;
inline constexpr std::uint32_t kUsageDepthStencil = 0x2;
inline constexpr std::uint32_t kUsageWriteOnly = 0x8;
inline constexpr std::uint32_t kUsageDynamic = 0x200;
inline constexpr std::uint32_t kUsageAutoGenMipmap = 0x400;

// Lock flags.
inline constexpr std::uint32_t kLockReadOnly = 0x10;
inline constexpr std::uint32_t kLockDiscard = 0x2000;

// Render states (numbers and values of Direct3D 9).
enum RenderState : std::uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_ALPHABLENDENABLE = 27,
    RS_TEXTUREFACTOR = 60,
    RS_LIGHTING = 137,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_COLORWRITEENABLE = 168,
    RS_BLENDOP = 171,
};
inline constexpr std::uint32_t kRenderStateCount = 256;
enum Blend : std::uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
};
enum Compare : std::uint32_t {
    CMP_NEVER = 1,
    CMP_LESS,
    CMP_EQUAL,
    CMP_LESSEQUAL,
    CMP_GREATER,
    CMP_NOTEQUAL,
    CMP_GREATEREQUAL,
    CMP_ALWAYS
};
enum Cull : std::uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };
enum Fill : std::uint32_t { FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3 };

// Sampler states.
enum SamplerState : std::uint32_t {
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_ADDRESSW = 3,
    SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MAXANISOTROPY = 10,
};
inline constexpr std::uint32_t kSamplerStateCount = 14;
enum Address : std::uint32_t { ADDRESS_WRAP = 1, ADDRESS_MIRROR = 2, ADDRESS_CLAMP = 3, ADDRESS_BORDER = 4 };
enum Filter : std::uint32_t { FILTER_NONE = 0, FILTER_POINT = 1, FILTER_LINEAR = 2, FILTER_ANISOTROPIC = 3 };

// Texture stage states of the fixed-function combiner.
enum TextureStageState : std::uint32_t {
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_TEXCOORDINDEX = 11,
};
inline constexpr std::uint32_t kTextureStageStateCount = 33;
enum TextureOp : std::uint32_t {
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_MODULATE2X = 5,
    TOP_MODULATE4X = 6,
    TOP_ADD = 7,
    TOP_ADDSIGNED = 8,
    TOP_SUBTRACT = 10,
    TOP_BLENDDIFFUSEALPHA = 12,
    TOP_BLENDTEXTUREALPHA = 13,
    TOP_BLENDCURRENTALPHA = 16,
};
enum TextureArg : std::uint32_t {
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,
    TA_COMPLEMENT = 0x10,
    TA_ALPHAREPLICATE = 0x20,
};
inline constexpr int kMaxStages = 8;
// Texture units a pixel shader samples (s0-s15): GL 3.3 gives every fragment stage 16.
inline constexpr int kMaxSamplers = 16;

enum TransformKind : std::uint32_t { TS_VIEW = 2, TS_PROJECTION = 3, TS_WORLD = 256 };

// Flexible vertex format bits.
inline constexpr std::uint32_t kFvfXyz = 0x002;
inline constexpr std::uint32_t kFvfXyzRhw = 0x004;
inline constexpr std::uint32_t kFvfNormal = 0x010;
inline constexpr std::uint32_t kFvfDiffuse = 0x040;
inline constexpr std::uint32_t kFvfTex1 = 0x100;

// Vertex declarations.
enum DeclType : std::uint8_t { DT_FLOAT1 = 0, DT_FLOAT2, DT_FLOAT3, DT_FLOAT4, DT_D3DCOLOR, DT_UBYTE4 };
enum DeclUsage : std::uint8_t {
    DU_POSITION = 0,
    DU_BLENDWEIGHT = 1,
    DU_BLENDINDICES = 2,
    DU_NORMAL = 3,
    DU_TEXCOORD = 5,
    DU_TANGENT = 6,
    DU_POSITIONT = 9,
    DU_COLOR = 10,
};
struct VertexElement {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    DeclType type = DT_FLOAT1;
    DeclUsage usage = DU_POSITION;
    std::uint8_t usageIndex = 0;
};

enum PrimitiveType : std::uint32_t {
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

inline constexpr std::uint32_t kClearTarget = 1;
inline constexpr std::uint32_t kClearZBuffer = 2;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct Viewport {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};
struct LockedRect {
    int pitch = 0;
    void* bits = nullptr;
};
struct SurfaceDesc {
    Format format = Format::Unknown;
    int width = 0, height = 0;
    int samples = 0; // 0 for a single sample
};

// The adapter's capabilities. Shader versions are major * 10 + minor.
struct Caps {
    int vertexShaderVersion = 30;
    int pixelShaderVersion = 30;
    bool hardwareTransformAndLight = true;
    bool pureDevice = true;
    bool anisotropicMinify = true;
    int maxAnisotropy = 16;
    int maxTextureWidth = 8192;
    int maxTextureHeight = 8192;
    std::uint32_t maxVertexIndex = 0xFFFFFF;
    std::uint32_t maxPrimitiveCount = 0xFFFFFF;
    // Pixels are shaded on the processor, where every branch of a shader runs
    // for every pixel: shaders that choose among many textures cost there.
    bool softwareRasterizer = false;
};

// Behaviour flags of device creation.
inline constexpr std::uint32_t kCreateSoftwareVertexProcessing = 0x20;
inline constexpr std::uint32_t kCreateHardwareVertexProcessing = 0x40;
inline constexpr std::uint32_t kCreatePureDevice = 0x10;

struct PresentParameters {
    int backBufferWidth = 0; // 0: the window's client size
    int backBufferHeight = 0;
    int multiSampleCount = 0; // 0 or 2 to 16
    bool autoDepthStencil = true;
    Format depthFormat = Format::D16;
    bool waitVerticalRetrace = false;
};

// What tests change of the adapter before devices are made. The defaults are
// the machine's: the GL driver's limits with shader model 3.0.
struct AdapterOverrides {
    bool failCreate = false;  // making the adapter object fails
    bool failGetCaps = false; // reading its capabilities fails
    bool overrideCaps = false;
    Caps caps;
    bool overrideSampleCounts = false;
    std::set<int> sampleCounts;            // accepted multisample counts (2..16)
    std::set<Format> refusedTargetFormats; // refused as render-target textures
    // Answers false to refuse a device creation with these flags and parameters.
    std::function<bool(std::uint32_t behaviour, const PresentParameters&)> acceptDevice;
};
AdapterOverrides& TestOverrides();
void ResetTestOverrides();

// Every live device, and every device made before one of them reads "not
// reset", reports a lost device; its cooperative level reads "lost"
// pollsWhileLost times, then "not reset".
void SimulateDeviceLoss(int pollsWhileLost);

class CDevice;
class CTexture;

// Root of the device's objects: one reference at creation.
class CUnknown {
public:
    int AddRef() { return ++refs_; }
    int Release();
    int RefCount() const { return refs_; }

protected:
    CUnknown() = default;
    virtual ~CUnknown() = default;
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

private:
    int refs_ = 1;
};

// An object made by a device. The device frees the GL objects of children
// still alive when it goes; they then only answer calls with failures.
class CDeviceChild : public CUnknown {
public:
    // The device's own bookkeeping, not for callers.
    CDevice* device_;
    virtual void FreeGl() {}

protected:
    explicit CDeviceChild(CDevice* device);
    ~CDeviceChild() override;
};

// The adapter, made once and kept by its user.
class CDirect3D : public CUnknown {
public:
    static CDirect3D* Create(); // null when refused
    Result GetDeviceCaps(Caps& caps);
    Result CheckDeviceMultiSampleType(int samples);
    Result CheckRenderTargetFormat(Format format);
    // A device for the window (null: fails). Back-buffer sizes of 0 take the client size.
    Result CreateDevice(window::Handle window, std::uint32_t behaviour, const PresentParameters& params,
                        CDevice** device);

private:
    CDirect3D() = default;
};

class CSurface : public CDeviceChild {
public:
    const SurfaceDesc& Desc() const { return desc_; }
    // Only levels of system-memory and managed textures lock.
    Result LockRect(LockedRect& locked, const Rect* rect, std::uint32_t flags);
    Result UnlockRect();

    // The device's own bookkeeping, not for callers.
    CSurface(CDevice* device, const SurfaceDesc& desc);
    void FreeGl() override;
    ~CSurface() override;
    SurfaceDesc desc_;
    CTexture* texture_ = nullptr; // the level's texture (one reference) or null
    int level_ = 0;
    unsigned renderbuffer_ = 0; // standalone targets and depth surfaces
};

class CTexture : public CDeviceChild {
public:
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    Format GetFormat() const { return format_; }
    int Width(int level) const;
    int Height(int level) const;
    Result GetSurfaceLevel(int level, CSurface** surface);
    // Locks a level of a managed or system-memory texture; the rectangle must lie inside it.
    Result LockRect(int level, LockedRect& locked, const Rect* rect, std::uint32_t flags);
    Result UnlockRect(int level);

    // The device's own bookkeeping, not for callers.
    explicit CTexture(CDevice* device) : CDeviceChild(device) {}
    void FreeGl() override;
    ~CTexture() override;
    struct Level {
        int width = 0, height = 0;
        std::vector<unsigned char> bytes; // system copy of managed and system-memory textures
        bool locked = false;
        bool readOnly = false;
        Rect lockedRect; // what the lock may have written, sent at the unlock
    };
    void Upload(int level);
    Format format_ = Format::Unknown;
    Pool pool_ = Pool::Managed;
    std::uint32_t usage_ = 0;
    std::vector<Level> levels_;
    unsigned name_ = 0; // GL texture (none for system memory)
};

class CVertexBuffer : public CDeviceChild {
public:
    std::uint32_t Size() const { return size_; }
    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
    Result Unlock();

    // The device's own bookkeeping, not for callers.
    explicit CVertexBuffer(CDevice* device) : CDeviceChild(device) {}
    void FreeGl() override;
    ~CVertexBuffer() override;
    std::uint32_t size_ = 0;
    bool dynamic_ = false;
    std::vector<unsigned char> shadow_;
    bool locked_ = false, discard_ = false;
    unsigned name_ = 0;
};

class CIndexBuffer : public CDeviceChild {
public:
    std::uint32_t Size() const { return size_; }
    Format GetFormat() const { return format_; }
    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags);
    Result Unlock();

    // The device's own bookkeeping, not for callers.
    explicit CIndexBuffer(CDevice* device) : CDeviceChild(device) {}
    void FreeGl() override;
    ~CIndexBuffer() override;
    std::uint32_t size_ = 0;
    Format format_ = Format::Index16;
    std::vector<unsigned char> shadow_;
    std::uint32_t maxIndex_ = 0; // the largest index written, for the draws' range check
    bool locked_ = false;
    unsigned name_ = 0;
};

class CVertexDeclaration : public CDeviceChild {
public:
    const std::vector<VertexElement>& Elements() const { return elements_; }

    // The device's own bookkeeping, not for callers.
    CVertexDeclaration(CDevice* device, std::vector<VertexElement> elements)
        : CDeviceChild(device),
          elements_(std::move(elements))
    {}
    std::vector<VertexElement> elements_;
};

// Shaders come as "shader program" blobs of our own: the tag "TSP1", a stage
// byte (0 vertex, 1 pixel), three zero bytes, then GLSL source without
// #version. Vertex shaders read a_Position, a_Normal, a_Tangent, a_Color0,
// a_Color1, a_TexCoord0-3, a_BlendIndices, a_BlendWeight (all vec4) and the
// registers vc[256]; pixel shaders read s0-s15 and pc[32] and write o_Color.
// Both pass v_Color0, v_Color1 and v_TexCoord0-3 (vec4). gl_Position is in
// Direct3D clip space; the device converts it.
enum class ShaderStage : std::uint8_t { Vertex = 0, Pixel = 1 };
// A stage that does not compile or a program that does not link hands the
// compiler's or linker's message to the sink; the last message is kept.
using ShaderLogSink = void (*)(const char* text);
void SetShaderLogSink(ShaderLogSink sink);
std::string LastShaderLog();
std::vector<unsigned char> MakeShaderBlob(ShaderStage stage, const std::string& glsl);

class CShader : public CDeviceChild {
public:
    ShaderStage Stage() const { return stage_; }

    // The device's own bookkeeping, not for callers.
    CShader(CDevice* device, ShaderStage stage, unsigned name, std::uint64_t serial)
        : CDeviceChild(device),
          stage_(stage),
          name_(name),
          serial_(serial)
    {}
    void FreeGl() override;
    ~CShader() override;
    ShaderStage stage_;
    unsigned name_ = 0;
    std::uint64_t serial_ = 0;
    std::string source_;         // pixel shaders: the body, for the alpha-tested variant
    unsigned alphaTestName_ = 0; // that variant, compiled on first use
};

// Numbers of the calls that reached the device, for tests of callers' caches.
struct CallCounts {
    int renderState = 0, samplerState = 0, textureStageState = 0, texture = 0, streamSource = 0, fvf = 0,
        declaration = 0, indices = 0, vertexShader = 0, pixelShader = 0, vertexConstants = 0, pixelConstants = 0,
        transform = 0, draws = 0, presents = 0;
};

enum class CooperativeLevel { Ok, Lost, NotReset };

class CDevice : public CUnknown {
public:
    const Caps& GetCaps() const { return caps_; }
    CDirect3D* GetDirect3D(); // with a reference for the caller
    CooperativeLevel TestCooperativeLevel();
    const CallCounts& Calls() const { return calls_; }
    int BackBufferWidth() const;
    int BackBufferHeight() const;

    // Objects. Sizes are checked against the capabilities before anything is allocated.
    Result CreateTexture(int width, int height, int levels, std::uint32_t usage, Format format, Pool pool,
                         CTexture** texture);
    Result CreateRenderTarget(int width, int height, Format format, int samples, CSurface** surface);
    Result CreateDepthStencilSurface(int width, int height, Format format, int samples, CSurface** surface);
    Result CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                              CVertexBuffer** buffer);
    Result CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                             CIndexBuffer** buffer);
    Result CreateVertexDeclaration(const std::vector<VertexElement>& elements, CVertexDeclaration** declaration);
    Result CreateVertexShader(const void* code, std::size_t size, CShader** shader);
    Result CreatePixelShader(const void* code, std::size_t size, CShader** shader);

    // State.
    Result SetRenderState(std::uint32_t state, std::uint32_t value);
    std::uint32_t GetRenderState(std::uint32_t state) const;
    Result SetSamplerState(int sampler, std::uint32_t state, std::uint32_t value);
    std::uint32_t GetSamplerState(int sampler, std::uint32_t state) const;
    Result SetTextureStageState(int stage, std::uint32_t state, std::uint32_t value);
    Result SetTexture(int stage, CTexture* texture);
    Result SetStreamSource(int stream, CVertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride);
    Result SetIndices(CIndexBuffer* buffer);
    Result SetFVF(std::uint32_t fvf);
    Result SetVertexDeclaration(CVertexDeclaration* declaration);
    Result SetVertexShader(CShader* shader);
    Result SetPixelShader(CShader* shader);
    Result SetVertexShaderConstantF(int reg, const float* data, int count);
    Result SetPixelShaderConstantF(int reg, const float* data, int count);
    Result SetTransform(std::uint32_t kind, const float matrix[16]);
    Result SetViewport(const Viewport& viewport);
    Result GetViewport(Viewport& viewport) const;
    Result SetRenderTarget(int index, CSurface* surface); // index 0 only; resets the viewport
    Result GetRenderTarget(int index, CSurface** surface);
    Result SetDepthStencilSurface(CSurface* surface);
    Result GetDepthStencilSurface(CSurface** surface); // NotAvailable when none is set

    // Frame.
    Result BeginScene();
    Result EndScene();
    Result Clear(std::uint32_t flags, std::uint32_t color, float z);
    Result DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount);
    Result DrawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t minIndex, std::uint32_t numVertices,
                                std::uint32_t startIndex, std::uint32_t primitiveCount);
    Result StretchRect(CSurface* source, const Rect* sourceRect, CSurface* dest, const Rect* destRect, Filter filter);
    // Copies a render target into a system-memory surface of the same size and format.
    Result GetRenderTargetData(CSurface* target, CSurface* dest);
    // Shows the back buffer at 1 : 1 in the window's client area, from its corner.
    Result Present();

    // Makes the device's GL context current (for work beside the device, such as benchmarks).
    bool MakeCurrent();

    // The device's own bookkeeping, not for callers.
    struct Impl;
    Impl* impl_;

private:
    friend class CDirect3D;
    CDevice();
    ~CDevice() override;
    Caps caps_;
    CallCounts calls_;
};

} // namespace platform::gfx
