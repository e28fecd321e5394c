// Texture combining, mesh sorting and merging as the model build runs them,
// on models from the model file writer and pictures from the picture writer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/surface.h"
#include "engine3d/model/poly_data.h"
#include "render/graph.h"
#include "tests/engine3d/model/combine_models.h"
#include "tests/engine3d/model/model_rig.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/seal_error_capture.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;

using modelrig::PolyPtr;

using combinemodels::Quad;
using combinemodels::Textured;
using combinemodels::TwoTextured;

// Each test edits a small model, builds it and reads the materials and meshes that come out. The
// members depend on their order: textures binds to the manager that pictures makes, so pictures
// has to be constructed first, and boxes, declared before both, outlives them on the way out.
class TextureCombiningTest : public testing::Test {
protected:
    // Null when the build fails.
    PolyPtr Build(const polfile::Model& model, const std::string& opr = "", bool withServices = true)
    {
        // Without services both the surface factory and the graph are null, which is how a test
        // makes an atlas impossible to create.
        return modelrig::BuildPoly(model, textures, opr, withServices ? GetSurfaceFactoryComponent() : nullptr,
                                   withServices ? &graph : nullptr);
    }

    // A picture of the archive as the manager decoded it.
    ISurface* Image(const std::string& name)
    {
        // The local reference ends with this call, so the returned pointer is good only while the
        // manager still holds its entry. Do not call ReleaseUnused between taking an image and
        // reading it.
        const RefPtr<CGameTexture> t = textures.GetTexture("Model\\Test\\" + name, "", false);
        EXPECT_TRUE(t) << name;
        return t ? t->image.Get() : nullptr; // the cache keeps it
    }

    testsupport::SealErrorCapture boxes;
    // a and b are opaque, c and d carry alpha, so the two pairs land in different atlases. The
    // presence of anim[1].png next to anim.png is what gives a material two game textures, and
    // big.png is one pixel wider than 512 for the size limit case.
    testtextures::Pictures pictures{{{"Model\\Test\\a.png", {8, 8, false}},
                                     {"Model\\Test\\b.png", {4, 8, false}},
                                     {"Model\\Test\\c.png", {8, 4, true}},
                                     {"Model\\Test\\d.png", {4, 4, true}},
                                     {"Model\\Test\\big.png", {513, 8, false}},
                                     {"Model\\Test\\anim.png", {4, 4, false}},
                                     {"Model\\Test\\anim[1].png", {4, 4, false}},
                                     {"Model\\Test\\n.png", {4, 4, false}}}};
    CGameTextureManager& textures = *pictures.manager;
    graph::CGraph graph;
};

// want holds six floats, u then v for corners 0, 1 and 2 in the order the built face stores them.
// The face has to exist and want has to be that long, as neither is checked here.
void ExpectCorners(const CPolyMesh& mesh, std::size_t face, const std::vector<float>& want)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(mesh.faces[face].corners[k].uv1[0], want[2 * k]) << "face " << face << " corner " << k;
        EXPECT_FLOAT_EQ(mesh.faces[face].corners[k].uv1[1], want[2 * k + 1]) << "face " << face << " corner " << k;
    }
}

TEST_F(TextureCombiningTest, TwoSmallTexturesShareOneAtlasMaterial)
{
    polfile::Model model = TwoTextured();
    // Drawn with wrapping UVs, so it keeps its material; it sorts first.
    const float wrapping[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Materials are keyed by their index, so this third one gets key 2. It reuses a.png, which
    // shows that the mesh's UVs keep it out of the atlas and not its image.
    model.materials.push_back(Textured("mc", {{"a.png"}}));
    model.slots.push_back(Quad("wrapped", 2, wrapping));
    PolyPtr data = Build(model);
    ASSERT_TRUE(data);

    // The old materials are gone; the atlas material took key 1000.
    const auto& all = data->materials.Materials();
    // Keys 0 and 1 were dropped once a and b moved to the atlas; key 2 stays because the wrapped
    // mesh still refers to it.
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(all.count(2), 1u);
    const CPolyMaterial* atlas = data->materials.Find(1000);
    ASSERT_NE(atlas, nullptr);
    // The name carries the atlas number and the number of images in it. Images are counted, not
    // meshes: the alpha test below puts three meshes over two images and still gets 2.
    EXPECT_EQ(atlas->name, "Combine(0) Numof(2)");
    ASSERT_EQ(atlas->gameTextures.textures.size(), 1u);
    const CGameTexture& texture = *atlas->gameTextures.textures[0].Get();
    EXPECT_EQ(texture.name, "Combine(0) Numof(2)");
    EXPECT_EQ(texture.reducedImage.Get(), nullptr);

    // a (8 x 8) at (0, 0), b (4 x 8) at (8, 0) of a 16 x 8 atlas.
    ISurface* image = texture.image.Get();
    ASSERT_NE(image, nullptr);
    // b is only 4 wide but takes a cell of 8 x 8, so the width is 8 + 8 = 16 and columns 12 to 15
    // stay unused.
    ASSERT_EQ(image->GetWidth(), 16);
    ASSERT_EQ(image->GetHeight(), 8);
    ISurface* a = Image("a.png");
    ISurface* b = Image("b.png");
    ASSERT_TRUE(a && b);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const unsigned char* got = image->GetPixelAddress(x, y);
            // A null want marks the unused columns, whose four bytes must all be zero. Inside b
            // the atlas column is shifted back by 8, so x = 9 compares with b's column 1.
            const unsigned char* want = x < 8 ? a->GetPixelAddress(x, y)
                : x < 12                      ? b->GetPixelAddress(x - 8, y)
                                              : nullptr;
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(got[c], want ? want[c] : 0) << x << "," << y << " byte " << c;
        }

    // Sorted by key: the wrapped mesh (key 2), then a and b merged under 1000.
    ASSERT_EQ(data->meshes.size(), 2u);
    EXPECT_EQ(data->meshes[0]->name, "wrapped");
    EXPECT_EQ(data->meshes[0]->materialKey, 2);
    const CPolyMesh& merged = *data->meshes[1];
    EXPECT_EQ(merged.name, "a");
    EXPECT_EQ(merged.materialKey, 1000);
    EXPECT_EQ(merged.subMaterialIndex, 0);
    // This counts the merges into the mesh, not the meshes in it: b joining a gives 1.
    EXPECT_EQ(merged.combinedCount, 1);
    // Two quads of two triangles each. Mesh a covers the left 8 of 16 columns, so u becomes u * 8
    // / 16: 0.25 turns into 0.125 and 0.75 into 0.375. The images are as high as the atlas, so v
    // does not change.
    ASSERT_EQ(merged.faces.size(), 4u);
    // Faces keep their corners reversed: (2, 1, 0) and (2, 3, 1).
    ExpectCorners(merged, 0, {0.125f, 0.75f, 0.375f, 0.25f, 0.125f, 0.25f});
    ExpectCorners(merged, 1, {0.125f, 0.75f, 0.375f, 0.75f, 0.375f, 0.25f});
    // For b, u becomes (8 + u * 4) / 16: 0.25 gives 9 / 16 = 0.5625 and 0.75 gives 11 / 16 =
    // 0.6875.
    ExpectCorners(merged, 2, {0.5625f, 0.75f, 0.6875f, 0.25f, 0.5625f, 0.25f});
    ExpectCorners(merged, 3, {0.5625f, 0.75f, 0.6875f, 0.75f, 0.6875f, 0.25f});
}

TEST_F(TextureCombiningTest, MeshesThatCannotShareAnAtlasKeepTheirMaterialAndUVs)
{
    using Change = std::function<void(polfile::Model&, std::string&)>;
    // change edits the two-texture model and its opr text in place just before the build, so a
    // case holds only the one difference that keeps b out.
    struct Case {
        const char* what;
        Change change;
    };
    // The two arrays each put one coordinate on the border, the first corner's u at 0 here and the
    // third corner's v at 1 below, with the others strictly inside. A comparison that let the
    // border in would fail exactly one case.
    const float atZero[8] = {0, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f};
    const float atOne[8] = {0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 1.0f, 0.75f, 0.75f};
    const Case cases[] = {
        {"alone in its atlas", [](polfile::Model& m, std::string&) { m.slots.pop_back(); }},
        {"a u of exactly 0", [&](polfile::Model& m, std::string&) { m.slots[1] = Quad("b", 1, atZero); }},
        {"a v of exactly 1", [&](polfile::Model& m, std::string&) { m.slots[1] = Quad("b", 1, atOne); }},
        {"a UV scroll", [](polfile::Model&, std::string& opr) { opr = "Mesh = \"b\"\nUVScroll = (0.5, 0)\n"; }},
        {"a light map",
         [](polfile::Model& m, std::string&) {
             m.materials[1].textures.push_back({"n.png", 7});
         }},
        {"a normal map",
         [](polfile::Model& m, std::string&) {
             m.materials[1].textures.push_back({"n.png", 8});
         }},
        {"the environment flag", [](polfile::Model& m, std::string&) { m.slots[1].object.name = "b(env)"; }},
        {"two game textures", [](polfile::Model& m, std::string&) { m.materials[1].textures[0].file = "anim.png"; }},
        {"a scaled texture", [](polfile::Model& m, std::string&) { m.materials[1].textures[0].param2 = 2.0f; }},
        {"an image wider than half the atlas",
         [](polfile::Model& m, std::string&) { m.materials[1].textures[0].file = "big.png"; }},
        {"the second-material flag",
         [](polfile::Model& m, std::string&) {
             polfile::Object& o = m.slots[1].object;
             o.uv3 = {0.5f, -0.5f};
             o.corners = {0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        polfile::Model model = TwoTextured();
        std::string opr;
        c.change(model, opr);
        PolyPtr data = Build(model, opr);
        ASSERT_TRUE(data);
        // Keeping b out also keeps a out, since the first case shows that an image alone in its
        // atlas is not combined. So no atlas material may exist, and a's own material 0 must
        // survive in each case.
        EXPECT_EQ(data->materials.Find(1000), nullptr);
        EXPECT_NE(data->materials.Find(0), nullptr);
        for (const CPolyMesh* mesh : data->meshes) {
            // Names other than a map to slot 1, so the renamed b(env) is found as well. The lookup
            // goes by name so that it does not depend on the order the build leaves the meshes in.
            const std::size_t slot = mesh->name == "a" ? 0 : 1;
            EXPECT_EQ(mesh->materialKey, model.slots[slot].object.material) << mesh->name;
            // The expected v is the file's v plus 1, because the build shifts v by one whole unit
            // even for a mesh that no atlas touches.
            const std::vector<float>& uv = model.slots[slot].object.uv1;
            // Face 0's corners are the file's 2, 1, 0.
            ExpectCorners(*mesh, 0, {uv[4], uv[5] + 1, uv[2], uv[3] + 1, uv[0], uv[1] + 1});
        }
    }
}

TEST_F(TextureCombiningTest, ImagesWithAlphaFillAnAtlasOfTheirOwnAndKeepIt)
{
    polfile::Model model = TwoTextured();
    model.materials.push_back(Textured("mc", {{"c.png"}}));
    model.materials.push_back(Textured("md", {{"d.png"}}));
    // A second quad over a: its image goes in once.
    model.slots = {Quad("a", 0), Quad("c(alpha)", 2), Quad("b", 1), Quad("d(alpha)", 3), Quad("a2", 0)};
    PolyPtr data = Build(model);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->materials.Materials().size(), 2u);
    // Atlas materials take consecutive keys from 1000, here the opaque atlas first and the alpha
    // atlas second.
    const CPolyMaterial* opaque = data->materials.Find(1000);
    const CPolyMaterial* alpha = data->materials.Find(1001);
    ASSERT_TRUE(opaque && alpha);
    EXPECT_EQ(opaque->name, "Combine(0) Numof(2)");
    EXPECT_EQ(alpha->name, "Combine(1) Numof(2)");

    ISurface* atlas = alpha->gameTextures.textures[0]->image.Get();
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->HasPixel());
    EXPECT_TRUE(atlas->HasAlpha());
    // c (8 x 4) takes an 8 x 8 quadrant, d (4 x 4) one of 4 x 4 beside it.
    ASSERT_EQ(atlas->GetWidth(), 16);
    ASSERT_EQ(atlas->GetHeight(), 8);
    ISurface* c = Image("c.png");
    ISurface* d = Image("d.png");
    ASSERT_TRUE(c && d);
    ASSERT_TRUE(c->HasAlpha());
    // Only the 12 x 4 pixels the two images cover are compared. The picture pattern shows where d
    // starts: alpha falls from 200 to 193 over c's eight columns and is back at 200 at x = 8.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) {
            const unsigned char* want = x < 8 ? c->GetPixelAddress(x, y) : d->GetPixelAddress(x - 8, y);
            EXPECT_EQ(atlas->GetPixelAddress(x, y)[3], want[3]) << x << "," << y;
            EXPECT_EQ(atlas->GetPixelAddress(x, y)[0], want[0]) << x << "," << y;
        }

    // One mesh per atlas: a, b and a2 merged, then c and d.
    ASSERT_EQ(data->meshes.size(), 2u);
    EXPECT_EQ(data->meshes[0]->name, "a");
    EXPECT_EQ(data->meshes[0]->materialKey, 1000);
    // b and a2 both merged into a, so there are two merges and 3 * 2 = 6 faces.
    EXPECT_EQ(data->meshes[0]->combinedCount, 2);
    EXPECT_EQ(data->meshes[0]->faces.size(), 6u);
    EXPECT_EQ(data->meshes[1]->name, "c(alpha)");
    EXPECT_EQ(data->meshes[1]->materialKey, 1001);
    // Five quads of two faces: merging moves faces between meshes but loses none, 6 in the first
    // mesh and 4 in the second.
    EXPECT_EQ(data->faceCount, 10);
}

TEST_F(TextureCombiningTest, AtlasTexturesFollowTheManagersReduction)
{
    // The reduction is set before the build because the atlas texture gets its reduced image while
    // it is made. One step halves both sides, 16 x 8 to 8 x 4.
    ASSERT_TRUE(textures.SetReduction(1));
    PolyPtr data = Build(TwoTextured());
    ASSERT_TRUE(data);
    const CGameTexture& texture = *data->materials.Find(1000)->gameTextures.textures[0].Get();
    ASSERT_NE(texture.reducedImage.Get(), nullptr);
    EXPECT_EQ(texture.reducedImage->GetWidth(), 8);
    EXPECT_EQ(texture.reducedImage->GetHeight(), 4);
    EXPECT_EQ(texture.GetCurrentImage(), texture.reducedImage.Get());
}

TEST_F(TextureCombiningTest, AnAtlasThatCannotBeMadeFailsTheModel)
{
    // The atlas needs a surface and the build has nothing to make it with, so the whole model
    // fails and Build returns null instead of leaving the meshes uncombined.
    EXPECT_FALSE(Build(TwoTextured(), "", false));
    // Nothing to combine: the services are not needed.
    polfile::Model single = TwoTextured();
    single.slots.pop_back();
    EXPECT_TRUE(Build(single, "", false));
}

TEST_F(TextureCombiningTest, AnAtlasKeyTheModelUsesLeavesItsMeshesAlone)
{
    polfile::Model model = TwoTextured();
    // Growing the list to 1001 entries makes index 1000, the first atlas key, a material of the
    // model itself.
    model.materials.resize(1001);
    model.materials[1000].name = "own";
    PolyPtr data = Build(model);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->materials.Find(1000)->name, "own");
    ASSERT_EQ(data->meshes.size(), 2u);
    EXPECT_EQ(data->meshes[0]->materialKey, 0);
    EXPECT_EQ(data->meshes[1]->materialKey, 1);
    // These are the UVs before any move into an atlas; a combined mesh would have 0.125 and 0.375
    // here.
    ExpectCorners(*data->meshes[0], 0, {0.25f, 0.75f, 0.75f, 0.25f, 0.25f, 0.25f});
}

TEST_F(TextureCombiningTest, EqualMeshesMergeAndSortAlphaLast)
{
    polfile::Model model;
    // Neither material has a texture, so no atlas is involved and meshes merge purely on equal
    // material and settings.
    model.materials = {Textured("plain", {}), Textured("other", {})};
    model.slots = {Quad("k1", 1), Quad("x(alpha)", 0), Quad("x", 0), Quad("y", 0), Quad("kept", 0), Quad("z", 0)};
    // kept is never merged; z differs in one setting from x and y.
    const std::string opr = "Mesh = \"kept\"\nMeshCombinable = false\nMesh = \"z\"\nSpecularPower = 2\n";
    PolyPtr data = Build(model, opr);
    ASSERT_TRUE(data);
    std::vector<std::string> names;
    for (const CPolyMesh* mesh : data->meshes)
        names.push_back(mesh->name + ":" + std::to_string(mesh->combinedCount) + ":" +
                        std::to_string(mesh->faces.size()));
    // Each entry is name, merges, faces. Key 0 comes first: x takes in y, then kept and z stand
    // alone, and x(alpha) follows the opaque meshes of its key. k1 is first in the file but last
    // here because its key is 1.
    EXPECT_EQ(names, (std::vector<std::string>{"x:1:4", "kept:0:2", "z:0:2", "x(alpha):0:2", "k1:0:2"}));

    // A third equal mesh counts twice.
    model.slots.push_back(Quad("w", 0));
    data = Build(model, opr);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->meshes[0]->combinedCount, 2);
    EXPECT_EQ(data->meshes[0]->faces.size(), 6u);
}

// Sharing an atlas and merging are separate decisions: MeshCombinable = false blocks only the
// second, so b's material is replaced but its faces stay in a mesh of their own.
TEST_F(TextureCombiningTest, ANeverMergedMeshStillSharesTheAtlas)
{
    PolyPtr data = Build(TwoTextured(), "Mesh = \"b\"\nMeshCombinable = false\n");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->meshes.size(), 2u);
    for (const CPolyMesh* mesh : data->meshes) {
        EXPECT_EQ(mesh->materialKey, 1000) << mesh->name;
        EXPECT_EQ(mesh->combinedCount, 0) << mesh->name;
    }
}

} // namespace
} // namespace sealengine
