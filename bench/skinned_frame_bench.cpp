// A 1024 x 768 frame of skinned models (5,000 vertices and 60 bones each,
// playing a looped motion) through the 3D engine's scene view (Build, which
// advances the motions, Draw, the frame's present and a finish) against a bare
// GL loop over the same vertices with a plain dual-quaternion skinning
// program: per model one palette upload (its bones as rotation and dual
// parts, turned by the frame's time on the processor), a texture bind and a
// draw. Both run in one binary, side by side per model count.
// Headless, one processor, with glibc's heap trimming off (Mesa's per-draw
// allocations otherwise fault fresh pages in and swamp both sides, the
// engine's many buffers most):
//   MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 TOBIN_HEADLESS=1
//   taskset -c N skinned_frame_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/scene_frame.h"
#include "engine3d/scene/instance.h"
#include "tools/motc/mot_writer.h"
#include "tools/polc/pol_writer.h"

namespace {

using namespace sceneframe;

constexpr int kBones = 60;
constexpr int kChain = 10;                // ten bones a chain after bone 0 (the last one short); the weights follow them
constexpr int kColumns = 50, kRows = 100; // 5,000 vertices
constexpr int kFrames = 60;
constexpr int kElapsed = 16;

int ParentOf(int i) { return i == 0 ? -1 : ((i - 1) % kChain == 0 ? 0 : i - 1); }

// Where bone i turns, in the frame's units: the bare loop's pivot. The
// skeleton is flat (every bone its own root) so that no bone carries another's
// turn: both sides then bend the sheet alike. A chain of parents without
// offsets would swing whole columns about the feet, up to two radians at the
// top, and draw several times the bare loop's pixels.
float PivotOf(int i) { return float(i % kChain) * 2.0f; }

// The bone a grid vertex follows most: its column band picks the chain, its
// height the bone along it.
int BoneOf(int x, int y)
{
    const int chain = x * 6 / kColumns, link = y * (kChain - 1) / kRows;
    const int bone = 1 + chain * kChain + link;
    return bone < kBones ? bone : kBones - 1;
}

polfile::Model Body()
{
    polfile::Model model;
    polfile::Material& material = model.materials.emplace_back();
    material.name = "skin";
    material.textures.push_back({"skin.png", 1, 1.0f, 1.0f});
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = "skin";
    o.colours.emplace_back();
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const int bone = BoneOf(x, y), next = ParentOf(bone) < 0 ? bone : ParentOf(bone);
            polfile::Vertex v{(float(x) * 0.2f - 5.0f) / kFileScale, float(y) * 0.2f / kFileScale, 0.0f, {}};
            v.influences = {{bone + 1, 0.7f}, {next + 1, 0.3f}};
            o.vertices.push_back(v);
            o.uv1.push_back(float(x) / kColumns);
            o.uv1.push_back(-float(y) / kRows);
        }
    for (int y = 0; y + 1 < kRows; ++y)
        for (int x = 0; x + 1 < kColumns; ++x) {
            const int a = y * kColumns + x, b = a + 1, c = a + kColumns, d = c + 1;
            const int tris[2][3] = {{a, b, c}, {b, d, c}};
            for (const auto& t : tris) {
                polfile::Face& f = o.faces.emplace_back();
                for (int k = 0; k < 3; ++k) {
                    f.v[k] = f.uv1[k] = t[k];
                    f.normals[3 * k] = 0, f.normals[3 * k + 1] = 0, f.normals[3 * k + 2] = -1;
                }
            }
        }
    for (int i = 0; i < kBones; ++i) {
        polfile::Bone& bone = model.bones.emplace_back();
        bone.name = "bone" + std::to_string(i);
        bone.id = i + 1;
        // The bone's base transform moves its pivot to the origin.
        bone.position[1] = -PivotOf(i) / kFileScale;
    }
    return model;
}

// Every bone turning about z with a phase of its own.
motfile::Motion Sway()
{
    motfile::Motion motion;
    motion.frameCount = kFrames;
    for (int i = 0; i < kBones; ++i) {
        motfile::Track& track = motion.tracks.emplace_back();
        track.name = "bone" + std::to_string(i);
        track.id = i + 1;
        for (int f = 0; f < kFrames; ++f) {
            const float half = 0.5f * 0.2f * std::sin(6.2831853f * float(f) / kFrames + 0.37f * float(i));
            motfile::Key key;
            key.q[2] = std::sin(half), key.q[3] = std::cos(half);
            key.t[1] = PivotOf(i) / kFileScale;
            track.keys.push_back(key);
        }
    }
    return motion;
}

// Where model n stands: rows of eight going away from the camera.
void Place(int n, float& x, float& z)
{
    x = (float(n % 8) - 3.5f) * 11.0f;
    z = 25.0f + float(n / 8) * 10.0f;
}

class SkinnedScene {
public:
    explicit SkinnedScene(int count) : scene_(Archive())
    {
        ok_ = scene_.Ok();
        for (int n = 0; ok_ && n < count; ++n) {
            const int i = scene_.Load("Model\\Body", 2);
            testsupport::FakeString walk("sway");
            sealengine::CInstance* object = i < 0 ? nullptr : scene_.Model().instances.Get(i);
            ok_ = object != nullptr && Call(58, {scene_.Plugin(), i, walk.Word()}); // SetInstanceMotion
            if (!ok_)
                break;
            float x = 0, z = 0;
            Place(n, x, z);
            object->SetPosition(x, 0, z);
            object->motionState.mode = 2; // looped
            object->motionState.maxFrame = object->motionState.loopEnd = float(kFrames - 1);
            object->motionState.frame = float(n % kFrames);
        }
        if (!ok_)
            return;
        sealengine::CSealModel& model = scene_.Model();
        model.camera.position = {0, 10, -20};
        model.camera.pitch = 5;
    }
    bool Ok() const { return ok_; }
    Scene& Get() { return scene_; }

private:
    static qarpack::CArchiveWriter& Archive()
    {
        static qarpack::CArchiveWriter writer = [] {
            qarpack::CArchiveWriter w;
            w.AddBytes("Model\\Body\\Body.pol", polfile::Write(Body()));
            w.AddBytes("Model\\Body\\skin.png", TexturePng(3));
            w.AddBytes("Model\\Body\\sway.mot", motfile::Write(Sway()));
            return w;
        }();
        return writer;
    }

    Scene scene_;
    bool ok_ = false;
};

void BM_SceneView(benchmark::State& state) { SceneViewFrames<SkinnedScene>(state, kElapsed); }

struct Vertex {
    float p[3], n[3], uv[2], bones[4], weights[4];
};

const char* kBareVs = R"(#version 330 core
uniform mat4 viewProjection;
uniform vec4 offset;
uniform vec4 palette[120]; // per bone: rotation, then dual half
in vec3 p; in vec3 n; in vec2 t; in vec4 bones; in vec4 weights;
out vec2 uv; out float light;
vec3 Rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    ivec4 b = ivec4(bones + 0.5);
    vec4 real0 = palette[2 * b.x];
    vec4 real = vec4(0.0), dual = vec4(0.0);
    for (int i = 0; i < 4; ++i) {
        vec4 r = palette[2 * b[i]];
        float w = dot(r, real0) < 0.0 ? -weights[i] : weights[i];
        real += w * r;
        dual += w * palette[2 * b[i] + 1];
    }
    float len = length(real);
    real /= len;
    dual /= len;
    vec3 move = 2.0 * (real.w * dual.xyz - dual.w * real.xyz + cross(real.xyz, dual.xyz));
    vec3 world = Rotate(real, p) + move + offset.xyz;
    gl_Position = viewProjection * vec4(world, 1.0);
    uv = vec2(t.x, t.y + 1.0);
    light = 0.3 + 0.7 * max(dot(Rotate(real, n), normalize(vec3(0.3, 0.8, -0.5))), 0.0);
})";
const char* kBareFs = R"(#version 330 core
uniform sampler2D s;
in vec2 uv; in float light;
out vec4 o;
void main() { vec4 c = texture(s, uv); o = vec4(c.rgb * light, c.a); })";

void BM_BareGl(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    const int count = int(state.range(0));
    Gl& gl = w.gl;
    w.engine->Device()->MakeCurrent();
    static GLuint program = 0, fbo = 0, texture = 0, vao = 0;
    static GLsizei indexCount = 0;
    static GLint viewProjection = -1, offset = -1, palette = -1;
    if (!program) {
        program = gl.Program(kBareVs, kBareFs, {"p", "n", "t", "bones", "weights"});
        if (!program) {
            state.SkipWithError("the bare program does not link");
            return;
        }
        viewProjection = gl.GetUniformLocation(program, "viewProjection");
        offset = gl.GetUniformLocation(program, "offset");
        palette = gl.GetUniformLocation(program, "palette");
        const std::vector<unsigned char> pixels = TexturePixels(3);
        gl.GenTextures(1, &texture);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                      pixels.data());
        gl.GenerateMipmap(GL_TEXTURE_2D);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        const polfile::Model model = Body();
        const polfile::Object& o = model.slots[0].object;
        std::vector<Vertex> vertices;
        for (std::size_t i = 0; i < o.vertices.size(); ++i) {
            const polfile::Vertex& src = o.vertices[i];
            Vertex v{{src.x * kFileScale, src.y * kFileScale, src.z * kFileScale},
                     {0, 0, -1},
                     {o.uv1[2 * i], o.uv1[2 * i + 1]},
                     {},
                     {}};
            for (std::size_t k = 0; k < src.influences.size() && k < 4; ++k) {
                v.bones[k] = float(src.influences[k].boneId - 1);
                v.weights[k] = src.influences[k].weight;
            }
            vertices.push_back(v);
        }
        std::vector<std::uint16_t> indices;
        for (const polfile::Face& f : o.faces)
            for (int c = 0; c < 3; ++c)
                indices.push_back(std::uint16_t(f.v[c]));
        GLuint buffers[2] = {};
        gl.GenVertexArrays(1, &vao);
        gl.BindVertexArray(vao);
        gl.GenBuffers(2, buffers);
        gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        const int sizes[5] = {3, 3, 2, 4, 4}, offsets[5] = {0, 12, 24, 32, 48};
        for (GLuint a = 0; a < 5; ++a) {
            gl.EnableVertexAttribArray(a);
            gl.VertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                   reinterpret_cast<void*>(std::intptr_t(offsets[a])));
        }
        gl.BindVertexArray(0);
        indexCount = GLsizei(indices.size());
        fbo = gl.Target();
    }
    float vp[16];
    BareViewProjection(vp, 10, 20, 5);
    std::vector<float> bones(std::size_t(kBones) * 8);
    float time = 0;
    for (auto _ : state) {
        time += float(kElapsed) / 1000.0f;
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LEQUAL);
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_CULL_FACE);
        gl.ClearColor(0.125f, 0.19f, 0.25f, 1);
        gl.ClearDepth(1.0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.UseProgram(program);
        gl.UniformMatrix4fv(viewProjection, 1, GL_FALSE, vp);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindSampler(0, 0);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.BindVertexArray(vao);
        for (int n = 0; n < count; ++n) {
            // Each bone turned about z through its own point, as a dual quaternion.
            for (int b = 0; b < kBones; ++b) {
                const float half = 0.1f * std::sin(6.2831853f * (time + float(n) / kFrames) + 0.37f * float(b));
                const float qz = std::sin(half), qw = std::cos(half), px = 0, py = PivotOf(b);
                // Turning about (px, py): translation p - R p, dual half 0.5 * (t, 0) * q.
                const float tx = px - (px * (1 - 2 * qz * qz) - py * 2 * qz * qw);
                const float ty = py - (px * 2 * qz * qw + py * (1 - 2 * qz * qz));
                float* d = &bones[std::size_t(b) * 8];
                d[0] = 0, d[1] = 0, d[2] = qz, d[3] = qw;
                d[4] = 0.5f * (tx * qw + ty * qz), d[5] = 0.5f * (ty * qw - tx * qz), d[6] = 0, d[7] = 0;
            }
            float x = 0, z = 0;
            Place(n, x, z);
            const float at[4] = {x, 0, z, 0};
            gl.Uniform4fv(offset, 1, at);
            gl.Uniform4fv(palette, kBones * 2, bones.data());
            gl.DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        gl.BindVertexArray(0);
        gl.Finish();
    }
    Report(state);
    state.counters["covered"] = gl.Covered();
}

void Sizes(benchmark::internal::Benchmark* b) { ModelCounts(b, {10, 40, 120}); }
// The bare loop changes GL bindings behind the engine, so it runs after the engine's cases.
BENCHMARK(BM_SceneView)->Apply(Sizes);
BENCHMARK(BM_BareGl)->Apply(Sizes);

} // namespace
