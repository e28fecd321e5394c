#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>

#include "platform/gfx/gl_internal.h"
#include "platform/window/gl_window.h"

namespace platform::gfx {

namespace {

constexpr GLenum kMaxAnisotropyParameter = 0x84FE; // GL_TEXTURE_MAX_ANISOTROPY
constexpr GLenum kMaxAnisotropyLimit = 0x84FF;
constexpr std::uint32_t kMaxBufferBytes = 256u << 20; // one buffer; a larger request is a caller's fault
constexpr int kVertexRegisters = 256;
constexpr int kPixelRegisters = 32;
constexpr int kAttributeCount = 11;
constexpr const char* kAttributeNames[kAttributeCount] = {
    "a_Position",  "a_Normal",    "a_Tangent",   "a_Color0",       "a_Color1",     "a_TexCoord0",
    "a_TexCoord1", "a_TexCoord2", "a_TexCoord3", "a_BlendIndices", "a_BlendWeight"};

AdapterOverrides g_overrides;
int g_lossPolls = -1; // -1: no loss simulated
std::set<CDevice*> g_devices;

int AttributeOf(DeclUsage usage, int index)
{
    switch (usage) {
    case DU_POSITION:
    case DU_POSITIONT: return index == 0 ? 0 : -1;
    case DU_NORMAL: return index == 0 ? 1 : -1;
    case DU_TANGENT: return index == 0 ? 2 : -1;
    case DU_COLOR: return index < 2 ? 3 + index : -1;
    case DU_TEXCOORD: return index < 4 ? 5 + index : -1;
    case DU_BLENDINDICES: return index == 0 ? 9 : -1;
    case DU_BLENDWEIGHT: return index == 0 ? 10 : -1;
    }
    return -1;
}

int TypeSize(DeclType type)
{
    switch (type) {
    case DT_FLOAT1: return 4;
    case DT_FLOAT2: return 8;
    case DT_FLOAT3: return 12;
    case DT_FLOAT4: return 16;
    case DT_D3DCOLOR:
    case DT_UBYTE4: return 4;
    }
    return 0;
}

std::vector<VertexElement> ElementsOfFvf(std::uint32_t fvf)
{
    std::vector<VertexElement> e;
    std::uint16_t offset = 0;
    auto add = [&](DeclType type, DeclUsage usage, std::uint8_t index) {
        e.push_back({0, offset, type, usage, index});
        offset = static_cast<std::uint16_t>(offset + TypeSize(type));
    };
    if (fvf & kFvfXyzRhw)
        add(DT_FLOAT4, DU_POSITIONT, 0);
    else if (fvf & kFvfXyz)
        add(DT_FLOAT3, DU_POSITION, 0);
    if (fvf & kFvfNormal)
        add(DT_FLOAT3, DU_NORMAL, 0);
    if (fvf & kFvfDiffuse)
        add(DT_D3DCOLOR, DU_COLOR, 0);
    if (fvf & 0x080)
        add(DT_D3DCOLOR, DU_COLOR, 1);
    const int texCount = static_cast<int>((fvf >> 8) & 0xF);
    for (int i = 0; i < texCount; ++i)
        add(DT_FLOAT2, DU_TEXCOORD, static_cast<std::uint8_t>(i));
    return e;
}

GLenum BlendFactor(std::uint32_t v)
{
    switch (v) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

GLenum CompareFunc(std::uint32_t v)
{
    static constexpr GLenum kFuncs[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return v <= 8 ? kFuncs[v] : GL_ALWAYS;
}

GLenum AddressMode(std::uint32_t v)
{
    switch (v) {
    case ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

void ColorToFloats(std::uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

int LevelCountFor(int width, int height)
{
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++levels;
    }
    return levels;
}

void Multiply(const float a[16], const float b[16], float out[16])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GLuint Compile(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

namespace detail {

bool ToGl(Format format, GlFormat& gl)
{
    switch (format) {
    case Format::A8R8G8B8: gl = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false}; return true;
    case Format::X8R8G8B8: gl = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, false}; return true;
    case Format::A16B16G16R16F: gl = {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false}; return true;
    case Format::G16R16F: gl = {GL_RG16F, GL_RG, GL_HALF_FLOAT, true}; return true;
    case Format::R32F: gl = {GL_R32F, GL_RED, GL_FLOAT, true}; return true;
    case Format::D16: gl = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false}; return true;
    default: return false;
    }
}

} // namespace detail

int BytesPerPixel(Format format)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::G16R16F:
    case Format::R32F: return 4;
    case Format::A16B16G16R16F: return 8;
    case Format::D16: return 2;
    default: return 0;
    }
}

AdapterOverrides& TestOverrides() { return g_overrides; }
void ResetTestOverrides()
{
    g_overrides = AdapterOverrides{};
    g_lossPolls = -1;
}

int CUnknown::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

std::vector<unsigned char> MakeShaderBlob(ShaderStage stage, const std::string& glsl)
{
    std::vector<unsigned char> blob = {'T', 'S', 'P', '1', static_cast<unsigned char>(stage), 0, 0, 0};
    blob.insert(blob.end(), glsl.begin(), glsl.end());
    return blob;
}

// ---------------------------------------------------------------------------
// The device's private state.

struct Program {
    GLuint name = 0;
    GLint vc = -1, pc = -1, fixup = -1, alphaTest = -1, wvp = -1, viewport = -1, tfactor = -1;
    std::uint64_t vcGeneration = ~0ull, pcGeneration = ~0ull, uniformGeneration = ~0ull;
    std::uint64_t vsSerial = 0, psSerial = 0;
};

struct CDevice::Impl {
    window::Handle window = nullptr;
    bool offscreen = true;
    PresentParameters params;
    int width = 0, height = 0;
    CSurface* backBuffer = nullptr;
    CSurface* autoDepth = nullptr;

    std::uint32_t rs[kRenderStateCount] = {};
    std::uint32_t ss[kMaxStages][kSamplerStateCount] = {};
    std::uint32_t tss[kMaxStages][kTextureStageStateCount] = {};
    std::array<CTexture*, kMaxStages> textures = {};
    CVertexBuffer* stream = nullptr;
    std::uint32_t streamOffset = 0, streamStride = 0;
    CIndexBuffer* indices = nullptr;
    std::uint32_t fvf = 0;
    CVertexDeclaration* declaration = nullptr;
    CShader* vs = nullptr;
    CShader* ps = nullptr;
    float vc[kVertexRegisters][4] = {};
    float pc[kPixelRegisters][4] = {};
    std::uint64_t vcGeneration = 1, pcGeneration = 1, uniformGeneration = 1;
    float world[16], view[16], projection[16];
    Viewport viewport;
    CSurface* target = nullptr;
    CSurface* depth = nullptr;
    bool inScene = false;
    int lostPolls = -1;

    GLuint fbo = 0, readFbo = 0, drawFbo = 0, resolveBuffer = 0, vao = 0; // drawFbo: colour-only blit target
    int resolveWidth = 0, resolveHeight = 0;
    GLuint samplers[kMaxStages] = {};
    bool statesDirty = true, inputDirty = true, targetDirty = true, programDirty = true;
    unsigned texturesDirty = 0xFF;       // one bit per stage whose GL binding is stale
    std::vector<VertexElement> elements; // the current layout, from the declaration or the FVF code
    bool transformed = false;
    bool samplerDirty[kMaxStages] = {};
    std::uint32_t windowDraws = 0; // the window layer's draw count when our state was last whole
    std::map<std::string, Program> programs;
    Program* current = nullptr;
    std::uint64_t nextSerial = 1;
    std::set<CDeviceChild*> children;
};

CDevice::CDevice() : impl_(new Impl) {}

CDevice::~CDevice()
{
    Impl& d = *impl_;
    detail::MakeContextCurrent(d.window, d.offscreen);
    for (CTexture*& t : d.textures)
        if (t)
            t->Release();
    for (CUnknown* o : std::initializer_list<CUnknown*>{d.stream, d.indices, d.declaration, d.vs, d.ps, d.target,
                                                        d.depth, d.backBuffer, d.autoDepth})
        if (o)
            o->Release();
    // Objects their users still hold lose their GL objects now.
    for (CDeviceChild* child : d.children) {
        child->FreeGl();
        child->device_ = nullptr;
    }
    for (auto& [key, program] : d.programs)
        glDeleteProgram(program.name);
    d.programs.clear();
    glDeleteFramebuffers(1, &d.fbo);
    glDeleteFramebuffers(1, &d.readFbo);
    glDeleteFramebuffers(1, &d.drawFbo);
    glDeleteRenderbuffers(1, &d.resolveBuffer);
    glDeleteVertexArrays(1, &d.vao);
    glDeleteSamplers(kMaxStages, d.samplers);
    g_devices.erase(this);
    delete impl_;
}

bool CDevice::MakeCurrent() { return detail::MakeContextCurrent(impl_->window, impl_->offscreen); }

int CDevice::BackBufferWidth() const { return impl_->width; }
int CDevice::BackBufferHeight() const { return impl_->height; }

CDirect3D* CDevice::GetDirect3D()
{
    CDirect3D* d3d = CDirect3D::Create();
    return d3d;
}

CooperativeLevel CDevice::TestCooperativeLevel()
{
    if (impl_->lostPolls < 0)
        return CooperativeLevel::Ok;
    if (impl_->lostPolls > 0) {
        --impl_->lostPolls;
        return CooperativeLevel::Lost;
    }
    g_lossPolls = -1; // the display is back: devices made from now on are sound
    return CooperativeLevel::NotReset;
}

void SimulateDeviceLoss(int pollsWhileLost)
{
    g_lossPolls = std::max(0, pollsWhileLost);
    for (CDevice* device : g_devices)
        device->impl_->lostPolls = g_lossPolls;
}

// ---------------------------------------------------------------------------
// The adapter.

CDirect3D* CDirect3D::Create()
{
    if (g_overrides.failCreate)
        return nullptr;
    return new CDirect3D();
}

namespace {

bool g_machineCapsRead = false;
Caps g_machineCaps;
int g_machineMaxSamples = 0;

// The machine's limits, read once from a current context.
void ReadMachineCaps()
{
    if (g_machineCapsRead)
        return;
    g_machineCapsRead = true;
    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    g_machineCaps.maxTextureWidth = g_machineCaps.maxTextureHeight = std::min(value, 16384);
    glGetIntegerv(GL_MAX_SAMPLES, &value);
    g_machineMaxSamples = value;
    GLfloat aniso = 1.0f;
    glGetFloatv(kMaxAnisotropyLimit, &aniso);
    if (glGetError() != GL_NO_ERROR || aniso < 1.0f)
        aniso = 1.0f;
    g_machineCaps.maxAnisotropy = static_cast<int>(aniso);
    g_machineCaps.anisotropicMinify = aniso > 1.0f;
}

bool AdapterReady()
{
    // Once read, the limits are kept: switching contexts here would move a
    // window's device onto the offscreen context in the middle of its work.
    if (g_machineCapsRead)
        return true;
    if (!detail::MakeAdapterContextCurrent())
        return false;
    ReadMachineCaps();
    return true;
}

} // namespace

Result CDirect3D::GetDeviceCaps(Caps& caps)
{
    if (g_overrides.failGetCaps)
        return Result::Fail;
    if (g_overrides.overrideCaps) {
        caps = g_overrides.caps;
        return Result::Ok;
    }
    if (!AdapterReady())
        return Result::NotAvailable;
    caps = g_machineCaps;
    return Result::Ok;
}

Result CDirect3D::CheckDeviceMultiSampleType(int samples)
{
    if (samples == 0)
        return Result::Ok;
    if (g_overrides.overrideSampleCounts)
        return g_overrides.sampleCounts.count(samples) ? Result::Ok : Result::NotAvailable;
    if (!AdapterReady())
        return Result::NotAvailable;
    return samples >= 2 && samples <= g_machineMaxSamples ? Result::Ok : Result::NotAvailable;
}

Result CDirect3D::CheckRenderTargetFormat(Format format)
{
    detail::GlFormat gl;
    if (!detail::ToGl(format, gl) || format == Format::D16 || g_overrides.refusedTargetFormats.count(format))
        return Result::NotAvailable;
    return Result::Ok;
}

Result CDirect3D::CreateDevice(window::Handle window, std::uint32_t behaviour, const PresentParameters& params,
                               CDevice** out)
{
    *out = nullptr;
    if (!window)
        return Result::InvalidCall;
    if (g_overrides.acceptDevice && !g_overrides.acceptDevice(behaviour, params))
        return Result::NotAvailable;
    if (params.multiSampleCount != 0 && CheckDeviceMultiSampleType(params.multiSampleCount) != Result::Ok)
        return Result::InvalidCall;
    Caps caps;
    if (GetDeviceCaps(caps) != Result::Ok)
        return Result::NotAvailable;
    if ((behaviour & kCreateHardwareVertexProcessing) && !caps.hardwareTransformAndLight)
        return Result::InvalidCall;

    auto device = std::unique_ptr<CDevice, void (*)(CDevice*)>(new CDevice(), [](CDevice* d) { d->Release(); });
    CDevice::Impl& d = *device->impl_;
    d.window = window;
    d.params = params;
    device->caps_ = caps;
    if (!detail::MakeContextCurrent(window, d.offscreen))
        return Result::NotAvailable;
    // A window's presents wait for the vertical blank only when asked. A driver
    // without swap control presents at once either way, which is no reason to
    // refuse the device.
    if (!d.offscreen)
        window::SetSwapInterval(window, params.waitVerticalRetrace ? 1 : 0);
    g_devices.insert(device.get());
    int clientW = 0, clientH = 0, drawableH = 0;
    detail::ClientArea(window, clientW, clientH, drawableH);
    d.width = params.backBufferWidth > 0 ? params.backBufferWidth : std::max(1, clientW);
    d.height = params.backBufferHeight > 0 ? params.backBufferHeight : std::max(1, clientH);
    if (d.width > caps.maxTextureWidth || d.height > caps.maxTextureHeight)
        return Result::InvalidCall;

    glGenFramebuffers(1, &d.fbo);
    glGenFramebuffers(1, &d.readFbo);
    glGenFramebuffers(1, &d.drawFbo);
    glGenVertexArrays(1, &d.vao);
    glBindVertexArray(d.vao);
    glGenSamplers(kMaxStages, d.samplers);
    // Each unit keeps its sampler object; sampler states change the object's parameters.
    for (int s = 0; s < kMaxStages; ++s)
        glBindSampler(static_cast<GLuint>(s), d.samplers[s]);
    glFrontFace(GL_CCW);

    if (device->CreateRenderTarget(d.width, d.height, Format::X8R8G8B8, params.multiSampleCount, &d.backBuffer) !=
        Result::Ok)
        return Result::OutOfMemory;
    if (params.autoDepthStencil &&
        device->CreateDepthStencilSurface(d.width, d.height, params.depthFormat, params.multiSampleCount,
                                          &d.autoDepth) != Result::Ok)
        return Result::OutOfMemory;

    // Direct3D 9's defaults.
    std::uint32_t* rs = d.rs;
    rs[RS_ZENABLE] = params.autoDepthStencil ? 1 : 0;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    rs[RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[RS_LIGHTING] = 1;
    rs[RS_MULTISAMPLEANTIALIAS] = 1;
    rs[RS_COLORWRITEENABLE] = 0xF;
    rs[RS_BLENDOP] = 1;
    for (int s = 0; s < kMaxStages; ++s) {
        d.ss[s][SAMP_ADDRESSU] = d.ss[s][SAMP_ADDRESSV] = d.ss[s][SAMP_ADDRESSW] = ADDRESS_WRAP;
        d.ss[s][SAMP_MAGFILTER] = d.ss[s][SAMP_MINFILTER] = FILTER_POINT;
        d.ss[s][SAMP_MIPFILTER] = FILTER_NONE;
        d.ss[s][SAMP_MAXANISOTROPY] = 1;
        d.samplerDirty[s] = true;
        d.tss[s][TSS_COLOROP] = s == 0 ? TOP_MODULATE : TOP_DISABLE;
        d.tss[s][TSS_COLORARG1] = TA_TEXTURE;
        d.tss[s][TSS_COLORARG2] = TA_CURRENT;
        d.tss[s][TSS_ALPHAOP] = s == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        d.tss[s][TSS_ALPHAARG1] = TA_TEXTURE;
        d.tss[s][TSS_ALPHAARG2] = TA_CURRENT;
        d.tss[s][TSS_TEXCOORDINDEX] = static_cast<std::uint32_t>(s);
    }
    std::memcpy(d.world, kIdentity, sizeof kIdentity);
    std::memcpy(d.view, kIdentity, sizeof kIdentity);
    std::memcpy(d.projection, kIdentity, sizeof kIdentity);
    d.target = d.backBuffer;
    d.target->AddRef();
    if (d.autoDepth) {
        d.depth = d.autoDepth;
        d.depth->AddRef();
    }
    d.viewport = {0, 0, static_cast<std::uint32_t>(d.width), static_cast<std::uint32_t>(d.height), 0.0f, 1.0f};
    d.lostPolls = g_lossPolls;
    *out = device.release();
    return Result::Ok;
}

// ---------------------------------------------------------------------------
// Objects.

Result CDevice::CreateTexture(int width, int height, int levels, std::uint32_t usage, Format format, Pool pool,
                              CTexture** out)
{
    *out = nullptr;
    detail::GlFormat gl;
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight || levels < 0 ||
        !detail::ToGl(format, gl) || format == Format::D16)
        return Result::InvalidCall;
    if ((usage & kUsageRenderTarget) && pool != Pool::Default)
        return Result::InvalidCall;
    if ((usage & kUsageRenderTarget) && g_overrides.refusedTargetFormats.count(format))
        return Result::NotAvailable;
    const int chain = LevelCountFor(width, height);
    if (levels == 0 || levels > chain)
        levels = levels == 0 ? chain : -1;
    if (levels < 0)
        return Result::InvalidCall;
    if (usage & kUsageAutoGenMipmap)
        levels = chain;

    auto* texture = new CTexture(this);
    texture->format_ = format;
    texture->pool_ = pool;
    texture->usage_ = usage;
    texture->levels_.resize(static_cast<std::size_t>(levels));
    const int bpp = BytesPerPixel(format);
    int w = width, h = height;
    for (auto& level : texture->levels_) {
        level.width = w;
        level.height = h;
        if (pool != Pool::Default)
            level.bytes.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bpp, 0);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    if (pool != Pool::SystemMem) {
        glGenTextures(1, &texture->name_);
        glBindTexture(GL_TEXTURE_2D, texture->name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        if (gl.fillBlueAlphaWithOne) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            if (format == Format::R32F)
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        }
        while (glGetError() != GL_NO_ERROR) {}
        for (int i = 0; i < levels; ++i) {
            const auto& level = texture->levels_[static_cast<std::size_t>(i)];
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(gl.internal), level.width, level.height, 0, gl.format,
                         gl.type, level.bytes.empty() ? nullptr : level.bytes.data());
        }
        const bool failed = glGetError() != GL_NO_ERROR;
        glBindTexture(GL_TEXTURE_2D, 0);
        impl_->texturesDirty |= 1; // unit 0 (the active one) was taken for the upload
        if (failed) {
            texture->Release();
            return Result::OutOfMemory;
        }
    }
    *out = texture;
    return Result::Ok;
}

namespace {

GLuint NewRenderbuffer(GLenum internal, int width, int height, int samples)
{
    while (glGetError() != GL_NO_ERROR) {}
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &name);
        return 0;
    }
    return name;
}

} // namespace

Result CDevice::CreateRenderTarget(int width, int height, Format format, int samples, CSurface** out)
{
    *out = nullptr;
    detail::GlFormat gl;
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
        !detail::ToGl(format, gl) || format == Format::D16 || samples < 0 || samples == 1 || samples > 16)
        return Result::InvalidCall;
    CDirect3D* d3d = CDirect3D::Create();
    const bool sampleOk = !d3d || d3d->CheckDeviceMultiSampleType(samples) == Result::Ok;
    if (d3d)
        d3d->Release();
    if (!sampleOk)
        return Result::InvalidCall;
    const GLuint name = NewRenderbuffer(gl.internal, width, height, samples);
    if (!name)
        return Result::OutOfMemory;
    auto* surface = new CSurface(this, {format, width, height, samples});
    surface->renderbuffer_ = name;
    *out = surface;
    return Result::Ok;
}

Result CDevice::CreateDepthStencilSurface(int width, int height, Format format, int samples, CSurface** out)
{
    *out = nullptr;
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
        format != Format::D16 || samples < 0 || samples == 1 || samples > 16)
        return Result::InvalidCall;
    CDirect3D* d3d = CDirect3D::Create();
    const bool sampleOk = !d3d || d3d->CheckDeviceMultiSampleType(samples) == Result::Ok;
    if (d3d)
        d3d->Release();
    if (!sampleOk)
        return Result::InvalidCall;
    const GLuint name = NewRenderbuffer(GL_DEPTH_COMPONENT16, width, height, samples);
    if (!name)
        return Result::OutOfMemory;
    auto* surface = new CSurface(this, {format, width, height, samples});
    surface->renderbuffer_ = name;
    *out = surface;
    return Result::Ok;
}

Result CDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t, Pool, CVertexBuffer** out)
{
    *out = nullptr;
    if (length == 0 || length > kMaxBufferBytes)
        return Result::InvalidCall;
    auto* buffer = new CVertexBuffer(this);
    buffer->size_ = length;
    buffer->dynamic_ = (usage & kUsageDynamic) != 0;
    buffer->shadow_.assign(length, 0);
    glGenBuffers(1, &buffer->name_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name_);
    glBufferData(GL_ARRAY_BUFFER, length, nullptr, buffer->dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    *out = buffer;
    return Result::Ok;
}

Result CDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t, Format format, Pool, CIndexBuffer** out)
{
    *out = nullptr;
    if (length == 0 || length > kMaxBufferBytes || (format != Format::Index16 && format != Format::Index32))
        return Result::InvalidCall;
    auto* buffer = new CIndexBuffer(this);
    buffer->size_ = length;
    buffer->format_ = format;
    buffer->shadow_.assign(length, 0);
    glGenBuffers(1, &buffer->name_);
    *out = buffer;
    return Result::Ok;
}

Result CDevice::CreateVertexDeclaration(const std::vector<VertexElement>& elements, CVertexDeclaration** out)
{
    *out = nullptr;
    for (const VertexElement& e : elements)
        if (e.stream != 0 || TypeSize(e.type) == 0 || AttributeOf(e.usage, e.usageIndex) < 0)
            return Result::InvalidCall;
    *out = new CVertexDeclaration(this, elements);
    return Result::Ok;
}

namespace {

bool ParseBlob(const void* code, std::size_t size, ShaderStage stage, std::string& glsl)
{
    const auto* bytes = static_cast<const unsigned char*>(code);
    if (!code || size < 8 || std::memcmp(bytes, "TSP1", 4) != 0 || bytes[4] != static_cast<unsigned char>(stage))
        return false;
    glsl.assign(reinterpret_cast<const char*>(bytes + 8), size - 8);
    return glsl.find('\0') == std::string::npos;
}

} // namespace

Result CDevice::CreateVertexShader(const void* code, std::size_t size, CShader** out)
{
    *out = nullptr;
    std::string glsl;
    if (!ParseBlob(code, size, ShaderStage::Vertex, glsl))
        return Result::InvalidCall;
    const GLuint name = Compile(GL_VERTEX_SHADER, detail::VertexProgramSource(glsl));
    if (!name)
        return Result::InvalidCall;
    *out = new CShader(this, ShaderStage::Vertex, name, impl_->nextSerial++);
    return Result::Ok;
}

Result CDevice::CreatePixelShader(const void* code, std::size_t size, CShader** out)
{
    *out = nullptr;
    std::string glsl;
    if (!ParseBlob(code, size, ShaderStage::Pixel, glsl))
        return Result::InvalidCall;
    const GLuint name = Compile(GL_FRAGMENT_SHADER, detail::PixelProgramSource(glsl, false));
    if (!name)
        return Result::InvalidCall;
    *out = new CShader(this, ShaderStage::Pixel, name, impl_->nextSerial++);
    (*out)->source_ = std::move(glsl);
    return Result::Ok;
}

// ---------------------------------------------------------------------------
// State.

namespace {

template <class T>
void Rebind(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

} // namespace

Result CDevice::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    ++calls_.renderState;
    if (state >= kRenderStateCount)
        return Result::InvalidCall;
    impl_->rs[state] = value;
    impl_->statesDirty = true;
    if (state == RS_TEXTUREFACTOR || state == RS_ALPHATESTENABLE || state == RS_ALPHAFUNC || state == RS_ALPHAREF)
        ++impl_->uniformGeneration;
    if (state == RS_ALPHATESTENABLE || state == RS_ALPHAFUNC)
        impl_->programDirty = true; // the alpha test is a variant of the pixel stage
    return Result::Ok;
}

std::uint32_t CDevice::GetRenderState(std::uint32_t state) const
{
    return state < kRenderStateCount ? impl_->rs[state] : 0;
}

Result CDevice::SetSamplerState(int sampler, std::uint32_t state, std::uint32_t value)
{
    ++calls_.samplerState;
    if (sampler < 0 || sampler >= kMaxStages || state >= kSamplerStateCount)
        return Result::InvalidCall;
    impl_->ss[sampler][state] = value;
    impl_->samplerDirty[sampler] = true;
    return Result::Ok;
}

Result CDevice::SetTextureStageState(int stage, std::uint32_t state, std::uint32_t value)
{
    ++calls_.textureStageState;
    if (stage < 0 || stage >= kMaxStages || state >= kTextureStageStateCount)
        return Result::InvalidCall;
    impl_->tss[stage][state] = value;
    impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetTexture(int stage, CTexture* texture)
{
    ++calls_.texture;
    if (stage < 0 || stage >= kMaxStages)
        return Result::InvalidCall;
    if (texture && texture->pool_ == Pool::SystemMem)
        return Result::InvalidCall;
    Rebind(impl_->textures[static_cast<std::size_t>(stage)], texture);
    impl_->texturesDirty |= 1u << stage;
    return Result::Ok;
}

Result CDevice::SetStreamSource(int stream, CVertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride)
{
    ++calls_.streamSource;
    if (stream != 0)
        return Result::InvalidCall;
    Rebind(impl_->stream, buffer);
    impl_->streamOffset = offset;
    impl_->streamStride = stride;
    impl_->inputDirty = true;
    return Result::Ok;
}

Result CDevice::SetIndices(CIndexBuffer* buffer)
{
    ++calls_.indices;
    Rebind(impl_->indices, buffer);
    return Result::Ok;
}

Result CDevice::SetFVF(std::uint32_t fvf)
{
    ++calls_.fvf;
    impl_->fvf = fvf;
    Rebind<CVertexDeclaration>(impl_->declaration, nullptr);
    impl_->inputDirty = impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetVertexDeclaration(CVertexDeclaration* declaration)
{
    ++calls_.declaration;
    Rebind(impl_->declaration, declaration);
    impl_->fvf = 0;
    impl_->inputDirty = impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetVertexShader(CShader* shader)
{
    ++calls_.vertexShader;
    if (shader && shader->stage_ != ShaderStage::Vertex)
        return Result::InvalidCall;
    Rebind(impl_->vs, shader);
    impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetPixelShader(CShader* shader)
{
    ++calls_.pixelShader;
    if (shader && shader->stage_ != ShaderStage::Pixel)
        return Result::InvalidCall;
    Rebind(impl_->ps, shader);
    impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetVertexShaderConstantF(int reg, const float* data, int count)
{
    ++calls_.vertexConstants;
    if (reg < 0 || count < 0 || reg + count > kVertexRegisters || (!data && count))
        return Result::InvalidCall;
    std::memcpy(impl_->vc[reg], data, sizeof(float) * 4 * static_cast<std::size_t>(count));
    ++impl_->vcGeneration;
    return Result::Ok;
}

Result CDevice::SetPixelShaderConstantF(int reg, const float* data, int count)
{
    ++calls_.pixelConstants;
    if (reg < 0 || count < 0 || reg + count > kPixelRegisters || (!data && count))
        return Result::InvalidCall;
    std::memcpy(impl_->pc[reg], data, sizeof(float) * 4 * static_cast<std::size_t>(count));
    ++impl_->pcGeneration;
    return Result::Ok;
}

Result CDevice::SetTransform(std::uint32_t kind, const float matrix[16])
{
    ++calls_.transform;
    float* target = kind == TS_WORLD ? impl_->world
        : kind == TS_VIEW            ? impl_->view
        : kind == TS_PROJECTION      ? impl_->projection
                                     : nullptr;
    if (!target || !matrix)
        return Result::InvalidCall;
    std::memcpy(target, matrix, sizeof(float) * 16);
    ++impl_->uniformGeneration;
    return Result::Ok;
}

Result CDevice::SetViewport(const Viewport& viewport)
{
    const CSurface* t = impl_->target;
    const std::uint64_t right = std::uint64_t{viewport.x} + viewport.width;
    const std::uint64_t bottom = std::uint64_t{viewport.y} + viewport.height;
    if (!t || viewport.width == 0 || viewport.height == 0 || right > static_cast<std::uint64_t>(t->desc_.width) ||
        bottom > static_cast<std::uint64_t>(t->desc_.height))
        return Result::InvalidCall;
    impl_->viewport = viewport;
    ++impl_->uniformGeneration;
    impl_->statesDirty = true;
    return Result::Ok;
}

Result CDevice::GetViewport(Viewport& viewport) const
{
    viewport = impl_->viewport;
    return Result::Ok;
}

Result CDevice::SetRenderTarget(int index, CSurface* surface)
{
    if (index != 0 || !surface || surface->desc_.format == Format::D16)
        return Result::InvalidCall;
    if (surface->texture_ && !(surface->texture_->usage_ & kUsageRenderTarget))
        return Result::InvalidCall;
    Rebind(impl_->target, surface);
    impl_->viewport = {
        0,    0,   static_cast<std::uint32_t>(surface->desc_.width), static_cast<std::uint32_t>(surface->desc_.height),
        0.0f, 1.0f};
    ++impl_->uniformGeneration;
    impl_->targetDirty = impl_->statesDirty = true;
    return Result::Ok;
}

Result CDevice::GetRenderTarget(int index, CSurface** surface)
{
    *surface = nullptr;
    if (index != 0 || !impl_->target)
        return Result::NotAvailable;
    impl_->target->AddRef();
    *surface = impl_->target;
    return Result::Ok;
}

Result CDevice::SetDepthStencilSurface(CSurface* surface)
{
    if (surface && surface->desc_.format != Format::D16)
        return Result::InvalidCall;
    Rebind(impl_->depth, surface);
    impl_->targetDirty = true;
    return Result::Ok;
}

Result CDevice::GetDepthStencilSurface(CSurface** surface)
{
    *surface = nullptr;
    if (!impl_->depth)
        return Result::NotAvailable;
    impl_->depth->AddRef();
    *surface = impl_->depth;
    return Result::Ok;
}

// ---------------------------------------------------------------------------
// Drawing.

// Binds a surface as the colour attachment of a framebuffer object.
static void AttachColor(GLuint fbo, GLenum binding, GLuint renderbuffer, GLuint texture, int level)
{
    glBindFramebuffer(binding, fbo);
    if (texture) {
        glFramebufferRenderbuffer(binding, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
    } else {
        glFramebufferTexture2D(binding, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferRenderbuffer(binding, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }
}

Result CDevice::BeginScene()
{
    if (impl_->inScene)
        return Result::InvalidCall;
    impl_->inScene = true;
    return Result::Ok;
}

Result CDevice::EndScene()
{
    if (!impl_->inScene)
        return Result::InvalidCall;
    impl_->inScene = false;
    glFlush();
    return Result::Ok;
}

namespace {

GLuint TextureNameOf(const CSurface* s);

void MarkAllDirty(CDevice::Impl& d)
{
    d.statesDirty = d.inputDirty = d.programDirty = d.targetDirty = true;
    d.texturesDirty = 0xFF;
    for (bool& dirty : d.samplerDirty)
        dirty = true;
}

void PrepareTarget(CDevice::Impl& d)
{
    // The window layer drew into our context since (the menu strip, a black paint): send it all again.
    if (!d.offscreen && d.windowDraws != window::ContextDrawCount()) {
        d.windowDraws = window::ContextDrawCount();
        MarkAllDirty(d);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    if (d.targetDirty) {
        d.targetDirty = false;
        CSurface* t = d.target;
        AttachColor(d.fbo, GL_FRAMEBUFFER, t->renderbuffer_, TextureNameOf(t), t->level_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  d.depth ? d.depth->renderbuffer_ : 0);
    }
}

} // namespace

Result CDevice::Clear(std::uint32_t flags, std::uint32_t color, float z)
{
    Impl& d = *impl_;
    if (d.lostPolls >= 0)
        return Result::Ok;
    if ((flags & kClearZBuffer) && !d.depth)
        return Result::InvalidCall;
    PrepareTarget(d);
    const Viewport& v = d.viewport;
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
              static_cast<GLsizei>(v.height));
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        float c[4];
        ColorToFloats(color, c);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearZBuffer) {
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    d.statesDirty = true; // colour and depth masks
    return Result::Ok;
}

namespace {

void ApplyColorWrite(std::uint32_t w)
{
    glColorMask(w & 1 ? GL_TRUE : GL_FALSE, w & 2 ? GL_TRUE : GL_FALSE, w & 4 ? GL_TRUE : GL_FALSE,
                w & 8 ? GL_TRUE : GL_FALSE);
}

void ApplyStates(CDevice::Impl& d)
{
    const std::uint32_t* rs = d.rs;
    if (rs[RS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(BlendFactor(rs[RS_SRCBLEND]), BlendFactor(rs[RS_DESTBLEND]));
    static constexpr GLenum kOps[] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                      GL_MIN,      GL_MAX};
    glBlendEquation(rs[RS_BLENDOP] <= 5 ? kOps[rs[RS_BLENDOP]] : GL_FUNC_ADD);
    if (rs[RS_ZENABLE] && d.depth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunc(rs[RS_ZFUNC]));
    if (rs[RS_CULLMODE] == CULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        // Rows are stored top first, which turns the winding over: clockwise
        // on the screen is GL's front face.
        glEnable(GL_CULL_FACE);
        glCullFace(rs[RS_CULLMODE] == CULL_CW ? GL_FRONT : GL_BACK);
    }
    glPolygonMode(GL_FRONT_AND_BACK,
                  rs[RS_FILLMODE] == FILL_WIREFRAME   ? GL_LINE
                      : rs[RS_FILLMODE] == FILL_POINT ? GL_POINT
                                                      : GL_FILL);
    ApplyColorWrite(rs[RS_COLORWRITEENABLE]);
    if (rs[RS_MULTISAMPLEANTIALIAS])
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
    const Viewport& v = d.viewport;
    glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    glDepthRange(v.minZ, v.maxZ);
}

void ApplySampler(CDevice::Impl& d, int s, int maxAnisotropy)
{
    const std::uint32_t* ss = d.ss[s];
    const GLuint sampler = d.samplers[s];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(ss[SAMP_ADDRESSV])));
    float border[4];
    ColorToFloats(ss[SAMP_BORDERCOLOR], border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    const bool magLinear = ss[SAMP_MAGFILTER] >= FILTER_LINEAR;
    const bool minLinear = ss[SAMP_MINFILTER] >= FILTER_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    GLenum min = minLinear ? GL_LINEAR : GL_NEAREST;
    if (ss[SAMP_MIPFILTER] == FILTER_POINT)
        min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (ss[SAMP_MIPFILTER] >= FILTER_LINEAR)
        min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
    const bool anisotropic = ss[SAMP_MINFILTER] == FILTER_ANISOTROPIC || ss[SAMP_MAGFILTER] == FILTER_ANISOTROPIC;
    if (g_machineCaps.anisotropicMinify) {
        const float amount = anisotropic ? static_cast<float>(std::clamp<int>(static_cast<int>(ss[SAMP_MAXANISOTROPY]),
                                                                              1, std::max(1, maxAnisotropy)))
                                         : 1.0f;
        glSamplerParameterf(sampler, kMaxAnisotropyParameter, amount);
    }
}

GLuint TextureNameOf(const CSurface* s) { return s->texture_ ? s->texture_->name_ : 0; }

} // namespace

namespace {

bool AlphaTested(const CDevice::Impl& d) { return d.rs[RS_ALPHATESTENABLE] && d.rs[RS_ALPHAFUNC] != CMP_ALWAYS; }

std::string ProgramKey(const CDevice::Impl& d, bool transformed, detail::StageSetup stages[kMaxStages])
{
    std::string key = AlphaTested(d) ? "a|" : "";
    if (d.vs)
        key += "v" + std::to_string(d.vs->serial_);
    else
        key += transformed ? "fT" : "f";
    key += '|';
    if (d.ps) {
        key += "p" + std::to_string(d.ps->serial_);
    } else {
        key += 'f';
        for (int i = 0; i < kMaxStages; ++i) {
            const std::uint32_t* t = d.tss[i];
            stages[i] = {t[TSS_COLOROP],   t[TSS_COLORARG1], t[TSS_COLORARG2],    t[TSS_ALPHAOP],
                         t[TSS_ALPHAARG1], t[TSS_ALPHAARG2], t[TSS_TEXCOORDINDEX]};
            for (std::uint32_t v : {t[TSS_COLOROP], t[TSS_COLORARG1], t[TSS_COLORARG2], t[TSS_ALPHAOP],
                                    t[TSS_ALPHAARG1], t[TSS_ALPHAARG2], t[TSS_TEXCOORDINDEX]})
                key += std::to_string(v) + ',';
            if (t[TSS_COLOROP] == TOP_DISABLE)
                break;
        }
    }
    return key;
}

Program* Link(CDevice::Impl& d, bool transformed, const detail::StageSetup stages[kMaxStages])
{
    GLuint vs = d.vs ? d.vs->name_
                     : Compile(GL_VERTEX_SHADER, detail::VertexProgramSource(detail::FixedVertexShader(transformed)));
    const bool alphaTest = AlphaTested(d);
    GLuint ps = 0;
    if (d.ps && alphaTest && !d.ps->alphaTestName_)
        d.ps->alphaTestName_ = Compile(GL_FRAGMENT_SHADER, detail::PixelProgramSource(d.ps->source_, true));
    if (d.ps)
        ps = alphaTest ? d.ps->alphaTestName_ : d.ps->name_;
    else
        ps = Compile(GL_FRAGMENT_SHADER, detail::PixelProgramSource(detail::FixedPixelShader(stages), alphaTest));
    if (!vs || !ps) {
        if (vs && !d.vs)
            glDeleteShader(vs);
        if (ps && !d.ps)
            glDeleteShader(ps);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    for (int i = 0; i < kAttributeCount; ++i)
        glBindAttribLocation(program, static_cast<GLuint>(i), kAttributeNames[i]);
    glLinkProgram(program);
    glDetachShader(program, vs);
    glDetachShader(program, ps);
    if (!d.vs)
        glDeleteShader(vs);
    if (!d.ps)
        glDeleteShader(ps);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(program);
        return nullptr;
    }
    Program p;
    p.name = program;
    p.vc = glGetUniformLocation(program, "vc");
    p.pc = glGetUniformLocation(program, "pc");
    p.fixup = glGetUniformLocation(program, "tobin_Fixup");
    p.alphaTest = glGetUniformLocation(program, "tobin_AlphaTest");
    p.wvp = glGetUniformLocation(program, "tobin_Wvp");
    p.viewport = glGetUniformLocation(program, "tobin_Viewport");
    p.tfactor = glGetUniformLocation(program, "tobin_TFactor");
    p.vsSerial = d.vs ? d.vs->serial_ : 0;
    p.psSerial = d.ps ? d.ps->serial_ : 0;
    glUseProgram(program);
    for (int i = 0; i < kMaxStages; ++i) {
        const GLint at = glGetUniformLocation(program, ("s" + std::to_string(i)).c_str());
        if (at >= 0)
            glUniform1i(at, i);
    }
    return new Program(p);
}

bool IsTransformed(const std::vector<VertexElement>& elements)
{
    for (const VertexElement& e : elements)
        if (e.usage == DU_POSITIONT)
            return true;
    return false;
}

} // namespace

static bool Prepare(CDevice::Impl& d, const Caps& caps)
{
    PrepareTarget(d);
    if (d.inputDirty || d.programDirty) {
        d.elements = d.declaration ? d.declaration->Elements() : ElementsOfFvf(d.fvf);
        d.transformed = IsTransformed(d.elements);
    }
    const std::vector<VertexElement>& elements = d.elements;
    const bool transformed = d.transformed;
    if (d.statesDirty) {
        d.statesDirty = false;
        ApplyStates(d);
    }
    if (d.programDirty || !d.current) {
        detail::StageSetup stages[kMaxStages] = {};
        const std::string key = ProgramKey(d, transformed, stages);
        auto found = d.programs.find(key);
        if (found == d.programs.end()) {
            std::unique_ptr<Program> linked(Link(d, transformed, stages));
            if (!linked)
                return false;
            found = d.programs.emplace(key, *linked).first;
        }
        d.current = &found->second;
        d.programDirty = false;
        glUseProgram(d.current->name);
    }
    Program& p = *d.current;
    if (p.vcGeneration != d.vcGeneration && p.vc >= 0) {
        glUniform4fv(p.vc, kVertexRegisters, &d.vc[0][0]);
        p.vcGeneration = d.vcGeneration;
    }
    if (p.pcGeneration != d.pcGeneration && p.pc >= 0) {
        glUniform4fv(p.pc, kPixelRegisters, &d.pc[0][0]);
        p.pcGeneration = d.pcGeneration;
    }
    if (p.uniformGeneration != d.uniformGeneration) {
        p.uniformGeneration = d.uniformGeneration;
        const Viewport& v = d.viewport;
        glUniform4f(p.fixup, 1.0f / static_cast<float>(v.width), 1.0f / static_cast<float>(v.height), 0.0f, 0.0f);
        glUniform4f(p.alphaTest, d.rs[RS_ALPHATESTENABLE] ? static_cast<float>(d.rs[RS_ALPHAFUNC]) : 8.0f,
                    static_cast<float>(d.rs[RS_ALPHAREF] & 0xFF), 0.0f, 0.0f);
        if (p.viewport >= 0)
            glUniform4f(p.viewport, static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.width),
                        static_cast<float>(v.height));
        if (p.wvp >= 0) {
            float wv[16], wvp[16];
            Multiply(d.world, d.view, wv);
            Multiply(wv, d.projection, wvp);
            glUniformMatrix4fv(p.wvp, 1, GL_FALSE, wvp);
        }
        if (p.tfactor >= 0) {
            float c[4];
            ColorToFloats(d.rs[RS_TEXTUREFACTOR], c);
            glUniform4fv(p.tfactor, 1, c);
        }
    }
    if (d.inputDirty) {
        d.inputDirty = false;
        bool used[kAttributeCount] = {};
        if (d.stream) {
            glBindBuffer(GL_ARRAY_BUFFER, d.stream->name_);
            for (const VertexElement& e : elements) {
                const int at = AttributeOf(e.usage, e.usageIndex);
                if (at < 0)
                    continue;
                used[at] = true;
                const auto offset = static_cast<std::uintptr_t>(d.streamOffset + e.offset);
                const auto stride = static_cast<GLsizei>(d.streamStride);
                const void* pointer = reinterpret_cast<const void*>(offset);
                glEnableVertexAttribArray(static_cast<GLuint>(at));
                switch (e.type) {
                case DT_D3DCOLOR:
                    glVertexAttribPointer(static_cast<GLuint>(at), GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer);
                    break;
                case DT_UBYTE4:
                    glVertexAttribPointer(static_cast<GLuint>(at), 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer);
                    break;
                default:
                    glVertexAttribPointer(static_cast<GLuint>(at), TypeSize(e.type) / 4, GL_FLOAT, GL_FALSE, stride,
                                          pointer);
                    break;
                }
            }
        }
        for (int i = 0; i < kAttributeCount; ++i)
            if (!used[i]) {
                glDisableVertexAttribArray(static_cast<GLuint>(i));
                // A missing colour is white, as the fixed pipeline reads it.
                const float value = i == 3 ? 1.0f : 0.0f;
                glVertexAttrib4f(static_cast<GLuint>(i), value, value, value, i == 4 ? 0.0f : 1.0f);
            }
    }
    for (int s = 0; s < kMaxStages; ++s)
        if (d.samplerDirty[s]) {
            d.samplerDirty[s] = false;
            ApplySampler(d, s, caps.maxAnisotropy);
        }
    if (d.texturesDirty) {
        for (int s = 0; s < kMaxStages; ++s) {
            if (!(d.texturesDirty & (1u << s)))
                continue;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(s));
            glBindTexture(GL_TEXTURE_2D,
                          d.textures[static_cast<std::size_t>(s)] ? d.textures[static_cast<std::size_t>(s)]->name_ : 0);
        }
        glActiveTexture(GL_TEXTURE0);
        d.texturesDirty = 0;
    }
    return true;
}

namespace {

bool PrimitiveMode(PrimitiveType type, std::uint32_t count, GLenum& mode, std::uint32_t& vertices)
{
    switch (type) {
    case PT_POINTLIST:
        mode = GL_POINTS;
        vertices = count;
        return true;
    case PT_LINELIST:
        mode = GL_LINES;
        vertices = count * 2;
        return true;
    case PT_LINESTRIP:
        mode = GL_LINE_STRIP;
        vertices = count + 1;
        return true;
    case PT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        vertices = count * 3;
        return true;
    case PT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        vertices = count + 2;
        return true;
    case PT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        vertices = count + 2;
        return true;
    }
    return false;
}

} // namespace

Result CDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    ++calls_.draws;
    Impl& d = *impl_;
    GLenum mode = 0;
    std::uint32_t vertices = 0;
    if (!d.inScene || primitiveCount == 0 || primitiveCount > caps_.maxPrimitiveCount ||
        !PrimitiveMode(type, primitiveCount, mode, vertices))
        return Result::InvalidCall;
    if (d.lostPolls >= 0)
        return Result::Ok;
    // Reads stay inside the bound buffer.
    if (!d.stream || d.streamStride == 0 ||
        d.streamOffset + (std::uint64_t{startVertex} + vertices) * d.streamStride > d.stream->size_)
        return Result::InvalidCall;
    if (!Prepare(d, caps_))
        return Result::InvalidCall;
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    return Result::Ok;
}

namespace {

// Whether every vertex the indices name, moved by the base vertex, lies inside the bound buffer.
bool IndicesInside(const CIndexBuffer& indices, std::uint32_t start, std::uint32_t count, int baseVertex,
                   std::uint32_t offset, std::uint32_t stride, std::uint32_t size)
{
    const auto inside = [&](std::int64_t index) {
        const std::int64_t vertex = index + baseVertex;
        return vertex >= 0 && offset + (std::uint64_t(vertex) + 1) * stride <= size;
    };
    // The buffer's largest index answers for most draws without a scan.
    if (baseVertex >= 0 && inside(indices.maxIndex_))
        return true;
    const std::size_t step = indices.format_ == Format::Index32 ? 4 : 2;
    for (std::uint32_t i = start; i < start + count; ++i) {
        std::uint32_t index = 0;
        std::memcpy(&index, indices.shadow_.data() + i * step, step); // little-endian, as stored
        if (!inside(index))
            return false;
    }
    return true;
}

} // namespace

Result CDevice::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t, std::uint32_t numVertices,
                                     std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    ++calls_.draws;
    Impl& d = *impl_;
    GLenum mode = 0;
    std::uint32_t count = 0;
    if (!d.inScene || primitiveCount == 0 || primitiveCount > caps_.maxPrimitiveCount || numVertices == 0 ||
        !PrimitiveMode(type, primitiveCount, mode, count))
        return Result::InvalidCall;
    if (d.lostPolls >= 0)
        return Result::Ok;
    if (!d.indices || !d.stream || d.streamStride == 0)
        return Result::InvalidCall;
    const std::uint32_t indexSize = d.indices->format_ == Format::Index32 ? 4 : 2;
    if ((std::uint64_t{startIndex} + count) * indexSize > d.indices->size_)
        return Result::InvalidCall;
    if (!IndicesInside(*d.indices, startIndex, count, baseVertex, d.streamOffset, d.streamStride, d.stream->size_))
        return Result::InvalidCall;
    if (!Prepare(d, caps_))
        return Result::InvalidCall;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indices->name_);
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<std::uintptr_t>(startIndex) * indexSize),
                             baseVertex);
    return Result::Ok;
}

namespace {

bool InsideOrWhole(const Rect* rect, const SurfaceDesc& desc, Rect& out)
{
    if (!rect) {
        out = {0, 0, desc.width, desc.height};
        return true;
    }
    out = *rect;
    return out.left >= 0 && out.top >= 0 && out.left < out.right && out.top < out.bottom && out.right <= desc.width &&
        out.bottom <= desc.height;
}

} // namespace

Result CDevice::StretchRect(CSurface* source, const Rect* sourceRect, CSurface* dest, const Rect* destRect,
                            Filter filter)
{
    Impl& d = *impl_;
    Rect from, to;
    if (!source || !dest || source == dest || !InsideOrWhole(sourceRect, source->desc_, from) ||
        !InsideOrWhole(destRect, dest->desc_, to) || dest->desc_.samples != 0 ||
        (dest->texture_ && !(dest->texture_->usage_ & kUsageRenderTarget)) ||
        (source->texture_ && !(source->texture_->usage_ & kUsageRenderTarget)))
        return Result::InvalidCall;
    if (d.lostPolls >= 0)
        return Result::Ok;
    const bool sameSize = from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top;
    if (source->desc_.samples != 0 && !sameSize)
        return Result::InvalidCall;
    AttachColor(d.readFbo, GL_READ_FRAMEBUFFER, source->renderbuffer_, TextureNameOf(source), source->level_);
    AttachColor(d.drawFbo, GL_DRAW_FRAMEBUFFER, dest->renderbuffer_, TextureNameOf(dest), dest->level_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                      GL_COLOR_BUFFER_BIT, filter >= FILTER_LINEAR && !sameSize ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    d.targetDirty = d.statesDirty = true;
    return Result::Ok;
}

Result CDevice::GetRenderTargetData(CSurface* target, CSurface* dest)
{
    Impl& d = *impl_;
    if (!target || !dest || !dest->texture_ || dest->texture_->pool_ != Pool::SystemMem ||
        target->desc_.width != dest->desc_.width || target->desc_.height != dest->desc_.height ||
        target->desc_.format != dest->desc_.format || target->desc_.samples != 0 || target->desc_.format == Format::D16)
        return Result::InvalidCall;
    if (d.lostPolls >= 0)
        return Result::DeviceLost;
    detail::GlFormat gl;
    detail::ToGl(target->desc_.format, gl);
    while (glGetError() != GL_NO_ERROR) {}
    AttachColor(d.readFbo, GL_READ_FRAMEBUFFER, target->renderbuffer_, TextureNameOf(target), target->level_);
    auto& level = dest->texture_->levels_[static_cast<std::size_t>(dest->level_)];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target->desc_.width, target->desc_.height, gl.format, gl.type, level.bytes.data());
    if (target->desc_.format == Format::X8R8G8B8)
        for (std::size_t i = 3; i < level.bytes.size(); i += 4)
            level.bytes[i] = 0xFF;
    const GLenum error = glGetError();
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    return error == GL_NO_ERROR ? Result::Ok : Result::Fail;
}

Result CDevice::Present()
{
    Impl& d = *impl_;
    ++calls_.presents;
    if (d.lostPolls >= 0)
        return Result::DeviceLost;
    if (d.offscreen)
        return Result::Ok; // nothing shows a headless frame
    if (!detail::MakeContextCurrent(d.window, d.offscreen))
        return Result::Fail;
    int clientW = 0, clientH = 0, drawableH = 0;
    detail::ClientArea(d.window, clientW, clientH, drawableH);
    GLuint source = d.backBuffer->renderbuffer_;
    if (d.backBuffer->desc_.samples != 0) {
        // A multisampled buffer resolves at its own size before it is turned over.
        if (!d.resolveBuffer || d.resolveWidth != d.width || d.resolveHeight != d.height) {
            glDeleteRenderbuffers(1, &d.resolveBuffer);
            d.resolveBuffer = NewRenderbuffer(GL_RGB8, d.width, d.height, 0);
            d.resolveWidth = d.width;
            d.resolveHeight = d.height;
        }
        AttachColor(d.readFbo, GL_READ_FRAMEBUFFER, d.backBuffer->renderbuffer_, 0, 0);
        AttachColor(d.drawFbo, GL_DRAW_FRAMEBUFFER, d.resolveBuffer, 0, 0);
        glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = d.resolveBuffer;
        d.targetDirty = true;
    }
    AttachColor(d.readFbo, GL_READ_FRAMEBUFFER, source, 0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The client area is the bottom of the drawable (a menu strip may lie above); rows turn over here.
    glBlitFramebuffer(0, 0, d.width, d.height, 0, clientH, clientW, 0, GL_COLOR_BUFFER_BIT,
                      d.width == clientW && d.height == clientH ? GL_NEAREST : GL_LINEAR);
    (void)drawableH;
    detail::Swap(d.window);
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    // The draws' own mask again; a menu strip drawn at the swap is caught by the next draw.
    ApplyColorWrite(d.rs[RS_COLORWRITEENABLE]);
    return Result::Ok;
}

// ---------------------------------------------------------------------------
// Object methods.

CDeviceChild::CDeviceChild(CDevice* device) : device_(device) { device_->impl_->children.insert(this); }

CDeviceChild::~CDeviceChild()
{
    if (device_)
        device_->impl_->children.erase(this);
}

CSurface::CSurface(CDevice* device, const SurfaceDesc& desc) : CDeviceChild(device), desc_(desc) {}

CSurface::~CSurface()
{
    if (device_)
        FreeGl();
    if (texture_)
        texture_->Release();
}

void CSurface::FreeGl()
{
    glDeleteRenderbuffers(1, &renderbuffer_);
    renderbuffer_ = 0;
}

Result CSurface::LockRect(LockedRect& locked, const Rect* rect, std::uint32_t flags)
{
    if (!texture_)
        return Result::InvalidCall;
    return texture_->LockRect(level_, locked, rect, flags);
}

Result CSurface::UnlockRect()
{
    if (!texture_)
        return Result::InvalidCall;
    return texture_->UnlockRect(level_);
}

CTexture::~CTexture()
{
    if (device_)
        FreeGl();
}

void CTexture::FreeGl()
{
    glDeleteTextures(1, &name_);
    name_ = 0;
}

int CTexture::Width(int level) const
{
    return level >= 0 && level < LevelCount() ? levels_[static_cast<std::size_t>(level)].width : 0;
}

int CTexture::Height(int level) const
{
    return level >= 0 && level < LevelCount() ? levels_[static_cast<std::size_t>(level)].height : 0;
}

Result CTexture::GetSurfaceLevel(int level, CSurface** out)
{
    *out = nullptr;
    if (!device_ || level < 0 || level >= LevelCount())
        return Result::InvalidCall;
    const Level& l = levels_[static_cast<std::size_t>(level)];
    auto* surface = new CSurface(device_, {format_, l.width, l.height, 0});
    surface->texture_ = this;
    AddRef();
    surface->level_ = level;
    *out = surface;
    return Result::Ok;
}

Result CTexture::LockRect(int level, LockedRect& locked, const Rect* rect, std::uint32_t flags)
{
    locked = {};
    if (level < 0 || level >= LevelCount() || pool_ == Pool::Default)
        return Result::InvalidCall;
    if ((usage_ & kUsageAutoGenMipmap) && level != 0)
        return Result::InvalidCall;
    Level& l = levels_[static_cast<std::size_t>(level)];
    if (l.locked)
        return Result::InvalidCall;
    Rect r;
    if (!InsideOrWhole(rect, {format_, l.width, l.height, 0}, r))
        return Result::InvalidCall;
    const int bpp = BytesPerPixel(format_);
    locked.pitch = l.width * bpp;
    locked.bits = l.bytes.data() + static_cast<std::size_t>(r.top) * static_cast<std::size_t>(locked.pitch) +
        static_cast<std::size_t>(r.left) * static_cast<std::size_t>(bpp);
    l.locked = true;
    l.readOnly = (flags & kLockReadOnly) != 0;
    return Result::Ok;
}

Result CTexture::UnlockRect(int level)
{
    if (level < 0 || level >= LevelCount() || !levels_[static_cast<std::size_t>(level)].locked)
        return Result::InvalidCall;
    Level& l = levels_[static_cast<std::size_t>(level)];
    l.locked = false;
    if (!l.readOnly && name_ && device_)
        Upload(level);
    return Result::Ok;
}

void CTexture::Upload(int level)
{
    detail::GlFormat gl;
    detail::ToGl(format_, gl);
    const Level& l = levels_[static_cast<std::size_t>(level)];
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, l.width, l.height, gl.format, gl.type, l.bytes.data());
    if ((usage_ & kUsageAutoGenMipmap) && level == 0)
        glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    device_->impl_->texturesDirty |= 1; // unit 0 (the active one) was taken for the upload
}

CVertexBuffer::~CVertexBuffer()
{
    if (device_)
        FreeGl();
}

void CVertexBuffer::FreeGl()
{
    glDeleteBuffers(1, &name_);
    name_ = 0;
}

Result CVertexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
{
    *data = nullptr;
    if (size == 0 && offset == 0)
        size = size_;
    if (!device_ || locked_ || std::uint64_t{offset} + size > size_ || size == 0)
        return Result::InvalidCall;
    locked_ = true;
    discard_ = (flags & kLockDiscard) != 0;
    *data = shadow_.data() + offset;
    return Result::Ok;
}

Result CVertexBuffer::Unlock()
{
    if (!locked_ || !device_)
        return Result::InvalidCall;
    locked_ = false;
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferData(GL_ARRAY_BUFFER, size_, shadow_.data(), dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    device_->impl_->inputDirty = true;
    return Result::Ok;
}

CIndexBuffer::~CIndexBuffer()
{
    if (device_)
        FreeGl();
}

void CIndexBuffer::FreeGl()
{
    glDeleteBuffers(1, &name_);
    name_ = 0;
}

Result CIndexBuffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t)
{
    *data = nullptr;
    if (size == 0 && offset == 0)
        size = size_;
    if (!device_ || locked_ || std::uint64_t{offset} + size > size_ || size == 0)
        return Result::InvalidCall;
    locked_ = true;
    *data = shadow_.data() + offset;
    return Result::Ok;
}

Result CIndexBuffer::Unlock()
{
    if (!locked_ || !device_)
        return Result::InvalidCall;
    locked_ = false;
    maxIndex_ = 0;
    const std::size_t step = format_ == Format::Index32 ? 4 : 2;
    for (std::size_t i = 0; i + step <= shadow_.size(); i += step) {
        std::uint32_t index = 0;
        std::memcpy(&index, shadow_.data() + i, step); // little-endian, as the indices are stored
        maxIndex_ = std::max(maxIndex_, index);
    }
    // The element binding belongs to the vertex array, which the device keeps bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, size_, shadow_.data(), GL_STATIC_DRAW);
    return Result::Ok;
}

CShader::~CShader()
{
    if (device_)
        FreeGl();
}

void CShader::FreeGl()
{
    // Programs made with this shader go with it.
    auto& programs = device_->impl_->programs;
    for (auto it = programs.begin(); it != programs.end();) {
        const bool uses =
            stage_ == ShaderStage::Vertex ? it->second.vsSerial == serial_ : it->second.psSerial == serial_;
        if (uses) {
            if (device_->impl_->current == &it->second)
                device_->impl_->current = nullptr;
            glDeleteProgram(it->second.name);
            it = programs.erase(it);
        } else {
            ++it;
        }
    }
    glDeleteShader(name_);
    glDeleteShader(alphaTestName_);
    name_ = alphaTestName_ = 0;
}

} // namespace platform::gfx
