#pragma once
// What the scene frame benchmarks share: a 1024 x 768 engine on a headless
// window, the GL entry points of their bare loops, a scene of the 3D engine
// on that engine over an archive and a shader archive made by the project's
// writers, and the textures both sides draw with.
#include <cmath>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <GL/glcorearb.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/scene/seal_model.h"
#include "platform/fs/native_path.h"
#include "platform/gfx/gfx.h"
#include "platform/window/window.h"
#include "render/graph.h"
#include "render/picture/decode_cg.h"
#include "render/graphics/graph_engine.h"
#include "render/surface_factory.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/seal_engine_rig.h"
#include "tests/support/test_support.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/qarpack/qar_writer.h"
#include "tools/slkpack/slk_writer.h"

namespace sceneframe {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kTextureSide = 128;
// Model files store positions in units the reader scales by this.
constexpr float kFileScale = 0.0254f;

// The GL entry points the bare loops need, from the context's loader.
struct Gl {
#define SCENE_FRAME_GL(X)                                                                                              \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                                 \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                                 \
    X(PFNGLBUFFERDATAPROC, BufferData)                                                                                 \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                                       \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                                       \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                               \
    X(PFNGLCREATESHADERPROC, CreateShader)                                                                             \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                             \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                           \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                               \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                                     \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                           \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                                                             \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                                 \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                               \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                             \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                                 \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                                 \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                                                 \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                                     \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                                   \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                                                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                               \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                                 \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                           \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                                       \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                                       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                                     \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                                                     \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                                                               \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                                                       \
    X(PFNGLVIEWPORTPROC, Viewport)                                                                                     \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                                                                 \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                                                                                 \
    X(PFNGLCLEARPROC, Clear)                                                                                           \
    X(PFNGLENABLEPROC, Enable)                                                                                         \
    X(PFNGLDISABLEPROC, Disable)                                                                                       \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                                                                                   \
    X(PFNGLDEPTHMASKPROC, DepthMask)                                                                                   \
    X(PFNGLCOLORMASKPROC, ColorMask)                                                                                   \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                                                                                   \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                                                                             \
    X(PFNGLFINISHPROC, Finish)                                                                                         \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                           \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                                                               \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                                                         \
    X(PFNGLREADPIXELSPROC, ReadPixels)
#define SCENE_FRAME_SLOT(type, name) type name = nullptr;
    SCENE_FRAME_GL(SCENE_FRAME_SLOT)
#undef SCENE_FRAME_SLOT

    bool Load()
    {
        void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!egl)
            return false;
        using GetProc = void* (*)(const char*);
        auto get = reinterpret_cast<GetProc>(dlsym(egl, "eglGetProcAddress"));
        if (!get)
            return false;
        bool ok = true;
#define SCENE_FRAME_LOAD(type, name)                                                                                   \
    name = reinterpret_cast<type>(get("gl" #name));                                                                    \
    ok = ok && name;
        SCENE_FRAME_GL(SCENE_FRAME_LOAD)
#undef SCENE_FRAME_LOAD
        return ok;
    }

    // A linked program of the two sources with the attributes at the given
    // places; 0 (and the log on standard error) when either fails.
    GLuint Program(const std::string& vs, const std::string& fs, const std::vector<std::string>& attributes)
    {
        GLuint stages[2] = {CreateShader(GL_VERTEX_SHADER), CreateShader(GL_FRAGMENT_SHADER)};
        const std::string* sources[2] = {&vs, &fs};
        for (int i = 0; i < 2; ++i) {
            const char* text = sources[i]->c_str();
            ShaderSource(stages[i], 1, &text, nullptr);
            CompileShader(stages[i]);
            GLint done = 0;
            GetShaderiv(stages[i], GL_COMPILE_STATUS, &done);
            if (!done) {
                char log[2048] = {};
                GetShaderInfoLog(stages[i], sizeof log, nullptr, log);
                std::fprintf(stderr, "bare program: %s\n", log);
                return 0;
            }
        }
        GLuint program = CreateProgram();
        AttachShader(program, stages[0]);
        AttachShader(program, stages[1]);
        for (std::size_t i = 0; i < attributes.size(); ++i)
            BindAttribLocation(program, GLuint(i), attributes[i].c_str());
        LinkProgram(program);
        GLint linked = 0;
        GetProgramiv(program, GL_LINK_STATUS, &linked);
        return linked ? program : 0;
    }

    // The share of the bound target's pixels that are not the clear colour
    // (0.125, 0.19, 0.25): how much of the frame a side drew on.
    double Covered()
    {
        std::vector<unsigned char> rgba(std::size_t(kWidth * kHeight * 4));
        ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::size_t drawn = 0;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            drawn += (rgba[i] < 28 || rgba[i] > 36) || (rgba[i + 1] < 44 || rgba[i + 1] > 52) ||
                (rgba[i + 2] < 60 || rgba[i + 2] > 68);
        return double(drawn) / double(kWidth * kHeight);
    }

    // A colour and depth target of the frame's size, bound.
    GLuint Target()
    {
        GLuint buffers[2] = {};
        GenRenderbuffers(2, buffers);
        BindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        BindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        GLuint fbo = 0;
        GenFramebuffers(1, &fbo);
        BindFramebuffer(GL_FRAMEBUFFER, fbo);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        return fbo;
    }
};

// A picture of the textures' side: a checker of two colours the seed picks.
inline std::vector<unsigned char> TexturePixels(int seed)
{
    std::vector<unsigned char> bgra(std::size_t(kTextureSide * kTextureSide * 4));
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x) {
            unsigned char* p = &bgra[std::size_t((y * kTextureSide + x) * 4)];
            const bool odd = ((x / 16) + (y / 16)) % 2 != 0;
            p[0] = std::uint8_t(odd ? 40 + seed * 6 : 200 - seed * 3);
            p[1] = std::uint8_t(odd ? 120 : 60 + seed * 5);
            p[2] = std::uint8_t(odd ? 255 - seed * 7 : 90);
            p[3] = 255;
        }
    return bgra;
}

inline std::vector<unsigned char> TexturePng(int seed)
{
    surfacefactory::CSurface* s = surfacefactory::CSurface::Create(kTextureSide, kTextureSide, true, true);
    const std::vector<unsigned char> bgra = TexturePixels(seed);
    for (int y = 0; y < kTextureSide; ++y)
        for (int x = 0; x < kTextureSide; ++x)
            for (int c = 0; c < 4; ++c)
                s->GetPixelAddress(x, y)[c] = bgra[std::size_t((y * kTextureSide + x) * 4 + c)];
    std::vector<unsigned char> png = cgconv::EncodePNG(*s);
    s->Release();
    return png;
}

// A GLSL source with its includes, as the archive writer reads it; empty
// when it cannot be read.
inline std::string ReadShader(const std::string& path)
{
    std::string text, error;
    return slkpack::ReadShaderSource(path, text, error) ? text : std::string();
}

// One engine on a headless window for the whole run.
struct World {
    platform::window::Handle window = nullptr;
    graphengine::CGraphEngine* engine = nullptr;
    Gl gl{};
    bool ready = false;

    World()
    {
        kSurfaceFactoryComponent.create(ComponentContext{});
        kGraphComponent.create(ComponentContext{});
        platform::window::CreateParams p;
        p.clientWidth = kWidth;
        p.clientHeight = kHeight;
        p.procedure = platform::window::DefaultProcedure;
        window = platform::window::Create(p);
        engine = new graphengine::CGraphEngine(kWidth, kHeight);
        engine->SetWindow(window);
        // A shader the device cannot build says why.
        platform::gfx::SetShaderLogSink([](const char* log) { std::fprintf(stderr, "%s\n", log); });
        ready = engine->CreateDevice() && gl.Load();
    }
};

inline World& TheWorld()
{
    static World world;
    return world;
}

// One call of the SealEngine library, as a script makes it.
inline std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args)
{
    args.push_back(0);
    std::intptr_t result = 0;
    return sealengine::CallSealEngineFunction(number, args.data(), &result) ? result : 0;
}

// A scene on the world's engine (or the one given): the archive's files
// under Data\3DData.red, the engine's material shaders under
// Data\Shader.slk, loads at once.
class Scene {
public:
    explicit Scene(qarpack::CArchiveWriter& writer, IGraphEngine* engine = nullptr)
    {
        std::vector<unsigned char> image;
        std::string error;
        ok_ = writer.Build(image, error);
        const std::string glsl = TOBIN_SOURCE_DIR "/engine3d/render3d/glsl/";
        tmp_.Write("base/Data/3DData.red", image);
        tmp_.Write("base/Data/Shader.slk",
                   slkpack::WriteArchive(slkpack::MaterialShaderEntries(ReadShader(glsl + "material_vs.glsl"),
                                                                        ReadShader(glsl + "material_ps.glsl"))));
        rig_.rig.mainSystem.folder = platform::fs::FromNativePath(tmp_.Join("base"));
        // The shader archive is found from the current folder, as a game's is.
        std::filesystem::current_path(tmp_.Join("base"));
        rig_.rig.mainSystem.graphEngine = engine ? engine : TheWorld().engine;
        rig_.rig.surfaceFactory = factory_.Get();
        rig_.rig.decoder = decoder_.Get();
        rig_.rig.graph = GetGraphComponent();
        plugin_ = rig_.App().AddPlugin();
        // Thread loading off; draw mode 3, the shaders of the highest level.
        ok_ = ok_ && plugin_ >= 0 && Call(306, {plugin_, 0}) && Call(226, {plugin_, 3});
        if (ok_) {
            model_ = &rig_.Scene(plugin_);
            model_->viewport = {0, 0, kWidth, kHeight};
            model_->projection.Set(kWidth, kHeight, 1.0f, 2000.0f, 60.0f);
        }
    }
    ~Scene()
    {
        if (model_)
            model_->instances.ReleaseAll();
        std::filesystem::current_path(home_);
    }
    bool Ok() const { return ok_; }
    int Plugin() const { return plugin_; }
    sealengine::CSealModel& Model() { return *model_; }
    IDrawD3DPlugin& Drawer() { return *rig_.rig.Find(plugin_); }
    // Moves the scene's clock on by a frame's time.
    void Advance(unsigned milliseconds) { rig_.rig.mainSystem.time += milliseconds; }
    // The component's per-frame update: every scene's objects advanced.
    void Update() { rig_.App().Update(); }
    // One object of the archive's model folder, of kind 1 (static) or 2
    // (with motions); its number or -1.
    int Load(const std::string& folder, int kind)
    {
        const int i = int(Call(8, {plugin_})); // NewInstance
        testsupport::FakeString word(folder);
        if (i < 0 || !Call(14, {plugin_, i, kind}) || !Call(10, {plugin_, i, word.Word()}))
            return -1;
        return i;
    }

private:
    std::filesystem::path home_ = std::filesystem::current_path();
    testsupport::TempFolder tmp_;
    RefPtr<ISurfaceFactory> factory_ = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    RefPtr<IDecodeCG> decoder_ = RefPtr<IDecodeCG>::Adopt(new decodecg::CDecodeCG);
    testsupport::SealEngineTargetRig rig_;
    sealengine::CSealModel* model_ = nullptr;
    int plugin_ = -1;
    bool ok_ = false;
};

// The engine's frame: the scene built and drawn between the scene's begin
// and end, presented, and waited for.
inline bool EngineFrame(Scene& scene, int frameTime, double* covered = nullptr)
{
    graphengine::CGraphEngine* e = TheWorld().engine;
    scene.Advance(unsigned(frameTime));
    scene.Update();
    bool ok = e->BeginScene() && e->ClearTargetAndDepth(0xFF203040, 1.0f);
    ok = scene.Drawer().Build() && scene.Drawer().Draw() && ok;
    e->EndScene();
    if (covered)
        *covered = TheWorld().gl.Covered();
    e->Present();
    TheWorld().gl.Finish();
    return ok;
}

inline void Report(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The engine's side of a frame benchmark: a scene of state.range(0) models
// (SceneT built from that count), drawn frame after frame.
template <class SceneT>
void SceneViewFrames(benchmark::State& state, int frameTime)
{
    if (!TheWorld().ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    SceneT scene(int(state.range(0)));
    double covered = 0;
    if (!scene.Ok() || !EngineFrame(scene.Get(), frameTime, &covered)) {
        state.SkipWithError("the scene cannot be set up or drawn");
        return;
    }
    for (auto _ : state)
        EngineFrame(scene.Get(), frameTime);
    Report(state);
    state.counters["covered"] = covered;
}

// The bare loops' column-major perspective (60 degrees, 1 to 2000) times a
// camera at (0, height, -distance) looking down +z, pitched down by pitch
// degrees (GL looks down -z, so z is mirrored).
inline void BareViewProjection(float out[16], float height, float distance, float pitch)
{
    const float pi = 3.14159265f, a = float(kWidth) / float(kHeight);
    const float f = 1.0f / std::tan(0.5f * 60.0f * pi / 180.0f) * a, nearZ = 1.0f, farZ = 2000.0f;
    const float proj[16] = {
        f / a, 0, 0, 0, 0, f, 0, 0, 0, 0, (farZ + nearZ) / (nearZ - farZ), -1, 0, 0, 2 * farZ * nearZ / (nearZ - farZ),
        0};
    const float c = std::cos(pitch * pi / 180.0f), s = std::sin(pitch * pi / 180.0f);
    const float view[16] = {
        1, 0, 0, 0, 0, c, s, 0, 0, -s, -c, 0, 0, -(height * c - distance * s), -(height * s + distance * c), 1};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += proj[k * 4 + row] * view[col * 4 + k];
            out[col * 4 + row] = sum;
        }
}

// The model counts a frame benchmark runs at, in milliseconds of real time;
// the first frames compile the shader variants and are not measured.
inline void ModelCounts(benchmark::internal::Benchmark* b, std::initializer_list<int> counts)
{
    b->ArgName("models");
    for (int count : counts)
        b->Arg(count);
    b->UseRealTime()->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
}

} // namespace sceneframe
