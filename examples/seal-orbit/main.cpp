// seal-orbit: a 3D scene made through the SealEngine library and drawn by the
// sprite engine in place of a layer sprite between two CG sprites. The scene
// view draws nothing yet, so the layer shows what lies below it; what moves is
// a set of marker sprites standing where the scene model puts the corners of
// a cube on the screen, as the scene's camera orbits the cube.
//
//   seal_orbit_example [--out DIR] [--window] [--check]
//
// Headless (the default) it writes each frame as a PNG file into DIR; with
// --window it shows the frames in a window instead. --check compares the
// frames with the golden pictures beside this source and checks where the
// markers and the layer's place are, which does not depend on the goldens;
// with TOBIN_WRITE_GOLDEN=1 it writes the golden pictures anew instead.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_counted.h"
#include "base/component/ref_ptr.h"
#include "base/component/script_library.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "base/math/vector_math.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"
#include "examples/common/example_main_system.h"
#include "examples/common/example_options.h"
#include "examples/common/frame_run.h"
#include "examples/common/pictures.h"
#include "examples/common/scene_host.h"
#include "render/sact_engine.h"

// The shared steps of the examples, by their own names.
using namespace examples;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Sprite numbers: the CG below the layer, the layer, the CG above it, the
// markers and the hidden sprite the frames are captured into.
constexpr int kSky = 10;
constexpr int kLayer = 20;
constexpr int kBand = 30;
constexpr int kMarkers = 40; // one for each corner, 40 to 47
constexpr int kCapture = 1000;
constexpr int kBandTop = 200;
// The cube about the origin, and the camera's orbit: at this distance and
// height it looks down at the origin from every angle.
constexpr float kHalfSide = 6.0f;
constexpr float kOrbitDistance = 44.0f;
constexpr float kOrbitHeight = 24.0f;
constexpr int kMarkerSize = 7;

// How often the sprite engine built and drew the scene.
struct Calls {
    int builds = 0;
    int draws = 0;
};

// A scene as the sprite engine sees it here: the 3D engine's plug-in behind
// a counter of the sprite engine's calls.
class CountedPlugin final : public CRefCounted<IDrawD3DPlugin> {
public:
    CountedPlugin(IDrawD3DPlugin* plugin, Calls& calls) : plugin_(RefPtr<IDrawD3DPlugin>::Share(plugin)), calls_(calls)
    {}
    bool Build() override { return ++calls_.builds, plugin_->Build(); }
    bool Draw() override { return ++calls_.draws, plugin_->Draw(); }

private:
    ~CountedPlugin() override = default;

    RefPtr<IDrawD3DPlugin> plugin_;
    Calls& calls_;
};

// The sprite engine's binder as the 3D engine is handed it: each scene is
// bound behind its counter. A scene unbound everywhere is forgotten here, so
// only the sprite engine could still call it, and the counts would show it.
class CountingBinder final : public IDrawD3DPluginManager {
public:
    int AddRef() override { return ++refs_; }
    int Release() override { return --refs_; } // lives on main's stack

    bool Bind(int spriteNumber, IDrawD3DPlugin* plugin) override
    {
        RefPtr<CountedPlugin>& counted = counted_[plugin];
        if (!counted)
            counted.Reset(new CountedPlugin(plugin, calls));
        auto binder = SpriteEngineBinder();
        return binder && binder->Bind(spriteNumber, counted.Get());
    }
    bool Unbind(int spriteNumber) override
    {
        auto binder = SpriteEngineBinder();
        return binder && binder->Unbind(spriteNumber);
    }
    bool UnbindEverywhere(IDrawD3DPlugin* plugin) override
    {
        auto binder = SpriteEngineBinder();
        const auto found = counted_.find(plugin);
        if (found == counted_.end())
            return binder && binder->UnbindEverywhere(plugin);
        const bool done = binder && binder->UnbindEverywhere(found->second.Get());
        counted_.erase(found);
        return done;
    }
    bool IsBound(int spriteNumber) override
    {
        auto binder = SpriteEngineBinder();
        return binder && binder->IsBound(spriteNumber);
    }

    Calls calls;

private:
    // Asked anew each time, so that nothing here outlives the sprite engine.
    static RefPtr<IDrawD3DPluginManager> SpriteEngineBinder()
    {
        return RefPtr<IDrawD3DPluginManager>::Adopt(
            static_cast<IDrawD3DPluginManager*>(ChipmunkQueryDrawD3DPluginManager(guids::DrawD3DPluginManager)));
    }

    int refs_ = 1;
    std::map<IDrawD3DPlugin*, RefPtr<CountedPlugin>> counted_;
};

constexpr int kBandAlpha = 192;
Rgba Sky(int, int y) { return {30, 40 + y * 150 / kHeight, 110}; }
Rgba Band(int x, int) { return (x / 16) % 2 ? Rgba{230, 190, 60, kBandAlpha} : Rgba{70, 50, 40, kBandAlpha}; }

// The CG archive the CG manager opens for the code name "orbit.jab".
bool WriteArchive(const std::string& folder)
{
    return WriteCGArchive("seal-orbit", (std::filesystem::path(folder) / "orbitCG.qvk").string(),
                          {{"sky.qnt", PaintQNT(kWidth, kHeight, false, Sky)},
                           {"band.qnt", PaintQNT(kWidth, kHeight - kBandTop, true, Band)}});
}

class Orbit : FrameRun {
public:
    Orbit(chipmunk::CSactEngine& engine, ExampleMainSystem& system, CountingBinder& binder, Setup setup)
        : FrameRun(engine, system, std::move(setup)),
          binder_(binder)
    {}

    int Run()
    {
        if (!engine_.SetDrawMode(1))
            return Fail("the Direct3D view cannot be made");
        CG(kSky, "sky", 0, 0, 0);
        CG(kBand, "band", 0, kBandTop, 20);
        const Frame base = Capture("base");

        // The scene, as a 3D layer part makes it: a plug-in bound to the
        // layer's sprite, drawn once its draw mode is on. The sprite's own
        // picture, all magenta, must never show: the scene draws in its place.
        plugin_ = int(Seal(0, {}));
        if (plugin_ < 0)
            return Fail("NewPlugin makes no scene");
        ChipmunkCreateFilledSprite(kLayer, kWidth, kHeight, 255, 0, 255, 255);
        Place(kLayer, 0, 0, 10);
        if (!Seal(4, {plugin_, kLayer}) || !Seal(226, {plugin_, 1}))
            return Fail("the scene cannot be bound or switched on");
        const Frame empty = Show("empty");
        Expect("the empty scene shows the sprites around it unchanged", empty == base);
        Expect("the sprite engine builds and draws the scene", binder_.calls.builds > 0 && binder_.calls.draws > 0);

        // The scene's viewport is the screen, so its pixels are the frame's.
        Expect("the viewport is set", Seal(222, {plugin_, 0, 0, kWidth, kHeight}) != 0);
        const sealengine::CSealModel& model = GetSealEngineComponent()->FindPlugin(plugin_)->Engine().Model();
        Frame last = empty;
        for (int yaw : {20, 140, 260})
            last = OrbitFrame(model, yaw);

        // The release lets go of the scene; the layer's sprite goes with it,
        // as a 3D layer part lets its sprite go.
        if (!Seal(1, {plugin_}))
            return Fail("ReleasePlugin refuses the scene");
        ChipmunkDeleteSprite(kLayer);
        const Calls before = binder_.calls;
        const Frame released = Show("released");
        Expect("the released scene is neither built nor drawn",
               binder_.calls.builds == before.builds && binder_.calls.draws == before.draws);
        Expect("the frame after the release is unchanged", released == last);
        Expect("the released scene is no more", Seal(3, {plugin_}) == 0);
        return failures_ == 0 ? 0 : 1;
    }

private:
    // The camera, set through the library, at one angle of its orbit looking
    // down at the origin; a marker stands where the scene model puts each
    // corner of the cube on the screen.
    Frame OrbitFrame(const sealengine::CSealModel& model, int yaw)
    {
        OrbitCamera(plugin_, {0, 0, 0}, yaw, kOrbitDistance, kOrbitHeight);

        struct Marker {
            int x, y;
            Colour colour;
        };
        std::vector<Marker> markers;
        for (int corner = 0; corner < 8; ++corner) {
            const math::Vector3 point{corner & 1 ? kHalfSide : -kHalfSide, corner & 2 ? kHalfSide : -kHalfSide,
                                      corner & 4 ? kHalfSide : -kHalfSide};
            // Each corner its own colour: channels bright on its positive sides.
            const Colour colour{corner & 1 ? 255 : 60, corner & 2 ? 255 : 60, corner & 4 ? 255 : 60};
            const int number = kMarkers + corner;
            int x = 0, y = 0;
            const bool seen = model.WorldToScreen(point, x, y);
            Expect("corner " + std::to_string(corner) + " is on the screen at " + std::to_string(yaw), seen);
            ChipmunkCreateFilledSprite(number, kMarkerSize, kMarkerSize, colour.r, colour.g, colour.b, 255);
            Place(number, x - kMarkerSize / 2, y - kMarkerSize / 2, 40 + corner);
            if (chipmunk::CSprite* sprite = engine_.GetModel().GetSprite(number))
                sprite->show = seen ? 1 : 0;
            if (seen)
                markers.push_back({x, y, colour});
        }
        // The camera looks at the cube's centre: it is the screen's centre.
        int cx = -1, cy = -1;
        Expect("the cube's centre is the screen's centre at " + std::to_string(yaw),
               model.WorldToScreen({0, 0, 0}, cx, cy) && std::abs(cx - kWidth / 2) <= 1 &&
                   std::abs(cy - kHeight / 2) <= 1);

        const std::string name = Name("orbit-%03d", yaw);
        const Frame frame = Show(name);
        if (!frame.pixels.empty())
            for (const Marker& m : markers)
                Expect(name + ": a marker at " + std::to_string(m.x) + ", " + std::to_string(m.y),
                       frame.At(m.x, m.y) == m.colour);
        return frame;
    }

    CountingBinder& binder_;
    int plugin_ = -1;
};

} // namespace

int main(int argc, char** argv)
{
    const auto start = StartExample(argc, argv, "seal-orbit-frames", "seal_orbit_example");
    if (!start)
        return 2;
    ExampleMainSystem system(start->game.engine, "seal-orbit", "orbit.jab", kWidth, kHeight);
    CountingBinder binder;
    SceneSupplier supplier(system, &binder);
    SceneHost host(system, supplier, "seal-orbit", kWidth, kHeight, start->options.window);
    if (!WriteArchive(start->game.native) || !SceneHost::StartEngines("seal-orbit"))
        return 1;
    const FrameRun::Setup setup{"seal-orbit", kWidth, kHeight, kCapture, SEAL_ORBIT_GOLDEN, start->options};
    return Orbit(*GetChipmunkSpriteEngineComponent(), system, binder, setup).Run();
}
