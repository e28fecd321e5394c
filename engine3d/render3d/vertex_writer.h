#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace sealengine {

class CPolyVertex;
struct PolyVertexRecord;
struct PolyNormalRecord;

// One corner of a face as it goes into a vertex buffer: the polygon data's
// corner it comes from (not owned; null reads as indices -1 and zeros) and,
// for skinned drawables, its bone palette slots.
class CWriteVertex {
public:
    CWriteVertex() = default;
    explicit CWriteVertex(const CPolyVertex* source, std::vector<std::int32_t> boneIndices = {})
        : source(source),
          boneIndices(std::move(boneIndices))
    {}
    virtual ~CWriteVertex() = default;
    CWriteVertex(const CWriteVertex&) = default;
    CWriteVertex& operator=(const CWriteVertex&) = default;

    std::int32_t GetPositionIndex() const;
    std::int32_t GetNormalIndex() const;
    std::uint32_t GetColour() const;
    std::uint8_t GetFlag() const;
    // Texture coordinate set 0-2 as (u, v).
    std::array<float, 2> GetUV(int set) const;

    // Two corners are one vertex when neither orders before the other.
    friend bool operator<(const CWriteVertex& a, const CWriteVertex& b);

    const CPolyVertex* source = nullptr;
    std::vector<std::int32_t> boneIndices;
};

// What goes into each vertex besides position, normal, colour and the first
// texture coordinate.
struct WriteVertexFormat {
    bool secondUV = false;
    bool tangent = false;
    bool extraChannel = false; // flag word and third texture coordinate
    bool skinned = false;      // four bone-index bytes and four weights
};

// Bytes per vertex: 36 with no option, 88 with all.
int GetWriteVertexSize(const WriteVertexFormat& format);

// The polygon data's arrays that the vertices index.
struct WriteVertexArrays {
    const std::vector<PolyVertexRecord>* positions = nullptr;
    const std::vector<PolyNormalRecord>* normals = nullptr;
    const std::vector<std::array<float, 3>>* tangents = nullptr; // by position index
};

// Marks the span of one vertex-buffer fill; holds no state.
class CWriteVB {
public:
    virtual ~CWriteVB() = default;
};

// The distinct corners of a drawable's meshes, in order of first occurrence.
class CWriteVertexList {
public:
    // Above this many vertices the index buffer needs 32-bit indices.
    static constexpr int kMax16BitVertices = 65535;

    virtual ~CWriteVertexList() = default;

    // The index of the vertex equal to the corner, appending it when new.
    std::int32_t AddVertex(const CWriteVertex& corner);
    void Clear();
    int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
    const CWriteVertex& GetVertex(int index) const { return vertices_.at(static_cast<std::size_t>(index)); }
    bool NeedsIndex32() const { return GetVertexCount() > kMax16BitVertices; }

    // Writes every vertex in the format's layout and answers the pointer past
    // the last one; null, with nothing written, when capacity cannot hold them
    // all. An index outside its array writes zeros in place of the record.
    std::uint8_t* WriteVertices(std::uint8_t* out, std::size_t capacity, const WriteVertexArrays& arrays,
                                const WriteVertexFormat& format) const;

private:
    std::vector<CWriteVertex> vertices_;
    std::map<CWriteVertex, std::int32_t> indexMap_;
};

} // namespace sealengine
