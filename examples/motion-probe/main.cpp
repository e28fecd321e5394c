// motion-probe: a skinned walker (tools/polc, its tail made to swing by
// tools/bonec) plays, blends and swings two motions (tools/motc), all through
// the SealEngine library as a script calls it; its bones are drawn as marker
// sprites where WorldToScreen puts each bone's TransformByBone point. Then a
// top view of a floor with a wall (a "collision" mesh): the smoothed path the
// library finds round the wall, and a walker moved along it by the library's
// wall-aware moves until a wall stops it.
//
//   motion_probe_example [--out DIR] [--window] [--check]
//
// The game folder DIR/game gets "Data\3DData.red", written at build time.
// The scene is never drawn: only its model runs, on a clock that the example
// steps by a fixed frame time. Headless (the default) each frame is written as
// a PNG file into DIR; with --window the frames are shown in a window
// instead. --check compares the frames with the golden pictures beside this
// source and checks what does not depend on them (the markers move as the
// motion plays, a blend differs from both motions, the tail swings while the
// hip stands still, the path keeps to the floor, the walker stops short of
// the wall); with TOBIN_WRITE_GOLDEN=1 it writes the golden pictures anew.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "base/component/script_library.h"
#include "base/interfaces/vm_array.h"
#include "base/math/vector_math.h"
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
// Sprite numbers: the background, the floor picture of the top view, the
// markers (from kMarkers up) and the hidden sprite the frames are captured into.
constexpr int kBackground = 5;
constexpr int kFloorPicture = 10;
constexpr int kMarkers = 100;
constexpr int kCapture = 1000;
// The clock moves by one frame of a 30 Hz game between model updates.
constexpr unsigned kFrameMs = 33;
constexpr int kSettleFrames = 90;
// The motions' frame count (motc walk and crouch 16).
constexpr int kMotionFrames = 16;

// A script's float array, which the path rows fill.
class FloatArray final : public IVMArray {
public:
    std::intptr_t Word() { return reinterpret_cast<std::intptr_t>(static_cast<IVMArray*>(this)); }
    int GetType() override { return 11; }
    const char* GetStructName() override { return ""; }
    int GetNumof() override { return int(values.size()); }
    int GetRank() override { return 1; }
    int* GetIntPointer(int) override { return nullptr; }
    float* GetFloatPointer(int index) override { return InRange(index) ? &values[std::size_t(index)] : nullptr; }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int, int) override { return false; }
    bool SetFloat(int index, float value) override
    {
        float* element = GetFloatPointer(index);
        return element && (*element = value, true);
    }
    bool SetString(int, const char*) override { return false; }
    bool Alloc(const int* dims, int count) override
    {
        if (count != 1 || dims[0] < 0)
            return false;
        values.assign(std::size_t(dims[0]), 0.0f);
        return true;
    }
    bool Realloc(const int* dims, int count) override { return Alloc(dims, count); }
    bool Free() override
    {
        values.clear();
        return true;
    }

    std::vector<float> values;

private:
    bool InRange(int index) const { return index >= 0 && std::size_t(index) < values.size(); }
};

std::intptr_t Ref(float& value) { return reinterpret_cast<std::intptr_t>(&value); }
std::intptr_t Ref(std::int32_t& value) { return reinterpret_cast<std::intptr_t>(&value); }

float Distance(const math::Vector3& a, const math::Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The walker's bones in the order of its model (Walker.txt): each bone's
// marker colour and, for a bone that ends a chain, the point (in the bone's
// own frame) where its limb ends, marked as well.
struct BoneLook {
    Colour colour;
    bool tip = false;
    math::Vector3 end{};
};
const BoneLook kBones[] = {
    {{255, 255, 255}},                           // hip
    {{240, 80, 80}},                             // left thigh
    {{240, 80, 80}, true, {0, -18 * kInch, 0}},  // left shin, to the foot
    {{80, 140, 255}},                            // right thigh
    {{80, 140, 255}, true, {0, -18 * kInch, 0}}, // right shin, to the foot
    {{90, 230, 110}},                            // tail
    {{90, 230, 110}},                            //
    {{90, 230, 110}, true, {0, 0, -8 * kInch}},  // its last bone, to the tip
};
constexpr int kBoneCount = int(std::size(kBones));
constexpr int kTail = 5; // the tail's first bone

// Marker sizes: a bone, a dot between two bones or along a path.
constexpr int kBoneMarker = 7;
constexpr int kDot = 3;

// The top view: floor x to the right, z downwards, about the room's centre.
constexpr float kTopScale = 26.0f; // pixels a metre
constexpr float kTopCentreX = kWidth / 2.0f;
constexpr float kTopCentreY = kHeight / 2.0f;
// The floor (Floor.txt) is 10 units up; the room's walls at x = +-160 units.
constexpr float kFloorY = 10 * kInch;
constexpr float kEastWall = 160 * kInch;
constexpr float kWalkerRadius = 0.3f;
constexpr float kWalkerStep = 0.12f;

class Probe : FrameRun {
public:
    using FrameRun::FrameRun;

    int Run()
    {
        if (!engine_.SetDrawMode(1))
            return Fail("the Direct3D view cannot be made");
        system_.steppedClock = 1;
        ChipmunkCreateFilledSprite(kBackground, kWidth, kHeight, 24, 28, 40, 255);
        Place(kBackground, 0, 0, 0);

        plugin_ = int(Seal(0, {}));
        if (plugin_ < 0)
            return Fail("NewPlugin makes no scene");
        // Loads finish within the call, so no frame passes while they run and
        // the swinging tail starts from the same state every run.
        if (!Seal(306, {plugin_, 0}) || !Seal(222, {plugin_, 0, 0, kWidth, kHeight}))
            return Fail("the scene takes neither its loading mode nor its viewport");
        // Near enough for a walker a few metres off, far enough for the room seen from above.
        if (!Seal(223,
                  {plugin_, FloatWord(float(kWidth)), FloatWord(float(kHeight)), FloatWord(0.1f), FloatWord(40.0f),
                   FloatWord(45.0f)}))
            return Fail("the scene takes no projection");
        walker_ = NewObject(plugin_, kMotionKind, "Model\\Walker");
        if (walker_ < 0)
            return Fail("the walker's model does not load");
        if (NewObject(plugin_, kPolyKind, "Model\\Floor") < 0)
            return Fail("the floor's model does not load");
        if (!LoadMotions())
            return 1;

        Play();
        Blend();
        Swing();
        TopView();

        if (!Seal(1, {plugin_}))
            return Fail("ReleasePlugin refuses the scene");
        return failures_ == 0 ? 0 : 1;
    }

private:
    bool LoadMotions()
    {
        Text walk("Walk"), crouch("Crouch");
        if (!Seal(58, {plugin_, walker_, walk.Word()}) || !Seal(66, {plugin_, walker_, crouch.Word()}))
            return Fail("the walker's motions do not load"), false;
        Expect("the walker has a bone for each track", Seal(103, {plugin_, walker_}) == kBoneCount);
        Text tail("tail1");
        Expect("the walk has the tail's track", Seal(106, {plugin_, walker_, tail.Word()}) == kTail);
        for (int bone = 0; bone < kBoneCount; ++bone) {
            std::int32_t parent = -2;
            Expect("bone " + std::to_string(bone) + " has its parent",
                   Seal(105, {plugin_, walker_, bone, Ref(parent)}));
            parents_.push_back(parent);
            Expect("only the tail's bones swing", (Seal(109, {plugin_, walker_, bone}) != 0) == (bone >= kTail));
        }
        // Both trackers over all the frames, looping.
        const float last = float(kMotionFrames - 1);
        for (int range : {64, 65, 69, 70})
            Seal(range, {plugin_, walker_, FloatWord(0), FloatWord(last)});
        return true;
    }

    // The walk plays, looping: the legs swing and the hip moves forward.
    void Play()
    {
        SideCamera();
        // The tail's bones start where the first frame's pose puts them and
        // settle under their weight before the walk starts.
        Step(kSettleFrames);
        Seal(62, {plugin_, walker_, 2});
        Seal(63, {plugin_, walker_, FloatWord(0)});
        std::vector<std::vector<Point>> poses;
        for (int shot = 0; shot < 4; ++shot) {
            Step(shot == 0 ? 1 : 4);
            poses.push_back(MarkBones());
            Show(Name("play-%d", shot), false);
        }
        for (std::size_t i = 1; i < poses.size(); ++i)
            Expect("the markers move as the walk plays (" + std::to_string(i) + ")", poses[i] != poses[i - 1]);
    }

    // Both motions stand still, mid-stride and crouched; the blend weight
    // goes from the walk alone to the crouch alone.
    void Blend()
    {
        Seal(62, {plugin_, walker_, 0});
        Seal(67, {plugin_, walker_, 0});
        Seal(63, {plugin_, walker_, FloatWord(4)});
        Seal(68, {plugin_, walker_, FloatWord(7.5f)});
        Expect("the blend switches on", Seal(72, {plugin_, walker_, 1}) && Seal(73, {plugin_, walker_}) != 0);
        std::vector<std::vector<math::Vector3>> blends;
        for (int percent : {0, 50, 100}) {
            Seal(71, {plugin_, walker_, FloatWord(float(percent) / 100.0f)});
            Step(1);
            blends.push_back(BonePoints());
            MarkBones();
            Show(Name("blend-%03d", percent), false);
        }
        const auto apart = [](const std::vector<math::Vector3>& a, const std::vector<math::Vector3>& b) {
            for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
                if (Distance(a[i], b[i]) > 0.01f)
                    return true;
            return false;
        };
        Expect("the walk and the crouch differ", apart(blends[0], blends[2]));
        Expect("the blend differs from the walk", apart(blends[1], blends[0]));
        Expect("the blend differs from the crouch", apart(blends[1], blends[2]));
        // The half blend lowers the hip, but less than the crouch does.
        Expect("the half blend's hip lies between the two motions'",
               blends[1][0].y < blends[0][0].y && blends[1][0].y > blends[2][0].y);
        Seal(72, {plugin_, walker_, 0});
    }

    // The walk plays a while and stops: the hip stands still and the tail,
    // which the motion does not drive, swings on.
    void Swing()
    {
        Seal(63, {plugin_, walker_, FloatWord(0)});
        Seal(62, {plugin_, walker_, 2});
        Step(20);
        Seal(62, {plugin_, walker_, 0});
        std::vector<std::vector<math::Vector3>> poses;
        std::vector<math::Vector3> turns;
        for (int shot = 0; shot < 4; ++shot) {
            Step(shot == 0 ? 1 : 3);
            poses.push_back(BonePoints());
            math::Vector3 turn;
            Expect("the tail's rotation reads",
                   Seal(111, {plugin_, walker_, kTail, Ref(turn.x), Ref(turn.y), Ref(turn.z)}) != 0);
            turns.push_back(turn);
            MarkBones();
            Show(Name("swing-%d", shot), false);
        }
        for (std::size_t i = 1; i < poses.size(); ++i) {
            const std::string shot = " (" + std::to_string(i) + ")";
            Expect("the hip stands still after the walk stops" + shot, Distance(poses[i][0], poses[0][0]) < 1e-4f);
            Expect("the tail swings on" + shot, Distance(poses[i].back(), poses[i - 1].back()) > 0.005f);
            Expect("the tail's first bone turns" + shot, Distance(turns[i], turns[i - 1]) > 0.1f);
        }
    }

    // A view from above: the floor as the library's floor heights give it,
    // the path it finds round the wall, and a walker following that path.
    void TopView()
    {
        ClearMarkers();
        // The path search keeps to what the camera sees: it looks down on the room.
        OrbitCamera(plugin_, {0, 0, 0}, 0, 4.0f, 14.0f);
        PaintFloor();

        const math::Vector3 start{-2.5f, kFloorY, -3.0f}, goal{2.5f, kFloorY, -3.0f};
        Expect("a path is found round the wall",
               Seal(293,
                    {plugin_, FloatWord(start.x), FloatWord(start.y), FloatWord(start.z), FloatWord(goal.x),
                     FloatWord(goal.y), FloatWord(goal.z)}) != 0);
        const std::vector<math::Vector3> raw = PathPoints(294), path = PathPoints(295);
        Expect("the smoothed path keeps fewer points than the raw one", path.size() >= 2 && path.size() <= raw.size());
        Expect("the smoothed path bends round the wall", path.size() > 2);
        Expect("the path keeps to the floor", OnFloor(path));
        for (const math::Vector3& p : raw)
            Mark(TopX(p), TopY(p), kDot, {110, 110, 140});
        MarkPath(path, {250, 210, 60});
        const Frame pathFrame = Show("top-path", false);

        // The walker follows the path, its moves resolved against the walls.
        std::vector<math::Vector3> trail{start};
        for (std::size_t i = 1; i < path.size(); ++i)
            WalkTowards(trail, path[i]);
        Expect("the walker reaches the goal", Distance(trail.back(), goal) < 0.05f);
        Expect("the walker's trail keeps to the floor", OnFloor(trail));
        MarkTrail(trail);
        const Frame walked = Show("top-walk", false);
        Expect("the walker's trail shows", walked != pathFrame);

        // On towards the room's east wall and through it, as far as it lets.
        const std::size_t before = trail.size();
        WalkTowards(trail, {kEastWall + 2.0f, kFloorY, goal.z});
        const math::Vector3 stop = trail.back();
        Expect("the walker moves towards the wall", trail.size() > before && stop.x > goal.x + 0.5f);
        Expect("the walker stops short of the wall",
               stop.x < kEastWall - kWalkerRadius + 0.01f && stop.x > kEastWall - kWalkerRadius - kWalkerStep);
        MarkTrail(trail);
        Show("top-stop", false);
    }

    // ---- The side view of the walker ----

    struct Point {
        int x, y;
        bool seen;
        bool operator==(const Point&) const = default;
    };

    // The camera at the walker's right, a little above, looking at the middle of its stride.
    void SideCamera() { OrbitCamera(plugin_, {0, 0.7f, 0.5f}, 90, 3.4f, 0.5f); }

    // The model runs frames on the stepped clock, as a script's frames call it.
    void Step(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            *system_.steppedClock += kFrameMs;
            GetMarmotModelEngineComponent()->UpdateAll();
        }
    }

    // Each bone's origin, then each limb's end, in the world.
    std::vector<math::Vector3> BonePoints()
    {
        std::vector<math::Vector3> points;
        for (int bone = 0; bone < kBoneCount; ++bone)
            points.push_back(TransformByBone(bone, {0, 0, 0}));
        for (int bone = 0; bone < kBoneCount; ++bone)
            if (kBones[bone].tip)
                points.push_back(TransformByBone(bone, kBones[bone].end));
        return points;
    }
    math::Vector3 TransformByBone(int bone, const math::Vector3& at)
    {
        math::Vector3 out;
        Expect("bone " + std::to_string(bone) + " transforms a point",
               Seal(107,
                    {plugin_, walker_, bone, FloatWord(at.x), FloatWord(at.y), FloatWord(at.z), Ref(out.x), Ref(out.y),
                     Ref(out.z)}) != 0);
        return out;
    }
    Point ToScreen(const math::Vector3& p)
    {
        std::int32_t x = 0, y = 0;
        const bool seen = Seal(296, {plugin_, FloatWord(p.x), FloatWord(p.y), FloatWord(p.z), Ref(x), Ref(y)}) != 0;
        return {x, y, seen};
    }

    // Markers at the bones, the limbs' ends and between each bone and its
    // parent; the screen points of the bones and ends, in BonePoints' order.
    std::vector<Point> MarkBones()
    {
        ClearMarkers();
        const std::vector<math::Vector3> world = BonePoints();
        std::vector<Point> screen;
        for (const math::Vector3& p : world)
            screen.push_back(ToScreen(p));
        // The ground under the walker: a row of dots from behind it to ahead.
        for (float z = -0.6f; z <= 1.8f; z += 0.1f)
            if (const Point g = ToScreen({0, 0, z}); g.seen)
                Mark(g.x, g.y, kDot, {90, 80, 60});
        std::size_t end = std::size_t(kBoneCount);
        for (int bone = 0; bone < kBoneCount; ++bone) {
            const Point& at = screen[std::size_t(bone)];
            const Colour colour = kBones[bone].colour;
            if (parents_[std::size_t(bone)] >= 0)
                Dots(screen[std::size_t(parents_[std::size_t(bone)])], at, colour);
            if (kBones[bone].tip) {
                Dots(at, screen[end], colour);
                Bone(screen[end++], colour);
            }
        }
        // The hip last: the thighs start where it is.
        for (int bone = kBoneCount - 1; bone >= 0; --bone)
            Bone(screen[std::size_t(bone)], kBones[bone].colour);
        for (const Point& p : screen)
            Expect("every bone is on the screen", p.seen);
        return screen;
    }
    void Bone(const Point& p, const Colour& colour)
    {
        if (p.seen)
            Mark(p.x, p.y, kBoneMarker, colour);
    }
    // Dots between two markers, dimmer than the markers.
    void Dots(const Point& a, const Point& b, const Colour& colour)
    {
        if (!a.seen || !b.seen)
            return;
        const Colour dim{colour.r * 2 / 3, colour.g * 2 / 3, colour.b * 2 / 3};
        for (int k = 1; k < 4; ++k)
            Mark(a.x + (b.x - a.x) * k / 4, a.y + (b.y - a.y) * k / 4, kDot, dim);
    }

    // ---- Markers ----

    void Mark(int x, int y, int size, const Colour& colour)
    {
        const int number = kMarkers + markers_++;
        ChipmunkCreateFilledSprite(number, size, size, colour.r, colour.g, colour.b, 255);
        Place(number, x - size / 2, y - size / 2, 50 + size);
    }
    void ClearMarkers()
    {
        for (int i = 0; i < markers_; ++i)
            ChipmunkDeleteSprite(kMarkers + i);
        markers_ = 0;
    }

    // ---- The top view ----

    static int TopX(const math::Vector3& p) { return int(std::lround(kTopCentreX + p.x * kTopScale)); }
    static int TopY(const math::Vector3& p) { return int(std::lround(kTopCentreY + p.z * kTopScale)); }

    // The floor where the library answers a floor height, and the walls
    // where floor meets no floor; drawn into a sprite of its own.
    void PaintFloor()
    {
        if (!ChipmunkCreateSpriteSurface(kFloorPicture, kWidth, kHeight))
            return Expect("the floor picture is made", false);
        Place(kFloorPicture, 0, 0, 10);
        std::vector<char> floor(std::size_t(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                float height = 0;
                Seal(290,
                     {plugin_, FloatWord((float(x) + 0.5f - kTopCentreX) / kTopScale),
                      FloatWord((float(y) + 0.5f - kTopCentreY) / kTopScale), Ref(height)});
                floor[std::size_t(y * kWidth + x)] = height > kFloorY / 2;
            }
        const auto isFloor = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < kWidth && y < kHeight && floor[std::size_t(y * kWidth + x)];
        };
        ISurface* surface = engine_.GetModel().GetSprite(kFloorPicture)->GetSurface();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool here = isFloor(x, y);
                const bool edge =
                    here && !(isFloor(x - 1, y) && isFloor(x + 1, y) && isFloor(x, y - 1) && isFloor(x, y + 1));
                const Colour c = edge ? Colour{230, 230, 230} : here ? Colour{60, 72, 64} : Colour{24, 28, 40};
                unsigned char* p = surface->GetPixelAddress(x, y);
                p[0] = std::uint8_t(c.b), p[1] = std::uint8_t(c.g), p[2] = std::uint8_t(c.r), p[3] = 255;
            }
    }

    std::vector<math::Vector3> PathPoints(int row)
    {
        FloatArray x, y, z;
        std::vector<math::Vector3> points;
        if (!Seal(row, {plugin_, x.Word(), y.Word(), z.Word()}))
            return Expect("the path's points are read", false), points;
        for (std::size_t i = 0; i < x.values.size() && i < y.values.size() && i < z.values.size(); ++i)
            points.push_back({x.values[i], y.values[i], z.values[i]});
        return points;
    }

    // Every point along the lines between the points has a floor under it.
    bool OnFloor(const std::vector<math::Vector3>& points)
    {
        for (std::size_t i = 1; i < points.size(); ++i) {
            const math::Vector3& a = points[i - 1];
            const math::Vector3& b = points[i];
            const int samples = 1 + int(Distance(a, b) / 0.05f);
            for (int k = 0; k <= samples; ++k) {
                const float t = float(k) / float(samples);
                float height = 0;
                Seal(290, {plugin_, FloatWord(a.x + (b.x - a.x) * t), FloatWord(a.z + (b.z - a.z) * t), Ref(height)});
                if (height < kFloorY / 2)
                    return false;
            }
        }
        return true;
    }

    void MarkPath(const std::vector<math::Vector3>& path, const Colour& colour)
    {
        for (std::size_t i = 1; i < path.size(); ++i) {
            const int steps = 1 + int(Distance(path[i - 1], path[i]) / 0.25f);
            for (int k = 1; k < steps; ++k) {
                const float t = float(k) / float(steps);
                const math::Vector3 p{path[i - 1].x + (path[i].x - path[i - 1].x) * t, 0,
                                      path[i - 1].z + (path[i].z - path[i - 1].z) * t};
                Mark(TopX(p), TopY(p), kDot, colour);
            }
        }
        for (const math::Vector3& p : path)
            Mark(TopX(p), TopY(p), kBoneMarker, colour);
    }
    void MarkTrail(const std::vector<math::Vector3>& trail)
    {
        for (std::size_t i = 0; i + 1 < trail.size(); i += 2)
            Mark(TopX(trail[i]), TopY(trail[i]), kDot, {80, 200, 230});
        Mark(TopX(trail.back()), TopY(trail.back()), 9, {80, 230, 250});
    }

    // Steps towards the target, each resolved by the library against the
    // walls, until the walker is there or moves no further.
    void WalkTowards(std::vector<math::Vector3>& trail, const math::Vector3& target)
    {
        for (int steps = 0; steps < 200; ++steps) {
            const math::Vector3 at = trail.back();
            const float dx = target.x - at.x, dz = target.z - at.z;
            const float left = std::sqrt(dx * dx + dz * dz);
            if (left < 1e-4f)
                return;
            const float k = std::min(1.0f, kWalkerStep / left);
            math::Vector3 to;
            Seal(291,
                 {plugin_, FloatWord(at.x), FloatWord(at.y), FloatWord(at.z), FloatWord(at.x + dx * k), FloatWord(at.y),
                  FloatWord(at.z + dz * k), FloatWord(kWalkerRadius), Ref(to.x), Ref(to.y), Ref(to.z)});
            if (Distance(to, at) < 1e-4f)
                return;
            trail.push_back(to);
        }
    }

    int plugin_ = -1;
    int walker_ = -1;
    int markers_ = 0;
    std::vector<std::int32_t> parents_;
};

} // namespace

int main(int argc, char** argv)
{
    const auto start = StartExample(argc, argv, "motion-probe-frames", "motion_probe_example");
    if (!start)
        return 2;
    ExampleMainSystem system(start->game.engine, "motion-probe", "probe.jab", kWidth, kHeight);
    SceneSupplier supplier(system);
    SceneHost host(system, supplier, "motion-probe", kWidth, kHeight, start->options.window);
    if (!CopyGameData("motion-probe", MOTION_PROBE_DATA, start->game.native, {"3DData.red"}) ||
        !SceneHost::StartEngines("motion-probe"))
        return 1;
    const FrameRun::Setup setup{"motion-probe", kWidth, kHeight, kCapture, MOTION_PROBE_GOLDEN, start->options};
    return Probe(*GetChipmunkSpriteEngineComponent(), system, setup).Run();
}
