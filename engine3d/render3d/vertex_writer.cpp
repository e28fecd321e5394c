/*
 * Merges equal face corners into one list of vertices and writes that list as packed vertex-buffer
 * bytes. AddVertex looks each corner up in a map ordered by Compare, so equality here means equal
 * indices, colour, flag, texture coordinates and bone slots, not the same source pointer.
 * WriteVertices then resolves the stored indices against the arrays it is given. List and map hold
 * copies that still read through the source pointer, so the source corners must stay alive and
 * unchanged until Clear.
 */
#include "engine3d/render3d/vertex_writer.h"

#include <cmath>
#include <cstring>

#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_mesh.h"

namespace sealengine {
namespace {

// Smaller first, with NaN after every number and equal to any NaN: a plain
// '<' would make NaN equal to everything, and the map needs a strict order.
int CompareFloat(float a, float b)
{
    const bool aNaN = std::isnan(a), bNaN = std::isnan(b);
    // With one NaN the difference gives the order: NaN against 1.0 is 1 - 0 = 1, so NaN sorts
    // after. Two NaNs give 0.
    if (aNaN || bNaN)
        return static_cast<int>(aNaN) - static_cast<int>(bNaN);
    return a < b ? -1 : (b < a ? 1 : 0);
}

template <class T>
int CompareValue(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Tangents and bone weights take no part, as WriteVertices looks both up by position index, which
// is compared first. A per-corner value added to the output must be compared here too, or corners
// that differ only in it would merge.
int Compare(const CWriteVertex& a, const CWriteVertex& b)
{
    if (int c = CompareValue(a.GetPositionIndex(), b.GetPositionIndex()))
        return c;
    if (int c = CompareValue(a.GetNormalIndex(), b.GetNormalIndex()))
        return c;
    if (int c = CompareValue(a.GetColour(), b.GetColour()))
        return c;
    if (int c = CompareValue(a.GetFlag(), b.GetFlag()))
        return c;
    for (int set = 0; set < 3; ++set) {
        const auto ua = a.GetUV(set), ub = b.GetUV(set);
        if (int c = CompareFloat(ua[0], ub[0]))
            return c;
        if (int c = CompareFloat(ua[1], ub[1]))
            return c;
    }
    // Sizes go first, so the loop below can index both lists by one length: {5} orders before {1,
    // 2}.
    if (int c = CompareValue(a.boneIndices.size(), b.boneIndices.size()))
        return c;
    for (std::size_t i = 0; i < a.boneIndices.size(); ++i) {
        if (int c = CompareValue(a.boneIndices[i], b.boneIndices[i]))
            return c;
    }
    return 0;
}

template <class T>
const T* Record(const std::vector<T>* array, std::int32_t index)
{
    // A null array, a negative index such as the -1 of a sourceless corner, and an index past the
    // end all answer null.
    if (!array || index < 0 || static_cast<std::size_t>(index) >= array->size())
        return nullptr;
    return &(*array)[static_cast<std::size_t>(index)];
}

struct Cursor {
    std::uint8_t* at;

    void Float(float value)
    {
        std::memcpy(at, &value, 4);
        at += 4;
    }
    void Word(std::uint32_t value)
    {
        std::memcpy(at, &value, 4);
        at += 4;
    }
    void Floats(const float* values, int count)
    {
        // Null values still write count zeros, so a missing record never shifts the fields after
        // it.
        for (int i = 0; i < count; ++i)
            Float(values ? values[i] : 0.0f);
    }
};

} // namespace

std::int32_t CWriteVertex::GetPositionIndex() const { return source ? source->vertexIndex : -1; }
std::int32_t CWriteVertex::GetNormalIndex() const { return source ? source->normalIndex : -1; }
std::uint32_t CWriteVertex::GetColour() const { return source ? source->colour : 0u; }
std::uint8_t CWriteVertex::GetFlag() const { return source ? static_cast<std::uint8_t>(source->cornerByte) : 0; }

std::array<float, 2> CWriteVertex::GetUV(int set) const
{
    if (!source)
        return {0.0f, 0.0f};
    // Any set other than 0 and 1 reads the third coordinates.
    const float* uv = set == 0 ? source->uv1 : (set == 1 ? source->uv2 : source->uv3);
    return {uv[0], uv[1]};
}

bool operator<(const CWriteVertex& a, const CWriteVertex& b) { return Compare(a, b) < 0; }

int GetWriteVertexSize(const WriteVertexFormat& format)
{
    // These sums must match what WriteVertices writes, since its capacity check rests on them.
    // Skinned alone gives 36 + 20 = 56.
    int size = 12 + 12 + 4 + 8; // position, normal, colour, first texture coordinate
    if (format.tangent)
        size += 12;
    if (format.extraChannel)
        size += 4 + 8; // flag word, third texture coordinate
    if (format.secondUV)
        size += 8;
    if (format.skinned)
        size += 4 + 16; // bone-index bytes, weights
    return size;
}

std::int32_t CWriteVertexList::AddVertex(const CWriteVertex& corner)
{
    const auto found = indexMap_.find(corner);
    if (found != indexMap_.end())
        return found->second;
    // The size before the append is the new index: corners A, B, A answer 0, 1, 0.
    const auto index = static_cast<std::int32_t>(vertices_.size());
    vertices_.push_back(corner);
    indexMap_.emplace(corner, index);
    return index;
}

void CWriteVertexList::Clear()
{
    vertices_.clear();
    indexMap_.clear();
}

std::uint8_t* CWriteVertexList::WriteVertices(std::uint8_t* out, std::size_t capacity, const WriteVertexArrays& arrays,
                                              const WriteVertexFormat& format) const
{
    const std::size_t stride = static_cast<std::size_t>(GetWriteVertexSize(format));
    if (vertices_.empty())
        return out;
    // Dividing avoids an overflowing product. With a stride of 36, 100 bytes hold 2 vertices, so a
    // list of 3 is refused.
    if (!out || capacity / stride < vertices_.size())
        return nullptr;

    Cursor cursor{out};
    for (const CWriteVertex& vertex : vertices_) {
        const std::int32_t positionIndex = vertex.GetPositionIndex();
        const PolyVertexRecord* position = Record(arrays.positions, positionIndex);
        const PolyNormalRecord* normal = Record(arrays.normals, vertex.GetNormalIndex());

        cursor.Floats(position ? position->position : nullptr, 3);
        cursor.Floats(normal ? normal->normal : nullptr, 3);
        if (format.tangent) {
            const std::array<float, 3>* tangent = Record(arrays.tangents, positionIndex);
            cursor.Floats(tangent ? tangent->data() : nullptr, 3);
        }
        cursor.Word(vertex.GetColour());
        // The flag fills the word's top byte: 3 becomes 0x03000000.
        if (format.extraChannel)
            cursor.Word(static_cast<std::uint32_t>(vertex.GetFlag()) << 24);
        cursor.Floats(vertex.GetUV(0).data(), 2);
        if (format.secondUV)
            cursor.Floats(vertex.GetUV(1).data(), 2);
        // The third set comes after the optional second one, apart from the flag word that the
        // same option adds.
        if (format.extraChannel)
            cursor.Floats(vertex.GetUV(2).data(), 2);
        if (format.skinned) {
            std::uint8_t bones[4] = {};
            // Slots past the fourth are dropped and missing ones stay 0.
            for (std::size_t i = 0; i < 4 && i < vertex.boneIndices.size(); ++i)
                bones[i] = static_cast<std::uint8_t>(vertex.boneIndices[i]);
            std::memcpy(cursor.at, bones, 4);
            cursor.at += 4;
            // Without weights the vertex follows its first bone fully. Otherwise missing weights
            // become 0 and nothing is rescaled: {0.6, 0.4} writes 0.6, 0.4, 0, 0.
            float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
            if (position && !position->weights.empty()) {
                for (std::size_t i = 0; i < 4; ++i)
                    weights[i] = i < position->weights.size() ? position->weights[i] : 0.0f;
            }
            cursor.Floats(weights, 4);
        }
    }
    return cursor.at;
}

} // namespace sealengine
