/*
 * Checks how pictures are packed into atlases by splitting rectangles into quadrants, how a list
 * of atlases opens, trims and drops them, and how the packed pictures are drawn into one surface.
 * Placement tests use surfaces that report a size but have no bytes; drawing tests use real
 * surfaces and compare the bytes. Pictures are registered first, then Finish fixes the atlas
 * sizes, and only then are placements read or the list's atlases drawn. Surfaces are reference
 * counted, so each test releases what it created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/component/shared_ref_counted.h"
#include "engine3d/model/combine_surface.h"
#include "render/graph.h"
#include "render/surface_factory.h"

namespace sealengine {
namespace {

// A picture of any size and depth without bytes, for the placement rules.
class SizedSurface final : public CSharedRefCounted<ISurface> {
public:
    SizedSurface(int w, int h, bool pixel = true, bool alpha = false, int bits = 32)
        : w_(w),
          h_(h),
          pixel_(pixel),
          alpha_(alpha),
          bits_(bits)
    {}
    // Null even when HasPixel says true, so such a picture can be registered and placed but must
    // not be drawn from.
    unsigned char* GetPixelAddress(int, int) override { return nullptr; }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    int GetBitsPerPixel() override { return bits_; }
    int GetPitch() override { return w_ * 4; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return pixel_; }
    bool HasAlpha() override { return alpha_; }

private:
    // Private, so that a test cannot delete one directly or put it on the stack; its life ends
    // through Release.
    ~SizedSurface() override = default;
    int w_, h_;
    bool pixel_, alpha_;
    int bits_;
};

// Owns the pictures a test makes.
struct Pictures {
    // Tests declare Pictures before the atlas or list, so it is destroyed after them and the
    // pictures outlive everything that refers to them.
    ~Pictures()
    {
        for (ISurface* s : all)
            s->Release();
    }
    ISurface* Sized(int w, int h, bool pixel = true, bool alpha = false, int bits = 32)
    {
        all.push_back(new SizedSurface(w, h, pixel, alpha, bits));
        return all.back();
    }
    // Holds one reference to each picture in order of creation, so tests can also find a picture
    // by its index.
    std::vector<ISurface*> all;
};

TEST(CombineSurfaceTest, QuadrantsSplitDownToTheImage)
{
    Pictures pics;
    CCombineSurface atlas(1024, 1024);
    ASSERT_TRUE(atlas.Register(pics.Sized(100, 60)));
    EXPECT_EQ(atlas.GetRegistered()[0]->rect, (CRect{0, 0, 128, 128}));
    // Each split keeps the top left quadrant and frees the other three: 1024 goes to 512, 256 and
    // then 128. It stops there because the next quadrant, 64 wide, cannot hold a picture 100 wide.
    // The comparison is ordered, so the free rectangles must stay in the order of the splits,
    // largest first.
    const std::vector<CRect> free = {{512, 0, 512, 512}, {0, 512, 512, 512}, {512, 512, 512, 512},
                                     {256, 0, 256, 256}, {0, 256, 256, 256}, {256, 256, 256, 256},
                                     {128, 0, 128, 128}, {0, 128, 128, 128}, {128, 128, 128, 128}};
    EXPECT_EQ(atlas.GetFreeRects(), free);

    // The first of the smallest fitting rectangles.
    ASSERT_TRUE(atlas.Register(pics.Sized(100, 60)));
    EXPECT_EQ(atlas.GetRegistered()[1]->rect, (CRect{128, 0, 128, 128}));
    // An exact fit is taken without a split, so nine free rectangles become eight.
    EXPECT_EQ(atlas.GetFreeRects().size(), 8u);
}

TEST(CombineSurfaceTest, RefusedImages)
{
    // Each case is tried twice: on an atlas whose kind is already set by its first picture, where
    // it must fail, and on an empty list, where a mere difference of kind is no obstacle.
    struct Case {
        const char* what;
        int w, h;
        bool pixel, alpha;
        int bits;
    };
    // The atlas already holds a 32-bit picture with pixels only.
    const Case cases[] = {
        {"wider than half", 513, 10, true, false, 32}, {"higher than half", 10, 513, true, false, 32},
        {"no width", 0, 10, true, false, 32},          {"no height", 10, 0, true, false, 32},
        {"negative size", -4, -4, true, false, 32},    {"pixels and alpha", 10, 10, true, true, 32},
        {"alpha only", 10, 10, false, true, 32},       {"24-bit", 10, 10, true, false, 24},
    };
    Pictures pics;
    CCombineSurface atlas(1024, 1024);
    ISurface* first = pics.Sized(10, 10);
    ASSERT_TRUE(atlas.Register(first));
    EXPECT_FALSE(atlas.Register(first)) << "the same picture twice";
    EXPECT_FALSE(atlas.Register(nullptr));
    for (const Case& c : cases) {
        EXPECT_FALSE(atlas.Register(pics.Sized(c.w, c.h, c.pixel, c.alpha, c.bits))) << c.what;
        // A new list for each case, so that no earlier picture has set a kind or taken up room.
        CCombineSurfaceList list(1024, 1024);
        // True for what even an empty list refuses: a side below 1, a side above half the atlas
        // (513 against 512) or a depth other than 32 bits. "pixels and alpha" and "alpha only"
        // pass these limits, so the list takes them and opens one atlas.
        const bool sizeOnly = c.w < 1 || c.h < 1 || c.w > 512 || c.h > 512 || c.bits != 32;
        EXPECT_EQ(list.Register(pics.Sized(c.w, c.h, c.pixel, c.alpha, c.bits)), !sizeOnly) << c.what;
        EXPECT_EQ(list.GetCount(), sizeOnly ? 0 : 1) << c.what;
    }
    // None of the refusals above left anything behind in the atlas.
    EXPECT_EQ(atlas.GetRegistered().size(), 1u);
}

TEST(CombineSurfaceTest, FullAtlasGivesWayToANewOne)
{
    Pictures pics;
    CCombineSurfaceList list(64, 64);
    // Four quarters fill the first atlas; the fifth opens a second.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(list.Register(pics.Sized(32, 32)));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.IndexOf(pics.all[3]), 0);
    EXPECT_EQ(list.IndexOf(pics.all[4]), 1);
    // Kinds never share: a picture with alpha goes to an atlas of its own.
    ISurface* withAlpha = pics.Sized(8, 8, true, true);
    // The second atlas still has three free quarters, but it holds pictures without alpha, so a
    // third one is opened.
    ASSERT_TRUE(list.Register(withAlpha));
    EXPECT_EQ(list.IndexOf(withAlpha), 2);
    // A picture that was never registered has no atlas, and the answer is -1.
    EXPECT_EQ(list.IndexOf(pics.Sized(8, 8)), -1);
    EXPECT_TRUE(list.Contains(withAlpha));

    // Atlases with a single picture go; the full one stays at its size.
    list.Finish();
    // Only the atlas of four quarters remains. Its rectangles reach 64 x 64, already powers of
    // two, so there is nothing to shrink.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0)->GetWidth(), 64);
    EXPECT_EQ(list.IndexOf(pics.all[4]), -1);
    EXPECT_EQ(list.IndexOf(withAlpha), -1);
    float us, uo, vs, vo;
    // A picture whose atlas was dropped has no placement, so callers must check the result before
    // using the four values.
    EXPECT_FALSE(list.GetPlacement(withAlpha, us, uo, vs, vo));
}

TEST(CombineSurfaceTest, FinishShrinksToPowersOfTwo)
{
    Pictures pics;
    CCombineSurfaceList list(600, 400);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(list.Register(pics.Sized(100, 60)));
    ASSERT_EQ(list.GetCount(), 1);
    // The reference stays valid across Finish because this atlas holds three pictures; one with a
    // single picture would be dropped.
    const CCombineSurface& atlas = *list.GetAt(0);
    // 600 x 400 halves to 300 x 200 and then 150 x 100; the next step, 75 x 50, is too small for
    // 100 x 60. Sides need not be powers of two while packing.
    const std::vector<CRect> placed = {{0, 0, 150, 100}, {150, 0, 150, 100}, {0, 100, 150, 100}};
    for (std::size_t i = 0; i < placed.size(); ++i)
        EXPECT_EQ(atlas.GetRegistered()[i]->rect, placed[i]);
    list.Finish(); // the rectangles reach 300 x 200
    EXPECT_EQ(atlas.GetWidth(), 512);
    EXPECT_EQ(atlas.GetHeight(), 256);
    EXPECT_TRUE(atlas.GetFreeRects().empty());

    float us, uo, vs, vo;
    ASSERT_TRUE(list.GetPlacement(pics.all[1], us, uo, vs, vo));
    // The scale comes from the picture's own size, 100 x 60, not from its 150 x 100 rectangle, and
    // the offset from the rectangle's corner. Both are divided by the size after shrinking, which
    // is why placements are read after Finish.
    EXPECT_FLOAT_EQ(us, 100.0f / 512);
    EXPECT_FLOAT_EQ(uo, 150.0f / 512);
    EXPECT_FLOAT_EQ(vs, 60.0f / 256);
    EXPECT_FLOAT_EQ(vo, 0.0f);
}

// Two 2 x 2 pictures of one kind, packed and drawn: every byte of each
// picture, alpha included, lands at its place; the rest is zero.
TEST(CombineSurfaceTest, AtlasImageKeepsEveryByte)
{
    struct Kind {
        const char* what;
        bool pixel, alpha;
    };
    const Kind kinds[] = {{"pixels and alpha", true, true}, {"pixels only", true, false}, {"alpha only", false, true}};
    auto* factory = new surfacefactory::CSurfaceFactory;
    graph::CGraph graph;
    for (const Kind& k : kinds) {
        std::vector<ISurface*> images;
        CCombineSurfaceList list(8, 8);
        for (int n = 0; n < 2; ++n) {
            ISurface* s = k.pixel && k.alpha ? factory->CreateSurfaceWithAlpha(2, 2, 32)
                : k.pixel                    ? factory->CreateSurface(2, 2, 32)
                                             : factory->CreateAlphaSurface(2, 2);
            // Gives every byte a value of its own and never zero: the first picture holds 1 to 34,
            // the second 101 to 134. A swapped, shifted or missing byte therefore shows up.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    for (int b = 0; b < 4; ++b)
                        s->GetPixelAddress(x, y)[b] = static_cast<unsigned char>(100 * n + 10 * (y * 2 + x) + b + 1);
            ASSERT_TRUE(list.Register(s)) << k.what;
            images.push_back(s);
        }
        list.Finish();
        ASSERT_EQ(list.GetCount(), 1) << k.what;
        const CCombineSurface& atlas = *list.GetAt(0);
        ISurface* out = atlas.CreateSurface(*factory, graph);
        ASSERT_NE(out, nullptr) << k.what;
        // Two 2 x 2 rectangles side by side reach 4 x 2, so the 8 x 8 atlas shrinks to that.
        EXPECT_EQ(out->GetWidth(), 4) << k.what;
        EXPECT_EQ(out->GetHeight(), 2) << k.what;
        EXPECT_EQ(out->HasPixel(), k.pixel) << k.what;
        EXPECT_EQ(out->HasAlpha(), k.alpha) << k.what;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                for (int b = 0; b < 4; ++b)
                    EXPECT_EQ(out->GetPixelAddress(x, y)[b], images[std::size_t(x / 2)]->GetPixelAddress(x % 2, y)[b])
                        << k.what << " at " << x << "," << y << " byte " << b;
        out->Release();
        for (ISurface* s : images)
            s->Release();
    }

    // Larger quadrants than pictures: the space between stays clear.
    CCombineSurfaceList list(16, 16);
    std::vector<ISurface*> images;
    for (int n = 0; n < 2; ++n) {
        ISurface* s = factory->CreateSurfaceWithAlpha(3, 3, 32);
        graph.FillPixel(s, 0, 0, 3, 3, 1, 2, 3, 4);
        ASSERT_TRUE(list.Register(s));
        images.push_back(s);
    }
    list.Finish();
    ISurface* out = list.GetAt(0)->CreateSurface(*factory, graph);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetWidth(), 8);
    ASSERT_EQ(out->GetHeight(), 4);
    // Each 3 x 3 picture sits in a 4 x 4 quadrant, so columns 3 and 7 and row 3 belong to no
    // picture and must be zero. Byte 3 is alpha, filled with 4, and byte 2 is red, filled with 1.
    for (int x = 0; x < 8; ++x) {
        const unsigned char* p = out->GetPixelAddress(x, 1);
        EXPECT_EQ(p[3], x % 4 < 3 ? 4 : 0) << x;
        EXPECT_EQ(p[2], x % 4 < 3 ? 1 : 0) << x;
        EXPECT_EQ(out->GetPixelAddress(x, 3)[3], 0) << x;
    }
    out->Release();
    for (ISurface* s : images)
        s->Release();
    factory->Release();
}

// Hands out pictures whose bytes are not cleared, as any factory may.
class DirtyFactory final : public CSharedRefCounted<ISurfaceFactory> {
public:
    ISurface* CreateSurfaceWithAlpha(int w, int h, int bits) override
    {
        return Dirty(real_->CreateSurfaceWithAlpha(w, h, bits));
    }
    ISurface* CreateSurface(int w, int h, int bits) override { return Dirty(real_->CreateSurface(w, h, bits)); }
    ISurface* CreateAlphaSurface(int w, int h) override { return Dirty(real_->CreateAlphaSurface(w, h)); }

private:
    ~DirtyFactory() override { real_->Release(); }
    // Fills row by row, four bytes a pixel. A null surface skips the loop and is passed on, so a
    // failed creation still reaches the caller as null.
    static ISurface* Dirty(ISurface* s)
    {
        for (int y = 0; s && y < s->GetHeight(); ++y)
            std::memset(s->GetPixelAddress(0, y), 0xAB, std::size_t(s->GetWidth()) * 4);
        return s;
    }
    surfacefactory::CSurfaceFactory* real_ = new surfacefactory::CSurfaceFactory;
};

// Every pixel outside the copied pictures is cleared, whatever the factory
// left there, and every pixel inside is the picture's.
TEST(CombineSurfaceTest, AtlasClearsAllButThePictures)
{
    auto* factory = new DirtyFactory;
    graph::CGraph graph;
    // A mix of exact fits and loose ones: 8 x 8 fills its quadrant, while 3 x 9 needs one of 16 x
    // 16 because 8 is too low. That leaves gaps of several shapes to be cleared.
    const int sizes[][2] = {{5, 3}, {8, 8}, {2, 7}, {16, 16}, {1, 1}, {3, 9}};
    CCombineSurfaceList list(64, 64);
    std::vector<ISurface*> images;
    int n = 0;
    for (const auto& wh : sizes) {
        ISurface* s = factory->CreateSurfaceWithAlpha(wh[0], wh[1], 32);
        // Overwrites all the dirty bytes of the picture with a colour that depends on its number,
        // so pictures can be told apart in the atlas.
        graph.FillPixel(s, 0, 0, wh[0], wh[1], 10 + n, 20 + n, 30 + n, 40 + n);
        ASSERT_TRUE(list.Register(s));
        images.push_back(s);
        ++n;
    }
    list.Finish();
    ASSERT_EQ(list.GetCount(), 1);
    const CCombineSurface& atlas = *list.GetAt(0);
    ISurface* out = atlas.CreateSurface(*factory, graph);
    ASSERT_NE(out, nullptr);
    // Maps each atlas pixel to the registered picture covering it, or -1. It goes by the picture's
    // size rather than its rectangle, so the unused part of a rectangle counts as outside and must
    // be zero too.
    std::vector<int> owner(std::size_t(out->GetWidth() * out->GetHeight()), -1);
    for (std::size_t i = 0; i < atlas.GetRegistered().size(); ++i) {
        const auto& r = *atlas.GetRegistered()[i];
        for (int y = 0; y < r.image->GetHeight(); ++y)
            for (int x = 0; x < r.image->GetWidth(); ++x)
                owner[std::size_t((r.rect.y + y) * out->GetWidth() + r.rect.x + x)] = int(i);
    }
    int covered = 0;
    for (int y = 0; y < out->GetHeight(); ++y)
        for (int x = 0; x < out->GetWidth(); ++x) {
            const int i = owner[std::size_t(y * out->GetWidth() + x)];
            unsigned char want[4] = {0, 0, 0, 0};
            if (i >= 0) {
                ++covered;
                // Looks the picture up by pointer, so the expected colour does not rely on the
                // atlas keeping the order of registration.
                const int k =
                    int(std::find(images.begin(), images.end(), atlas.GetRegistered()[std::size_t(i)]->image.Get()) -
                        images.begin());
                // FillPixel takes red, green, blue, alpha, but the bytes lie as blue, green, red,
                // alpha: picture 1 reads 31, 21, 11, 41.
                const unsigned char bgra[4] = {static_cast<unsigned char>(30 + k), static_cast<unsigned char>(20 + k),
                                               static_cast<unsigned char>(10 + k), static_cast<unsigned char>(40 + k)};
                std::memcpy(want, bgra, 4);
            }
            EXPECT_EQ(std::memcmp(out->GetPixelAddress(x, y), want, 4), 0) << x << "," << y;
        }
    // Makes sure the loop met both kinds of pixel, covered and cleared; otherwise half of the
    // check could pass without testing anything.
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, out->GetWidth() * out->GetHeight());
    out->Release();
    for (ISurface* s : images)
        s->Release();
    factory->Release();
}

TEST(CombineSurfaceTest, AtlasOfPicturesWithoutPlanesIsNotMade)
{
    Pictures pics;
    auto* factory = new surfacefactory::CSurfaceFactory;
    graph::CGraph graph;
    CCombineSurface atlas(64, 64);
    // A picture with neither pixels nor alpha is still accepted for placement; only drawing the
    // atlas fails, with null.
    ASSERT_TRUE(atlas.Register(pics.Sized(8, 8, false, false)));
    EXPECT_EQ(atlas.CreateSurface(*factory, graph), nullptr);
    factory->Release();
}

} // namespace
} // namespace sealengine
