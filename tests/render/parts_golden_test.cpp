// What parts sprites put on the screen: CG and text sprites written into the
// real sprite engine, drawn in draw mode 1 by the graphics engine on the
// offscreen GL context, read back through the engine's screen capture and
// compared with golden pictures in tests/render/golden.
//
// TOBIN_WRITE_GOLDEN=1 makes the test write the golden pictures anew from
// what it draws (into the source tree) instead of comparing; look at them
// before committing. The geometry checks below run either way, so a new
// golden picture is never just whatever was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "base/interfaces/surface.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/gauge_sprite.h"
#include "parts/sprites/geometry.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "platform/fs/native_path.h"
#include "platform/window/window.h"
#include "render/cg_manager.h"
#include "render/graph.h"
#include "render/graphics/graph_engine.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "render/surface_factory.h"
#include "tests/support/build_paths.h"
#include "tests/support/fixed_font.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"
#include "tools/flatc/flat_text.h"
#include "tools/cgconv/picture_writers.h"
#include "tests/support/test_window.h"

namespace {

using namespace partsengine;

constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr int kCapture = 1000; // the capture sprite, hidden
// The pattern CG: blue x, green y, red 128 at (x, y).
constexpr int kPatternWidth = 32;
constexpr int kPatternHeight = 24;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A frame read back: RGB, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    Rgb At(float x, float y) const { return At(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))); }
};

Frame FromSurface(ISurface& s)
{
    Frame f{s.GetWidth(), s.GetHeight(), {}};
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const unsigned char* p = s.GetPixelAddress(x, y);
            f.pixels.push_back({p[2], p[1], p[0]});
        }
    return f;
}

std::string GoldenPath(const std::string& name) { return testsupport::SourceDir() + "/tests/render/golden/" + name; }

void WritePng(const Frame& f, const std::string& path)
{
    ISurface* s = GetSurfaceFactoryComponent()->CreateSurface(f.width, f.height, 32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            unsigned char* p = s->GetPixelAddress(x, y);
            const Rgb c = f.At(x, y);
            p[0] = static_cast<unsigned char>(c.b), p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.r), p[3] = 255;
        }
    const std::vector<unsigned char> png = cgconv::EncodePNG(*s);
    s->Release();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Compares the frame with its golden picture, each channel within tolerance;
// with the switch set, writes the golden picture instead.
void ExpectGolden(const Frame& frame, const std::string& name, int tolerance)
{
    const std::string path = GoldenPath(name);
    if (const char* write = std::getenv("TOBIN_WRITE_GOLDEN"); write && std::string(write) == "1") {
        WritePng(frame, path);
        return;
    }
    ISurface* golden = GetCGManagerComponent()->LoadCGFile(platform::fs::FromNativePath(path).c_str());
    ASSERT_NE(golden, nullptr) << path << " is missing: run with TOBIN_WRITE_GOLDEN=1 to make it";
    const Frame want = FromSurface(*golden);
    golden->Release();
    ASSERT_EQ(std::pair(want.width, want.height), std::pair(frame.width, frame.height)) << name;
    int differing = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const Rgb a = frame.At(x, y), b = want.At(x, y);
            if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance || std::abs(a.b - b.b) > tolerance) {
                if (++differing <= 5)
                    ADD_FAILURE() << name << " at (" << x << ", " << y << "): " << a << ", golden " << b;
            }
        }
    if (differing > 0) {
        const std::string actual = ::testing::TempDir() + name;
        WritePng(frame, actual);
        ADD_FAILURE() << name << ": " << differing << " pixels differ; drawn picture in " << actual;
    }
}

// gl-tests: PartsGoldenTest.*
class PartsGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = testsupport::OpenWindow(kWidth, kHeight);
        ASSERT_NE(window_, nullptr);
        engine_ = new graphengine::CGraphEngine(kWidth, kHeight);
        engine_->SetWindow(window_);
        main_.graphEngine = engine_;
        fixture_.AddCG({"pattern", kPatternWidth, kPatternHeight});
        fixture_.AddCG({"solid", 16, 16, true, 240, 160, 40});
        ASSERT_TRUE(fixture_.Start());
        testsupport::WriteFixedFontPack(platform::fs::ToNativePath(fixture_.UserDataFolder()), main_.codeName);
        services_.sprites = &sprites_;
        services_.spriteSurfaces = &surfaces_;
        services_.spriteGraph = &graph_;
        surfaces_.Set(GetSurfaceFactoryComponent());
        graph_.Set(GetGraphComponent());
        ASSERT_TRUE(fixture_.Engine().SetDrawMode(1));
    }
    void TearDown() override
    {
        if (engine_) {
            engine_->DetachListeners();
            main_.graphEngine = nullptr;
            engine_->Release();
        }
        platform::window::Destroy(window_);
    }

    // The screen as the capture sprite reads it.
    Frame Screen()
    {
        chipmunk::CSprite* capture = fixture_.Sprite(kCapture);
        if (!capture) {
            EXPECT_TRUE(ChipmunkCreateSpriteSurface(kCapture, kWidth, kHeight));
            capture = fixture_.Sprite(kCapture);
            capture->show = 0;
        }
        EXPECT_TRUE(ChipmunkCaptureScreen(kCapture));
        return FromSurface(*capture->GetSurface());
    }

    partstest::PartsMainSystem main_{kWidth, kHeight};
    testsupport::SpriteEngineFixture fixture_{main_};
    platform::window::Handle window_ = nullptr;
    graphengine::CGraphEngine* engine_ = nullptr;
    CProjection projection_{kWidth, kHeight};
    CSpriteEngineWrapper sprites_;
    CSurfaceFactory surfaces_;
    CGraph graph_;
    PartsServices services_;
};

constexpr Rgb kBackground{0, 0, 0};

struct Point {
    float x, y;
};

// Where the corners (top-left, top-right, bottom-left, bottom-right) of a
// w x h picture land, worked out here from the camera itself rather than from
// the parts code: the projection shows the plane 20 units away with a 30
// degree horizontal view, so a screen offset d from the part's position is
// d * 20 * tan(15 degrees) / (width / 2) units on that plane; the picture is
// scaled, turned about y (the far side away from the viewer for a positive
// angle), then about z (clockwise on the screen for a positive angle) and
// seen through the camera again.
std::vector<Point> ExpectedCorners(float x, float y, float ox, float oy, float w, float h, float scaleX, float scaleY,
                                   float angleZ, float angleY)
{
    const double halfWidth = kWidth / 2.0;
    const double t = std::tan(15.0 * std::numbers::pi / 180.0);
    const double z = angleZ * std::numbers::pi / 180.0, a = angleY * std::numbers::pi / 180.0;
    std::vector<Point> out;
    for (const auto& [cx, cy] : {std::pair{ox, oy}, {ox + w, oy}, {ox, oy + h}, {ox + w, oy + h}}) {
        // Scaled and turned about z on the screen (y down).
        const double sx = cx * scaleX, sy = cy * scaleY;
        const double rx = sx * std::cos(z) - sy * std::sin(z), ry = sx * std::sin(z) + sy * std::cos(z);
        // Onto the plane, turned about y, back through the camera.
        const double X = rx * 20 * t / halfWidth, Y = ry * 20 * t / halfWidth;
        const double depth = 20 + X * std::sin(a);
        const double px = X * std::cos(a) * halfWidth / (t * depth), py = Y * halfWidth / (t * depth);
        out.push_back({static_cast<float>(x + px), static_cast<float>(y + py)});
    }
    return out;
}

// The CG parts: plain, turned about z, scaled, turned about y. Turned and
// scaled pictures are sampled between texels and their slanted edges cut
// pixels at their centres, which drivers may round one level apart: those
// compare within 1. The plain picture must match exactly.
TEST_F(PartsGoldenTest, CGParts)
{
    const struct {
        const char* name;
        const char* cg;
        float x, y;
        int mode;
        float scaleX, scaleY, angleZ, angleY;
    } cases[] = {
        {"cg_plain.png", "pattern", 10, 12, 1, 1, 1, 0, 0},
        {"cg_turn_z90.png", "pattern", 64, 20, 1, 1, 1, 90, 0},
        {"cg_turn_z30.png", "pattern", 64, 48, 5, 1, 1, 30, 0},
        {"cg_scaled.png", "pattern", 20, 20, 1, 2, 1.5f, 0, 0},
        {"cg_turn_y40.png", "pattern", 64, 48, 5, 1, 1, 0, 40},
        {"cg_solid_z30_scaled.png", "solid", 64, 48, 9, 2, 2, -30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCGSprite sprite(&services_);
        ASSERT_TRUE(sprite.SetCG(c.cg, 0));
        sprite.SetShow(true);
        sprite.Update(CSpritePlacement{c.x, c.y, c.mode, c.scaleX, c.scaleY, 0, c.angleY, c.angleZ, projection_});
        const Frame frame = Screen();
        const chipmunk::CSprite* drawn = fixture_.Sprite(sprite.GetSpriteNumber());
        ASSERT_NE(drawn, nullptr);
        const float w = static_cast<float>(sprite.GetWidth()), h = static_cast<float>(sprite.GetHeight());
        const COriginPosMode origin{c.mode};
        const float ox = static_cast<float>(origin.GetOffsetX(sprite.GetWidth()));
        const float oy = static_cast<float>(origin.GetOffsetY(sprite.GetHeight()));
        const bool plain = !drawn->transformed;
        if (plain) {
            // Every pixel of the picture where the origin mode puts it, nothing around it.
            const int left = static_cast<int>(c.x + ox), top = static_cast<int>(c.y + oy);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const bool inside = x >= left && x < left + kPatternWidth && y >= top && y < top + kPatternHeight;
                    const Rgb want = inside ? Rgb{128, y - top, x - left} : kBackground;
                    ASSERT_EQ(frame.At(x, y), want) << x << ", " << y;
                }
        } else {
            const std::vector<Point> want =
                ExpectedCorners(c.x, c.y, ox, oy, w, h, c.scaleX, c.scaleY, c.angleZ, c.angleY);
            Point centre{0, 0};
            for (int i = 0; i < 4; ++i) {
                chipmunk::CVertex4 v;
                ASSERT_TRUE(drawn->GetScreenVertex(i, v));
                EXPECT_NEAR(v.x, want[i].x, 0.01f) << "corner " << i;
                EXPECT_NEAR(v.y, want[i].y, 0.01f) << "corner " << i;
                centre.x += want[i].x / 4, centre.y += want[i].y / 4;
            }
            // A little inside each corner the picture shows, a little outside it does not.
            for (int i = 0; i < 4; ++i) {
                const float dx = centre.x - want[i].x, dy = centre.y - want[i].y;
                const float step = 2.5f / std::hypot(dx, dy);
                EXPECT_NE(frame.At(want[i].x + dx * step, want[i].y + dy * step), kBackground) << "inside corner " << i;
                EXPECT_EQ(frame.At(want[i].x - dx * step, want[i].y - dy * step), kBackground)
                    << "outside corner " << i;
            }
        }
        EXPECT_EQ(plain, c.scaleX == 1 && c.scaleY == 1 && c.angleZ == 0 && c.angleY == 0);
        ExpectGolden(frame, c.name, plain ? 0 : 1);
    }
}

// A text part in the fixed-width font (8 x 16 cells, ink in the lower-left
// 4 x 8 of each), with a highlight behind C to F and a clip window over the
// lower part of the first row and the upper part of the second, cutting the
// first and last columns.
TEST_F(PartsGoldenTest, TextPartWithHighlightAndClipWindow)
{
    CCharSpriteProperty style;
    style.fontType = testsupport::kFixedFontType;
    style.size = 16;
    style.textColor[0] = 255, style.textColor[1] = 255, style.textColor[2] = 0;
    CTextSprite text(&sprites_, &graph_);
    text.SetCharSpriteProperty(style);
    text.SetShow(true);
    text.AddText("ABCD\nEFGH");
    text.AddHighlight(2, 4, 0, 0, 200);
    constexpr int kClipX = 2, kClipY = 4, kClipW = 20, kClipH = 24, kX = 10, kY = 10;
    text.SetClipRect(kClipX, kClipY, kClipW, kClipH);
    text.SetZ(5);
    text.Update(CSpritePlacement{kX, kY, 1, 1, 1, 0, 0, 0, projection_});
    const Frame frame = Screen();

    // What the layout puts at a point of the text (its own coordinates), by the font's cells.
    const Rgb ink{255, 255, 0}, highlight{0, 0, 200};
    auto expected = [&](int tx, int ty) -> Rgb {
        const int column = tx / 8, row = ty / 16;
        if (row > 1 || column > 3)
            return kBackground;
        const bool inked = tx % 8 < 4 && ty % 16 >= 8;
        if (inked)
            return ink;
        const int index = row * 4 + column; // the line feed is no character
        return index >= 2 && index < 6 ? highlight : kBackground;
    };
    // The cell interiors, away from the ink's edges that the font's smoothing may soften.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int tx = x - kX + kClipX, ty = y - kY + kClipY;
            const bool inWindow = x >= kX && x < kX + kClipW && y >= kY && y < kY + kClipH;
            if (!inWindow) {
                ASSERT_EQ(frame.At(x, y), kBackground) << x << ", " << y;
                continue;
            }
            const bool nearInkEdge = (tx % 8 == 3 || tx % 8 == 4) || (ty % 16 == 7 || ty % 16 == 8);
            if (!nearInkEdge) {
                EXPECT_EQ(frame.At(x, y), expected(tx, ty)) << x << ", " << y;
            }
        }
    ExpectGolden(frame, "text_highlight_clip.png", 0);
}

// A quarter of a horizontal gauge, half of a vertical one, and a numeral whose
// glyphs are cut from the pattern CG (glyph g is columns 2g and 2g + 1) under
// a clip window that starts inside the row. Every pixel is worked out here
// from the pattern.
TEST_F(PartsGoldenTest, GaugesAndNumeral)
{
    CHGaugeSprite hGauge(&services_);
    ASSERT_TRUE(hGauge.SetCG("pattern"));
    hGauge.SetRate(25, 100);
    CVGaugeSprite vGauge(&services_);
    ASSERT_TRUE(vGauge.SetCG("pattern"));
    vGauge.SetRate(50, 100);
    CNumeralSprite numeral(&services_);
    numeral.value = -1234;
    numeral.showComma = true;
    numeral.spacing = 1;
    numeral.SetCGStrip("pattern", std::vector<int>(CNumeralSprite::kGlyphCount, 2));
    constexpr int kWindowX = 3, kWindowW = 12;
    numeral.SetClipRect(kWindowX, 0, kWindowW, kPatternHeight);
    constexpr float kHX = 4, kHY = 4, kVX = 44, kVY = 4, kNX = 84, kNY = 40;
    for (auto [sprite, x, y] : {std::tuple<CSprite*, float, float>{&hGauge, kHX, kHY}, {&vGauge, kVX, kVY},
                                {&numeral, kNX, kNY}}) {
        sprite->SetShow(true);
        sprite->Update(CSpritePlacement{x, y, 1, 1, 1, 0, 0, 0, projection_});
    }
    const Frame frame = Screen();

    const std::vector<int> glyphs{CNumeralSprite::kMinusGlyph, 1, CNumeralSprite::kSeparatorGlyph, 2, 3, 4};
    auto expected = [&](int x, int y) -> Rgb {
        const auto pattern = [](int px, int py) { return Rgb{128, py, px}; };
        if (x >= kHX && x < kHX + kPatternWidth / 4 && y >= kHY && y < kHY + kPatternHeight)
            return pattern(x - int(kHX), y - int(kHY));
        // The vertical gauge's bottom half, where the full gauge's bottom half is.
        if (x >= kVX && x < kVX + kPatternWidth && y >= kVY + kPatternHeight / 2 && y < kVY + kPatternHeight)
            return pattern(x - int(kVX), y - int(kVY));
        if (x >= kNX && x < kNX + kWindowW && y >= kNY && y < kNY + kPatternHeight) {
            const int row = x - int(kNX) + kWindowX; // where in the row of glyphs, 3 apart
            const std::size_t i = std::size_t(row / 3);
            if (row % 3 < 2 && i < glyphs.size())
                return pattern(2 * glyphs[i] + row % 3, y - int(kNY));
        }
        return kBackground;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(frame.At(x, y), expected(x, y)) << x << ", " << y;
    ExpectGolden(frame, "gauges_numeral.png", 0);
}

} // namespace// One frame of a flat animation on a stage the size of the screen: a
// tinted picture, a turned and faded one centred on its key, and a nested
// timeline moved and mirrored by its layer's key.
TEST_F(PartsGoldenTest, FlatAnimationFrame)
{
    std::vector<unsigned char> file;
    std::string error;
    ASSERT_TRUE(flatc::CompileFlat(
        "header short fps 30 stage 128 96 camera 10 metres 4\ntimeline\n"
        " layer \"tint\" \"p\" kind 3\n  key pos 8 8 mul 255 128 64\n"
        " layer \"turn\" \"p\" kind 3\n  key pos 64 48 rot 0 0 30 origin 5 alpha 160 scale 1.5 1.5\n"
        " layer \"nest\" \"inner\" kind 3\n  key pos 90 60 flip 0 1\nend\n"
        "library\n picture \"p\" png 24 16\n timeline \"inner\"\n  layer \"c\" \"p\" kind 3\n"
        "   key pos 0 0 add 0 80 0\n end\nend",
        file, error))
        << error;
    auto data = RefPtr<partsengine::CFlatData>::Adopt(new partsengine::CFlatData);
    ASSERT_TRUE(data->Load(file.data(), static_cast<std::int64_t>(file.size())));
    auto view = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, &surfaces_, &graph_, nullptr, nullptr));
    view->SetData(data.Get());
    view->Update();
    ExpectGolden(Screen(), "flat_frame.png", 1);
}


