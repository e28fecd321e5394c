// scene: the sprite engine driven from C++ as the parts engine drives it, by
// sprite number: CG sprites from a CG archive written by the project's own
// writers, a CG rectangle, filled, text and dash sprites, blend modes set in
// the sprite records, a screen transition between two scenes and a draw
// plug-in drawing in a sprite's place.
//
//   scene_example [--out DIR] [--window] [--check]
//
// Headless (the default) it writes each frame as a PNG file into DIR; with
// --window it shows the frames in a window instead. --check compares chosen
// pixels of the frames with what the scene must show and fails on a difference.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/common/string_wrapper.h"
#include "base/component/ref_counted.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "data/qvk_factory.h"
#include "examples/common/example_main_system.h"
#include "examples/common/example_options.h"
#include "examples/common/pictures.h"
#include "examples/common/sprite_screen.h"
#include "render/cg_manager.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/graphics/graph_engine.h"
#include "render/picture/decode_cg.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "render/transitions/transition_type.h"

// The shared steps of the examples, by their own names.
using namespace examples;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kCaptureSprite = 1000;

// A draw plug-in in a sprite's place: a quad whose corners have colours of
// their own, drawn with the graphics engine's fixed-function stage.
class GradientPlugin final : public CRefCounted<IDrawD3DPlugin> {
public:
    GradientPlugin(IGraphEngine* engine, float x, float y, float w, float h)
        : engine_(engine),
          x_(x),
          y_(y),
          w_(w),
          h_(h)
    {}
    bool Build() override
    {
        if (quad_.Count() == 0 && !quad_.Create(engine_, 4, true))
            return false;
        ++builds;
        return quad_.Write({{x_, y_, 0.5f, 1.0f, kCorners[0], 0, 0},
                            {x_ + w_, y_, 0.5f, 1.0f, kCorners[1], 0, 0},
                            {x_, y_ + h_, 0.5f, 1.0f, kCorners[2], 0, 0},
                            {x_ + w_, y_ + h_, 0.5f, 1.0f, kCorners[3], 0, 0}});
    }
    bool Draw() override
    {
        engine_->SetFixedFunctionSprite(false, false, false);
        bool ok = engine_->SetColorOperation(0, 2); // the vertex colour
        ok = engine_->SetAlphaOperation(0, 2) && ok;
        ok = engine_->SetColorOperation(1, 0) && ok;
        ok = engine_->SetBlendMode(1) && ok;
        ok = engine_->SetZEnable(false) && ok;
        ok = engine_->SetCullMode(0) && ok;
        return ok && quad_.DrawStrip();
    }

    static constexpr std::uint32_t kCorners[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    int builds = 0;

private:
    ~GradientPlugin() override = default;

    IGraphEngine* engine_;
    float x_, y_, w_, h_;
    viewtrans::CVertexBuffer quad_;
};

Rgba Background(int, int y) { return {40, 40 + y * 160 / kHeight, 120, 255}; }
Rgba Ball(int x, int y)
{
    const double d = std::hypot(x - 23.5, y - 23.5);
    const int a = d < 20 ? 255 : d < 24 ? int((24 - d) * 64) : 0;
    return {255, 160 - y * 2, 40, a};
}
Rgba Tiles(int x, int y) { return ((x / 8 + y / 8) % 2) ? Rgba{240, 240, 240, 255} : Rgba{200, 40, 40, 255}; }

// The CG archive the CG manager opens for the code name "scene.jab".
bool WriteArchive(const std::string& folder)
{
    return WriteCGArchive("scene", (std::filesystem::path(folder) / "sceneCG.qvk").string(),
                          {{"bg.qnt", PaintQNT(kWidth, kHeight, false, Background)},
                           {"ball.qnt", PaintQNT(48, 48, true, Ball)},
                           {"tiles.qnt", PaintQNT(64, 32, false, Tiles)}});
}

class Scene : SpriteScreen {
public:
    Scene(chipmunk::CSactEngine& engine, ExampleMainSystem& system, const ExampleOptions& options)
        : SpriteScreen(engine),
          system_(system),
          out_(options.out),
          window_(options.window),
          check_(options.check)
    {}

    int Run()
    {
        if (!engine_.SetDrawMode(1))
            return Fail("the Direct3D view cannot be made");
        FirstScene();
        Frame("scene1");
        Expect("background", 2, 2, Background(2, 2));
        Expect("ball", 64, 64, Ball(24, 24));
        Expect("tile", 108, 44, Tiles(40, 4));
        Expect("translucent box", 30, 160, Mix(Background(30, 160), {0, 128, 255, 255}, 128));

        // The transition: the current scene is kept as the old one, then changed.
        if (!Call(17) || !engine_.StartTransition(1))
            return Fail("the transition does not start");
        SecondScene();
        for (float progress : {0.0f, 0.5f, 1.0f}) {
            if (!engine_.Update(progress))
                return Fail("a transition frame does not build");
            Frame("fade" + std::to_string(int(progress * 100)));
            const Rgba before = Mix(Background(30, 160), {0, 128, 255, 255}, 128);
            Expect("the fade over the translucent box", 30, 160,
                   Mix(before, {255, 255, 255, 255}, int(std::lround(progress * 255))));
        }
        engine_.EndTransition();
        if (!engine_.UpdateWithSkip())
            return Fail("the second scene does not build");
        Frame("scene2");
        Expect("white box", 30, 160, {255, 255, 255, 255});

        // A draw plug-in bound to a sprite draws in its place in the draw order.
        auto binder = RefPtr<IDrawD3DPluginManager>::Adopt(
            static_cast<IDrawD3DPluginManager*>(ChipmunkQueryDrawD3DPluginManager(guids::DrawD3DPluginManager)));
        if (!binder)
            return Fail("the sprite engine has no plug-in binder");
        auto plugin =
            RefPtr<GradientPlugin>::Adopt(new GradientPlugin(system_.engine.Get(), 200.0f, 20.0f, 80.0f, 60.0f));
        ChipmunkCreateFilledSprite(40, 1, 1, 0, 0, 0, 255);
        Place(40, 0, 0, 40);
        const bool bound = binder->Bind(40, plugin.Get());
        binder.Reset();
        if (!bound)
            return Fail("the plug-in cannot be bound");
        if (!engine_.UpdateWithSkip())
            return Fail("the plug-in's frame does not build");
        Frame("plugin");
        // Its centre lies between the green and the blue corner.
        Expect("plug-in quad", 240, 50, {0, 128, 128, 255}, 8);
        Expect("plug-in corner", 201, 21, {255, 0, 0, 255}, 16);
        if (check_ && plugin->builds == 0)
            Fail("the plug-in was never built"), ++failures_;
        return failures_ == 0 ? 0 : 1;
    }

private:
    static Rgba Mix(Rgba under, Rgba over, int alpha)
    {
        auto mix = [&](int u, int o) { return (u * (255 - alpha) + o * alpha) / 255; };
        return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b), 255};
    }
    bool Call(int number)
    {
        std::intptr_t args[8] = {};
        std::intptr_t result = 0;
        return kChipmunkSpriteEngineLibrary.Call(number, args, &result) && result;
    }
    int Fail(const char* what)
    {
        std::fprintf(stderr, "scene: %s\n", what);
        return 1;
    }

    // One sprite per character, laid out by the measured widths.
    int Text(int first, const char* text, int x, int y)
    {
        int number = first;
        for (const char* c = text; *c; ++c, ++number) {
            common::CStringWrapper character(std::string(1, *c).c_str());
            int width = 0;
            ChipmunkGetTextSize(&character, &width);
            ChipmunkSetSpriteText(&character, number);
            Place(number, x, y, 30);
            x += width;
        }
        return x;
    }

    void FirstScene()
    {
        CG(1, "bg", 0, 0, 0);
        CG(2, "ball", 40, 40, 10);
        CG(3, "ball", 70, 50, 11);
        engine_.GetModel().GetSprite(3)->drawType = 1; // additive
        CG(4, "ball", 50, 70, 12);
        engine_.GetModel().GetSprite(4)->alpha = 128;
        common::CStringWrapper tiles("tiles");
        ChipmunkSetSpriteCGRect(&tiles, 5, 32, 0, 32, 32);
        Place(5, 100, 40, 10);
        ChipmunkCreateFilledSprite(6, 120, 40, 0, 128, 255, 128);
        Place(6, 20, 150, 20);
        engine_.SetFontSize(32);
        engine_.SetTextSpriteColor(255, 230, 0);
        engine_.SetEdgeWidth(2.0f);
        engine_.SetTextSpriteEdgeColor(0, 0, 0);
        const int end = Text(10, "Tobin", 160, 100);
        ChipmunkSetSpriteDash(end - 160, 32, 30);
        Place(30, 160, 130, 30);
    }
    void SecondScene()
    {
        Place(2, 200, 150, 10);
        Place(3, 230, 160, 11);
        ChipmunkCreateFilledSprite(6, 120, 40, 255, 255, 255, 255);
        for (int n = 10; n < 15; ++n)
            ChipmunkDeleteSprite(n);
        engine_.SetTextSpriteColor(120, 255, 255);
        Text(10, "Scene", 40, 100);
    }

    // The frame as the parts engine's capture reads it, written or shown.
    void Frame(const std::string& name)
    {
        ISurface* picture = CaptureInto(kCaptureSprite, kWidth, kHeight);
        if (!picture) {
            Fail(("frame " + name + " cannot be captured").c_str());
            ++failures_;
            return;
        }
        if (window_) {
            Show();
            return;
        }
        const std::string path = (std::filesystem::path(out_) / (name + ".png")).string();
        WritePng(*picture, path);
        std::printf("%s\n", path.c_str());
    }
    void Expect(const char* what, int x, int y, Rgba want, int tolerance = 3)
    {
        if (!check_)
            return;
        const unsigned char* p = engine_.GetModel().GetSprite(kCaptureSprite)->GetSurface()->GetPixelAddress(x, y);
        const Rgba got{p[2], p[1], p[0], 255};
        auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
        if (near(got.r, want.r) && near(got.g, want.g) && near(got.b, want.b))
            return;
        std::fprintf(stderr, "scene: %s at (%d, %d) is %d %d %d, not %d %d %d\n", what, x, y, got.r, got.g, got.b,
                     want.r, want.g, want.b);
        ++failures_;
    }
    // Presents the built frame in the window for a second.
    void Show() { ShowForASecond(*system_.engine.Get()); }

    ExampleMainSystem& system_;
    std::string out_;
    bool window_;
    bool check_;
    int failures_ = 0;
};

const ComponentDescriptor* const kComponents[] = {
    &kSurfaceFactoryComponent,    &kGraphComponent,     &kQVKFactoryComponent,          &kDecodeCGComponent,
    &kDrawPluginManagerComponent, &kCGManagerComponent, &kChipmunkSpriteEngineComponent};

} // namespace

int main(int argc, char** argv)
{
    const auto start = StartExample(argc, argv, "scene-frames", "scene_example");
    if (!start)
        return 2;
    ExampleMainSystem system(start->game.engine, "scene", "scene.jab", kWidth, kHeight);
    ExampleHost host(system, kComponents, ComponentContext{}, "scene", kWidth, kHeight, start->options.window);
    if (!WriteArchive(start->game.native) || !ExampleHost::StartEngines("scene"))
        return 1;
    return Scene(*GetChipmunkSpriteEngineComponent(), system, start->options).Run();
}
