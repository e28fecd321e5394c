// model3d-info: loads one model from a game's 3D archive through the resource
// manager, as a scene object would, and writes what the engine made of it:
//
//   model3d_info_example [--base DIR] [--model NAME] [--out DIR] [--check]
//
// DIR/Data/3DData.red is the archive (by default the one made at build time
// from crate.txt, Crate.opr and the pictures of model3d_info_pictures);
// NAME is the model's resource name ("Model\Crate"). Into the output folder
// go the statistics texts (statistics.txt, bones.txt, materials.txt and
// meshes.txt, in UTF-8), every texture atlas of the model as a PNG and its
// height map (heightmap.png, see WriteHeightMap). --check compares the texts,
// and the pictures' pixels, with those in expected/ beside this source; with
// TOBIN_WRITE_GOLDEN=1 it writes them anew instead.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/component/ref_ptr.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/model/poly_data.h"
#include "examples/common/pictures.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"

namespace {

using sealengine::CPolyData;

const char* const kTexts[] = {"statistics.txt", "bones.txt", "materials.txt", "meshes.txt"};

template <typename... Values>
std::string Format(const char* format, Values... values)
{
    const int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0)
        return {};
    std::string text(std::size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.resize(std::size_t(length));
    return text;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out.flush());
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The engine's texts are Shift-JIS; the files are for people.
std::string Utf8(const std::string& sjis) { return platform::text::CP932ToUTF8(sjis); }

std::string BonesText(const CPolyData& data)
{
    std::string text = Format("bones = %d, root = %d\n", int(data.bones.size()), int(data.FindRootBone()));
    for (std::size_t i = 0; i < data.bones.size(); ++i) {
        const sealengine::PolyBoneRecord& bone = data.bones[i];
        const auto& r = bone.local.rotation;
        const auto& t = bone.local.translation;
        text += Format("[%3d] \"%s\" parent %d\n", int(i), Utf8(bone.name).c_str(), int(bone.parentIndex));
        text += Format("    rotation (%.4f, %.4f, %.4f, %.4f), translation (%.4f, %.4f, %.4f)\n", r.x, r.y, r.z, r.w,
                       t.x, t.y, t.z);
    }
    return text;
}

std::string MaterialsText(const CPolyData& data)
{
    std::string text = Utf8(data.materials.GetStatisticsText());
    text += Format("texture memory = %d bytes\n", int(data.materials.GetTextureMemorySize()));
    for (const auto& [key, material] : data.materials.Materials()) {
        if (!material)
            continue;
        text += Format("key %d \"%s\":", int(key), Utf8(material->name).c_str());
        for (const RefPtr<sealengine::CGameTexture>& texture : material->gameTextures.textures) {
            ISurface* image = texture ? texture->image.Get() : nullptr;
            text += image ? Format(" %dx%d", image->GetWidth(), image->GetHeight()) : std::string(" none");
        }
        text += "\n";
    }
    return text;
}

std::string MeshesText(const CPolyData& data)
{
    std::string text =
        Format("meshes = %d, faces = %d, vertices = %d, normals = %d, tangents = %d\n", int(data.meshes.size()),
               int(data.faceCount), int(data.vertices.size()), int(data.normals.size()), int(data.tangents.size()));
    for (std::size_t i = 0; i < data.meshes.size(); ++i) {
        const sealengine::CPolyMesh* mesh = data.meshes[i];
        if (!mesh)
            continue;
        text += Format("[%3d] \"%s\" material %d/%d, faces %d, bones", int(i), Utf8(mesh->name).c_str(),
                       int(mesh->materialKey), int(mesh->subMaterialIndex), int(mesh->faces.size()));
        for (std::int32_t bone : mesh->usedBones)
            text += Format(" %d", int(bone));
        text += "\n";
        text += Format("    shadow %d, zwrite %d, alpha %d, additive %d, lighting %d, collision %d, height %d\n",
                       mesh->drawShadow, mesh->depthWrite, mesh->alpha, int(mesh->additive), mesh->lighting,
                       mesh->collision, mesh->heightDetection);
        text += Format("    specular (%.2f, %.2f, %.2f, %.2f) power %.2f, uv scroll (%.2f, %.2f)\n",
                       mesh->specularColour[0], mesh->specularColour[1], mesh->specularColour[2],
                       mesh->specularColour[3], mesh->specularPower, mesh->uvScroll[0], mesh->uvScroll[1]);
    }
    return text;
}

// Every texture atlas the model was given by texture combining: the game
// textures of the materials at and above the combined-material base, written
// from their images.
bool WriteAtlases(const CPolyData& data, const std::filesystem::path& out, std::vector<std::string>& written)
{
    for (const auto& [key, material] : data.materials.Materials()) {
        if (key < data.combinedMaterialBase || !material)
            continue;
        for (std::size_t i = 0; i < material->gameTextures.textures.size(); ++i) {
            const sealengine::CGameTexture* texture = material->gameTextures.textures[i].Get();
            if (!texture || !texture->image)
                continue;
            const std::string name = Format("atlas-%d-%d.png", int(key - data.combinedMaterialBase), int(i));
            if (!examples::WritePng(*texture->image.Get(), (out / name).string()))
                return false;
            written.push_back(name);
        }
    }
    return true;
}

// The model's height map: the ground's height sampled at the centres of a
// kHeightMapSide-square grid over the model's X/Z extent (column = X, row =
// Z, both from the low end), as a grey PNG. The lowest ground corner shows
// as grey 64, the highest as 255, linearly between, so the lowest ground
// stays apart from a sample with no ground under it, which is black (0). Nothing is written for a model without ground.
constexpr int kHeightMapSide = 128;

bool WriteHeightMap(const CPolyData& data, const std::filesystem::path& out, bool& written)
{
    written = false;
    const sealengine::CHeightDetection& ground = data.heightDetection;
    if (!ground.built || ground.polygons.empty() || data.vertices.empty())
        return true;
    float minX = data.vertices.front().position[0], maxX = minX;
    float minZ = data.vertices.front().position[2], maxZ = minZ;
    for (const sealengine::PolyVertexRecord& v : data.vertices) {
        minX = std::min(minX, v.position[0]), maxX = std::max(maxX, v.position[0]);
        minZ = std::min(minZ, v.position[2]), maxZ = std::max(maxZ, v.position[2]);
    }
    float low = ground.polygons.front().corners[0].y, high = low;
    for (const sealengine::HeightPolygon& polygon : ground.polygons)
        for (const auto& corner : polygon.corners)
            low = std::min(low, corner.y), high = std::max(high, corner.y);

    const RefPtr<ISurface> image =
        examples::PaintSurface(kHeightMapSide, kHeightMapSide, false, [&](int column, int row) {
            const float x = minX + (maxX - minX) * (float(column) + 0.5f) / float(kHeightMapSide);
            const float z = minZ + (maxZ - minZ) * (float(row) + 0.5f) / float(kHeightMapSide);
            float height = 0.0f;
            int grey = 0;
            if (ground.GetHeight(x, z, height)) {
                const float t = high > low ? (height - low) / (high - low) : 1.0f;
                grey = 64 + int(std::lround(191.0f * std::clamp(t, 0.0f, 1.0f)));
            }
            return examples::Rgba{grey, grey, grey};
        });
    if (!image)
        return false;
    written = examples::WritePng(*image.Get(), (out / "heightmap.png").string());
    return written;
}

// A picture's pixels as red, green, blue, alpha bytes, from whatever form
// the decoder gave (24 or 32 bits, alpha in the pixel or a plane of its own);
// empty when the bytes are no picture.
std::vector<unsigned char> Pixels(const std::string& bytes, int& width, int& height)
{
    width = height = 0;
    std::vector<unsigned char> rgba;
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX))
        return rgba;
    decodecg::CDecodeCG decoder;
    ICGSurface* surface = decoder.Decode(bytes.data(), int(bytes.size()));
    if (!surface)
        return rgba;
    width = surface->GetWidth(), height = surface->GetHeight();
    const int step = surface->GetBitsPerPixel() / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = surface->HasPixel() ? surface->GetPixelAddress(x, y) : nullptr;
            const unsigned char* plane = surface->GetAlphaAddress(x, y);
            rgba.push_back(p ? p[2] : 0), rgba.push_back(p ? p[1] : 0), rgba.push_back(p ? p[0] : 0);
            rgba.push_back(plane ? *plane : p && step == 4 && surface->HasAlpha() ? p[3] : 255);
        }
    surface->Release();
    return rgba;
}

// Compares each text with its expected copy and each picture's pixels with
// its expected copy's; with TOBIN_WRITE_GOLDEN=1 the copies are written anew.
bool Check(const std::filesystem::path& out, const std::filesystem::path& expected,
           const std::vector<std::string>& pictures)
{
    const char* write = std::getenv("TOBIN_WRITE_GOLDEN");
    const bool golden = write && std::string(write) == "1";
    bool same = true;
    if (golden) {
        // Pictures the model no longer makes must not linger as expected.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(expected, error))
            if (entry.path().extension() == ".png")
                std::filesystem::remove(entry.path(), error);
    } else {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(expected, error)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".png" &&
                std::find(pictures.begin(), pictures.end(), name) == pictures.end()) {
                std::fprintf(stderr, "model3d-info: %s expected but not made\n", name.c_str());
                same = false;
            }
        }
    }
    for (const std::string& name : pictures) {
        const std::string made = ReadFile(out / name);
        if (golden) {
            std::filesystem::create_directories(expected);
            WriteFile(expected / name, made);
            continue;
        }
        int madeWidth, madeHeight, wantWidth, wantHeight;
        const std::vector<unsigned char> a = Pixels(made, madeWidth, madeHeight);
        const std::vector<unsigned char> b = Pixels(ReadFile(expected / name), wantWidth, wantHeight);
        if (b.empty()) {
            std::fprintf(stderr, "model3d-info: %s has no expected picture\n", name.c_str());
            same = false;
        } else if (madeWidth != wantWidth || madeHeight != wantHeight) {
            std::fprintf(stderr, "model3d-info: %s made %dx%d, expected %dx%d\n", name.c_str(), madeWidth, madeHeight,
                         wantWidth, wantHeight);
            same = false;
        } else if (a != b) {
            const std::size_t at = std::size_t(std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin()) / 4;
            std::fprintf(stderr, "model3d-info: %s differs first at pixel (%d, %d)\n", name.c_str(),
                         int(at % std::size_t(madeWidth)), int(at / std::size_t(madeWidth)));
            same = false;
        }
    }
    for (const char* name : kTexts) {
        const std::string made = ReadFile(out / name);
        if (golden) {
            std::filesystem::create_directories(expected);
            WriteFile(expected / name, made);
            continue;
        }
        const std::string want = ReadFile(expected / name);
        if (made == want)
            continue;
        same = false;
        // The first line that differs, to show what changed.
        std::istringstream a(made), b(want);
        std::string la, lb;
        for (int line = 1;; ++line) {
            const bool moreMade = bool(std::getline(a, la)), moreWanted = bool(std::getline(b, lb));
            if (!moreMade && !moreWanted)
                break;
            if (!moreMade || !moreWanted || la != lb) {
                std::fprintf(stderr, "model3d-info: %s line %d\n  made:     %s\n  expected: %s\n", name, line,
                             moreMade ? la.c_str() : "(end)", moreWanted ? lb.c_str() : "(end)");
                break;
            }
        }
    }
    return same;
}

int Run(const std::string& base, const std::string& modelName, const std::filesystem::path& out, bool check)
{
    auto decoder = RefPtr<decodecg::CDecodeCG>::Adopt(new decodecg::CDecodeCG);
    auto resources = std::make_unique<sealengine::CResourceManager>(GetGraphComponent(), decoder.Get(),
                                                                    GetSurfaceFactoryComponent());
    sealengine::CGameTextureManager::Of(*resources);
    if (!resources->Open(platform::fs::FromNativePath(base))) {
        std::fprintf(stderr, "model3d-info: %s/Data/3DData.red cannot be read\n", base.c_str());
        return 1;
    }
    const std::string model = platform::text::UTF8ToCP932(modelName);
    if (!resources->Exists(sealengine::CResourceManager::MakePolFileName(model))) {
        std::fprintf(stderr, "model3d-info: the archive has no model %s\n", modelName.c_str());
        return 1;
    }
    RefPtr<sealengine::CPolyData> held = sealengine::FetchPolyData(*resources, model);
    sealengine::CPolyData* data = held.Get();
    sealengine::FlushSealEngineErrors();
    if (!data) {
        std::fprintf(stderr, "model3d-info: the model %s does not load\n", modelName.c_str());
        return 1;
    }

    int result = 0;
    std::filesystem::create_directories(out);
    const std::string texts[] = {Utf8(data->GetStatisticsText()), BonesText(*data), MaterialsText(*data),
                                 MeshesText(*data)};
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        if (!WriteFile(out / kTexts[i], texts[i]))
            result = 1;
    std::vector<std::string> pictures;
    bool heightMap = false;
    if (!WriteAtlases(*data, out, pictures) || !WriteHeightMap(*data, out, heightMap))
        result = 1;
    const int atlases = int(pictures.size());
    if (heightMap)
        pictures.push_back("heightmap.png");
    std::printf("%s: %d meshes, %d faces, %d atlases, %s, written to %s\n", modelName.c_str(), int(data->meshes.size()),
                int(data->faceCount), atlases, heightMap ? "a height map" : "no height map", out.string().c_str());
    held.Reset(); // before its manager
    resources.reset();
    if (result == 0 && check && !Check(out, MODEL3D_INFO_EXPECTED, pictures))
        result = 1;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::string base = MODEL3D_INFO_BASE;
    std::string model = "Model\\Crate";
    std::string out = "model3d-info";
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--base" && i + 1 < argc)
            base = argv[++i];
        else if (arg == "--model" && i + 1 < argc)
            model = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--check")
            check = true;
        else {
            std::fprintf(stderr, "usage: model3d_info_example [--base DIR] [--model NAME] [--out DIR] [--check]\n");
            return 2;
        }
    }
    sealengine::SetSealEngineMainThread(std::this_thread::get_id());
    kSurfaceFactoryComponent.create(ComponentContext{});
    kGraphComponent.create(ComponentContext{});
    const int result = Run(base, model, out, check);
    kGraphComponent.release();
    kSurfaceFactoryComponent.release();
    return result;
}
