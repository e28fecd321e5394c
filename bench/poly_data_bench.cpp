// Building polygon models.
//
// BM_BuildGrid: a smooth N x N grid from memory; every corner looks its
// normal record up, so the normal index dominates large models.
//
// BM_GetPolyData against BM_ZlibPngBaseline: a skinned model of 16 textured
// objects fetched cold from the 3D archive through the resource manager (read
// and inflate the ".pol" and ".opr" entries, build the model, decode its 16
// PNG textures, pack them into atlases), and zlib and libpng alone on the same entries of the same
// file (inflate the two packed entries, decode the 16 PNGs to 4-byte pixels).
// Three model sizes, so growth shows. Every case warms up for a second and
// then runs for at least two, so the 200,000-face fetch (about half a second
// with its pictures) is timed over several iterations; BM_GetPolyDataCold is
// the cold figure: one fetch of each size, the first the process makes of
// that model, run before everything else. Run pinned:
//   TOBIN_HEADLESS=1 taskset -c 5 ./poly_data_bench
// Before the warm-up (3 runs each, taskset -c 6 on a loaded machine, release
// builds) the 200,000-face fetch ran once: 1,132-1,354 ms under g++ 12 and
// 814-1,609 ms under clang, a cold figure. Now, warm over 8-10 iterations:
// 228-353 ms (g++) and 207-387 ms (clang), against zlib and libpng alone
// 66-84 and 83-91 ms; cold, one fetch: 841-1,041 ms and 840-1,476 ms.
// 50,000 faces warm: 58-80 ms and 51-82 ms; 5,000: 33-43 and 33-45 ms.
//
// BM_BuildHeightGrid: the height grid alone at about 5,000, 50,000 and
// 200,000 faces: 1.10-1.16, 3.62-3.78 and 10.9-11.9 ms (g++, 3 runs, pinned),
// x3.0 for x4 faces: linear, the 128 x 128 cells a fixed part. The archived
// model asks for no height detection, so no grid is in its fetch.
//
// BM_GetPolyDataNet: the fetch net of zlib and libpng and its growth, in one
// run: rounds of fetch and libraries alone back to back at each size,
// processor time, medians over 21 rounds (see the function). Argument 0 as the
// allocator behaves by default; argument 1 with freed memory kept, as the game
// keeps it from start-up (platform::process::KeepFreedMemory; before, the
// benchmark's own setting, no mappings and no trimming at all). With the
// game's setting, 3 runs each, pinned (taskset -c 3 and 4 side by side) on a
// loaded machine: net 5.9-7.6 / 28.6-42.2 / 128-174 ms, x_200k_50k 4.45-4.50
// (g++) and 4.13-4.23 (clang), no page faults in the fetch.
// Figures, 3 runs each, pinned (taskset -c 4), whole binary run, shared
// machine; g++ 12 then clang:
//   kept heap:  net 2.8-3.9 / 15.8-22.9 / 73.8-91.9 ms (g++) and
//               4.0-5.5 / 20.7-24.6 / 87.6-95.9 ms (clang) at 5,000 / 50,000
//               / 200,000 faces; x_200k_50k 4.01-4.67 and 3.90-4.24 (every
//               run's quartiles within 3.33-5.56), x_50k_5k 4.5-5.8 for
//               x10 faces: the engine's work grows with the faces.
//   default:    net_200k 85.5-127 and 75.1-110 ms, x_200k_50k 4.80-7.67 and
//               3.99-5.59, with the upper quartile at 6.2-28.8: in some
//               rounds the 200,000-face fetch gets its memory fresh from the
//               kernel. Its model grows the heap by about 50 MB (face lists
//               of 200 bytes a face, per object and then merged); once it is
//               released that free top exceeds glibc's trim threshold (twice
//               the mmap threshold, which rose to 23 MB here: 46 MB), so the
//               heap is cut back and the next fetch faults some 11,000 pages
//               in again, about 35-40 us each on this virtual machine. At
//               50,000 faces the freed top stays under the threshold and is
//               reused. Run alone in a fresh process (filter
//               BM_GetPolyDataNet) the default case has read net 450-520
//               ms, x_200k_50k 25-30, and also 100-124 ms, x4.2-5.4.
//               Its built model holds 61 MB (faces at 168 bytes; 67 MB at
//               200), above the threshold by itself, so a lower peak does not
//               keep the heap: freeing the read lists as the meshes were
//               made (peak 89 -> 60 MB) had the heap grow by 54 MB in every
//               round (13,900 faults, x4.8-6.5). This binary alone, 3 runs
//               each, default: x4.1-4.6 (g++) and x4.6-5.5 (clang), the heap
//               reused in most rounds (median faults 0).
//   Warm, whole fetch against the libraries alone at 200,000 faces: 148-250
//   against 66-69 ms (g++), 166-218 against 68-84 ms (clang); cold, one
//   fetch: 835-875 and 597-781 ms.
#include <benchmark/benchmark.h>
#include <png.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/surface.h"
#include "engine3d/foundation/qar_format.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/model/height_detection.h"
#include "engine3d/model/poly_data.h"
#include "platform/fs/native_path.h"
#include "platform/process/memory_usage.h"
#include "render/graph.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tests/support/test_support.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/polc/pol_writer.h"
#include "tools/qarpack/qar_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::vector<unsigned char> Grid(int n)
{
    polfile::Model model;
    model.materials.emplace_back().name = "plain";
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = "grid";
    o.uv1 = {0, 0};
    o.colours.emplace_back();
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x)
            o.vertices.push_back({float(x), std::sin(float(x + y)), float(y), {}});
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            const int tris[2][3] = {{a, b, c}, {b, d, c}};
            for (const auto& t : tris) {
                polfile::Face& f = o.faces.emplace_back();
                for (int k = 0; k < 3; ++k) {
                    f.v[k] = t[k];
                    f.normals[3 * k] = float(t[k] % 7) / 7.0f; // one normal per vertex, shared by its faces
                }
            }
        }
    return polfile::Write(model);
}

void BM_BuildGrid(benchmark::State& state)
{
    const std::vector<unsigned char> pol = Grid(static_cast<int>(state.range(0)));
    sealengine::CGameTextureManager textures;
    for (auto _ : state) {
        auto* data = new sealengine::CPolyData("grid", &textures, nullptr);
        if (!data->Build(0, pol.data(), pol.size(), nullptr, "grid.pol", nullptr, nullptr))
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(data->normals.size());
        data->Release();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0) * state.range(0));
}
// The height grid alone: 2 N² upward triangles of a rolling N x N ground
// added and bucketed, as a model whose meshes ask for height detection builds
// it (the archived model below asks for none).
void BM_BuildHeightGrid(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto at = [](int x, int z) { return math::Vector3{float(x), std::sin(float(x + z)), float(z)}; };
    for (auto _ : state) {
        sealengine::CHeightDetection grid;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                grid.AddTriangle(at(x, z), at(x, z + 1), at(x + 1, z));
                grid.AddTriangle(at(x + 1, z), at(x, z + 1), at(x + 1, z + 1));
            }
        if (!grid.BuildGrid())
            state.SkipWithError("grid failed");
        benchmark::DoNotOptimize(grid.cells.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0) * state.range(0));
}
// Warm figures: a second of untimed runs first, then at least two timed.
void Warm(benchmark::internal::Benchmark* b) { b->MinWarmUpTime(1.0)->MinTime(2.0)->Unit(benchmark::kMillisecond); }

// The cold fetches, registered first so that they run first: one iteration
// each, no warm-up.
void BM_GetPolyDataCold(benchmark::State& state);
BENCHMARK(BM_GetPolyDataCold)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(200000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_BuildGrid)->Arg(32)->Arg(128)->Arg(256)->Apply(Warm);
BENCHMARK(BM_BuildHeightGrid)->Arg(50)->Arg(158)->Arg(316)->Apply(Warm);

// ---- The archived model ----------------------------------------------------

constexpr int kObjects = 16; // one material and one texture each
constexpr int kBones = 24;
const char kModel[] = "Model\\Bench";

// A texture with the look of game art: shading, a band of noise, flat tiles
// with hard edges and, with alpha, a soft-edged cut-out.
Bytes Texture(int side, bool alpha, int seed)
{
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    ISurface* s = alpha ? factory->CreateSurfaceWithAlpha(side, side, 32) : factory->CreateSurface(side, side, 32);
    std::uint32_t noise = std::uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            noise = noise * 1664525u + 1013904223u;
            unsigned char* p = s->GetPixelAddress(x, y);
            const bool flat = (x / 32 + y / 32 + seed) % 4 == 0;
            const int n = (y > side / 3 && y < side / 2) ? int(noise >> 27) : 0;
            p[0] = flat ? std::uint8_t(20 * seed) : std::uint8_t(x * 255 / side + n);
            p[1] = flat ? 90 : std::uint8_t(y * 255 / side + n + seed);
            p[2] = flat ? 200 : std::uint8_t((x + y) * 127 / side + n);
            const int dx = x - side / 2, dy = y - side / 2;
            p[3] = std::uint8_t(std::max(0, 255 - (dx * dx + dy * dy) * 255 / (side * side / 4)));
        }
    Bytes png = cgconv::EncodePNG(*s);
    s->Release();
    return png;
}

// About faces triangles in 16 grid objects of a rolling surface, every vertex
// bound to two of 24 chained bones, smooth normals shared per vertex and UVs
// inside the texture (so texture combining may pack the pictures).
polfile::Model SkinnedModel(int faces)
{
    polfile::Model model;
    for (int i = 0; i < kObjects; ++i) {
        polfile::Material& m = model.materials.emplace_back();
        m.name = "mat" + std::to_string(i);
        char file[32];
        std::snprintf(file, sizeof file, "tex%02d.png", i);
        m.textures.push_back({file, 1, 1.0f, 1.0f});
    }
    for (int b = 0; b < kBones; ++b) {
        polfile::Bone& bone = model.bones.emplace_back();
        bone.name = b == 0 ? "Root" : "bone" + std::to_string(b);
        bone.id = b;
        bone.parent = b - 1;
        bone.position[1] = b == 0 ? 0.0f : 4.0f;
    }
    const int quads = std::max(1, faces / kObjects / 2);
    const int cols = std::max(1, int(std::sqrt(double(quads))));
    const int rows = (quads + cols - 1) / cols;
    for (int i = 0; i < kObjects; ++i) {
        polfile::Object& o = model.slots.emplace_back().object;
        o.name = "part" + std::to_string(i);
        o.material = i;
        o.colours.emplace_back();
        for (int y = 0; y <= rows; ++y)
            for (int x = 0; x <= cols; ++x) {
                const float px = float(x + i * cols), pz = float(y);
                const int bone = (y * kBones) / (rows + 1);
                polfile::Vertex v{px, std::sin(px * 0.3f) * std::cos(pz * 0.2f), pz, {}};
                v.influences = {{bone, 0.75f}, {(bone + 1) % kBones, 0.25f}};
                o.vertices.push_back(v);
                o.uv1.push_back(0.02f + 0.96f * float(x) / float(cols));
                o.uv1.push_back(-0.98f + 0.96f * float(y) / float(rows)); // the engine adds 1
            }
        auto normal = [&](int vertex, float* n) {
            const float px = o.vertices[std::size_t(vertex)].x, pz = o.vertices[std::size_t(vertex)].z;
            const float dx = 0.3f * std::cos(px * 0.3f) * std::cos(pz * 0.2f);
            const float dz = -0.2f * std::sin(px * 0.3f) * std::sin(pz * 0.2f);
            const float l = std::sqrt(dx * dx + 1 + dz * dz);
            n[0] = -dx / l, n[1] = 1 / l, n[2] = -dz / l;
        };
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const int a = y * (cols + 1) + x, b = a + 1, c = a + cols + 1, d = c + 1;
                const int tris[2][3] = {{a, b, c}, {b, d, c}};
                for (const auto& t : tris) {
                    polfile::Face& f = o.faces.emplace_back();
                    for (int k = 0; k < 3; ++k) {
                        f.v[k] = f.uv1[k] = t[k];
                        normal(t[k], f.normals + 3 * k);
                    }
                }
            }
    }
    return model;
}

// One packed or stored entry as it lies in the archive file.
struct EntrySpan {
    bool png = false;
    long offset = 0;        // of the stream (packed) or the bytes (stored)
    std::size_t length = 0; // of the same
    std::size_t unpacked = 0;
};

// An archive file under a base folder, its entries' places, and a resource
// manager over it (made anew per fetch so that nothing is warm).
class ArchivedModel {
public:
    explicit ArchivedModel(int faces)
    {
        kSurfaceFactoryComponent.create(ComponentContext{});
        kGraphComponent.create(ComponentContext{});
        decoder_ = new decodecg::CDecodeCG;
        const std::string folder = std::string(kModel) + "\\";
        const std::string opr = "DrawShadow = true\nSpecularPower = 20\nMeshPart = \"part1\"\nSpecularColor = "
                                "(0.5, 0.5, 0.5)\nMesh = \"part3\"\nZWrite = false\n";
        qarpack::CArchiveWriter writer;
        const Bytes pol = polfile::Write(SkinnedModel(faces));
        writer.AddBytes(folder + "Bench.pol", pol);
        writer.AddBytes(folder + "Bench.opr", Bytes(opr.begin(), opr.end()));
        for (int i = 0; i < kObjects; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "tex%02d.png", i);
            // PNG is packed already: the archive stores it as it is.
            writer.AddBytes(folder + name, Texture(i % 2 ? 256 : 512, i % 4 == 3, i), sealengine::qar::kTypeStored);
        }
        std::string error;
        if (!writer.Build(archive_, error)) {
            std::fprintf(stderr, "poly_data_bench: %s\n", error.c_str());
            std::abort();
        }
        tmp_.Write("base/Data/3DData.red", archive_);
        path_ = tmp_.Join("base/Data/3DData.red");
        base_ = platform::fs::FromNativePath(tmp_.Join("base"));
        ReadIndex();
        polSize = pol.size();
    }
    ~ArchivedModel()
    {
        decoder_->Release();
        kGraphComponent.release();
        kSurfaceFactoryComponent.release();
    }
    ArchivedModel(const ArchivedModel&) = delete;
    ArchivedModel& operator=(const ArchivedModel&) = delete;

    std::unique_ptr<sealengine::CResourceManager> OpenManager()
    {
        // The graph draws the texture atlases that combining makes.
        auto manager =
            std::make_unique<sealengine::CResourceManager>(GetGraphComponent(), decoder_, GetSurfaceFactoryComponent());
        sealengine::CGameTextureManager::Of(*manager);
        if (!manager->Open(base_))
            return nullptr;
        return manager;
    }

    const std::string& Path() const { return path_; }
    const std::vector<EntrySpan>& Spans() const { return spans_; }
    std::size_t polSize = 0;

private:
    static std::uint32_t U32(const Bytes& b, std::size_t at)
    {
        return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
            std::uint32_t(b[at + 3]) << 24;
    }
    // The index in the order the entries were added (version 2: two strings a record).
    void ReadIndex()
    {
        const std::uint32_t count = U32(archive_, 8);
        std::size_t at = sealengine::qar::kHeaderSize;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t offset = U32(archive_, at), size = U32(archive_, at + 4), type = U32(archive_, at + 8);
            at += 12;
            for (int text = 0; text < 2; ++text) // the name, then the alias
                at = std::size_t(std::find(archive_.begin() + long(at), archive_.end(), 0) - archive_.begin()) + 1;
            EntrySpan span;
            if (type == sealengine::qar::kTypePacked) {
                span.offset = long(offset + sealengine::qar::kPackedHeaderSize);
                span.unpacked = U32(archive_, offset + 8);
                span.length = U32(archive_, offset + 12);
            } else {
                span.png = true;
                span.offset = long(offset);
                span.length = size;
            }
            spans_.push_back(span);
        }
    }

    testsupport::TempFolder tmp_;
    decodecg::CDecodeCG* decoder_ = nullptr;
    Bytes archive_;
    std::string path_, base_;
    std::vector<EntrySpan> spans_;
};

ArchivedModel& ModelOf(int faces)
{
    static std::map<int, std::unique_ptr<ArchivedModel>> models;
    std::unique_ptr<ArchivedModel>& model = models[faces];
    if (!model)
        model = std::make_unique<ArchivedModel>(faces);
    return *model;
}

// One fetch through a fresh manager (empty caches; the archive index is read
// as the component opens it, not part of a model fetch): the faces, or -1.
// timed brackets the fetch alone.
template <class Timed>
std::int64_t FetchOnce(ArchivedModel& model, Timed&& timed)
{
    std::unique_ptr<sealengine::CResourceManager> manager = model.OpenManager();
    RefPtr<sealengine::CPolyData> data;
    timed([&] { data = manager ? sealengine::FetchPolyData(*manager, kModel) : nullptr; });
    return data ? std::int64_t{data->faceCount} : -1;
}

void GetPolyData(benchmark::State& state)
{
    ArchivedModel& model = ModelOf(int(state.range(0)));
    std::int64_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        faces = FetchOnce(model, [&](auto&& fetch) {
            state.ResumeTiming();
            fetch();
            state.PauseTiming();
        });
        state.ResumeTiming();
        if (faces < 0) {
            state.SkipWithError("the model does not load");
            break;
        }
    }
    state.counters["faces"] = double(faces);
    state.counters["pol_bytes"] = double(model.polSize);
}

void BM_GetPolyData(benchmark::State& state) { GetPolyData(state); }
void BM_GetPolyDataCold(benchmark::State& state) { GetPolyData(state); }

struct PngSource {
    const unsigned char* p;
    std::size_t left;
};

// libpng's read of one PNG into 4-byte blue-green-red-alpha rows, the form of
// the engine's surfaces.
bool DecodePng(const unsigned char* data, std::size_t size, Bytes& pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    PngSource source{data, size};
    png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
        auto* src = static_cast<PngSource*>(png_get_io_ptr(p));
        if (n > src->left)
            png_error(p, "short");
        std::memcpy(out, src->p, n);
        src->p += n;
        src->left -= n;
    });
    png_read_info(png, info);
    png_set_bgr(png);
    if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const std::size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    pixels.resize(w * h * 4);
    std::vector<png_bytep> rows(h);
    for (std::size_t y = 0; y < h; ++y)
        rows[y] = pixels.data() + w * 4 * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// zlib and libpng alone on the model's entries, read from the same file entry
// by entry as the archive reader does.
bool LibrariesOnce(const ArchivedModel& model)
{
    std::FILE* file = std::fopen(model.Path().c_str(), "rb");
    if (!file)
        return false;
    bool ok = true;
    for (const EntrySpan& span : model.Spans()) {
        Bytes bytes(span.length), out;
        std::fseek(file, span.offset, SEEK_SET);
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (ok && span.png) {
            ok = DecodePng(bytes.data(), bytes.size(), out);
        } else if (ok) {
            out.resize(span.unpacked);
            uLongf n = uLongf(out.size());
            ok = uncompress(out.data(), &n, bytes.data(), uLong(bytes.size())) == Z_OK;
        }
        benchmark::DoNotOptimize(out.data());
        if (!ok)
            break;
    }
    std::fclose(file);
    return ok;
}

void BM_ZlibPngBaseline(benchmark::State& state)
{
    ArchivedModel& model = ModelOf(int(state.range(0)));
    for (auto _ : state)
        if (!LibrariesOnce(model)) {
            state.SkipWithError("zlib or libpng failed");
            break;
        }
}

// Side by side at each size: our fetch, then the libraries alone.
BENCHMARK(BM_GetPolyData)->Arg(5000)->Arg(50000)->Arg(200000)->Apply(Warm)->UseRealTime();
BENCHMARK(BM_ZlibPngBaseline)->Arg(5000)->Arg(50000)->Arg(200000)->Apply(Warm)->UseRealTime();

// ---- The net figure and its growth ------------------------------------------

// Processor time of the whole process, every thread: a busy machine stretches
// wall time, far less this.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Minor page faults of the process so far: memory the kernel hands out anew.
double MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

// The main heap's extent, in megabytes: what the allocator took from the
// kernel by moving the program break (mappings of large blocks apart).
double HeapMB() { return double(mallinfo2().arena) / (1024.0 * 1024.0); }

// The process's resident peak (VmHWM) or current size (VmRSS), in megabytes.
double StatusMB(const char* field)
{
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file)
        return 0;
    char line[256];
    double kb = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kb = std::atof(line + length + 1);
    std::fclose(file);
    return kb / 1024.0;
}

// Starts a new resident peak from the present size.
void ResetResidentPeak()
{
    if (std::FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[std::size_t(q * double(v.size() - 1) + 0.5)];
}

// The engine's own cost of a fetch, net of zlib and libpng, at the three
// sizes: each round runs, per size, a fetch and the libraries alone back to
// back (their order alternating), so a change in the machine's load falls on
// both sides of a pair; net = the median over rounds of fetch - libraries, in
// processor time. Reported: net_5k, net_50k, net_200k (ms), the growth ratios
// x_50k_5k and x_200k_50k of those medians, and the quartiles of the
// per-round x_200k_50k as its spread. The time column is net_200k. Memory
// of a fetch (untimed): faults_* the median minor page faults, heapMB_* the
// largest growth of the main heap, peakMB_* the largest growth of the resident
// peak, and grew_* the share of rounds whose heap grew (memory fresh from the
// kernel rather than reused).
void BM_GetPolyDataNet(benchmark::State& state)
{
    // Argument 1: from here on the allocator keeps what is freed, as the game
    // sets it at start-up, so the figure is the engine's work without the
    // kernel's first touch of new pages; argument 0 has the allocator's
    // defaults. Registered last for it.
    if (state.range(0) == 1)
        platform::process::KeepFreedMemory();
    constexpr int kSizes[3] = {5000, 50000, 200000};
    constexpr int kWarmRounds = 2, kRounds = 21;
    std::vector<double> net[3], fetched[3], libraries[3], faults[3], heapGrowth[3], peak[3];
    auto timeOf = [](auto&& run) {
        const double start = ProcessSeconds();
        run();
        return (ProcessSeconds() - start) * 1e3;
    };
    for (auto _ : state) {
        for (int round = 0; round < kWarmRounds + kRounds; ++round)
            for (int s = 0; s < 3; ++s) {
                ArchivedModel& model = ModelOf(kSizes[s]);
                double fetchMs = 0, librariesMs = 0, fetchFaults = 0, heapBefore = 0, heapAfter = 0, residentPeak = 0;
                bool ok = true;
                auto fetch = [&] {
                    ok = ok && FetchOnce(model, [&](auto&& f) {
                                   ResetResidentPeak();
                                   const double resident = StatusMB("VmRSS");
                                   heapBefore = HeapMB();
                                   fetchFaults = MinorFaults();
                                   fetchMs = timeOf(f);
                                   fetchFaults = MinorFaults() - fetchFaults;
                                   heapAfter = HeapMB();
                                   residentPeak = StatusMB("VmHWM") - resident;
                               }) > 0;
                };
                auto alone = [&] { librariesMs = timeOf([&] { ok = ok && LibrariesOnce(model); }); };
                if (round % 2) {
                    fetch();
                    alone();
                } else {
                    alone();
                    fetch();
                }
                if (!ok) {
                    state.SkipWithError("a fetch or the libraries failed");
                    return;
                }
                if (round < kWarmRounds)
                    continue;
                net[s].push_back(fetchMs - librariesMs);
                fetched[s].push_back(fetchMs);
                libraries[s].push_back(librariesMs);
                faults[s].push_back(fetchFaults);
                heapGrowth[s].push_back(heapAfter - heapBefore);
                peak[s].push_back(residentPeak);
            }
        state.SetIterationTime(Median(net[2]) * 1e-3);
    }
    const char* names[3] = {"5k", "50k", "200k"};
    double median[3];
    for (int s = 0; s < 3; ++s) {
        median[s] = Median(net[s]);
        state.counters[std::string("net_") + names[s]] = median[s];
        state.counters[std::string("fetch_") + names[s]] = Median(fetched[s]);
        state.counters[std::string("libs_") + names[s]] = Median(libraries[s]);
        state.counters[std::string("faults_") + names[s]] = Median(faults[s]);
        // Bimodal over rounds (the heap was cut back before the fetch, or
        // not): the largest figures and the share of rounds that grew.
        state.counters[std::string("heapMB_") + names[s]] =
            *std::max_element(heapGrowth[s].begin(), heapGrowth[s].end());
        state.counters[std::string("peakMB_") + names[s]] = *std::max_element(peak[s].begin(), peak[s].end());
        state.counters[std::string("grew_") + names[s]] =
            double(std::count_if(heapGrowth[s].begin(), heapGrowth[s].end(), [](double mb) { return mb > 1.0; })) /
            double(heapGrowth[s].size());
    }
    state.counters["x_50k_5k"] = median[1] / median[0];
    state.counters["x_200k_50k"] = median[2] / median[1];
    std::vector<double> ratios;
    for (std::size_t r = 0; r < net[2].size(); ++r)
        ratios.push_back(net[2][r] / net[1][r]);
    state.counters["x_200k_50k_q1"] = Quantile(ratios, 0.25);
    state.counters["x_200k_50k_q3"] = Quantile(ratios, 0.75);
}
BENCHMARK(BM_GetPolyDataNet)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
