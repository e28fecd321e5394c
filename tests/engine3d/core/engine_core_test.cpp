/*
 * Exercises the frame timer's limits, the engine's rules for suspending, loading and making views,
 * the ordered update of registered models, and the device thread check. Load jobs wait in the
 * queue of a worker that is never started, so a test can look at the pending state and then run
 * the job itself. The engine tests get a new engine and worker each. Thread ids are set through
 * free functions rather than on the engine, so the tests put them back when done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/interfaces/i_main_system_tools.h"
#include "base/thread/worker_thread_manager.h"
#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/seal_engine.h"
#include "engine3d/foundation/device_thread.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/frame_timer.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/scene/instance_list.h"
#include "tests/support/message_capture.h"

namespace {

using sealengine::CSealEngine;

// A clock that moves only when a test sets its time.
struct Clock final : ITimer {
    unsigned GetTime() override { return now; }
    unsigned now = 0;
};

TEST(FrameTimer, FrameTimesStayBetweenOneAndAHundred)
{
    Clock clock;
    sealengine::CTimer timer;
    timer.SetTimer(&clock);
    // Each step is the time since the previous call, held to 1 to 100: 5016 - 5000 = 16, 0 becomes
    // 1, and 5266 - 5016 = 250 becomes 100. Going back to 5200 gives 100 as well, as a wrapped
    // unsigned difference would. The last step, 5201 - 5200 = 1, shows that the earlier time
    // became the new base.
    const struct {
        unsigned now;
        int frameTime;
    } frames[] = {
        {5000, 1},   // the first frame
        {5016, 16},  //
        {5016, 1},   // the same millisecond
        {5266, 100}, // a stall
        {5200, 100}, // the clock went back
        {5201, 1},
    };
    for (const auto& f : frames) {
        clock.now = f.now;
        EXPECT_EQ(timer.Advance(), f.frameTime) << f.now;
    }
    timer.Restart();
    clock.now = 9000;
    // Without the restart, 9000 - 5201 = 3799 would have given 100.
    EXPECT_EQ(timer.Advance(), 1) << "after a restart (resume, load)";
    sealengine::CTimer none;
    // A timer that was never given a clock still advances, by the smallest step.
    EXPECT_EQ(none.Advance(), 1);
}

class EngineCoreTest : public ::testing::Test {
protected:
    // A polygon object of the scene: without a resource manager its load
    // fails quietly once its job runs.
    sealengine::CInstance& Object()
    {
        auto& list = core_.Model().instances;
        sealengine::CInstance* object = list.Get(list.AddInstance(nullptr));
        object->kind = 1;
        return *object;
    }

    // The worker is never started: the test runs the jobs one by one.
    thread::CWorkerThreadManager worker_;
    // Declared after the worker whose address it takes, so the engine is destroyed first.
    CSealEngine core_{nullptr, &worker_};
};

TEST_F(EngineCoreTest, SuspendAndResumeAreRefusedWhileALoadIsPending)
{
    // A view has to exist before the refused suspend, or the check that it is kept would prove
    // nothing.
    ASSERT_TRUE(core_.SetDrawMode(2));
    ASSERT_NE(core_.View(), nullptr);
    sealengine::CInstance& object = Object();
    // True means only that the job was posted; the load itself fails later, when the job runs.
    EXPECT_TRUE(object.Load("model"));
    EXPECT_TRUE(core_.IsThreadLoading()) << "posted while thread loading is on";
    {
        testsupport::MessageCapture boxes;
        EXPECT_FALSE(core_.Suspend());
        // Flushing brings out a report that is still waiting, so it is counted while the capture
        // is in scope.
        sealengine::FlushSealEngineErrors();
        ASSERT_EQ(boxes.texts.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and text may follow.
        EXPECT_EQ(boxes.texts[0].rfind("スレッドローディング中はサスペンドできません", 0), 0u) << "shown as written";
    }
    EXPECT_FALSE(core_.IsSuspended());
    EXPECT_NE(core_.View(), nullptr) << "the view is kept";

    // The load fails in this job, yet it no longer counts as pending, so a failed load cannot
    // block suspending.
    ASSERT_TRUE(worker_.RunQueuedJob());
    EXPECT_FALSE(core_.IsThreadLoading());
    ASSERT_TRUE(core_.Suspend());
    EXPECT_EQ(core_.View(), nullptr);
    // With no view there is nothing to build or draw, and that counts as success.
    EXPECT_TRUE(core_.BuildView());
    EXPECT_TRUE(core_.DrawView());

    // A draw mode set while suspended makes no view; resuming does.
    ASSERT_TRUE(core_.SetDrawMode(0));
    // Going through mode 0 first makes this a change from a mode without a view to one with a
    // view, which only the suspension holds back.
    ASSERT_TRUE(core_.SetDrawMode(3));
    EXPECT_EQ(core_.View(), nullptr);
    EXPECT_TRUE(object.Load("other"));
    // Resuming is refused by a pending load just as suspending is.
    EXPECT_FALSE(core_.Resume());
    ASSERT_TRUE(worker_.RunQueuedJob());
    ASSERT_TRUE(core_.Resume());
    EXPECT_FALSE(core_.IsSuspended());
    EXPECT_NE(core_.View(), nullptr);
}

TEST_F(EngineCoreTest, WithoutThreadLoadingALoadRunsAtOnce)
{
    core_.SetThreadLoading(false);
    sealengine::CInstance& object = Object();
    EXPECT_FALSE(object.Load("model")) << "ran at once, without a resource manager";
    EXPECT_FALSE(core_.IsThreadLoading());
    // False means the queue is empty: the load was not posted as well.
    EXPECT_FALSE(worker_.RunQueuedJob());
}

TEST_F(EngineCoreTest, ASceneInDrawModeZeroAdvancesButHasNoView)
{
    EXPECT_TRUE(core_.BuildModel());
    // The second call shows that each one advances the scene by one update.
    EXPECT_TRUE(core_.BuildModel());
    EXPECT_EQ(core_.Model().UpdateCount(), 2);
    EXPECT_EQ(core_.View(), nullptr);
    EXPECT_TRUE(core_.BuildView());
    EXPECT_TRUE(core_.DrawView());
}

TEST_F(EngineCoreTest, InitGivesTheResourceManagerOneGameTextureManager)
{
    sealengine::CResourceManager resources;
    core_.Init(nullptr, nullptr, nullptr, &resources); // no timer: false, after the wiring
    sealengine::CGameTextureManager* textures = core_.GameTextures();
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(resources.FindStore<sealengine::CGameTextureManager>(), textures);
    EXPECT_EQ(textures->GetResourceManager(), &resources);
    // A second Init finds the manager already in the store and takes it again instead of making
    // another.
    core_.Init(nullptr, nullptr, nullptr, &resources);
    EXPECT_EQ(core_.GameTextures(), textures) << "kept by the resource manager";
    // The local resource manager dies before the fixture's engine, so the engine lets go of the
    // texture manager here.
    core_.Reset();
    EXPECT_EQ(core_.GameTextures(), nullptr);
    // A default id names no thread, so later tests are not tied to this one's.
    sealengine::SetDeviceThread(std::thread::id());
    sealengine::SetSealEngineMainThread(std::thread::id());
}

// A model that records its updates and answers as told.
struct Model final : IMarmotModel {
    // The update is counted before the answer is given, so a failing model counts too.
    bool Update() override { return ++updates, answer; }
    int updates = 0;
    bool answer = true;
};

TEST(MarmotModelEngine, ModelsAreUpdatedInRegistrationOrderUntilOneFails)
{
    marmot::CMarmotModelEngine engine;
    Model a, b, c;
    EXPECT_TRUE(engine.UpdateAll()) << "no model";
    EXPECT_TRUE(engine.AddModel(&a));
    EXPECT_TRUE(engine.AddModel(&b));
    // Adding a registered model again moves it to the end: a, b becomes b, a and not a, b, a.
    EXPECT_TRUE(engine.AddModel(&a));
    EXPECT_EQ(engine.Models(), (std::vector<IMarmotModel*>{&b, &a})) << "once, at the end";
    EXPECT_FALSE(engine.RemoveModel(&c));
    EXPECT_TRUE(engine.AddModel(&c));
    b.answer = false;
    // The order is now b, a, c, so the failure of b stops the round before the other two.
    EXPECT_FALSE(engine.UpdateAll());
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(a.updates, 0) << "after the failing model nothing is updated";
    EXPECT_TRUE(engine.RemoveModel(&b));
    EXPECT_TRUE(engine.UpdateAll());
    // One update each for a and c, both from the round after b was removed.
    EXPECT_EQ(a.updates + c.updates, 2);
}

TEST(MarmotModelEngine, TheLibraryServesFunctionZeroOnly)
{
    // A value the library does not return, so the refused call can be seen to leave it alone.
    std::intptr_t result = 7;
    EXPECT_FALSE(marmot::CallMarmotModelEngineFunction(1, nullptr, &result));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(marmot::CallMarmotModelEngineFunction(0, nullptr, &result));
    EXPECT_EQ(result, 1);
}

#ifdef NDEBUG // a debug build stops at the assertion instead
TEST(DeviceThread, OnlyTheMainThreadMayTouchDeviceObjects)
{
    sealengine::SetDeviceThread(std::this_thread::get_id());
    EXPECT_TRUE(sealengine::CheckDeviceThread("test"));
    bool elsewhere = true;
    // Joining before the result is read avoids a race, and starting from true means the false must
    // come from the other thread's check.
    std::thread([&] { elsewhere = sealengine::CheckDeviceThread("test"); }).join();
    EXPECT_FALSE(elsewhere);
    sealengine::SetDeviceThread(std::thread::id());
}
#endif

} // namespace
