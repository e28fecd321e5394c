#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/gl_internal.h"

// The device's private state and the helpers its sources share.
namespace platform::gfx {

inline constexpr int kVertexRegisters = 256;
inline constexpr int kPixelRegisters = 32;
inline constexpr int kAttributeCount = 11;

struct Program {
    GLuint name = 0;
    GLint vc = -1, pc = -1, fixup = -1, alphaTest = -1, wvp = -1, viewport = -1, tfactor = -1;
    // The register generations the program last took (0: none yet).
    std::uint64_t vcGeneration = 0, pcGeneration = 0, uniformGeneration = ~0ull;
    // Active registers at consecutive locations from vc and pc, sent one run
    // at a time; 0 when not consecutive (the whole array is sent).
    int vcLength = 0, pcLength = 0;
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
    std::uint32_t ss[kMaxSamplers][kSamplerStateCount] = {};
    std::uint32_t tss[kMaxStages][kTextureStageStateCount] = {};
    std::array<CTexture*, kMaxSamplers> textures = {};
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
    // The generation each register was last set in.
    std::uint64_t vcStamp[kVertexRegisters] = {};
    std::uint64_t pcStamp[kPixelRegisters] = {};
    float world[16], view[16], projection[16];
    Viewport viewport;
    CSurface* target = nullptr;
    CSurface* depth = nullptr;
    bool inScene = false;
    int lostPolls = -1;

    GLuint fbo = 0, readFbo = 0, drawFbo = 0, resolveBuffer = 0, vao = 0; // drawFbo: colour-only blit target
    int resolveWidth = 0, resolveHeight = 0;
    GLuint samplers[kMaxSamplers] = {};
    bool statesDirty = true, inputDirty = true, targetDirty = true, programDirty = true;
    unsigned texturesDirty = 0xFFFF;     // one bit per unit whose GL binding is stale
    std::vector<VertexElement> elements; // the current layout, from the declaration or the FVF code
    bool transformed = false;
    bool samplerDirty[kMaxSamplers] = {};
    std::uint32_t windowDraws = 0; // the window layer's draw count when our state was last whole
    std::map<std::string, Program> programs;
    Program* current = nullptr;
    std::uint64_t nextSerial = 1;
    std::set<CDeviceChild*> children;
};

namespace detail {

// The adapter's state (adapter.cpp).
extern int g_lossPolls; // -1: no loss simulated
extern std::set<CDevice*> g_devices;
extern Caps g_machineCaps;

// Vertex layouts (vertex_declaration.cpp).
int AttributeOf(DeclUsage usage, int index); // the shader input of an element, -1 for none
int TypeSize(DeclType type);
std::vector<VertexElement> ElementsOfFvf(std::uint32_t fvf);
bool IsTransformed(const std::vector<VertexElement>& elements);

// Shaders (shader.cpp): 0 when the source does not compile (its log reported).
GLuint Compile(GLenum kind, const std::string& source);
// The compiler's or linker's message of a shader or program object.
std::string InfoLog(GLuint object, bool program);
// Keeps the message and hands it to the sink.
void ReportShaderLog(const char* what, const std::string& log);

// Surfaces (surface.cpp).
GLuint NewRenderbuffer(GLenum internal, int width, int height, int samples); // 0 when GL refuses it
GLuint TextureNameOf(const CSurface* s);                                     // 0 for a standalone surface
bool InsideOrWhole(const Rect* rect, const SurfaceDesc& desc, Rect& out);    // no rectangle: the whole surface

// Programs (program_cache.cpp).
std::string ProgramKey(const CDevice::Impl& d, bool transformed, StageSetup stages[kMaxStages]);
Program* Link(CDevice::Impl& d, bool transformed, const StageSetup stages[kMaxStages]);

// What a draw sends to GL first (pipeline.cpp).
void ColorToFloats(std::uint32_t argb, float out[4]);
void AttachColor(GLuint fbo, GLenum binding, GLuint renderbuffer, GLuint texture, int level);
void ApplyColorWrite(std::uint32_t w);
void PrepareTarget(CDevice::Impl& d);
bool Prepare(CDevice::Impl& d, const Caps& caps); // false when the program does not link

} // namespace detail

} // namespace platform::gfx
