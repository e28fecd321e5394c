#include "render/surface_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "render/picture/cg_surface.h"
#include "tests/render/test_surface.h"

namespace {

struct FactoryHolder {
    FactoryHolder() : factory((kSurfaceFactoryComponent.create(ComponentContext{}), GetSurfaceFactoryComponent())) {}
    ~FactoryHolder() { kSurfaceFactoryComponent.release(); }
    ISurfaceFactory* factory;
};

TEST(SurfaceFactory, RefusesBadDepthsAndSides)
{
    FactoryHolder h;
    EXPECT_EQ(h.factory->CreateSurface(0, 10, 32), nullptr);
    EXPECT_EQ(h.factory->CreateSurface(10, 10, 24), nullptr);
    EXPECT_EQ(h.factory->CreateSurfaceWithAlpha(10, -3, 32), nullptr);
    EXPECT_EQ(h.factory->CreateAlphaSurface(-1, 5), nullptr);
    // Rows whose bytes would not fit the int offsets callers compute.
    EXPECT_EQ(h.factory->CreateSurface(1 << 20, 1 << 20, 32), nullptr);
}

TEST(SurfaceFactory, KindsGeometryAndZeroedPixels)
{
    FactoryHolder h;
    struct Case {
        int width;
        int pitch;
    };
    for (const Case c : {Case{1, 16}, Case{3, 16}, Case{4, 16}, Case{5, 32}, Case{9, 48}}) {
        SCOPED_TRACE(c.width);
        ISurface* kinds[] = {h.factory->CreateSurfaceWithAlpha(c.width, 3, 32),
                             h.factory->CreateSurface(c.width, 3, 32), h.factory->CreateAlphaSurface(c.width, 3)};
        const bool hasPixel[] = {true, true, false};
        const bool hasAlpha[] = {true, false, true};
        for (int k = 0; k < 3; ++k) {
            ISurface* s = kinds[k];
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetWidth(), c.width);
            EXPECT_EQ(s->GetHeight(), 3);
            EXPECT_EQ(s->GetBitsPerPixel(), 32);
            EXPECT_EQ(s->GetPitch(), c.pitch);
            EXPECT_EQ(s->HasPixel(), hasPixel[k]);
            EXPECT_EQ(s->HasAlpha(), hasAlpha[k]);
            EXPECT_EQ(s->GetAlphaAddress(0, 0), nullptr);
            EXPECT_EQ(s->GetAlphaPitch(), 0);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(s->GetPixelAddress(0, 0)) % 8, 0u);
            EXPECT_EQ(s->GetPixelAddress(2, 1), s->GetPixelAddress(0, 0) + c.pitch + 8);
            // The whole area, pitch padding included, starts zero.
            const unsigned char* p = s->GetPixelAddress(0, 0);
            for (int i = 0; i < c.pitch * 3; ++i)
                ASSERT_EQ(p[i], 0) << i;
            EXPECT_EQ(s->Release(), 0);
        }
    }
    // Pictures of a few megabytes get memory of their own: still all zero,
    // and all of it, from the first to the last row, is theirs to write.
    for (const int side : {724, 1024, 1500}) {
        SCOPED_TRACE(side);
        ISurface* s = h.factory->CreateSurfaceWithAlpha(side, side, 32);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < side; ++y) {
            unsigned char* row = s->GetPixelAddress(0, y);
            ASSERT_EQ(row[0] | row[side * 4 - 1], 0) << y;
            row[0] = row[side * 4 - 1] = 0xFF;
        }
        EXPECT_EQ(s->Release(), 0);
    }
}

// Memory let go is handed out again, mapped for large surfaces, from the
// heap for small ones: a new surface is zero all the same, and one made for
// overwriting has zero row ends (of 4, 8 or 12 bytes) and slack.
TEST(SurfaceFactory, ReusedMemoryComesBackZeroOutsideThePixels)
{
    FactoryHolder h;
    const int slack = 40;
    const struct {
        int side, pitch;
        bool alpha;
    } cases[] = {{1001, 4016, false}, {13, 64, true}, {70, 288, false}, {5, 32, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        auto dirty = [&](ISurface* s) {
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(s->GetPitch(), c.pitch);
            std::fill_n(s->GetPixelAddress(0, 0), c.pitch * c.side + slack, 0xAB);
            s->Release();
        };
        dirty(h.factory->CreateSurface(c.side, c.side, 32));
        ISurface* zeroed = h.factory->CreateSurface(c.side, c.side, 32);
        const unsigned char* p = zeroed->GetPixelAddress(0, 0);
        for (int i = 0; i < c.pitch * c.side + slack; ++i)
            ASSERT_EQ(p[i], 0) << i;
        dirty(zeroed);
        ISurface* overwrite = h.factory->CreateForOverwrite(c.side, c.side, 32, c.alpha);
        ASSERT_NE(overwrite, nullptr);
        EXPECT_TRUE(overwrite->HasPixel());
        EXPECT_EQ(overwrite->HasAlpha(), c.alpha);
        ASSERT_EQ(overwrite->GetPitch(), c.pitch);
        p = overwrite->GetPixelAddress(0, 0);
        for (int y = 0; y < c.side; ++y)
            for (int x = c.side * 4; x < c.pitch; ++x)
                ASSERT_EQ(p[y * c.pitch + x], 0) << y;
        for (int i = 0; i < slack; ++i)
            ASSERT_EQ(p[c.pitch * c.side + i], 0) << i;
        overwrite->Release();
    }
}

// The factory's surfaces and CG pictures read their count; other surfaces
// probe it with a reference taken and given back.
TEST(SurfaceFactory, SharedWhileAnotherHolderHoldsIt)
{
    struct Counted : rendertest::TestSurface {
        Counted() : TestSurface(1, 1, true) {}
        int AddRef() override { return ++refs; }
        int Release() override { return --refs; }
        int refs = 1;
    } counted;
    FactoryHolder h;
    ISurface* plain = h.factory->CreateSurface(4, 4, 32);
    auto* picture = new decodecg::CCGSurface;
    for (ISurface* s : {plain, static_cast<ISurface*>(picture), static_cast<ISurface*>(&counted)}) {
        EXPECT_FALSE(s->IsShared());
        s->AddRef();
        EXPECT_TRUE(s->IsShared());
        EXPECT_EQ(s->Release(), 1) << "the probe gives back what it took";
        EXPECT_FALSE(s->IsShared());
        EXPECT_EQ(s->Release(), 0);
    }
}

TEST(SurfaceFactory, CGSurfaceForwardsAndOwnsItsSurface)
{
    FactoryHolder h;
    auto* picture = new decodecg::CCGSurface;
    EXPECT_EQ(picture->GetOffsetX(), 0);
    EXPECT_EQ(picture->GetOffsetY(), 0);
    ISurface* inner = h.factory->CreateSurfaceWithAlpha(7, 2, 32);
    picture->SetSurface(inner);
    picture->SetOffset(-4, 9);
    EXPECT_EQ(picture->GetWidth(), 7);
    EXPECT_EQ(picture->GetPitch(), 32);
    EXPECT_EQ(picture->GetPixelAddress(1, 1), inner->GetPixelAddress(1, 1));
    EXPECT_TRUE(picture->HasPixel());
    EXPECT_EQ(picture->GetOffsetX(), -4);
    EXPECT_EQ(picture->GetOffsetY(), 9);
    EXPECT_EQ(picture->Reserved(5), 0);
    EXPECT_EQ(picture->AddRef(), 2);
    EXPECT_EQ(picture->Release(), 1);
    // The inner surface goes with the picture (the sanitizers report a leak otherwise).
    EXPECT_EQ(picture->Release(), 0);
}

} // namespace
