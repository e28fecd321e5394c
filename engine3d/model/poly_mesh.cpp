/*
 * Works out which meshes of a model can be drawn as one and joins them. SetName derives flags from
 * the mesh name and CollectBones gathers the bones behind the faces; CanMerge then compares those
 * flags, the other settings and the bone lists of two meshes. It reads the stored combinable flag
 * and does not call IsCombinable, which judges one mesh with its material. The bone limit only
 * means something once CollectBones has filled usedBones on both sides. Merge tests nothing but
 * self-merging, so it relies on CanMerge having answered true.
 */
#include "engine3d/model/poly_mesh.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "engine3d/model/poly_material.h"

namespace sealengine {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

void CPolyFace::ExchangeCorners(int a, int b)
{
    if (a < 0 || a > 2 || b < 0 || b > 2)
        return;
    // Exchanging two corners also reverses the winding order of the triangle.
    std::swap(corners[a], corners[b]);
}

CPolyMesh::CPolyMesh(std::int32_t materialKey, std::int32_t subMaterialIndex, bool secondUV, bool secondMaterial,
                     bool sprite)
    : materialKey(materialKey),
      subMaterialIndex(subMaterialIndex),
      secondUV(secondUV),
      secondMaterial(secondMaterial),
      sprite(sprite)
{}

void CPolyMesh::SetName(const std::string& newName)
{
    name = newName;
    // Only the whole name "collision" counts here, while the other marks are found anywhere in the
    // name: "lake(water)(alpha)" sets water and alpha, "collision2" sets nothing. Each flag is
    // assigned afresh, so a new name also drops the marks of the old one.
    collision = name == "collision";
    water = Contains(name, "(water)");
    noShadowMaking = Contains(name, "(nomakeshadow)");
    alpha = Contains(name, "(alpha)");
    environment = Contains(name, "(env)");
    lighting = !Contains(name, "(nolighting)");
}

bool CPolyMesh::CollectBones(const std::vector<PolyVertexRecord>& vertices)
{
    bool allValid = true;
    // Bone indices are -1 or those of the model's bones: a flag for each
    // index up to a bound, an ordered set for anything past it.
    constexpr std::int32_t kFlagged = 4096;
    // Slots are shifted by one so that bone -1 has slot 0; bone 4095 lands in slot 4096, the last
    // of the 4097.
    std::vector<std::uint8_t> flagged(kFlagged + 1, 0); // -1 to kFlagged - 1
    std::set<std::int32_t> bones;
    for (const CPolyFace& face : faces)
        for (const CPolyVertex& corner : face.corners) {
            if (corner.vertexIndex < 0 || static_cast<std::size_t>(corner.vertexIndex) >= vertices.size()) {
                allValid = false;
                continue;
            }
            for (std::int32_t bone : vertices[static_cast<std::size_t>(corner.vertexIndex)].boneIndices) {
                if (bone >= -1 && bone < kFlagged)
                    flagged[static_cast<std::size_t>(bone + 1)] = 1;
                else
                    bones.insert(bone);
            }
        }
    // Moving the flags into the set merges them with the outlying indices in ascending order. A -1
    // is kept like any other index, so it takes one place in CanMerge's bone limit.
    for (std::int32_t bone = -1; bone < kFlagged; ++bone)
        if (flagged[static_cast<std::size_t>(bone + 1)])
            bones.insert(bone);
    usedBones.insert(usedBones.end(), bones.begin(), bones.end());
    return allValid;
}

bool CPolyMesh::IsCombinable(const CPolyMaterialList& materials) const
{
    if (uvScroll[0] != 0.0f || uvScroll[1] != 0.0f || environment)
        return false;
    // A key without a material gives null, which does not stop the mesh from being combinable.
    const CPolyMaterial* material = materials.GetSubMaterial(materialKey, subMaterialIndex);
    if (material && material->gameTextures.textures.size() > 1)
        return false;
    // Asked last because it may walk every corner, while the tests above cost next to nothing.
    return !NeedsUVWrap();
}

bool CPolyMesh::NeedsUVWrap() const
{
    // Values of exactly 0 or 1 count as wrapping, so one corner at u = 1.0 is enough for true. A
    // mesh without faces answers false.
    for (const CPolyFace& face : faces)
        for (const CPolyVertex& corner : face.corners)
            for (float x : corner.uv1)
                if (!(x > 0.0f && x < 1.0f)) // a NaN wraps too: it has no place in an atlas
                    return true;
    return false;
}

void CPolyMesh::RemapUV(float uScale, float uOffset, float vScale, float vOffset)
{
    for (CPolyFace& face : faces)
        for (CPolyVertex& corner : face.corners) {
            // With uScale 0.5 and uOffset 0.25, u = 0.5 becomes 0.5 and u = 0.9 becomes 0.7.
            // Calling this twice scales twice; uv2 and uv3 keep their values.
            corner.uv1[0] = corner.uv1[0] * uScale + uOffset;
            corner.uv1[1] = corner.uv1[1] * vScale + vOffset;
        }
}

bool CPolyMesh::CanMerge(const CPolyMesh& other, std::int32_t boneLimit) const
{
    if (!combinable || !other.combinable)
        return false;
    if (materialKey != other.materialKey || subMaterialIndex != other.subMaterialIndex || secondUV != other.secondUV ||
        secondMaterial != other.secondMaterial || sprite != other.sprite || skyDome != other.skyDome)
        return false;
    // Floats compare exactly: a setting that differs at all draws differently.
    if (drawShadow != other.drawShadow || depthWrite != other.depthWrite || parallaxScale != other.parallaxScale ||
        reliefScale != other.reliefScale || !std::equal(std::begin(uvScroll), std::end(uvScroll), other.uvScroll) ||
        !std::equal(std::begin(specularColour), std::end(specularColour), other.specularColour) ||
        specularPower != other.specularPower || heightDetection != other.heightDetection ||
        collision != other.collision || additive != other.additive || water != other.water ||
        lighting != other.lighting || noShadowMaking != other.noShadowMaking || alpha != other.alpha ||
        environment != other.environment)
        return false;
    // Shared bones count once: {1, 2, 3} and {3, 4} make 4, which passes a limit of 4 and fails
    // one of 3. The signed 64-bit comparison makes a negative limit refuse everything instead of
    // turning into a huge unsigned number.
    std::set<std::int32_t> bones(usedBones.begin(), usedBones.end());
    bones.insert(other.usedBones.begin(), other.usedBones.end());
    return static_cast<std::int64_t>(bones.size()) <= boneLimit;
}

void CPolyMesh::Merge(CPolyMesh& other)
{
    // Inserting a vector's own range into itself is undefined, and the clear below would then drop
    // the mesh's faces.
    if (&other == this)
        return;
    faces.insert(faces.end(), std::make_move_iterator(other.faces.begin()), std::make_move_iterator(other.faces.end()));
    other.faces.clear();
    for (std::int32_t bone : other.usedBones)
        if (std::find(usedBones.begin(), usedBones.end(), bone) == usedBones.end())
            usedBones.push_back(bone);
    // Bones new to this mesh were added at the end, so the order is restored here: {2, 5} taking
    // {3, 5} becomes {2, 5, 3}, then {2, 3, 5}.
    std::sort(usedBones.begin(), usedBones.end());
    ++combinedCount;
}

} // namespace sealengine
