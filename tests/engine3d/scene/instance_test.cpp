// Scene objects, their list and its per-frame update, and the SealEngine rows
// of the objects, driven through the dispatcher on a real engine whose
// resources come from an archive written by the project's own writers.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/filesystem/file_ops.h"
#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"
#include "engine3d/core/seal_engine_library.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/model/motion_state.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/scene/instance_list.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/test_support.h"
#include "tools/litpc/litp_writer.h"
#include "tools/motc/mot_writer.h"
#include "tools/qarpack/qar_writer.h"

namespace sealengine {
namespace {

using rowtest::AsFloat;
using rowtest::F;
using rowtest::Ref;
using testsupport::FakeString;

// Row numbers used here.
enum : std::uint32_t {
    // Each value goes to Call as the row to run, so it has to match the dispatcher's number; a
    // wrong one would run another row with the same arguments.
    kReleaseInstance = 9,
    kSaveLightParam = 11,
    kExistResource = 12,
    kGetName = 13,
    kSetPos = 15,
    kGetPos = 16,
    kGetScaleY = 25,
    kSetScaleY = 28,
    kSetCorner = 32,
    kSetAddColor = 36,
    kGetAddColor = 37,
    kSetMulColor = 34,
    kSetVisible = 46,
    kIsVisible = 51,
    kSetLineFlag = 56,
    kGetLineFlag = 57,
    kSetLink = 99,
    kGetLink = 100,
    kGetBuildParam = 152,
    kCopyLightParamTo = 157,
    kCopyLightParamFrom = 158,
    kSaveParticleEffect = 165,
    kParticleFrameRange = 166,
    kIsLoading = 297,
    kSetLightParam = 304,
    kGetLightParam = 305,
    kInstanceCount = 314,
};

// One scene over an archive with a model, light parameters, an effect and
// billboard pictures; the parameter turns thread loading on.
class ObjectRows : public ::testing::TestWithParam<bool>, protected rowtest::SceneRows {
protected:
    // Everything the tests load has to be in the writer before Open takes it. Model\Ball and
    // Bb\bush are left out, because the failure cases ask for them.
    ObjectRows()
    {
        qarpack::CArchiveWriter writer;
        writer.AddBytes("Model\\Cube\\Cube.pol", rowtest::PlainCube());
        // One track like the cube's bone, and five.
        writer.AddBytes("Model\\Cube\\walk.mot", motfile::Write(motfile::Swing(4)));
        // walk and run have equal track counts, which blending needs. Their sizes, 4 and 6, go
        // with the frame ranges 0 to 3 and 0 to 5 that the per-frame test sets.
        writer.AddBytes("Model\\Cube\\run.mot", motfile::Write(motfile::Swing(6)));
        // A track count different from walk's is the case where blending has to fall back to the
        // current motion alone.
        writer.AddBytes("Model\\Cube\\jump.mot", motfile::Write(motfile::Walk(4)));
        writer.AddBytes("Light\\sun.litp", litpfile::WriteBlock(std::vector<float>(41, 2.5f)));
        writer.AddBytes("Light\\ramp.litp", litpfile::WriteBlock(Ramp()));
        writer.AddBytes("Fx\\Spark\\Spark.3de", {'/', '/', 'f', 'x'});
        for (const char* picture : {"tree.png", "tree[1].png", "tree[2].png", "tree[4].png"})
            writer.AddBytes(std::string("Bb\\tree\\") + picture, {1});
        // Open comes last because it uses the finished writer.
        Open(writer, GetParam());
    }

    // With thread loading on, true means only that the load was accepted; whether it succeeded
    // shows after Settle or OpenGate.
    bool Load(int i, const std::string& name) { return Call(kLoadInstance, {p_, i}, name) == 1; }

    // 41 values, no two alike and none a default.
    static std::vector<float> Ramp()
    {
        // The values run from -3 at i = 0 to 7 at i = 40 in steps of a quarter. These are exact in
        // a float, so whole lists can be compared with ==.
        std::vector<float> values;
        for (int i = 0; i < 41; ++i)
            values.push_back(float(i) * 0.25f - 3.0f);
        return values;
    }
    std::vector<float> SceneLightParams()
    {
        // The values are read one by one through the row, not from the scene's fields, so a
        // comparison with this list covers the getter too.
        std::vector<float> values;
        for (int i = 0; i < 41; ++i)
            values.push_back(AsFloat(Call(kGetLightParam, {p_, i})));
        return values;
    }
};

// Each test runs twice, with loading done inside the call (false) and by a job (true). Where the
// two differ, the expectation is written with GetParam().
INSTANTIATE_TEST_SUITE_P(Loading, ObjectRows, ::testing::Values(false, true), rowtest::LoadingName);

TEST_P(ObjectRows, SlotsAreReusedLowestFirst)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Call(kNewInstance, {p_}), i);
    EXPECT_EQ(Call(kReleaseInstance, {p_, 2}), 1);
    EXPECT_EQ(Call(kReleaseInstance, {p_, 2}), 1) << "an empty slot";
    EXPECT_EQ(Call(kReleaseInstance, {p_, 99}), 1) << "outside the list";
    EXPECT_EQ(Call(kInstanceCount, {p_}), 5) << "the empty slot still counts";
    EXPECT_EQ(Call(kIsVisible, {p_, 2}), 0) << "no object there";
    // Slot 2 is the lowest free one and is taken before the list grows. With no gap left, the next
    // object is appended as 5 and the count goes to 6.
    EXPECT_EQ(Call(kNewInstance, {p_}), 2);
    EXPECT_EQ(Call(kNewInstance, {p_}), 5);
    EXPECT_EQ(Call(kInstanceCount, {p_}), 6);

    // A bad plug-in number: the failure values, nothing changed.
    EXPECT_EQ(Call(kNewInstance, {7}), -1);
    EXPECT_EQ(Call(kReleaseInstance, {7, 0}), 0);
    EXPECT_EQ(Call(kInstanceCount, {7}), 0);
}

TEST_P(ObjectRows, FieldRowsStoreWhatTheyAreGivenAndKeepTheirFailureValues)
{
    const int i = New(0);
    EXPECT_EQ(AsFloat(Call(kGetScaleY, {p_, i})), 1.0f);
    // A negative scale is stored as given; the row neither clamps nor refuses it.
    EXPECT_EQ(Call(kSetScaleY, {p_, i, F(-3)}), 1);
    EXPECT_EQ(AsFloat(Call(kGetScaleY, {p_, i})), -3.0f);
    EXPECT_EQ(AsFloat(Call(kGetBuildParam, {p_, i})), 0.1f);

    // An empty slot and a bad plug-in answer the failure values.
    EXPECT_EQ(AsFloat(Call(kGetScaleY, {p_, i + 1})), 1.0f);
    // The two getters fail differently: the scale answers 1, the same as a new object's value,
    // while this one answers 0, which differs from the default of 0.1.
    EXPECT_EQ(AsFloat(Call(kGetBuildParam, {p_, i + 1})), 0.0f);
    // An unset link also reads -1, so a caller cannot tell a missing object from an object without
    // a link.
    EXPECT_EQ(Call(kGetLink, {p_, i + 1, 0}), -1);
    EXPECT_EQ(Call(kGetLink, {9, i, 0}), -1);

    // Colours: the add colour's setter writes alpha 0, the multiply colour's 1.
    float rgb[3] = {};
    EXPECT_EQ(Call(kSetAddColor, {p_, i, F(0.5f), F(0.5f), F(0.5f)}), 1);
    // The getter's return value only reports success; the components come back through the three
    // references.
    EXPECT_EQ(Call(kGetAddColor, {p_, i, Ref(rgb[0]), Ref(rgb[1]), Ref(rgb[2])}), 1);
    EXPECT_EQ(rgb[0], 0.5f);
    EXPECT_EQ(rgb[2], 0.5f);
    CInstance& o = *List().Get(i);
    EXPECT_EQ(o.addColor.a, 0.0f);
    EXPECT_EQ(Call(kSetMulColor, {p_, i, F(0.25f), F(0), F(2)}), 1);
    EXPECT_EQ(o.mulColor.a, 1.0f);
    EXPECT_EQ(o.mulColor.b, 2.0f) << "no range check";

    // Indexed rows: the corners and line flags refuse an index past the
    // end; the links accept it and store nothing.
    EXPECT_EQ(Call(kSetCorner, {p_, i, 3, F(1), F(2), F(3)}), 1);
    EXPECT_EQ(o.corners[3].y, 2.0f);
    EXPECT_EQ(Call(kSetCorner, {p_, i, 4, F(1), F(2), F(3)}), 0);
    EXPECT_EQ(Call(kSetCorner, {p_, i, -1, F(1), F(2), F(3)}), 0);
    // A refused index must not have stretched the vector, which would give the object a fifth
    // corner.
    EXPECT_EQ(o.corners.size(), 4u);
    // 77 is neither a default nor the stored value, so the 5 read below must have been written by
    // the getter.
    std::int32_t flag = 77;
    EXPECT_EQ(Call(kSetLineFlag, {p_, i, 2, 5}), 1);
    EXPECT_EQ(Call(kGetLineFlag, {p_, i, 2, Ref(flag)}), 1);
    EXPECT_EQ(flag, 5);
    // There are three line flags, 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(Call(kSetLineFlag, {p_, i, 3, 5}), 0);
    EXPECT_EQ(Call(kGetLineFlag, {p_, i, 3, Ref(flag)}), 0);
    EXPECT_EQ(Call(kSetLink, {p_, i, 15, 4}), 1);
    EXPECT_EQ(Call(kGetLink, {p_, i, 15}), 4);
    // The answer is 1 although nothing is stored, so the return value alone does not show that a
    // link was set.
    EXPECT_EQ(Call(kSetLink, {p_, i, 16, 4}), 1);
    EXPECT_EQ(Call(kGetLink, {p_, i, 16}), -1);
    // Comparing the whole list shows that it still has sixteen entries, that 15 was set, and that
    // index 16 neither appended nor overwrote anything.
    EXPECT_EQ(o.links, (std::vector<std::int32_t>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 4}));

    EXPECT_EQ(Call(kSetVisible, {p_, i, 0}), 1);
    EXPECT_EQ(Call(kIsVisible, {p_, i}), 0);

    float pos[3] = {};
    EXPECT_EQ(Call(kSetPos, {p_, i, F(1), F(2), F(3)}), 1);
    EXPECT_EQ(Call(kGetPos, {p_, i, Ref(pos[0]), Ref(pos[1]), Ref(pos[2])}), 1);
    EXPECT_EQ(pos[2], 3.0f);
}

TEST_P(ObjectRows, APolygonObjectLoadsItsModel)
{
    const int i = New(1);
    CInstance& o = *List().Get(i);
    // The query comes before any load, so it is answered from the archive and leaves the object
    // without a model.
    EXPECT_EQ(Call(kExistResource, {p_, i, FakeString("Model\\Cube").Word()}), 1);
    EXPECT_EQ(Call(kExistResource, {p_, i, FakeString("Model\\Ball").Word()}), 0);

    // The closed gate holds back a loading job, so the pending state can be seen without a race.
    // With thread loading off the model is already there when Load returns.
    CloseGate();
    EXPECT_TRUE(Load(i, "Model\\Cube"));
    EXPECT_EQ(Call(kIsLoading, {p_}), GetParam() ? 1 : 0) << "pending until the job ran";
    // No Settle follows, so the checks below count on the job being done when OpenGate returns.
    OpenGate();
    EXPECT_EQ(Call(kIsLoading, {p_}), 0);
    ASSERT_NE(o.GetPolyData(), nullptr);
    // Six sides of two triangles each.
    EXPECT_EQ(o.GetPolyData()->faceCount, 12);
    std::vector<math::Matrix4> bases;
    EXPECT_TRUE(o.GetBoneBaseMatrices(bases));
    EXPECT_EQ(bases.size(), o.GetPolyData()->bones.size());

    FakeString name;
    EXPECT_EQ(Call(kGetName, {p_, i, name.Word()}), 1);
    EXPECT_EQ(name.text, "Model\\Cube");

    // The same kind keeps the model; another empties the object.
    EXPECT_EQ(Call(kSetType, {p_, i, 1}), 1);
    EXPECT_NE(o.GetPolyData(), nullptr);
    // No motion has filled the bone matrices here, so two are put in by hand; otherwise the check
    // that the change of kind clears them would pass on an empty list.
    o.boneMatrices.assign(2, math::Matrix4{});
    EXPECT_EQ(Call(kSetType, {p_, i, 2}), 1);
    EXPECT_EQ(o.GetPolyData(), nullptr);
    EXPECT_TRUE(o.name.empty());
    EXPECT_TRUE(o.boneMatrices.empty());
    EXPECT_EQ(o.kind, 2);

    // An empty name releases the model.
    EXPECT_TRUE(Load(i, "Model\\Cube"));
    // In thread mode the true above only means that the job was queued, so the model may be read
    // only after this.
    Settle();
    ASSERT_NE(o.GetPolyData(), nullptr);
    // Releasing needs no job: the model is gone when the call returns, in both modes.
    EXPECT_TRUE(Load(i, ""));
    EXPECT_EQ(o.GetPolyData(), nullptr);
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_P(ObjectRows, TheSameNameLoadsNothingEvenAfterAFailure)
{
    const int i = New(1);
    // Loaded directly, the missing model makes the call fail. As a job it is only queued, so the
    // call succeeds and the failure shows up later as an error text.
    EXPECT_EQ(Load(i, "Model\\Ball"), GetParam()) << "a job's failure goes nowhere";
    Settle();
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find("ポリゴンデータ【 Model\\Ball 】\nの読み込みに失敗しました"), std::string::npos);
    EXPECT_EQ(Call(kIsLoading, {p_}), 0) << "a failed load clears its byte";

    // The failed name stays on the object, so asking for it again counts as done: the call returns
    // true in both modes although there is no model.
    EXPECT_TRUE(Load(i, "Model\\Ball"));
    Settle();
    EXPECT_EQ(errors_.texts.size(), 1u) << "nothing loaded again";
    EXPECT_TRUE(Load(i, ""));
    // The result is ignored because it differs between the modes; the number of error texts shows
    // that the load was tried again.
    Load(i, "Model\\Ball");
    Settle();
    EXPECT_EQ(errors_.texts.size(), 2u) << "an empty name in between loads again";
}

TEST_P(ObjectRows, OtherKindsLoadWhatTheirNameGives)
{
    // Light parameters, written back to a file.
    const int light = New(4);
    EXPECT_TRUE(Load(light, "Light\\sun.litp"));
    Settle();
    CInstance& l = *List().Get(light);
    ASSERT_NE(l.GetLightParams(), nullptr);
    EXPECT_EQ(l.GetLightParams()->Values()[40], 2.5f);
    const std::string saved = tmp_.Join("saved.litp");
    EXPECT_EQ(Call(kSaveLightParam, {p_, light, FakeString(saved).Word()}), 1);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(filesystem::ReadFileToBuffer(saved, bytes));
    // The saved file has to match the writer's output byte for byte, so what the engine saves is
    // again a valid source for the archive.
    EXPECT_EQ(bytes, litpfile::WriteBlock(std::vector<float>(41, 2.5f)));
    EXPECT_EQ(Call(kSaveLightParam, {p_, light, FakeString("").Word()}), 0);

    // A particle effect: no emitters give the range 0 to 0.
    const int fx = New(8);
    // Both start at 9 so that the failing call can be seen to leave its outputs alone.
    std::int32_t first = 9, last = 9;
    EXPECT_EQ(Call(kParticleFrameRange, {p_, fx, Ref(first), Ref(last)}), 0) << "no effect yet";
    EXPECT_EQ(first, 9);
    EXPECT_EQ(Call(kSaveParticleEffect, {p_, fx}), 0);
    CInstance& e = *List().Get(fx);
    // A range of 7 to 7 is planted so that the 0 found after Update must come from the effect and
    // not from a fresh tracker.
    e.motionState.minFrame = e.motionState.maxFrame = 7;
    EXPECT_TRUE(Load(fx, "Fx\\Spark"));
    Settle();
    ASSERT_NE(e.GetParticleEffect(), nullptr);
    EXPECT_EQ(Call(kParticleFrameRange, {p_, fx, Ref(first), Ref(last)}), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    List().Update(1, 1);
    EXPECT_EQ(e.motionState.maxFrame, 0.0f) << "the tracker takes the effect's range";

    // Billboards count pictures up to the first gap.
    const int board = New(3);
    EXPECT_TRUE(Load(board, "Bb\\tree"));
    // tree.png, tree[1].png and tree[2].png count; tree[3].png is missing, so tree[4].png is never
    // reached. The count is ready without Settle, as no job is involved.
    EXPECT_EQ(List().Get(board)->billboardFrames, 3);
    // A folder without pictures fails in the call itself in both modes, sets the old count back to
    // 0 and, as the end of the test shows, reports no error text.
    EXPECT_FALSE(Load(board, "Bb\\bush"));
    EXPECT_EQ(List().Get(board)->billboardFrames, 0);

    // Kinds without a resource only keep the name.
    for (int kind : {5, 6, 7, 9}) {
        const int i = New(kind);
        // The name is that of a real model, so the missing polygon data below is due to the kind
        // and not to a failed lookup.
        EXPECT_TRUE(Load(i, "Model\\Cube")) << kind;
        EXPECT_EQ(List().Get(i)->name, "Model\\Cube");
        EXPECT_EQ(List().Get(i)->GetPolyData(), nullptr);
    }
    // Nothing was settled after the loop, so this also shows that those kinds queued no job.
    EXPECT_EQ(Call(kIsLoading, {p_}), 0);
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_P(ObjectRows, LightParametersCopyBetweenTheSceneAndAnObject)
{
    // A light-parameter object's loaded list goes into the scene, all 41
    // values, also right after the load was asked for.
    const int light = New(4);
    // The list must still be pending when the copy is asked for; otherwise the wait would go
    // untested.
    CloseGate();
    EXPECT_TRUE(Load(light, "Light\\ramp.litp"));
    // The copy row blocks this thread in thread mode, so another one has to open the gate, or the
    // test would hang. Keep fatal assertions out of the lines up to join: leaving early would
    // destroy a running std::thread and end the program.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gateOpen_ = true;
    });
    EXPECT_EQ(Call(kCopyLightParamFrom, {p_, light}), 1) << "waits for the pending load";
    opener.join();
    Settle();
    EXPECT_EQ(SceneLightParams(), Ramp());

    // The scene's values go into an object: one without a list gets one.
    EXPECT_EQ(Call(kSetLightParam, {p_, 40, F(7.5f)}), 1);
    const int model = New(1);
    EXPECT_EQ(Call(kCopyLightParamFrom, {p_, model}), 0) << "no list to copy from";
    // 7.5 lies above the ramp's largest value, 7, so it can only come from the setter; the failed
    // copy has left it alone.
    EXPECT_EQ(AsFloat(Call(kGetLightParam, {p_, 40})), 7.5f);
    EXPECT_EQ(Call(kCopyLightParamTo, {p_, model}), 1);
    ASSERT_NE(Object(model).GetLightParams(), nullptr);
    EXPECT_EQ(Object(model).GetLightParams()->Values(), SceneLightParams());
    EXPECT_EQ(Call(kCopyLightParamTo, {p_, light}), 1);
    // An object that already has a list gets its values overwritten: entry 40 was 7 in the loaded
    // ramp.
    EXPECT_EQ(Object(light).GetLightParams()->Values()[40], 7.5f);

    // Lists of another length copy nothing either way; a missing object
    // answers false.
    Object(light).GetLightParams()->Values().resize(40);
    // This is taken before the refused copies so that a partial copy of the first 40 values would
    // show.
    const std::vector<float> scene = SceneLightParams();
    EXPECT_EQ(Call(kCopyLightParamFrom, {p_, light}), 0);
    EXPECT_EQ(Call(kCopyLightParamTo, {p_, light}), 0);
    EXPECT_EQ(SceneLightParams(), scene);
    EXPECT_EQ(Object(light).GetLightParams()->Values().size(), 40u);
    for (std::uint32_t n : {kCopyLightParamTo, kCopyLightParamFrom}) {
        // 99 is a slot without an object, and 7 below is a plug-in number that does not exist.
        EXPECT_EQ(Call(n, {p_, 99}), 0) << n;
        EXPECT_EQ(Call(n, {7, light}), 0) << n;
    }
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_P(ObjectRows, Motions)
{
    const int i = New(2);
    CInstance& o = *List().Get(i);
    EXPECT_FALSE(o.LoadMotion("walk")) << "the object has no name yet";
    // There is no Settle before this: a missing object name is refused in the call itself, in both
    // modes, and the text is there at once.
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find("モーション【 walk 】のロードにおいて"), std::string::npos);
    EXPECT_EQ(o.GetMotion(), nullptr);

    EXPECT_TRUE(Load(i, "Model\\Cube"));
    // The motion is looked up under the object's name, here Model\Cube\walk.mot, which is why the
    // object must be named first.
    EXPECT_TRUE(o.LoadMotion("walk"));
    EXPECT_TRUE(o.LoadNextMotion("run"));
    Settle();
    ASSERT_NE(o.GetMotion(), nullptr);
    ASSERT_NE(o.GetNextMotion(), nullptr);
    // These pointers are kept to compare identity after the swaps. run is used once more after the
    // model is reloaded, because the next motion survives that.
    CMotion* walk = o.GetMotion();
    CMotion* run = o.GetNextMotion();
    EXPECT_EQ(walk->GetTrackCount(), 1);

    // Swapping twice restores both trackers and both motions.
    o.motionState.frame = 1;
    // Different frames tell the trackers apart: after one swap the current tracker is at 2, after
    // the second the 2 is back with the next one.
    o.nextMotionState.frame = 2;
    o.SwapMotions();
    EXPECT_EQ(o.GetMotion(), run);
    EXPECT_EQ(o.motionState.frame, 2.0f);
    o.SwapMotions();
    EXPECT_EQ(o.GetMotion(), walk);
    EXPECT_EQ(o.nextMotionState.frame, 2.0f);

    // New polygon data drops the current motion, not the next.
    EXPECT_TRUE(Load(i, ""));
    // The empty name in between is needed, as asking for the loaded name again would load nothing
    // and so would not drop the motion.
    EXPECT_TRUE(Load(i, "Model\\Cube"));
    Settle();
    EXPECT_EQ(o.GetMotion(), nullptr);
    EXPECT_EQ(o.GetNextMotion(), run);

    // A motion load queued behind the model's job completes.
    CloseGate();
    EXPECT_TRUE(Load(i, ""));
    EXPECT_TRUE(Load(i, "Model\\Cube"));
    // This is accepted while the model is still pending, because Load has already set the object's
    // name that the motion is found by.
    EXPECT_TRUE(o.LoadMotion("walk"));
    OpenGate();
    ASSERT_NE(o.GetMotion(), nullptr);
    EXPECT_EQ(o.GetMotion()->GetName(), "walk");

    EXPECT_EQ(o.LoadMotion("missing"), GetParam()) << "a job's failure goes nowhere";
    Settle();
    // The walk loaded before is gone too: a failed motion load leaves no current motion and does
    // not keep the old one.
    EXPECT_EQ(o.GetMotion(), nullptr);
    EXPECT_NE(errors_.texts.back().find("モーション【 Model\\Cube - missing 】"), std::string::npos);

    o.ClearNextMotion();
    EXPECT_EQ(o.GetNextMotion(), nullptr);
    EXPECT_EQ(o.GetNextMotionName(), "run") << "the name stays";
}

TEST_P(ObjectRows, ThePerFrameUpdate)
{
    const int a = New(2), b = New(2);
    CInstance& withSpeed = *List().Get(a);
    CInstance& without = *List().Get(b);
    // The speed factor is on unless an object turns it off, so only this one is changed.
    without.useSpeed = false;
    for (CInstance* o : {&withSpeed, &without}) {
        o->frameRate = 1000; // a frame a millisecond
        o->motionState = {};
        o->motionState.mode = 2;
        // The loop end is far beyond any frame reached here, so no wrap disturbs the plain step
        // arithmetic below.
        o->motionState.maxFrame = o->motionState.loopEnd = 1e9f;
        o->nextMotionState = o->motionState;
    }
    // 16 ms at speed 3 make a step of 48 ms, and at 1000 frames a second that is 48 frames.
    // Without the speed factor it stays 16.
    List().Update(16, 3);
    EXPECT_FLOAT_EQ(withSpeed.motionState.frame, 48.0f);
    EXPECT_FLOAT_EQ(withSpeed.nextMotionState.frame, 48.0f);
    EXPECT_FLOAT_EQ(without.motionState.frame, 16.0f);

    EXPECT_TRUE(Load(a, "Model\\Cube"));
    EXPECT_TRUE(withSpeed.LoadMotion("walk"));
    EXPECT_TRUE(withSpeed.LoadNextMotion("run"));
    Settle();
    // The fields are mode, frame, lowest and highest frame, loop start and loop end. Mode 0 is
    // stopped, so the trackers stay at frames 1 and 2 and the poses of separate updates can be
    // compared exactly.
    withSpeed.motionState = {0, 1, 0, 3, 0, 3};
    withSpeed.nextMotionState = {0, 2, 0, 5, 0, 5};
    List().Update(10, 1);
    ASSERT_EQ(withSpeed.boneMatrices.size(), 1u);
    // This is a copy, because the next updates overwrite the object's matrices in place.
    const math::Matrix4 alone = withSpeed.boneMatrices[0];

    // Blending needs equal track counts; otherwise the current motion plays.
    withSpeed.blendOn = true;
    // Full weight should show the next motion alone, so the pose must differ from the one just
    // kept.
    withSpeed.blendWeight = 1;
    List().Update(10, 1);
    EXPECT_NE(withSpeed.boneMatrices[0].m[0], alone.m[0]) << "the next motion's pose";
    EXPECT_TRUE(withSpeed.LoadNextMotion("jump"));
    Settle();
    List().Update(10, 1);
    EXPECT_EQ(withSpeed.boneMatrices[0].m[0], alone.m[0]);

    // Hidden, or with its motion pending: the trackers go on, the bone
    // matrices stay.
    withSpeed.motionState.mode = 2;
    // 5 is a marker that survives only if Update leaves the matrices alone.
    withSpeed.boneMatrices[0].m[0] = 5;
    withSpeed.visible = false;
    const float frame = withSpeed.motionState.frame;
    List().Update(10, 1);
    // 10 ms move the tracker from 1 to 11, and three wraps by the loop length of 3 bring it to 2,
    // still above the frame kept before.
    EXPECT_GT(withSpeed.motionState.frame, frame);
    EXPECT_EQ(withSpeed.boneMatrices[0].m[0], 5.0f);
    withSpeed.visible = true;
    // A motion can be pending only when a job loads it, so the direct mode skips this part.
    if (GetParam()) {
        CloseGate();
        EXPECT_TRUE(withSpeed.LoadMotion("walk"));
        List().Update(10, 1);
        EXPECT_EQ(withSpeed.boneMatrices[0].m[0], 5.0f);
        OpenGate();
    }
    // Visible and with its motion loaded, the object gets its matrices written again and the
    // marker disappears.
    List().Update(10, 1);
    EXPECT_NE(withSpeed.boneMatrices[0].m[0], 5.0f);
}

TEST(InstanceList, FrameStepHoldsToTheIntRange)
{
    // The step is elapsed time times speed, or elapsed time alone without useSpeed. 100 x INT_MAX
    // does not fit 32 bits and has to stop at INT_MAX instead of wrapping to a wrong sign; 100 x
    // INT_MIN stops at INT_MIN.
    const struct {
        std::int32_t elapsed, speed;
        bool useSpeed;
        std::int32_t step;
    } cases[] = {
        {16, 3, true, 48},     {16, 3, false, 16},    {100, INT_MAX, true, INT_MAX}, {100, INT_MIN, true, INT_MIN},
        {100, -2, true, -200}, {0, INT_MAX, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameStep(c.elapsed, c.speed, c.useSpeed), c.step) << c.elapsed << " x " << c.speed;

    // A list and an object made with null arguments are enough here, as the update only has
    // trackers to move.
    CInstanceList list(nullptr);
    CInstance& o = *list.Get(list.AddInstance(nullptr));
    o.motionState.mode = 2;
    o.motionState.loopStart = 0;
    o.motionState.loopEnd = 10;
    o.motionState.maxFrame = 100;
    list.Update(100, INT_MAX);
    EXPECT_TRUE(std::isfinite(o.motionState.frame));
    // The bound is the highest frame, 100, and not the loop end, 10: with so large a step the
    // wraps may run out before the frame is back inside the loop.
    EXPECT_LE(o.motionState.frame, 100.0f);
}

TEST(InstanceList, TransformAndLinks)
{
    CInstanceList list(nullptr);
    for (int i = 0; i < 3; ++i)
        list.AddInstance(nullptr);
    list.ReleaseInstance(1);
    CInstance& o = *list.Get(0);
    // In order: a filled slot, no link, a slot past the end of the list, and the slot released
    // above.
    o.links = {2, -1, 5000, 1};
    o.links.resize(CInstance::kLinkCount, -1);
    EXPECT_EQ(o.GetLinkedInstance(0), list.Get(2));
    // 1 to 3 are valid links with unusable targets; 16 and -1 are not links at all. All of them
    // have to give null and not read outside a list.
    for (int link : {1, 2, 3, 16, -1})
        EXPECT_EQ(o.GetLinkedInstance(link), nullptr) << link;

    // Scaled, turned about Y, then moved.
    o.scale = {2, 2, 2};
    o.angleY = 90;
    o.SetPosition(1, 2, 3);
    // The point goes from (1, 0, 0) to (2, 0, 0) by the scale, to (0, 0, -2) by the turn, and to
    // (1, 2, 1) by the move. Another order would give other numbers.
    const math::Vector3 p = math::TransformCoord(o.GetWorldMatrix(), {1, 0, 0});
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    EXPECT_EQ(o.TransformByBone(0, {1, 0, 0}).x, 1.0f) << "no polygon data: unchanged";
}

TEST(MotionState, Advance)
{
    // At 30 frames a second a step of 100 is 3 frames. So 29 goes to 32 and is held at 30, where
    // mode 1 stops, while the loop takes 19 to 22 and back by its length of 10 to 12. A step of
    // -1000 takes 5 to -25, held at 2.
    const struct {
        const char* what;
        CMotionState before;
        std::int32_t step;
        std::int32_t mode;
        float frame;
    } cases[] = {
        {"play once to the end", {1, 29, 0, 30, 0, 0}, 100, 0, 30},
        {"loop wraps", {2, 19, 0, 100, 10, 20}, 100, 2, 12},
        {"loop of one frame", {2, 40, 0, 100, 5, 5}, 16, 2, 5},
        {"loop end below start, wraps bounded", {2, 6, 0, 100, 10, 5}, 1, 2, 100},
        {"stopped, out of range", {0, 500, 0, 30, 0, 0}, 100, 0, 500},
        {"fresh tracker stops at once", {1, 0, 0, 0, 0, 0}, 16, 0, 0},
        {"other modes clamp, never stop", {7, 29, 0, 30, 0, 0}, 100, 7, 30},
        {"backwards to the floor", {1, 5, 2, 30, 0, 0}, -1000, 1, 2},
    };
    for (const auto& c : cases) {
        CMotionState s = c.before;
        s.Advance(c.step, 30.0f);
        EXPECT_EQ(s.mode, c.mode) << c.what;
        EXPECT_FLOAT_EQ(s.frame, c.frame) << c.what;
    }
}

TEST(MotionState, SaveAndLoad)
{
    CMotionState s{2, 1.5f, 0, 30, 10, 20};
    fileimage::CFileImageMaker image;
    EXPECT_TRUE(s.Save(image));
    // Six fields of four bytes each.
    ASSERT_EQ(image.GetBuffer().size(), 24u);
    CMotionState back;
    fileimage::CFileImageAnalyser whole(image.GetBuffer().data(), image.GetBuffer().size());
    EXPECT_TRUE(back.Load(whole));
    EXPECT_EQ(back.loopEnd, 20.0f);

    // Cut after the second word: those two read, the rest kept.
    CMotionState cut{0, 0, 7, 7, 7, 7};
    // Ten bytes hold two whole words and half of the third, and that half must not reach minFrame.
    fileimage::CFileImageAnalyser part(image.GetBuffer().data(), 10);
    EXPECT_FALSE(cut.Load(part));
    EXPECT_EQ(cut.mode, 2);
    EXPECT_EQ(cut.frame, 1.5f);
    EXPECT_EQ(cut.minFrame, 7.0f);
}

} // namespace
} // namespace sealengine
