// Builds polygon data from arbitrary ".pol"/".opr" pairs: the first four
// bytes (little-endian) give the ".pol" length, the ".pol" bytes follow and
// the rest is the ".opr" text. Material images come from a small archive
// holding the pictures the stock models name. A model that builds must keep
// every index in range, and build the same again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/component/component_descriptor.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/model/poly_data.h"
#include "platform/fs/native_path.h"
#include "platform/ui/message_box.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"
#include "tools/qarpack/qar_writer.h"

namespace {

using namespace sealengine;

// Paints a square gradient and returns it as PNG bytes, the same for the same side. The surface
// factory component must already exist. With side 4 the largest channel value is 40 * 3 = 120;
// from side 8 on, 40 * 7 = 280 would wrap to 24 in the cast.
std::vector<unsigned char> Picture(int side)
{
    ISurface* surface = GetSurfaceFactoryComponent()->CreateSurface(side, side, 32);
    if (!surface)
        std::abort();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            unsigned char* p = surface->GetPixelAddress(x, y);
            p[0] = static_cast<unsigned char>(40 * x), p[1] = static_cast<unsigned char>(40 * y), p[2] = 128,
            p[3] = 255;
        }
    std::vector<unsigned char> png = cgconv::EncodePNG(*surface);
    // The encoded bytes stand on their own, so the surface can go before they are returned.
    surface->Release();
    return png;
}

// The archive, its resource manager and the game textures over it, made
// once for the process.
struct Textures {
    Textures()
    {
        // Set before anything can raise a message, so that a box answers itself and the run does
        // not wait for a user.
        platform::ui::SetMessageAnswerProvider(
            [](const platform::ui::MessageBoxRequest&) { return platform::ui::MessageAnswer::Ok; });
        SetSealEngineMainThread(std::this_thread::get_id());
        // The factory has to be up before Picture() paints on its surfaces and before the resource
        // manager is handed it.
        if (!kSurfaceFactoryComponent.create(ComponentContext{}))
            std::abort();
        decoder = new decodecg::CDecodeCG;
        qarpack::CArchiveWriter writer;
        for (const char* name : {"Model\\Fuzz\\floor.png", "Model\\Fuzz\\cube.png", "Model\\Fuzz\\cube_n.png"})
            writer.AddBytes(name, Picture(4));
        std::vector<unsigned char> image;
        std::string error;
        char pattern[] = "/tmp/poly_data_fuzzer.XXXXXX";
        // mkdtemp fills in the X's of the pattern in place, so the folder name is read from it
        // only afterwards. Build is tried first, so a failed build leaves no folder behind.
        if (!writer.Build(image, error) || !mkdtemp(pattern))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "base" / "Data");
        // The unnamed stream closes at the end of this statement, so the archive is complete on
        // disk before Open looks for it.
        std::ofstream(folder / "base" / "Data" / "3DData.red", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        resources = std::make_unique<CResourceManager>(nullptr, decoder, GetSurfaceFactoryComponent(), nullptr);
        if (!resources->Open(platform::fs::FromNativePath((folder / "base").string())))
            std::abort();
        manager = CGameTextureManager::Of(*resources);
    }
    // Undoes the set-up in reverse: the resource manager goes before the decoder and the factory
    // it was given, and the folder goes last, once its user is gone.
    ~Textures()
    {
        resources.reset();
        decoder->Release();
        kSurfaceFactoryComponent.release();
        std::error_code ignored;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of the destructor.
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    decodecg::CDecodeCG* decoder = nullptr;
    std::unique_ptr<CResourceManager> resources;
    // Got from the resource manager and not released here; not to be used after resources is
    // reset.
    CGameTextureManager* manager = nullptr;
};

// Lets unique_ptr give the model up through Release instead of delete, on the early return as
// well.
struct Releaser {
    void operator()(CPolyData* data) const { data->Release(); }
};

// For size 3 the indices 0 to 2 pass while -1 and 3 fail; for size 0 nothing passes.
bool Valid(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// Traps at the first broken rule, which the fuzzer records as a crash of that input. It is called
// only on a model whose Build succeeded.
void Check(const CPolyData& data)
{
    bool wantsGrid = false;
    for (const CPolyMesh* mesh : data.meshes) {
        if (!mesh)
            __builtin_trap();
        wantsGrid = wantsGrid || mesh->heightDetection;
        // A mesh may use more bones than the limit only if it has at most one face.
        if (static_cast<std::int32_t>(mesh->usedBones.size()) > data.boneLimit && mesh->faces.size() > 1)
            __builtin_trap();
        for (const CPolyFace& face : mesh->faces)
            for (const CPolyVertex& corner : face.corners)
                if (!Valid(corner.vertexIndex, data.vertices.size()) || !Valid(corner.normalIndex, data.normals.size()))
                    __builtin_trap();
    }
    // Tangents are all or nothing: none, or exactly one for each vertex.
    if (!data.tangents.empty() && data.tangents.size() != data.vertices.size())
        __builtin_trap();
    if (data.faceCount != data.CountFaces())
        __builtin_trap();

    // The grid must be built exactly when some mesh asks for height detection, and must hold no
    // polygons when none does. A grid that was asked for may still be empty.
    const CHeightDetection& grid = data.heightDetection;
    if (grid.built != (wantsGrid ? 1 : 0) || (!wantsGrid && !grid.polygons.empty()))
        __builtin_trap();
    math::Matrix4 identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // Probes each polygon at the mean of its corners, which lies within the triangle seen from
    // above: corners (0, 0), (3, 0) and (0, 3) give (1, 1). A miss is accepted; a hit with a NaN
    // height is not.
    for (const HeightPolygon& polygon : grid.polygons) {
        const float x = (polygon.corners[0].x + polygon.corners[1].x + polygon.corners[2].x) / 3.0f;
        const float z = (polygon.corners[0].z + polygon.corners[1].z + polygon.corners[2].z) / 3.0f;
        float height = 0.0f;
        if (grid.GetHeight(x, z, height) && std::isnan(height))
            __builtin_trap();
        // The segment runs from one unit above the first corner's height to one below, drifting
        // 0.5 along x. Its result is not looked at: the call only has to survive.
        math::Vector3 point;
        grid.IntersectSegment({x, polygon.corners[0].y + 1.0f, z}, {x + 0.5f, polygon.corners[0].y - 1.0f, z}, identity,
                              point);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Textures textures;
    if (size < 4)
        return 0;
    // Bytes 2C 01 00 00 give 300. The top byte is widened before its shift, since in a plain int a
    // value of 0x80 or more would reach the sign bit.
    std::size_t polSize = data[0] | data[1] << 8 | data[2] << 16 | std::size_t(data[3]) << 24;
    const std::uint8_t* pol = data + 4;
    // A length beyond the input is cut to what is left: with 50 bytes and a claim of 300, the
    // model gets 46 and the property text none.
    polSize = std::min(polSize, size - 4);
    const char* opr = reinterpret_cast<const char*>(pol + polSize);
    const std::size_t oprSize = size - 4 - polSize;

    std::unique_ptr<CPolyData, Releaser> model(new CPolyData("Model\\Fuzz", textures.manager, nullptr));
    if (!model->Build(oprSize, pol, polSize, oprSize ? opr : nullptr, "Model\\Fuzz\\Fuzz.pol", nullptr, nullptr))
        return 0;
    Check(*model);
    const std::int32_t faces = model->faceCount;
    const std::size_t polygons = model->heightDetection.polygons.size();
    // Builds into the same object again, so anything the first build left behind and the second
    // added to would show as a changed face or polygon count.
    if (!model->Build(oprSize, pol, polSize, oprSize ? opr : nullptr, "Model\\Fuzz\\Fuzz.pol", nullptr, nullptr) ||
        model->faceCount != faces || model->heightDetection.polygons.size() != polygons)
        __builtin_trap();
    return 0;
}
