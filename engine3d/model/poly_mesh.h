#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sealengine {

class CPolyMaterialList;

// One corner of a face. Indices are into the polygon data's lists. Plain
// data, no virtual table: a large model holds hundreds of thousands of faces.
class CPolyVertex {
public:
    std::int32_t vertexIndex = -1;
    std::int32_t normalIndex = -1;
    std::int32_t boneIndices[4] = {-1, -1, -1, -1}; // -1 beyond the vertex's influences
    std::uint32_t colour = 0;                       // alpha 24-31, red 16-23, green 8-15, blue 0-7
    float uv1[2] = {};
    float uv2[2] = {};
    float uv3[2] = {};
    std::int32_t cornerByte = 0;
};

class CPolyFace {
public:
    // Swaps two whole corners; an index outside 0-2 changes nothing.
    void ExchangeCorners(int a, int b);

    CPolyVertex corners[3];
};

// A vertex of the polygon data: position in model units and its bone
// influences (-1 where the bone id matched no bone), weights in the same order.
struct PolyVertexRecord {
    float position[3] = {};
    std::vector<std::int32_t> boneIndices;
    std::vector<float> weights;
};

class CPolyMesh {
public:
    CPolyMesh(std::int32_t materialKey, std::int32_t subMaterialIndex, bool secondUV, bool secondMaterial, bool sprite);
    virtual ~CPolyMesh() = default;

    // Stores the name and sets the flags that the name marks.
    void SetName(const std::string& name);
    // Appends, ascending and once each, every bone index of the vertices that
    // the faces' corners name. A corner naming no vertex of the list is
    // skipped and makes the answer false.
    bool CollectBones(const std::vector<PolyVertexRecord>& vertices);

    // Whether the mesh's texture may be moved into an atlas: no UV scroll, at
    // most one game texture, no UV that wraps, no environment mapping.
    bool IsCombinable(const CPolyMaterialList& materials) const;
    // Whether any corner's first UV lies outside the open range (0, 1).
    bool NeedsUVWrap() const;
    // Every corner's first UV (u, v) becomes (u * uScale + uOffset, v * vScale + vOffset).
    void RemapUV(float uScale, float uOffset, float vScale, float vOffset);
    // Whether both meshes may be drawn as one: every setting equal and their
    // bones together within the limit. Names and faces do not count.
    bool CanMerge(const CPolyMesh& other, std::int32_t boneLimit) const;
    // Takes the other mesh's faces and bones; the combined count goes up by one.
    void Merge(CPolyMesh& other);

    std::string name;
    std::int32_t materialKey;
    std::int32_t subMaterialIndex;
    bool secondUV;
    bool secondMaterial;
    bool sprite;
    bool skyDome = false;
    std::vector<CPolyFace> faces;
    std::vector<std::int32_t> usedBones;
    bool drawShadow = true;
    bool depthWrite = true;
    float parallaxScale = 0.1f;
    float reliefScale = 0.1f;
    float uvScroll[2] = {};
    float specularColour[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float specularPower = 0.0f;
    bool heightDetection = false;
    bool collision = false;
    std::int32_t additive = 0;
    bool water = false;
    bool lighting = true;
    bool noShadowMaking = false;
    bool alpha = false;
    bool environment = false;
    bool combinable = true;
    std::int32_t combinedCount = 0;
};

} // namespace sealengine
