/*
 * Checks how materials are copied out of a model file, how they load and share images, and how a
 * keyed list finds, removes and describes them. Create is given materials that were serialised and
 * read back by the engine's reader, except where a test needs a tree with a null in it; the list
 * tests construct theirs directly. Create only copies the tree, so Load has to follow before there
 * are images to compare or measure. Images come from an archive set up for the test, and the
 * fixture catches the message boxes that failed loads raise.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/interfaces/surface.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/model/pol_data.h"
#include "engine3d/model/poly_material.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/seal_error_capture.h"
#include "tools/polc/pol_writer.h"

namespace sealengine {
namespace {

// A picture with no pixels behind it, put in place of a loaded image where
// only its size is read.
class FakeSurface final : public ISurface {
public:
    // The counter goes up here and down in the destructor, so a reference that is not given back
    // shows up as a non-zero count at the end of the test.
    FakeSurface(int width, int height, bool alpha) : width_(width), height_(height), alpha_(alpha) { ++live; }
    ~FakeSurface() override { --live; }

    int AddRef() override { return ++references_; }
    int Release() override
    {
        // The count is copied first, because references_ may not be read once the object has
        // deleted itself.
        const int count = --references_;
        if (count == 0)
            delete this;
        return count;
    }
    unsigned char* GetPixelAddress(int, int) override { return nullptr; }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return 32; }
    // Four bytes a pixel, in keeping with the 32 bits reported above.
    int GetPitch() override { return width_ * 4; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAlpha() override { return alpha_; }

    static inline int live = 0;

private:
    // The creator holds the first reference, so the pointer that receives a new surface takes it
    // over without adding one.
    int references_ = 1;
    int width_, height_;
    bool alpha_;
};

polfile::Model Parse(const std::string& text)
{
    polfile::Model model;
    std::string error;
    // ASSERT_TRUE needs a function that returns void, so a parse error is recorded here and the
    // test goes on with whatever was read.
    EXPECT_TRUE(polfile::ParseText(text, model, error)) << error;
    return model;
}

// The model file's materials, read back by the engine's reader.
class ReadModel {
public:
    explicit ReadModel(const polfile::Model& model)
    {
        // These bytes live only until the constructor ends, while the tests go on using data after
        // that.
        const std::vector<unsigned char> bytes = polfile::Write(model);
        EXPECT_TRUE(data.Load(bytes.data(), bytes.size()));
    }
    CPOLData data;
};

// Sets the name and type alone; the remaining fields of a texture keep their defaults.
std::vector<CPolyTexture> Textures(std::initializer_list<std::pair<const char*, std::int32_t>> list)
{
    std::vector<CPolyTexture> textures;
    for (const auto& [file, type] : list) {
        CPolyTexture& t = textures.emplace_back();
        t.fileName = file;
        t.type = type;
    }
    return textures;
}

class PolyMaterialTest : public testing::Test {
protected:
    // The counter is static and outlives a test, so it is reset to keep one test's leak from
    // failing the next.
    void SetUp() override { FakeSurface::live = 0; }
    // Runs after the test body, when its local lists and pointers have been destroyed, so a
    // surface still alive here has lost its owner.
    void TearDown() override { EXPECT_EQ(FakeSurface::live, 0) << "an image outlived its holders"; }

    testsupport::SealErrorCapture boxes;
};

TEST_F(PolyMaterialTest, CreateCopiesTheTreeAndDropsNamelessTextures)
{
    // The outer material has one named and one nameless texture. The sub-materials cover a texture
    // without parameters, and textures that are all nameless.
    ReadModel model(Parse(R"POL(pol 5
material "leaf(sprite)" container
  texture "leaf.png" 1 0.5 2
  texture "" 7
  material "vein"
    texture "vein.png" 8
  end
  material "blank"
    texture "" 1
    texture "" 8
  end
end
)POL"));
    ASSERT_EQ(model.data.materials.size(), 1u);
    std::unique_ptr<CPolyMaterial> leaf(CPolyMaterial::Create(model.data.materials[0]));
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->name, "leaf(sprite)");
    EXPECT_TRUE(leaf->container);
    // The flag comes from "(sprite)" in the material's own name and is not handed down, as the
    // check on "vein" below shows.
    EXPECT_TRUE(leaf->sprite);
    ASSERT_EQ(leaf->textures.size(), 1u);
    EXPECT_EQ(leaf->GetTextureName(1), "leaf.png");
    EXPECT_EQ(leaf->GetTextureName(7), "");
    // These are the two numbers after the type in the texture line. "vein" gives none, so both of
    // its parameters are 1.
    EXPECT_EQ(leaf->GetTextureParameters(), std::make_pair(0.5f, 2.0f));
    ASSERT_EQ(leaf->subMaterials.size(), 2u);
    EXPECT_FALSE(leaf->subMaterials[0]->sprite);
    EXPECT_EQ(leaf->subMaterials[0]->GetTextureName(8), "vein.png");
    EXPECT_EQ(leaf->subMaterials[0]->GetTextureParameters(), std::make_pair(1.0f, 1.0f));

    // Only nameless textures: nothing is asked of the manager and the load succeeds.
    testtextures::Pictures images({});
    CPolyMaterial* blank = leaf->subMaterials[1];
    EXPECT_TRUE(blank->textures.empty());
    EXPECT_TRUE(blank->Load("model", images.manager));
    EXPECT_EQ(images.manager->GetEntryCount(), 0u);
    EXPECT_TRUE(blank->gameTextures.textures.empty());
    // A type 8 entry was declared, but without a file name it does not count as a normal map.
    EXPECT_FALSE(blank->HasNormalMap());
}

TEST_F(PolyMaterialTest, CreateFailsOnANullSubMaterial)
{
    CPOLMaterial source;
    source.name = "outer";
    source.subMaterials.push_back(new CPOLMaterial);
    // The null is placed two levels down, so the failure has to travel up through a sub-material
    // that is itself present.
    source.subMaterials[0]->subMaterials.push_back(nullptr);
    EXPECT_EQ(CPolyMaterial::Create(&source), nullptr);
    EXPECT_EQ(CPolyMaterial::Create(nullptr), nullptr);
    source.subMaterials[0]->subMaterials.clear(); // the reader never leaves null slots
}

TEST_F(PolyMaterialTest, CreateRefusesTreesDeeperThanSixtyFourLevels)
{
    // The number counts the levels below the root: 64 of them are still copied, and with 65 Create
    // gives null for the whole tree instead of cutting it short.
    for (int levels : {64, 65}) {
        SCOPED_TRACE(levels);
        polfile::Model model;
        polfile::Material* m = &model.materials.emplace_back();
        m->name = "root";
        for (int i = 0; i < levels; ++i) {
            m->container = true;
            // Moves down one level on each pass. The pointer stays valid because a children list
            // gets just this one element and does not grow again.
            m = &m->children.emplace_back();
            m->name = "level";
        }
        ReadModel read(model);
        std::unique_ptr<CPolyMaterial> made(CPolyMaterial::Create(read.data.materials[0]));
        EXPECT_EQ(made != nullptr, levels == 64);
    }
}

TEST_F(PolyMaterialTest, LoadFillsEveryImageAndSharesThemByName)
{
    // The cube's material has a colour texture; its sub-material a normal map.
    ReadModel model(polfile::Cube(5));
    testtextures::Pictures images({{"m\\cube.png", {256, 256, true}}, {"m\\cube_n.png", {64, 32, false}}});
    std::unique_ptr<CPolyMaterial> cube(CPolyMaterial::Create(model.data.materials[0]));
    ASSERT_TRUE(cube);
    // The folder is given with a trailing backslash here and without one further down. Both have
    // to lead to the same image paths, or the entry count would rise above 2.
    ASSERT_TRUE(cube->Load("m\\", images.manager));
    EXPECT_EQ(images.manager->GetEntryCount(), 2u);
    ASSERT_EQ(cube->gameTextures.textures.size(), 1u);
    EXPECT_EQ(cube->normalMap.Get(), nullptr);
    EXPECT_NE(cube->subMaterials[0]->normalMap.Get(), nullptr);
    // The outer material has no normal map of its own, so the answer comes from looking through
    // its sub-materials.
    EXPECT_TRUE(cube->HasNormalMap());

    // A second material of the same image gets the same texture.
    std::unique_ptr<CPolyMaterial> again(CPolyMaterial::Create(model.data.materials[0]));
    ASSERT_TRUE(again->Load("m", images.manager));
    EXPECT_EQ(images.manager->GetEntryCount(), 2u);
    EXPECT_EQ(again->gameTextures.textures[0].Get(), cube->gameTextures.textures[0].Get());
    EXPECT_EQ(cube->gameTextures.textures[0]->GetReferenceCount(), 3); // cache and two materials

    // Loading again gives back the old references first.
    ASSERT_TRUE(again->Load("m", images.manager));
    EXPECT_EQ(cube->gameTextures.textures[0]->GetReferenceCount(), 3);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PolyMaterialTest, LoadFailuresReportThePaths)
{
    // Only n.png exists: each case misses the image its message names.
    struct Case {
        const char* textures; // statements, one a line
        const char* message;
    };
    // Where two images belong together, as in the second and last rows, the message names both
    // paths. In the second row n.png is there and only h.png is missing.
    const Case cases[] = {
        {"texture \"x.png\" 8", "法線テクスチャ【 m\\x.png 】\nの読み込みに失敗しました"},
        {"texture \"n.png\" 8\ntexture \"h.png\" 11",
         "法線テクスチャ【 m\\n.png / m\\h.png 】\nの読み込みに失敗しました"},
        {"texture \"lm.png\" 7", "ライトマップテクスチャ【 m\\lm.png 】\nの読み込みに失敗しました"},
        {"texture \"c.png\" 1", "テクスチャ【 m\\c.png 】\nの読み込みに失敗しました"},
        {"texture \"c.png\" 1\ntexture \"a.png\" 6",
         "テクスチャ【 m\\c.png 】\n【 m\\a.png 】\nの読み込みに失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textures);
        ReadModel model(Parse(std::string("pol 5\nmaterial \"m\"\n") + c.textures + "\nend\n"));
        testtextures::Pictures images({{"m\\n.png", {4, 4, false}}});
        std::unique_ptr<CPolyMaterial> material(CPolyMaterial::Create(model.data.materials[0]));
        ASSERT_TRUE(material);
        boxes.texts.clear();
        EXPECT_FALSE(material->Load("m", images.manager));
        // One box for a failed load, even when two paths are named in it.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], c.message);
        // This holds for the second case too: the n.png that could be found is not kept as a
        // normal map without its partner.
        EXPECT_FALSE(material->HasNormalMap());
    }
}

TEST_F(PolyMaterialTest, AFailingSubMaterialFailsTheLoad)
{
    ReadModel model(polfile::Cube(5));
    // The outer material's own image is present, so the failure can only come from the
    // sub-material's normal map.
    testtextures::Pictures images({{"m\\cube.png", {8, 8, false}}});
    std::unique_ptr<CPolyMaterial> cube(CPolyMaterial::Create(model.data.materials[0]));
    EXPECT_FALSE(cube->Load("m", images.manager));
    // The sub-material has reported the failure already, and the outer one passes it on without a
    // second box.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "法線テクスチャ【 m\\cube_n.png 】\nの読み込みに失敗しました");
}

// Key 0: "a" with sub-materials a0, a1 (a1 has a0x below it); key 1: "b" alone.
class MaterialListTest : public PolyMaterialTest {
protected:
    // The base SetUp has to be called, as it resets the surface counter. The materials are made
    // with plain new and not deleted here: the list owns what it is given, and a material owns its
    // sub-materials.
    void SetUp() override
    {
        PolyMaterialTest::SetUp();
        auto* a = new CPolyMaterial("a", true, {});
        a->subMaterials = {new CPolyMaterial("a0", false, {}), new CPolyMaterial("a1", true, {})};
        a->subMaterials[1]->subMaterials.push_back(new CPolyMaterial("a1x", false, {}));
        list.Set(0, a);
        list.Set(1, new CPolyMaterial("b", false, {}));
    }
    CPolyMaterial* A() { return list.Find(0); }

    CPolyMaterialList list;
};

TEST_F(MaterialListTest, GetSubMaterialFallsBackToTheFirstOrItself)
{
    struct Case {
        std::int32_t key, index;
        const char* name; // null: none
    };
    // Material 0 has two slots, so indices 2 and -1 are out of range and give the first. Material
    // 1 has none and stands for itself at whatever index is asked. Key 2 is not in the list.
    const Case cases[] = {
        {0, 0, "a0"}, {0, 1, "a1"}, {0, 2, "a0"}, {0, -1, "a0"}, {1, 0, "b"}, {1, 7, "b"}, {2, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.index);
        CPolyMaterial* got = list.GetSubMaterial(c.key, c.index);
        // EXPECT_STREQ treats two null pointers as equal and a null against a string as a failure,
        // so the last row needs no branch of its own.
        EXPECT_STREQ(got ? got->name.c_str() : nullptr, c.name);
    }
    // An emptied slot falls back to the first one.
    ASSERT_TRUE(list.RemoveMaterial(A()->subMaterials[1]));
    EXPECT_EQ(list.GetSubMaterial(0, 1)->name, "a0");
}

TEST_F(MaterialListTest, RemoveMaterialFindsEntriesAndNestedSlots)
{
    CPolyMaterial* nested = A()->subMaterials[1]->subMaterials[0];
    EXPECT_TRUE(list.RemoveMaterial(nested));
    // The slot is set to null rather than erased, so the sub-materials after a removed one keep
    // their indices.
    EXPECT_EQ(A()->subMaterials[1]->subMaterials[0], nullptr);
    EXPECT_FALSE(list.RemoveMaterial(nested)); // gone: not found again

    CPolyMaterial* first = A()->subMaterials[0];
    EXPECT_TRUE(list.RemoveMaterial(first));
    EXPECT_EQ(A()->subMaterials[0], nullptr);
    // The fallback goes to the first slot and no further: it does not search on to "a1", so
    // callers have to expect null.
    EXPECT_EQ(list.GetSubMaterial(0, 0), nullptr); // the first slot, though empty

    // An entry of the list itself is taken out entirely, unlike a nested slot, which is why the
    // size drops from 2 to 1.
    EXPECT_TRUE(list.RemoveMaterial(list.Find(1)));
    EXPECT_EQ(list.Materials().size(), 1u);
    EXPECT_FALSE(list.RemoveMaterial(nullptr));
    // Empty slots add nothing to the text. A material without images still has its name line and
    // twelve blank ones, and each ">" stands for one level of depth.
    EXPECT_EQ(list.GetStatisticsText(), "a\n\n\n\n\n\n\n\n\n\n\n\n\n>a1\n\n\n\n\n\n\n\n\n\n\n\n\n");
}

TEST_F(PolyMaterialTest, StatisticsTextAndTextureMemory)
{
    // Two materials of one 256 x 256 image count it once; the light map and
    // normal map of a sub-material add theirs.
    testtextures::Pictures images(
        {{"f\\w.png", {256, 256, true}}, {"f\\lm.png", {16, 8, false}}, {"f\\n.png", {4, 4, false}}});
    CPolyMaterialList list;
    auto* wall = new CPolyMaterial("wall", false, Textures({{"w.png", 1}}));
    auto* floor = new CPolyMaterial("floor", true, Textures({{"w.png", 1}}));
    // The null first slot shows that the walks for memory, normal maps and text pass over emptied
    // slots.
    floor->subMaterials = {nullptr, new CPolyMaterial("tile", false, Textures({{"lm.png", 7}, {"n.png", 8}}))};
    list.Set(0, wall);
    // Keys need not follow one another; the text further down lists the entries in key order.
    list.Set(1000, floor);
    ASSERT_TRUE(wall->Load("f", images.manager));
    // Six bytes are counted for a pixel: 256 * 256 * 6 = 393216. The images without alpha below
    // are counted at the same rate.
    EXPECT_EQ(list.GetTextureMemorySize(), 393216);
    ASSERT_TRUE(floor->Load("f", images.manager));
    // The floor's w.png is the texture that was already counted for the wall, so only 768 and 96
    // bytes are added, giving 394080.
    EXPECT_EQ(list.GetTextureMemorySize(), 393216 + 16 * 8 * 6 + 4 * 4 * 6);
    EXPECT_TRUE(list.AnyNormalMap());

    // A name line is followed by three groups of four lines: width, height, alpha flag and path,
    // for the colour texture, the light map and the normal map. A group without a texture is left
    // blank.
    EXPECT_EQ(list.GetStatisticsText(),
              "wall\n256\n256\n1\nf\\w.png\n\n\n\n\n\n\n\n\n"
              "floor\n256\n256\n1\nf\\w.png\n\n\n\n\n\n\n\n\n"
              ">tile\n\n\n\n\n16\n8\n0\nf\\lm.png\n4\n4\n0\nf\\n.png\n");
    // A texture without an image gives zeros and adds no memory.
    CGameTexture* texture = wall->gameTextures.textures[0].Get();
    RefPtr<ISurface> image = std::move(texture->image);
    // The argument is the depth, shown as two ">" signs. The path stays because the texture is
    // still there, which sets this apart from the blank lines of a missing one.
    EXPECT_EQ(wall->GetDescription(2), ">>wall\n0\n0\n0\nf\\w.png\n\n\n\n\n\n\n\n\n");
    // Both materials share the texture whose image was taken out, so the 393216 bytes are gone for
    // both and only 768 + 96 remain.
    EXPECT_EQ(list.GetTextureMemorySize(), 16 * 8 * 6 + 4 * 4 * 6);
    texture->image = std::move(image);

    // The list deletes its materials here, so wall and floor must not be used from this point on.
    list.Clear();
    EXPECT_FALSE(list.AnyNormalMap());
    EXPECT_EQ(list.GetTextureMemorySize(), 0);
    EXPECT_EQ(images.manager->GetEntryCount(), 3u); // the manager's cache still holds them
    images.manager->Clear();
}

TEST_F(PolyMaterialTest, TextureMemoryStopsAtTheInt32Limit)
{
    testtextures::Pictures images({{"m\\a.png", {4, 4, false}}, {"m\\b.png", {4, 4, false}}});
    CPolyMaterialList list;
    list.Set(0, new CPolyMaterial("a", false, Textures({{"a.png", 1}})));
    // Type 7 puts this image in the light map, so the limit is tested over two kinds of texture
    // and over two list entries.
    list.Set(1, new CPolyMaterial("b", false, Textures({{"b.png", 7}})));
    ASSERT_TRUE(list.Find(0)->Load("m", images.manager));
    ASSERT_TRUE(list.Find(1)->Load("m", images.manager));
    // Pictures that large are not written: stand-ins of their size take the images' places.
    CGameTexture* textures[] = {list.Find(0)->gameTextures.textures[0].Get(), list.Find(1)->lightMap.Get()};
    // The real images are held here while their places are taken, so that they can be put back
    // before the manager goes.
    RefPtr<ISurface> kept[2];
    for (int i = 0; i < 2; ++i) {
        kept[i] = std::move(textures[i]->image);
        // At six bytes a pixel one such image comes to 6442450944 bytes. The two together make
        // 12884901888, exactly three times 2 to the 32nd, so a sum that wrapped at 32 bits would
        // read 0.
        textures[i]->image.Reset(new FakeSurface(32768, 32768, false));
    }
    EXPECT_EQ(list.GetTextureMemorySize(), 2147483647);
    for (int i = 0; i < 2; ++i)
        textures[i]->image = std::move(kept[i]); // the stand-in goes
    EXPECT_TRUE(boxes.texts.empty());
}

} // namespace
} // namespace sealengine
