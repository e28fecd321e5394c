// Instance views over real scene objects and particle effects read from an
// archive written by the project's own writer. The worker is never started:
// the tests run its queued jobs one by one on this thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread/worker_thread_manager.h"
#include "engine3d/core/instance_list.h"
#include "engine3d/core/instance_view.h"
#include "engine3d/core/sound_manager.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/particle/particle_effect.h"
#include "engine3d/particle/particle_effect_view.h"
#include "engine3d/render3d/drawable.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/seal_error_capture.h"

namespace sealengine {
namespace {

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1.0f;
    return m;
}

// Two effects, one of them with a sound, and a picture for the game texture
// cache. The parameter turns thread building on.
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
        views_.SetThreadBuilding(GetParam());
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
    bool Sync() { return views_.Sync(objects_, debug_, nullptr, nullptr); }
    // Syncs, runs what the sync posted, and syncs again to finish it.
    void Build()
    {
        ASSERT_TRUE(Sync());
        while (worker_.RunQueuedJob()) {
        }
        ASSERT_TRUE(Sync());
    }
    int Drawn()
    {
        CDrawInstanceList list;
        list.Add(nullptr);
        views_.BuildDrawList(list);
        return list.GetCount();
    }
    bool Frame()
    {
        return views_.UpdateFrame(objects_, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, Identity(), Identity(), debug_, 16,
                                  nullptr, 0);
    }

    testtextures::Pictures pictures_{{{"loose.png", {2, 2, false}}},
                                     {{"Fx\\Spark\\Spark.3de", {'f', 'x'}},
                                      {"Fx\\Boom\\Boom.3de", {'f', 'x'}},
                                      {"Fx\\Boom\\Boom.wav", {1, 2, 3}}}};
    testsupport::SealErrorCapture errors_;
    thread::CWorkerThreadManager worker_;
    CInstanceList objects_{&worker_};
    CSoundManager sounds_;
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
    pictures_.manager->GetTexture("loose.png", "", false)->ReleaseReference();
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
