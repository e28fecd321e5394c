/*
 * Checks a square lookup table whose pixels hold column/256 raised to a power that grows with the
 * row. The first tests fill a plain 32-bit surface in memory and compare it with hand-worked
 * samples and with std::pow, then try odd powers, wrong surfaces and missing helpers. The last one
 * runs on a real device and follows a table through creation, a failed renewal, a new creation and
 * release.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/interfaces/surface.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/render3d/highlight_table.h"
#include "render/surface_factory.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/fake_graph_engine.h"

namespace sealengine {
namespace {

RefPtr<ISurfaceFactory> NewFactory() { return RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory); }

struct Table {
    RefPtr<ISurfaceFactory> factory = NewFactory();
    // Built with the factory above, so the factory must stay declared first: members are
    // initialised in declaration order.
    RefPtr<ISurface> surface =
        RefPtr<ISurface>::Adopt(factory->CreateSurface(CSpecularTableTexture::kSize, CSpecularTableTexture::kSize, 32));
    // Takes row before column, while GetPixelAddress wants x before y, hence the swap.
    const unsigned char* At(int row, int column) const { return surface->GetPixelAddress(column, row); }
};

TEST(SpecularTableTest, RowsArePowersOfTheColumn)
{
    Table table;
    ASSERT_TRUE(CSpecularTableTexture::Fill(table.surface.Get(), 32.0f));
    struct Sample {
        int row, column, value;
    };
    // Row i raises column/256 to i/256 * 32.
    const Sample samples[] = {
        {0, 0, 255},    {0, 255, 255}, {1, 0, 0},     {255, 0, 0},     {8, 128, 127},
        {16, 192, 143}, {8, 255, 254}, {128, 128, 0}, {255, 255, 225},
    };
    // Row 8, column 128: the power is 8/256 * 32 = 1, and 0.5 * 255 = 127.5 is cut to 127. Row 16,
    // column 192: the power is 2, and 0.5625 * 255 = 143.4 gives 143. Row 0 has power 0, so even
    // column 0 is white.
    for (const Sample& s : samples) {
        const unsigned char* pixel = table.At(s.row, s.column);
        EXPECT_EQ(pixel[0], s.value) << s.row << "," << s.column;
        EXPECT_EQ(pixel[1], s.value);
        EXPECT_EQ(pixel[2], s.value);
    }
    for (int row = 0; row < CSpecularTableTexture::kSize; ++row)
        for (int column = 0; column < CSpecularTableTexture::kSize; ++column) {
            const unsigned char* pixel = table.At(row, column);
            ASSERT_EQ(pixel[3], 0) << "alpha";
            const double value = std::pow(column / 256.0, row / 256.0 * 32.0);
            // The cast truncates, so a fill that rounded to nearest would fail here.
            ASSERT_EQ(pixel[0], static_cast<int>(value * 255.0)) << row << "," << column;
        }
}

TEST(SpecularTableTest, OddPowersAndSurfacesFailOrClamp)
{
    Table table;
    // A negative power makes every value 1 or more: all white after the clamp.
    ASSERT_TRUE(CSpecularTableTexture::Fill(table.surface.Get(), -4.0f));
    // Row 200 has the power 200/256 * -4 = -3.125. Column 0 then gives infinity and column 100
    // about 18.9, so both need the clamp before the conversion to a byte.
    EXPECT_EQ(table.At(200, 0)[0], 255);
    EXPECT_EQ(table.At(200, 100)[0], 255);
    // NaN and infinite powers fill without undefined conversions.
    for (float power : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        ASSERT_TRUE(CSpecularTableTexture::Fill(table.surface.Get(), power));
        // With an infinite power, 255/256 tends to 0, so black is the true limit; for NaN, black
        // is simply the value the test fixes.
        EXPECT_EQ(table.At(100, 255)[0], 0);
    }

    auto small = RefPtr<ISurface>::Adopt(table.factory->CreateSurface(128, 256, 32));
    EXPECT_FALSE(CSpecularTableTexture::Fill(small.Get(), 32.0f));
    EXPECT_FALSE(CSpecularTableTexture::Fill(nullptr, 32.0f));
}

TEST(SpecularTableTest, CreateFailsWithoutSurfaceOrTexture)
{
    testsupport::FakeGraphEngine noTextures; // makes no texture
    const RefPtr<ISurfaceFactory> factory = NewFactory();
    CResourceManager withFactory(nullptr, nullptr, factory.Get());
    CResourceManager withoutFactory;
    CSpecularTableTexture table;
    EXPECT_FALSE(table.Create(&withFactory, 32.0f, &noTextures));
    EXPECT_FALSE(table.Create(&withoutFactory, 32.0f, &noTextures));
    EXPECT_FALSE(table.Create(nullptr, 32.0f, &noTextures));
    EXPECT_FALSE(table.Create(&withFactory, 32.0f, nullptr));
    // The first call had a factory for the surface but got no texture; a half-made table must not
    // keep its surface.
    EXPECT_EQ(table.GetSurface(), nullptr);
    EXPECT_EQ(table.GetTexture(), nullptr);
}

// gl-tests: SpecularTableTextureTest.*
class SpecularTableTextureTest : public enginetest::EngineTest {};

// On the device: the table becomes a 256 x 256 texture; a failed renewal
// lets the old one go.
TEST_F(SpecularTableTextureTest, CreatesTheDeviceTexture)
{
    const RefPtr<ISurfaceFactory> factory = NewFactory();
    CResourceManager resources(nullptr, nullptr, factory.Get());
    CSpecularTableTexture table;
    ASSERT_TRUE(table.Create(&resources, 32.0f, engine_));
    ASSERT_NE(table.GetTexture(), nullptr);
    EXPECT_TRUE(table.GetTexture()->IsCreated());
    EXPECT_EQ(table.GetTexture()->GetWidth(), 256);
    EXPECT_EQ(table.GetTexture()->GetHeight(), 256);
    EXPECT_EQ(table.GetSurface()->GetPixelAddress(0, 0)[0], 255);

    CResourceManager withoutFactory;
    EXPECT_FALSE(table.Create(&withoutFactory, 32.0f, engine_));
    EXPECT_EQ(table.GetTexture(), nullptr);
    EXPECT_EQ(table.GetSurface(), nullptr);

    // A table whose renewal failed can be created again.
    ASSERT_TRUE(table.Create(&resources, 16.0f, engine_));
    table.Release();
    EXPECT_EQ(table.GetTexture(), nullptr);
}

} // namespace
} // namespace sealengine
