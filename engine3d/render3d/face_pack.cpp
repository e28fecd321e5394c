/*
 * Turns the triangles of one mesh into corners that a vertex list can number and, for a skinned
 * mesh, into bone slots that fit a byte. Create maps the used bones to slots, derives the palette
 * from that map and rewrites the corners' bones as slots; WriteVertices and GetPaletteMatrices
 * then work on the result. The map and the palette must stay in step, because the slots stored in
 * the corners index the palette.
 */
#include "engine3d/render3d/face_pack.h"

#include <algorithm>
#include <array>

#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_mesh.h"

namespace sealengine {

namespace {

constexpr std::int32_t kOutsideTable = -1; // bone map key of every bone outside the table

bool InTable(std::int32_t bone) { return bone >= 0 && bone < CFacePack::kBoneTableSize; }

} // namespace

void CFace::AddVertices(CWriteVertexList& list, std::int32_t& smallest, std::int32_t& largest)
{
    for (int k = 0; k < 3; ++k) {
        vertexIndices[k] = list.AddVertex(corners[k]);
        smallest = std::min(smallest, vertexIndices[k]);
        largest = std::max(largest, vertexIndices[k]);
    }
}

void CFacePack::Clear()
{
    faces.clear();
    boneMap.clear();
    palette.clear();
    indexStart = 0;
    smallestVertexIndex = 0;
    vertexSpan = 0;
}

bool CFacePack::Create(const std::vector<CPolyFace>& sourceFaces, bool skinned,
                       const std::vector<std::int32_t>& usedBones, const CPolyData& data, std::int32_t start)
{
    Clear();
    faces.resize(sourceFaces.size());
    // The corners refer to the vertices of the source faces, so those faces must stay in place
    // while the corners are in use.
    for (std::size_t f = 0; f < sourceFaces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            faces[f].corners[k] = CWriteVertex(&sourceFaces[f].corners[k]);
    MapBones(usedBones);
    if (skinned) {
        BuildPalette();
        if (!RemapBoneIndices(data))
            return false;
    }
    indexStart = start;
    return true;
}

void CFacePack::MapBones(const std::vector<std::int32_t>& usedBones)
{
    // Bones outside the table share one identity slot after the real ones,
    // so that those keep the slots of their order.
    bool outside = false;
    for (std::int32_t bone : usedBones) {
        // The next slot is the map's size before the insertion: used bones 7, 3, 7, -1 give 7 slot
        // 0, 3 slot 1 and the identity slot 2.
        if (!InTable(bone))
            outside = true;
        else if (!boneMap.contains(bone))
            boneMap.emplace(bone, static_cast<std::int32_t>(boneMap.size()));
    }
    if (outside && !boneMap.contains(kOutsideTable))
        boneMap.emplace(kOutsideTable, static_cast<std::int32_t>(boneMap.size()));
}

void CFacePack::BuildPalette()
{
    palette.assign(boneMap.size(), kIdentityBone);
    for (const auto& [bone, slot] : boneMap)
        palette[static_cast<std::size_t>(slot)] = InTable(bone) ? static_cast<std::uint32_t>(bone) : kIdentityBone;
}

std::int32_t CFacePack::SlotOf(std::int32_t bone)
{
    const std::int32_t key = InTable(bone) ? bone : kOutsideTable;
    auto found = boneMap.find(key);
    if (found != boneMap.end())
        return found->second;
    // A bone the mesh's list lacked: moved to the identity slot rather than
    // to a slot of some other bone.
    found = boneMap.find(kOutsideTable);
    if (found != boneMap.end())
        return found->second;
    // The palette was built with one entry per mapped bone, so its end is the next free slot; both
    // containers grow together here.
    const auto slot = static_cast<std::int32_t>(palette.size());
    boneMap.emplace(kOutsideTable, slot);
    palette.push_back(kIdentityBone);
    return slot;
}

bool CFacePack::RemapBoneIndices(const CPolyData& data)
{
    std::array<std::int32_t, kBoneTableSize> table;
    table.fill(-1);
    for (const auto& [bone, slot] : boneMap)
        if (InTable(bone))
            table[static_cast<std::size_t>(bone)] = slot;
    for (CFace& face : faces)
        for (CWriteVertex& corner : face.corners) {
            corner.boneIndices.clear();
            const std::int32_t index = corner.source ? corner.source->vertexIndex : -1;
            if (index < 0 || static_cast<std::size_t>(index) >= data.vertices.size())
                continue;
            for (std::int32_t bone : data.vertices[static_cast<std::size_t>(index)].boneIndices) {
                // The table is a copy taken before the loop, so a slot that SlotOf adds is not in
                // it; later bones of that sort go through SlotOf again and find the slot in the
                // map.
                const std::int32_t slot = InTable(bone) ? table[static_cast<std::size_t>(bone)] : -1;
                corner.boneIndices.push_back(slot >= 0 ? slot : SlotOf(bone));
            }
        }
    // Tested only now because SlotOf may have added a slot: 256 real bones fit, but with the
    // identity slot they make 257 and fail.
    return palette.size() <= kMaxPaletteSize;
}

void CFacePack::WriteVertices(CWriteVertexList& list)
{
    // Without faces the two limits would keep their starting values and the span below would
    // overflow.
    if (faces.empty()) {
        smallestVertexIndex = 0;
        vertexSpan = 0;
        return;
    }
    std::int32_t smallest = INT32_MAX, largest = INT32_MIN;
    for (CFace& face : faces)
        face.AddVertices(list, smallest, largest);
    smallestVertexIndex = smallest;
    // The span counts both ends and any unused indices between them: 4 to 9 gives 6.
    vertexSpan = largest - smallest + 1;
}

void CFacePack::GetPaletteMatrices(const std::vector<math::Matrix4>& boneMatrices,
                                   std::vector<math::Matrix4>& out) const
{
    out.clear();
    out.reserve(palette.size());
    for (const std::uint32_t entry : palette) {
        const math::Matrix4* matrix = PaletteMatrix(boneMatrices, entry);
        // A missing bone still gets a matrix, as skipping it would shift every later slot.
        out.push_back(matrix ? *matrix : *PaletteMatrix(boneMatrices, kIdentityBone));
    }
}

} // namespace sealengine
