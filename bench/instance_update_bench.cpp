// The scene's per-frame object update: CInstanceList::Update over objects
// with a 64-bone skeleton (8 swinging bones) playing a looped motion, alone
// or blended with a second one, against bare loops on plain arrays. All run in
// one binary, side by side per object count, so their times compare directly.
//
// The sides:
// - ours, no blend: the motion sampled (64 slerps), the swinging bones' step
//   (about 130 joint turns per object and frame, each a quaternion to angles
//   and back through the maths library and the world transforms from the
//   turned joint down to the moved bone), the skin matrices.
// - ours, blend: both motions sampled and blended (3 x 64 slerps), each
//   bone's matrix the product of the blended locals up its chain in the
//   order that fixes its bits (about 380 affine products); no dynamics.
// - BM_BareLoop: the motion alone, or the blend, sampled from keys shared by
//   every object, one 4 x 4 product per bone with its parent's world; it does
//   none of the swinging bones' work.
// - BM_BareLoopSwinging: BM_BareLoop without blending plus the same swinging
//   step on 4 x 4 world matrices (the same walk, conversions and per-turn
//   products down to the moved bone). Its gap_to_engine counter (metres a
//   swinging joint lies apart on the two sides over two seconds of one
//   object) and turns per object and frame show that both do the same work.
//
// The model, its ".bone" settings and the motions come from the project's
// writers, in an archive the scene loads them from through the library.
// Headless, one processor:
//   MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 TOBIN_HEADLESS=1
//   taskset -c N instance_update_bench
// Processor time in microseconds, bare / ours (median of 3 repetitions, a
// loaded 8-processor machine, taskset -c 5):
//   objects                      10              100              1000
//   no blend, swinging bare  344/335 1.03×   3,839/3,709 1.04×  37,457/38,965 0.96×
//   no blend, motion bare     19/335 0.057×    187/3,709 0.050×  1,837/38,965 0.047×
//   blend                     60/85  0.71×     603/928   0.65×   5,957/12,979 0.46×
// (two more runs of 5 repetitions at 1000 blended objects: 0.49×, 0.50×).
// Before this round (one run, same machine): ours 426, 4,149, 42,062 without
// blending and 110, 1,214, 23,830 with it; bare 26, 274, 2,722 for the motion
// alone and 57, 544, 5,927 blended. The bare loops got faster too: they use
// the maths library's 4 x 4 product and angle conversions, which changed with
// ours. What changed: matrix, affine and quaternion products on four-float
// lanes (the same bits), the affine one inline so that a blend's chain keeps
// its matrix in registers; one sincosf per rotation matrix; the keys of a
// frame asked for before they are read; no second world update after a
// dynamics step.
// Where the time goes: without blending, the joint turns' angle conversions
// (asin, atan2, sincos, two 4 x 4 products and a matrix-to-quaternion each)
// and the world products down to the moved bone, which the swinging bare loop
// does alike; its 4 x 4 worlds need no dual quaternion to matrix step. With
// blending, 192 slerps per object on both sides; ours adds about 380 affine
// products (each bone's chain multiplied from the bone up to the root, the
// order that fixes its bits, against one product per bone). At 1000 objects
// blending waited on memory while every object held its own copy of its
// motions (a frame read about 35 KB of track lists, keys and matrices per
// object, where the bare loop's keys are shared and stay cached; 12.5 us an
// object against 8.5 us at 10 objects). Asking for each key's first and last
// bytes (two keys side by side span up to three lines) took that row from
// 15.3 ms to 10.5 ms; asking for the next object's track lists as well made
// it slower.
//
// The swinging walk, exact: BM_SwingingTurns times unblended objects against
// both bare loops in turns of 10 frames and labels a fingerprint of one
// object's bone matrices (the same before and after, under both compilers:
// bits 36de897729c8e294). Speed is bare / ours; 3 runs each, taskset -c 6, a
// loaded machine; ours in microseconds per frame:
//                      objects   motion alone     swinging bare   ours
//   g++ before           10      0.053-0.057      0.99-1.01       374-406
//                        100     0.047-0.056      0.98-0.99       3,904-4,842
//                        1000    0.047-0.048      0.85-0.92       41,810-43,765
//   g++ after            10      0.066-0.076      1.11-1.22       282-315
//                        100     0.063-0.073      1.08-1.17       2,958-3,407
//                        1000    0.054-0.060      0.89-0.96       34,520-37,815
//   clang before         10      0.045-0.050      0.92-0.95       369-410
//                        100     0.044-0.053      0.91-1.01       3,779-4,224
//                        1000    0.042-0.051      0.86-0.94       38,538-42,852
//   clang after          10      0.057-0.065      1.12-1.16       305-324
//                        100     0.058-0.063      1.12-1.13       3,071-3,343
//                        1000    0.046-0.052      0.89-1.03       35,441-37,381
// (the swinging bare loop shares the maths library's Euler conversions, which
// got faster with ours). What changed: the walk keeps its way up and the
// locals' dual quaternions, carries a turn's worlds down it in registers,
// updates nothing for a joint held where it was and stops after a pass that
// changed nothing; the dual quaternion products are inline; the Euler
// conversions form their products on lanes in registers.
// The 0.2 wanted against the motion alone is out of reach with the same bits:
// an object's frame makes about 122 turns in 4.5 passes per walk, one chain
// of dependent work each (about 250 ns: angles and back with seven calls of
// asinf, cosf, atan2f and sincosf, 23 % of the time; the dual quaternion
// products down the way, 12 %; normalisations, rotation between, the
// conversions' arithmetic). Those calls alone cost 7 to 12 us per object
// against a budget of 10 us (0.2 of the motion's 2.0). Only 3.6 % of passes
// repeat the state before them and 2.7 % that of two passes back, so no
// exact shortcut skips the rest; walking two objects turn by turn gave the
// same bits and no gain, a turn being too long for the processor to overlap.
//
// Motions shared: objects that load the same ".mot" now share its data
// through the resource manager's motion store, and hold only their own pose.
// BM_MotionMemory gives 100 and 1000 objects "walk" (60 frames, 64 bones)
// and reports the growth of the resident set (heap trimmed before each
// reading). Before and after, one processor (taskset -c 6, the machine
// loaded by other builds), 3 runs each, the release builds of g++ 12 and
// clang:
//                              before            after
//   1000 objects, motion MB    161.2 (both)      6.6 (both; 4.1 %)
//   100 objects, motion MB     16.1              0.8
//   giving 1000 objects it     2,090-2,520 ms    125-156 ms
//   update, 1000 blended       g++ 13.9-20.0 ms  10.2-13.0 ms
//                              clang 13.9-14.5   9.7-10.3
//   update, 1000 unblended     g++ 45.7-63.9 ms  41.3-51.5 ms
//                              clang 47.0-56.1   42.4-46.6
// What stays per object (about 6.6 KB) is its pose, its motion handle and
// its state.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "base/math/vector_math.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/scene/seal_model.h"
#include "platform/fs/native_path.h"
#include "platform/process/memory_usage.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/seal_engine_rig.h"
#include "tests/support/test_support.h"
#include "tools/bonec/bone_writer.h"
#include "tools/motc/mot_writer.h"
#include "tools/polc/pol_writer.h"
#include "tools/qarpack/qar_writer.h"

namespace {

using namespace sealengine;

constexpr int kBones = 64;
constexpr int kChain = 9; // seven chains of nine bones under the root
constexpr int kFrames = 60;
constexpr int kElapsed = 16; // one frame at about 60 per second

// Root 0; bone i > 0 starts a chain under the root or follows the bone before it.
int ParentOf(int i) { return i == 0 ? -1 : ((i - 1) % kChain == 0 ? 0 : i - 1); }

// Every bone turning about its own axis with a phase of its own; the two
// motions differ in amplitude, axis and speed.
motfile::Motion BodyMotion(float amplitude, int axis, float cycles)
{
    motfile::Motion motion;
    motion.frameCount = kFrames;
    for (int i = 0; i < kBones; ++i) {
        motfile::Track& track = motion.tracks.emplace_back();
        track.name = "bone" + std::to_string(i);
        track.id = i + 1;
        track.parent = ParentOf(i) < 0 ? -1 : ParentOf(i) + 1;
        for (int f = 0; f < kFrames; ++f) {
            const float degrees = amplitude * std::sin(6.2831853f * cycles * float(f) / kFrames + 0.37f * float(i));
            const math::Quaternion q = math::QuaternionFromEulerDegrees(
                axis == 0 ? degrees : 0.0f, axis == 1 ? degrees : 0.0f, axis == 2 ? degrees : 0.0f);
            motfile::Key key;
            key.t[1] = i == 0 ? 0.0f : 40.0f; // file units, scaled by the reader
            key.q[0] = q.x, key.q[1] = q.y, key.q[2] = q.z, key.q[3] = q.w;
            track.keys.push_back(key);
        }
    }
    return motion;
}

// The last chain's eight bones below its first swing within +-45 degrees; two
// spheres on the root's first chain push them away.
std::vector<unsigned char> BoneFile()
{
    bonefile::File file;
    file.bones.resize(kBones);
    for (int i = kBones - 8; i < kBones; ++i) {
        file.bones[std::size_t(i)].dynamic = 1;
        for (int axis = 0; axis < 3; ++axis)
            file.bones[std::size_t(i)].minimum[axis] = -45, file.bones[std::size_t(i)].maximum[axis] = 45;
    }
    for (int bone : {1, 2}) {
        bonefile::Shape& shape = file.shapes.emplace_back();
        shape.p[1] = 0.5f;
        shape.radius = 0.4f;
        shape.bone = bone;
        shape.indices = {kBones - 2, kBones - 1};
    }
    return bonefile::Write(file);
}

// A skinned model of the bones, one triangle bound to each; nothing to draw with.
std::vector<unsigned char> BodyModel()
{
    polfile::Model model;
    model.materials.emplace_back().name = "skin";
    polfile::Object& o = model.slots.emplace_back().object;
    o.name = "skin";
    o.uv1 = {0, 0};
    o.colours.emplace_back();
    o.alphas = {0xFF};
    o.corners = {0};
    for (int i = 0; i < kBones; ++i) {
        for (int c = 0; c < 3; ++c)
            o.vertices.push_back({float(c == 1), float(i), float(c == 2), {{i + 1, 1.0f}}});
        polfile::Face& f = o.faces.emplace_back();
        for (int c = 0; c < 3; ++c)
            f.v[c] = 3 * i + c;
        polfile::Bone& bone = model.bones.emplace_back();
        bone.name = "bone" + std::to_string(i);
        bone.id = i + 1;
        bone.parent = ParentOf(i) < 0 ? -1 : ParentOf(i) + 1;
    }
    return polfile::Write(model);
}

// One call of the SealEngine library, as a script makes it.
std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args)
{
    args.push_back(0);
    std::intptr_t result = 0;
    return CallSealEngineFunction(number, args.data(), &result) ? result : 0;
}
std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args, const std::string& text)
{
    testsupport::FakeString word(text);
    args.push_back(word.Word());
    return Call(number, std::move(args));
}

// A scene of count objects made through the library from an archive of the
// project's writers, each playing "walk", looped, with "swing" as the next
// motion; blending on or off. Loads run at once.
class Scene {
public:
    // motions false: the objects load their model and play nothing.
    Scene(int count, bool blend, bool motions = true)
    {
        qarpack::CArchiveWriter writer;
        writer.AddBytes("Model\\Body\\Body.pol", BodyModel());
        writer.AddBytes("Model\\Body\\Body.bone", BoneFile());
        writer.AddBytes("Model\\Body\\walk.mot", motfile::Write(BodyMotion(30.0f, 2, 1.0f)));
        writer.AddBytes("Model\\Body\\swing.mot", motfile::Write(BodyMotion(45.0f, 0, 2.0f)));
        std::vector<unsigned char> image;
        std::string error;
        ok_ = writer.Build(image, error);
        tmp_.Write("base/Data/3DData.red", image);
        rig_.rig.mainSystem.folder = platform::fs::FromNativePath(tmp_.Join("base"));
        const int p = plugin_ = rig_.App().AddPlugin();
        ok_ = ok_ && p >= 0 && Call(306, {p, 0}); // SetThreadLoading off
        scene_ = &rig_.Scene(p);
        for (int n = 0; ok_ && n < count; ++n) {
            const int i = int(Call(8, {p}));                                        // NewInstance
            ok_ = i >= 0 && Call(14, {p, i, 2}) && Call(10, {p, i}, "Model\\Body"); // SetInstanceType, LoadInstance
            if (ok_ && !motions)
                continue;
            ok_ = Call(58, {p, i}, "walk") && Call(66, {p, i}, "swing"); // the current and the next motion
            CInstance* object = scene_->instances.Get(i);
            ok_ = ok_ && object && object->skeleton.dynamicsOn && object->GetMotion() && object->GetNextMotion();
            if (!ok_)
                break;
            for (CMotionState* state : {&object->motionState, &object->nextMotionState}) {
                state->mode = 2;
                state->maxFrame = state->loopEnd = float(kFrames - 1);
                state->frame = float(n % kFrames); // not all in step
            }
            object->blendOn = blend;
            object->blendWeight = 0.5f;
        }
    }
    ~Scene() { scene_->instances.ReleaseAll(); }
    bool Ok() const { return ok_; }
    int Plugin() const { return plugin_; }
    CInstanceList& List() { return scene_->instances; }

private:
    testsupport::TempFolder tmp_;
    testsupport::SealEngineTargetRig rig_;
    CSealModel* scene_ = nullptr;
    int plugin_ = -1;
    bool ok_ = true;
};

void BM_InstanceListUpdate(benchmark::State& state)
{
    const int count = int(state.range(0));
    Scene scene(count, state.range(1) != 0);
    if (!scene.Ok()) {
        state.SkipWithError("the scene cannot be set up");
        return;
    }
    for (auto _ : state) {
        scene.List().Update(kElapsed, 1);
        benchmark::DoNotOptimize(scene.List().Get(0)->boneMatrices.data());
    }
    state.SetItemsProcessed(state.iterations() * count * kBones);
}

// Resident memory of motions: count objects load the model and play
// nothing, then each is given "walk" as its current motion (every object the
// same ".mot", 60 frames of 64 bones) and sampled once. The figure is the
// growth of the resident set over giving them the motion, heap trimmed
// before each reading, so what one object's load reads and drops is not in
// it; items are objects.
void BM_MotionMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::uint64_t grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene(count, false, false);
        malloc_trim(0);
        const std::uint64_t before = platform::process::GetResidentBytes();
        state.ResumeTiming();
        bool ok = scene.Ok();
        for (int i = 0; ok && i < count; ++i)
            ok = Call(58, {scene.Plugin(), i}, "walk") != 0;
        scene.List().Update(kElapsed, 1);
        state.PauseTiming();
        malloc_trim(0);
        const std::uint64_t after = platform::process::GetResidentBytes();
        if (!ok || before == 0 || after == 0) {
            state.SkipWithError("the scene cannot be set up");
            break;
        }
        grown = after > before ? after - before : 0;
        state.ResumeTiming();
    }
    state.counters["motion_MB"] = double(grown) / (1024.0 * 1024.0);
    state.counters["motion_KB_per_object"] = double(grown) / 1024.0 / double(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MotionMemory)->ArgNames({"objects"})->Arg(100)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same work on plain arrays: per bone, the slerp and the translation's
// lerp between two keys (two of each and the blend's slerp when blending),
// the local matrix and its product with the parent's world matrix.
struct BareKeys {
    std::vector<math::Quaternion> q; // frame-major, kBones per frame
    std::vector<math::Vector3> t;
};

BareKeys KeysOf(const motfile::Motion& motion)
{
    BareKeys keys;
    for (int f = 0; f < kFrames; ++f)
        for (const motfile::Track& track : motion.tracks) {
            const motfile::Key& key = track.keys[std::size_t(f)];
            keys.q.push_back({key.q[0], key.q[1], key.q[2], key.q[3]});
            keys.t.push_back({key.t[0] * 0.0254f, key.t[1] * 0.0254f, key.t[2] * 0.0254f});
        }
    return keys;
}

void Sample(const BareKeys& keys, float frame, int bone, math::Quaternion& q, math::Vector3& t)
{
    const int b = int(frame) % kFrames, c = (b + 1) % kFrames;
    const float s = frame - float(int(frame));
    const std::size_t i = std::size_t(b * kBones + bone), j = std::size_t(c * kBones + bone);
    q = math::QuaternionSlerp(keys.q[j], keys.q[i], s); // key b at s = 0
    t = {keys.t[i].x + (keys.t[j].x - keys.t[i].x) * s, keys.t[i].y + (keys.t[j].y - keys.t[i].y) * s,
         keys.t[i].z + (keys.t[j].z - keys.t[i].z) * s};
}

// The bone's world matrix: its local (rotation, then the translation in the
// fourth row) times its parent's world.
void PlaceBone(math::Matrix4* world, int bone, const math::Quaternion& q, const math::Vector3& t)
{
    math::Matrix4 local;
    math::QuaternionToMatrix4(local, q);
    local(3, 0) = t.x, local(3, 1) = t.y, local(3, 2) = t.z;
    const int parent = ParentOf(bone);
    if (parent < 0)
        world[bone] = local;
    else
        math::MultiplyMatrix(world[parent], local, world[bone]);
}

// The motion alone, or the blend, over count objects on plain arrays.
class BareMotionScene {
public:
    BareMotionScene(int count, bool blend)
        : walk_(KeysOf(BodyMotion(30.0f, 2, 1.0f))), swing_(KeysOf(BodyMotion(45.0f, 0, 2.0f))), blend_(blend),
          frames_(std::size_t(count)), matrices_(std::size_t(count) * kBones)
    {
        for (int n = 0; n < count; ++n)
            frames_[std::size_t(n)] = float(n % kFrames);
    }
    void Frame()
    {
        const float step = float(kElapsed) * 30.0f / 1000.0f;
        for (std::size_t n = 0; n < frames_.size(); ++n) {
            float& frame = frames_[n];
            frame += step;
            if (frame >= float(kFrames - 1))
                frame -= float(kFrames - 1);
            math::Matrix4* world = &matrices_[n * kBones];
            for (int bone = 0; bone < kBones; ++bone) {
                math::Quaternion q;
                math::Vector3 t;
                Sample(walk_, frame, bone, q, t);
                if (blend_) {
                    math::Quaternion q2;
                    math::Vector3 t2;
                    Sample(swing_, frame, bone, q2, t2);
                    q = math::QuaternionSlerp(q, q2, 0.5f);
                    t = {(t.x + t2.x) * 0.5f, (t.y + t2.y) * 0.5f, (t.z + t2.z) * 0.5f};
                }
                PlaceBone(world, bone, q, t);
            }
        }
        benchmark::DoNotOptimize(matrices_.data());
        benchmark::ClobberMemory();
    }

private:
    BareKeys walk_, swing_;
    bool blend_;
    std::vector<float> frames_;
    std::vector<math::Matrix4> matrices_;
};

void BM_BareLoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    BareMotionScene bare(count, state.range(1) != 0);
    for (auto _ : state)
        bare.Frame();
    state.SetItemsProcessed(state.iterations() * count * kBones);
}

// The swinging bones' step on plain arrays, as one would write it beside the
// motion: 4 x 4 world matrices, the same joint walk (five passes from each
// swinging bone up its swinging ancestors), per turn the same angle
// conversions of the maths library and the world products from the turned
// joint down to the moved bone, the subtree below the highest turned joint
// once the bone is done, then the one pair of spheres and the velocities.
struct BareSwing {
    std::vector<math::Quaternion> q; // locals, object-major, kBones each
    std::vector<math::Vector3> t;
    std::vector<math::Matrix4> world;
    std::vector<math::Vector3> velocity, previous;
    long long turns = 0;
};

constexpr int kFirstSwinging = kBones - 8;
constexpr float kGravityY = -9.8f, kDamping = 0.5f, kMass = 1.0f;

bool Swinging(int bone) { return bone >= kFirstSwinging; }

math::Vector3 At(const math::Matrix4& m) { return {m(3, 0), m(3, 1), m(3, 2)}; }

math::Vector3 Minus(const math::Vector3& a, const math::Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float Distance(const math::Vector3& a, const math::Vector3& b)
{
    const math::Vector3 d = Minus(a, b);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

void WorldOf(BareSwing& s, math::Matrix4* world, int base, int bone)
{
    PlaceBone(world, bone, s.q[std::size_t(base + bone)], s.t[std::size_t(base + bone)]);
}

// A direction into the frame of a world matrix's rotation (its transpose), normalised.
math::Vector3 Into(const math::Matrix4& m, const math::Vector3& d)
{
    math::Vector3 v{d.x * m(0, 0) + d.y * m(0, 1) + d.z * m(0, 2), d.x * m(1, 0) + d.y * m(1, 1) + d.z * m(1, 2),
                    d.x * m(2, 0) + d.y * m(2, 1) + d.z * m(2, 2)};
    math::NormalizeVector3(v);
    return v;
}

void SwingStep(BareSwing& s, int n, float dt)
{
    const int base = n * kBones;
    math::Matrix4* world = &s.world[std::size_t(base)];
    for (int bone = 0; bone < kBones; ++bone)
        WorldOf(s, world, base, bone);
    for (int bone = kFirstSwinging; bone < kBones; ++bone) {
        math::Vector3& v = s.velocity[std::size_t(base + bone)];
        const float damped[3] = {-kDamping * v.x, kMass * kGravityY - kDamping * v.y, -kDamping * v.z};
        v = {v.x + damped[0] / kMass * dt, v.y + damped[1] / kMass * dt, v.z + damped[2] / kMass * dt};
    }
    for (int bone = kFirstSwinging; bone < kBones; ++bone) {
        const math::Vector3& v = s.velocity[std::size_t(base + bone)];
        const math::Vector3& p = s.previous[std::size_t(base + bone)];
        const math::Vector3 target{p.x + v.x * dt, p.y + v.y * dt, p.z + v.z * dt};
        math::Vector3 end = At(world[bone]);
        int highest = -1;
        for (int pass = 0; pass < 5 && Distance(end, target) > 1e-5f; ++pass) {
            for (int h = ParentOf(bone); h >= 0 && Swinging(h); h = ParentOf(h)) {
                const math::Vector3 joint = At(world[h]);
                math::Vector3 current = Minus(end, joint), wanted = Minus(target, joint);
                math::NormalizeVector3(current);
                math::NormalizeVector3(wanted);
                current = Into(world[h], current);
                wanted = Into(world[h], wanted);
                // The turn taking current onto wanted.
                const float r =
                    std::sqrt(2.0f * (1.0f + wanted.x * current.x + wanted.y * current.y + wanted.z * current.z));
                if (r > 0.0f) {
                    const math::Quaternion turn{(current.y * wanted.z - current.z * wanted.y) / r,
                                                (current.z * wanted.x - current.x * wanted.z) / r,
                                                (current.x * wanted.y - current.y * wanted.x) / r, r * 0.5f};
                    math::Quaternion& q = s.q[std::size_t(base + h)];
                    const math::Quaternion turned{q.w * turn.x + q.x * turn.w + q.y * turn.z - q.z * turn.y,
                                                  q.w * turn.y - q.x * turn.z + q.y * turn.w + q.z * turn.x,
                                                  q.w * turn.z + q.x * turn.y - q.y * turn.x + q.z * turn.w,
                                                  q.w * turn.w - q.x * turn.x - q.y * turn.y - q.z * turn.z};
                    const math::Vector3 a = math::QuaternionToEulerDegrees(turned);
                    q = math::QuaternionFromEulerDegrees(std::clamp(a.x, -45.0f, 45.0f), std::clamp(a.y, -45.0f, 45.0f),
                                                         std::clamp(a.z, -45.0f, 45.0f));
                    for (int b = h; b <= bone; ++b) // the chain from the joint down to the bone
                        WorldOf(s, world, base, b);
                    end = At(world[bone]);
                    highest = highest < 0 ? h : std::min(highest, h);
                    ++s.turns;
                }
                if (Distance(end, target) <= 1e-5f)
                    break;
            }
        }
        for (int b = bone + 1; highest >= 0 && b < kBones; ++b) // the rest of the chain below
            WorldOf(s, world, base, b);
    }
    // The spheres of bones 1 and 2 (0.5 up, radius 0.4): they push only
    // bone 1, which does not swing.
    const math::Vector3 a = math::TransformCoord(world[2], {0, 0.5f, 0});
    const math::Vector3 b = math::TransformCoord(world[1], {0, 0.5f, 0});
    benchmark::DoNotOptimize(Distance(a, b) <= 0.8f);
    for (int bone = kFirstSwinging; dt > 0.0f && bone < kBones; ++bone) {
        const math::Vector3 p = At(world[bone]);
        math::Vector3& v = s.velocity[std::size_t(base + bone)];
        const math::Vector3 moved = Minus(p, s.previous[std::size_t(base + bone)]);
        v = {moved.x * (1.0f / dt), moved.y * (1.0f / dt), moved.z * (1.0f / dt)};
        s.previous[std::size_t(base + bone)] = p;
    }
}

// The motion unblended into the locals of the bones that do not swing, then
// the swinging bones' step; the world matrices are the skin matrices.
class BareSwingScene {
public:
    explicit BareSwingScene(int count) : walk_(KeysOf(BodyMotion(30.0f, 2, 1.0f))), frames_(std::size_t(count))
    {
        s.q.resize(std::size_t(count) * kBones);
        s.t.resize(s.q.size());
        s.world.resize(s.q.size());
        s.velocity.assign(s.q.size(), {0, 0, 0});
        s.previous.assign(s.q.size(), {0, 0, 0});
        for (int n = 0; n < count; ++n) {
            frames_[std::size_t(n)] = float(n % kFrames);
            // The pose of frame 0 for every bone; the swinging ones keep it as their start.
            for (int bone = 0; bone < kBones; ++bone)
                Sample(walk_, 0.0f, bone, s.q[std::size_t(n * kBones + bone)], s.t[std::size_t(n * kBones + bone)]);
        }
    }
    void Frame()
    {
        const float step = float(kElapsed) * 30.0f / 1000.0f;
        const float dt = float(kElapsed) * 0.001f;
        for (int n = 0; n < int(frames_.size()); ++n) {
            float& frame = frames_[std::size_t(n)];
            frame += step;
            if (frame >= float(kFrames - 1))
                frame -= float(kFrames - 1);
            for (int bone = 0; bone < kFirstSwinging; ++bone)
                Sample(walk_, frame, bone, s.q[std::size_t(n * kBones + bone)], s.t[std::size_t(n * kBones + bone)]);
            SwingStep(s, n, dt);
        }
    }
    BareSwing s;

private:
    BareKeys walk_;
    std::vector<float> frames_;
};

// The largest distance between a swinging bone's joint on the two sides over
// two seconds of one object: small when both do the same step.
double SwingGap()
{
    Scene scene(1, false);
    BareSwingScene bare(1);
    double gap = scene.Ok() ? 0.0 : 1e9;
    for (int frame = 0; scene.Ok() && frame < 120; ++frame) {
        scene.List().Update(kElapsed, 1);
        bare.Frame();
        for (int bone = kFirstSwinging; bone < kBones; ++bone) {
            const math::Matrix4& m = scene.List().Get(0)->boneMatrices[std::size_t(bone)];
            gap = std::max(gap, double(Distance(At(m), At(bare.s.world[std::size_t(bone)]))));
        }
    }
    return gap;
}

void BM_BareLoopSwinging(benchmark::State& state)
{
    const int count = int(state.range(0));
    BareSwingScene bare(count);
    BareSwing& s = bare.s;
    for (auto _ : state) {
        bare.Frame();
        benchmark::DoNotOptimize(s.world.data());
        benchmark::ClobberMemory();
    }
    static const double gap = SwingGap();
    state.counters["gap_to_engine"] = gap;
    state.SetItemsProcessed(state.iterations() * count * kBones);
    state.counters["turns_per_object_frame"] =
        double(s.turns) / double(std::max<long long>(1, (long long)state.iterations() * count));
}

// Unblended objects against both bare loops in turns of 10 frames, so that a
// busy machine slows all three alike: motion_speed is the motion-alone loop's
// time over ours, swinging_speed the swinging loop's. The label is a
// fingerprint of one object's bone matrices over two seconds: a change of it
// means the figures no longer time the same results.
void BM_SwingingTurns(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int count = int(state.range(0));
    Scene scene(count, false);
    if (!scene.Ok()) {
        state.SkipWithError("the scene cannot be set up");
        return;
    }
    BareMotionScene motion(count, false);
    BareSwingScene swinging(count);
    Clock::duration ours{}, motionBare{}, swingingBare{};
    std::int64_t frames = 0;
    for (auto _ : state) {
        const Clock::time_point a = Clock::now();
        for (int k = 0; k < 10; ++k) {
            scene.List().Update(kElapsed, 1);
            benchmark::DoNotOptimize(scene.List().Get(0)->boneMatrices.data());
        }
        const Clock::time_point b = Clock::now();
        for (int k = 0; k < 10; ++k)
            motion.Frame();
        const Clock::time_point c = Clock::now();
        for (int k = 0; k < 10; ++k) {
            swinging.Frame();
            benchmark::DoNotOptimize(swinging.s.world.data());
            benchmark::ClobberMemory();
        }
        const Clock::time_point d = Clock::now();
        ours += b - a;
        motionBare += c - b;
        swingingBare += d - c;
        frames += 10;
    }
    const auto us = [&](Clock::duration t) { return std::chrono::duration<double, std::micro>(t).count() / double(frames); };
    state.counters["ours_us"] = us(ours);
    state.counters["motion_us"] = us(motionBare);
    state.counters["swinging_us"] = us(swingingBare);
    state.counters["motion_speed"] = us(motionBare) / us(ours);
    state.counters["swinging_speed"] = us(swingingBare) / us(ours);

    static const std::string bits = [] {
        Scene one(1, false);
        std::uint64_t hash = 14695981039346656037ull;
        for (int frame = 0; one.Ok() && frame < 120; ++frame) {
            one.List().Update(kElapsed, 1);
            const std::vector<math::Matrix4>& m = one.List().Get(0)->boneMatrices;
            const auto* bytes = reinterpret_cast<const unsigned char*>(m.data());
            for (std::size_t k = 0; k < m.size() * sizeof m[0]; ++k)
                hash = (hash ^ bytes[k]) * 1099511628211ull;
        }
        char text[32];
        std::snprintf(text, sizeof text, "bits %016llx", static_cast<unsigned long long>(hash));
        return std::string(text);
    }();
    state.SetLabel(bits);
    state.SetItemsProcessed(state.iterations() * 10 * count * kBones);
}

// Object counts, then blending off or on.
void Sizes(benchmark::internal::Benchmark* b)
{
    for (int blend : {0, 1})
        for (int count : {10, 100, 1000})
            b->Args({count, blend});
    b->ArgNames({"objects", "blend"});
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_InstanceListUpdate)->Apply(Sizes);
BENCHMARK(BM_BareLoop)->Apply(Sizes);
BENCHMARK(BM_BareLoopSwinging)->ArgNames({"objects"})->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwingingTurns)->ArgNames({"objects"})->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
