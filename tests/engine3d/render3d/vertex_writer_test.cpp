/*
 * Checks the list that merges equal mesh corners and writes them out as vertex memory. A corner
 * and its bone list form the key; AddVertex returns the index of an equal vertex already in the
 * list or appends a new one, so the returned numbers can serve as an index buffer. WriteVertices
 * then looks up position, normal, tangent and weights through the corner's indices and packs the
 * channels the format asks for. The tests go from the comparison of keys through merging to the
 * byte layout, the defaults for absent data, and the limits on memory and index size.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_mesh.h"
#include "engine3d/render3d/vertex_writer.h"

namespace sealengine {
namespace {

// The base corner for the tests. Its indices fit the Arrays fixture below, where position 1 and
// normal 0 both exist, and uv3[0] is 0 so that a case can swap in minus zero.
CPolyVertex Corner()
{
    CPolyVertex v;
    v.vertexIndex = 1;
    v.normalIndex = 0;
    v.colour = 0x80FF2010u;
    v.uv1[0] = 0.25f;
    v.uv1[1] = 0.5f;
    v.uv2[0] = 0.125f;
    v.uv2[1] = 0.75f;
    v.uv3[0] = 0.0f;
    v.uv3[1] = 3.0f;
    v.cornerByte = 0xAB;
    return v;
}

TEST(VertexWriterTest, CornersThatDifferInAnyKeyBecomeSeparateVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(CPolyVertex&, std::vector<std::int32_t>&)> change;
        bool same;
    };
    // Each change touches one part of the key. Equality does not follow the raw bits: 0x1AB counts
    // by its low byte 0xAB, and -0.0 equals 0.0, so both still merge with the base.
    const std::vector<Case> cases = {
        {"nothing", [](CPolyVertex&, std::vector<std::int32_t>&) {}, true},
        {"position index", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.vertexIndex = 2; }, false},
        {"normal index", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.normalIndex = -1; }, false},
        {"colour", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.colour ^= 1; }, false},
        {"flag byte", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.cornerByte = 0xAC; }, false},
        {"flag beyond the byte", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.cornerByte = 0x1AB; }, true},
        {"first v", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.uv1[1] = 0.51f; }, false},
        {"second u", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.uv2[0] = 0.0f; }, false},
        {"third v", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.uv3[1] = -3.0f; }, false},
        {"minus zero", [](CPolyVertex& v, std::vector<std::int32_t>&) { v.uv3[0] = -0.0f; }, true},
        {"NaN u", [nan](CPolyVertex& v, std::vector<std::int32_t>&) { v.uv1[0] = nan; }, false},
        {"other bones",
         [](CPolyVertex&, std::vector<std::int32_t>& b) {
             b = {0, 3};
         },
         false},
        {"fewer bones", [](CPolyVertex&, std::vector<std::int32_t>& b) { b = {0}; }, false},
    };
    for (const Case& c : cases) {
        const CPolyVertex base = Corner();
        CPolyVertex other = Corner();
        std::vector<std::int32_t> bones = {0, 2};
        c.change(other, bones);
        CWriteVertexList list;
        EXPECT_EQ(list.AddVertex(CWriteVertex(&base, {0, 2})), 0) << c.what;
        // An equal corner gets index 0 back and the list stays at one vertex; a different one is
        // appended as index 1.
        EXPECT_EQ(list.AddVertex(CWriteVertex(&other, bones)), c.same ? 0 : 1) << c.what;
        EXPECT_EQ(list.GetVertexCount(), c.same ? 1 : 2) << c.what;
    }
}

TEST(VertexWriterTest, OrderOfCorners)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CPolyVertex first = Corner(), second = Corner();
    first.vertexIndex = 0;
    EXPECT_TRUE(CWriteVertex(nullptr) < CWriteVertex(&first)) << "no source reads as index -1";
    EXPECT_FALSE(CWriteVertex(&first) < CWriteVertex(nullptr));
    EXPECT_TRUE(CWriteVertex(&first) < CWriteVertex(&second)) << "position index first";

    first = second = Corner();
    // As signed numbers 0x80000000 would be negative and come first, so this pair tells the two
    // comparisons apart.
    first.colour = 0x7FFFFFFFu;
    second.colour = 0x80000000u;
    EXPECT_TRUE(CWriteVertex(&first) < CWriteVertex(&second)) << "colour compares unsigned";

    first = second = Corner();
    second.uv1[0] = nan;
    EXPECT_TRUE(CWriteVertex(&first) < CWriteVertex(&second)) << "NaN after numbers";
    // Two keys are equivalent when neither is less than the other, so corners that share a NaN can
    // still merge.
    first.uv1[0] = nan;
    EXPECT_FALSE(CWriteVertex(&first) < CWriteVertex(&second));
    EXPECT_FALSE(CWriteVertex(&second) < CWriteVertex(&first)) << "two NaNs are equal";

    first = Corner();
    // Length decides before content: {9} has one bone and precedes {0, 0} although 9 is greater
    // than 0.
    EXPECT_TRUE(CWriteVertex(&first, {9}) < CWriteVertex(&first, {0, 0})) << "shorter bone list first";
    EXPECT_TRUE(CWriteVertex(&first, {-1, 5}) < CWriteVertex(&first, {0, 0})) << "bones compare signed";
}

TEST(VertexWriterTest, IndicesFollowFirstOccurrence)
{
    CPolyVertex a = Corner(), b = Corner(), c = Corner();
    b.vertexIndex = 0; // sorts before a
    c.vertexIndex = 7;
    CWriteVertexList list;
    std::vector<std::int32_t> indices;
    // a gets 0, b gets 1, the second a finds 0 again, c gets 2 and the second b finds 1. The sort
    // order must not show in the indices, or b with its lower position index would come first.
    for (const CPolyVertex* v : {&a, &b, &a, &c, &b})
        indices.push_back(list.AddVertex(CWriteVertex(v)));
    EXPECT_EQ(indices, (std::vector<std::int32_t>{0, 1, 0, 2, 1}));
    EXPECT_EQ(list.GetVertex(1).source, &b);
    list.Clear();
    EXPECT_EQ(list.GetVertexCount(), 0);
    EXPECT_EQ(list.AddVertex(CWriteVertex(&c)), 0);
}

// Source arrays for the writer. The view points at this object's own vectors, so a copy's view
// would still refer to the original. Slot 1, the one Corner uses, is filled in; position 0 has no
// weights, and its tangent of 9s would show up if the wrong index were read.
struct Arrays {
    Arrays()
    {
        positions.resize(2);
        positions[1].position[0] = 1.0f;
        positions[1].position[1] = 2.0f;
        positions[1].position[2] = 3.0f;
        positions[1].weights = {0.75f, 0.25f};
        normals.resize(1);
        normals[0].normal[0] = 0.0f;
        normals[0].normal[1] = 1.0f;
        normals[0].normal[2] = 0.0f;
        tangents = {{9.0f, 9.0f, 9.0f}, {4.0f, 5.0f, 6.0f}};
        view.positions = &positions;
        view.normals = &normals;
        view.tangents = &tangents;
    }
    std::vector<PolyVertexRecord> positions;
    std::vector<PolyNormalRecord> normals;
    std::vector<std::array<float, 3>> tangents;
    WriteVertexArrays view;
};

// Reads the written vertex back as 32-bit words.
std::vector<std::uint32_t> Words(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// The bits of a float, so that expected words compare exactly, without a tolerance.
std::uint32_t F(float f)
{
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

TEST(VertexWriterTest, SizeAndAdvanceForEveryFormat)
{
    const Arrays arrays;
    const CPolyVertex corner = Corner();
    CWriteVertexList list;
    list.AddVertex(CWriteVertex(&corner, {1}));
    list.AddVertex(CWriteVertex(nullptr));
    for (int bits = 0; bits < 16; ++bits) {
        const WriteVertexFormat format{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
        // 36 is position 12, normal 12, colour 4 and first texture coordinate 8. The extra
        // channel's 12 are the flag word 4 and the third coordinate 8, and skinning's 20 are four
        // bone bytes and four float weights.
        const int expected = 36 + (format.secondUV ? 8 : 0) + (format.tangent ? 12 : 0) +
            (format.extraChannel ? 12 : 0) + (format.skinned ? 20 : 0);
        EXPECT_EQ(GetWriteVertexSize(format), expected) << bits;
        std::vector<std::uint8_t> memory(2 * expected);
        EXPECT_EQ(list.WriteVertices(memory.data(), memory.size(), arrays.view, format), memory.data() + memory.size())
            << bits;
    }
    EXPECT_EQ(GetWriteVertexSize({}), 36);
    EXPECT_EQ(GetWriteVertexSize({true, true, true, true}), 88);
}

TEST(VertexWriterTest, WritesEveryChannelInLayoutOrder)
{
    const Arrays arrays;
    const CPolyVertex corner = Corner();
    CWriteVertexList list;
    // Two bones fill the low bytes of the bone word, 2 + (5 << 8) = 0x0502, and the two weights of
    // position 1 go with them in the same order.
    list.AddVertex(CWriteVertex(&corner, {2, 5}));
    std::vector<std::uint8_t> memory(88);
    list.WriteVertices(memory.data(), memory.size(), arrays.view, {true, true, true, true});
    const std::vector<std::uint32_t> expected = {
        F(1),        F(2),     F(3),       // position
        F(0),        F(1),     F(0),       // normal
        F(4),        F(5),     F(6),       // tangent of the position index
        0x80FF2010u,                       // colour
        0xAB000000u,                       // flag in the top byte
        F(0.25f),    F(0.5f),              // first
        F(0.125f),   F(0.75f),             // second
        F(0),        F(3),                 // third
        0x00000502u,                       // bone bytes 2, 5, 0, 0
        F(0.75f),    F(0.25f), F(0), F(0), // weights padded with 0
    };
    EXPECT_EQ(Words(memory), expected);
}

TEST(VertexWriterTest, MissingRecordsAndWeightsWriteDefaults)
{
    Arrays arrays;
    arrays.positions[0].position[0] = 7.0f; // index 0: no weights
    CPolyVertex far = Corner();
    far.vertexIndex = 0;
    far.normalIndex = 12; // past the normals
    CWriteVertexList list;
    list.AddVertex(CWriteVertex(nullptr, {1, 2, 3, 4, 5}));
    list.AddVertex(CWriteVertex(&far));
    // Two skinned vertices of 36 + 20 = 56 bytes, or 14 words each, so the second vertex starts at
    // word 14, its normal at 17 and its weights at 24.
    std::vector<std::uint8_t> memory(2 * 56);
    const WriteVertexFormat skinned{false, false, false, true};
    ASSERT_NE(list.WriteVertices(memory.data(), memory.size(), arrays.view, skinned), nullptr);
    const std::vector<std::uint32_t> words = Words(memory);
    const std::vector<std::uint32_t> none = {
        0,           0, 0, 0, 0, 0, // no position, no normal
        0,                          // colour
        0,           0,             // texture coordinate
        0x04030201u,                // the first four bones only
        F(1),        0, 0, 0,       // no weights: all on the first bone
    };
    EXPECT_EQ(std::vector<std::uint32_t>(words.begin(), words.begin() + 14), none);
    EXPECT_EQ(words[14], F(7.0f));
    EXPECT_EQ(words[17], 0u) << "a normal index past the array writes zeros";
    EXPECT_EQ(words[24], F(1.0f));

    WriteVertexArrays empty; // no arrays at all: zeros in place of every record
    // The fill makes written zeros differ from untouched memory. A full vertex has 88 / 4 = 22
    // words, so word 22 opens the second one.
    memory.assign(2 * 88, 0xCD);
    ASSERT_NE(list.WriteVertices(memory.data(), memory.size(), empty, {true, true, true, true}), nullptr);
    EXPECT_EQ(Words(memory)[22], 0u) << "the second vertex's position";
}

TEST(VertexWriterTest, TooSmallMemoryWritesNothing)
{
    const Arrays arrays;
    const CPolyVertex corner = Corner();
    CWriteVertexList list;
    list.AddVertex(CWriteVertex(&corner));
    std::vector<std::uint8_t> memory(36, 0xCD);
    EXPECT_EQ(list.WriteVertices(memory.data(), 35, arrays.view, {}), nullptr);
    EXPECT_EQ(list.WriteVertices(nullptr, 36, arrays.view, {}), nullptr);
    EXPECT_EQ(memory, std::vector<std::uint8_t>(36, 0xCD));
    // An empty list needs 0 bytes, so a size of 0 succeeds and the end it returns is the start.
    EXPECT_EQ(CWriteVertexList().WriteVertices(memory.data(), 0, arrays.view, {}), memory.data());
}

TEST(VertexWriterTest, IndexSizeSwitchesAt65536Vertices)
{
    // Sized once up front, since the list keeps pointers to the corners and a growing vector would
    // move them.
    std::vector<CPolyVertex> corners(65536);
    CWriteVertexList list;
    for (int i = 0; i < 65535; ++i) {
        corners[static_cast<std::size_t>(i)].vertexIndex = i;
        list.AddVertex(CWriteVertex(&corners[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(list.GetVertexCount(), 65535);
    EXPECT_FALSE(list.NeedsIndex32());
    // One more vertex makes 65536, with 65535 as the highest index; the vertex count decides the
    // switch, not whether that index would still fit in 16 bits.
    corners[65535].vertexIndex = 65535;
    EXPECT_EQ(list.AddVertex(CWriteVertex(&corners[65535])), 65535);
    EXPECT_TRUE(list.NeedsIndex32());
}

} // namespace
} // namespace sealengine
