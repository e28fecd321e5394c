// Textured quads per frame at 1024 x 768: through the graphics engine (sprite
// shaders, state cache, the device's GL) and through a bare GL loop on the same
// context (one program, one buffer, a texture bind and a draw per quad). Both
// fill a dynamic vertex buffer each frame, blend by the texture's alpha, switch
// between 16 textures and wait for the frame to finish. Shapes: 500, 2,000 and
// 8,000 quads; 8 × 8 quads (call-bound) and 64 × 64 quads (fill-bound).
// The bare loop changes GL bindings behind the device, so it is registered (and
// runs) after the engine's cases.
// Headless (the offscreen context), one process per shape, with glibc's heap
// trimming off (Mesa's per-draw allocations otherwise fault fresh pages in
// and swamp both sides at random):
//   MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 TOBIN_HEADLESS=1
//   taskset -c N graphics_bench --benchmark_filter='^Engine/quads:2000/size:8/'
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <GL/glcorearb.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_surface.h"
#include "platform/window/window.h"
#include "render/graphics/graph_engine.h"

namespace {

// Builds one window, engine and table of GL functions on first use, keeps them for all the cases,
// and times two ways of drawing the same vertices. FillQuads computes the positions once per case,
// before timing starts, so an iteration pays for the upload, the state calls, the draws and the
// wait for the GPU. Engine draws through CGraphEngine and its textures; BareGl makes the device's
// context current and draws into a framebuffer of its own, with textures uploaded from the same
// surfaces. Both skip with an error if the shared setup did not finish.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Quad i takes texture i % 16, so two quads in a row never share a texture and each draw follows a
// real change of binding.
constexpr int kTextures = 16;

// The GL entry points the bare loop needs, from the context's loader.
struct Gl {
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGENTEXTURESPROC GenTextures;
    PFNGLBINDTEXTUREPROC BindTexture;
    PFNGLTEXIMAGE2DPROC TexImage2D;
    PFNGLTEXPARAMETERIPROC TexParameteri;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer;
    PFNGLVIEWPORTPROC Viewport;
    PFNGLCLEARCOLORPROC ClearColor;
    PFNGLCLEARPROC Clear;
    PFNGLENABLEPROC Enable;
    PFNGLDISABLEPROC Disable;
    PFNGLBLENDFUNCPROC BlendFunc;
    PFNGLDRAWARRAYSPROC DrawArrays;
    PFNGLFINISHPROC Finish;
    PFNGLACTIVETEXTUREPROC ActiveTexture;
    PFNGLBINDSAMPLERPROC BindSampler;

    // Resolves each entry point through eglGetProcAddress and returns false if the library, that
    // function or a single name is not found. The library handle stays open, since the stored
    // pointers are used long after this returns.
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
        // Casts the untyped pointer to the slot's own function type. The lookup runs before ok is
        // updated, so one null result makes the final answer false but the remaining slots are
        // still filled.
        auto load = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(get(name));
            ok = ok && slot;
        };
        load(GenBuffers, "glGenBuffers");
        load(BindBuffer, "glBindBuffer");
        load(BufferData, "glBufferData");
        load(GenVertexArrays, "glGenVertexArrays");
        load(BindVertexArray, "glBindVertexArray");
        load(EnableVertexAttribArray, "glEnableVertexAttribArray");
        load(VertexAttribPointer, "glVertexAttribPointer");
        load(CreateShader, "glCreateShader");
        load(ShaderSource, "glShaderSource");
        load(CompileShader, "glCompileShader");
        load(CreateProgram, "glCreateProgram");
        load(AttachShader, "glAttachShader");
        load(BindAttribLocation, "glBindAttribLocation");
        load(LinkProgram, "glLinkProgram");
        load(UseProgram, "glUseProgram");
        load(GenTextures, "glGenTextures");
        load(BindTexture, "glBindTexture");
        load(TexImage2D, "glTexImage2D");
        load(TexParameteri, "glTexParameteri");
        load(GenFramebuffers, "glGenFramebuffers");
        load(BindFramebuffer, "glBindFramebuffer");
        load(GenRenderbuffers, "glGenRenderbuffers");
        load(BindRenderbuffer, "glBindRenderbuffer");
        load(RenderbufferStorage, "glRenderbufferStorage");
        load(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
        load(Viewport, "glViewport");
        load(ClearColor, "glClearColor");
        load(Clear, "glClear");
        load(Enable, "glEnable");
        load(Disable, "glDisable");
        load(BlendFunc, "glBlendFunc");
        load(DrawArrays, "glDrawArrays");
        load(Finish, "glFinish");
        load(ActiveTexture, "glActiveTexture");
        load(BindSampler, "glBindSampler");
        return ok;
    }
};

// Five packed floats, 20 bytes: the position at byte 0 and the texture coordinates at byte 12.
// Both benchmarks copy this layout raw into their buffers, so a new or moved field also means
// changing the attribute setup in each.
struct Vertex {
    float x, y, z, u, v;
};

// Quads spread over the view, each of the given size, in clip space with the half-pixel offset.
void FillQuads(Vertex* out, int quads, int size)
{
    // Pixel 0 maps to -1 - 1/1024, half a pixel left of the clip edge, and pixel 8 to 7.5 / 1024 *
    // 2 - 1, about -0.9854. The bare loop's vertex shader adds the half pixel back.
    auto cx = [](float px) { return (px - 0.5f) / kWidth * 2.0f - 1.0f; };
    auto cy = [](float py) { return 1.0f - (py - 0.5f) / kHeight * 2.0f; };
    for (int i = 0; i < quads; ++i) {
        // The remainder keeps the whole quad inside the view. At size 64 the modulus is 960, so
        // quad 10 starts at 970 % 960 = 10, and the largest start, 959, ends at 1023. The size
        // must stay below kHeight, or the modulus for y reaches zero.
        const float x = static_cast<float>((i * 97) % (kWidth - size));
        const float y = static_cast<float>((i * 61) % (kHeight - size));
        const float x0 = cx(x), x1 = cx(x + size), y0 = cy(y), y1 = cy(y + size);
        // Two triangles that share the diagonal from top right to bottom left. Its two corners are
        // written twice because the draws use no index buffer.
        const Vertex v[6] = {{x0, y0, 0, 0, 0}, {x1, y0, 0, 1, 0}, {x0, y1, 0, 0, 1},
                             {x0, y1, 0, 0, 1}, {x1, y0, 0, 1, 0}, {x1, y1, 0, 1, 1}};
        // Quad i fills vertices 6 * i to 6 * i + 5, so the caller must provide room for 6 * quads;
        // the draw loops use the same offset.
        std::memcpy(out + 6 * i, v, sizeof v);
    }
}

// One engine on a headless window for the whole run, with its textures.
struct World {
    platform::window::Handle window = nullptr;
    graphengine::CGraphEngine* engine = nullptr;
    std::vector<ITexture*> textures;
    // Kept after the engine's textures are made because BareGl uploads its own copies from these
    // pixels.
    std::vector<benchbits::Surface*> surfaces;
    Gl gl{};
    // Turns true only at the end of the constructor, so an early return leaves it false and both
    // benchmarks skip.
    bool ready = false;

    // The order matters: the engine gets its window before the device is created, and the GL
    // functions are loaded only once the device exists.
    World()
    {
        platform::window::CreateParams p;
        p.clientWidth = kWidth;
        p.clientHeight = kHeight;
        p.procedure = platform::window::DefaultProcedure;
        window = platform::window::Create(p);
        engine = new graphengine::CGraphEngine(kWidth, kHeight);
        engine->SetWindow(window);
        if (!engine->CreateDevice() || !gl.Load())
            return;
        for (int i = 0; i < kTextures; ++i) {
            auto* s = new benchbits::Surface(64, 64, true);
            s->Pattern(static_cast<unsigned>(i));
            surfaces.push_back(s);
            ITexture* t = engine->CreateTexture();
            t->CreateFromSurface(s->Get(), false);
            textures.push_back(t);
        }
        ready = true;
    }
};

World& TheWorld()
{
    // Built by whichever benchmark asks first and then shared. World has no destructor, so the
    // window, engine and textures live until the process ends.
    static World world;
    return world;
}

// kIsRate divides the iteration count by the measured time, so 200 frames in 4 seconds report as
// 50 frames/s.
void Report(benchmark::State& state)
{
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Engine(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    const int quads = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    graphengine::CGraphEngine* e = w.engine;
    IVertexBuffer* vb = e->CreateVertexBuffer();
    const std::int32_t kinds[] = {1, 6};
    vb->Create(quads * 6, kinds, 2, true);
    std::vector<Vertex> vertices(static_cast<std::size_t>(quads) * 6);
    FillQuads(vertices.data(), quads, size);
    for (auto _ : state) {
        e->BeginScene();
        e->ClearTarget(0xFF000000);
        e->ResetStates();
        // The whole vertex array is uploaded again each frame: 2,000 quads are 12,000 vertices, or
        // 240,000 bytes.
        std::memcpy(vb->Lock(), vertices.data(), vertices.size() * sizeof(Vertex));
        vb->Unlock();
        vb->SetStream();
        e->SetTextureFilter(0, 1, false);
        for (int i = 0; i < quads; ++i) {
            w.textures[static_cast<std::size_t>(i % kTextures)]->SetToStage(0);
            e->SetSpriteShader(false, 0, true, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, kWidth, kHeight);
            // Starts at the quad's first vertex and draws two triangles, the six vertices that
            // FillQuads wrote for it.
            vb->DrawTriangles(6 * i, 2);
        }
        e->EndScene();
        e->Present();
        // Blocks until the GL has completed the frame, so the iteration includes the drawing
        // itself and not just the queuing of commands.
        w.gl.Finish();
    }
    vb->Release();
    e->CollectGarbage();
    Report(state);
}

void BareGl(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    const int quads = static_cast<int>(state.range(0)), size = static_cast<int>(state.range(1));
    Gl& gl = w.gl;
    // The GL calls below act on the current context, and the static names created here belong to
    // the device's context.
    w.engine->Device()->MakeCurrent();
    // Created by the first case and reused by later shapes; a nonzero program marks the setup as
    // done.
    static GLuint program = 0, vao = 0, vbo = 0, fbo = 0, textures[kTextures];
    if (!program) {
        // Adding 1/1024 and 1/768 undoes the half-pixel offset of FillQuads, as clip space is 2
        // units wide. Pixel row 0 has y = 1 + 1/768, which becomes -1 after the flip, the
        // framebuffer's first row. The constants repeat kWidth and kHeight and must change with
        // them.
        const char* vs =
            "#version 330 core\nin vec3 p; in vec2 t; out vec2 uv;\n"
            "void main() { uv = t; gl_Position = vec4(p.x + 1.0 / 1024.0, -p.y + 1.0 / 768.0, p.z, 1.0); }\n";
        const char* fs = "#version 330 core\nuniform sampler2D s; in vec2 uv; out vec4 o;\n"
                         "void main() { o = texture(s, uv); }\n";
        GLuint v = gl.CreateShader(GL_VERTEX_SHADER), f = gl.CreateShader(GL_FRAGMENT_SHADER);
        gl.ShaderSource(v, 1, &vs, nullptr);
        gl.ShaderSource(f, 1, &fs, nullptr);
        gl.CompileShader(v);
        gl.CompileShader(f);
        program = gl.CreateProgram();
        gl.AttachShader(program, v);
        gl.AttachShader(program, f);
        // Attribute locations take effect at link time, so they are set before LinkProgram. 0 and
        // 1 must match the VertexAttribPointer calls in the loop.
        gl.BindAttribLocation(program, 0, "p");
        gl.BindAttribLocation(program, 1, "t");
        gl.LinkProgram(program);
        gl.GenVertexArrays(1, &vao);
        gl.GenBuffers(1, &vbo);
        gl.GenTextures(kTextures, textures);
        for (int i = 0; i < kTextures; ++i) {
            gl.BindTexture(GL_TEXTURE_2D, textures[i]);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, w.surfaces[i]->Bytes());
            // The default minifying filter reads mipmaps, and with only level 0 uploaded the
            // texture would be incomplete and not sample properly.
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        GLuint color = 0;
        gl.GenRenderbuffers(1, &color);
        gl.BindRenderbuffer(GL_RENDERBUFFER, color);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, kWidth, kHeight);
        gl.GenFramebuffers(1, &fbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    }
    std::vector<Vertex> vertices(static_cast<std::size_t>(quads) * 6);
    FillQuads(vertices.data(), quads, size);
    for (auto _ : state) {
        // The engine has used this context with its own settings, so each frame sets the state it
        // depends on again.
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.UseProgram(program);
        gl.BindVertexArray(vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
        // Replaces the buffer's whole store, so one buffer serves each shape, from 60,000 bytes at
        // 500 quads to 960,000 at 8,000.
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                      GL_STREAM_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.EnableVertexAttribArray(1);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
        gl.ActiveTexture(GL_TEXTURE0);
        // A sampler object left on unit 0 would override the filters set on the textures.
        gl.BindSampler(0, 0);
        for (int i = 0; i < quads; ++i) {
            gl.BindTexture(GL_TEXTURE_2D, textures[i % kTextures]);
            gl.DrawArrays(GL_TRIANGLES, 6 * i, 6);
        }
        gl.Finish();
    }
    Report(state);
}

// Registers the six combinations. The argument order is a contract: both benchmarks read the quad
// count from range(0) and the size from range(1). Real time is used because waiting on the GPU may
// cost this thread little CPU time.
void Shapes(benchmark::internal::Benchmark* b)
{
    for (int quads : {500, 2000, 8000})
        for (int size : {8, 64})
            b->Args({quads, size});
    // The first frames compile the pipeline's shader variants; they are not measured.
    b->ArgNames({"quads", "size"})->UseRealTime()->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
}

BENCHMARK(Engine)->Apply(Shapes);
BENCHMARK(BareGl)->Apply(Shapes);

} // namespace
