#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "base/math/vector_math.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/vertex_writer.h"

namespace sealengine {

class CPolyData;
class CPolyFace;
class CPolyVertex;

class CFace {
public:
    virtual ~CFace() = default;

    // Puts the corners into the list and records their indices; widens
    // [smallest, largest] by them.
    void AddVertices(CWriteVertexList& list, std::int32_t& smallest, std::int32_t& largest);

    // Each refers to its poly vertex; skinned drawables add the bones as palette slots.
    CWriteVertex corners[3];
    std::int32_t vertexIndices[3] = {-1, -1, -1};
};

// The triangles of one mesh, its bone palette and its ranges in the
// drawable's vertex and index buffers.
class CFacePack {
public:
    static constexpr std::int32_t kBoneTableSize = 1024;
    // The palette entry of the slot that bones outside 0-1023 (such as the -1
    // of an unmatched bone id) use: its matrix is the identity, so that such
    // an influence leaves the vertex in place.
    static constexpr std::uint32_t kIdentityBone = sealengine::kIdentityBone;
    // Vertices write their slots as bytes.
    static constexpr std::size_t kMaxPaletteSize = 256;

    virtual ~CFacePack() = default;

    // False when a skinned pack would need more slots than a byte holds.
    bool Create(const std::vector<CPolyFace>& faces, bool skinned, const std::vector<std::int32_t>& usedBones,
                const CPolyData& data, std::int32_t indexStart);
    void Clear();
    // Gives each bone number not yet mapped the next slot.
    void MapBones(const std::vector<std::int32_t>& usedBones);
    void BuildPalette();
    // Stores every corner's bones as slots.
    bool RemapBoneIndices(const CPolyData& data);
    void WriteVertices(CWriteVertexList& list);
    // One matrix per palette slot: the bone's matrix, or the identity for the
    // identity slot and for a bone the set does not hold.
    void GetPaletteMatrices(const std::vector<math::Matrix4>& boneMatrices, std::vector<math::Matrix4>& out) const;

    std::vector<CFace> faces;
    std::map<std::int32_t, std::int32_t> boneMap; // bone number (-1: outside 0-1023) -> slot
    std::vector<std::uint32_t> palette;           // slot -> bone number or kIdentityBone
    std::int32_t indexStart = 0;
    std::int32_t smallestVertexIndex = 0;
    std::int32_t vertexSpan = 0;

private:
    std::int32_t SlotOf(std::int32_t bone);
};

} // namespace sealengine
