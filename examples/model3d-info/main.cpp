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
// height map. --check compares the texts with those in expected/ beside this
// source; with TOBIN_WRITE_GOLDEN=1 it writes them anew instead.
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
#include "engine3d/core/error_report.h"
#include "engine3d/core/resource_manager.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/model/poly_data.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"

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
        for (const sealengine::CGameTexture* texture : material->gameTextures.textures) {
            ISurface* image = texture ? texture->image : nullptr;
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
// from their images. None while no atlas is made.
bool WriteAtlases(const CPolyData& data, const std::filesystem::path& out, int& written)
{
    written = 0;
    for (const auto& [key, material] : data.materials.Materials()) {
        if (key < data.combinedMaterialBase || !material)
            continue;
        for (std::size_t i = 0; i < material->gameTextures.textures.size(); ++i) {
            const sealengine::CGameTexture* texture = material->gameTextures.textures[i];
            if (!texture || !texture->image)
                continue;
            const std::vector<unsigned char> png = cgconv::EncodePNG(*texture->image);
            const std::string name = Format("atlas-%d-%d.png", int(key - data.combinedMaterialBase), int(i));
            if (png.empty() || !WriteFile(out / name, std::string(png.begin(), png.end())))
                return false;
            ++written;
        }
    }
    return true;
}

// The model's height map, from its height-detection grid, as a PNG.
// To connect: the grid is not part of the polygon data yet; until it is,
// nothing is written.
bool WriteHeightMap(const CPolyData& /*data*/, const std::filesystem::path& /*out*/) { return true; }

// Compares each text with its expected copy; with TOBIN_WRITE_GOLDEN=1 the
// copies are written anew.
bool Check(const std::filesystem::path& out, const std::filesystem::path& expected)
{
    const char* write = std::getenv("TOBIN_WRITE_GOLDEN");
    bool same = true;
    for (const char* name : kTexts) {
        const std::string made = ReadFile(out / name);
        if (write && std::string(write) == "1") {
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
    resources->SetBuilders({.polyData = sealengine::BuildPolyData, .motionData = {}});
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
    auto* data = static_cast<CPolyData*>(resources->GetPolyData(model));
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
    int atlases = 0;
    if (!WriteAtlases(*data, out, atlases) || !WriteHeightMap(*data, out))
        result = 1;
    std::printf("%s: %d meshes, %d faces, %d atlases, written to %s\n", modelName.c_str(), int(data->meshes.size()),
                int(data->faceCount), atlases, out.string().c_str());
    data->Release();
    resources.reset();
    if (result == 0 && check && !Check(out, MODEL3D_INFO_EXPECTED))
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
