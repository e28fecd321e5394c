#include "engine3d/model/poly_mesh.h"

#include <set>
#include <utility>

namespace sealengine {

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

void CPolyFace::ExchangeCorners(int a, int b)
{
    if (a < 0 || a > 2 || b < 0 || b > 2)
        return;
    std::swap(corners[a], corners[b]);
}

CPolyMesh::CPolyMesh(std::int32_t materialKey, std::int32_t subMaterialIndex, bool secondUV, bool secondMaterial,
                     bool sprite)
    : materialKey(materialKey), subMaterialIndex(subMaterialIndex), secondUV(secondUV),
      secondMaterial(secondMaterial), sprite(sprite)
{
}

void CPolyMesh::SetName(const std::string& newName)
{
    name = newName;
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
    for (std::int32_t bone = -1; bone < kFlagged; ++bone)
        if (flagged[static_cast<std::size_t>(bone + 1)])
            bones.insert(bone);
    usedBones.insert(usedBones.end(), bones.begin(), bones.end());
    return allValid;
}

} // namespace sealengine
