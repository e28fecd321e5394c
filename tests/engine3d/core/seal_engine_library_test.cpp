// The SealEngine library's table and dispatcher: every row's name, argument
// words and failure value, the plug-in and instance checks, the reserved
// numbers and the declaration the assembler reads.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine3d/core/app.h"
#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/script_machine.h"
#include "tests/support/seal_engine_rig.h"
#include "vm/image/hll_library_table.h"

namespace sealengine {
namespace {

using testsupport::FakeArray;
using testsupport::FakeString;

// The row carries no number of its own: its position in kExpected is the function number. A row
// inserted or dropped in the middle shifts every later one, so the table test then reports a
// mismatch from that point on.
struct Expected {
    const char* name;
    // Counts one word per argument, whatever its kind. GetInstancePos has the kinds "poFFF", so it
    // counts 5: plug-in, instance and three references.
    int words;
};

// Every function in number order with the number of its argument words.
// clang-format off
const Expected kExpected[] = {
    {"NewPlugin", 0}, {"ReleasePlugin", 1}, {"GetNumofPlugin", 0},
    {"IsExistPlugin", 1}, {"BindPlugin", 2}, {"UnbindPlugin", 1},
    {"Reserved6", 0}, {"SetAllPluginSpeed", 1}, {"NewInstance", 1},
    {"ReleaseInstance", 2}, {"LoadInstance", 3}, {"SaveInstanceLightParam", 3},
    {"ExistInstanceResource", 3}, {"GetInstanceName", 3}, {"SetInstanceType", 3},
    {"SetInstancePos", 5}, {"GetInstancePos", 5}, {"SetInstanceUserVector", 5},
    {"SetInstanceAngleY", 3}, {"SetInstanceAngleX", 3}, {"SetInstanceAngleZ", 3},
    {"GetInstanceAngleY", 3}, {"GetInstanceAngleX", 3}, {"GetInstanceAngleZ", 3},
    {"GetInstanceScaleX", 2}, {"GetInstanceScaleY", 2}, {"GetInstanceScaleZ", 2},
    {"SetInstanceScaleX", 3}, {"SetInstanceScaleY", 3}, {"SetInstanceScaleZ", 3},
    {"Reserved30", 0}, {"Reserved31", 0}, {"SetInstanceCorner", 6},
    {"SetInstanceUV", 5}, {"SetInstanceMulColor", 5}, {"GetInstanceMulColor", 5},
    {"SetInstanceAddColor", 5}, {"GetInstanceAddColor", 5}, {"SetInstanceUserColor", 5},
    {"SetInstanceUserValue", 3}, {"SetInstanceAlpha", 3}, {"GetInstanceAlpha", 3},
    {"SetInstanceMeshValue", 3}, {"GetInstanceMeshValue", 3}, {"Reserved44", 0},
    {"Reserved45", 0}, {"SetInstanceVisible", 3}, {"SetInstanceDrawShadow", 3},
    {"Reserved48", 0}, {"SetInstanceMakeShadow", 3}, {"SetInstanceDrawFlag", 3},
    {"IsInstanceVisible", 2}, {"IsInstanceDrawShadow", 2}, {"Reserved53", 0},
    {"IsInstanceMakeShadow", 2}, {"GetInstanceDrawFlag", 2}, {"SetInstanceLineFlag", 4},
    {"GetInstanceLineFlag", 4}, {"LoadInstanceMotion", 3}, {"ExistInstanceMotion", 3},
    {"GetMotionState", 2}, {"GetMotionFrame", 2}, {"SetMotionState", 3},
    {"SetMotionFrame", 3}, {"SetMotionFrameRange", 4}, {"SetMotionLoopFrameRange", 4},
    {"LoadInstanceNextMotion", 3}, {"SetNextMotionState", 3}, {"SetNextMotionFrame", 3},
    {"SetNextMotionFrameRange", 4}, {"SetNextMotionLoopFrameRange", 4}, {"SetMotionBlendRate", 3},
    {"SetMotionBlend", 3}, {"IsMotionBlend", 2}, {"GetInstanceUserFlag1", 2},
    {"SetInstanceUserFlag1", 3}, {"SwapMotion", 2}, {"FreeNextMotion", 2},
    {"GetNumofMaterial", 2}, {"GetPolyDataEntryName", 4}, {"Reserved80", 2},
    {"Reserved81", 2}, {"Reserved82", 2}, {"Reserved83", 0},
    {"Reserved84", 0}, {"Reserved85", 0}, {"Reserved86", 0},
    {"Reserved87", 0}, {"Reserved88", 0}, {"Reserved89", 0},
    {"Reserved90", 0}, {"Reserved91", 0}, {"Reserved92", 0},
    {"Reserved93", 0}, {"Reserved94", 0}, {"Reserved95", 0},
    {"Reserved96", 0}, {"Reserved97", 0}, {"Reserved98", 0},
    {"SetInstanceLink", 4}, {"GetInstanceLink", 3}, {"GetInstanceFrameRate", 2},
    {"SetInstanceFrameRate", 3}, {"GetNumofBone", 2}, {"GetBoneName", 4},
    {"GetBoneParent", 4}, {"GetMotionBoneIndex", 3}, {"TransformByBone", 9},
    {"SaveBoneFile", 2}, {"IsBoneDynamic", 3}, {"SetBoneDynamic", 4},
    {"GetBoneRotation", 6}, {"GetBoneAngleMin", 6}, {"GetBoneAngleMax", 6},
    {"SetBoneAngleMin", 6}, {"SetBoneAngleMax", 6}, {"SetBoneMass", 4},
    {"SetBoneDamping", 4}, {"SetBoneCollisionFactor", 4}, {"GetBoneMass", 3},
    {"GetBoneDamping", 3}, {"GetBoneCollisionFactor", 3}, {"GetNumofCollisionShape", 2},
    {"GetCollisionShapeType", 3}, {"GetCollisionShapePointP", 6}, {"GetCollisionShapePointQ", 6},
    {"GetCollisionShapeRadius", 3}, {"GetCollisionShapeBone", 3}, {"SetCollisionShapeType", 4},
    {"SetCollisionShapePointP", 6}, {"SetCollisionShapePointQ", 6}, {"SetCollisionShapeRadius", 4},
    {"SetCollisionShapeBone", 4}, {"AddCollisionShape", 2}, {"RemoveCollisionShape", 3},
    {"GetNumofFace", 2}, {"GetNumofVertex", 2}, {"GetNumofNormal", 2},
    {"GetNumofMesh", 2}, {"GetMeshName", 4}, {"GetMeshMaterial", 3},
    {"GetMeshSubMaterial", 3}, {"GetNumofMeshFace", 3}, {"IsMeshAlpha", 3},
    {"GetTextureMemorySize", 2}, {"GetStatisticsText", 3}, {"GetMaterialStatisticsText", 3},
    {"GetPolyDataHeight", 5}, {"ClearDebugLine", 2}, {"AddDebugLine", 10},
    {"Reserved150", 0}, {"Reserved151", 0}, {"GetInstanceBuildParam", 2},
    {"SetInstanceBuildParam", 3}, {"SetInstanceMotionParam", 3}, {"GetInstanceMotionParam", 2},
    {"Reserved156", 0}, {"CopyLightParamToInstance", 2}, {"CopyLightParamFromInstance", 2},
    {"SetInstanceUseSpeed", 3}, {"IsInstanceUseSpeed", 2}, {"GetInstanceUserFlag2", 2},
    {"SetInstanceUserFlag2", 3}, {"MakeBoneDebugLine", 5}, {"MakeCollisionShapeDebugLine", 5},
    {"SaveParticleEffect", 2}, {"GetParticleEffectFrameRange", 4}, {"SetCameraPos", 4},
    {"SetCameraAngleY", 2}, {"SetCameraAngleX", 2}, {"IsValidPlugin", 1},
    {"GetCameraPos", 4}, {"GetCameraAngleY", 2}, {"GetCameraAngleX", 2},
    {"GetCameraReserved", 2}, {"GetCameraAxisX", 4}, {"GetCameraAxisY", 4},
    {"GetCameraAxisZ", 4}, {"SetDepthOfField", 2}, {"SetDepthOfFieldFocus", 2},
    {"SetDepthOfFieldFNumber", 2}, {"SetDepthOfFieldFocalLength", 2}, {"IsDepthOfField", 2},
    {"GetDepthOfFieldFocus", 2}, {"GetDepthOfFieldFNumber", 2}, {"GetDepthOfFieldFocalLength", 2},
    {"SetShadowLightDir", 4}, {"GetShadowLightDir", 4}, {"SetSceneFactor", 2},
    {"GetSceneFactor", 1}, {"GetShadowSplitValueA", 2}, {"GetShadowSplitValueB", 2},
    {"GetShadowMapSizeLevel", 1}, {"GetShadowSplitDepth", 2}, {"SetShadowFitting", 2},
    {"SetSceneVector1", 4}, {"SetShadowLightDir2", 4}, {"SetSceneVectorPair", 7},
    {"SetShadowSplitValueA", 3}, {"SetSceneValue1", 2}, {"SetShadowBias", 2},
    {"SetShadowSplitValueB", 3}, {"SetShadowMapSizeLevel", 2}, {"SetShadowSplitDepth", 3},
    {"SetFogValue", 2}, {"SetSceneValue2", 2}, {"SetSceneValue3", 2},
    {"SetSceneColor", 4}, {"GetFogValue", 1}, {"GetSceneValue2", 1},
    {"GetSceneValue3", 1}, {"GetSceneColor", 4}, {"SetSoftFogEdgeWidth", 2},
    {"GetSoftFogEdgeWidth", 1}, {"SetSceneFloat1", 2}, {"GetSceneFloat1", 1},
    {"SetSceneFloat2", 2}, {"GetSceneFloat2", 1}, {"SetSceneFloatPairs", 4},
    {"GetSceneFloatPairs", 4}, {"Reserved220", 0}, {"Reserved221", 0},
    {"SetViewport", 5}, {"SetProjection", 6}, {"Reserved224", 0},
    {"Reserved225", 0}, {"SetDrawMode", 2}, {"GetDrawMode", 1},
    {"SetRenderOption", 3}, {"GetRenderOption", 2}, {"SetShadowMode", 2},
    {"SetBumpMode", 2}, {"SetSceneSwitch1", 2}, {"SetFog", 2},
    {"SetSpecularValue", 2}, {"SetLightMapValue", 2}, {"SetSoftFogEdgeValue", 2},
    {"SetSSAOStrength", 2}, {"Reserved238", 0}, {"SetSceneSwitch4", 2},
    {"GetShadowMode", 1}, {"GetBumpMode", 1}, {"GetSceneSwitch1", 1},
    {"GetFog", 1}, {"GetSpecularValue", 1}, {"GetLightMapValue", 1},
    {"GetSoftFogEdgeValue", 1}, {"GetSSAOStrength", 1}, {"Reserved248", 0},
    {"GetSceneSwitch4", 1}, {"SetDebugMode", 3}, {"GetDebugMode", 2},
    {"GetTextureReduction", 1}, {"GetSceneCount", 1}, {"SetTextureReduction", 2},
    {"SetSceneCount", 2}, {"Reserved256", 0}, {"Reserved257", 0},
    {"Reserved258", 0}, {"Reserved259", 0}, {"GetSceneSwitch2", 1},
    {"SetSceneSwitch2", 2}, {"GetSceneSwitch3", 1}, {"SetSceneSwitch3", 2},
    {"Reserved264", 0}, {"Reserved265", 0}, {"Reserved266", 0},
    {"Reserved267", 0}, {"Reserved268", 0}, {"Reserved269", 0},
    {"GetBackCGName", 3}, {"GetBackCGNum", 2}, {"GetBackCGAlpha", 2},
    {"GetBackCGPosX", 2}, {"GetBackCGPosY", 2}, {"GetBackCGSize", 2},
    {"GetBackCGScroll", 2}, {"IsBackCGVisible", 2}, {"SetBackCGName", 3},
    {"SetBackCGNum", 3}, {"SetBackCGAlpha", 3}, {"SetBackCGPos", 4},
    {"SetBackCGSize", 3}, {"SetBackCGScroll", 3}, {"SetBackCGVisible", 3},
    {"GetSceneFourValue", 2}, {"SetSceneFourValue", 3}, {"GetSSAOParam", 2},
    {"SetSSAOParam", 3}, {"PickInstance", 7}, {"GetFloorHeight", 4},
    {"ResolveMove", 11}, {"PickFloor", 6}, {"FindPath", 7},
    {"GetPathPoints", 4}, {"GetSmoothedPathPoints", 4}, {"WorldToScreen", 6},
    {"IsLoading", 1}, {"Reserved298", 0}, {"Reserved299", 0},
    {"Reserved300", 0}, {"Reserved301", 0}, {"StringToFloat", 1},
    {"ResetLightParam", 1}, {"SetLightParam", 3}, {"GetLightParam", 2},
    {"SetThreadLoading", 2}, {"GetThreadLoading", 1}, {"ClearResourceCache", 1},
    {"Suspend", 1}, {"IsSuspend", 1}, {"Resume", 1},
    {"GetColorHistogram", 2}, {"Reserved313", 0}, {"GetNumofInstance", 1},
};
// clang-format on

// Plug-in slots 0 and 2 hold plug-ins, 1 was removed; each scene's instance
// slots, true where an instance is.
struct FakeTarget final : ISealEngineTarget {
    std::vector<bool> plugins{true, false, true};
    // The outer index is the plug-in slot, so the removed plug-in 1 still needs its empty entry to
    // keep scene 2 in place. The slot counts are 3, 0 and 1, and slot 1 of scene 0 is the hole
    // that the bad-instance cases use.
    std::vector<std::vector<bool>> instances{{true, false, true}, {}, {true}};
    int PluginSlotCount() const override { return int(plugins.size()); }
    // The lookup is range-checked on purpose of the test: a negative p becomes a huge index and
    // at() throws, so a dispatcher that asked about a slot before checking the slot count would
    // fail the test instead of reading stray memory.
    bool HasPlugin(int p) const override { return plugins.at(std::size_t(p)); }
    int InstanceSlotCount(int p) const override { return int(instances.at(std::size_t(p)).size()); }
    // Throws for a bad p or i as HasPlugin does, so both numbers have to be checked against their
    // slot counts before this is asked.
    bool HasInstance(int p, int i) const override { return instances.at(std::size_t(p)).at(std::size_t(i)); }
};

// Puts a target behind the dispatcher for one scope. The destructor sets the target to null and
// does not bring back an earlier one, so scopes must follow each other and not nest. The target
// has to outlive the scope, because just its pointer is handed over.
class ScopedTarget {
public:
    explicit ScopedTarget(ISealEngineTarget* target) { SetSealEngineTarget(target); }
    ~ScopedTarget() { SetSealEngineTarget(nullptr); }
};

using rowtest::kUntouched;
// The bit pattern of -7.5f is negative as a 32-bit integer and is sign-extended here. A 32-bit
// slot compared with this constant is widened the same way, so the two match whether the slot
// stands for an integer or a float.
const std::intptr_t kRefUntouched = std::bit_cast<std::int32_t>(-7.5f);

// Argument words for a row: plug-in p, every instance number i, and a live
// string, array or variable for every other kind.
struct Words {
    // Builds the words from the row's own kind string, one letter to one word, so a test can call
    // any row of the table without knowing its signature. The object must stay where it was built:
    // some words point into its own refs array, and a copy's words would still point at the
    // original.
    Words(const SealEngineFunction& f, int p, int i)
    {
        for (const char* k = f.arguments; *k; ++k) {
            // The word's position doubles as its index in refs, which lets ExpectUntouched find
            // the kind of slot r again at f.arguments[r].
            const std::size_t at = words.size();
            switch (*k) {
            case 'p': words.push_back(p); break;
            case 'o': words.push_back(i); break;
            // Row 9, ReleaseInstance, has the kinds "pi": its instance number travels as a plain
            // integer, so it is filled in here by number. Other plain integers are 0.
            case 'i': words.push_back(f.number == 9 ? i : 0); break;
            case 'f': words.push_back(FloatWord(1.0f)); break;
            // A true value other than 1, so rows with a flag are called with a word that must be
            // tested for non-zero and not compared with 1.
            case 'b': words.push_back(2); break;
            case 's':
            case 'S':
                // Each string is allocated separately because its address goes into words as an
                // integer. Strings held by value would move when the vector grows and leave that
                // address dangling.
                texts.push_back(std::make_unique<FakeString>("keep"));
                words.push_back(reinterpret_cast<std::intptr_t>(texts.back().get()));
                break;
            case 'I':
            case 'F':
                // The marker goes in before the call, so a handler that writes even 0 through the
                // reference is noticed.
                refs[at] = std::int32_t(kRefUntouched);
                words.push_back(reinterpret_cast<std::intptr_t>(&refs[at]));
                break;
            case 'a':
                ints.push_back(std::make_unique<FakeArray<int>>(std::vector<int>(4, 9)));
                words.push_back(reinterpret_cast<std::intptr_t>(ints.back().get()));
                break;
            case 'g':
                floats.push_back(std::make_unique<FakeArray<float>>(std::vector<float>(4, 9.0f)));
                words.push_back(reinterpret_cast<std::intptr_t>(floats.back().get()));
                break;
            // An unknown letter adds no word, so the words after it would sit one place too early.
            // The failure names the letter and the row, which explains any later mismatches of the
            // same row.
            default: ADD_FAILURE() << "kind " << *k << " of " << f.name;
            }
        }
        // The extra word keeps data() from being null for a row without arguments, since the
        // dispatcher refuses a null argument pointer. It is also why ExpectUntouched takes one off
        // words.size().
        words.push_back(0);
    }
    // Nothing the call could write was written.
    void ExpectUntouched(const SealEngineFunction& f) const
    {
        for (int r = 0; r < 16; ++r)
            EXPECT_EQ(refs[r], r < int(words.size()) - 1 && std::strchr("IF", f.arguments[r]) ? kRefUntouched : 0)
                << f.name;
        for (const auto& t : texts)
            EXPECT_STREQ(t->Get(), "keep") << f.name;
    }

    // Holds pointers as integers next to plain values, and owns nothing. What the pointers refer
    // to lives in the members below, so it lasts as long as this object.
    std::vector<std::intptr_t> words;
    // Indexed by argument position, so it must be at least as long as the longest row. That is
    // ResolveMove with 11 words. A fixed array also keeps the addresses stored in words valid
    // while more are added.
    std::int32_t refs[16] = {};
    std::vector<std::unique_ptr<FakeString>> texts;
    std::vector<std::unique_ptr<FakeArray<int>>> ints;
    std::vector<std::unique_ptr<FakeArray<float>>> floats;
};

// The result word starts at kUntouched, so a caller can tell a row that wrote 0 from one that
// wrote nothing.
std::intptr_t Call(std::uint32_t number, Words& w, bool* served = nullptr)
{
    std::intptr_t result = kUntouched;
    const bool ok = CallSealEngineFunction(number, w.words.data(), &result);
    if (served)
        *served = ok;
    else
        EXPECT_TRUE(ok) << number;
    return result;
}

// The kind must be a real letter: strchr also finds the terminator, so '\0' would be reported as
// present in every row.
bool Takes(const SealEngineFunction& f, char kind) { return std::strchr(f.arguments, kind) != nullptr; }

TEST(SealEngineTable, EveryRowHasItsNameAndArgumentWords)
{
    const auto rows = SealEngineFunctions();
    // Both sizes are asserted, not just expected, because the loop below indexes all three tables
    // with one counter and would run past the end of a shorter one.
    ASSERT_EQ(rows.size(), std::size(kExpected));
    ASSERT_EQ(kSealEngineLibrary.functions.size(), rows.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
        SCOPED_TRACE(n);
        // Other tests here use SealEngineFunctions()[n] to mean function n, which holds only while
        // each row's number equals its position.
        EXPECT_EQ(rows[n].number, int(n));
        EXPECT_STREQ(rows[n].name, kExpected[n].name);
        EXPECT_EQ(ArgumentWordCount(rows[n].arguments), kExpected[n].words);
        // The library table that scripts bind against has its own word counts and names, so it is
        // compared separately from the dispatcher's rows.
        EXPECT_EQ(kSealEngineLibrary.functions[n].argumentWords, kExpected[n].words);
        EXPECT_STREQ(kSealEngineLibrary.functions[n].name, kExpected[n].name);
    }
}

TEST(SealEngineTable, ArgumentAndResultKinds)
{
    // Each entry gives the argument letters and the result letter. Seen together with the
    // declaration test, i, f, b and s are int, float, bool and string, a capital is a reference, a
    // and g are int and float arrays, and p and o are declared as plain int. So 294, "pggg", is
    // declared as int followed by three array_float.
    const std::map<int, std::pair<const char*, char>> spots{
        {0, {"", 'i'}},         {7, {"i", 'v'}},        {9, {"pi", 'b'}},        {13, {"poS", 'b'}},
        {16, {"poFFF", 'b'}},   {24, {"po", 'f'}},      {46, {"pob", 'b'}},      {57, {"poiI", 'b'}},
        {80, {"po", 'f'}},      {128, {"poii", 'b'}},   {145, {"poS", 'v'}},     {149, {"pofffifffi", 'b'}},
        {163, {"pooii", 'b'}},  {166, {"poII", 'b'}},   {211, {"pFFF", 'v'}},    {222, {"piiii", 'b'}},
        {223, {"pfffff", 'b'}}, {233, {"pi", 'b'}},     {289, {"poiiFFF", 'b'}}, {291, {"pfffffffFFF", 'b'}},
        {294, {"pggg", 'b'}},   {296, {"pfffII", 'b'}}, {302, {"s", 'f'}},       {312, {"pa", 'b'}},
        {314, {"p", 'i'}},
    };
    for (const auto& [n, kinds] : spots) {
        EXPECT_STREQ(SealEngineFunctions()[n].arguments, kinds.first) << n;
        EXPECT_EQ(SealEngineFunctions()[n].result, kinds.second) << n;
    }
    // The exact set matters to the dispatch tests: a row with result v must leave the result word
    // alone, so a row that gained or lost its result would change what they expect.
    std::set<int> none;
    for (const SealEngineFunction& f : SealEngineFunctions())
        if (f.result == 'v')
            none.insert(f.number);
    EXPECT_EQ(none, (std::set<int>{7, 145, 146, 211}));
}

// The failure values that are not false or 0: -1, 1 and 1.0.
TEST(SealEngineTable, FailureValues)
{
    // Holds just the exceptions; a number that is missing from the map is expected to fail with 0.
    std::map<int, std::int32_t> expected;
    // For NewPlugin, 0 could not signal failure, because the first scene made is given the number
    // 0.
    for (int n : {0, 8, 100, 106, 123, 127, 140, 141, 227, 240, 241, 253, 271})
        expected[n] = -1;
    for (int n : {6,  30,  44,  45,  48,  83,  84,  85,  91,  92,  93,  94,  95,  96, 97,
                  98, 220, 221, 225, 238, 256, 257, 258, 259, 267, 268, 269, 298, 299})
        expected[n] = 1;
    // The table keeps a float failure value as its raw bits. 1.0f is the word 0x3F800000, so an
    // integer 1 in these rows would be read back as a tiny fraction and not as 1.0.
    for (int n : {24, 25, 26, 300, 301})
        expected[n] = std::bit_cast<std::int32_t>(1.0f);
    // Walks the whole table and not just the listed numbers, so a row that wrongly gained a
    // non-zero failure value is caught as well.
    for (const SealEngineFunction& f : SealEngineFunctions()) {
        const auto it = expected.find(f.number);
        EXPECT_EQ(f.failureWord, it == expected.end() ? 0 : it->second) << f.name;
    }
}

TEST(SealEngineDispatch, NumbersPastTheTableAreRefused)
{
    std::intptr_t args[4] = {};
    // 315 is the first number after the last row, 314. The two large values are negative when read
    // as signed, so a signed comparison with the table size would let them through to a bad index.
    for (std::uint32_t n : {315u, 316u, 0xFFFFFFFFu, 0x80000000u}) {
        std::intptr_t result = kUntouched;
        EXPECT_FALSE(CallSealEngineFunction(n, args, &result)) << n;
        EXPECT_EQ(result, kUntouched);
    }
    std::intptr_t result = kUntouched;
    // A refusal is a false return with the result word untouched. That differs from a bad plug-in
    // number, where the call returns true and the row's failure value is written.
    EXPECT_FALSE(CallSealEngineFunction(1, nullptr, &result)) << "argument words missing";
    EXPECT_FALSE(CallSealEngineFunction(6, args, nullptr)) << "result word missing";
    EXPECT_EQ(result, kUntouched);
}

// A bad plug-in (none at all, negative, past the table, a removed slot) or a
// bad instance gives every function its failure value and changes nothing;
// the functions without a result leave the result word alone.
TEST(SealEngineDispatch, BadPluginOrInstanceAnswersTheFailureValue)
{
    FakeTarget target;
    struct Case {
        const char* what;
        bool withTarget;
        int p;
        int i;
    };
    // The edges come from FakeTarget: 3 is its plug-in slot count and also the instance slot count
    // of scene 0. The last three cases use the valid plug-in 0, so that the instance number alone
    // is wrong.
    const Case cases[] = {
        {"no engine", false, 0, 0},   {"negative P", true, -1, 0}, {"P at the slot count", true, 3, 0},
        {"removed P", true, 1, 0},    {"negative I", true, 0, -1}, {"I at the slot count", true, 0, 3},
        {"empty I slot", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, because the first one runs with no target at all. Its
        // destructor clears the target again before the next case.
        ScopedTarget scoped(c.withTarget ? &target : nullptr);
        // Reads any plug-in other than 0 as bad, which holds for the cases above. A new case using
        // the valid plug-in 2 would be misjudged here.
        const bool badPlugin = !c.withTarget || c.p != 0;
        for (const SealEngineFunction& f : SealEngineFunctions()) {
            // A row is called only if this case is bad for it. Row 16, "poFFF", is tried in all
            // seven cases; row 211, "pFFF", is tried in the first four, as it has no instance to
            // be wrong; a row without a plug-in argument, such as 302, is left out.
            const bool checked = Takes(f, 'p') && (badPlugin || Takes(f, 'o'));
            // Row 9 treats a missing instance as success, so its answers, the one for a bad
            // plug-in included, are checked in ValidObjectsReachTheHandlers.
            if (!checked || f.number == 9)
                continue;
            Words w(f, c.p, c.i);
            const std::intptr_t result = Call(std::uint32_t(f.number), w);
            EXPECT_EQ(result, f.result == 'v' ? kUntouched : FailureResultWord(f.result, f.failureWord)) << f.name;
            w.ExpectUntouched(f);
        }
    }
    ScopedTarget scoped(&target);
    // The second instance of 163 and 164 is checked too.
    for (std::uint32_t n : {163u, 164u}) {
        // Plug-in 0 and its instance 0 are valid, while the second instance, 1, is the empty slot.
        // Just the check of that third word can make the call fail.
        std::intptr_t args[5] = {0, 0, 1, 0, 0};
        std::intptr_t result = kUntouched;
        EXPECT_TRUE(CallSealEngineFunction(n, args, &result));
        EXPECT_EQ(result, 0);
    }
    // A bad P gives 24 its 1.0.
    std::intptr_t args[2] = {1, 0};
    // Starts at 0 and not at the marker, so the 1.0 below can only have been written by the call.
    std::intptr_t result = 0;
    EXPECT_TRUE(CallSealEngineFunction(24, args, &result));
    // The result word may be 64 bits wide, and bit_cast needs equal sizes, so the low 32 bits are
    // taken first.
    EXPECT_EQ(std::bit_cast<float>(std::uint32_t(result)), 1.0f);
}

// With no engine behind them, every other function answers its failure value
// too; the reserved numbers answer their constants, 80-82 even for a valid P and I.
TEST(SealEngineDispatch, ValidObjectsReachTheHandlers)
{
    FakeTarget target;
    ScopedTarget scoped(&target);
    // These rows can answer from the target's slot tables, or for 302 from the string alone, so
    // their results are not failure values. They are left out of the loop, and 302 has a test of
    // its own.
    const std::set<int> own{2, 3, 9, 170, 302, 314};
    for (const SealEngineFunction& f : SealEngineFunctions()) {
        if (own.count(f.number))
            continue;
        // Plug-in 0 and instance 0 both exist in FakeTarget, so the slot checks pass and the
        // answer comes from what lies behind them.
        Words w(f, 0, 0);
        const std::intptr_t result = Call(std::uint32_t(f.number), w);
        EXPECT_EQ(result, f.result == 'v' ? kUntouched : FailureResultWord(f.result, f.failureWord)) << f.name;
        w.ExpectUntouched(f);
    }
    std::intptr_t args[3] = {0, 0, 0};
    // Serves rows of at most three words; the third stays 0. The result is reset to the marker on
    // each call, so a value left by an earlier call cannot pass for an answer.
    auto call = [&](std::uint32_t n, std::intptr_t p, std::intptr_t i = 0) {
        args[0] = p, args[1] = i;
        std::intptr_t result = kUntouched;
        EXPECT_TRUE(CallSealEngineFunction(n, args, &result));
        return result;
    };
    // The three calls use three different valid pairs, among them the instance in slot 2 behind
    // the hole. The rows return floats, and the word 0 is also 0.0f.
    EXPECT_EQ(call(80, 0, 0), 0);
    EXPECT_EQ(call(81, 2, 0), 0);
    EXPECT_EQ(call(82, 0, 2), 0);
    EXPECT_EQ(call(2, 0), 3) << "empty slots count";
    // Both rows must agree on a live slot, the removed slot 1 and slot 3, the first past the
    // table.
    for (std::uint32_t n : {3u, 170u}) {
        EXPECT_EQ(call(n, 0), 1);
        EXPECT_EQ(call(n, 1), 0);
        EXPECT_EQ(call(n, 3), 0);
    }
    // Counts slots, not live instances: scene 0 answers 3 although its slot 1 is empty. The
    // removed plug-in 1 answers the failure value 0.
    EXPECT_EQ(call(314, 0), 3);
    EXPECT_EQ(call(314, 2), 1);
    EXPECT_EQ(call(314, 1), 0);
    // Releasing an instance that is not there succeeds; a bad P does not.
    EXPECT_EQ(call(9, 0, 1), 1);
    EXPECT_EQ(call(9, 0, 3), 1);
    EXPECT_EQ(call(9, 0, -1), 1);
    EXPECT_EQ(call(9, 1, 5), 0);
    SetSealEngineTarget(nullptr);
    EXPECT_EQ(call(2, 0), 0);
}

// The sprite engine's binder as far as the scenes' rows reach it.
class RecordingBinder final : public IDrawD3DPluginManager {
public:
    // The counts are constants because the binder is a member of the fixture, which decides its
    // lifetime; no reference held by the engine may delete it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    // The comma expression stores first and then returns true. Binding a sprite that is already
    // bound replaces its plug-in.
    bool Bind(int sprite, IDrawD3DPlugin* plugin) override { return bound[sprite] = plugin, true; }
    // Answers false for a sprite that has no binding, as erase then removes nothing.
    bool Unbind(int sprite) override { return bound.erase(sprite) != 0; }
    // Removes the plug-in from each sprite it is bound to, and reports success even if there was
    // none.
    bool UnbindEverywhere(IDrawD3DPlugin* plugin) override
    {
        std::erase_if(bound, [plugin](const auto& b) { return b.second == plugin; });
        return true;
    }
    bool IsBound(int sprite) override { return bound.count(sprite) != 0; }

    // Maps sprite number to plug-in without owning it. The tests compare these pointers with those
    // the engine finds by number, so a binding left behind by a released scene would show up.
    std::map<int, IDrawD3DPlugin*> bound;
};

// The plug-in and engine-core rows dispatched to a real engine.
class SealEngineOnTheEngine : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so the rig's App already exists when it
    // becomes the target.
    SealEngineOnTheEngine() { SetSealEngineTarget(&rig_.App()); }
    // The body runs before the members are destroyed, so the dispatcher lets go of the App while
    // it is still alive, and a later test starts with no engine.
    ~SealEngineOnTheEngine() override { SetSealEngineTarget(nullptr); }

    // Hides the free Call inside this fixture. It takes plain words instead of a Words object, as
    // these tests pass chosen numbers and no references.
    std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args = {})
    {
        return rowtest::CallRow(number, std::move(args));
    }
    // Looked up afresh at each use, since a released number is handed to the next new scene and
    // may then stand for another object.
    CPlugin* Plugin(int n) { return rig_.App().FindPlugin(n); }

    // Must be declared before rig_, which is given its address: members are built in this order
    // and destroyed in reverse, so the binder outlives the engine that uses it.
    RecordingBinder binder_;
    testsupport::SealEngineRig rig_{&binder_};
};

TEST_F(SealEngineOnTheEngine, ScenesAreMadeBoundAndReleasedByNumber)
{
    EXPECT_EQ(Call(5, {0}), 0) << "no plug-in ever: unbinding fails";
    struct Step {
        const char* what;
        std::uint32_t number;
        std::vector<std::intptr_t> args;
        std::intptr_t result;
    };
    // The steps share one engine, and each builds on those before it, so their order is part of
    // the test. Three scenes are made, releasing 1 leaves a hole while the slot count stays 3, and
    // the next new scene fills that hole and is numbered 1, not 3.
    const Step steps[] = {
        {"new", 0, {}, 0},
        {"new", 0, {}, 1},
        {"new", 0, {}, 2},
        {"bind 1 to sprite 7", 4, {1, 7}, 1},
        {"unbind 1", 5, {1}, 1},
        {"bind 2 to sprite 8", 4, {2, 8}, 1},
        {"release 1", 1, {1}, 1},
        {"slots, the empty one included", 2, {}, 3},
        {"1 does not exist", 3, {1}, 0},
        {"1 is not valid", 170, {1}, 0},
        {"2 exists", 3, {2}, 1},
        {"0 is valid", 170, {0}, 1},
        {"release 1 again", 1, {1}, 0},
        {"new takes the freed slot", 0, {}, 1},
        {"and the table keeps its length", 2, {}, 3},
        {"1 exists again", 3, {1}, 1},
    };
    for (const Step& s : steps)
        EXPECT_EQ(Call(s.number, s.args), s.result) << s.what;
    // Compares the whole map, so a leftover entry for sprite 7 fails as surely as a missing or
    // wrong one for sprite 8.
    EXPECT_EQ(binder_.bound, (std::map<int, IDrawD3DPlugin*>{{8, Plugin(2)}}))
        << "unbinding and releasing let go of sprite 7";
    EXPECT_EQ(Plugin(1)->spriteNumber, -1) << "the new scene is unbound";
    EXPECT_EQ(Plugin(2)->spriteNumber, 8);
}

TEST_F(SealEngineOnTheEngine, EngineCoreRowsReachTheScene)
{
    // The two declarators are evaluated from left to right, so a is 0 and b is 1.
    const int a = int(Call(0)), b = int(Call(0));
    ASSERT_EQ(b, 1);
    EXPECT_EQ(Call(227, {a}), 0) << "a new scene is not drawn";
    EXPECT_EQ(Call(226, {a, 2}), 1);
    EXPECT_EQ(Call(227, {a}), 2);
    // Scene b still answers 0 after a was set to 2, so the mode is kept per scene.
    EXPECT_EQ(Call(227, {b}), 0);
    // Checked while the draw mode is 2, before the next call turns drawing off again.
    EXPECT_NE(Plugin(a)->Engine().View(), nullptr);
    EXPECT_EQ(Call(226, {a, 0}), 1);
    EXPECT_EQ(Call(227, {a}), 0);

    EXPECT_EQ(Call(307, {a}), 1) << "thread loading is on from the start";
    EXPECT_EQ(Call(306, {a, 0}), 1);
    EXPECT_EQ(Call(307, {a}), 0);
    EXPECT_EQ(Call(306, {a, 2}), 1) << "any non-zero word is on";
    EXPECT_EQ(Call(307, {a}), 1);
    EXPECT_EQ(Call(297, {a}), 0) << "nothing loads";

    // Suspends b alone and asks a in between, which shows that the state belongs to one scene and
    // not to the whole engine.
    EXPECT_EQ(Call(310, {b}), 0);
    EXPECT_EQ(Call(309, {b}), 1);
    EXPECT_EQ(Call(310, {b}), 1);
    EXPECT_EQ(Call(310, {a}), 0);
    EXPECT_EQ(Call(311, {b}), 1);
    EXPECT_EQ(Call(310, {b}), 0);

    EXPECT_EQ(Call(308, {b}), 1);
    // The call names scene b, but the counter sits on the resource manager held by the App.
    EXPECT_EQ(rig_.App().ResourceManager()->clears, 1);

    // Releasing a first leaves an empty slot in front of b, so setting the speed of all scenes has
    // to step over it to reach b.
    EXPECT_EQ(Call(1, {a}), 1);
    EXPECT_EQ(Call(7, {-3}), kUntouched) << "no result";
    EXPECT_EQ(Plugin(b)->Engine().Clock().speed, -3) << "stored unchecked";
    EXPECT_EQ(Call(0), a);
    // The speed of -3 was given to the scenes that existed at the time. The new scene in slot a
    // does not inherit it.
    EXPECT_EQ(Plugin(a)->Engine().Clock().speed, 1) << "a later scene starts at 1";
}

// A negative number, one past the table and a released scene's number give
// each row its failure value and change nothing.
TEST_F(SealEngineOnTheEngine, BadPluginNumbersGiveTheFailureValue)
{
    ASSERT_EQ(Call(0), 0);
    ASSERT_EQ(Call(0), 1);
    // Leaves scene 0 alive and slot 1 empty in a table of length 2, which makes -1, 1, 2 and 1000
    // below the negative, released, first-past-the-end and far-out numbers.
    ASSERT_EQ(Call(1, {1}), 1);
    // 227 fails with -1 because 0 is a real draw mode, the one a new scene has.
    const std::pair<std::uint32_t, std::intptr_t> rows[] = {
        {1, 0},   {3, 0},   {4, 0},   {5, 0},   {170, 0}, {226, 0}, {227, -1},
        {297, 0}, {306, 0}, {307, 0}, {308, 0}, {309, 0}, {310, 0}, {311, 0},
    };
    for (std::intptr_t bad : {-1, 1, 2, 1000}) {
        // The second word, 1, is there for the rows that take two arguments, 4, 226 and 306. It is
        // a usable value, so the plug-in number is what makes them fail.
        for (const auto& [number, failure] : rows)
            EXPECT_EQ(Call(number, {bad, 1}), failure) << number << " of plug-in " << bad;
    }
    // Scene 0 is looked at after all the bad calls: the table length, the cache counter, the
    // bindings and two settings must be as they were, so no bad number was redirected to a live
    // scene.
    EXPECT_EQ(Call(2), 2);
    EXPECT_EQ(rig_.App().ResourceManager()->clears, 0);
    EXPECT_TRUE(binder_.bound.empty());
    EXPECT_EQ(Call(307, {0}), 1) << "scene 0 untouched";
    EXPECT_EQ(Call(227, {0}), 0);
}

// Without an engine behind the dispatcher there is no scene to make or speed up.
TEST(SealEngineDispatch, SceneRowsWithoutAnEngine)
{
    // The 5 is the speed for row 7; row 0 takes no arguments. Both calls still return true, as a
    // missing engine is a failure of the row and not a refusal of the number.
    std::intptr_t args[2] = {5, 0};
    std::intptr_t result = kUntouched;
    EXPECT_TRUE(CallSealEngineFunction(0, args, &result));
    EXPECT_EQ(result, -1);
    result = kUntouched;
    EXPECT_TRUE(CallSealEngineFunction(7, args, &result));
    EXPECT_EQ(result, kUntouched);
}

TEST(SealEngineDispatch, BoolWordsAreReadAsTrue)
{
    std::intptr_t words[2] = {2, 0};
    std::intptr_t result = 0;
    // Built directly on the words, without a target or the dispatcher, to test the reading and
    // returning of flags by themselves.
    CSealCall call(nullptr, CLibraryArgs(words), &result);
    EXPECT_TRUE(call.Bool(0));
    EXPECT_FALSE(call.Bool(1));
    // The word 2 is read as true and comes back as 1, so a script never sees the original non-zero
    // value.
    call.Return(call.Bool(0));
    EXPECT_EQ(result, 1);
}

TEST(SealEngineDispatch, StringToFloatReadsExactlyOneValue)
{
    // Leading blanks are skipped and reading stops at the first character that does not fit: "
    // -2e1xyz" gives -2 times 10, and "3 4" gives 3. Text without a number gives 0.
    const std::pair<const char*, float> cases[] = {
        {"1.5", 1.5f}, {"  -2e1xyz", -20.0f}, {"abc", 0.0f}, {"", 0.0f}, {"3 4", 3.0f},
    };
    for (const auto& [text, value] : cases) {
        FakeString s(text);
        std::intptr_t args[1] = {reinterpret_cast<std::intptr_t>(&s)};
        std::intptr_t result = kUntouched;
        EXPECT_TRUE(CallSealEngineFunction(302, args, &result));
        EXPECT_EQ(std::bit_cast<float>(std::uint32_t(result)), value) << text;
    }
    std::intptr_t none[1] = {0};
    std::intptr_t result = kUntouched;
    EXPECT_TRUE(CallSealEngineFunction(302, none, &result)) << "a null string reads as empty";
    EXPECT_EQ(result, 0);
}

TEST(SealEngineDeclaration, EveryFunctionInItsPlace)
{
    const std::string text = SealEngineDeclaration();
    std::vector<std::string> lines;
    // Collects just the text that ends in a newline, so the closing "end" must have one too or the
    // line count comes out one short.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    // 315 functions, the library line in front and the end line behind.
    ASSERT_EQ(lines.size(), 317u);
    EXPECT_EQ(lines.front(), "library SealEngine");
    EXPECT_EQ(lines.back(), "end");
    const std::map<int, std::string> spots{
        {0, "  function int NewPlugin"},
        {7, "  function void SetAllPluginSpeed int"},
        {16, "  function bool GetInstancePos int int ref_float ref_float ref_float"},
        {31, "  function float Reserved31"},
        {46, "  function bool SetInstanceVisible int int bool"},
        {79, "  function bool GetPolyDataEntryName int int int ref_string"},
        {166, "  function bool GetParticleEffectFrameRange int int ref_int ref_int"},
        {294, "  function bool GetPathPoints int array_float array_float array_float"},
        {302, "  function float StringToFloat string"},
        {312, "  function bool GetColorHistogram int array_int"},
        {314, "  function int GetNumofInstance int"},
    };
    // Function n stands on line n + 1, since the library line takes index 0.
    for (const auto& [n, line] : spots)
        EXPECT_EQ(lines[std::size_t(n) + 1], line) << n;
}

// An assembled script binds the functions by the declaration and calls them
// with its own argument words.
TEST(SealEngineDeclaration, ScriptCallsReachTheRows)
{
    FakeTarget target;
    ScopedTarget scoped(&target);
    // Stands in for the normal lookup by name and answers null for unknown names. Unlike the
    // target it has no scope guard, so it is set back to null by hand after the run.
    kelp3vm::SetScriptLibraryResolver([](std::string_view name) -> const ScriptLibrary* {
        if (name == "SealEngine")
            return &kSealEngineLibrary;
        return name == "MarmotModelEngine" ? &marmot::kMarmotModelEngineLibrary : nullptr;
    });
    // Arguments are pushed in declared order and each result stays on the stack. GetInstanceScaleX
    // gets plug-in 1, the removed one, and so answers its failure value 1.0, while Reserved80 gets
    // a valid pair and answers 0.
    const std::string body = "PUSH 2; CALLHLL SealEngine IsExistPlugin; "
                             "CALLHLL SealEngine GetNumofPlugin; "
                             "S_PUSH \"1.5\"; CALLHLL SealEngine StringToFloat; "
                             "PUSH 1; PUSH 0; CALLHLL SealEngine GetInstanceScaleX; "
                             "PUSH 0; PUSH 0; CALLHLL SealEngine Reserved80; "
                             "CALLHLL SealEngine Reserved300; "
                             "CALLHLL MarmotModelEngine Update";
    const testsupport::Outcome outcome = testsupport::RunProgram(
        testsupport::MainProgram(body, SealEngineDeclaration() + marmot::MarmotModelEngineDeclaration()));
    kelp3vm::SetScriptLibraryResolver(nullptr);
    // The script stack holds 32-bit words, so float results are compared by their bits.
    const auto bits = [](float f) { return std::bit_cast<std::int32_t>(f); };
    EXPECT_EQ(outcome.stack, (std::vector<std::int32_t>{1, 3, bits(1.5f), bits(1.0f), 0, bits(1.0f), 1}))
        << outcome.errors;
}

} // namespace
} // namespace sealengine
