// Instance views over real scene objects and particle effects read from an
// archive written by the project's own writer. The worker is never started:
// the tests run its queued jobs one by one on this thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread/worker_thread_manager.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/render3d/instance_view.h"
#include "engine3d/scene/sound_manager.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/render3d/particle_effect_view.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/motion_object.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/sphere_volume.h"
#include "engine3d/render3d/line_list_view.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/render3d/surface_texture.h"
#include "engine3d/render3d/billboard.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/engine3d/render3d/fake_effect_sounds.h"
#include "tests/support/recording_device.h"
#include "tests/support/seal_error_capture.h"
#include "tools/polc/pol_writer.h"

namespace sealengine {
namespace {

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1.0f;
    return m;
}

// A model without pictures; the size tells two models apart.
std::vector<unsigned char> PlainCube(std::int32_t version)
{
    polfile::Model cube = polfile::Cube(version);
    cube.materials[0].textures.clear();
    for (auto& child : cube.materials[0].children)
        child.textures.clear();
    return polfile::Write(cube);
}

// Two models, two effects (one with a sound) and a billboard picture, plus a
// picture for the game texture cache. The parameter turns thread building on.
class InstanceViews : public ::testing::TestWithParam<bool> {
protected:
    InstanceViews()
    {
        objects_.SetResourceManager(pictures_.resources.get());
        objects_.SetLoadingMode(false);
        views_.SetWorker(&worker_);
        views_.SetResourceManager(pictures_.resources.get());
        views_.SetGameTextureManager(pictures_.manager);
        views_.SetSoundManager(&sounds_);
        sounds_.SetChannels(&channels_);
        views_.SetThreadBuilding(GetParam());
        engine_.cachedTexture = [this](ISurface*) { return engine_.CreateTexture(); };
    }

    // A new object of a kind that has loaded a name: its slot.
    int Add(int kind, const std::string& name)
    {
        const int i = objects_.AddInstance(nullptr);
        Object(i).kind = kind;
        EXPECT_TRUE(Object(i).Load(name));
        return i;
    }
    CInstance& Object(int i) { return *objects_.Get(i); }
    CInstanceView& View(int i) { return *views_.Get(i); }
    bool Sync() { return views_.Sync(objects_, debug_, &surfaces_, &engine_); }
    // Syncs, runs what the sync posted, and syncs again to finish it.
    void Build()
    {
        ASSERT_TRUE(Sync());
        while (worker_.RunQueuedJob()) {}
        ASSERT_TRUE(Sync());
    }
    int Drawn()
    {
        EXPECT_TRUE(surfaces_.CreateTextures(&engine_, false));
        CDrawInstanceList list;
        list.Add(nullptr);
        views_.BuildDrawList(list);
        return list.GetCount();
    }
    bool Frame()
    {
        return views_.UpdateFrame(objects_, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, Identity(), Identity(), debug_, 16,
                                  &engine_, 0);
    }

    testtextures::Pictures pictures_{{{"loose.png", {2, 2, false}}, {"Bb\\tree\\tree.png", {2, 2, false}}},
                                     {{"Model\\Cube\\Cube.pol", PlainCube(5)},
                                      {"Model\\Ball\\Ball.pol", PlainCube(4)},
                                      {"Fx\\Spark\\Spark.3de", {'/', '/', 'f', 'x'}},
                                      {"Fx\\Boom\\Boom.3de", {'/', '/', 'f', 'x'}},
                                      {"Fx\\Boom\\Boom.wav", {1, 2, 3}}}};
    testsupport::SealErrorCapture errors_;
    thread::CWorkerThreadManager worker_;
    CInstanceList objects_{&worker_};
    CSoundManager sounds_;
    soundtest::FakeEffectSounds channels_;
    testsupport::RecordingGraphEngine engine_;
    CSurfaceTextureManager surfaces_;
    CInstanceViewList views_;
    std::vector<int> debug_ = std::vector<int>(6, 0);
};

INSTANTIATE_TEST_SUITE_P(Building, InstanceViews, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OnTheWorker" : "AtOnce"; });

TEST_P(InstanceViews, ADrawableIsMadeThenFinishedOnTheMainThread)
{
    const int fx = Add(8, "Fx\\Spark");
    ASSERT_TRUE(Sync());
    ASSERT_NE(views_.Get(fx), nullptr);
    EXPECT_EQ(View(fx).GetKind(), 8);
    if (GetParam()) {
        EXPECT_TRUE(views_.IsBuilding());
        EXPECT_EQ(View(fx).GetParticleView(), nullptr);
        EXPECT_EQ(Drawn(), 0);
        ASSERT_TRUE(worker_.RunQueuedJob());
        EXPECT_FALSE(views_.IsBuilding());
        ASSERT_NE(View(fx).GetParticleView(), nullptr);
        EXPECT_FALSE(View(fx).GetParticleView()->IsPrepared());
        EXPECT_EQ(Drawn(), 0) << "made but not finished";
        ASSERT_TRUE(Sync());
    }
    EXPECT_FALSE(worker_.RunQueuedJob());
    CParticleEffectView* view = View(fx).GetParticleView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsPrepared());
    EXPECT_EQ(Drawn(), 1);
    EXPECT_TRUE(views_.MatchesInstances(objects_, false));
    EXPECT_TRUE(Frame());

    // The same effect keeps its view; another one replaces it.
    Build();
    EXPECT_EQ(View(fx).GetParticleView(), view);
    ASSERT_TRUE(Object(fx).Load("Fx\\Boom"));
    EXPECT_FALSE(views_.MatchesInstances(objects_, false));
    Build();
    ASSERT_NE(View(fx).GetParticleView(), nullptr);
    EXPECT_EQ(View(fx).GetParticleView()->GetName(), "Fx\\Boom");
    EXPECT_EQ(View(fx).GetParticleView()->GetSoundName(), "Fx\\Boom\\Boom.wav");
    EXPECT_TRUE(views_.MatchesInstances(objects_, false));
    EXPECT_FALSE(views_.IsBuilding());
    EXPECT_TRUE(errors_.texts.empty());
    // The sound went into an effect channel of its own, given back with the view.
    EXPECT_EQ(View(fx).GetParticleView()->GetSoundNumber(), CSoundManager::kFirstNumber);
    EXPECT_EQ(channels_.channels[CSoundManager::kFirstNumber], std::string("\x01\x02\x03"));
    Object(fx).kind = 4;
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(channels_.channels.empty());
    EXPECT_EQ(channels_.deleted, std::vector<int>{CSoundManager::kFirstNumber});
    EXPECT_FALSE(sounds_.IsInUse(CSoundManager::kFirstNumber));
}

// Without the sound engine's effect channels, or when the sound does not
// load, an effect with a sound fails to build; its channel number is given
// back with the failed view.
TEST_P(InstanceViews, AnEffectSoundNeedsTheEffectChannels)
{
    for (bool withChannels : {false, true}) {
        sounds_.SetChannels(withChannels ? &channels_ : nullptr);
        channels_.canLoad = false;
        const int fx = Add(8, "Fx\\Boom");
        Sync(); // fails at once without the worker
        while (worker_.RunQueuedJob()) {}
        Sync();
        EXPECT_EQ(View(fx).GetParticleView(), nullptr);
        ASSERT_EQ(errors_.texts.size(), 1u);
        EXPECT_NE(errors_.texts[0].find("の読み込みに失敗しました"), std::string::npos);
        errors_.texts.clear();
        EXPECT_FALSE(sounds_.IsInUse(CSoundManager::kFirstNumber));
        ASSERT_TRUE(objects_.ReleaseInstance(fx));
        ASSERT_TRUE(Sync());
    }
}

// A model that has loaded counts as loading in the scene's query until its
// drawable can draw: the view has not started its build before the next
// sync, and on the worker the made drawable waits for its device objects.
TEST_P(InstanceViews, ALoadedModelMatchesOnlyOnceItsDrawableDraws)
{
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const int i = objects_.AddInstance(nullptr);
        Object(i).kind = kind;
        Build();
        EXPECT_TRUE(views_.MatchesInstances(objects_, false)) << "nothing to build";
        const int drawnBefore = Drawn();
        ASSERT_TRUE(Object(i).Load("Model\\Cube"));
        EXPECT_FALSE(views_.MatchesInstances(objects_, false)) << "loaded, its build not started";
        ASSERT_TRUE(Sync());
        if (GetParam()) {
            ASSERT_TRUE(worker_.RunQueuedJob());
            EXPECT_FALSE(views_.IsBuilding());
            EXPECT_FALSE(views_.MatchesInstances(objects_, false)) << "made, its device objects not yet";
            EXPECT_EQ(Drawn(), drawnBefore);
            ASSERT_TRUE(Sync());
        }
        EXPECT_TRUE(views_.MatchesInstances(objects_, false));
        EXPECT_EQ(Drawn(), drawnBefore + 1);
    }
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_P(InstanceViews, APolyObjectFollowsItsModelAndAKindChangeReplacesIt)
{
    const int i = Add(1, "Model\\Cube");
    CPolyData* cube = Object(i).GetPolyData();
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(Sync());
    if (GetParam()) {
        EXPECT_EQ(Drawn(), 0);
        ASSERT_TRUE(worker_.RunQueuedJob());
        EXPECT_EQ(Drawn(), 0) << "no device objects yet";
        ASSERT_TRUE(Sync());
    }
    CPolyObject* poly = View(i).GetPolyObject();
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetPolyData(), cube);
    EXPECT_TRUE(poly->IsReady());
    EXPECT_GT(Drawn(), 0);

    // The frame copies the object's state in.
    Object(i).SetPosition(1, 2, 3);
    Object(i).angleY = 90;
    Object(i).scale = {2, 2, 2};
    Object(i).alpha = 0.5f;
    Object(i).drawFlags = {true, true, false};
    Object(i).lineFlags = {1, 1, 1};
    Object(i).mulColor = {0.25f, 0.5f, 0.75f, 1};
    ASSERT_TRUE(Frame());
    EXPECT_EQ(poly->position[2], 3.0f);
    EXPECT_NEAR(poly->rotation(0, 2), -1.0f, 1e-6f);
    EXPECT_EQ(poly->scale[1], 2.0f);
    EXPECT_EQ(poly->alphaValue, 0.5f);
    EXPECT_TRUE(poly->shadow && poly->shadowCasting && poly->edge);
    EXPECT_EQ(poly->multiplyColour[2], 0.75f);
    ASSERT_FALSE(poly->meshes.meshes.empty());
    EXPECT_EQ(poly->meshes.meshes[0]->alphaValue, 0.5f);

    // The same model again is the cached data: kept. Another model replaces it.
    ASSERT_TRUE(Object(i).LoadPolyData());
    EXPECT_EQ(Object(i).GetPolyData(), cube);
    Build();
    EXPECT_EQ(View(i).GetPolyObject(), poly);
    ASSERT_TRUE(Object(i).Load("Model\\Ball"));
    EXPECT_FALSE(views_.MatchesInstances(objects_, false));
    Build();
    ASSERT_NE(View(i).GetPolyObject(), nullptr);
    EXPECT_EQ(View(i).GetPolyObject()->GetPolyData(), Object(i).GetPolyData());
    EXPECT_TRUE(views_.MatchesInstances(objects_, false));

    // Kind 1 to 3: the poly object goes, a billboard comes.
    Object(i).kind = 3;
    ASSERT_TRUE(Object(i).Load("Bb\\tree"));
    Build();
    EXPECT_EQ(View(i).GetPolyObject(), nullptr);
    ASSERT_NE(View(i).GetBillboard(), nullptr);
    EXPECT_TRUE(View(i).GetBillboard()->IsLoaded("Bb\\tree", 1));
    EXPECT_TRUE(View(i).GetBillboard()->IsReady());
    EXPECT_EQ(Drawn(), 1);
    EXPECT_TRUE(Frame());
    Object(i).corners.resize(3);
    EXPECT_FALSE(Frame()) << "fewer than four corners";
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_P(InstanceViews, SkinnedModelsFollowTheDebugSettings)
{
    const int i = Add(2, "Model\\Cube");
    Build();
    CMotionObject* motion = View(i).GetMotionObject();
    ASSERT_NE(motion, nullptr);
    EXPECT_FALSE(motion->HasDebugNormals());
    EXPECT_EQ(Drawn(), 1);
    ASSERT_TRUE(Frame());

    // Debug normals: every skinned view mismatches until its next sync.
    EXPECT_FALSE(views_.MatchesInstances(objects_, true));
    debug_[0] = 1;
    Build();
    ASSERT_NE(View(i).GetMotionObject(), nullptr);
    EXPECT_TRUE(View(i).GetMotionObject()->HasDebugNormals());
    EXPECT_TRUE(views_.MatchesInstances(objects_, true));

    // Setting 2 shows the shadow sphere from the next frame on.
    debug_[2] = 1;
    ASSERT_TRUE(Frame());
    ASSERT_NE(View(i).GetShadowSphere(), nullptr);
    EXPECT_EQ(Drawn(), 2);
    debug_[2] = 0;
    ASSERT_TRUE(Frame());
    EXPECT_EQ(View(i).GetShadowSphere(), nullptr);
    EXPECT_EQ(Drawn(), 1);

    // Shadow casters give their sphere.
    CSphereVolumeList spheres;
    views_.CollectSphereVolumes(spheres);
    EXPECT_TRUE(spheres.IsEmpty());
    Object(i).drawFlags = {false, true, false};
    ASSERT_TRUE(Frame());
    views_.CollectSphereVolumes(spheres);
    EXPECT_EQ(spheres.Spheres().size(), 1u);

    // No settings at all: a skinned object cannot sync.
    debug_.clear();
    EXPECT_FALSE(Sync());
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_P(InstanceViews, DebugLinesGetAViewWithTheirFirstLine)
{
    const int i = Add(9, "");
    Build();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(View(i).GetLineView(), nullptr);
    Object(i).debugLines.push_back(CLine{});
    ASSERT_TRUE(Frame());
    ASSERT_NE(View(i).GetLineView(), nullptr);
    EXPECT_EQ(View(i).GetLineView()->GetLineCount(), 1);
    EXPECT_EQ(Drawn(), 1);
    Object(i).debugLines.clear();
    ASSERT_TRUE(Frame());
    EXPECT_EQ(View(i).GetLineView(), nullptr);
    EXPECT_EQ(Drawn(), 0);
}

// The worker thread itself runs the jobs; a view deleted or cleared while
// its job is pending waits for it.
TEST_P(InstanceViews, OnARunningWorker)
{
    ASSERT_TRUE(worker_.Start());
    const int poly = Add(1, "Model\\Cube");
    const int fx = Add(8, "Fx\\Spark");
    const int board = Add(3, "Bb\\tree");
    ASSERT_TRUE(Sync());
    worker_.WaitIdle();
    ASSERT_TRUE(Sync());
    EXPECT_FALSE(views_.IsBuilding());
    EXPECT_TRUE(views_.MatchesInstances(objects_, false));
    EXPECT_GE(Drawn(), 3);
    EXPECT_NE(View(fx).GetParticleView(), nullptr);
    EXPECT_NE(View(board).GetBillboard(), nullptr);

    // Pending builds at a kind change and at the view's deletion.
    ASSERT_TRUE(Object(fx).Load("Fx\\Boom"));
    ASSERT_TRUE(Object(poly).Load("Model\\Ball"));
    ASSERT_TRUE(Sync());
    Object(fx).kind = 0;
    ASSERT_TRUE(objects_.ReleaseInstance(poly));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(views_.Get(poly), nullptr);
    EXPECT_EQ(View(fx).GetParticleView(), nullptr);
    EXPECT_FALSE(views_.IsBuilding());
    worker_.Stop();
    EXPECT_TRUE(errors_.texts.empty());
}

// A build whose job fails must not leave the scene loading for ever, nor keep
// the effect and the object it held, nor try again every frame.
TEST_P(InstanceViews, AFailedBuildEndsAndLetsGoOfWhatItHeld)
{
    views_.SetSoundManager(nullptr); // the sound has nowhere to play
    const int fx = Add(8, "Fx\\Boom");
    CParticleEffect* effect = Object(fx).GetParticleEffect();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->GetReferenceCount(), 1);

    if (GetParam()) {
        EXPECT_TRUE(Sync());
        EXPECT_TRUE(views_.IsBuilding());
        EXPECT_EQ(effect->GetReferenceCount(), 2) << "held for the job";
        ASSERT_TRUE(worker_.RunQueuedJob());
        EXPECT_FALSE(views_.IsBuilding());
        EXPECT_TRUE(Sync());
    } else {
        EXPECT_FALSE(Sync());
        EXPECT_FALSE(views_.IsBuilding());
    }
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find("パーティクルエフェクト【 Fx\\Boom 】\nの読み込みに失敗しました"),
              std::string::npos);
    EXPECT_EQ(effect->GetReferenceCount(), 1);
    EXPECT_EQ(View(fx).GetParticleView(), nullptr);
    EXPECT_EQ(Drawn(), 0);

    // The same source is not tried again, and the scene stops loading.
    EXPECT_TRUE(Sync());
    EXPECT_FALSE(worker_.RunQueuedJob());
    EXPECT_EQ(errors_.texts.size(), 1u);
    EXPECT_EQ(View(fx).GetKind(), 8);
    EXPECT_TRUE(views_.MatchesInstances(objects_, false));
    EXPECT_FALSE(views_.IsBuilding());

    // Another effect builds as usual.
    ASSERT_TRUE(Object(fx).Load("Fx\\Spark"));
    Build();
    EXPECT_NE(View(fx).GetParticleView(), nullptr);
    EXPECT_EQ(Drawn(), 1);
    EXPECT_EQ(errors_.texts.size(), 1u);
}

TEST_P(InstanceViews, AHiddenObjectKeepsItsDrawableButIsNeitherUpdatedNorDrawn)
{
    const int fx = Add(8, "Fx\\Spark");
    Build();
    ASSERT_EQ(Drawn(), 1);
    CParticleEffectView* view = View(fx).GetParticleView();

    Object(fx).visible = false;
    ASSERT_TRUE(Sync());
    EXPECT_EQ(Drawn(), 0);
    EXPECT_EQ(View(fx).GetParticleView(), view);
    // The effect goes without a sync: a shown view's update would fail.
    ASSERT_TRUE(Object(fx).Load(""));
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(errors_.texts.empty());

    ASSERT_TRUE(Object(fx).Load("Fx\\Spark"));
    Object(fx).visible = true;
    Build();
    EXPECT_EQ(View(fx).GetParticleView(), view) << "the same name and load count";
    ASSERT_TRUE(Object(fx).Load(""));
    EXPECT_FALSE(Frame());
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find("パーティクルエフェクトビューのビルドに失敗しました"), std::string::npos);
}

TEST_P(InstanceViews, AKindChangeReleasesTheDrawableAndItsUnusedTextures)
{
    const int fx = Add(8, "Fx\\Spark");
    Build();
    ASSERT_NE(View(fx).GetParticleView(), nullptr);
    // A texture that only the cache still holds.
    pictures_.manager->GetTexture("loose.png", "", false);
    ASSERT_EQ(pictures_.manager->GetEntryCount(), 1u);

    Object(fx).kind = 4;
    ASSERT_TRUE(Sync());
    EXPECT_EQ(View(fx).GetKind(), 4);
    EXPECT_EQ(View(fx).GetParticleView(), nullptr);
    EXPECT_EQ(pictures_.manager->GetEntryCount(), 0u);
    EXPECT_EQ(Drawn(), 0);
    EXPECT_TRUE(views_.MatchesInstances(objects_, false));

    // Back to an effect: built anew (the object still has it).
    Object(fx).kind = 8;
    Build();
    EXPECT_NE(View(fx).GetParticleView(), nullptr);
    EXPECT_EQ(Drawn(), 1);
}

TEST_P(InstanceViews, TheListFollowsTheObjectSlots)
{
    const int a = Add(8, "Fx\\Spark");
    const int b = Add(0, "");
    ParticleCameraRecord camera;
    // Fewer views than objects.
    EXPECT_FALSE(views_.MatchesInstances(objects_, false));
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(views_.BuildParticleCameras(objects_, camera));

    Build();
    EXPECT_EQ(views_.GetCount(), 2);
    EXPECT_TRUE(views_.MatchesInstances(objects_, false));
    EXPECT_TRUE(views_.BuildParticleCameras(objects_, camera));

    // An emptied slot: its view mismatches until the sync deletes it.
    ASSERT_TRUE(objects_.ReleaseInstance(a));
    EXPECT_FALSE(views_.MatchesInstances(objects_, false));
    ASSERT_TRUE(Sync());
    EXPECT_EQ(views_.Get(a), nullptr);
    EXPECT_NE(views_.Get(b), nullptr);
    EXPECT_TRUE(views_.MatchesInstances(objects_, false));
    EXPECT_EQ(Drawn(), 0);

    views_.Resize(1);
    EXPECT_EQ(views_.GetCount(), 1);
    EXPECT_EQ(views_.Get(b), nullptr);
    views_.Resize(3);
    EXPECT_EQ(views_.GetCount(), 3);
    EXPECT_EQ(views_.Get(2), nullptr);
    EXPECT_TRUE(errors_.texts.empty());
}

} // namespace
} // namespace sealengine
