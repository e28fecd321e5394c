// What the textures of a model build look like on the device: a combined
// atlas, its reduced copy, an atlas of pictures with alpha and a normal-map
// pair, each uploaded with mip levels, drawn on the offscreen GL context as
// a quad four times enlarged (level 0, point sampled) beside one at half size
// (level 1), read back and compared with golden pictures in
// tests/engine3d/model/golden.
//
// TOBIN_WRITE_GOLDEN=1 writes the golden pictures anew from what is drawn
// (into the source tree) instead of comparing; look at them before
// committing. The checks against the uploaded images run either way, so a
// new golden picture is never just whatever was drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/surface.h"
#include "engine3d/model/poly_data.h"
#include "platform/fs/native_path.h"
#include "render/graph.h"
#include "render/picture/decode_cg.h"
#include "tests/engine3d/model/combine_models.h"
#include "tests/engine3d/model/model_rig.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/seal_error_capture.h"
#include "tools/cgconv/picture_writers.h"

namespace sealengine {
namespace {

using enginetest::EngineTest;

constexpr std::uint32_t kBackground = 0xFF204060;
constexpr int kScale = 4;
constexpr int kTolerance = 2;

using modelrig::PolyPtr;

// A frame read back: ARGB words, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

std::string GoldenPath(const std::string& name)
{
    return testsupport::SourceDir() + "/tests/engine3d/model/golden/" + name;
}

void WritePng(const Frame& f, const std::string& path)
{
    ISurface* s = surfacefactory::CSurface::Create(f.width, f.height, true, false);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            enginetest::Put(s, x, y, f.At(x, y) | 0xFF000000u);
    const std::vector<unsigned char> png = cgconv::EncodePNG(*s);
    s->Release();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Compares the frame with its golden picture, each colour channel within the
// tolerance; with the switch set, writes the golden picture instead.
void ExpectGolden(const Frame& frame, const std::string& name)
{
    const std::string path = GoldenPath(name);
    if (const char* write = std::getenv("TOBIN_WRITE_GOLDEN"); write && std::string(write) == "1") {
        WritePng(frame, path);
        return;
    }
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(bytes.empty()) << path << " is missing: run with TOBIN_WRITE_GOLDEN=1 to make it";
    auto* decoder = new decodecg::CDecodeCG;
    ISurface* golden = decoder->Decode(bytes.data(), static_cast<int>(bytes.size()));
    decoder->Release();
    ASSERT_NE(golden, nullptr) << path;
    const std::vector<std::uint32_t> want = enginetest::Pixels(golden);
    const bool sameSize = golden->GetWidth() == frame.width && golden->GetHeight() == frame.height;
    golden->Release();
    ASSERT_TRUE(sameSize) << name << ": the golden picture has another size";
    int differing = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (!enginetest::NearColour(frame.pixels[i], want[i], kTolerance) && ++differing <= 5)
            ADD_FAILURE() << name << " at (" << i % std::size_t(frame.width) << ", " << i / std::size_t(frame.width)
                          << "): " << enginetest::NearColour(frame.pixels[i], want[i], kTolerance).message();
    if (differing > 0) {
        const std::string drawn = testing::TempDir() + name;
        WritePng(frame, drawn);
        ADD_FAILURE() << name << ": " << differing << " pixels differ; drawn picture in " << drawn;
    }
}

// The colour a texel of the image gives over the background: pictures
// without alpha are drawn opaque.
struct Texel {
    double a, r, g, b;
};

Texel TexelOf(ISurface* image, int x, int y)
{
    const unsigned char* p = image->GetPixelAddress(x, y);
    return {image->HasAlpha() ? p[3] / 255.0 : 1.0, double(p[2]), double(p[1]), double(p[0])};
}

std::uint32_t OverBackground(const Texel& t)
{
    auto mix = [&](double c, int shift) {
        const double v = c * t.a + Channel(kBackground, shift) * (1.0 - t.a);
        return static_cast<std::uint32_t>(v + 0.5) << shift;
    };
    return 0xFF000000u | mix(t.r, 16) | mix(t.g, 8) | mix(t.b, 0);
}

// gl-tests: CombinedTextureGoldenTest.*
class CombinedTextureGoldenTest : public EngineTest {
protected:
    PolyPtr Build(const polfile::Model& model)
    {
        return modelrig::BuildPoly(model, textures, "", GetSurfaceFactoryComponent(), &graph);
    }

    // Uploads the image with mip levels and draws it enlarged (point
    // sampled) at the left and at half size (the first mip level) at the
    // right, blended by its alpha over the background.
    Frame Draw(ISurface* image)
    {
        const int w = image->GetWidth(), h = image->GetHeight();
        Frame frame{kScale * w + w / 2, kScale * h, {}};
        ITexture* texture = engine_->CreateTexture();
        EXPECT_TRUE(texture->CreateFromSurface(image, true));
        EXPECT_EQ(texture->GetTextureWidth(), w) << "atlas sides are powers of two";
        IVertexBuffer* large = ScreenQuad(0, 0, float(kScale * w), float(kScale * h));
        IVertexBuffer* half = ScreenQuad(float(kScale * w), 0, float(kScale * w + w / 2), float(h / 2));
        frame.pixels = RenderToPixels(frame.width, frame.height, kBackground, [&] {
            ASSERT_TRUE(engine_->BeginScene());
            engine_->ResetStates();
            texture->SetToStage(0);
            engine_->SetColorOperation(0, 1);
            engine_->SetAlphaOperation(0, 1);
            engine_->SetBlendMode(1);
            engine_->SetTextureClamp(0, true);
            engine_->SetTextureFilter(0, 0, false);
            EXPECT_TRUE(large->SetStream());
            EXPECT_TRUE(large->DrawStrip());
            engine_->SetTextureFilter(0, 1, true);
            EXPECT_TRUE(half->SetStream());
            EXPECT_TRUE(half->DrawStrip());
            engine_->EndScene();
        });
        large->Release();
        half->Release();
        texture->Release();
        return frame;
    }

    // The enlarged quad shows every texel; each pixel of the half-size one
    // the average of a 2 x 2 block.
    static void ExpectImage(const Frame& frame, ISurface* image, const std::string& what)
    {
        const int w = image->GetWidth(), h = image->GetHeight();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_TRUE(enginetest::NearColour(frame.At(kScale * x + 1, kScale * y + 2),
                                                   OverBackground(TexelOf(image, x, y)), kTolerance))
                    << what << " texel " << x << "," << y;
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) {
                Texel sum{0, 0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const Texel t = TexelOf(image, 2 * x + k % 2, 2 * y + k / 2);
                    sum = {sum.a + t.a / 4, sum.r + t.r / 4, sum.g + t.g / 4, sum.b + t.b / 4};
                }
                EXPECT_TRUE(enginetest::NearColour(frame.At(kScale * w + x, y), OverBackground(sum), kTolerance + 1))
                    << what << " level 1 at " << x << "," << y;
            }
    }

    void Check(ISurface* image, const std::string& name)
    {
        ASSERT_NE(image, nullptr) << name;
        const Frame frame = Draw(image);
        ExpectImage(frame, image, name);
        ExpectGolden(frame, name);
    }

    testsupport::SealErrorCapture boxes;
    testtextures::Pictures pictures{{{"Model\\Test\\a.png", {8, 8, false}},
                                     {"Model\\Test\\b.png", {4, 8, false}},
                                     {"Model\\Test\\c.png", {8, 4, true}},
                                     {"Model\\Test\\d.png", {4, 4, true}},
                                     {"Model\\Test\\n.png", {8, 8, false}},
                                     {"Model\\Test\\h.png", {8, 8, true}}}};
    CGameTextureManager& textures = *pictures.manager;
    graph::CGraph graph;
};

TEST_F(CombinedTextureGoldenTest, AtlasAndItsReducedCopy)
{
    ASSERT_TRUE(textures.SetReduction(1));
    PolyPtr data = Build(combinemodels::TwoTextured());
    ASSERT_TRUE(data);
    const CGameTexture& texture = *data->materials.Find(1000)->gameTextures.textures[0].Get();
    Check(texture.image.Get(), "atlas.png");
    Check(texture.reducedImage.Get(), "atlas_reduced.png");
}

TEST_F(CombinedTextureGoldenTest, AtlasOfPicturesWithAlpha)
{
    using combinemodels::Quad;
    using combinemodels::Textured;
    polfile::Model model;
    model.materials = {Textured("mc", {{"c.png"}}), Textured("md", {{"d.png"}})};
    model.slots = {Quad("c", 0), Quad("d", 1)};
    PolyPtr data = Build(model);
    ASSERT_TRUE(data);
    ISurface* atlas = data->materials.Find(1000)->gameTextures.textures[0]->image.Get();
    ASSERT_TRUE(atlas && atlas->HasAlpha());
    Check(atlas, "atlas_alpha.png");
}

TEST_F(CombinedTextureGoldenTest, NormalMapPair)
{
    const RefPtr<CGameTexture> pair = textures.GetNormalTexture("Model\\Test\\n.png", "Model\\Test\\h.png");
    ASSERT_TRUE(pair);
    Check(pair->image.Get(), "normal_pair.png");
}

} // namespace
} // namespace sealengine
