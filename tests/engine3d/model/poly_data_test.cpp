/*
 * Builds small models in memory, turns them into engine data through CPolyData and checks the
 * meshes, faces, normal records, tangents, bones and texts that result. Quad and Skinned compose a
 * model, a test alters it, and the fixture's Build passes it to the shared rig together with the
 * fixture's texture manager. Message boxes raised on the way collect in the fixture, so a test
 * that provokes several outcomes clears them in between. The last test goes through the resource
 * manager and an archive instead, and follows the reference counts by hand.
 */
#include "engine3d/model/poly_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/interfaces/surface.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "tests/support/message_capture.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/polc/pol_writer.h"
#include "tools/qarpack/qar_writer.h"
#include "tests/engine3d/model/model_rig.h"
#include "tests/engine3d/model/texture_fixture.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;

using modelrig::PolyPtr;

// Member order matters here: boxes is constructed before the pictures and destroyed after them,
// and textures is a reference taken out of pictures, so it has to stay below them.
class PolyDataTest : public testing::Test {
protected:
    // Null when the build fails.
    PolyPtr Build(const polfile::Model& model, const std::string& opr = "")
    {
        return modelrig::BuildPoly(model, textures, opr);
    }
    std::string Shown() const { return modelrig::Shown(boxes); }

    testsupport::SealErrorCapture boxes;
    // The pictures the test models' materials name, in the 3D archive.
    testtextures::Pictures pictures{{{"Model\\Test\\leaf.png", {4, 4, false}},
                                     {"Model\\Test\\leaf_n.png", {4, 4, false}},
                                     {"Model\\Test\\cube.png", {4, 4, false}},
                                     {"Model\\Test\\cube_n.png", {4, 4, false}}}};
    CGameTextureManager& textures = *pictures.manager;
};

// One object "name" over the material with a quad of two faces.
polfile::Model Quad(const std::string& name, std::int32_t material = 0)
{
    // The vertices lie on a unit square in the z = 0 plane: i & 1 gives x and i >> 1 gives y, so
    // vertex 1 is (1, 0), vertex 2 is (0, 1) and vertex 3 is (1, 1).
    polfile::Model model;
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = name;
    o.material = material;
    for (int i = 0; i < 4; ++i)
        o.vertices.push_back({float(i & 1), float(i >> 1), 0, {}});
    // The uv pairs follow the order of the vertices, so one index serves for both in the faces
    // below.
    o.uv1 = {0, 0, 1, 0, 0, 1, 1, 1};
    o.colours.emplace_back();
    o.faces.resize(2);
    // Both triangles use the diagonal from vertex 1 to vertex 2. Tests that count shared normal
    // records or alter one corner rely on those two vertices being in both faces.
    const int corners[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c) {
            o.faces[f].v[c] = corners[f][c];
            o.faces[f].uv1[c] = corners[f][c];
        }
    return model;
}

float Length(const std::array<float, 3>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

TEST_F(PolyDataTest, EmptyModelBuildsWithNothing)
{
    PolyPtr data = Build(polfile::Model{});
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->meshes.empty());
    EXPECT_EQ(data->faceCount, 0);
    // Index 0 comes back even though there are no bones, so the result alone does not prove that a
    // bone exists.
    EXPECT_EQ(data->FindRootBone(), 0);
    EXPECT_FALSE(data->HasCollisionMesh());
    EXPECT_EQ(data->GetStatisticsText(),
              platform::text::Sjis("頂点数 = 0\n法線数 = 0\nボーン数 = 0\n\nオブジェクト数 = 0\n"));
}

TEST_F(PolyDataTest, CubeBuildsReversedFacesTangentsAndStatistics)
{
    // The source model is kept, because the built corners are compared with its first face below.
    const polfile::Model cube = polfile::Cube(5);
    PolyPtr data = Build(cube);
    ASSERT_TRUE(data) << Shown();
    ASSERT_EQ(data->meshes.size(), 1u);
    const CPolyMesh& mesh = *data->meshes[0];
    EXPECT_EQ(mesh.name, "cube");
    EXPECT_EQ(data->faceCount, 12);
    EXPECT_EQ(data->vertices.size(), 8u);
    EXPECT_NEAR(data->vertices[7].position[0], 0.0254f, 1e-6f);
    // Four corners per side, each with the side's normal.
    EXPECT_EQ(data->normals.size(), 24u);
    ASSERT_EQ(data->bones.size(), 1u);
    EXPECT_EQ(data->bones[0].name, "root");

    // Built corner k is source corner 2 - k, so the order 0, 1, 2 becomes 2, 1, 0 and the winding
    // turns round.
    const polfile::Face& first = cube.slots[0].object.faces[0];
    for (int k = 0; k < 3; ++k) {
        const CPolyVertex& corner = mesh.faces[0].corners[k];
        EXPECT_EQ(corner.vertexIndex, first.v[2 - k]);
        // The source list is flat, u then v, so pair 3 has its v at element 2 * 3 + 1 = 7. The
        // build adds 1 to v, which takes a source value of -1 to 0.
        EXPECT_EQ(corner.uv1[1], cube.slots[0].object.uv1[2 * first.uv1[2 - k] + 1] + 1.0f);
        EXPECT_EQ(corner.boneIndices[0], 0);
        // An influence slot that is not in use holds -1, since 0 is a real bone index.
        EXPECT_EQ(corner.boneIndices[1], -1);
        // A normal record names the vertex it belongs to, so it can be shared between faces but
        // not between vertices.
        const PolyNormalRecord& n = data->normals[static_cast<std::size_t>(corner.normalIndex)];
        EXPECT_EQ(n.vertexIndex, corner.vertexIndex);
        EXPECT_EQ(n.normal[0], -1.0f);
    }

    // The sub-material carries a normal map: one unit tangent per vertex.
    ASSERT_EQ(data->tangents.size(), data->vertices.size());
    for (const auto& t : data->tangents)
        EXPECT_NEAR(Length(t), 1.0f, 1e-5f);

    EXPECT_EQ(data->GetStatisticsText(),
              platform::text::Sjis("頂点数 = 8\n法線数 = 24\nボーン数 = 1\n\nオブジェクト数 = 1\n"
                                   "[  0] \"cube\" 統合(0)\n    Mat( 0,  0), Alpha(0), Sprite(0), UVWrap(1), "
                                   "使用ボーン数 =   1, ポリゴン数 =   12\n"));
}

TEST_F(PolyDataTest, SubMaterialIdsSplitMeshesOnlyWhenTheMaterialHasSubMaterials)
{
    struct Case {
        int children;
        std::vector<std::int32_t> wantIds;
        std::vector<std::size_t> wantFaces;
    };
    // Face 0 asks for sub-material 2 and face 1 keeps 0. With three children this gives two meshes
    // of one face, ordered by id and not by face. With no children the ids have no effect, and
    // both faces end up in a single mesh of id 0.
    for (const Case& c : {Case{3, {0, 2}, {1, 1}}, Case{0, {0}, {2}}}) {
        SCOPED_TRACE(c.children);
        polfile::Model model = Quad("body");
        polfile::Material& m = model.materials.emplace_back();
        m.name = "m";
        m.container = c.children > 0;
        for (int i = 0; i < c.children; ++i)
            m.children.emplace_back().name = "sub" + std::to_string(i);
        model.slots[0].object.faces[0].sub = 2;
        PolyPtr data = Build(model);
        ASSERT_TRUE(data) << Shown();
        ASSERT_EQ(data->meshes.size(), c.wantIds.size());
        for (std::size_t i = 0; i < c.wantIds.size(); ++i) {
            EXPECT_EQ(data->meshes[i]->subMaterialIndex, c.wantIds[i]);
            EXPECT_EQ(data->meshes[i]->faces.size(), c.wantFaces[i]);
            EXPECT_EQ(data->meshes[i]->name, "body");
        }
    }
}

TEST_F(PolyDataTest, ObjectsGoInMaterialOrderAndAMissingMaterialStillBuilds)
{
    // The slots are listed out of material order on purpose: keys 1, 0 and 7 have to come out as
    // 0, 1 and 7. Only keys 0 and 1 get a material below, so 7 refers to nothing, yet its mesh is
    // built and keeps the key.
    polfile::Model model = Quad("late", 1);
    model.slots.push_back(Quad("early", 0).slots[0]);
    model.slots.push_back(Quad("orphan", 7).slots[0]);
    model.materials.emplace_back().name = "a";
    model.materials.emplace_back().name = "b";
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    ASSERT_EQ(data->meshes.size(), 3u);
    EXPECT_EQ(data->meshes[0]->name, "early");
    EXPECT_EQ(data->meshes[1]->name, "late");
    EXPECT_EQ(data->meshes[2]->name, "orphan");
    EXPECT_EQ(data->meshes[2]->materialKey, 7);
    // Built corner 0 is source corner 2, which is vertex 2 of "late". The four vertices of "early"
    // come first in the joined table, so the index becomes 6.
    EXPECT_EQ(data->meshes[1]->faces[0].corners[0].vertexIndex, 4 + 2); // after "early"'s vertices
}

TEST_F(PolyDataTest, BothSidedObjectsGetFlippedCopiesWhoseTangentsCancel)
{
    // The "(both)" in the object's name is what asks for the second side; apart from it this is
    // the ordinary quad.
    polfile::Model model = Quad("leaf(both)");
    polfile::Material& m = model.materials.emplace_back();
    m.name = "leaf";
    m.textures.push_back({"leaf.png", 1});
    // Type 8 makes this the normal map, so that the build has a reason to work out tangents.
    m.textures.push_back({"leaf_n.png", 8});
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    ASSERT_EQ(data->meshes.size(), 1u);
    const auto& faces = data->meshes[0]->faces;
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(data->faceCount, 4);
    // Each front face is followed directly by its flipped copy, so fronts are at 0 and 2 and backs
    // at 1 and 3.
    for (std::size_t f = 0; f < 4; f += 2) {
        const CPolyFace& front = faces[f];
        const CPolyFace& back = faces[f + 1];
        // Exchanging corners 1 and 2 while corner 0 stays reverses the winding.
        const int swapped[3] = {0, 2, 1};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(back.corners[k].vertexIndex, front.corners[swapped[k]].vertexIndex);
            const auto& fn = data->normals[static_cast<std::size_t>(front.corners[swapped[k]].normalIndex)];
            const auto& bn = data->normals[static_cast<std::size_t>(back.corners[k].normalIndex)];
            // Comparing y is enough, because the quad's normals point straight up or, for the
            // copies, straight down.
            EXPECT_EQ(bn.normal[1], -fn.normal[1]);
            EXPECT_EQ(bn.vertexIndex, fn.vertexIndex);
        }
    }
    // Two records per vertex: the normal and its negation.
    EXPECT_EQ(data->normals.size(), 8u);
    ASSERT_EQ(data->tangents.size(), 4u);
    // The two sides contribute opposite tangents, which add up to zero. The exact comparison also
    // shows that the zero vector is not divided by its length, as that would give NaN.
    for (const auto& t : data->tangents)
        EXPECT_EQ(Length(t), 0.0f);
}

TEST_F(PolyDataTest, NormalsAreSharedOnlyWhenAllValuesMatch)
{
    polfile::Model model = Quad("body");
    auto& faces = model.slots[0].object.faces;
    // The normals are a flat list of three floats a corner, so elements 0 and 1 are x and y of
    // corner 0. Setting them to 1 and 0 turns that normal from up to +x.
    faces[1].normals[0] = 1; // corner at vertex 1: another normal than in face 0
    faces[1].normals[1] = 0;
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();
    // Face 0: vertices 0, 1, 2; face 1 shares vertex 2's record and adds
    // vertex 3's and a second one for vertex 1.
    EXPECT_EQ(data->normals.size(), 5u);
    const CPolyFace& f0 = data->meshes[0]->faces[0]; // corners 2, 1, 0
    const CPolyFace& f1 = data->meshes[0]->faces[1]; // corners 2, 3, 1
    // Vertex 2 has the same normal in both faces and gives one index. Vertex 1 is corner 2 here
    // and corner 1 in face 0, and its two normals must not be merged.
    EXPECT_EQ(f1.corners[0].normalIndex, f0.corners[0].normalIndex);
    EXPECT_NE(f1.corners[2].normalIndex, f0.corners[1].normalIndex);
}

TEST_F(PolyDataTest, NormalsAreSharedAcrossALargeTable)
{
    // Vertex 0 is corner 0 of every face, its normal alternating between up
    // and side (and NaN in face 3); the other corners take fresh vertices.
    constexpr int kFaces = 1500;
    polfile::Model model;
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = "fan";
    // One uv pair and one colour are enough, because the faces leave those indices at their
    // defaults.
    o.uv1 = {0, 0};
    o.colours.emplace_back();
    o.vertices.push_back({0, 0, 0, {}});
    for (int f = 0; f < kFaces; ++f) {
        o.vertices.push_back({float(f), 1, 0, {}});
        o.vertices.push_back({float(f), 0, 1, {}});
        polfile::Face& face = o.faces.emplace_back();
        // Face f takes vertices 0, 2f + 1 and 2f + 2, so face 1 has 0, 3 and 4. No vertex but the
        // hub is used twice.
        face.v[0] = 0, face.v[1] = 2 * f + 1, face.v[2] = 2 * f + 2;
        const float side[3] = {1, 0, 0}, nan[3] = {std::nanf(""), 0, 0};
        // Face 3 has to be tested before the parity, since 3 is odd and would otherwise get the
        // side normal.
        if (f == 3)
            std::copy(nan, nan + 3, face.normals);
        else if (f % 2)
            std::copy(side, side + 3, face.normals);
    }
    PolyPtr data = Build(model);
    // With 1500 faces this is 3 + 3000 = 3003 records. A lookup that missed an equal record as the
    // table grew would raise the count.
    ASSERT_TRUE(data) << Shown();
    // Up, side and the NaN at vertex 0, one record for each other corner.
    EXPECT_EQ(data->normals.size(), std::size_t(3 + 2 * kFaces));
    // The sets collect the distinct record indices found at the hub. A set of one element means
    // that the 750 up corners, or the 749 side corners, share a single record.
    std::map<int, std::set<std::int32_t>> byKind; // 0 up, 1 side, 2 NaN
    for (const CPolyMesh* mesh : data->meshes)
        for (const CPolyFace& face : mesh->faces) {
            const CPolyVertex& hub = face.corners[2]; // the winding is reversed
            ASSERT_EQ(data->vertices[std::size_t(hub.vertexIndex)].position[1], 0.0f);
            const float x = data->normals[std::size_t(hub.normalIndex)].normal[0];
            // NaN is sorted out before the conversion, because turning a NaN into an int is
            // undefined.
            byKind[std::isnan(x) ? 2 : int(x)].insert(hub.normalIndex);
        }
    EXPECT_EQ(byKind[0].size(), 1u);
    EXPECT_EQ(byKind[1].size(), 1u);
    EXPECT_EQ(byKind[2].size(), 1u);
}

// Vertex i is bound to bone i alone; faces take three fresh vertices each.
polfile::Model Skinned(int faceCount, int extraInfluences = 0)
{
    polfile::Model model;
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = "skin";
    o.uv1 = {0, 0};
    o.colours.emplace_back();
    // Three bones for each face, then the extra ones, which are used by vertex 0 alone.
    const int bones = faceCount * 3 + extraInfluences;
    for (int b = 0; b < bones; ++b) {
        polfile::Bone& bone = model.bones.emplace_back();
        bone.name = "b" + std::to_string(b);
        bone.id = b;
        // Bone 0 is the root and the other bones are its direct children.
        bone.parent = b == 0 ? -1 : 0;
    }
    for (int v = 0; v < faceCount * 3; ++v)
        o.vertices.push_back({float(v), 0, 0, {{v, 1.0f}}});
    // The extra influences weigh nothing, but their bones still count towards the mesh's limit.
    // Their ids start after those of the vertices, so they do not coincide with a bone already in
    // use.
    for (int e = 0; e < extraInfluences; ++e)
        o.vertices[0].influences.push_back({faceCount * 3 + e, 0.0f});
    o.faces.resize(static_cast<std::size_t>(faceCount));
    for (int f = 0; f < faceCount; ++f)
        for (int c = 0; c < 3; ++c)
            o.faces[static_cast<std::size_t>(f)].v[c] = 3 * f + c;
    return model;
}

TEST_F(PolyDataTest, MeshesSplitBeforeTheyPassTheBoneLimit)
{
    struct Case {
        int faces, extra;
        std::vector<std::size_t> wantFaces;
    };
    // 37 faces use 111 bones; the 38th would make 114.
    for (const Case& c : {Case{37, 0, {37}}, Case{50, 0, {37, 13}}, Case{100, 0, {37, 37, 26}},
                          // four influences on vertex 0: the first mesh fills two bones sooner
                          Case{50, 3, {36, 14}}}) {
        SCOPED_TRACE(c.faces);
        // With three extra influences face 0 needs 6 bones instead of 3. Then 36 faces reach 6 +
        // 35 * 3 = 111, a 37th would make 114, and the other 14 faces go into a second mesh.
        PolyPtr data = Build(Skinned(c.faces, c.extra));
        ASSERT_TRUE(data) << Shown();
        ASSERT_EQ(data->meshes.size(), c.wantFaces.size());
        for (std::size_t i = 0; i < c.wantFaces.size(); ++i) {
            const CPolyMesh& mesh = *data->meshes[i];
            EXPECT_EQ(mesh.faces.size(), c.wantFaces[i]);
            EXPECT_EQ(mesh.name, "skin");
            EXPECT_LE(mesh.usedBones.size(), 112u);
        }
        // Splitting spreads the faces over more meshes but neither repeats nor loses one: 37 + 37
        // + 26 is still 100.
        EXPECT_EQ(data->faceCount, c.faces);
    }
}

TEST_F(PolyDataTest, BadIndicesFailTheModel)
{
    struct Case {
        const char* what;
        void (*damage)(polfile::Object&);
        bool message;
    };
    // The quad has vertices 0 to 3 and uv pairs 0 to 3, so 4 is the first index past the end. A
    // bad vertex index is reported with the object's name, while a bad uv index fails without a
    // box.
    const Case cases[] = {
        {"vertex beyond the object", [](polfile::Object& o) { o.faces[1].v[1] = 4; }, true},
        {"negative vertex", [](polfile::Object& o) { o.faces[0].v[0] = -1; }, true},
        {"uv beyond the list", [](polfile::Object& o) { o.faces[1].uv1[2] = 4; }, false},
        {"no uv pairs", [](polfile::Object& o) { o.uv1.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture lasts for the whole test, so the previous case's box has to go before this
        // one is compared.
        boxes.texts.clear();
        // The damaged object is built second: a negative index must not
        // reach back into the first object's vertices.
        polfile::Model model = Quad("first");
        model.slots.push_back(Quad("body").slots[0]);
        c.damage(model.slots[1].object);
        EXPECT_FALSE(Build(model));
        if (c.message)
            EXPECT_EQ(Shown(), "オブジェクト名【 body 】\n頂点インデックスが無効です");
        else
            EXPECT_EQ(Shown(), "");
    }
    // A broken image fails too.
    const Bytes pol = polfile::Write(Quad("body"));
    // The fixture's Build takes a model, not bytes, so half an image has to be given to CPolyData
    // directly.
    PolyPtr data(new CPolyData("x", &textures, nullptr));
    EXPECT_FALSE(data->Build(0, pol.data(), pol.size() / 2, nullptr, "x.pol", nullptr, nullptr));
}

TEST_F(PolyDataTest, PropertiesReachTheMeshesAndABadTextStillLoads)
{
    polfile::Model model = Quad("body");
    model.slots.push_back(Quad("collision").slots[0]);
    // A setting applies to the meshes picked by the line before it. Mesh picks "body" by its name,
    // and MeshPart picks "collision" because that contains "oll". So body loses only its depth
    // write, and collision only its shadow.
    PolyPtr good = Build(model, "Mesh = \"body\"\nZWrite = false\nMeshPart = \"oll\"\nDrawShadow = false\n");
    ASSERT_TRUE(good) << Shown();
    EXPECT_FALSE(good->meshes[0]->depthWrite);
    EXPECT_TRUE(good->meshes[0]->drawShadow);
    EXPECT_TRUE(good->meshes[1]->depthWrite);
    EXPECT_FALSE(good->meshes[1]->drawShadow);
    EXPECT_TRUE(good->HasCollisionMesh());

    boxes.texts.clear();
    // The doubled equals sign cannot be parsed. That is reported in a box, but the model is still
    // returned, with depthWrite at its default of true on its meshes.
    PolyPtr bad = Build(model, "ZWrite = = false");
    ASSERT_TRUE(bad);
    EXPECT_NE(Shown().find("PRPデータの解析に失敗しました"), std::string::npos);
    for (const CPolyMesh* mesh : bad->meshes)
        EXPECT_TRUE(mesh->depthWrite);
}

TEST_F(PolyDataTest, RootBoneChoice)
{
    struct Case {
        std::vector<std::pair<std::string, std::int32_t>> bones; // name, parent id
        std::int32_t want;
    };
    // Taken together, the rows rank the choices: a name with "(Root)" in it wins even on a child
    // bone, then a parentless "Root", then the first parentless bone, and 0 if there are no bones.
    // In the fourth row "Root" has a parent, so "Hip" is taken.
    const Case cases[] = {
        {{}, 0},
        {{{"Hip", -1}, {"Root", -1}}, 1},
        {{{"Hip", -1}, {"Root", -1}, {"arm(Root)", 0}}, 2},
        {{{"Hip", -1}, {"Root", 0}}, 0},
        {{{"Spine", 1}, {"Hip", -1}}, 1},
        {{{"A", -1}, {"B", -1}}, 0},
    };
    for (const Case& c : cases) {
        polfile::Model model;
        // A bone's id is its position in the row, so a parent of 0 means the row's first bone and
        // want can be read as a position.
        for (std::size_t i = 0; i < c.bones.size(); ++i)
            model.bones.push_back({c.bones[i].first, std::int32_t(i), c.bones[i].second, {}, {0, 0, 0, 1}});
        PolyPtr data = Build(model);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->FindRootBone(), c.want) << testing::PrintToString(c.bones);
    }
}

TEST_F(PolyDataTest, ResourceManagerBuildsModelsFromTheArchive)
{
    const std::string opr = "ZWrite = false";
    // The second model is cut to half its length, so the file is found in the archive but its
    // build fails.
    Bytes broken = polfile::Write(polfile::Floors(5, 1));
    broken.resize(broken.size() / 2);
    testtextures::Pictures archive({{"Model\\Floor\\floor.png", {4, 4, false}}},
                                   {{"Model\\Floor\\Floor.pol", polfile::Write(polfile::Floors(5, 2))},
                                    {"Model\\Floor\\Floor.opr", Bytes(opr.begin(), opr.end())},
                                    {"Model\\Broken\\Broken.pol", broken}});
    std::unique_ptr<CResourceManager>& manager = archive.resources;

    // References taken by hand, to count them.
    CPolyData* floor = FetchPolyData(*manager, "Model\\Floor").Release();
    ASSERT_NE(floor, nullptr) << Shown();
    // The caller names only the folder. The last part of the path is repeated as the file name,
    // and the .opr file of the same name supplies the properties, as the depth write below shows.
    EXPECT_EQ(floor->modelPath, "Model\\Floor\\Floor.pol");
    EXPECT_EQ(floor->faceCount, 4);
    EXPECT_FALSE(floor->meshes[0]->depthWrite);
    // The second fetch returns the same object from the cache and adds a reference: one for the
    // cache and two held here.
    EXPECT_EQ(FetchPolyData(*manager, "Model\\Floor").Release(), floor);
    EXPECT_FALSE(FetchPolyData(*manager, "Model\\Broken"));
    // Holder's two references go; the cache drops its own at the frame's trim.
    EXPECT_EQ(floor->Release(), 2);
    EXPECT_EQ(floor->Release(), 1);
    // After this call floor may no longer be used, because the cache's reference was the last one.
    manager->TrimCaches();
    manager.reset();
}

} // namespace
} // namespace sealengine
