// The scene's per-frame object update: CInstanceList::Update over objects
// with a 64-bone skeleton (8 swinging bones) playing a looped motion, alone
// or blended with a second one, against a bare loop that does the same
// slerps and 4 x 4 products on plain arrays. Both run in one binary, side by
// side per object count, so their times compare directly.
//
// The model, its ".bone" settings and the motions come from the project's
// writers, in an archive the scene loads them from through the library.
// Headless, one processor:
//   MALLOC_TRIM_THRESHOLD_=1073741824 MALLOC_TOP_PAD_=67108864 TOBIN_HEADLESS=1
//   taskset -c N instance_update_bench
// Processor time, bare / ours, on a loaded 8-processor machine (taskset -c 6):
//   objects          10             100            1000
//   no blend   30/453 0.067×   278/4,901 0.057×  2,813/55,819 0.050×
//   blend      63/150 0.42×    638/1,746 0.37×   6,797/39,207 0.17×
// (before subtree-only world updates and affine products: 0.037×, 0.040×,
// 0.032× and 0.26×, 0.14×, 0.15×). Without blending nearly all of the time is
// the swinging bones: per frame about 140 joint turns, each a quaternion to
// angles and back (eight calls of the maths library's trigonometry, two 4 x 4
// products) and the world transforms of the bones down to the moved one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/matrix_quaternion.h"
#include "base/math/vector_math.h"
#include "engine3d/core/instance.h"
#include "engine3d/core/instance_list.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/core/seal_model.h"
#include "platform/fs/native_path.h"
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
    Scene(int count, bool blend)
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
        const int p = rig_.App().AddPlugin();
        ok_ = ok_ && p >= 0 && Call(306, {p, 0}); // SetThreadLoading off
        scene_ = &rig_.Scene(p);
        for (int n = 0; ok_ && n < count; ++n) {
            const int i = int(Call(8, {p}));                                          // NewInstance
            ok_ = i >= 0 && Call(14, {p, i, 2}) && Call(10, {p, i}, "Model\\Body") && // SetInstanceType, LoadInstance
                Call(58, {p, i}, "walk") && Call(66, {p, i}, "swing");                // the current and the next motion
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
    CInstanceList& List() { return scene_->instances; }

private:
    testsupport::TempFolder tmp_;
    testsupport::SealEngineTargetRig rig_;
    CSealModel* scene_ = nullptr;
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
    q = math::QuaternionSlerp(keys.q[i], keys.q[j], s);
    t = {keys.t[i].x + (keys.t[j].x - keys.t[i].x) * s, keys.t[i].y + (keys.t[j].y - keys.t[i].y) * s,
         keys.t[i].z + (keys.t[j].z - keys.t[i].z) * s};
}

void BM_BareLoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool blend = state.range(1) != 0;
    const BareKeys walk = KeysOf(BodyMotion(30.0f, 2, 1.0f));
    const BareKeys swing = KeysOf(BodyMotion(45.0f, 0, 2.0f));
    std::vector<float> frames(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        frames[std::size_t(n)] = float(n % kFrames);
    std::vector<math::Matrix4> matrices(static_cast<std::size_t>(count) * kBones);
    const float step = float(kElapsed) * 30.0f / 1000.0f;
    for (auto _ : state) {
        for (int n = 0; n < count; ++n) {
            float& frame = frames[std::size_t(n)];
            frame += step;
            if (frame >= float(kFrames - 1))
                frame -= float(kFrames - 1);
            math::Matrix4* world = &matrices[std::size_t(n * kBones)];
            for (int bone = 0; bone < kBones; ++bone) {
                math::Quaternion q;
                math::Vector3 t;
                Sample(walk, frame, bone, q, t);
                if (blend) {
                    math::Quaternion q2;
                    math::Vector3 t2;
                    Sample(swing, frame, bone, q2, t2);
                    q = math::QuaternionSlerp(q, q2, 0.5f);
                    t = {(t.x + t2.x) * 0.5f, (t.y + t2.y) * 0.5f, (t.z + t2.z) * 0.5f};
                }
                math::Matrix4 local;
                math::QuaternionToMatrix4(local, q);
                local(3, 0) = t.x, local(3, 1) = t.y, local(3, 2) = t.z;
                const int parent = ParentOf(bone);
                if (parent < 0)
                    world[bone] = local;
                else
                    math::MultiplyMatrix(local, world[parent], world[bone]);
            }
        }
        benchmark::DoNotOptimize(matrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count * kBones);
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

} // namespace
