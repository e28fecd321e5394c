// SealEngine calls: 1,000,000 calls a run of a script's mix of camera and
// scene-setting functions (plain float and int setters and getters, list
// elements by index, render options, three-value references, light
// parameters, the camera's position and angles) on scenes of a
// component, through the dispatcher against the same accessors called
// directly with the same checks: the plug-in look-up and the index checks.
// The argument is the number of scenes the calls go round. Items per second
// are calls. Before timing, one round of every call on both sides must give
// the same results and leave the scenes the same, or the case fails.
//
// Values reach DoNotOptimize as const: g++ 12 miscompiles its read-write form
// ("+m,r") on a pointer, reading a reused stack slot, so that the direct side
// ran on a garbage or null component.
//
// Direct / dispatcher processor time, per run (taskset -c 6, a loaded
// machine, 3 runs, release builds), scenes 1, 16, 256:
//   g++ 12, before: crashed at 16 scenes in every run, after a false 0.44-0.49
//           at 1 scene (the direct side on a null component)
//   g++ 12, now:    0.66-0.84, 0.67-0.82, 0.74-0.78
//   clang, before:  0.74-0.92, 0.82-1.06, 0.72-0.86 (the mix without camera calls)
//   clang, now:     0.93-0.98, 0.91-1.00, 0.94-0.97
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine3d/core/app.h"
#include "engine3d/core/camera_rows.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/core/setting_rows.h"
#include "tests/support/seal_engine_rig.h"

namespace {

using namespace sealengine;
using S = SceneSettings;

constexpr int kCalls = 1000000;

std::intptr_t F(float value) { return FloatWord(value); }

// One call of the mix: the function number and its argument words after P.
struct MixCall {
    std::uint32_t number;
    std::vector<std::intptr_t> args;
};

// Script variables the reference arguments point at.
struct Variables {
    float x = 0, y = 0, z = 0;
    std::int32_t on = 0;
    std::intptr_t X() { return reinterpret_cast<std::intptr_t>(&x); }
    std::intptr_t Y() { return reinterpret_cast<std::intptr_t>(&y); }
    std::intptr_t Z() { return reinterpret_cast<std::intptr_t>(&z); }
    std::intptr_t On() { return reinterpret_cast<std::intptr_t>(&on); }
};

// What a scene's script does each frame: sets a few values, reads others back.
std::vector<MixCall> Mix(Variables& v)
{
    return {
        {188, {F(0.6f)}},                    // SetSceneFactor
        {189, {}},                           // GetSceneFactor
        {230, {2}},                          // SetShadowMode
        {240, {}},                           // GetShadowMode
        {203, {1, F(0.97f)}},                // SetShadowSplitDepth
        {193, {3}},                          // GetShadowSplitDepth
        {198, {2, F(0.1f)}},                 // SetShadowSplitValueA
        {190, {2}},                          // GetShadowSplitValueA
        {228, {1, 1}},                       // SetRenderOption
        {229, {0}},                          // GetRenderOption
        {186, {F(0.0f), F(-1.0f), F(0.5f)}}, // SetShadowLightDir
        {187, {v.X(), v.Y(), v.Z()}},        // GetShadowLightDir
        {179, {F(12.0f)}},                   // SetDepthOfFieldFocus
        {183, {v.X()}},                      // GetDepthOfFieldFocus
        {182, {v.On()}},                     // IsDepthOfField
        {207, {F(0.9f), F(0.8f), F(0.7f)}},  // SetSceneColor
        {211, {v.X(), v.Y(), v.Z()}},        // GetSceneColor
        {237, {3}},                          // SetSSAOStrength
        {288, {4, F(0.3f)}},                 // SetSSAOParam
        {304, {35, F(1.5f)}},                // SetLightParam
        {305, {35}},                         // GetLightParam
        {251, {2}},                          // GetDebugMode
        {218, {F(1.0f), F(2.0f), F(3.0f)}},  // SetSceneFloatPairs
        {243, {}},                           // GetFog
        {167, {F(1.0f), F(2.5f), F(-4.0f)}}, // SetCameraPos
        {171, {v.X(), v.Y(), v.Z()}},        // GetCameraPos
        {168, {F(30.0f)}},                   // SetCameraAngleY
        {172, {v.X()}},                      // GetCameraAngleY
        {169, {F(-12.5f)}},                  // SetCameraAngleX
        {173, {v.Y()}},                      // GetCameraAngleX
    };
}

// The rig's component with `scenes` scenes, set as the library's target, and
// every call of the mix for every scene as argument words.
struct Setup {
    explicit Setup(int scenes) : rig(scenes)
    {
        for (int p = 0; p < scenes; ++p)
            for (const MixCall& m : Mix(variables)) {
                Record r{m.number, {}};
                r.words[0] = p;
                for (std::size_t k = 0; k < m.args.size(); ++k)
                    r.words[k + 1] = m.args[k];
                records.push_back(r);
            }
    }
    struct Record {
        std::uint32_t number;
        std::intptr_t words[8];
    };

    testsupport::SealEngineTargetRig rig;
    Variables variables;
    std::vector<Record> records;
};

std::intptr_t Direct(CApp* app, std::uint32_t number, std::intptr_t* words);

// Whether every scene of a setup holds the camera the mix sets: the calls
// reached the scenes.
bool CamerasSet(Setup& setup, int scenes)
{
    for (int p = 0; p < scenes; ++p) {
        math::Vector3 at;
        if (!functions::GetCameraPos(&setup.rig.Scene(p), at) || at.x != 1.0f || at.y != 2.5f || at.z != -4.0f)
            return false;
    }
    return true;
}

// One round of every record through the dispatcher, then through Direct on a
// second rig: false unless each call answers alike, the camera setters
// succeed, and the variables and the scenes' settings and cameras end the
// same.
bool SameWork(int scenes)
{
    std::vector<std::intptr_t> dispatched, direct;
    Setup viaTable(scenes);
    for (Setup::Record& record : viaTable.records) {
        std::intptr_t result = 0;
        CallSealEngineFunction(record.number, record.words, &result);
        dispatched.push_back(result);
    }
    Setup byHand(scenes);
    for (Setup::Record& record : byHand.records)
        direct.push_back(Direct(&byHand.rig.App(), record.number, record.words));
    if (dispatched != direct)
        return false;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        const std::uint32_t number = viaTable.records[i].number;
        if ((number == 167 || number == 168 || number == 169) && direct[i] == 0)
            return false;
    }
    const Variables &a = viaTable.variables, &b = byHand.variables;
    if (a.x != b.x || a.y != b.y || a.z != b.z || a.on != b.on)
        return false;
    for (int p = 0; p < scenes; ++p) {
        CSealModel &x = viaTable.rig.Scene(p), &y = byHand.rig.Scene(p);
        math::Vector3 px, py;
        float ax = 0, ay = 0;
        if (!functions::GetCameraPos(&x, px) || !functions::GetCameraPos(&y, py) || px.x != py.x || px.y != py.y ||
            px.z != py.z || !functions::GetCameraAngleY(&x, ax) || !functions::GetCameraAngleY(&y, ay) || ax != ay ||
            x.settings.sceneFactor != y.settings.sceneFactor || x.settings.shadowMode != y.settings.shadowMode)
            return false;
    }
    return CamerasSet(viaTable, scenes) && CamerasSet(byHand, scenes);
}

void Dispatcher(benchmark::State& state)
{
    if (!SameWork(int(state.range(0)))) {
        state.SkipWithError("the dispatcher and the direct calls differ");
        return;
    }
    Setup setup(int(state.range(0)));
    const std::size_t n = setup.records.size();
    std::intptr_t sum = 0;
    for (auto _ : state) {
        std::size_t r = 0;
        for (int k = 0; k < kCalls; ++k) {
            Setup::Record& record = setup.records[r];
            std::intptr_t result = 0;
            CallSealEngineFunction(record.number, record.words, &result);
            sum += result;
            r = r + 1 == n ? 0 : r + 1;
        }
        benchmark::DoNotOptimize(std::as_const(sum));
    }
    if (!CamerasSet(setup, int(state.range(0))))
        state.SkipWithError("the calls did not reach the scenes");
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// A camera getter's outputs into the script variables, as its row writes them.
bool GetPosition(CSealModel* scene, const CLibraryArgs& a)
{
    math::Vector3 position;
    float *x = a.FloatRef(1), *y = a.FloatRef(2), *z = a.FloatRef(3);
    if (!x || !y || !z || !functions::GetCameraPos(scene, position))
        return false;
    *x = position.x, *y = position.y, *z = position.z;
    return true;
}

template <bool (*get)(CSealModel*, float&)>
bool GetAngle(CSealModel* scene, const CLibraryArgs& a)
{
    float* out = a.FloatRef(1);
    float degrees = 0.0f;
    if (!out || !get(scene, degrees))
        return false;
    *out = degrees;
    return true;
}

// The same calls as a hand-written switch: the plug-in look-up, then the
// accessor of each number with its arguments read from the same words.
std::intptr_t Direct(CApp* app, std::uint32_t number, std::intptr_t* words)
{
    using namespace functions;
    const CLibraryArgs a(words);
    CSealModel* scene = SceneModel(app, a.Int(0));
    switch (number) {
    case 188: return ResultWord(SetSetting<&S::sceneFactor>(scene, a.Float(1)));
    case 189: return ResultWord(GetSetting<&S::sceneFactor>(scene));
    case 230: return ResultWord(SetSetting<&S::shadowMode>(scene, a.Int(1)));
    case 240: return ResultWord(GetSetting<&S::shadowMode, -1>(scene));
    case 203: return ResultWord(SetListValue<&S::splitDepths, OutsideList::Refuse>(scene, a.Int(1), a.Float(2)));
    case 193: return ResultWord(GetShadowSplitDepth(scene, a.Int(1)));
    case 198: return ResultWord(SetListValue<&S::splitValues1, OutsideList::Ignore>(scene, a.Int(1), a.Float(2)));
    case 190: return ResultWord(GetListValue<&S::splitValues1>(scene, a.Int(1)));
    case 228: return ResultWord(SetRenderOption(scene, a.Int(1), a.Int(2)));
    case 229: return ResultWord(GetRenderOption(scene, a.Int(1)));
    case 186: return ResultWord(SetSettingVector<&S::shadowLightDirection>(scene, a.Float(1), a.Float(2), a.Float(3)));
    case 187: return ResultWord(GetShadowLightDir(scene, a.FloatRef(1), a.FloatRef(2), a.FloatRef(3)));
    case 179: return ResultWord(SetSetting<&S::focusDistance>(scene, a.Float(1)));
    case 183: return ResultWord(GetSettingInto<&S::focusDistance>(scene, a.FloatRef(1)));
    case 182: return ResultWord(IsDepthOfField(scene, a.IntRef(1)));
    case 207: return ResultWord(SetSceneColor(scene, a.Float(1), a.Float(2), a.Float(3)));
    case 211: GetSceneColor(scene, a.FloatRef(1), a.FloatRef(2), a.FloatRef(3)); return 0;
    case 237: return ResultWord(SetSetting<&S::ssaoStrength>(scene, a.Int(1)));
    case 288: return ResultWord(SetListValue<&S::ssaoValues, OutsideList::Ignore>(scene, a.Int(1), a.Float(2)));
    case 304: return ResultWord(SetLightParam(scene, a.Int(1), a.Float(2)));
    case 305: return ResultWord(GetLightParam(scene, a.Int(1)));
    case 251: return ResultWord(GetListValue<&S::debugSettings>(scene, a.Int(1)));
    case 218: return ResultWord(SetSceneFloatPairs(scene, a.Float(1), a.Float(2), a.Float(3)));
    case 243: return ResultWord(GetSetting<&S::fogSwitch>(scene));
    case 167: return ResultWord(SetCameraPos(scene, {a.Float(1), a.Float(2), a.Float(3)}));
    case 171: return ResultWord(GetPosition(scene, a));
    case 168: return ResultWord(SetCameraAngleY(scene, a.Float(1)));
    case 172: return ResultWord(GetAngle<GetCameraAngleY>(scene, a));
    case 169: return ResultWord(SetCameraAngleX(scene, a.Float(1)));
    case 173: return ResultWord(GetAngle<GetCameraAngleX>(scene, a));
    }
    return 0;
}

void DirectAccessors(benchmark::State& state)
{
    if (!SameWork(int(state.range(0)))) {
        state.SkipWithError("the dispatcher and the direct calls differ");
        return;
    }
    Setup setup(int(state.range(0)));
    CApp* const app = &setup.rig.App();
    const std::size_t n = setup.records.size();
    std::intptr_t sum = 0;
    for (auto _ : state) {
        std::size_t r = 0;
        for (int k = 0; k < kCalls; ++k) {
            Setup::Record& record = setup.records[r];
            sum += Direct(app, record.number, record.words);
            r = r + 1 == n ? 0 : r + 1;
        }
        benchmark::DoNotOptimize(std::as_const(sum));
    }
    if (!CamerasSet(setup, int(state.range(0))))
        state.SkipWithError("the calls did not reach the scenes");
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

BENCHMARK(Dispatcher)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectAccessors)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);
