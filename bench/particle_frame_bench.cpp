// A 1024 x 768 frame of 20,000 billboard particles in 8 emitters through the
// 3D engine's scene view (every particle updated from the frame, the
// billboards sorted, written into the effect's one vertex buffer and drawn
// in batches, the frame presented and finished) against a bare GL loop that
// moves as many textured quads linearly on the processor, writes them into
// one vertex buffer and draws them in one call. The target is the engine at
// half the bare loop's frame rate or better.
// Headless, one processor, with glibc's heap trimming off:
//   MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 TOBIN_HEADLESS=1
//   taskset -c N particle_frame_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/scene_frame.h"
#include "engine3d/scene/instance.h"
#include "tools/fx3de/effect_writer.h"

namespace {

using namespace sceneframe;

constexpr int kEmitters = 8;
constexpr int kPerEmitter = 2500;
constexpr int kParticles = kEmitters * kPerEmitter;
constexpr int kLoopFrames = 60;

// Eight additive emitters in a row, each a fountain of particles that live
// for ever and move away from their spawn sphere at their own speed.
std::string EffectText()
{
    std::string text;
    for (int e = 0; e < kEmitters; ++e) {
        const float x = (float(e) - 3.5f) * 4.0f;
        text += "オブジェクト e" + std::to_string(e) + " = {\n"
                "  ブレンドタイプ = 加算\n  テクスチャ = dot\n  個数 = " + std::to_string(kPerEmitter) + "\n"
                "  子フレーム = 0\n  位置リスト = { 0, " + std::to_string(x) + ", 2.0, 10.0 }\n"
                "  生成位置タイプ = 球\n  生成距離 = 1.5\n  方向タイプ = ランダム\n"
                "  速度 = 0.3, 0.2\n  開始サイズ = 0.08, 0.04\n  終了サイズ = 0.08\n}\n";
    }
    return text;
}

class ParticleScene {
public:
    ParticleScene() : scene_(Archive())
    {
        ok_ = scene_.Ok();
        const int i = ok_ ? scene_.Load("Fx\\Field", 8) : -1;
        object_ = i < 0 ? nullptr : scene_.Model().instances.Get(i);
        ok_ = object_ != nullptr;
        if (ok_) {
            sealengine::CSealModel& model = scene_.Model();
            model.camera.position = {0, 2, -6};
        }
    }
    bool Ok() const { return ok_; }
    Scene& Get() { return scene_; }
    void SetFrame(float frame) { object_->motionState.frame = frame; }

private:
    static qarpack::CArchiveWriter& Archive()
    {
        static qarpack::CArchiveWriter writer = [] {
            qarpack::CArchiveWriter w;
            fx3de::Bytes effect;
            if (fx3de::Compile(EffectText(), "Fx\\Field", effect))
                w.AddBytes("Fx\\Field\\Field.3de", effect);
            w.AddBytes("Fx\\Field\\dot.png", TexturePng(3));
            return w;
        }();
        return writer;
    }

    Scene scene_;
    sealengine::CInstance* object_ = nullptr;
    bool ok_ = false;
};

void BM_ParticleView(benchmark::State& state)
{
    if (!TheWorld().ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    ParticleScene scene;
    double covered = 0;
    if (!scene.Ok() || !EngineFrame(scene.Get(), 16, &covered)) {
        state.SkipWithError("the scene cannot be set up or drawn");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        scene.SetFrame(float(frame++ % kLoopFrames));
        EngineFrame(scene.Get(), 16);
    }
    Report(state);
    state.counters["covered"] = covered;
}

// The bare loop's vertex: position, colour, UV, as the engine's (less the normal).
struct Vertex {
    float p[3];
    std::uint32_t colour;
    float uv[2];
};

struct Quad {
    float start[3], velocity[3];
};

const char* kBareVs = R"(#version 330 core
uniform mat4 viewProjection;
in vec3 p; in vec4 c; in vec2 t;
out vec2 uv; out vec4 colour;
void main() {
    gl_Position = viewProjection * vec4(p, 1.0);
    uv = t;
    colour = c;
})";
const char* kBareFs = R"(#version 330 core
uniform sampler2D s;
in vec2 uv; in vec4 colour;
out vec4 o;
void main() { o = texture(s, uv) * colour; })";

void BM_BareGl(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    Gl& gl = w.gl;
    w.engine->Device()->MakeCurrent();
    static GLuint program = 0, fbo = 0, texture = 0, vao = 0, buffers[2] = {};
    static GLint viewProjection = -1;
    static std::vector<Quad> quads;
    if (!program) {
        program = gl.Program(kBareVs, kBareFs, {"p", "c", "t"});
        if (!program) {
            state.SkipWithError("the bare program does not link");
            return;
        }
        viewProjection = gl.GetUniformLocation(program, "viewProjection");
        gl.GenTextures(1, &texture);
        const std::vector<unsigned char> pixels = TexturePixels(3);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      pixels.data());
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // The same field: eight spheres of particles, each moving its own way.
        std::uint32_t seed = 1;
        auto next = [&seed] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f; };
        for (int i = 0; i < kParticles; ++i) {
            const float x = (float(i / kPerEmitter) - 3.5f) * 4.0f;
            quads.push_back({{x + 3 * next(), 2 + 3 * next(), 10 + 3 * next()}, {next(), next(), next()}});
        }
        std::vector<std::uint32_t> indices(std::size_t(kParticles) * 6);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = std::uint32_t(i);
        gl.GenVertexArrays(1, &vao);
        gl.BindVertexArray(vao);
        gl.GenBuffers(2, buffers);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a)
            gl.EnableVertexAttribArray(a);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
        gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
        gl.BindVertexArray(0);
        fbo = gl.Target();
    }
    float vp[16];
    BareViewProjection(vp, 2, 6, 0);
    std::vector<Vertex> vertices(std::size_t(kParticles) * 6);
    static const float corner[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, -1}};
    int frame = 0;
    for (auto _ : state) {
        const float t = float(frame++ % kLoopFrames) * 0.03f;
        Vertex* out = vertices.data();
        for (const Quad& q : quads) {
            const float c[3] = {q.start[0] + q.velocity[0] * t, q.start[1] + q.velocity[1] * t,
                                q.start[2] + q.velocity[2] * t};
            for (const auto& k : corner)
                *out++ = {{c[0] + k[0] * 0.08f, c[1] + k[1] * 0.08f, c[2]},
                          0xFFFFFFFFu,
                          {(k[0] + 1) * 0.5f, (1 - k[1]) * 0.5f}};
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LEQUAL);
        gl.DepthMask(GL_TRUE);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE); // additive, as the engine's sparks
        gl.Disable(GL_CULL_FACE);
        gl.ClearColor(0.125f, 0.19f, 0.25f, 1);
        gl.ClearDepth(1.0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.DepthMask(GL_FALSE); // after the clear, which the mask would stop
        gl.UseProgram(program);
        gl.UniformMatrix4fv(viewProjection, 1, GL_FALSE, vp);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindSampler(0, 0);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.BindVertexArray(vao);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
        gl.DrawElements(GL_TRIANGLES, GLsizei(vertices.size()), GL_UNSIGNED_INT, nullptr);
        gl.BindVertexArray(0);
        gl.Disable(GL_BLEND);
        gl.DepthMask(GL_TRUE);
        gl.Finish();
    }
    Report(state);
    state.counters["covered"] = gl.Covered();
}

// The bare loop changes GL bindings behind the engine, so it runs after the engine's case.
BENCHMARK(BM_ParticleView)->UseRealTime()->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGl)->UseRealTime()->MinWarmUpTime(0.3)->Unit(benchmark::kMillisecond);

} // namespace
