// The scene-setting functions of the SealEngine library, called through the
// dispatcher on scenes of a real component: which member each row sets and
// reads, a new scene's values, the lists' index rules, the render options,
// the light parameters, and the failure values of a bad plug-in number.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/core/setting_rows.h"
#include "engine3d/model/light_param_list.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/support/seal_engine_rig.h"

namespace sealengine {
namespace {

using rowtest::kUntouched;
// Start value for script variables in the failure checks. It differs from the values the float
// tests here store or expect, so a variable still holding it afterwards shows that the row wrote
// nothing.
constexpr float kRefUntouched = -77.0f;

using rowtest::AsFloat;
using rowtest::F;

// Each test starts with three freshly made scenes, the last of them already removed. Tests change
// a_ through numbered rows and use b_ as the control: a row that wrote to a wrong or shared scene
// would show up there.
class SceneSettingsRows : public ::testing::Test {
protected:
    // Row 0 makes a scene and answers its number, row 1 removes one. Numbers run 0, 1, 2, so
    // removing the last leaves a_ and b_ valid and gives BadPlugins a number that once named a
    // scene. Adding another scene here or in a test may turn removed_ or removed_ + 1 into a live
    // number.
    SceneSettingsRows()
    {
        a_ = int(Call(0));
        b_ = int(Call(0));
        removed_ = int(Call(0));
        Call(1, {removed_});
        EXPECT_EQ(b_, 1) << "scenes made";
    }

    // Arguments travel as machine words in script order: integers as they are, floats through F,
    // script variables through Ref. The answer is the raw result word, which stays kUntouched when
    // a row gives no result.
    std::intptr_t Call(std::uint32_t number, std::vector<std::intptr_t> args = {})
    {
        return rowtest::CallRow(number, std::move(args));
    }
    // For rows whose result word carries a float; a plain integer comparison of that word would
    // not see the float's value.
    float CallFloat(std::uint32_t number, std::vector<std::intptr_t> args) { return AsFloat(Call(number, args)); }
    // Passes a variable the way a script passes one by reference, as its address in a word. The
    // variable must outlive the call, and its type must match what the row writes: 182 is given an
    // int32, 183 a float.
    std::intptr_t Ref(void* variable) { return reinterpret_cast<std::intptr_t>(variable); }
    // Direct access to the component, past the dispatcher. Checking the member here as well as
    // through the getter catches a setter and getter that agree with each other but use the wrong
    // member.
    CSealModel& Scene(int plugin) { return rig_.Scene(plugin); }
    // Plug-in numbers that name no scene.
    std::vector<std::intptr_t> BadPlugins() const { return {-1, removed_, removed_ + 1, 1000}; }

    // As a member it exists before the constructor body makes its first Call.
    testsupport::SealEngineTargetRig rig_;
    int a_ = -1;
    int b_ = -1;
    int removed_ = -1;
};

// One value member: its setter and getter (result word), the member it lands
// in, a new scene's value, a value to store, and the getter's answer for a bad P.
struct ValueRow {
    std::uint32_t set;
    std::uint32_t get;
    // Chooses both how the value is packed into the argument word and how the getter's word is
    // read back.
    bool isFloat;
    // Reads the member straight from the settings. Double holds every int32 and float exactly, so
    // one signature serves both kinds.
    std::function<double(const SceneSettings&)> member;
    double fresh;
    double value;
    // Usually 0, but the getters 240, 241 and 253 answer -1.
    double badPlugin;
};

// For each pair the order matters: the new scene's value is read first, then the bad numbers are
// tried, then the real store is made. The final look at b_ therefore also covers a bad number that
// landed in scene 1.
TEST_F(SceneSettingsRows, ValueMembersStartAtTheirDefaultsAndReadBack)
{
    using S = const SceneSettings&;
    // Values outside any sensible range: setters store without checks.
    const ValueRow rows[] = {
        {188, 189, true, [](S s) { return s.sceneFactor; }, 0.5, -2.25, 0},
        {202, 192, false, [](S s) { return s.shadowMapLevel; }, 2, -5, 0},
        {204, 208, false, [](S s) { return s.fogValue; }, 0, 77, 0},
        {205, 209, true, [](S s) { return s.sceneValue2; }, 1.0, 3.5, 0},
        {206, 210, true, [](S s) { return s.sceneValue3; }, 10.0, -0.125, 0},
        {212, 213, true, [](S s) { return s.softFogEdgeWidth; }, 1.0, 8.0, 0},
        {214, 215, true, [](S s) { return s.sceneFloat1; }, 0.02f, 0.75, 0},
        {216, 217, true, [](S s) { return s.sceneFloat2; }, 0.0, 1e6, 0},
        {230, 240, false, [](S s) { return s.shadowMode; }, 0, 3, -1},
        {231, 241, false, [](S s) { return s.bumpMode; }, 0, 2, -1},
        {232, 242, false, [](S s) { return s.sceneSwitch1; }, 0, 9, 0},
        {233, 243, false, [](S s) { return s.fogSwitch; }, 0, 2, 0},
        {234, 244, false, [](S s) { return s.specularValue; }, 0, -4, 0},
        {235, 245, false, [](S s) { return s.lightMapValue; }, 0, 12, 0},
        {236, 246, false, [](S s) { return s.softFogEdgeValue; }, 0, 6, 0},
        {237, 247, false, [](S s) { return s.ssaoStrength; }, 0, 40, 0},
        {239, 249, false, [](S s) { return s.sceneSwitch4; }, 0, 11, 0},
        {254, 252, false, [](S s) { return s.textureReduction; }, 0, 3, 0},
        {255, 253, false, [](S s) { return s.sceneCountValue; }, 1, 0, -1},
        {261, 260, false, [](S s) { return s.sceneSwitch2; }, 0, 13, 0},
        {263, 262, false, [](S s) { return s.sceneSwitch3; }, 0, 14, 0},
    };
    // Integer answers are narrowed to 32 bits before comparing, so a stored -5 reads as -5
    // whatever the upper half of the word holds.
    auto get = [&](const ValueRow& r, std::intptr_t p) {
        const std::intptr_t word = Call(r.get, {p});
        return r.isFloat ? double(AsFloat(word)) : double(std::int32_t(word));
    };
    for (const ValueRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "rows " << r.set << "/" << r.get);
        EXPECT_FLOAT_EQ(get(r, a_), r.fresh);
        const std::intptr_t word = r.isFloat ? F(float(r.value)) : std::intptr_t(r.value);
        for (std::intptr_t bad : BadPlugins()) {
            EXPECT_EQ(Call(r.set, {bad, word}), 0);
            EXPECT_EQ(get(r, bad), r.badPlugin);
        }
        EXPECT_EQ(Call(r.set, {a_, word}), 1);
        EXPECT_FLOAT_EQ(r.member(Scene(a_).settings), r.value);
        EXPECT_FLOAT_EQ(get(r, a_), r.value);
        EXPECT_FLOAT_EQ(r.member(Scene(b_).settings), r.fresh) << "the other scene keeps its value";
    }
}

// Members with no getter of their own.
TEST_F(SceneSettingsRows, SetOnlyMembersLandInTheirPlace)
{
    EXPECT_EQ(Call(194, {a_, 4}), 1);
    EXPECT_EQ(Call(199, {a_, F(0.5f)}), 1);
    EXPECT_EQ(Call(200, {a_, F(0.01f)}), 1);
    // The values 1 to 9 run on through 195 and 197, so a swapped argument or a vector filled from
    // the wrong offset changes the result. Row 197 fills two vectors from its six values.
    EXPECT_EQ(Call(195, {a_, F(1), F(2), F(3)}), 1);
    EXPECT_EQ(Call(197, {a_, F(4), F(5), F(6), F(7), F(8), F(9)}), 1);
    const SceneSettings& s = Scene(a_).settings;
    EXPECT_EQ(s.shadowFitting, 4);
    EXPECT_EQ(s.sceneValue1, 0.5f);
    EXPECT_EQ(s.shadowBias, 0.01f);
    EXPECT_EQ((std::vector<float>{s.sceneVector1.x, s.sceneVector1.y, s.sceneVector1.z}),
              (std::vector<float>{1, 2, 3}));
    EXPECT_EQ((std::vector<float>{s.sceneVector2.x, s.sceneVector2.y, s.sceneVector2.z}),
              (std::vector<float>{4, 5, 6}));
    EXPECT_EQ((std::vector<float>{s.sceneVector3.x, s.sceneVector3.y, s.sceneVector3.z}),
              (std::vector<float>{7, 8, 9}));
    // One argument list serves all five rows: it is long enough for 197, and the others get more
    // words than they need.
    for (std::uint32_t n : {194u, 199u, 200u, 195u, 197u})
        EXPECT_EQ(Call(n, {removed_, 1, 1, 1, 1, 1, 1}), 0) << n;
    EXPECT_EQ(Scene(b_).settings.shadowBias, 0.007f) << "a new scene's bias";
}

// Getters that write script variables: a bad P leaves them alone.
TEST_F(SceneSettingsRows, DepthOfFieldThroughReferences)
{
    // Starts at neither 0 nor 1, so reading 0 shows that the getter really wrote the variable.
    std::int32_t on = 5;
    EXPECT_EQ(Call(182, {a_, Ref(&on)}), 1);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(Call(178, {a_, 2}), 1) << "any non-zero word is on";
    EXPECT_EQ(Call(182, {a_, Ref(&on)}), 1);
    EXPECT_EQ(on, 1);
    const std::pair<std::uint32_t, std::uint32_t> pairs[] = {{179, 183}, {180, 184}, {181, 185}};
    float value = 0;
    // Each setter's own number is the value it stores, 179 to 181, so the three members end up
    // different and a mixed-up pair cannot pass. That is also why focalLength is 181 below.
    for (const auto& [set, get] : pairs) {
        EXPECT_EQ(Call(get, {a_, Ref(&value)}), 1);
        EXPECT_EQ(value, 0.0f) << get;
        EXPECT_EQ(Call(set, {a_, F(float(set))}), 1);
        EXPECT_EQ(Call(get, {a_, Ref(&value)}), 1);
        EXPECT_EQ(value, float(set));
    }
    EXPECT_EQ(Scene(a_).settings.focalLength, 181.0f) << "millimetres as given";
    // A zero word in place of the variable's address makes the getter answer 0 even though the
    // scene is valid.
    EXPECT_EQ(Call(182, {a_, 0}), 0) << "no variable";
    EXPECT_EQ(Call(183, {a_, 0}), 0);
    for (std::intptr_t bad : BadPlugins()) {
        std::int32_t keepInt = 5;
        float keep = kRefUntouched;
        EXPECT_EQ(Call(182, {bad, Ref(&keepInt)}), 0);
        EXPECT_EQ(Call(183, {bad, Ref(&keep)}), 0);
        EXPECT_EQ(Call(178, {bad, 1}), 0);
        EXPECT_EQ(keepInt, 5);
        EXPECT_EQ(keep, kRefUntouched);
    }
}

TEST_F(SceneSettingsRows, ThreeValueMembers)
{
    float x = 0, y = 0, z = 0;
    // Captures by reference, so each call returns the variables as they are at that moment.
    auto three = [&] { return std::vector<float>{x, y, z}; };
    EXPECT_EQ(Call(187, {a_, Ref(&x), Ref(&y), Ref(&z)}), 1);
    EXPECT_EQ(three(), (std::vector<float>{0, -1, 0})) << "the light comes from above";
    EXPECT_EQ(Call(186, {a_, F(1), F(2), F(3)}), 1);
    EXPECT_EQ(Call(187, {a_, Ref(&x), Ref(&y), Ref(&z)}), 1);
    EXPECT_EQ(three(), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Call(196, {a_, F(4), F(5), F(6)}), 1) << "the same direction";
    EXPECT_EQ(Call(187, {a_, Ref(&x), Ref(&y), Ref(&z)}), 1);
    EXPECT_EQ(three(), (std::vector<float>{4, 5, 6}));

    // The colour getter has no result: the result word stays.
    EXPECT_EQ(Call(211, {a_, Ref(&x), Ref(&y), Ref(&z)}), kUntouched);
    EXPECT_EQ(three(), (std::vector<float>{1, 1, 1}));
    // Moved off 1.0 beforehand; otherwise the alpha check after 207 would pass even if the setter
    // left alpha alone.
    Scene(a_).settings.sceneColor[3] = 0.25f;
    EXPECT_EQ(Call(207, {a_, F(0.1f), F(0.2f), F(0.3f)}), 1);
    EXPECT_EQ(Call(211, {a_, Ref(&x), Ref(&y), Ref(&z)}), kUntouched);
    EXPECT_EQ(three(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(Scene(a_).settings.sceneColor[3], 1.0f) << "alpha written as 1.0";

    // Set to a non-zero value for the same reason: the 0.0 expected after 218 must come from the
    // setter.
    Scene(a_).settings.sceneFloatPairs[3] = 9.0f;
    EXPECT_EQ(Call(218, {a_, F(7), F(8), F(9)}), 1);
    EXPECT_EQ(Call(219, {a_, Ref(&x), Ref(&y), Ref(&z)}), 1);
    EXPECT_EQ(three(), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(Scene(a_).settings.sceneFloatPairs[3], 0.0f) << "the fourth value written as 0.0";

    // A missing variable: nothing written, false (no answer for 211).
    x = y = z = kRefUntouched;
    // The missing variable is the second, then the third, then the first. With the third missing,
    // x and y must still be untouched, so a row has to check all three addresses before it writes
    // any.
    EXPECT_EQ(Call(187, {a_, Ref(&x), 0, Ref(&z)}), 0);
    EXPECT_EQ(Call(211, {a_, Ref(&x), Ref(&y), 0}), kUntouched);
    EXPECT_EQ(Call(219, {a_, 0, Ref(&y), Ref(&z)}), 0);
    EXPECT_EQ(three(), (std::vector<float>(3, kRefUntouched)));

    for (std::intptr_t bad : BadPlugins()) {
        x = y = z = kRefUntouched;
        EXPECT_EQ(Call(187, {bad, Ref(&x), Ref(&y), Ref(&z)}), 0);
        EXPECT_EQ(Call(211, {bad, Ref(&x), Ref(&y), Ref(&z)}), kUntouched);
        EXPECT_EQ(Call(219, {bad, Ref(&x), Ref(&y), Ref(&z)}), 0);
        EXPECT_EQ(three(), (std::vector<float>(3, kRefUntouched)));
        for (std::uint32_t n : {186u, 196u, 207u, 218u})
            EXPECT_EQ(Call(n, {bad, F(1), F(1), F(1)}), 0) << n;
    }
}

// One list: its setter and getter, its length and a new scene's elements,
// and what the setter answers for an index outside the list.
struct ListRow {
    std::uint32_t set;
    std::uint32_t get;
    bool isFloat;
    // Its size is also the expected list length, from which the test derives the valid and the
    // outside indexes.
    std::vector<double> fresh;
    // True means the setter reports success for an outside index although it stores nothing, so
    // for those rows a result of 1 does not mean that a value was kept.
    bool outsideAnswer;
};

// Fills every element of a list, tries indexes outside it, then reads the whole list again to show
// that the outside calls changed nothing.
TEST_F(SceneSettingsRows, ListsByIndex)
{
    const ListRow rows[] = {
        {198, 190, true, {0, 0, 0, 0}, true},
        {201, 191, true, {0, 0, 0, 0}, true},
        {203, 193, true, {0.0, 0.965, 0.975, 1.0}, false},
        {250, 251, false, {0, 0, 0, 0, 0, 0}, false},
        {286, 285, true, {0, 0, 0, 0}, false},
        {288, 287, true, std::vector<double>(9, 0.0), true},
    };
    for (const ListRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "rows " << r.set << "/" << r.get);
        auto get = [&](std::intptr_t p, std::intptr_t index) {
            const std::intptr_t word = Call(r.get, {p, index});
            return r.isFloat ? double(AsFloat(word)) : double(std::int32_t(word));
        };
        // Element i gets 10 + i, so each element is distinct and differs from its fresh value. The
        // outside calls use value(99), which is 109 and would stand out if it were stored
        // anywhere.
        auto value = [&](int index) { return r.isFloat ? F(10.0f + float(index)) : std::intptr_t(10 + index); };
        const int n = int(r.fresh.size());
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(get(a_, i), r.fresh[std::size_t(i)]) << i;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(Call(r.set, {a_, i, value(i)}), 1) << i;
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(get(a_, i), 10.0 + i) << i;
        // Just below the list, just past its end, and far beyond it. For a list of four these are
        // -1, 4 and 1073741824.
        for (std::intptr_t outside : {std::intptr_t(-1), std::intptr_t(n), std::intptr_t(1 << 30)}) {
            EXPECT_EQ(Call(r.set, {a_, outside, value(99)}), r.outsideAnswer ? 1 : 0) << outside;
            // Getter 193 clamps its index instead of answering 0: at this point -1 would give 10
            // and 4 would give 13. SplitDepthClampsItsIndex covers it.
            if (r.get != 193) {
                EXPECT_EQ(get(a_, outside), 0.0) << outside;
            }
        }
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ(get(a_, i), 10.0 + i) << "nothing stored outside, nothing resized";
        EXPECT_FLOAT_EQ(get(b_, n - 1), r.fresh.back()) << "the other scene untouched";
        for (std::intptr_t bad : BadPlugins()) {
            EXPECT_EQ(Call(r.set, {bad, 0, value(0)}), 0);
            EXPECT_EQ(get(bad, 0), 0.0);
        }
    }
}

// Only the getter clamps. With the fresh list 0, 0.965, 0.975, 1, index -1 reads element 0 and
// index 99 reads element 3, while the setter refuses index 4.
TEST_F(SceneSettingsRows, SplitDepthClampsItsIndex)
{
    EXPECT_EQ(CallFloat(193, {a_, -1}), 0.0f);
    EXPECT_EQ(CallFloat(193, {a_, 99}), 1.0f);
    EXPECT_EQ(CallFloat(193, {a_, 2}), 0.975f);
    EXPECT_EQ(Call(203, {a_, 4, F(0.5f)}), 0);
    EXPECT_EQ(Call(203, {a_, 0, F(0.25f)}), 1);
    // Element 0 now holds 0.25, which tells clamping to the first element apart from a plain
    // failure value of 0.
    EXPECT_EQ(CallFloat(193, {a_, -7}), 0.25f);
    EXPECT_EQ(CallFloat(193, {a_, std::intptr_t(0x7FFFFFFF)}), 1.0f);
    // With no elements there is no last index to clamp to, so the getter must handle an empty list
    // before it indexes.
    Scene(a_).settings.splitDepths.clear();
    EXPECT_EQ(CallFloat(193, {a_, 0}), 0.0f) << "an empty list has nothing to clamp to";
    EXPECT_EQ(CallFloat(193, {a_, -1}), 0.0f);
}

// Options 0, 1 and 2 are the only valid keys. The options live in a map, so both a missing key and
// a foreign key have to be covered.
TEST_F(SceneSettingsRows, RenderOptions)
{
    const int fresh[] = {0, 1, 0};
    for (int option = 0; option < 3; ++option)
        EXPECT_EQ(Call(229, {a_, option}), fresh[option]) << option;
    EXPECT_EQ(Call(228, {a_, 3, 1}), 0);
    EXPECT_EQ(Call(228, {a_, -1, 1}), 0);
    EXPECT_EQ(Call(229, {a_, 3}), 0);
    // Looks at the map itself, because an inserted key 3 would not show through the getter, which
    // answers 0 for it either way.
    EXPECT_EQ(Scene(a_).settings.renderOptions.count(3), 0u) << "another option is never inserted";
    EXPECT_EQ(Call(228, {a_, 0, 5}), 1);
    EXPECT_EQ(Call(229, {a_, 0}), 5);
    // A scene whose map lost a key (a loaded state) gets it back.
    Scene(a_).settings.renderOptions.erase(2);
    // A missing valid key reads as 0, and the setter that follows puts it back.
    EXPECT_EQ(Call(229, {a_, 2}), 0);
    EXPECT_EQ(Call(228, {a_, 2, -3}), 1);
    EXPECT_EQ(Call(229, {a_, 2}), -3);
    // Another option that made it into the map still reads as 0.
    Scene(a_).settings.renderOptions[7] = 4;
    EXPECT_EQ(Call(229, {a_, 7}), 0);
    EXPECT_EQ(Call(229, {b_, 0}), 0) << "the other scene untouched";
    for (std::intptr_t bad : BadPlugins()) {
        // Option 1 still holds 1 in both live scenes, so an answer of 0 cannot have been read from
        // either of them.
        EXPECT_EQ(Call(228, {bad, 1, 0}), 0);
        EXPECT_EQ(Call(229, {bad, 1}), 0);
    }
}

TEST_F(SceneSettingsRows, LightParametersSetReadAndReset)
{
    // A copy, not a reference: the scene's own list is overwritten below, and the reset is
    // compared against these values.
    const std::vector<float> defaults = Scene(a_).LightParams().Values();
    // Stops the test on a wrong length, since the loop after the reset indexes this vector.
    ASSERT_EQ(defaults.size(), CLightParamList::kValueCount);
    // Read before the fill, which changes this entry from 140 to 123.
    EXPECT_EQ(CallFloat(305, {a_, 23}), 140.0f);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(Call(304, {a_, i, F(100.0f + float(i))}), 1) << i;
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(CallFloat(305, {a_, i}), 100.0f + float(i)) << i;
    for (std::intptr_t outside : {-1, 41, 1000}) {
        EXPECT_EQ(Call(304, {a_, outside, F(1.0f)}), 0);
        EXPECT_EQ(CallFloat(305, {a_, outside}), 0.0f);
    }
    EXPECT_EQ(Scene(a_).LightParams().Values().size(), 41u);
    // The reset covers only part of the list: entry 32 returns to its default, while entry 33
    // keeps its 133.
    EXPECT_EQ(Call(303, {a_}), 1);
    for (int i = 0; i < 41; ++i)
        EXPECT_EQ(CallFloat(305, {a_, i}), i < 33 ? defaults[std::size_t(i)] : 100.0f + float(i))
            << i << ": 0-32 back to their defaults, 33-40 kept";
    EXPECT_EQ(Scene(b_).LightParams().Values(), defaults) << "the other scene untouched";
    for (std::intptr_t bad : BadPlugins()) {
        EXPECT_EQ(Call(303, {bad}), 0);
        EXPECT_EQ(Call(304, {bad, 0, F(1.0f)}), 0);
        // Compares the raw word, which must be 0 as a whole; those bits also read as 0.0f.
        EXPECT_EQ(Call(305, {bad, 0}), 0);
    }
}

// These scenes hold no objects: the copies' object check refuses every number.
TEST_F(SceneSettingsRows, LightParameterCopiesNeedAnObject)
{
    // A marker value, so a copy that went ahead despite the refusal could show in the scene's
    // list.
    Scene(a_).LightParams().Values()[0] = 5.0f;
    for (std::uint32_t n : {157u, 158u}) {
        EXPECT_EQ(Call(n, {a_, 0}), 0) << n;
        EXPECT_EQ(Call(n, {removed_, 0}), 0) << n;
    }
    EXPECT_EQ(Scene(a_).LightParams().Values()[0], 5.0f);
}

// Calls the copy functions directly on two lists, so neither scenes nor the dispatcher are needed.
// The scene's list is the first argument in both directions; the function name decides which list
// is written.
TEST(LightParameterCopies, BetweenSceneAndObjectLists)
{
    // Lists are given up through ReleaseReference, not delete. The deleter captures nothing, so it
    // converts to the plain function pointer in the return type.
    auto make = [] {
        return std::unique_ptr<CLightParamList, void (*)(CLightParamList*)>(
            new CLightParamList, [](CLightParamList* l) { l->ReleaseReference(); });
    };
    auto scene = make(), object = make();
    for (std::size_t i = 0; i < 41; ++i)
        scene->Values()[i] = float(i) + 0.5f;
    EXPECT_FALSE(functions::CopyLightParamsToObject(*scene, nullptr)) << "no object list";
    EXPECT_TRUE(functions::CopyLightParamsToObject(*scene, object.get()));
    EXPECT_EQ(object->Values(), scene->Values());

    // Every entry now differs from the scene's i + 0.5, so the copy back has to change all 41
    // values to pass.
    for (std::size_t i = 0; i < 41; ++i)
        object->Values()[i] = -float(i);
    // Taken before the call without an object list, to show that the refusal leaves the scene's
    // values alone.
    const std::vector<float> before = scene->Values();
    EXPECT_FALSE(functions::CopyLightParamsFromObject(*scene, nullptr)) << "an object without light parameters";
    EXPECT_EQ(scene->Values(), before);
    EXPECT_TRUE(functions::CopyLightParamsFromObject(*scene, object.get()));
    EXPECT_EQ(scene->Values(), object->Values()) << "all 41 values";

    // Lists of another length copy nothing either way.
    object->Values().resize(40);
    const std::vector<float> kept = scene->Values();
    EXPECT_FALSE(functions::CopyLightParamsFromObject(*scene, object.get()));
    // The size check at the end shows that a shorter target is refused, not grown to 41 values.
    EXPECT_FALSE(functions::CopyLightParamsToObject(*scene, object.get()));
    EXPECT_EQ(scene->Values(), kept);
    EXPECT_EQ(object->Values().size(), 40u);
}

} // namespace
} // namespace sealengine
