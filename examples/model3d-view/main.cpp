// model3d-view: a model drawn by the 3D engine's scene view, as a 3D layer
// sprite shows it. The scene (tools/polc: a textured stone block and floor,
// a glass pane seen through) is lit and fogged and seen by a camera orbiting
// it; then a skinned arm (tools/polc, with bones) plays its motion
// (tools/motc) frame by frame.
//
//   model3d_view_example [--out DIR] [--window] [--check]
//
// The game folder DIR/game gets "Data\Shader.slk" and "Data\3DData.red",
// written at build time. Headless (the default) each frame is written as a
// PNG file into DIR; with --window the frames are shown in a window instead.
// --check compares the frames with the golden pictures beside this source and
// checks what does not depend on them (the background at the corners, the
// model at the centre, frames that change as the camera turns and the arm
// swings); with TOBIN_WRITE_GOLDEN=1 it writes the golden pictures anew.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <system_error>
#include <string>
#include <vector>

#include "base/common/string_wrapper.h"
#include "base/component/ref_ptr.h"
#include "base/component/script_library.h"
#include "base/filesystem/base_folder.h"
#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/math/vector_math.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/thread/timer.h"
#include "data/qvk_factory.h"
#include "examples/common/example_main_system.h"
#include "examples/common/example_options.h"
#include "examples/common/frame_run.h"
#include "examples/common/scene_host.h"
#include "engine3d/core/app.h"
#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"
#include "platform/clock/clock.h"
#include "platform/fs/native_path.h"
#include "platform/window/window.h"
#include "render/cg_manager.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/graphics/graph_engine.h"
#include "render/picture/decode_cg.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "tools/cgconv/picture_writers.h"

namespace {

using examples::kInch;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Sprite numbers: the 3D layer and the hidden sprite the frames are captured into.
constexpr int kLayer = 20;
constexpr int kCapture = 1000;
// The camera's orbit about the point it looks at: from this distance and
// height the scene's block and pane fill the middle of the screen. Model
// files hold inches and the scene metres (kInch).
constexpr float kOrbitDistance = 110.0f * kInch;
constexpr float kOrbitHeight = 50.0f * kInch;
constexpr float kLookHeight = 15.0f * kInch;
// The projection of the viewport's size: near and far planes in metres and
// the horizontal field of view in degrees. The scene's own default (800 x
// 600, 10 to 70) would clip everything closer than ten metres.
constexpr float kNear = 0.1f;
constexpr float kFar = 100.0f;
constexpr float kFieldOfView = 60.0f;
// The scene's draw mode, which is its shader level: 3 where the device has it.
constexpr int kDrawMode = 3;

using MainSystem = examples::ExampleMainSystem;
using examples::Colour;
using examples::Frame;
using examples::kMotionKind;
using examples::kPolyKind;
using examples::Name;
using examples::Seal;
using examples::Text;

class Viewer : examples::FrameRun {
public:
    Viewer(chipmunk::CSactEngine& engine, MainSystem& system, std::string out, std::string golden, bool window,
           bool check)
        : FrameRun(engine, system,
                   {"model3d-view", kWidth, kHeight, kCapture, std::move(out), std::move(golden), window, check})
    {}

    int Run()
    {
        if (!engine_.SetDrawMode(1))
            return Fail("the Direct3D view cannot be made");

        // The scene, as a 3D layer part makes it: a plug-in bound to the
        // layer's sprite. The sprite's own picture, all magenta, must never
        // show: the scene draws in its place.
        plugin_ = int(Seal(0, {}));
        if (plugin_ < 0)
            return Fail("NewPlugin makes no scene");
        ChipmunkCreateFilledSprite(kLayer, kWidth, kHeight, 255, 0, 255, 255);
        Place(kLayer, 0, 0, 10);
        if (!Seal(4, {plugin_, kLayer}) || !Seal(226, {plugin_, kDrawMode}) ||
            !Seal(222, {plugin_, 0, 0, kWidth, kHeight}) ||
            !Seal(223, {plugin_, FloatWord(float(kWidth)), FloatWord(float(kHeight)), FloatWord(kNear),
                        FloatWord(kFar), FloatWord(kFieldOfView)}))
            return Fail("the scene cannot be bound, switched on, given its viewport or its projection");
        // Fog thickening over the metres to the far side of the scene: its
        // extinction and its hazy blue in-scattering are light parameters.
        Expect("the scene takes its fog",
               Seal(204, {plugin_, 1}) && Seal(233, {plugin_, 1}) && Seal(304, {plugin_, 20, FloatWord(300.0f)}) &&
                   Seal(304, {plugin_, 27, FloatWord(0.55f)}) && Seal(304, {plugin_, 28, FloatWord(0.62f)}) &&
                   Seal(304, {plugin_, 29, FloatWord(0.75f)}));

        const int scene = NewObject(plugin_, kPolyKind, "Model\\Scene");
        if (scene < 0)
            return Fail("the scene's model does not load");
        std::vector<Frame> orbit;
        for (int yaw : {30, 150, 270})
            orbit.push_back(OrbitFrame(yaw));
        for (std::size_t i = 1; i < orbit.size(); ++i)
            Expect("the frame changes as the camera turns (" + std::to_string(i) + ")", orbit[i] != orbit[i - 1]);

        // The skinned arm alone, its motion set frame by frame.
        Expect("the scene's model hides", Seal(46, {plugin_, scene, 0}) != 0);
        const int arm = NewObject(plugin_, kMotionKind, "Model\\Arm");
        if (arm < 0)
            return Fail("the arm's model does not load");
        Text motion("Swing");
        if (!Seal(58, {plugin_, arm, motion.Word()}) || !WaitLoaded(plugin_))
            return Fail("the arm's motion does not load");
        Place3D(0, 42.0f * kInch);
        std::vector<Frame> moves;
        for (int frame : {0, 4, 8, 12}) {
            Expect("the motion goes to frame " + std::to_string(frame),
                   Seal(63, {plugin_, arm, FloatWord(float(frame))}));
            moves.push_back(Show(Name("motion-%02d", frame)));
            CheckFrame(moves.back(), Name("motion-%02d", frame));
        }
        Expect("the arm swings between frames 0 and 4", moves[0] != moves[1]);
        Expect("the arm swings back between frames 4 and 12", moves[1] != moves[3]);

        if (!Seal(1, {plugin_}))
            return Fail("ReleasePlugin refuses the scene");
        ChipmunkDeleteSprite(kLayer);
        return failures_ == 0 ? 0 : 1;
    }

private:
    // The camera, set through the library, at an angle of its orbit looking
    // down at the point above the origin.
    void Place3D(int yaw, float look)
    {
        const double turn = yaw * M_PI / 180.0;
        const float pitch = -float(std::atan2(kOrbitHeight - look, kOrbitDistance) * 180.0 / M_PI);
        const float x = float(kOrbitDistance * std::sin(turn));
        const float z = float(-kOrbitDistance * std::cos(turn));
        Expect("the camera takes its place at " + std::to_string(yaw) + " degrees",
               Seal(167, {plugin_, FloatWord(x), FloatWord(kOrbitHeight), FloatWord(z)}) &&
                   Seal(168, {plugin_, FloatWord(float(yaw))}) && Seal(169, {plugin_, FloatWord(pitch)}));
    }
    Frame OrbitFrame(int yaw)
    {
        Place3D(yaw, kLookHeight);
        const std::string name = Name("orbit-%03d", yaw);
        const Frame frame = Show(name);
        CheckFrame(frame, name);
        return frame;
    }
    // What holds without the goldens: the top corners, above the horizon,
    // are the background, one colour; the model covers the screen's centre;
    // the layer sprite's own magenta shows nowhere.
    void CheckFrame(const Frame& frame, const std::string& name)
    {
        if (frame.pixels.empty())
            return;
        const Colour corner = frame.At(0, 0);
        Expect(name + ": the top corners are one background colour", frame.At(kWidth - 1, 0) == corner);
        Expect(name + ": the model covers the screen's centre", frame.At(kWidth / 2, kHeight / 2) != corner);
        int magenta = 0;
        for (const Colour& c : frame.pixels)
            magenta += c == Colour{255, 0, 255};
        Expect(name + ": the layer sprite's picture never shows", magenta == 0);
    }

    int plugin_ = -1;
};

} // namespace

int main(int argc, char** argv)
{
    const auto options = examples::ParseExampleOptions(argc, argv, "model3d-view-frames", "model3d_view_example");
    if (!options)
        return 2;
    const std::string out = std::filesystem::absolute(options->out).string();
    const bool window = options->window;
    const bool check = options->check;
    const examples::GameFolder prepared = examples::PrepareGameFolder(out);
    const std::string& game = prepared.native;
    // The shader manager reads "Data\Shader.slk" from the current folder, as a
    // game started in its own folder has it.
    std::error_code moved;
    std::filesystem::current_path(game, moved);
    const std::string& folder = prepared.engine;

    MainSystem system(folder, "model3d-view", "view.jab", kWidth, kHeight);
    examples::SceneSupplier supplier(system);
    examples::SceneHost host(system, supplier, "model3d-view", kWidth, kHeight, window);
    if (!examples::CopyGameData("model3d-view", MODEL3D_VIEW_DATA, game, {"Shader.slk", "3DData.red"}))
        return 1;
    if (!examples::SceneHost::StartEngines()) {
        std::fprintf(stderr, "model3d-view: the engines do not start\n");
        return 1;
    }
    return Viewer(*GetChipmunkSpriteEngineComponent(), system, out, MODEL3D_VIEW_GOLDEN, window, check).Run();
}
