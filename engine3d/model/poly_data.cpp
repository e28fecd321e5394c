// CPolyData, the engine's model: built once from a ".pol" image and its ".opr"
// property text, then shared read-only through the model cache. Building makes
// materials, bones and meshes (faces split by material, normals shared,
// tangents), the height grid, texture atlases and merged meshes.
//
// Sections, each opened by its marker line "// [name]":
//   [helpers]    messages, indices, normal hashing, bone sets
//   [build]      clearing, Build, LoadPOL, materials, bones, meshes
//   [faces]      an object's faces and normals, meshes per material
//   [tangents]   tangents; the height grid
//   [atlases]    textures combined into atlases and their materials
//   [meshes]     meshes sorted and merged
//   [properties] the property text applied to the meshes
//   [queries]    bones, faces, statistics; FromSource and FetchPolyData
#include "engine3d/model/poly_data.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/common/path.h"
#include "base/component/ref_ptr.h"
#include "base/fileimage/text_utils.h"
#include "base/interfaces/surface.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/combine_surface.h"
#include "engine3d/model/pol_data.h"
#include "engine3d/model/prp_mesh_settings.h"
#include "platform/text/sjis.h"

namespace sealengine {

// [helpers] Messages, indices, normal hashing, bone sets.
namespace {

using platform::text::Sjis;

constexpr const char* kBadVertexIndex = "オブジェクト名【 %s 】\n頂点インデックスが無効です";
constexpr float kPolScale = 0.0254f;

bool ValidIndex(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// -0 and +0 compare equal, so they must hash alike.
std::uint64_t FloatBits(float f) { return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f); }

std::uint64_t HashNormal(const PolyNormalRecord& r)
{
    constexpr std::uint64_t kOdd = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = 0;
    for (float f : r.normal)
        h = (h ^ FloatBits(f)) * kOdd;
    for (std::int32_t v : {r.vertexIndex, r.objectIndex, r.subMaterialId})
        h = (h ^ static_cast<std::uint32_t>(v)) * kOdd;
    // The slots are taken from the low bits, which the products above draw
    // from the low bits alone: fold the high bits down.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

bool SameNormal(const PolyNormalRecord& a, const PolyNormalRecord& b)
{
    return a.normal[0] == b.normal[0] && a.normal[1] == b.normal[1] && a.normal[2] == b.normal[2] &&
        a.vertexIndex == b.vertexIndex && a.objectIndex == b.objectIndex && a.subMaterialId == b.subMaterialId;
}

bool HasNaN(const PolyNormalRecord& r)
{
    return std::isnan(r.normal[0]) || std::isnan(r.normal[1]) || std::isnan(r.normal[2]);
}

// Bone indices with a flag each for -1 and the model's bones, the indices a
// vertex holds, and an ordered set for any other value.
class BoneSet {
public:
    explicit BoneSet(std::size_t boneCount) : flags_(boneCount + 1, 0) {}

    bool Contains(std::int32_t bone) const
    {
        return Flagged(bone) ? flags_[std::size_t(bone) + 1] != 0 : others_.contains(bone);
    }
    void Insert(std::int32_t bone)
    {
        if (Flagged(bone) ? std::exchange(flags_[std::size_t(bone) + 1], 1) == 0 : others_.insert(bone).second)
            members_.push_back(bone);
    }
    std::size_t Size() const { return members_.size(); }
    void Clear()
    {
        for (std::int32_t bone : members_)
            if (Flagged(bone))
                flags_[std::size_t(bone) + 1] = 0;
        others_.clear();
        members_.clear();
    }

private:
    bool Flagged(std::int32_t bone) const { return bone >= -1 && std::size_t(bone) + 1 < flags_.size(); }

    std::vector<std::uint8_t> flags_;
    std::set<std::int32_t> others_;
    std::vector<std::int32_t> members_;
};

} // namespace

// [build] Clearing, Build, LoadPOL, materials, bones, meshes.
CPolyData::CPolyData(const std::string& name, CGameTextureManager* textures, Cache* owner)
    : CCachedResource(name, owner),
      gameTextures(textures)
{}

CPolyData::~CPolyData() { Clear(); }

void CPolyData::Clear()
{
    heightDetection.Clear();
    tangents.clear();
    bones.clear();
    for (CPolyMesh* mesh : meshes)
        delete mesh;
    meshes.clear();
    vertices.clear();
    normals.clear();
    normalSlots_.clear();
    materials.Clear();
    modelPath.clear();
    faceCount = 0;
}

bool CPolyData::Build(std::size_t oprLength, const void* pol, std::size_t polSize, const char* opr,
                      const std::string& path, ISurfaceFactory* factory, IGraph* graph)
{
    Clear();
    modelPath = path;
    if (!LoadPOL(pol, polSize))
        return false;
    if (materials.AnyNormalMap())
        ComputeTangents();
    if (opr && oprLength > 0)
        ApplyProperties(opr, oprLength); // reported; the model loads anyway
    if (!CombineTextures(factory, graph))
        return false;
    if (!meshes.empty())
        SortMeshes();
    MergeMeshes();
    if (!BuildHeightDetection())
        return false;
    return true;
}

bool CPolyData::LoadPOL(const void* image, std::size_t size)
{
    auto pol = std::make_unique<CPOLData>();
    pol->scale = kPolScale;
    pol->version = -1;
    if (!pol->Load(image, size))
        return false;
    if (!CreateMaterials(*pol))
        return false;
    CreateBones(*pol);
    if (!CreateMeshes(*pol))
        return false;
    faceCount = CountFaces();
    return true;
}

bool CPolyData::CreateMaterials(const CPOLData& pol)
{
    const std::string folder = common::RemoveTrailingBackslash(common::GetFolderPart(modelPath));
    for (std::size_t i = 0; i < pol.materials.size(); ++i) {
        CPolyMaterial* material = CPolyMaterial::Create(pol.materials[i]);
        if (!material)
            return false;
        if (!material->Load(folder, gameTextures)) {
            delete material; // gives back the images it did load
            return false;
        }
        materials.Set(static_cast<std::int32_t>(i), material);
    }
    return true;
}

void CPolyData::CreateBones(const CPOLData& pol)
{
    for (std::size_t i = 0; i < pol.bones.size(); ++i) {
        PolyBoneRecord bone;
        float rotation[4];
        float position[3];
        pol.GetBone(static_cast<int>(i), rotation, position, bone.parentIndex, bone.name);
        bone.local.rotation = {rotation[0], rotation[1], rotation[2], rotation[3]};
        bone.local.translation = {position[0], position[1], position[2]};
        bones.push_back(std::move(bone));
    }
}

bool CPolyData::CreateMeshes(const CPOLData& pol)
{
    // Ascending material index; objects of one material keep file order.
    std::map<std::int32_t, std::vector<int>> byMaterial;
    std::size_t vertexCount = 0;
    for (std::size_t i = 0; i < pol.objects.size(); ++i) {
        byMaterial[pol.objects[i].materialIndex].push_back(static_cast<int>(i));
        vertexCount += pol.objects[i].vertices.size();
    }
    vertices.reserve(vertices.size() + vertexCount);
    // A smooth model has about one normal record per vertex: the index is
    // sized for that at once rather than grown step by step.
    if (normalSlots_.size() < 4 * (normals.size() + vertexCount))
        RebuildNormalIndex(std::bit_ceil(4 * (normals.size() + vertexCount)));
    for (const auto& [material, objects] : byMaterial)
        for (int object : objects)
            if (!BuildObject(pol, object))
                return false;
    return true;
}

// [faces] An object's faces and normals, meshes per material.
bool CPolyData::BuildObject(const CPOLData& pol, int object)
{
    const POLObject& source = pol.objects[static_cast<std::size_t>(object)];
    const CPolyMaterial* material = materials.Find(source.materialIndex);
    const bool hasSubMaterials = material && !material->subMaterials.empty();
    const bool doubleSided = source.name.find("(both)") != std::string::npos;

    const auto vertexBase = static_cast<std::int32_t>(vertices.size());
    for (std::size_t v = 0; v < source.vertices.size(); ++v) {
        PolyVertexRecord record;
        pol.GetVertex(object, static_cast<int>(v), record.position[0], record.position[1], record.position[2],
                      record.boneIndices, record.weights);
        vertices.push_back(std::move(record));
    }

    std::map<std::int32_t, std::vector<CPolyFace>> faces;
    if (!BuildFaces(pol, object, vertexBase, hasSubMaterials, doubleSided, faces))
        return false;
    for (auto& [id, list] : faces)
        if (!MakeMeshes(source.name, source.materialIndex, id, source.hasUV2, source.hasSecondMaterial, list))
            return false;
    return true;
}

std::int32_t CPolyData::FindOrAddNormal(const PolyNormalRecord& record)
{
    const auto next = static_cast<std::int32_t>(normals.size());
    // A NaN equals nothing, not even itself: it always gets a record of its own.
    if (HasNaN(record)) {
        normals.push_back(record);
        return next;
    }
    if ((normals.size() + 1) * 2 > normalSlots_.size())
        RebuildNormalIndex(std::max<std::size_t>(1024, normalSlots_.size() * 2));
    const std::size_t mask = normalSlots_.size() - 1;
    for (std::size_t slot = HashNormal(record) & mask;; slot = (slot + 1) & mask) {
        const std::int32_t found = normalSlots_[slot];
        if (found < 0) {
            normalSlots_[slot] = next;
            normals.push_back(record);
            return next;
        }
        if (SameNormal(normals[static_cast<std::size_t>(found)], record))
            return found;
    }
}

void CPolyData::RebuildNormalIndex(std::size_t slots)
{
    normalSlots_.assign(slots, -1);
    for (std::size_t i = 0; i < normals.size(); ++i)
        if (!HasNaN(normals[i]))
            IndexNormal(static_cast<std::int32_t>(i));
}

// Records already in the list are distinct: each takes the first free slot.
void CPolyData::IndexNormal(std::int32_t record)
{
    const std::size_t mask = normalSlots_.size() - 1;
    std::size_t slot = HashNormal(normals[static_cast<std::size_t>(record)]) & mask;
    while (normalSlots_[slot] >= 0)
        slot = (slot + 1) & mask;
    normalSlots_[slot] = record;
}

bool CPolyData::BuildFaces(const CPOLData& pol, int object, std::int32_t vertexBase, bool hasSubMaterials,
                           bool doubleSided, std::map<std::int32_t, std::vector<CPolyFace>>& faces)
{
    const POLObject& source = pol.objects[static_cast<std::size_t>(object)];
    const std::size_t uvCount = source.uvs.size() / 2;
    // Each list is sized once: a large object's faces are not moved again
    // and again as their list grows, and the lists become the meshes' own.
    std::map<std::int32_t, std::size_t> counts;
    for (const POLFace& face : source.faces)
        ++counts[hasSubMaterials ? face.subMaterialId : 0];
    for (const auto& [id, count] : counts)
        faces[id].reserve(doubleSided ? count * 2 : count);
    // The normal record each vertex of the object took last: the corners of
    // a smooth surface find theirs there without a table look-up.
    std::vector<std::int32_t> lastNormal(source.vertices.size(), -1);
    for (std::size_t f = 0; f < source.faces.size(); ++f) {
        std::int32_t vertexIndices[3], uv1[3], uv2[3], uv3[3], id = 0;
        std::uint32_t colours[3];
        std::uint8_t cornerBytes[3];
        float polNormals[3][3];
        if (!pol.GetFace(object, static_cast<int>(f), vertexIndices, uv1, uv2, uv3, colours, cornerBytes, polNormals,
                         id))
            return false;
        const std::int32_t subId = hasSubMaterials ? id : 0;

        // Made in place in its list (sized above), not copied there.
        std::vector<CPolyFace>& list = faces[subId];
        CPolyFace& face = list.emplace_back();
        for (int k = 0; k < 3; ++k) {
            const int c = 2 - k; // the winding is reversed
            CPolyVertex& corner = face.corners[k];
            corner.vertexIndex = vertexBase + vertexIndices[c];
            PolyNormalRecord normal{
                {polNormals[c][0], polNormals[c][1], polNormals[c][2]}, corner.vertexIndex, object, subId};
            std::int32_t* last =
                ValidIndex(vertexIndices[c], lastNormal.size()) ? &lastNormal[std::size_t(vertexIndices[c])] : nullptr;
            if (last && *last >= 0 && SameNormal(normals[static_cast<std::size_t>(*last)], normal)) {
                corner.normalIndex = *last;
                continue;
            }
            corner.normalIndex = FindOrAddNormal(normal);
            if (last)
                *last = corner.normalIndex;
        }
        for (int k = 0; k < 3; ++k) {
            CPolyVertex& corner = face.corners[k];
            // Bounded by this object's vertices, not only by the whole list.
            const std::int32_t local = corner.vertexIndex - vertexBase;
            if (!ValidIndex(corner.vertexIndex, vertices.size()) || !ValidIndex(local, source.vertices.size())) {
                ReportSealEngineError(Sjis(kBadVertexIndex), source.name.c_str());
                return false;
            }
            const auto& influences = vertices[static_cast<std::size_t>(corner.vertexIndex)].boneIndices;
            for (std::size_t b = 0; b < 4; ++b)
                corner.boneIndices[b] = b < influences.size() ? influences[b] : -1;
        }
        for (int k = 0; k < 3; ++k) {
            const int c = 2 - k;
            CPolyVertex& corner = face.corners[k];
            const std::int32_t sets[3] = {uv1[c], uv2[c], uv3[c]};
            float* targets[3] = {corner.uv1, corner.uv2, corner.uv3};
            for (int s = 0; s < 3; ++s) {
                if (!ValidIndex(sets[s], uvCount))
                    return false;
                targets[s][0] = source.uvs[static_cast<std::size_t>(sets[s]) * 2];
                targets[s][1] = source.uvs[static_cast<std::size_t>(sets[s]) * 2 + 1] + 1.0f;
            }
            corner.colour = colours[c];
            corner.cornerByte = cornerBytes[c];
        }
        if (doubleSided) {
            CPolyFace back = face;
            for (CPolyVertex& corner : back.corners) {
                const PolyNormalRecord& front = normals[static_cast<std::size_t>(corner.normalIndex)];
                PolyNormalRecord flipped{{-front.normal[0], -front.normal[1], -front.normal[2]},
                                         front.vertexIndex,
                                         front.objectIndex,
                                         front.subMaterialId};
                corner.normalIndex = FindOrAddNormal(flipped);
            }
            back.ExchangeCorners(1, 2);
            list.push_back(back);
        }
    }
    return true;
}

bool CPolyData::MakeMeshes(const std::string& name, std::int32_t materialIndex, std::int32_t subMaterialId,
                           bool secondUV, bool secondMaterial, std::vector<CPolyFace>& faces)
{
    const CPolyMaterial* sub = materials.GetSubMaterial(materialIndex, subMaterialId);
    const bool sprite = sub && sub->sprite;
    // Each mesh takes the faces from first up to end; a list that needs no
    // split is handed over whole rather than copied.
    std::size_t first = 0;
    auto finishMesh = [&](std::size_t end) {
        auto mesh = std::make_unique<CPolyMesh>(materialIndex, subMaterialId, secondUV, secondMaterial, sprite);
        mesh->SetName(name);
        if (first == 0 && end == faces.size())
            mesh->faces = std::move(faces);
        else
            mesh->faces.assign(faces.begin() + static_cast<std::ptrdiff_t>(first),
                               faces.begin() + static_cast<std::ptrdiff_t>(end));
        mesh->CollectBones(vertices);
        meshes.push_back(mesh.release());
        first = end;
    };
    BoneSet used(bones.size());
    // The face's bones that the mesh does not use yet: the union is counted
    // without copying the mesh's set for every face.
    std::vector<std::int32_t> added;
    const std::size_t count = faces.size();
    for (std::size_t f = 0; f < count;) {
        const CPolyFace& face = faces[f];
        added.clear();
        for (const CPolyVertex& corner : face.corners) {
            if (!ValidIndex(corner.vertexIndex, vertices.size())) {
                ReportSealEngineError(Sjis(kBadVertexIndex), name.c_str());
                return false;
            }
            for (std::int32_t bone : vertices[static_cast<std::size_t>(corner.vertexIndex)].boneIndices)
                if (!used.Contains(bone) && std::find(added.begin(), added.end(), bone) == added.end())
                    added.push_back(bone);
        }
        if (static_cast<std::int64_t>(used.Size() + added.size()) > boneLimit) {
            // A face that alone uses more bones than fit would start mesh
            // after mesh without end: it goes into a mesh of its own.
            if (f == first)
                ++f;
            finishMesh(f);
            used.Clear();
            continue;
        }
        for (std::int32_t bone : added)
            used.Insert(bone);
        ++f;
    }
    finishMesh(count);
    return true;
}

// [tangents] Tangents; the height grid.
void CPolyData::ComputeTangents()
{
    tangents.assign(vertices.size(), {0.0f, 0.0f, 0.0f});
    for (const CPolyMesh* mesh : meshes)
        for (const CPolyFace& face : mesh->faces) {
            const float* p[3];
            bool valid = true;
            for (int k = 0; k < 3; ++k) {
                valid = valid && ValidIndex(face.corners[k].vertexIndex, vertices.size());
                p[k] = valid ? vertices[static_cast<std::size_t>(face.corners[k].vertexIndex)].position : nullptr;
            }
            if (!valid)
                continue;
            const float dv1 = face.corners[1].uv1[1] - face.corners[0].uv1[1];
            const float dv2 = face.corners[2].uv1[1] - face.corners[0].uv1[1];
            float t[3];
            for (int i = 0; i < 3; ++i)
                t[i] = (p[1][i] - p[0][i]) * dv2 - (p[2][i] - p[0][i]) * dv1;
            const float length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
            if (length == 0.0f) {
                t[0] = 1.0f;
                t[1] = t[2] = 0.0f;
            } else {
                for (float& x : t)
                    x /= length;
            }
            for (const CPolyVertex& corner : face.corners)
                for (int i = 0; i < 3; ++i)
                    tangents[static_cast<std::size_t>(corner.vertexIndex)][static_cast<std::size_t>(i)] += t[i];
        }
    for (auto& t : tangents) {
        const float length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        if (length > 0.0f)
            for (float& x : t)
                x /= length;
    }
}

bool CPolyData::BuildHeightDetection()
{
    const bool wanted =
        std::any_of(meshes.begin(), meshes.end(), [](const CPolyMesh* mesh) { return mesh && mesh->heightDetection; });
    if (!wanted)
        return true;
    heightDetection.Clear();
    if (!heightDetection.AddPolyData(*this) || !heightDetection.BuildGrid())
        return false;
    heightDetection.built = 1;
    return true;
}

// [atlases] Textures combined into atlases and their materials.
namespace {

constexpr int kAtlasSize = 1024;

} // namespace

// The mesh's material when the mesh may share an atlas, else null.
CPolyMaterial* CPolyData::CombineCandidate(const CPolyMesh& mesh) const
{
    CPolyMaterial* material = materials.GetSubMaterial(mesh.materialKey, mesh.subMaterialIndex);
    if (!material || material->lightMap || material->normalMap || mesh.secondMaterial)
        return nullptr;
    // Scaled or offset texture coordinates would not survive the remapping.
    for (const CPolyTexture& texture : material->textures)
        if (texture.param1 != 1.0f || texture.param2 != 1.0f)
            return nullptr;
    if (!mesh.IsCombinable(materials))
        return nullptr;
    const auto& textures = material->gameTextures.textures;
    if (textures.empty() || !textures.front() || !textures.front()->image)
        return nullptr;
    return material;
}

bool CPolyData::CombineTextures(ISurfaceFactory* factory, IGraph* graph)
{
    CCombineSurfaceList atlases(kAtlasSize, kAtlasSize);
    std::set<CPolyMaterial*> candidates;
    for (const CPolyMesh* mesh : meshes) {
        CPolyMaterial* material = mesh ? CombineCandidate(*mesh) : nullptr;
        if (!material)
            continue;
        ISurface* image = material->gameTextures.textures.front()->image.Get();
        if (atlases.Contains(image) || atlases.Register(image))
            candidates.insert(material);
    }
    atlases.Finish();

    std::vector<bool> stored;
    if (!CreateCombinedMaterials(atlases, factory, graph, stored))
        return false;

    for (CPolyMesh* mesh : meshes) {
        const CPolyMaterial* material = mesh ? CombineCandidate(*mesh) : nullptr;
        if (!material)
            continue;
        ISurface* image = material->gameTextures.textures.front()->image.Get();
        const int atlas = atlases.IndexOf(image);
        if (atlas < 0 || !stored[static_cast<std::size_t>(atlas)])
            continue;
        float uScale, uOffset, vScale, vOffset;
        if (!atlases.GetPlacement(image, uScale, uOffset, vScale, vOffset))
            continue;
        mesh->materialKey = combinedMaterialBase + atlas;
        mesh->subMaterialIndex = 0;
        mesh->RemapUV(uScale, uOffset, vScale, vOffset);
    }

    for (CPolyMaterial* material : candidates) {
        const bool used = std::any_of(meshes.begin(), meshes.end(), [&](const CPolyMesh* mesh) {
            return mesh && materials.GetSubMaterial(mesh->materialKey, mesh->subMaterialIndex) == material;
        });
        if (!used)
            materials.RemoveMaterial(material);
    }
    return true;
}

// One material per atlas, its only texture the atlas image. stored[k] tells
// whether atlas k got its key: a key the model already uses keeps its own
// material, and the meshes of that atlas stay as they are.
bool CPolyData::CreateCombinedMaterials(const CCombineSurfaceList& atlases, ISurfaceFactory* factory, IGraph* graph,
                                        std::vector<bool>& stored)
{
    stored.assign(static_cast<std::size_t>(atlases.GetCount()), false);
    for (int k = 0; k < atlases.GetCount(); ++k) {
        const CCombineSurface& atlas = *atlases.GetAt(k);
        auto image = RefPtr<ISurface>::Adopt(factory && graph ? atlas.CreateSurface(*factory, *graph) : nullptr);
        if (!image)
            return false;
        const std::string name =
            FormatString("Combine(%d) Numof(%d)", k, static_cast<int>(atlas.GetRegistered().size()));
        auto material = std::make_unique<CPolyMaterial>(name, false, std::vector<CPolyTexture>{});
        // Only the reduced copy is made here: this may run on the worker
        // thread, and device textures are made on the main thread from the
        // texture's current image.
        auto texture = RefPtr<CGameTexture>::Adopt(new CGameTexture(0));
        texture->resources = gameTextures ? gameTextures->GetResourceManager() : nullptr;
        texture->reduction = gameTextures ? gameTextures->GetReduction() : 0;
        texture->image = RefPtr<ISurface>::Share(image.Get());
        if (!texture->MakeReducedImage(texture->image.Get()))
            return false; // the texture, the material and the image go with the scope
        texture->SetName(name);
        material->gameTextures.textures.push_back(std::move(texture));
        const std::int32_t key = combinedMaterialBase + k;
        if (materials.Materials().count(key) == 0) {
            materials.Set(key, material.release());
            stored[static_cast<std::size_t>(k)] = true;
        }
    }
    return true;
}

// [meshes] Meshes sorted and merged.
void CPolyData::SortMeshes()
{
    std::stable_sort(meshes.begin(), meshes.end(), [](const CPolyMesh* a, const CPolyMesh* b) {
        if (!a || !b)
            return a && !b; // a missing mesh goes last
        auto key = [](const CPolyMesh* m) {
            return std::tuple(m->materialKey, m->subMaterialIndex, m->alpha, m->sprite);
        };
        return key(a) < key(b);
    });
}

void CPolyData::MergeMeshes()
{
    std::vector<std::size_t> merged;
    for (std::size_t i = 0; i + 1 < meshes.size(); ++i) {
        CPolyMesh* into = meshes[i];
        if (!into)
            continue;
        // The bones merge as the meshes are chosen (the bone limit depends on
        // them); the faces follow in the same order once all are known, into
        // one allocation: appending mesh by mesh copied a large model's faces
        // again at every growth.
        merged.clear();
        std::size_t faceTotal = into->faces.size();
        for (std::size_t j = i + 1; j < meshes.size(); ++j) {
            CPolyMesh* other = meshes[j];
            if (!other || !into->CanMerge(*other, boneLimit))
                continue;
            std::vector<CPolyFace> faces = std::move(other->faces);
            other->faces.clear();
            into->Merge(*other);
            other->faces = std::move(faces);
            faceTotal += other->faces.size();
            merged.push_back(j);
        }
        if (merged.empty())
            continue;
        into->faces.reserve(faceTotal);
        for (std::size_t j : merged) {
            CPolyMesh*& other = meshes[j];
            into->faces.insert(into->faces.end(), std::make_move_iterator(other->faces.begin()),
                               std::make_move_iterator(other->faces.end()));
            delete other;
            other = nullptr;
        }
    }
    std::erase(meshes, nullptr);
}

// [properties] The property text applied to the meshes.
namespace {

// Each mesh field a property text writes, with its setting: f(mesh field,
// setting field).
template <class Mesh, class Settings, class F>
void EachPropertyField(Mesh& m, Settings& s, F&& f)
{
    f(m.drawShadow, s.drawShadow);
    f(m.depthWrite, s.zWrite);
    f(m.uvScroll, s.uvScroll);
    f(m.specularColour, s.specularColor);
    f(m.specularPower, s.specularPower);
    f(m.parallaxScale, s.parallaxScale);
    f(m.reliefScale, s.reliefScale);
    f(m.heightDetection, s.heightDetection);
    f(m.additive, s.additive);
    f(m.combinable, s.combinable);
    f(m.skyDome, s.skyDome);
}

template <class T>
void CopyField(T& to, const T& from)
{
    if constexpr (std::is_array_v<T>)
        std::memcpy(to, from, sizeof to);
    else
        to = from;
}

} // namespace

bool CPolyData::ApplyProperties(const char* text, std::size_t length)
{
    std::vector<CPRPMeshSettings> settings(meshes.size());
    std::vector<PRPMeshTarget> targets(meshes.size());
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        EachPropertyField(*meshes[i], settings[i], [](const auto& mesh, auto& setting) { CopyField(setting, mesh); });
        targets[i] = {meshes[i]->name, &settings[i]};
    }
    const bool applied = ApplyPRPProperties(text, length, targets);
    // What was written before a stop stays, so copy back either way.
    for (std::size_t i = 0; i < meshes.size(); ++i)
        EachPropertyField(*meshes[i], settings[i], [](auto& mesh, const auto& setting) { CopyField(mesh, setting); });
    return applied;
}

// [queries] Bones, faces, statistics; FromSource and FetchPolyData.
bool CPolyData::HasCollisionMesh() const
{
    for (const CPolyMesh* mesh : meshes)
        if (mesh && mesh->collision)
            return true;
    return false;
}

std::vector<std::int32_t> CPolyData::GetParentlessBones() const
{
    std::vector<std::int32_t> result;
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parentIndex == -1)
            result.push_back(static_cast<std::int32_t>(i));
    return result;
}

std::int32_t CPolyData::FindRootBone() const
{
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name.find("(Root)") != std::string::npos)
            return static_cast<std::int32_t>(i);
    const std::vector<std::int32_t> parentless = GetParentlessBones();
    if (parentless.empty())
        return 0;
    if (parentless.size() >= 2)
        for (std::int32_t i : parentless)
            if (bones[static_cast<std::size_t>(i)].name.find("Root") != std::string::npos)
                return i;
    return parentless.front();
}

std::int32_t CPolyData::CountFaces() const
{
    std::size_t count = 0;
    for (const CPolyMesh* mesh : meshes)
        count += mesh ? mesh->faces.size() : 0;
    return static_cast<std::int32_t>(count);
}

std::string CPolyData::GetStatisticsText() const
{
    std::string text = FormatString(Sjis("頂点数 = %d\n"), static_cast<int>(vertices.size()));
    text += FormatString(Sjis("法線数 = %d\n"), static_cast<int>(normals.size()));
    text += FormatString(Sjis("ボーン数 = %d\n"), static_cast<int>(bones.size()));
    text += "\n";
    text += FormatString(Sjis("オブジェクト数 = %d\n"), static_cast<int>(meshes.size()));
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        text += FormatString("[%3d]", static_cast<int>(i));
        const CPolyMesh* mesh = meshes[i];
        if (!mesh) {
            text += "\n";
            continue;
        }
        bool wrap = false;
        std::set<std::int32_t> used;
        for (const CPolyFace& face : mesh->faces)
            for (const CPolyVertex& corner : face.corners) {
                for (float x : corner.uv1)
                    wrap = wrap || x <= 0.0f || x >= 1.0f;
                if (ValidIndex(corner.vertexIndex, vertices.size())) {
                    const auto& indices = vertices[static_cast<std::size_t>(corner.vertexIndex)].boneIndices;
                    used.insert(indices.begin(), indices.end());
                }
            }
        text += FormatString(Sjis(" \"%s\" 統合(%d)\n    Mat(%2d, %2d), Alpha(%d), Sprite(%d), UVWrap(%d), "
                                  "使用ボーン数 = %3d, ポリゴン数 = %4d\n"),
                             mesh->name.c_str(), mesh->combinedCount, mesh->materialKey, mesh->subMaterialIndex,
                             mesh->alpha ? 1 : 0, mesh->sprite ? 1 : 0, wrap ? 1 : 0, static_cast<int>(used.size()),
                             static_cast<int>(mesh->faces.size()));
    }
    return text;
}

CPolyData* CPolyData::FromSource(const CModelSource& source, Cache* owner)
{
    CResourceManager* resources = source.resources;
    auto data = RefPtr<CPolyData>::Adopt(
        new CPolyData(source.name, resources ? resources->FindStore<CGameTextureManager>() : nullptr, owner));
    const std::size_t oprSize = source.opr && source.oprSize > 0 ? static_cast<std::size_t>(source.oprSize) : 0;
    const std::size_t polSize = source.pol && source.polSize > 0 ? static_cast<std::size_t>(source.polSize) : 0;
    if (!data->Build(oprSize, source.pol, polSize, reinterpret_cast<const char*>(source.opr), source.polFileName,
                     resources ? resources->GetSurfaceFactory() : nullptr,
                     resources ? resources->GetGraph() : nullptr)) {
        // Not in the cache yet: the last reference goes without it.
        data->SetOwner(nullptr);
        return nullptr;
    }
    return data.Release();
}

RefPtr<CPolyData> FetchPolyData(CResourceManager& resources, const std::string& name)
{
    return resources.Store<CPolyDataCache>().Get(name);
}

} // namespace sealengine
