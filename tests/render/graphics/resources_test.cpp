/*
 * Checks the engine's textures, buffers, viewports and render targets by what they draw, which
 * calls they refuse and how much memory they count. Most texture tests fill a surface, draw the
 * resulting texture through DrawTexture and compare single pixels. Memory is counted on sizes
 * rounded up to powers of two. Releasing an object only makes it free to go; CollectGarbage does
 * the removal, so the tests call it before they expect memory to fall.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "render/graphics/buffers.h"
#include "render/graphics/texture_atlas.h"
#include "tests/render/graphics/engine_fixture.h"

namespace {

using enginetest::EngineTest;
namespace gfx = platform::gfx;

// gl-tests: ResourcesTest.*
class ResourcesTest : public EngineTest {
protected:
    // Draws the whole texture (its power-of-two size) 1:1 with alpha blending over a background.
    std::vector<std::uint32_t> DrawTexture(ITexture* t, std::uint32_t background)
    {
        // The padded size is used rather than the picture's, so the area beyond the picture is
        // drawn and can be checked too.
        const int w = t->GetTextureWidth(), h = t->GetTextureHeight();
        IRenderTexture* target = Target(w, h, background);
        IVertexBuffer* quad = ScreenQuad(0, 0, static_cast<float>(w), static_cast<float>(h));
        target->BeginRender();
        engine_->BeginScene();
        engine_->ResetStates();
        t->SetToStage(0);
        engine_->SetTextureFilter(0, 0, false);
        engine_->SetColorOperation(0, 1);
        engine_->SetAlphaOperation(0, 1);
        engine_->SetBlendMode(1);
        // Fatal assertions can't be used in a function that returns a value; these report the
        // failure and let the releases below run.
        EXPECT_TRUE(quad->SetStream());
        EXPECT_TRUE(quad->DrawStrip());
        engine_->EndScene();
        target->EndRender();
        // The pixels are copied out before the target is released.
        auto pixels = Read(target);
        quad->Release();
        target->Release();
        return pixels;
    }
};

TEST_F(ResourcesTest, TexturesStretchTheirBordersUntilTheFirstUpdate)
{
    // A 100 × 60 picture: red-ish image, last column green, last row blue, corner white.
    ISurface* s = enginetest::NewSurface(100, 60, true, true);
    // The corner is tested first because x 99, y 59 also meets the conditions for the last row and
    // the last column.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            enginetest::Put(s, x, y,
                            y == 59 && x == 99 ? 0xFFFFFFFF
                                : y == 59      ? 0xFF0000FF
                                : x == 99      ? 0xFF00FF00
                                               : 0xFF800000);
    ITexture* t = engine_->CreateTexture();
    // 100 × 60 is rounded up to 128 × 64, which leaves 28 columns and 4 rows outside the picture.
    ASSERT_TRUE(t->CreateFromSurface(s, false));
    EXPECT_EQ(t->GetWidth(), 100);
    EXPECT_EQ(t->GetHeight(), 60);
    EXPECT_EQ(t->GetTextureWidth(), 128);
    EXPECT_EQ(t->GetTextureHeight(), 64);
    constexpr std::uint32_t kBack = 0xFF102030;
    // Row-major with the padded width: x 120, y 30 is element 30 × 128 + 120 = 3960.
    auto at = [](const std::vector<std::uint32_t>& p, int x, int y) {
        return p[static_cast<std::size_t>(y * 128 + x)];
    };
    auto pixels = DrawTexture(t, kBack);
    EXPECT_EQ(at(pixels, 50, 30), 0xFF800000u);
    EXPECT_EQ(at(pixels, 120, 30), 0xFF00FF00u) << "columns 100-127 repeat column 99";
    EXPECT_EQ(at(pixels, 50, 63), 0xFF0000FFu) << "rows 60-63 repeat row 59";
    EXPECT_EQ(at(pixels, 127, 63), 0xFFFFFFFFu);

    // The surface is unchanged, so the picture must look the same. Only the padding differs: it no
    // longer repeats the border, and blending lets the background through.
    ASSERT_TRUE(t->UpdateFromSurface());
    pixels = DrawTexture(t, kBack);
    EXPECT_EQ(at(pixels, 50, 30), 0xFF800000u);
    EXPECT_EQ(at(pixels, 120, 30), kBack) << "transparent black after the first update";
    EXPECT_EQ(at(pixels, 50, 63), kBack);
    t->Release();
    s->Release();
}

TEST_F(ResourcesTest, PixelConversionFollowsTheSurfaceFlags)
{
    struct Case {
        bool color, alpha;
        std::uint32_t pixel, drawn;
    } cases[] = {
        {true, true, 0x00FF0000, 0xFF102030},  // transparent: the background
        {true, false, 0x00FF0000, 0xFFFF0000}, // colour only: opaque
        {false, true, 0x80FF0000, 0xFF808080}, // alpha only: grey of the alpha, opaque
    };
    for (const Case& c : cases) {
        ISurface* s = enginetest::NewSurface(2, 2, c.color, c.alpha);
        for (int i = 0; i < 4; ++i)
            enginetest::Put(s, i % 2, i / 2, c.pixel);
        ITexture* t = engine_->CreateTexture();
        ASSERT_TRUE(t->CreateFromSurface(s, false));
        EXPECT_EQ(t->HasColor(), c.color);
        // One pixel is enough, since all four are equal and 2 × 2 needs no padding.
        EXPECT_EQ(DrawTexture(t, 0xFF102030)[0], c.drawn) << c.color << c.alpha;
        t->Release();
        s->Release();
    }
}

TEST_F(ResourcesTest, TheCacheSharesOneTexturePerSurface)
{
    ISurface* s = enginetest::NewSurface(8, 8, true, true);
    // Each request hands out a reference of its own, even when the pointer is the same as before.
    ITexture* plain = engine_->GetCachedTexture(s, false, 0, nullptr, nullptr);
    ITexture* again = engine_->GetCachedTexture(s, false, 0, nullptr, nullptr);
    EXPECT_EQ(plain, again);
    const int memory = engine_->GetUsedMemory();
    // The order matters: asking for mipmaps after a plain request upgrades the cached entry in
    // place, so pointers handed out earlier stay valid, and the count grows by the extra levels.
    ITexture* mipmapped = engine_->GetCachedTexture(s, true, 0, nullptr, nullptr);
    EXPECT_EQ(mipmapped, plain) << "the same cached object with a new inner texture";
    EXPECT_GT(engine_->GetUsedMemory(), memory);
    ITexture* thenPlain = engine_->GetCachedTexture(s, false, 0, nullptr, nullptr);
    EXPECT_EQ(thenPlain, plain) << "a mipmapped texture serves requests without";
    // All four names hold one pointer, released once per request. Only after the fourth does the
    // entry count as unused.
    for (ITexture* t : {plain, again, mipmapped, thenPlain})
        t->Release();
    engine_->CollectGarbage();
    EXPECT_EQ(engine_->GetUsedMemory(), 0) << "the sweep frees the unused entry and its texture";
    s->Release();
}

TEST_F(ResourcesTest, SmallPicturesSharePagesWhoseFreedPlacesAreTakenAgain)
{
    struct Place {
        ITexture* texture = nullptr;
        int x = -1, y = -1;
        const void* page = nullptr;
    };
    auto share = [this](ISurface* s) {
        Place p;
        // The position and the page come back through the pointers; the -1 and null defaults stand
        // for "not written".
        p.texture = engine_->GetSharedTexture(s, &p.x, &p.y, &p.page);
        return p;
    };
    // The places are rounded up as well: 10 × 12 takes 16 × 16 and 30 × 12 takes 32 × 16. At 4
    // bytes a pixel that is 1024 + 2048 = 3072 bytes.
    ISurface* a = enginetest::NewSurface(10, 12, true, true);
    ISurface* b = enginetest::NewSurface(30, 12, true, false);
    // A different height and different flags, but it rounds to 16 × 16 like the first picture and
    // so fits the place that one leaves.
    ISurface* c = enginetest::NewSurface(10, 11, false, true);
    const Place pa = share(a), pb = share(b);
    ASSERT_NE(pa.texture, nullptr);
    ASSERT_NE(pb.texture, nullptr);
    EXPECT_EQ(share(a).texture, pa.texture) << "one place per picture";
    // Gives back the extra reference from the repeated request; the first one is still held.
    pa.texture->Release();
    EXPECT_EQ(pa.page, pb.page);
    EXPECT_NE(pa.x, pb.x);
    // The texture width is that of the whole page, as texture coordinates need it, while GetWidth
    // stays the picture's own.
    EXPECT_EQ(pa.texture->GetTextureWidth(), graphengine::CAtlasPage::kSize);
    EXPECT_EQ(pa.texture->GetWidth(), 10);
    // Colour and alpha belong to each picture, not to the page: this one has no alpha although its
    // neighbour has.
    EXPECT_TRUE(pb.texture->HasColor() && !pb.texture->HasAlpha());
    EXPECT_EQ(engine_->GetUsedMemory(), 16 * 16 * 4 + 32 * 16 * 4) << "as much as textures of their own";
    // A sprite taken off the pixel grid draws from its own texture as well: the picture counts once.
    ITexture* own = engine_->GetCachedTexture(a, false, 0, nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(engine_->GetUsedMemory(), 16 * 16 * 4 + 32 * 16 * 4);
    own->Release();

    // A freed place goes to the next picture that fits it.
    pa.texture->Release();
    // The place and the separate texture of the first picture are both unused by now, so its 1024
    // bytes go and 2048 remain.
    engine_->CollectGarbage();
    EXPECT_EQ(engine_->GetUsedMemory(), 32 * 16 * 4);
    const Place pc = share(c);
    ASSERT_NE(pc.texture, nullptr);
    // The coordinates were copied into the struct, so they can be compared even though the texture
    // they came with is gone.
    EXPECT_EQ(pc.x, pa.x);
    EXPECT_EQ(pc.y, pa.y);

    // Not shared: too large, neither colour nor alpha, no picture.
    ISurface* large = enginetest::NewSurface(graphengine::CTextureAtlas::kLargestSide + 1, 4, true, true);
    ISurface* blank = enginetest::NewSurface(4, 4, false, false);
    for (ISurface* s : {large, blank, static_cast<ISurface*>(nullptr)})
        EXPECT_EQ(share(s).texture, nullptr);

    // The last place gone, the page goes.
    pb.texture->Release();
    pc.texture->Release();
    engine_->CollectGarbage();
    EXPECT_EQ(engine_->Atlas().PageCount(), 0);
    EXPECT_EQ(engine_->GetUsedMemory(), 0);
    for (ISurface* s : {a, b, c, large, blank})
        s->Release();
}

TEST_F(ResourcesTest, VertexLayouts)
{
    auto* vb = static_cast<graphengine::CVertexBuffer*>(engine_->CreateVertexBuffer());
    // Position, colour and one texture coordinate pair take 12 + 4 + 8 = 24 bytes and can be
    // described by fixed-function flags.
    const std::int32_t fvfKinds[] = {1, 4, 6};
    ASSERT_TRUE(vb->Create(3, fvfKinds, 3, false));
    EXPECT_EQ(vb->Fvf(), gfx::kFvfXyz | gfx::kFvfDiffuse | gfx::kFvfTex1);
    EXPECT_EQ(vb->Stride(), 24);
    EXPECT_FALSE(vb->SetStream()) << "nothing was filled yet";
    // This mix has no flag form, so the flags read 0. Of the 44 bytes, kinds 1 and 6 take 12 + 8,
    // which leaves 24 for kinds 2 and 3 together.
    const std::int32_t declared[] = {1, 2, 3, 6};
    ASSERT_TRUE(vb->Create(3, declared, 4, false));
    EXPECT_EQ(vb->Fvf(), 0u);
    EXPECT_EQ(vb->Stride(), 44);
    // Kinds outside the known range are refused on either side, 11 above it and -1 below.
    const std::int32_t bad[] = {1, 11};
    EXPECT_FALSE(vb->Create(3, bad, 2, false));
    const std::int32_t negative[] = {-1};
    EXPECT_FALSE(vb->Create(3, negative, 1, false));
    // At 24 bytes a vertex the size exceeds 32 bits, so it must be refused rather than wrap to a
    // small number. The failure also leaves the object without the buffer it had before.
    EXPECT_FALSE(vb->Create(0x7FFFFFFF, fvfKinds, 3, true)) << "a size past the device's limit fails";
    EXPECT_FALSE(vb->IsCreated());
    vb->Release();

    IIndexBuffer* ib = engine_->CreateIndexBuffer();
    EXPECT_FALSE(ib->Create(0x7FFFFFFF, true));
    ASSERT_TRUE(ib->Create(6, false));
    EXPECT_TRUE(ib->Is16Bit());
    EXPECT_FALSE(ib->SetIndices());
    // Locking and unlocking is what marks the buffer as filled; nothing has to be written in
    // between.
    ib->Lock();
    ib->Unlock();
    EXPECT_TRUE(ib->SetIndices());
    ib->Release();
}

TEST_F(ResourcesTest, ViewportsAreCutToTheView)
{
    IViewport* v = engine_->CreateViewport();
    v->SetRect(kViewWidth, 0, 10, 10, 0, 1);
    EXPECT_FALSE(v->Apply()) << "x equal to the view width";
    v->SetRect(-1, 0, 10, 10, 0, 1);
    EXPECT_FALSE(v->Apply()) << "negative positions compare as large unsigned values";
    // The part outside is cut off: 60 + 10 ends at column 70 and keeps 4 columns, 20 + 30 ends at
    // row 50 and keeps 12 rows.
    v->SetRect(60, 20, 10, 30, 0, 1);
    ASSERT_TRUE(v->Apply());
    gfx::Viewport now;
    Device()->GetViewport(now);
    EXPECT_EQ(now.width, 4u);
    EXPECT_EQ(now.height, 12u);
    // A viewport can't be applied twice in a row; Restore has to come in between and brings back
    // the full width.
    EXPECT_FALSE(v->Apply()) << "already applied";
    EXPECT_TRUE(v->Restore());
    Device()->GetViewport(now);
    EXPECT_EQ(now.width, static_cast<std::uint32_t>(kViewWidth));
    v->Release();
}

TEST_F(ResourcesTest, RenderTexturesRenderAndReadBack)
{
    IRenderTexture* rt = engine_->CreateRenderTexture();
    EXPECT_FALSE(rt->Create(8, 8, 1, 5, 0, false)) << "format kind 5";
    EXPECT_FALSE(rt->Create(8, 8, 1, 1, 5, false)) << "multisample kind 5";
    EXPECT_FALSE(rt->Create(1 << 20, 8, 1, 1, 0, false)) << "past the device's limit";
    EXPECT_FALSE(rt->EndRender()) << "not begun";
    ASSERT_TRUE(rt->Create(8, 4, 1, 1, 0, false));
    ASSERT_TRUE(rt->BeginRender());
    EXPECT_FALSE(rt->BeginRender()) << "begun twice";
    engine_->ClearTarget(0xFF336699);
    ASSERT_TRUE(rt->EndRender());
    // One row too tall: the read-back wants the exact size and must refuse before it writes, which
    // the marker pixel shows.
    ISurface* wrong = enginetest::NewSurface(8, 5, true, true);
    enginetest::Put(wrong, 0, 0, 0x11223344);
    EXPECT_FALSE(rt->ReadBack(wrong));
    EXPECT_EQ(enginetest::Pixels(wrong)[0], 0x11223344u) << "untouched";
    ISurface* right = enginetest::NewSurface(8, 4, true, true);
    // The marker at x 3, y 2 is element 2 × 8 + 3 = 19. It receives the colour 336699 from the
    // clear but keeps 7F in place of the target's FF.
    enginetest::Put(right, 3, 2, 0x7F000000);
    ASSERT_TRUE(rt->ReadBack(right));
    EXPECT_EQ(enginetest::Pixels(right)[2 * 8 + 3], 0x7F336699u) << "alpha bytes stay";
    wrong->Release();
    right->Release();

    // Multisampled with its own depth: the resolve lands in the sampled texture.
    if (engine_->IsMultisampleSupported(2)) {
        // Creating again on the same object replaces the earlier target. Where 2 samples are not
        // supported this part is skipped and the test still passes.
        ASSERT_TRUE(rt->Create(8, 4, 1, 1, 2, true));
        ASSERT_TRUE(rt->BeginRender());
        engine_->ClearTargetAndDepth(0xFF00FF00, 1.0f);
        ASSERT_TRUE(rt->EndRender());
        EXPECT_EQ(Read(rt)[5], 0xFF00FF00u);
    }
    rt->Release();
}

TEST_F(ResourcesTest, MipmapColoringRepaintsEveryListedTexture)
{
    ISurface* s = enginetest::NewSurface(4, 4, true, true);
    for (int i = 0; i < 16; ++i)
        enginetest::Put(s, i % 4, i / 4, 0xFF2040C0);
    ITexture* t = engine_->CreateTexture();
    ASSERT_TRUE(t->CreateFromSurface(s, true));
    EXPECT_EQ(DrawTexture(t, 0xFF000000)[0], 0xFF2040C0u);
    // The test passes no texture: the engine finds it in its own list. Drawing at 1:1 shows level
    // 0, hence the single colour expected.
    engine_->SetMipmapColoring(true);
    EXPECT_TRUE(engine_->IsMipmapColoring());
    EXPECT_EQ(DrawTexture(t, 0xFF000000)[0], 0xFFFF0000u) << "level 0 is red";
    // The painted levels have overwritten the picture, so the surface must still be alive for the
    // texture to be filled from it again.
    engine_->SetMipmapColoring(false);
    EXPECT_EQ(DrawTexture(t, 0xFF000000)[0], 0xFF2040C0u) << "made again from its surface";
    t->Release();
    s->Release();
}

TEST_F(ResourcesTest, ObjectsWaitForTheCollectionAfterTheirLastOutsideReference)
{
    IVertexBuffer* kept = engine_->CreateVertexBuffer();
    IVertexBuffer* dropped = engine_->CreateVertexBuffer();
    const std::int32_t kinds[] = {1};
    // Kind 1 takes 12 bytes a vertex, so the two buffers count 48 + 96 = 144.
    kept->Create(4, kinds, 1, false);
    dropped->Create(8, kinds, 1, false);
    EXPECT_EQ(engine_->GetUsedMemory(), 4 * 12 + 8 * 12);
    kept->Release();
    dropped->Release();
    EXPECT_EQ(engine_->VertexBuffers().Objects().size(), 2u) << "listed until the collection";
    // The pointer is still usable because the engine's list keeps the object. After the collection
    // this would be too late, as it is for the other buffer, and the count drops from 144 to 48.
    kept->AddRef(); // taken again before the collection
    engine_->CollectGarbage();
    ASSERT_EQ(engine_->VertexBuffers().Objects().size(), 1u);
    EXPECT_EQ(engine_->GetUsedMemory(), 4 * 12);
    kept->Release();
}

} // namespace
