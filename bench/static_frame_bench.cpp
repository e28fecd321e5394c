// A 1024 x 768 frame of static models (four meshes each, 32 textures among
// them, lit, fogged) through the 3D engine's scene view (Build, Draw, the
// frame's present and a finish) against a bare GL loop over the same
// vertices with one lit, fogged, textured program: per model a position
// upload, per mesh a vertex array bind, a texture bind and a draw. Both run in one binary, side
// by side per model count.
// Headless, one processor, with glibc's heap trimming off (Mesa's per-draw
// allocations otherwise fault fresh pages in and swamp both sides, the
// engine's many buffers most):
//   MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 TOBIN_HEADLESS=1
//   taskset -c N static_frame_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include <time.h>

#include "bench/recording_engine.h"
#include "bench/scene_frame.h"
#include "engine3d/scene/instance.h"
#include "tools/polc/pol_writer.h"

namespace {

using namespace sceneframe;

constexpr int kVariants = 8; // models of four meshes: 32 textures
constexpr int kMeshes = 4;
constexpr int kGrid = 10; // quads a side of a mesh

// Mesh m of variant v: a bent kGrid x kGrid sheet standing on the model's
// ground, facing the camera, one of the model's four quarters.
polfile::Object Sheet(int v, int m)
{
    polfile::Object o;
    o.name = "sheet" + std::to_string(m);
    o.material = m;
    o.colours.emplace_back();
    // The four quarters join into one wall, x from -5 to 5 and y from 0 to 10: mesh 0 starts at
    // (-5, 0), mesh 1 at (0, 0), mesh 2 at (-5, 5) and mesh 3 at (0, 5).
    const float x0 = float(m % 2) * 5.0f - 5.0f, y0 = float(m / 2) * 5.0f;
    for (int y = 0; y <= kGrid; ++y)
        for (int x = 0; x <= kGrid; ++x) {
            // px and py are in scene units. Dividing by kFileScale stores them in file units, and
            // the bare loop multiplies them back.
            const float px = x0 + 5.0f * float(x) / kGrid, py = y0 + 5.0f * float(y) / kGrid;
            o.vertices.push_back(
                {px / kFileScale, py / kFileScale, std::sin(px * 0.7f + float(v)) * 0.8f / kFileScale, {}});
            o.uv1.push_back(float(x) / kGrid);
            o.uv1.push_back(-float(y) / kGrid); // the engine adds 1
        }
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            // A row holds kGrid + 1 = 11 vertices, so the first quad has a = 0, b = 1, c = 11, d =
            // 12 and gives the triangles 0, 1, 11 and 1, 12, 11, both wound the same way.
            const int a = y * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
            const int tris[2][3] = {{a, b, c}, {b, d, c}};
            for (const auto& t : tris) {
                polfile::Face& f = o.faces.emplace_back();
                for (int k = 0; k < 3; ++k) {
                    // One index serves position and UV because both were pushed once per grid
                    // point in the same order.
                    f.v[k] = f.uv1[k] = t[k];
                    const float px = o.vertices[std::size_t(t[k])].x * kFileScale;
                    // The slope of z = 0.8 sin(0.7 px + v) is 0.56 cos(0.7 px + v), so (dz, 0, -1)
                    // divided by its length is the unit normal on the side towards -z, where the
                    // camera stands. A change to the bend above has to be made here too.
                    const float dz = 0.56f * std::cos(px * 0.7f + float(v));
                    const float l = std::sqrt(dz * dz + 1.0f);
                    f.normals[3 * k] = dz / l, f.normals[3 * k + 1] = 0, f.normals[3 * k + 2] = -1.0f / l;
                }
            }
        }
    return o;
}

polfile::Model Variant(int v)
{
    polfile::Model model;
    for (int m = 0; m < kMeshes; ++m) {
        polfile::Material& material = model.materials.emplace_back();
        material.name = "mat" + std::to_string(m);
        // The number runs through all variants, so mesh 1 of variant 2 uses tex9.png. Archive()
        // must pack its pictures under the same names.
        material.textures.push_back({"tex" + std::to_string(v * kMeshes + m) + ".png", 1, 1.0f, 1.0f});
        model.slots.emplace_back().object = Sheet(v, m);
    }
    return model;
}

std::string Folder(int v) { return "Model\\Sheet" + std::to_string(v); }

// Where model n stands: rows of 20 going away from the camera.
void Place(int n, float& x, float& z)
{
    // Model 0 stands at x = -57, z = 20, model 19 at x = 57, and model 20 starts the next row at z
    // = 28. Models are 10 wide but 6 apart, so neighbours in a row overlap.
    x = (float(n % 20) - 9.5f) * 6.0f;
    z = 20.0f + float(n / 20) * 8.0f;
}

// Loads the given number of models and places them as the bare loop does. The first failed load
// stops the loop and leaves Ok() false, so callers check it before drawing.
class StaticScene {
public:
    explicit StaticScene(int count, IGraphEngine* engine = nullptr) : scene_(Archive(), engine)
    {
        ok_ = scene_.Ok();
        for (int n = 0; ok_ && n < count; ++n) {
            const int i = scene_.Load(Folder(n % kVariants), 1);
            sealengine::CInstance* object = i < 0 ? nullptr : scene_.Model().instances.Get(i);
            ok_ = object != nullptr;
            if (ok_) {
                float x = 0, z = 0;
                Place(n, x, z);
                object->SetPosition(x, 0, z);
            }
        }
        if (!ok_)
            return;
        sealengine::CSealModel& model = scene_.Model();
        // The bare loop repeats this camera in its call to BareViewProjection and in the fog term
        // of kBareVs. The three must change together, or the two sides draw different views.
        model.camera.position = {0, 12, -30};
        model.camera.pitch = 10;
        model.settings.fogSwitch = 1;
        model.settings.fogValue = 1;
    }
    bool Ok() const { return ok_; }
    Scene& Get() { return scene_; }

private:
    static qarpack::CArchiveWriter& Archive()
    {
        // Built on first use and shared by all later scenes, so the models and pictures are
        // encoded once however often the framework calls a benchmark.
        static qarpack::CArchiveWriter writer = [] {
            qarpack::CArchiveWriter w;
            for (int v = 0; v < kVariants; ++v) {
                w.AddBytes(Folder(v) + "\\Sheet" + std::to_string(v) + ".pol", polfile::Write(Variant(v)));
                for (int m = 0; m < kMeshes; ++m)
                    w.AddBytes(Folder(v) + "\\tex" + std::to_string(v * kMeshes + m) + ".png",
                               TexturePng(v * kMeshes + m));
            }
            return w;
        }();
        return writer;
    }

    Scene scene_;
    bool ok_ = false;
};

void BM_SceneView(benchmark::State& state) { SceneViewFrames<StaticScene>(state, 16); }

// Processor time of the whole process, all threads together. Time spent asleep or blocked does not
// count, and only differences between two readings have a meaning.
double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The same frames on a device that records and draws nothing: the engine's
// own processor time (the objects' update, the build and the draw) per mesh
// draw, and the draw alone per mesh draw.
void BM_SceneViewRecorded(benchmark::State& state)
{
    if (!TheWorld().ready) {
        state.SkipWithError("no graphics device");
        return;
    }
    // Declared before the scene, which is given its address, so that it is destroyed after the
    // scene.
    RecordingEngine engine;
    StaticScene scene(int(state.range(0)), &engine);
    Scene& s = scene.Get();
    const auto frame = [&s](double& drawing) {
        s.Advance(16);
        s.Update();
        bool ok = s.Drawer().Build();
        const double start = ProcessorSeconds();
        // Draw() stands first in the condition so that it runs even when Build() failed.
        ok = s.Drawer().Draw() && ok;
        drawing += ProcessorSeconds() - start;
        return ok;
    };
    double drawing = 0;
    // One frame runs untimed first, to prove that the scene draws something and to keep
    // first-frame work out of the figures. The counts divided by below come from repeats of this
    // frame.
    if (!scene.Ok() || !frame(drawing) || engine.record.draws == 0) {
        state.SkipWithError("the scene cannot be set up or drawn");
        return;
    }
    // Drops the trial frame's calls and time, so that the counters cover the timed frames alone.
    engine.record.Clear();
    drawing = 0;
    const double start = ProcessorSeconds();
    for (auto _ : state)
        frame(drawing);
    const double all = ProcessorSeconds() - start;
    const Recorded& r = engine.record;
    const double draws = double(r.draws), frames = double(state.iterations());
    state.counters["draws"] = draws / frames;
    // Seconds become microseconds per mesh draw: 0.6 s over 120,000 draws gives 5.
    state.counters["us/draw"] = all * 1e6 / draws;
    state.counters["draw us/draw"] = drawing * 1e6 / draws;
    state.counters["states/draw"] = double(r.stateCalls) / draws;
    state.counters["registers/draw"] = double(r.registers) / draws;
    state.counters["binds/draw"] = double(r.textureBinds + r.streamBinds + r.shaderSets) / draws;
}

// The bare loop's vertex: position, normal, UV.
struct Vertex {
    // Eight floats, 32 bytes with the normal at byte 12 and the UV at byte 24. The attribute
    // pointers in BM_BareGl spell out these offsets.
    float p[3], n[3], uv[2];
};

struct BareMesh {
    GLuint vao = 0;
    GLsizei indices = 0;
};

// Models are only shifted, never turned, so the normal is used as it is. A flat normal (0, 0, -1)
// gets a light of about 0.65. The fog factor is 1 at the eye and about 0.67 at a distance of 100.
// Adding 1 to t.y turns the stored 0 to -1 into 1 to 0.
const char* kBareVs = R"(#version 330 core
uniform mat4 viewProjection;
uniform vec4 offset;
in vec3 p; in vec3 n; in vec2 t;
out vec2 uv; out float light; out float fog;
void main() {
    vec4 world = vec4(p + offset.xyz, 1.0);
    gl_Position = viewProjection * world;
    uv = vec2(t.x, t.y + 1.0);
    light = 0.3 + 0.7 * max(dot(n, normalize(vec3(0.3, 0.8, -0.5))), 0.0);
    fog = exp(-0.004 * length(world.xyz - vec3(0.0, 12.0, -30.0)));
})";
const char* kBareFs = R"(#version 330 core
uniform sampler2D s;
in vec2 uv; in float light; in float fog;
out vec4 o;
void main() {
    vec4 c = texture(s, uv);
    o = vec4(mix(vec3(0.5, 0.55, 0.6), c.rgb * light, fog), c.a);
})";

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
    // Static because the framework calls this function several times. A nonzero program marks the
    // setup as done; after a failed link it stays 0 and the next call tries again.
    static GLuint program = 0, fbo = 0, textures[kVariants * kMeshes];
    static BareMesh meshes[kVariants * kMeshes];
    static GLint viewProjection = -1, offset = -1;
    if (!program) {
        // The order of the names has to agree with the attribute numbers 0, 1 and 2 used for the
        // pointers below.
        program = gl.Program(kBareVs, kBareFs, {"p", "n", "t"});
        if (!program) {
            state.SkipWithError("the bare program does not link");
            return;
        }
        viewProjection = gl.GetUniformLocation(program, "viewProjection");
        offset = gl.GetUniformLocation(program, "offset");
        gl.GenTextures(kVariants * kMeshes, textures);
        for (int v = 0; v < kVariants; ++v) {
            const polfile::Model model = Variant(v);
            for (int m = 0; m < kMeshes; ++m) {
                const int k = v * kMeshes + m;
                const std::vector<unsigned char> pixels = TexturePixels(k);
                gl.BindTexture(GL_TEXTURE_2D, textures[k]);
                gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSide, kTextureSide, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                              pixels.data());
                // The minifying filter set next reads the smaller levels; without them the texture
                // would be incomplete and sample as black. Level 0 has to be uploaded first.
                gl.GenerateMipmap(GL_TEXTURE_2D);
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                // Unshared vertices per face corner, as the engine's meshes hold them.
                const polfile::Object& o = model.slots[std::size_t(m)].object;
                std::vector<Vertex> vertices;
                // A mesh has 2 x 10 x 10 triangles, so 600 corners. Sixteen bits suffice up to a
                // kGrid of 104 (64,896 corners); 105 would need 66,150 and the indices would wrap.
                std::vector<std::uint16_t> indices;
                for (const polfile::Face& f : o.faces)
                    for (int c = 0; c < 3; ++c) {
                        const polfile::Vertex& src = o.vertices[std::size_t(f.v[c])];
                        indices.push_back(std::uint16_t(vertices.size()));
                        vertices.push_back({{src.x * kFileScale, src.y * kFileScale, src.z * kFileScale},
                                            {f.normals[3 * c], f.normals[3 * c + 1], f.normals[3 * c + 2]},
                                            {o.uv1[std::size_t(2 * f.uv1[c])], o.uv1[std::size_t(2 * f.uv1[c] + 1)]}});
                    }
                GLuint buffers[2] = {};
                gl.GenVertexArrays(1, &meshes[k].vao);
                // Bound before the buffers because the vertex array records the index buffer and
                // the attribute pointers. Each pointer also takes the GL_ARRAY_BUFFER bound at
                // that moment.
                gl.BindVertexArray(meshes[k].vao);
                gl.GenBuffers(2, buffers);
                gl.BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
                gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                              GL_STATIC_DRAW);
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
                gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
                for (GLuint a = 0; a < 3; ++a)
                    gl.EnableVertexAttribArray(a);
                gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
                gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(12));
                gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(24));
                meshes[k].indices = GLsizei(indices.size());
            }
        }
        // Unbound so that a later index buffer binding cannot alter the last mesh's vertex array.
        gl.BindVertexArray(0);
        fbo = gl.Target();
    }
    float vp[16];
    BareViewProjection(vp, 12, 30, 10);
    for (auto _ : state) {
        // The engine draws in the same context and may leave other state behind, so each frame
        // sets what it relies on.
        gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.Viewport(0, 0, kWidth, kHeight);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_LEQUAL);
        // Depth writes must be on before the clear, which otherwise leaves the depth buffer
        // untouched.
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_CULL_FACE);
        gl.ClearColor(0.125f, 0.19f, 0.25f, 1);
        gl.ClearDepth(1.0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.UseProgram(program);
        gl.UniformMatrix4fv(viewProjection, 1, GL_FALSE, vp);
        gl.ActiveTexture(GL_TEXTURE0);
        // A sampler object left on unit 0 would override the filters set on the textures.
        gl.BindSampler(0, 0);
        for (int n = 0; n < count; ++n) {
            float x = 0, z = 0;
            Place(n, x, z);
            const float at[4] = {x, 0, z, 0};
            gl.Uniform4fv(offset, 1, at);
            for (int m = 0; m < kMeshes; ++m) {
                // Same choice of variant as StaticScene: model 13 is variant 5, and its mesh 2 is
                // entry 22.
                const BareMesh& mesh = meshes[(n % kVariants) * kMeshes + m];
                gl.BindVertexArray(mesh.vao);
                gl.BindTexture(GL_TEXTURE_2D, textures[(n % kVariants) * kMeshes + m]);
                gl.DrawElements(GL_TRIANGLES, mesh.indices, GL_UNSIGNED_SHORT, nullptr);
            }
        }
        gl.BindVertexArray(0);
        // Waits for the drawing to complete, so that an iteration's time includes the rendering
        // and not just the queuing of commands.
        gl.Finish();
    }
    Report(state);
    state.counters["covered"] = gl.Covered();
}

void Sizes(benchmark::internal::Benchmark* b) { ModelCounts(b, {30, 300, 1000}); }
// The bare loop changes GL bindings behind the engine, so it runs after the engine's cases.
BENCHMARK(BM_SceneView)->Apply(Sizes);
BENCHMARK(BM_SceneViewRecorded)->ArgName("models")->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGl)->Apply(Sizes);

} // namespace
