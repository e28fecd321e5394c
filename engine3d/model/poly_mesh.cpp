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
    std::set<std::int32_t> bones;
    for (const CPolyFace& face : faces)
        for (const CPolyVertex& corner : face.corners) {
            if (corner.vertexIndex < 0 || static_cast<std::size_t>(corner.vertexIndex) >= vertices.size()) {
                allValid = false;
                continue;
            }
            const auto& indices = vertices[static_cast<std::size_t>(corner.vertexIndex)].boneIndices;
            bones.insert(indices.begin(), indices.end());
        }
    usedBones.insert(usedBones.end(), bones.begin(), bones.end());
    return allValid;
}

} // namespace sealengine
