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
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/component/script_library.h"
#include "examples/common/example_main_system.h"
#include "examples/common/example_options.h"
#include "examples/common/frame_run.h"
#include "examples/common/scene_host.h"
#include "render/sact_engine.h"

// The shared steps of the examples, by their own names.
using namespace examples;

namespace {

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

class Viewer : FrameRun {
public:
    using FrameRun::FrameRun;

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
        constexpr float kArmLook = 42.0f * kInch;
        OrbitCamera(plugin_, {0, kArmLook, 0}, 0, kOrbitDistance, kOrbitHeight - kArmLook);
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
    Frame OrbitFrame(int yaw)
    {
        OrbitCamera(plugin_, {0, kLookHeight, 0}, yaw, kOrbitDistance, kOrbitHeight - kLookHeight);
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
    const auto start = StartExample(argc, argv, "model3d-view-frames", "model3d_view_example");
    if (!start)
        return 2;
    // The shader manager reads "Data\Shader.slk" from the current folder, as a
    // game started in its own folder has it.
    std::error_code moved;
    std::filesystem::current_path(start->game.native, moved);

    ExampleMainSystem system(start->game.engine, "model3d-view", "view.jab", kWidth, kHeight);
    SceneSupplier supplier(system);
    SceneHost host(system, supplier, "model3d-view", kWidth, kHeight, start->options.window);
    if (!CopyGameData("model3d-view", MODEL3D_VIEW_DATA, start->game.native, {"Shader.slk", "3DData.red"}) ||
        !SceneHost::StartEngines("model3d-view"))
        return 1;
    const FrameRun::Setup setup{"model3d-view", kWidth, kHeight, kCapture, MODEL3D_VIEW_GOLDEN, start->options};
    return Viewer(*GetChipmunkSpriteEngineComponent(), system, setup).Run();
}
