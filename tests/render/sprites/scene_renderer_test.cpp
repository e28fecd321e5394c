/*
 * Builds scenes from a sprite model with the Direct3D renderer, draws them into an offscreen
 * target and compares the pixels read back with computed colours. Most tests change the model,
 * call Build to carry the changes into the renderer's own sprites, and then call Frame to draw
 * that build; a change made after Build does not show until the next one. A recording transition
 * and a counting plug-in stand where real ones would draw, so calls and references can be checked
 * exactly. Other tests compare draw-call counts and pixels with and without shared textures, check
 * the draw order across successive builds, and follow the frame through detaching and device loss.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/common/string_wrapper.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/sprite_picture_target.h"
#include "base/interfaces/view_transition.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/graphics/texture_atlas.h"
#include "render/sprites/dx_plugin.h"
#include "render/sprites/engine_text_sprites.h"
#include "render/sprites/sact_model.h"
#include "render/sprites/scene_renderer_d3d9.h"
#include "render/surface_factory.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/render/test_surface.h"

namespace {

using chipmunk::CDXPlugin;
using chipmunk::CDXSprite;
using chipmunk::CSactModel;
using chipmunk::CSceneRendererD3D9;
using chipmunk::CSprite;
using enginetest::NewSurface;
namespace gfx = platform::gfx;

// Records the renderer's calls; it runs only when told to and draws nothing.
class FakeTransition : public IViewTransitionD3D9 {
public:
    // The log and the running flag are static because the renderer creates the object itself
    // through Make, so a test has no instance to configure. SetUp resets both, or one test's
    // entries would leak into the next.
    static inline std::string log;
    static inline bool running = false;
    static IViewTransitionD3D9* Make() { return new FakeTransition; }

    int AddRef() override { return ++refs_; }
    int Release() override
    {
        // The count begins at 1 for whoever called Make, and the last Release deletes the object.
        // The remaining count is returned first, because no member may be read after the deletion.
        if (--refs_ > 0)
            return refs_;
        delete this;
        return 0;
    }
    bool Init(IGraphEngine*, int w, int h, int extra) override
    {
        log += "init " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(extra) + ";";
        return true;
    }
    bool Start(int type) override
    {
        log += "start " + std::to_string(type) + ";";
        return true;
    }
    bool End() override { return running; }
    bool BeginCaptureIn(IGraphEngine*) override { return Note("in"); }
    bool EndCaptureIn() override { return Note("/in"); }
    bool BeginCaptureOut(IGraphEngine*) override { return Note("out"); }
    bool EndCaptureOut() override { return Note("/out"); }
    bool Draw(IGraphEngine*) override { return Note("draw"); }
    bool IsRunning() override { return running; }
    // std::to_string writes six decimals, so the text is cut to four characters: 0.25 becomes
    // "0.250000" and is logged as "0.25".
    void SetProgress(float p) override { log += "progress " + std::to_string(p).substr(0, 4) + ";"; }

private:
    bool Note(const char* what)
    {
        log += what;
        log += ";";
        return true;
    }
    int refs_ = 1;
};

// Release never deletes, so the object can live on the stack and its counters stay readable. Draw
// succeeds without painting, which leaves whatever was there before visible in the sprite's place.
class FakePlugin : public IDrawD3DPlugin {
public:
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Build() override
    {
        ++builds;
        return buildResult;
    }
    bool Draw() override
    {
        ++draws;
        return true;
    }
    int refs = 1, builds = 0, draws = 0;
    bool buildResult = true;
};

constexpr std::uint32_t kBackground = 0xFF4080C0; // ARGB

struct Rgb {
    int r, g, b;
};

// gl-tests: SceneRendererTest.*
class SceneRendererTest : public enginetest::EngineTest, public CDXPlugin::IOwner {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FakeTransition::log.clear();
        FakeTransition::running = false;
        factory_ = new surfacefactory::CSurfaceFactory();
        model_.SetSurfaceFactory(factory_);
        model_.SetGraph(&graph_);
        // The renderer gets the recording transition here. Without a successful Initialise it
        // would build and draw nothing.
        ASSERT_TRUE(renderer_.Initialise(&FakeTransition::Make));
    }
    void TearDown() override
    {
        // The renderer lets go of its Direct3D sprites first, then the model of its own, and the
        // engine is torn down last, so device objects are released while the device still exists.
        renderer_.Detach();
        model_.Clear();
        factory_->Release();
        EngineTest::TearDown();
    }
    CSceneRendererD3D9* GetSceneRenderer() override { return &renderer_; }
    // Counts only the rebuilds asked for through the owner interface. Tests call Build directly,
    // so rebuilds_ stays 0 until a listener asks for a frame.
    bool RebuildFrame() override
    {
        ++rebuilds_;
        return Build();
    }

    // A w x h picture of one colour (alpha plane when alpha < 256) as sprite n at (x, y).
    CSprite* Solid(int n, float x, float y, int w, int h, std::uint32_t argb, bool alphaPlane)
    {
        ISurface* s = NewSurface(w, h, true, alphaPlane);
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
                enginetest::Put(s, px, py, argb);
        CSprite* sprite = model_.GetSprite(n);
        sprite->SetSurface(s);
        // SetSurface took its own reference, so dropping this one leaves the sprite as the
        // picture's only holder here.
        s->Release();
        sprite->x = x;
        sprite->y = y;
        // Depth follows the number, so by default a higher-numbered sprite is drawn over a lower
        // one. Tests that need another order set z afterwards.
        sprite->z = n;
        return sprite;
    }

    bool Build(int ox = 0, int oy = 0)
    {
        return renderer_.Build(engine_, ox, oy, kViewWidth, kViewHeight, model_.GetCurrentScene(),
                               model_.GetOldScene());
    }

    // Draws the renderer into a target cleared to `clear` and reads it back.
    std::vector<std::uint32_t> Frame(std::uint32_t clear = 0xFF102030)
    {
        // Draws whatever the last Build left and does not build anything itself. Tests that want a
        // change to show must call Build first.
        return RenderToPixels(kViewWidth, kViewHeight, clear, [this] {
            EXPECT_TRUE(engine_->BeginScene());
            engine_->ResetStates();
            EXPECT_TRUE(renderer_.Draw(engine_));
            engine_->EndScene();
        });
    }

    // What the engine's listeners build and draw, as a paint has them, read back.
    std::vector<std::uint32_t> ListenerFrame()
    {
        IRenderTexture* target = Target(kViewWidth, kViewHeight, kBackground);
        EXPECT_TRUE(target->BeginRender());
        // Listeners build before the scene begins, so one that has to remake its frame can do so
        // ahead of any drawing. The target is already bound and cleared at this point.
        EXPECT_TRUE(engine_->BuildListeners());
        EXPECT_TRUE(engine_->BeginScene());
        EXPECT_TRUE(engine_->DrawListeners());
        engine_->EndScene();
        target->EndRender();
        auto pixels = Read(target);
        target->Release();
        return pixels;
    }

    static std::uint32_t At(const std::vector<std::uint32_t>& p, int x, int y)
    {
        // Rows are stored one after another, kViewWidth pixels each, so coordinates outside the
        // view would read another row or run past the end.
        return p[static_cast<std::size_t>(y * kViewWidth + x)];
    }

    surfacefactory::CSurfaceFactory* factory_ = nullptr;
    graph::CGraph graph_;
    CSactModel model_;
    CSceneRendererD3D9 renderer_;
    int rebuilds_ = 0;
};

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 1)
{
    // The default tolerance of 1 per channel absorbs rounding differences in blending.
    return enginetest::NearColour(actual, expected, tolerance);
}

// --- Blend and colour modes ---------------------------------------------------------------------------------

TEST_F(SceneRendererTest, EveryDrawTypeAndColourModeOverAnOpaqueBackground)
{
    // Background (0x40, 0x80, 0xC0) without alpha plane; a top picture (0x80, 0x40, 0x20).
    struct Case {
        const char* name;
        int drawType;
        int alpha;
        std::uint32_t pictureAlpha; // 0: no alpha plane
        Rgb multiply;
        Rgb add;
        // Worked from red over 0x40: normal at half alpha gives (0x80 + 0x40) / 2 = 0x60, additive
        // 0x80 + 0x40 = 0xC0, multiply 0x80 * 0x40 / 255 = 0x20, and screen 0x80 + 0x40 - 0x20 =
        // 0xA0. In the last case multiplying comes before adding: 0x80 halves to 0x40, 0x20 is
        // added to make 0x60, and blending at half alpha gives 0x50.
        std::uint32_t expected;
    } cases[] = {
        {"normal", 0, 255, 0, {255, 255, 255}, {0, 0, 0}, 0xFF804020},
        {"normal, sprite alpha", 0, 128, 0, {255, 255, 255}, {0, 0, 0}, 0xFF606070},
        {"normal, picture alpha", 0, 255, 0x80, {255, 255, 255}, {0, 0, 0}, 0xFF606070},
        {"additive", 1, 255, 0, {255, 255, 255}, {0, 0, 0}, 0xFFC0C0E0},
        {"additive, sprite alpha", 1, 128, 0, {255, 255, 255}, {0, 0, 0}, 0xFF80A0D0},
        {"multiply", 2, 255, 0, {255, 255, 255}, {0, 0, 0}, 0xFF202018},
        {"multiply, sprite alpha", 2, 128, 0, {255, 255, 255}, {0, 0, 0}, 0xFF30506C},
        {"screen", 3, 255, 0, {255, 255, 255}, {0, 0, 0}, 0xFFA0A0C8},
        {"screen, picture alpha", 3, 255, 0x80, {255, 255, 255}, {0, 0, 0}, 0xFF7090C4},
        {"multiply colour", 0, 255, 0, {255, 128, 0}, {0, 0, 0}, 0xFF802000},
        {"add colour", 0, 255, 0, {255, 255, 255}, {0x10, 0x20, 0x30}, 0xFF906050},
        {"both colours, sprite alpha", 0, 128, 0, {128, 255, 255}, {0x20, 0, 0}, 0xFF506070},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty model, so no draw type or colour is carried over from the
        // one before.
        model_.Clear();
        Solid(1, 0, 0, kViewWidth, kViewHeight, kBackground, false);
        const bool plane = c.pictureAlpha != 0;
        CSprite* top = Solid(2, 8, 4, 8, 8, (plane ? c.pictureAlpha : 0xFF) << 24 | 0x804020, plane);
        top->drawType = c.drawType;
        top->alpha = c.alpha;
        top->multiplyColor[0] = c.multiply.r;
        top->multiplyColor[1] = c.multiply.g;
        top->multiplyColor[2] = c.multiply.b;
        top->addColor[0] = c.add.r;
        top->addColor[1] = c.add.g;
        top->addColor[2] = c.add.b;
        ASSERT_TRUE(Build()) << c.name;
        const auto pixels = Frame();
        // The picture covers x 8 to 15 and y 4 to 11. Two opposite corners are checked inside it,
        // then the pixels just left, right and below, so a picture that is shifted or stretched by
        // one pixel fails.
        EXPECT_TRUE(Near(At(pixels, 8, 4), c.expected)) << c.name;
        EXPECT_TRUE(Near(At(pixels, 15, 11), c.expected)) << c.name;
        EXPECT_TRUE(Near(At(pixels, 7, 4), kBackground)) << c.name;
        EXPECT_TRUE(Near(At(pixels, 16, 11), kBackground)) << c.name;
        EXPECT_TRUE(Near(At(pixels, 8, 12), kBackground)) << c.name;
    }
}

TEST_F(SceneRendererTest, TheScreenOffsetAndAClipRectangleLimitedToThePicture)
{
    Solid(1, 0, 0, kViewWidth, kViewHeight, kBackground, false);
    // Four 2-pixel columns of different colours.
    ISurface* bars = NewSurface(8, 2, true, false);
    const std::uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            enginetest::Put(bars, x, y, colours[x / 2]);
    CSprite* s = model_.GetSprite(2);
    s->SetSurface(bars);
    bars->Release();
    s->x = 10;
    s->y = 3;
    s->z = 2;
    struct Case {
        chipmunk::CRect clip;
        int firstColour; // at the sprite's left
        int width;       // pixels drawn
    } cases[] = {
        {{0, 0, 0, 0}, 0, 8},   // no clip rectangle: the whole picture
        {{2, 0, 4, 2}, 1, 4},   // columns 2-5
        {{4, 0, 100, 2}, 2, 4}, // wider than the picture: cut at its right edge
        {{-4, 0, 4, 2}, 0, 4},  // a negative left edge starts at the picture's
        {{0, 0, 0, 1}, 0, 0},   // height alone: a width of 0 draws nothing
    };
    for (const Case& c : cases) {
        s->clipRect = c.clip;
        ASSERT_TRUE(Build(5, 1)); // offset (5, 1): the sprite lands at (15, 4)
        const auto pixels = Frame();
        // Starts two pixels left of the sprite and ends past its full width of 15 to 22, so spill
        // on either side is caught.
        for (int x = 13; x < 27; ++x) {
            const int i = x - 15;
            // The clipped part is drawn from the sprite's own left edge and is not moved by
            // clip.x. With the clip {2, 0, 4, 2}, pixel i = 3 shows picture column 5, and (1 * 2 +
            // 3) / 2 = 2 selects blue.
            const std::uint32_t expected = i >= 0 && i < c.width ? colours[(c.firstColour * 2 + i) / 2] : kBackground;
            EXPECT_TRUE(Near(At(pixels, x, 4), expected)) << c.clip.x << "," << c.clip.width << " x " << x;
        }
    }
}

// A clipper works at its own position and hides the masked sprite everywhere outside its
// rectangle, not only where its alpha is 0. It also works while its show flag is 0.
TEST_F(SceneRendererTest, AnAlphaClipperMasksThroughItsAlpha)
{
    Solid(1, 0, 0, kViewWidth, kViewHeight, kBackground, false);
    CSprite* top = Solid(2, 8, 8, 8, 8, 0xFF804020, false);
    // The clipper: 4 x 4 at (10, 10), opaque on its left half, clear on its right; not shown itself.
    ISurface* mask = NewSurface(4, 4, true, true);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            enginetest::Put(mask, x, y, (x < 2 ? 0xFF000000u : 0u) | 0x00FFFFFF);
    CSprite* clipper = model_.GetSprite(3);
    clipper->SetSurface(mask);
    mask->Release();
    clipper->x = 10;
    clipper->y = 10;
    clipper->show = 0;
    top->alphaClipper = 3;
    ASSERT_TRUE(Build());
    auto pixels = Frame();
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            // Only the opaque left half of the clipper, x 10 and 11 by y 10 to 13, lets the sprite
            // through. The rest of the 8 x 8 sprite must show the background.
            const bool inside = x >= 10 && x < 12 && y >= 10 && y < 14;
            EXPECT_TRUE(Near(At(pixels, x, y), inside ? 0xFF804020 : kBackground)) << x << "," << y;
        }

    // A clipper number with no sprite, or one without picture, masks nothing.
    for (int number : {99, 4}) {
        // Asking for sprite 4 creates it without a picture, while 99 stays unknown. Both ways of
        // lacking a mask are covered.
        if (number == 4)
            model_.GetSprite(4);
        top->alphaClipper = number;
        ASSERT_TRUE(Build());
        pixels = Frame();
        EXPECT_TRUE(Near(At(pixels, 8, 8), 0xFF804020)) << number;
        EXPECT_TRUE(Near(At(pixels, 15, 15), 0xFF804020)) << number;
    }
}

TEST_F(SceneRendererTest, ATransformedQuadDrawsThroughItsCorners)
{
    Solid(1, 0, 0, kViewWidth, kViewHeight, kBackground, false);
    ISurface* picture = NewSurface(4, 4, true, false);
    // Red grows with the column and blue with the row, so each of the 16 texels has its own colour
    // and a flipped or swapped corner is noticed.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            enginetest::Put(picture, x, y,
                            0xFF000000u | static_cast<std::uint32_t>(x * 0x40) << 16 |
                                static_cast<std::uint32_t>(y * 0x40));
    CSprite* s = model_.GetSprite(2);
    s->SetSurface(picture);
    picture->Release();
    s->z = 2;
    s->transformed = 1;
    s->textureOption1 = 0; // point sampling, for exact texels
    // Corners projected for the view itself with w = 2: the rectangle (20, 8)-(28, 16), the
    // picture stretched twice.
    s->projectionWidth = kViewWidth;
    s->projectionHeight = kViewHeight;
    const float w = 2.0f;
    // Projected corners: x / w runs 0..2 across the projection screen, y / w 0..-2 down it.
    auto cx = [](float px) { return px / (kViewWidth * 0.5f); };
    // The sign is turned because projected y points up while screen y points down. For y = 8 in a
    // view 32 high this gives -0.5.
    auto cy = [](float py) { return -py / (kViewHeight * 0.5f); };
    const float xs[4] = {20, 28, 20, 28}, ys[4] = {8, 8, 16, 16}, us[4] = {0, 4, 0, 4}, vs[4] = {0, 0, 4, 4};
    for (int i = 0; i < 4; ++i) {
        // Each value is multiplied by w in advance, since drawing divides by it. For x = 20 the
        // projected value is 20 / 32 = 0.625, stored as 1.25 with w = 2, and it comes back as 1.25
        // / 2 * 32 = 20. The corners run top left, top right, bottom left, bottom right.
        s->corners[i] = {cx(xs[i]) * w, cy(ys[i]) * w, 0.5f * w, w};
        // Texture positions are given in texels of the picture, 0 to 4 here, not as fractions of
        // its size.
        s->cornerTexels[i] = {us[i], vs[i]};
    }
    ASSERT_TRUE(Build());
    const auto pixels = Frame();
    for (int y = 6; y < 18; ++y)
        for (int x = 18; x < 30; ++x) {
            std::uint32_t expected = kBackground;
            // Each texel fills 2 x 2 pixels. At x = 23, (23 - 20) / 2 = 1, so red is 0x40.
            if (x >= 20 && x < 28 && y >= 8 && y < 16)
                expected = 0xFF000000u | static_cast<std::uint32_t>((x - 20) / 2 * 0x40) << 16 |
                    static_cast<std::uint32_t>((y - 8) / 2 * 0x40);
            EXPECT_TRUE(Near(At(pixels, x, y), expected)) << x << "," << y;
        }
}

// --- Text and dash pictures ---------------------------------------------------------------------------------

class ModelPictures : public chipmunk::ISpritePictureTarget {
public:
    // Passes finished pictures on to the model under the sprite number they were made for. It
    // keeps only a reference, so the model must outlive it.
    explicit ModelPictures(CSactModel& model) : model_(model) {}
    bool SetSpritePicture(int number, ISurface* picture) override { return model_.SetSpriteSurface(number, picture); }

private:
    CSactModel& model_;
};

// The picture blended over the background on the processor, as the normal draw type does.
std::uint32_t Over(ISurface* picture, int x, int y, std::uint32_t background)
{
    std::uint32_t p;
    // Copies the four bytes into an integer, which avoids reading the byte buffer through a
    // pointer of another type. Alpha lies in the top byte.
    std::memcpy(&p, picture->GetPixelAddress(x, y), 4);
    const int a = static_cast<int>(p >> 24);
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = static_cast<int>((p >> shift) & 0xFF), d = static_cast<int>((background >> shift) & 0xFF);
        // Adding 127 before dividing by 255 rounds to the nearest value. For s = 200, d = 100 and
        // a = 128 the sum is 38300, and (38300 + 127) / 255 = 150.
        out |= static_cast<std::uint32_t>((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

TEST_F(SceneRendererTest, TextAndDashPicturesAreDrawnAsTheyWereMade)
{
    chipmunk::CEngineTextSprites text;
    text.Init(factory_, &graph_, "C:\\game\\", "game.dat");
    ModelPictures pictures(model_);
    text.SetFontSize(20);
    text.SetTextColor(255, 240, 0);
    text.SetEdgeColor(0, 0, 128);
    text.SetEdgeWidth(1.5f);
    common::CStringWrapper word(platform::text::Sjis("Ag字"));
    ASSERT_TRUE(text.SetSpriteText(pictures, &word, 2));
    text.SetBoldWidth(0.0f);
    // The last argument is the sprite number, so the dash becomes sprite 3, next to the text in
    // sprite 2.
    ASSERT_TRUE(text.SetSpriteDash(pictures, 20, 6, 3));
    Solid(1, 0, 0, kViewWidth, kViewHeight, kBackground, false);
    CSprite* label = model_.GetSprite(2);
    label->x = 2;
    label->y = 1;
    label->z = 2;
    CSprite* dash = model_.GetSprite(3);
    dash->x = 40;
    dash->y = 20;
    dash->z = 3;
    ASSERT_TRUE(Build());
    const auto pixels = Frame();
    int inked = 0;
    for (CSprite* s : {label, dash}) {
        ISurface* picture = s->GetSurface();
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->HasAlpha());
        // A picture may reach past the view, so both loops stop at its edges. Otherwise At would
        // read pixels from the wrong row or beyond the end.
        for (int y = 0; y < picture->GetHeight() && y + static_cast<int>(s->y) < kViewHeight; ++y)
            for (int x = 0; x < picture->GetWidth() && x + static_cast<int>(s->x) < kViewWidth; ++x) {
                std::uint32_t p;
                std::memcpy(&p, picture->GetPixelAddress(x, y), 4);
                // Counts pixels that are not fully clear. An empty picture would match the plain
                // background everywhere and pass the comparison without testing anything.
                inked += (p >> 24) != 0;
                ASSERT_TRUE(Near(At(pixels, x + static_cast<int>(s->x), y + static_cast<int>(s->y)),
                                 Over(picture, x, y, kBackground)))
                    << s->GetNumber() << " " << x << "," << y;
            }
    }
    EXPECT_GT(inked, 40) << "the pictures have ink";
    model_.Clear();
    text.Release();
}

// --- Runs, plug-ins and what is drawn -----------------------------------------------------------------------

TEST_F(SceneRendererTest, SpritesThatDrawAlikeShareOneCallUntilAPlugInSplitsThem)
{
    // Three sprites of one picture side by side: one run.
    ISurface* shared = NewSurface(4, 4, true, false);
    for (int i = 0; i < 16; ++i)
        enginetest::Put(shared, i % 4, i / 4, 0xFF00FF00);
    for (int n = 1; n <= 3; ++n) {
        // The three sprites and the one added below keep the same default z and y, so x alone
        // orders them: 10, 15, 20, 30. The one without a texture thus falls between the first two
        // drawn ones.
        CSprite* s = model_.GetSprite(n);
        s->SetSurface(shared);
        s->x = static_cast<float>(n * 10);
    }
    // A shown sprite whose texture cannot be made (a picture of width 0) in the middle.
    rendertest::TestSurface empty(0, 4, false);
    // The surface lives on the stack, so the model and the renderer must drop it before the test
    // returns. The Clear and Detach at the end see to that.
    CSprite* hollow = model_.GetSprite(4);
    hollow->SetSurface(&empty);
    hollow->x = 15;
    ASSERT_TRUE(Build());
    ASSERT_EQ(renderer_.GetCurrentList().DrawOrder().size(), 4u);
    auto pixels = Frame(kBackground);
    // All four sprites are in the draw order, yet one call is enough: a sprite that has no texture
    // is skipped and does not end the run around it.
    EXPECT_EQ(renderer_.GetCurrentList().LastDrawCalls(), 1);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(Near(At(pixels, n * 10 + 1, 1), 0xFF00FF00)) << n;

    // A plug-in on the middle sprite: two runs, and the plug-in draws in its place.
    FakePlugin plugin;
    ASSERT_TRUE(model_.BindPlugin(2, &plugin));
    ASSERT_TRUE(Build());
    EXPECT_EQ(plugin.builds, 1);
    pixels = Frame(kBackground);
    // The plug-in's own drawing is not counted. The two calls are sprite 1 before it and sprite 3
    // after it.
    EXPECT_EQ(renderer_.GetCurrentList().LastDrawCalls(), 2);
    EXPECT_EQ(plugin.draws, 1);
    // The plug-in here paints nothing, so what shows is the opaque black the renderer clears to.
    // The sprite's green picture must not appear.
    EXPECT_TRUE(Near(At(pixels, 21, 1), 0xFF000000)) << "the plug-in draws instead of the picture";
    EXPECT_TRUE(Near(At(pixels, 31, 1), 0xFF00FF00));

    // Unbinding in the model reaches the Direct3D sprite at the next build; the renderer's own
    // release reaches it at once.
    model_.ReleasePlugin(&plugin);
    // Three held the plug-in: the test, the model's sprite and the Direct3D sprite. The model's
    // release leaves two, and the next build, which copies the missing plug-in over, leaves one.
    EXPECT_EQ(plugin.refs, 2);
    ASSERT_TRUE(Build());
    EXPECT_EQ(plugin.refs, 1);
    ASSERT_TRUE(model_.BindPlugin(2, &plugin));
    ASSERT_TRUE(Build());
    renderer_.ReleasePlugin(&plugin);
    // The opposite order: the renderer's sprite has let go at once while the model's sprite still
    // holds its reference.
    EXPECT_EQ(plugin.refs, 2);
    model_.ReleasePlugin(&plugin);

    // Another alpha breaks a run too.
    model_.GetSprite(3)->alpha = 200;
    ASSERT_TRUE(Build());
    Frame();
    // Sprites 1 and 2 still draw together. Sprite 3 now has alpha 200 and needs a call of its own.
    EXPECT_EQ(renderer_.GetCurrentList().LastDrawCalls(), 2);

    // A failing plug-in build fails the build with its message.
    plugin.buildResult = false;
    ASSERT_TRUE(model_.BindPlugin(1, &plugin));
    // Capturing must start before the build, since the message goes to stderr while Build runs.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Build());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Direct3Dプラグインのビルドに失敗しました"),
              std::string::npos);
    EXPECT_FALSE(renderer_.IsBuilt());
    model_.Clear();
    renderer_.Detach();
    // The failed build may have left the plug-in in both the model and the renderer. After both
    // have been emptied only the test's reference may remain.
    EXPECT_EQ(plugin.refs, 1);
    shared->Release();
}

TEST_F(SceneRendererTest, ATextScreenSharesOneTextureInFewCallsWithThePixelsOfOwnTextures)
{
    chipmunk::CEngineTextSprites text;
    text.Init(factory_, &graph_, "C:\\game\\", "game.dat");
    ModelPictures pictures(model_);
    text.SetFontSize(12);
    text.SetTextColor(255, 240, 0);
    text.SetEdgeColor(0, 0, 128);
    text.SetEdgeWidth(1.0f);
    const char* const rows[] = {"Foxjump", "Quickly"};
    // Numbers start at 10 and each row has seven characters, so the first row takes 10 to 16 and
    // the second starts at 17. Its third character is therefore 19.
    constexpr int kOffGrid = 19; // the second row's third character, half a pixel to the right
    struct Drawn {
        std::vector<std::uint32_t> pixels;
        int calls = 0, pages = 0;
    };
    // Each character a sprite of its own, as a text part draws them, over a background; a texture
    // a draw, so that only the shared page joins draws.
    engine_->LimitSpriteStages(1);
    auto screen = [&](bool sharing) {
        // A largest side of 0 keeps every picture out of the shared page, so each gets a texture
        // of its own. This is the reference that the sharing run is compared with.
        engine_->Atlas().SetLargestSide(sharing ? graphengine::CTextureAtlas::kLargestSide : 0);
        Solid(1, 0, 0, kViewWidth, kViewHeight, kBackground, false);
        int number = 10;
        for (int row = 0; row < 2; ++row) {
            float x = 1;
            for (const char* c = rows[row]; *c; ++c, ++number) {
                const char one[] = {*c, 0};
                EXPECT_TRUE(text.SetSpriteTextChars(pictures, one, number));
                CSprite* s = model_.GetSprite(number);
                s->x = number == kOffGrid ? x + 0.5f : x;
                s->y = static_cast<float>(1 + row * 15);
                s->z = 2;
                // The next character starts three pixels before this picture ends, so neighbouring
                // pictures overlap. Blending them in a different order could therefore change the
                // result.
                x += static_cast<float>(s->GetWidth() - 3);
            }
        }
        EXPECT_TRUE(Build());
        // Braced initialisers run from left to right, so Frame draws before LastDrawCalls and
        // PageCount are read. Swapping the members would report an older frame.
        Drawn drawn{Frame(), renderer_.GetCurrentList().LastDrawCalls(), engine_->Atlas().PageCount()};
        model_.Clear();
        // The renderer's sprites hold on to their textures until a build finds the sprites gone.
        // Only after that can the collection free their places and the page count drop to 0.
        EXPECT_TRUE(Build());
        engine_->CollectGarbage();
        EXPECT_EQ(engine_->Atlas().PageCount(), 0) << "the pictures' places went with their sprites";
        return drawn;
    };
    const Drawn own = screen(false), shared = screen(true);
    EXPECT_EQ(own.pages, 0);
    EXPECT_EQ(own.calls, 1 + 14) << "the background and each character";
    EXPECT_EQ(shared.pages, 1);
    // Sprites at the same z are ordered by y and then x, which here matches their numbers. The
    // calls are the background, 10 to 18, 19 alone because its half-pixel position needs
    // filtering, and 20 to 23.
    EXPECT_EQ(shared.calls, 4) << "the background, and the characters before, at and after the one off the grid";
    ASSERT_EQ(shared.pixels.size(), own.pixels.size());
    int inked = 0;
    for (std::size_t i = 0; i < own.pixels.size(); ++i) {
        inked += own.pixels[i] != kBackground;
        // The comparison is exact, with no tolerance: a neighbour on the shared page bleeding into
        // a character by a single step would fail.
        ASSERT_EQ(shared.pixels[i], own.pixels[i]) << i % kViewWidth << "," << i / kViewWidth;
    }
    EXPECT_GT(inked, 100) << "the characters have ink";
    text.Release();
}

TEST_F(SceneRendererTest, TurnedAndUnturnedSpritesOfManyTexturesShareDrawsWithTheirOwnPixels)
{
    // Over a background without alpha: 40 sprites, every other one turned (a filtered texture of
    // its own each, some the size of their texture, so that addressing shows at their edges)
    // between pictures sharing a page at whole pixels; one off the grid (filtered, its own
    // texture) and one masked (its own draw).
    Solid(1, 0, 0, kViewWidth, kViewHeight, kBackground, false);
    constexpr int kSprites = 40, kMasked = 5, kOffGrid = 7;
    for (int k = 0; k < kSprites; ++k) {
        // Widths run from 3 to 6 and heights from 3 to 5. For k = 5 the picture is 4 x 4.
        const int w = 3 + k % 4, h = 3 + k / 4 % 3;
        ISurface* picture = NewSurface(w, h, true, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                enginetest::Put(picture, x, y,
                                static_cast<std::uint32_t>(0x60 + 0x30 * ((x + y) & 3)) << 24 |
                                    static_cast<std::uint32_t>(k * 37 & 0xFF) << 16 |
                                    static_cast<std::uint32_t>(x * 50) << 8 | static_cast<std::uint32_t>(y * 60));
        // Sprite 1 is the background, so picture k belongs to sprite 2 + k. The masked one is
        // number 7 and the one off the grid number 9.
        CSprite* s = model_.GetSprite(2 + k);
        s->SetSurface(picture);
        picture->Release();
        s->z = 2 + k;
        const float left = static_cast<float>(k * 5 % 56 + 2), top = static_cast<float>(k * 7 % 24 + 2);
        s->x = k == kOffGrid ? left + 0.5f : left;
        s->y = top;
        // Even k are turned and odd k are not, which puts a picture from the shared page between
        // any two with textures of their own. The masked sprite and the one off the grid are odd,
        // so both are unturned.
        if (k % 2 == 0) {
            const float r = static_cast<float>(15 + 3 * k) * 3.14159265f / 180.0f, c = std::cos(r), n = std::sin(r);
            const float px[4] = {0, float(w), 0, float(w)}, py[4] = {0, 0, float(h), float(h)};
            for (int i = 0; i < 4; ++i) {
                // Turns each corner about the picture's top left by 15 + 3k degrees, from 15 for k
                // = 0 to 129 for k = 38.
                const float sx = left + px[i] * c - py[i] * n, sy = top + px[i] * n + py[i] * c;
                // Converts screen pixels to projected coordinates. For sx = 16 in a view 64 wide
                // this gives 0.5, and with w = 1 no perspective comes in.
                s->corners[i] = {2.0f * sx / kViewWidth, -2.0f * sy / kViewHeight, 0.5f, 1.0f};
                s->cornerTexels[i] = {px[i], py[i]};
            }
            s->projectionWidth = kViewWidth;
            s->projectionHeight = kViewHeight;
            s->transformed = 1;
        }
    }
    // Stays hidden and serves only as the mask. Its alpha is 0x80, so it does not simply switch
    // pixels on or off.
    Solid(60, 10, 5, 4, 4, 0x80FFFFFF, true)->show = 0;
    model_.GetSprite(2 + kMasked)->alphaClipper = 60;

    struct Drawn {
        std::vector<std::uint32_t> pixels;
        int calls = 0;
    };
    auto screen = [&](int stages) {
        engine_->LimitSpriteStages(stages);
        EXPECT_TRUE(Build());
        return Drawn{Frame(), renderer_.GetCurrentList().LastDrawCalls()};
    };
    // The first run allows one texture a draw and is the reference. The second lets up to 16
    // textures share a draw.
    const Drawn single = screen(1), staged = screen(16);
    // Unless told, a device that shades on the processor draws a texture a draw.
    const Drawn byDevice = screen(0);
    // A limit of 0 leaves the choice to the engine, so the expected count depends on whether the
    // device rasterizes in software. The pixels must match either way.
    EXPECT_EQ(byDevice.calls, engine_->Device()->GetCaps().softwareRasterizer ? single.calls : staged.calls);
    EXPECT_EQ(byDevice.pixels, single.pixels);
    engine_->LimitSpriteStages(16);
    // Sprites from the shared page never stand next to each other in the draw order, so sharing
    // the page saves nothing here: 1 + 40 = 41 calls.
    EXPECT_EQ(single.calls, 1 + kSprites) << "the background, and each sprite between others";
    // The background; the five before the masked one (three turned, the page); the masked one;
    // after it 17 turned, the page and the one off the grid: 16 stages, then 3.
    EXPECT_EQ(staged.calls, 1 + 1 + 1 + 2);
    ASSERT_EQ(staged.pixels.size(), single.pixels.size());
    int drawn = 0;
    for (std::size_t i = 0; i < single.pixels.size(); ++i) {
        drawn += single.pixels[i] != kBackground;
        // A vertex that picked the wrong texture stage, or a texture addressed differently at its
        // edges, would change a pixel even when the number of calls is right.
        ASSERT_EQ(staged.pixels[i], single.pixels[i]) << i % kViewWidth << "," << i / kViewWidth;
    }
    EXPECT_GT(drawn, 300) << "the sprites cover the screen";
}

TEST_F(SceneRendererTest, HiddenAndClearSpritesKeepTheirTexturesButAreNotDrawn)
{
    Solid(1, 0, 0, 8, 8, 0xFFFF0000, false);
    Solid(2, 10, 0, 8, 8, 0xFF00FF00, false);
    // The first build makes the textures while both sprites are visible. The second build has to
    // keep them, so that showing a sprite again needs no new upload.
    ASSERT_TRUE(Build());
    model_.GetSprite(1)->show = 0;
    model_.GetSprite(2)->alpha = 0;
    ASSERT_TRUE(Build());
    const auto& list = renderer_.GetCurrentList();
    // The two lists differ on purpose: the draw order leaves out a sprite with show = 0 or alpha =
    // 0, while the sprite list still contains both.
    EXPECT_TRUE(list.DrawOrder().empty());
    ASSERT_EQ(list.Sprites().size(), 2u);
    for (const auto& [number, sprite] : list.Sprites())
        EXPECT_NE(sprite->GetTexture(), nullptr) << number;
    const auto pixels = Frame(kBackground);
    EXPECT_TRUE(Near(At(pixels, 1, 1), 0xFF000000)) << "cleared to opaque black";
    EXPECT_TRUE(Near(At(pixels, 11, 1), 0xFF000000));
}

TEST_F(SceneRendererTest, DrawOrderIsZThenYThenXThenNumber)
{
    struct Placed {
        int number, z;
        float y, x;
    } placed[] = {{1, 5, 0, 0}, {2, 1, 3, 0}, {3, 1, 2, 9}, {4, 1, 2, 4}, {5, 1, 2, 4}, {6, -2, 50, 50}};
    for (const Placed& p : placed) {
        CSprite* s = Solid(p.number, p.x, p.y, 1, 1, 0xFFFFFFFF, false);
        // Solid has just set z to the sprite's number, so the wanted depth must be written after
        // it returns.
        s->z = p.z;
    }
    ASSERT_TRUE(Build());
    std::vector<int> order;
    for (const CDXSprite* s : renderer_.GetCurrentList().DrawOrder())
        order.push_back(s->GetNumber());
    // Sprite 6 comes first for its z of -2 although its y and x are the largest. At z = 1, sprites
    // 4 and 5 tie on every position and fall back to their numbers, then 3 follows with x = 9 and
    // 2 with y = 3.
    EXPECT_EQ(order, (std::vector<int>{6, 4, 5, 3, 2, 1}));
}

// The list sorts each build starting from the last build's order: whatever
// moved, came, went or hid, the order is the one sorted afresh.
TEST_F(SceneRendererTest, DrawOrderStaysRightFromBuildToBuild)
{
    constexpr int kSprites = 300;
    std::uint32_t seed = 12345;
    auto next = [&seed](int below) {
        // The fixed seed gives the same moves on every run. The result is taken from bit 16
        // upwards, since the low bits of such a generator vary little.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(below));
    };
    for (int n = 1; n <= kSprites; ++n)
        Solid(n, static_cast<float>(next(8)), static_cast<float>(next(4)), 1, 1, 0xFFFFFFFF, false)->z = next(3);
    struct Change {
        const char* what;
        std::function<void(CSprite&, int)> apply; // on each sprite, by number
        bool churn = false;                        // then some sprites deleted and new ones made
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Change changes[] = {
        {"first build", [](CSprite&, int) {}},
        {"all move right", [](CSprite& s, int) { s.x += 1.0f; }},
        {"a few wrap round", [&](CSprite& s, int) { s.x = next(20) == 0 ? 0.0f : s.x + 1.0f; }},
        {"signed zeros",
         [](CSprite& s, int n) {
             // Negative and positive zero compare equal, so every sprite with the same z ties on
             // both coordinates and must end up in number order. A comparison of the raw bits
             // would separate them.
             s.y = n % 2 ? -0.0f : 0.0f;
             s.x = n % 3 ? -0.0f : 0.0f;
         }},
        {"z reversed", [](CSprite& s, int n) { s.z = -n; }},
        {"some hidden, some clear, some gone, some new",
         [&](CSprite& s, int) {
             s.show = next(5) != 0;
             s.alpha = next(7) ? 255 : 0;
         },
         true},
        {"shown again and shuffled", [&](CSprite& s, int) {
             s.show = 1;
             s.alpha = 255;
             s.z = next(3);
             s.y = static_cast<float>(next(4)) + 0.5f;
         }},
        {"a position not a number", [&](CSprite& s, int n) { s.x = n % 50 == 0 ? nan : s.x; }},
        {"numbers again", [&](CSprite& s, int) { s.x = static_cast<float>(next(8)); }},
    };
    // The model is not reset between changes, so each build starts from the order the previous
    // change left. Moving an entry changes what is tested.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (const auto& [number, sprite] : model_.GetCurrentScene().sprites.Sprites())
            change.apply(*sprite.Get(), number);
        if (change.churn) {
            // Deletes 10, 47, 84 and so on up to 269, eight sprites in all, and then adds 301 to
            // 320. The renderer's remembered order then holds numbers that are gone and lacks new
            // ones.
            for (int n = 10; n <= kSprites; n += 37)
                model_.DeleteSprite(n);
            for (int n = kSprites + 1; n <= kSprites + 20; ++n)
                Solid(n, static_cast<float>(next(8)), static_cast<float>(next(4)), 1, 1, 0xFFFFFFFF, false)->z = next(3);
        }
        ASSERT_TRUE(Build());
        std::vector<const CSprite*> expected;
        // Sprites are gathered in ascending number and filtered as the renderer filters them:
        // hidden and fully clear ones take no part in the order.
        for (const auto& [number, sprite] : model_.GetCurrentScene().sprites.Sprites())
            if (sprite->show != 0 && sprite->alpha > 0)
                expected.push_back(sprite.Get());
        // The sort must be stable, because the comparison does not look at numbers. Ties keep the
        // ascending order in which the sprites were gathered.
        std::stable_sort(expected.begin(), expected.end(), [](const CSprite* a, const CSprite* b) {
            if (a->z != b->z)
                return a->z < b->z;
            if (a->y != b->y)
                return a->y < b->y;
            return a->x < b->x;
        });
        std::vector<int> want, got;
        for (const CSprite* s : expected)
            want.push_back(s->GetNumber());
        for (const CDXSprite* s : renderer_.GetCurrentList().DrawOrder())
            got.push_back(s->GetNumber());
        // Stops at the first wrong order, since every later build would start from it and report
        // failures that only follow from this one.
        ASSERT_EQ(got, want);
    }
}

TEST_F(SceneRendererTest, ADeletedSpriteLivesUntilTheNextBuild)
{
    CSprite* s = Solid(1, 0, 0, 4, 4, 0xFFFFFFFF, false);
    ASSERT_TRUE(Build());
    s->AddRef(); // a probe that watches the count
    EXPECT_TRUE(model_.DeleteSprite(1));
    // AddRef returns 3 because this call adds one to the two holders named. The Release after it
    // takes that extra reference back.
    EXPECT_EQ(s->AddRef(), 3) << "the probe and the Direct3D sprite";
    s->Release();
    ASSERT_TRUE(Build());
    EXPECT_TRUE(renderer_.GetCurrentList().Sprites().empty());
    // The second build dropped the Direct3D sprite and its reference with it, so the probe is the
    // last holder and its Release frees the sprite.
    EXPECT_EQ(s->Release(), 0);
}

TEST(DXSpriteTest, LinearSamplingOnlyForSmoothSpritesOffThePixelGrid)
{
    // A half-pixel x or y calls for filtering only when option1 is 1. A transformed sprite with
    // option1 = 1 is filtered even at whole pixels, while option1 = 2 is not. The last case
    // expects no filtering for negative half positions.
    struct Case {
        float x, y;
        int option1, transformed;
        int kind;
    } cases[] = {{10.5f, 0, 1, 0, 1}, {10.0f, 0, 1, 0, 0}, {10.5f, 0, 0, 0, 0},    {10, 3.25f, 1, 0, 1},
                 {10, 0, 1, 1, 1},    {10, 0, 2, 1, 0},    {-3.5f, -1.5f, 1, 0, 0}};
    chipmunk::CSactModel model;
    chipmunk::CTextureFactory factory;
    for (const Case& c : cases) {
        // The same sprite returns on each pass, so a case has to set all four fields. The Direct3D
        // sprite is new each time and keeps no kind from the last case.
        CSprite* s = model.GetSprite(1);
        s->x = c.x;
        s->y = c.y;
        s->textureOption1 = c.option1;
        s->transformed = c.transformed;
        CDXSprite dx(&factory);
        // No engine is passed: the sprite has no picture, so there is no texture to make and the
        // filter choice can be tested without a device.
        ASSERT_TRUE(dx.Update(nullptr, s));
        EXPECT_EQ(dx.FilterKind(), c.kind) << c.x << "," << c.y << " option " << c.option1;
    }
}

// --- Transitions, detaching -----------------------------------------------------------------------------------

TEST_F(SceneRendererTest, ARunningTransitionCapturesTheOldThenTheCurrentScene)
{
    Solid(1, 0, 0, 4, 4, 0xFFFF0000, false);
    // The old scene must be saved before sprite 1 is deleted. It keeps its own copy, so sprite 1
    // lives on there while the current scene has only sprite 2.
    ASSERT_TRUE(model_.SaveOldScene());
    model_.DeleteSprite(1);
    Solid(2, 0, 0, 4, 4, 0xFF00FF00, false);
    ASSERT_TRUE(renderer_.StartTransition(engine_, 5, kViewWidth, kViewHeight, 2));
    // Starting the fake does not make it run. The flag is set by hand, and only then does the
    // renderer build the old list and capture both scenes.
    FakeTransition::running = true;
    ASSERT_TRUE(renderer_.BuildWithProgress(engine_, 0, 0, kViewWidth, kViewHeight, model_.GetCurrentScene(),
                                            model_.GetOldScene(), 0.25f));
    EXPECT_NE(renderer_.GetOldList().Find(1), nullptr);
    EXPECT_NE(renderer_.GetCurrentList().Find(2), nullptr);
    Frame();
    // The order matters: the old scene is captured as "out" and closed before the current one is
    // captured as "in", and the blend is drawn last, when both pictures are complete.
    EXPECT_EQ(FakeTransition::log, "init 64x32 2;start 5;progress 0.25;out;/out;in;/in;draw;");

    // Once it ends the old list is emptied.
    FakeTransition::running = false;
    ASSERT_TRUE(Build());
    EXPECT_TRUE(renderer_.GetOldList().Sprites().empty());
}

TEST_F(SceneRendererTest, WithoutTransitionNothingIsBuiltDrawnOrCleared)
{
    Solid(1, 0, 0, 4, 4, 0xFFFF0000, false);
    CSceneRendererD3D9 bare;
    EXPECT_FALSE(bare.Initialise(nullptr));
    // Without a transition a plain Build reports success but leaves the renderer unbuilt, while
    // BuildWithProgress and StartTransition, which need the transition itself, report failure.
    EXPECT_TRUE(bare.Build(engine_, 0, 0, kViewWidth, kViewHeight, model_.GetCurrentScene(), model_.GetOldScene()));
    EXPECT_FALSE(bare.IsBuilt());
    EXPECT_FALSE(bare.BuildWithProgress(engine_, 0, 0, kViewWidth, kViewHeight, model_.GetCurrentScene(),
                                        model_.GetOldScene(), 0.5f));
    EXPECT_FALSE(bare.StartTransition(engine_, 1, kViewWidth, kViewHeight, 0));
    IRenderTexture* target = Target(kViewWidth, kViewHeight, kBackground);
    ASSERT_TRUE(target->BeginRender());
    ASSERT_TRUE(engine_->BeginScene());
    // Draw also succeeds without touching the target. The pixel read afterwards keeps kBackground,
    // whereas an initialised renderer would have cleared it.
    EXPECT_TRUE(bare.Draw(engine_));
    engine_->EndScene();
    target->EndRender();
    EXPECT_TRUE(Near(Read(target)[0], kBackground));
    target->Release();

    // Not built yet: cleared to transparent black.
    EXPECT_TRUE(Near(Frame(kBackground)[0], 0xFF000000));
    // A view of no area builds and draws nothing.
    EXPECT_TRUE(renderer_.Build(engine_, 0, 0, 0, kViewHeight, model_.GetCurrentScene(), model_.GetOldScene()));
    // Sprite 1 is visible in the model, so the empty draw order comes from the view's width of 0
    // and not from an empty scene.
    EXPECT_TRUE(renderer_.GetCurrentList().DrawOrder().empty());
}

TEST_F(SceneRendererTest, TheListenerDrawsTheFrameAndDetachesWithTheEngine)
{
    // The fixture is the owner: the listener gets the renderer from it and asks it to rebuild the
    // frame. The reference from new stays with the test until the last line.
    auto* listener = new CDXPlugin(this);
    ASSERT_TRUE(listener->Register(engine_));
    EXPECT_FALSE(listener->Register(engine_)) << "listed already";
    EXPECT_EQ(listener->GetGraphEngine(), engine_);
    Solid(1, 2, 2, 4, 4, 0xFFFF0000, false);
    ASSERT_TRUE(Build());
    const auto pixels = ListenerFrame();
    EXPECT_TRUE(Near(At(pixels, 3, 3), 0xFFFF0000));
    EXPECT_TRUE(Near(At(pixels, 0, 0), 0xFF000000));

    // Detaching reaches through the listener to the renderer, which gives up its transition and
    // its sprites. The listener can still be examined because the test holds its own reference.
    engine_->DetachListeners();
    EXPECT_EQ(listener->GetGraphEngine(), nullptr);
    EXPECT_EQ(renderer_.GetTransition(), nullptr);
    EXPECT_TRUE(renderer_.GetCurrentList().Sprites().empty());
    EXPECT_FALSE(engine_->RemoveListener(listener)) << "it removed itself";
    listener->Release();
}

TEST_F(SceneRendererTest, AfterALostDeviceTheNextBuildRefillsTheSprites)
{
    Solid(1, 2, 2, 4, 4, 0xFFFF0000, false);
    ASSERT_TRUE(Build());
    EXPECT_TRUE(Near(At(Frame(), 3, 3), 0xFFFF0000));
    gfx::SimulateDeviceLoss(1);
    // The simulated loss makes Present fail. The device must then be reset, and the test override
    // removed, before the resources are released and restored.
    EXPECT_FALSE(engine_->Present());
    ASSERT_TRUE(engine_->WaitDeviceReset());
    gfx::ResetTestOverrides();
    ASSERT_TRUE(engine_->ReleaseResources());
    ASSERT_TRUE(engine_->RestoreResources());
    // The restored vertex buffer is empty: the frame is cleared and nothing else drawn.
    EXPECT_TRUE(Near(At(Frame(), 3, 3), 0xFF000000));
    // Restoring brings back the buffer but not the vertices in it. Only a build writes them,
    // although the model has not changed at all.
    ASSERT_TRUE(Build());
    EXPECT_TRUE(Near(At(Frame(), 3, 3), 0xFFFF0000));
}

// A window resized makes the device again; a script stopped by an error
// builds no more frames, yet each paint must still show the last one: the
// listener builds it again, once, before the engine draws.
TEST_F(SceneRendererTest, AfterTheDeviceIsMadeAgainTheListenerBuildsTheFrameOnceBeforeItIsDrawn)
{
    auto* listener = new CDXPlugin(this);
    ASSERT_TRUE(listener->Register(engine_));
    Solid(1, 2, 2, 4, 4, 0xFFFF0000, false);
    ASSERT_TRUE(Build());
    // One paint as the engine runs it: listeners build, then draw. Sprite 1 covers (3, 3), so a
    // missing frame would show black there.
    auto paint = [this] { return At(ListenerFrame(), 3, 3); };
    EXPECT_TRUE(Near(paint(), 0xFFFF0000));
    EXPECT_EQ(rebuilds_, 0) << "the script's frame is drawn as it was built";

    // Releasing and restoring stands for a device made again. The test calls no Build afterwards,
    // so any red pixel must come from the listener's own rebuild.
    ASSERT_TRUE(engine_->ReleaseResources());
    ASSERT_TRUE(engine_->RestoreResources());
    EXPECT_TRUE(Near(paint(), 0xFFFF0000));
    EXPECT_TRUE(Near(paint(), 0xFFFF0000));
    // Two paints follow the restore but only the first may rebuild. A count of 2 would mean the
    // listener does not remember that its frame is current again.
    EXPECT_EQ(rebuilds_, 1);
    engine_->DetachListeners();
    listener->Release();
}

} // namespace
