/*
 * Builds material lists from models made in memory and checks what each material holds: its colour
 * frames, light map, normal map and texture parameters. Images pass through a surface texture
 * manager that hands the same texture to every material naming the same image, so the reference
 * counts and the entry count show the sharing. No device textures are made here, so a material
 * with textures stays unready while one without is ready at once. The last test fills the frames
 * by hand to cover missing images and frame numbers out of range.
 */
#include "engine3d/render3d/material.h"

#include <gtest/gtest.h>

#include "engine3d/model/poly_material.h"
#include "render/surface_factory.h"
#include "tests/engine3d/model/model_rig.h"

namespace sealengine {
namespace {

using modelrig::PolyPtr;
using modelrig::Strip;

class MaterialTest : public modelrig::ModelTest {};

polfile::Texture Tex(const std::string& file, std::int32_t type, float p1 = 1.0f, float p2 = 1.0f)
{
    return {file, type, p1, p2};
}

TEST_F(MaterialTest, ListMakesOneMaterialPerPolyMaterialWithSharedTextures)
{
    polfile::Model model;
    model.materials.push_back({"plain", false, {}, {}});
    // The type number picks the slot: 1 gives the colour frames, 7 the light map and 8 the normal
    // map. Only the colour texture's 0.5 and 2.0 reach the texture parameters checked below.
    model.materials.push_back(
        {"anim", false, {Tex("tex.png", 1, 0.5f, 2.0f), Tex("light.png", 7), Tex("normal.png", 8)}, {}});
    polfile::Material box{"box", true, {}, {}};
    box.children.push_back({"c0", false, {Tex("tex.png", 1)}, {}});
    box.children.push_back({"c1", false, {Tex("light.png", 7, 3.0f, 4.0f)}, {}});
    model.materials.push_back(box);
    for (int m = 0; m < 3; ++m)
        model.slots.emplace_back().object = Strip("o" + std::to_string(m), m, 1);
    PolyPtr data = Build(model);
    ASSERT_TRUE(data) << Shown();

    CSurfaceTextureManager manager;
    CMaterialList list;
    ASSERT_TRUE(list.Create(*data, &manager)) << Shown();
    ASSERT_EQ(list.materials.size(), 3u);

    const CMaterial& plain = *list.Find(0);
    EXPECT_EQ(plain.name, "plain");
    EXPECT_EQ(plain.textureParameters[0], 1.0f); // no colour texture
    EXPECT_EQ(plain.textureParameters[1], 1.0f);
    EXPECT_TRUE(plain.frameTextures.textures.empty());
    EXPECT_TRUE(plain.IsReady());
    EXPECT_FALSE(plain.HasNormalMap());

    const CMaterial& anim = *list.Find(1);
    EXPECT_EQ(anim.textureParameters[0], 0.5f);
    EXPECT_EQ(anim.textureParameters[1], 2.0f);
    // The model names only "tex.png"; the numbered frames are found from that name.
    ASSERT_EQ(anim.frameTextures.textures.size(), 3u); // tex, tex[1], tex[2]
    for (const RefPtr<CSurfaceTexture>& frame : anim.frameTextures.textures)
        EXPECT_NE(frame.Get(), nullptr);
    EXPECT_NE(anim.lightMap.Get(), nullptr);
    EXPECT_NE(anim.normalMap.Get(), nullptr);
    EXPECT_TRUE(anim.HasNormalMap());
    EXPECT_FALSE(anim.IsReady()); // no device textures yet

    const CMaterial& container = *list.Find(2);
    EXPECT_TRUE(container.container);
    ASSERT_EQ(container.subMaterials.size(), 2u);
    EXPECT_EQ(container.subMaterials[1]->name, "c1");
    EXPECT_FALSE(container.HasNormalMap());
    // The sub-material's colour frame and the light map share their images.
    const CSurfaceTexture* shared = container.subMaterials[0]->frameTextures.textures.at(0).Get();
    EXPECT_EQ(shared, anim.frameTextures.textures[0].Get());
    // The holders are "anim" and the sub-material "c0".
    EXPECT_EQ(shared->GetReferenceCount(), 3); // manager and two holders
    EXPECT_EQ(container.subMaterials[1]->lightMap.Get(), anim.lightMap.Get());
    EXPECT_EQ(anim.lightMap->GetReferenceCount(), 3);

    // One material is enough to decide each answer for the list: "anim" has the normal map and is
    // also not ready.
    EXPECT_TRUE(list.HasNormalMap());
    EXPECT_FALSE(list.IsReady());
    EXPECT_EQ(manager.GetEntryCount(), 5u); // tex, tex[1], tex[2], light, normal

    // The materials must let go first: an entry counts as unused once only the manager refers to
    // it.
    list.Clear();
    manager.ReleaseUnused();
    EXPECT_EQ(manager.GetEntryCount(), 0u);

    // Without a manager the first material fails the list.
    EXPECT_FALSE(list.Create(*data, nullptr));
    EXPECT_TRUE(list.materials.empty());
}

TEST_F(MaterialTest, EmptyModelGivesAnEmptyReadyList)
{
    PolyPtr data = Build(polfile::Model{});
    ASSERT_TRUE(data) << Shown();
    CSurfaceTextureManager manager;
    CMaterialList list;
    EXPECT_TRUE(list.Create(*data, &manager));
    EXPECT_TRUE(list.materials.empty());
    // With no materials there is nothing left to wait for.
    EXPECT_TRUE(list.IsReady());
    EXPECT_FALSE(list.HasNormalMap());
}

TEST(MaterialFramesTest, FrameWithoutImageStaysEmptyAndOutOfRangeFramesShowTheFirst)
{
    CPolyMaterial source("anim", false, {CPolyTexture{}});
    // The middle frame has a holder but no image; the entry added after the loop has no holder at
    // all. Both must end up as empty frames.
    ISurface* images[3] = {surfacefactory::CSurface::Create(4, 4, true, false), nullptr,
                           surfacefactory::CSurface::Create(2, 2, true, false)};
    for (ISurface* image : images) {
        auto frame = RefPtr<CGameTexture>::Adopt(new CGameTexture);
        frame->image.Reset(image); // takes the reference
        source.gameTextures.textures.push_back(std::move(frame));
    }
    source.gameTextures.textures.emplace_back();

    CSurfaceTextureManager manager;
    CMaterial material;
    ASSERT_TRUE(material.Create(&source, &manager));
    // A reference to the material's own list, so the checks after each later Create see the new
    // contents.
    const auto& frames = material.frameTextures;
    // Missing frames keep their places, so the third image is still frame 2 and not frame 1.
    ASSERT_EQ(frames.textures.size(), 4u);
    EXPECT_NE(frames.textures[0].Get(), nullptr);
    EXPECT_EQ(frames.textures[1].Get(), nullptr);
    EXPECT_NE(frames.textures[2].Get(), nullptr);
    EXPECT_EQ(frames.textures[3].Get(), nullptr);

    EXPECT_EQ(GetTextureOrFirst(frames, 2), frames.textures[2].Get());
    EXPECT_EQ(GetTextureOrFirst(frames, 1), nullptr); // in range: no colour texture
    // Four frames make 3 the last valid index, so 4 and -1 both fall back to frame 0.
    EXPECT_EQ(GetTextureOrFirst(frames, 4), frames.textures[0].Get());
    EXPECT_EQ(GetTextureOrFirst(frames, -1), frames.textures[0].Get());
    // An empty list has no first frame to fall back to, so even index 0 gives null.
    EXPECT_EQ(GetTextureOrFirst(CSurfaceTextureList{}, 0), nullptr);

    // Making it again releases the first set.
    ASSERT_TRUE(material.Create(&source, &manager));
    // The manager and the material's new set; a first set still held would make it 3.
    EXPECT_EQ(frames.textures[0]->GetReferenceCount(), 2);
    // A failed Create does not leave the earlier frames in place.
    EXPECT_FALSE(material.Create(&source, nullptr));
    EXPECT_TRUE(frames.textures.empty());
}

} // namespace
} // namespace sealengine
