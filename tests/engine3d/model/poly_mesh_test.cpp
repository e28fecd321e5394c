/*
 * Exercises the mesh part of a model in memory, checking that a fresh mesh and corner start from
 * known defaults and that later calls change just what they should. Corners refer to vertices by
 * index, so CollectBones must be given the vertex list those indices point into; it gathers the
 * bones into usedBones as a sorted list without repeats. CanMerge then compares the settings of
 * two meshes and the size of their joined bone lists, and Merge is called once it has agreed.
 * SetName takes part too, since it derives several of the compared flags from the name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/model/pol_data.h"
#include "engine3d/model/poly_mesh.h"
#include "tools/polc/pol_writer.h"

namespace sealengine {
namespace {

// The index fields start at -1 because 0 is a usable vertex or bone number; a zero default would
// look like a real reference.
TEST(PolyMeshTest, NewPartsHoldTheirDefaults)
{
    const CPolyVertex corner;
    EXPECT_EQ(corner.vertexIndex, -1);
    EXPECT_EQ(corner.normalIndex, -1);
    for (std::int32_t bone : corner.boneIndices)
        EXPECT_EQ(bone, -1);
    EXPECT_EQ(corner.colour, 0u);
    EXPECT_EQ(corner.cornerByte, 0);

    // The middle flag differs from both its neighbours, so passing the second material flag on to
    // the field beside it would show.
    const CPolyMesh mesh(3, 2, true, false, true);
    EXPECT_EQ(mesh.materialKey, 3);
    EXPECT_EQ(mesh.subMaterialIndex, 2);
    EXPECT_TRUE(mesh.secondUV);
    EXPECT_FALSE(mesh.secondMaterial);
    EXPECT_TRUE(mesh.sprite);
    EXPECT_TRUE(mesh.drawShadow && mesh.depthWrite && mesh.lighting && mesh.combinable);
    EXPECT_FALSE(mesh.collision || mesh.water || mesh.alpha || mesh.environment || mesh.noShadowMaking);
    EXPECT_FLOAT_EQ(mesh.parallaxScale, 0.1f);
    EXPECT_FLOAT_EQ(mesh.reliefScale, 0.1f);
    EXPECT_EQ(mesh.specularColour[0], 1.0f);
    EXPECT_EQ(mesh.specularColour[3], 0.0f);
    EXPECT_EQ(mesh.combinedCount, 0);
}

// The name "collision" has to match as a whole, so "collision2" and "(collision)" do not count.
// The other marks are bracketed words found inside a longer name, as "(nomakeshadow)" is in
// "x(nomakeshadow)y", and several may apply at once. Case matters for both kinds.
TEST(PolyMeshTest, NameSetsTheFlagsItMarks)
{
    struct Case {
        const char* name;
        bool collision, water, lighting, noShadowMaking, alpha, environment;
    };
    const Case cases[] = {
        {"collision", true, false, true, false, false, false},
        {"collision2", false, false, true, false, false, false},
        {"(collision)", false, false, true, false, false, false},
        {"Collision", false, false, true, false, false, false},
        {"rock(nolighting)(alpha)", false, false, false, false, true, false},
        {"sea(water)(env)", false, true, true, false, false, true},
        {"x(nomakeshadow)y", false, false, true, true, false, false},
        {"(ALPHA)", false, false, true, false, false, false},
    };
    // One mesh serves all the cases, so SetName must also reset what the previous name set:
    // "collision2" has to clear the flag left by "collision", and lighting must come back on after
    // "(nolighting)".
    CPolyMesh mesh(0, 0, false, false, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mesh.SetName(c.name);
        EXPECT_EQ(mesh.name, c.name);
        EXPECT_EQ(mesh.collision, c.collision);
        EXPECT_EQ(mesh.water, c.water);
        EXPECT_EQ(mesh.lighting, c.lighting);
        EXPECT_EQ(mesh.noShadowMaking, c.noShadowMaking);
        EXPECT_EQ(mesh.alpha, c.alpha);
        EXPECT_EQ(mesh.environment, c.environment);
    }
}

// The fields filled here lie in different parts of the corner, so a swap that forgot one of them
// would be caught.
TEST(PolyMeshTest, ExchangeCornersSwapsWholeCorners)
{
    CPolyFace face;
    for (int k = 0; k < 3; ++k) {
        face.corners[k].vertexIndex = k;
        face.corners[k].boneIndices[3] = 10 + k;
        face.corners[k].uv3[1] = float(k);
        face.corners[k].cornerByte = 20 + k;
    }
    face.ExchangeCorners(1, 2);
    EXPECT_EQ(face.corners[1].vertexIndex, 2);
    EXPECT_EQ(face.corners[1].boneIndices[3], 12);
    EXPECT_EQ(face.corners[1].uv3[1], 2.0f);
    EXPECT_EQ(face.corners[2].cornerByte, 21);
    // Corner numbers run from 0 to 2. A call with either number outside that range leaves the face
    // as it was.
    face.ExchangeCorners(0, 3); // refused
    face.ExchangeCorners(-1, 0);
    EXPECT_EQ(face.corners[0].vertexIndex, 0);
}

// Builds a face with just its vertex indices set and does not check them, which lets a test pass
// indices that no vertex list could satisfy.
CPolyFace Face(std::int32_t a, std::int32_t b, std::int32_t c)
{
    CPolyFace face;
    face.corners[0].vertexIndex = a;
    face.corners[1].vertexIndex = b;
    face.corners[2].vertexIndex = c;
    return face;
}

// Follows the real path from a written model image through CPOLData to the vertex records and
// faces that CollectBones needs.
TEST(PolyMeshTest, CollectBonesOfTheCube)
{
    // The cube's eight vertices are all bound to its one bone.
    const std::vector<unsigned char> bytes = polfile::Write(polfile::Cube(5));
    CPOLData data;
    ASSERT_TRUE(data.Load(bytes.data(), bytes.size()));
    std::vector<PolyVertexRecord> vertices;
    for (int v = 0; v < int(data.objects[0].vertices.size()); ++v) {
        PolyVertexRecord& record = vertices.emplace_back();
        ASSERT_TRUE(data.GetVertex(0, v, record.position[0], record.position[1], record.position[2],
                                   record.boneIndices, record.weights));
    }
    CPolyMesh mesh(0, 0, false, false, false);
    for (const POLFace& f : data.objects[0].faces)
        mesh.faces.push_back(Face(f.vertexIndices[0], f.vertexIndices[1], f.vertexIndices[2]));
    // Six sides of two triangles each give 12 faces.
    ASSERT_EQ(mesh.faces.size(), 12u);
    EXPECT_TRUE(mesh.CollectBones(vertices));
    EXPECT_EQ(mesh.usedBones, std::vector<std::int32_t>{0});
}

TEST(PolyMeshTest, CollectBonesSortsOnceAndRefusesForeignVertices)
{
    // Vertex 3 keeps an empty bone list and adds nothing. Bones 2 and 5 occur in two vertices but
    // are listed once, and -1 is collected like other values. Bone 99 stays out because the search
    // goes through the faces, not through the whole vertex list.
    std::vector<PolyVertexRecord> vertices(5);
    vertices[0].boneIndices = {5, 2};
    vertices[1].boneIndices = {-1};
    vertices[2].boneIndices = {2, 7, 5};
    vertices[4].boneIndices = {99}; // named by no face

    CPolyMesh mesh(0, 0, false, false, false);
    mesh.faces = {Face(0, 1, 2), Face(2, 3, 0)};
    EXPECT_TRUE(mesh.CollectBones(vertices));
    EXPECT_EQ(mesh.usedBones, (std::vector<std::int32_t>{-1, 2, 5, 7}));

    // A corner outside the list is skipped, never read; the rest still count.
    CPolyMesh bad(0, 0, false, false, false);
    // With five vertices the valid indices are 0 to 4, so 5 is the first one too far. Vertex 0
    // still supplies 5 and 2, and the false result tells the caller that some corner was skipped.
    bad.faces = {Face(0, 5, -1), Face(3, 3, 2147483647)};
    EXPECT_FALSE(bad.CollectBones(vertices));
    EXPECT_EQ(bad.usedBones, (std::vector<std::int32_t>{2, 5}));
}

TEST(PolyMeshTest, MeshesMergeOnlyWhenEverySettingIsEqual)
{
    struct Case {
        const char* what;
        std::function<void(CPolyMesh&)> change;
    };
    const Case cases[] = {
        {"combinable", [](CPolyMesh& m) { m.combinable = false; }},
        {"material key", [](CPolyMesh& m) { m.materialKey = 2; }},
        {"sub-material", [](CPolyMesh& m) { m.subMaterialIndex = 1; }},
        {"second UV", [](CPolyMesh& m) { m.secondUV = true; }},
        {"second material", [](CPolyMesh& m) { m.secondMaterial = true; }},
        {"sprite", [](CPolyMesh& m) { m.sprite = true; }},
        {"sky dome", [](CPolyMesh& m) { m.skyDome = true; }},
        {"draw shadow", [](CPolyMesh& m) { m.drawShadow = false; }},
        {"depth write", [](CPolyMesh& m) { m.depthWrite = false; }},
        {"parallax", [](CPolyMesh& m) { m.parallaxScale = 0.2f; }},
        {"relief", [](CPolyMesh& m) { m.reliefScale = 0.2f; }},
        {"scroll u", [](CPolyMesh& m) { m.uvScroll[0] = 1; }},
        {"scroll v", [](CPolyMesh& m) { m.uvScroll[1] = 1; }},
        {"specular red", [](CPolyMesh& m) { m.specularColour[0] = 0.5f; }},
        {"specular alpha", [](CPolyMesh& m) { m.specularColour[3] = 1; }},
        {"specular power", [](CPolyMesh& m) { m.specularPower = 1; }},
        {"height detection", [](CPolyMesh& m) { m.heightDetection = true; }},
        {"collision", [](CPolyMesh& m) { m.collision = true; }},
        {"additive", [](CPolyMesh& m) { m.additive = 1; }},
        {"water", [](CPolyMesh& m) { m.water = true; }},
        {"lighting", [](CPolyMesh& m) { m.lighting = false; }},
        {"no shadow making", [](CPolyMesh& m) { m.noShadowMaking = true; }},
        {"alpha", [](CPolyMesh& m) { m.alpha = true; }},
        {"environment", [](CPolyMesh& m) { m.environment = true; }},
        {"bones past the limit", [](CPolyMesh& m) { m.usedBones = {3, 4}; }},
    };
    // The base meshes have no faces, so their bones are set directly instead of through
    // CollectBones.
    auto base = [] {
        CPolyMesh m(1, 0, false, false, false);
        m.usedBones = {1, 2};
        return m;
    };
    // Just b is changed, and the question is put both ways round, because the answer must not
    // depend on which mesh absorbs the other. In the last case bones 1, 2, 3 and 4 would make four
    // against a limit of 3.
    for (const Case& c : cases) {
        CPolyMesh a = base(), b = base();
        c.change(b);
        EXPECT_FALSE(a.CanMerge(b, 3)) << c.what;
        EXPECT_FALSE(b.CanMerge(a, 3)) << c.what;
    }

    // Names, faces and counts do not matter; bones within the limit do not either.
    CPolyMesh a = base(), b = base();
    a.SetName("first");
    b.SetName("second");
    // Joined with {1, 2} this gives {0, 1, 2}, exactly three bones, so a list that reaches the
    // limit is still accepted.
    b.usedBones = {0, 2};
    b.faces.resize(2);
    b.faces[1].corners[0].vertexIndex = 7;
    b.combinedCount = 4;
    a.faces.resize(1);
    ASSERT_TRUE(a.CanMerge(b, 3));
    a.Merge(b);
    EXPECT_EQ(a.name, "first");
    EXPECT_EQ(a.faces.size(), 3u);
    // The faces of b are appended after the single face of a, so its face 1 becomes face 2.
    EXPECT_EQ(a.faces[2].corners[0].vertexIndex, 7);
    EXPECT_EQ(a.usedBones, (std::vector<std::int32_t>{0, 1, 2}));
    // The count goes up by one for the merge; the 4 already counted in b is not added.
    EXPECT_EQ(a.combinedCount, 1);
}

} // namespace
} // namespace sealengine
