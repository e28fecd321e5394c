/*
 * Renders back CGs on a real device and compares every pixel of the target with a blend worked out
 * in the test. Each case puts a picture name and an alpha into a fresh model, builds a view from
 * it, draws into an 8 x 4 white target and reads the pixels back. The expected colours come from
 * the picture writer's formula, so no reference image is needed. The view gets its texture manager
 * before Build, and Draw runs between BeginScene and EndScene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine3d/render3d/back_cg_view.h"
#include "engine3d/scene/back_cg_model.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/seal_error_capture.h"

namespace sealengine {
namespace {

// Back CG alpha on the real device: a 4 x 2 picture at (2, 1) over a white
// target, blended by the record's alpha and, for a picture with alpha, by its
// own alpha too.
class BackCGViewGLTest : public enginetest::EngineTest {};

// The picture writer's pattern: blue 10 x + y, green 100 + x, red 3 y, alpha 200 - x.
int Channel(int shift, int x, int y)
{
    return shift == 0 ? 10 * x + y : shift == 8 ? 100 + x : 3 * y;
}

TEST_F(BackCGViewGLTest, BlendsThePictureByItsAlpha)
{
    testsupport::SealErrorCapture errors;
    // The archive names end in .bmp while the records leave the extension out.
    testtextures::Pictures pictures({{"Back\\tile.bmp", {4, 2, false}}, {"Back\\glass.bmp", {4, 2, true}}});
    struct Case {
        const char* name;
        float alpha;
        bool ownAlpha;
    };
    const Case cases[] = {
        {"Back\\tile", 1.0f, false}, {"Back\\tile", 0.5f, false}, {"Back\\tile", -0.5f, false},
        {"Back\\glass", 1.0f, true}, {"Back\\glass", 0.5f, true},
    };
    constexpr int kW = 8, kH = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.alpha);
        CBackCGModel model;
        ASSERT_TRUE(model.SetName(0, c.name));
        model.Record(0)->alpha = c.alpha;
        model.Record(0)->position = {2, 1, 0};
        CBackCGView view;
        view.SetGameTextures(pictures.manager);
        ASSERT_TRUE(view.Build(model, engine_, 0, 0));

        IRenderTexture* target = Target(kW, kH, 0xFFFFFFFFu);
        ASSERT_TRUE(target->BeginRender());
        engine_->BeginScene();
        engine_->ResetStates();
        EXPECT_TRUE(view.Draw(engine_));
        engine_->EndScene();
        ASSERT_TRUE(target->EndRender());
        const std::vector<std::uint32_t> pixels = Read(target);
        target->Release();
        view.Release();

        // The alpha is clamped to 0..1 and then cut down to a whole byte: 0.5 gives 127, not 128,
        // and -0.5 gives 0, which leaves the target white.
        const int factor = int(std::fmin(std::fmax(c.alpha, 0.0f), 1.0f) * 255.0f);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
                const int tx = x - 2, ty = y - 1;
                // The picture's own alpha multiplies the record's. For glass at 0.5, column 0 has
                // 200 / 255 * 127 / 255, about 0.39 of the picture over 0.61 of white. Outside the
                // picture the weight is 0.
                const double a = inside ? (c.ownAlpha ? (200 - tx) / 255.0 : 1.0) * factor / 255.0 : 0.0;
                std::uint32_t expected = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const double source = inside ? Channel(shift, tx, ty) : 0.0;
                    expected |= std::uint32_t(std::lround(source * a + 255.0 * (1.0 - a))) << shift;
                }
                // A difference of 2 is accepted to allow for the device's rounding.
                EXPECT_TRUE(enginetest::NearColour(pixels[std::size_t(y * kW + x)], expected, 2)) << x << "," << y;
            }
    }
    EXPECT_TRUE(errors.texts.empty());
}

} // namespace
} // namespace sealengine
