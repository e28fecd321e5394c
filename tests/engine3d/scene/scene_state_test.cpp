// The scene state image read and written by real scenes, whose models,
// motions and light parameters come from an archive of the project's own
// writers; the images come from the project's image writer.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine3d/core/app.h"
#include "engine3d/core/plugin.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/seal_view.h"
#include "tests/engine3d/core/rows_fixture.h"
#include "tests/support/seal_engine_rig.h"
#include "tests/support/seal_error_capture.h"
#include "tests/support/test_support.h"
#include "tools/litpc/litp_writer.h"
#include "tools/motc/mot_writer.h"
#include "tools/qarpack/qar_writer.h"
#include "tools/sealimg/scene_image.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;

// The sample scene as the engine writes it back: its angles normalised.
sceneimage::Scene NormalisedSample()
{
    // The sample's angles lie outside one turn: -90 plus 360 is 270, and 725 less 720 is 5.
    // Nothing else may differ after a load and a save, so these two are all that is replaced.
    sceneimage::Scene s = sceneimage::Sample();
    s.yaw = 270.0f;
    s.pitch = 5.0f;
    return s;
}

class SceneState : public ::testing::Test, protected rowtest::OffscreenViews {
protected:
    SceneState()
    {
        qarpack::CArchiveWriter writer;
        writer.AddBytes("Model\\Cube\\Cube.pol", rowtest::PlainCube());
        writer.AddBytes("Model\\Floor\\Floor.pol", rowtest::CollisionFloor());
        // The last test compares floor heights, so the floor comes with options that name its
        // collision mesh and turn height detection on.
        writer.AddBytes("Model\\Floor\\Floor.opr", rowtest::Bytes("Mesh = \"collision\"\nHeightDetection = true\n"));
        writer.AddBytes("Model\\Cube\\walk.mot", motfile::Write(motfile::Swing(4)));
        writer.AddBytes("Model\\Cube\\run.mot", motfile::Write(motfile::Swing(6)));
        writer.AddBytes("Light\\sun.litp", litpfile::WriteBlock(std::vector<float>(41, 2.5f)));
        rowtest::InstallArchive(writer, tmp_, rig_.rig);
        // Enough of a device for the scene views the loads make.
        EquipViews(rig_.rig);
    }
    // The objects are released here because this body runs before the members are destroyed, while
    // the app still exists. A number may have no plug-in behind it, hence the check.
    ~SceneState() override
    {
        for (int p = 0; p < rig_.App().GetPluginCount(); ++p)
            if (rig_.App().FindPlugin(p))
                Model(p).instances.ReleaseAll();
    }

    // A new scene's number. The device is then lost, so that the scene's
    // views are made but never built: these tests draw nothing.
    int NewScene()
    {
        const int p = rig_.App().AddPlugin();
        rig_.rig.graphEngine.hasDevice = false;
        return p;
    }
    CSealEngine& Engine(int p) { return rig_.App().FindPlugin(p)->Engine(); }
    CSealModel& Model(int p) { return Engine(p).Model(); }
    bool Load(int p, const Bytes& image)
    {
        fileimage::CFileImageAnalyser reader(image.data(), image.size());
        return Engine(p).LoadState(reader);
    }
    // A failed save is recorded but does not stop the test; the caller still gets the bytes
    // written so far.
    Bytes Save(int p)
    {
        fileimage::CFileImageMaker image;
        EXPECT_TRUE(Engine(p).SaveState(image));
        return image.GetBuffer();
    }
    // Starts from a good image of the sample, so a refused load is due to the named damage alone.
    Bytes Damaged(const std::string& kind)
    {
        Bytes out;
        EXPECT_TRUE(sceneimage::Damage(kind, sceneimage::Write(sceneimage::Sample()), out)) << kind;
        return out;
    }

    // Members are destroyed in reverse order, so the folder with the archive has to be declared
    // before the rig in order to outlive the engine that reads from it.
    testsupport::TempFolder tmp_;
    testsupport::SealEngineTargetRig rig_;
    testsupport::SealErrorCapture errors_;
};

TEST_F(SceneState, APopulatedSceneLoadsAndIsWrittenBackAsRead)
{
    const int p = NewScene();
    ASSERT_TRUE(Load(p, sceneimage::Write(sceneimage::Sample())));
    EXPECT_TRUE(errors_.texts.empty());
    const CSealModel& m = Model(p);
    EXPECT_EQ(m.camera.yaw, 270.0f) << "-90";
    EXPECT_EQ(m.camera.pitch, 5.0f) << "725";
    EXPECT_EQ(m.settings.sceneFloatPairs, (std::array<float, 4>{1, 2, 3, 4})) << "stored fourth first";
    EXPECT_EQ(m.settings.renderOptions, (std::map<int, int>{{0, 0}, {1, 1}, {2, 0}, {5, 7}}));
    EXPECT_EQ(m.settings.splitDepths, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(m.projection.width, 640);
    EXPECT_EQ(m.projection.fov, 60.0f);
    EXPECT_NE(m.projection.matrix(0, 0), 1.0f) << "the matrix rebuilt from the values";
    EXPECT_EQ(m.backCG.Count(), 2);
    EXPECT_EQ(m.backCG.records[1].name, "CG\\sky");

    // Slots 0 and 2 around an empty 1, reloaded by name.
    ASSERT_EQ(m.instances.GetSlotCount(), 3);
    EXPECT_EQ(m.instances.Get(1), nullptr);
    const CInstance& model = *m.instances.Get(0);
    // Nothing waits between the load and these checks. The resources are reloaded inside
    // LoadState, even for the light object, whose saved threadLoading is true.
    ASSERT_NE(model.GetPolyData(), nullptr);
    ASSERT_NE(model.GetMotion(), nullptr);
    ASSERT_NE(model.GetNextMotion(), nullptr);
    EXPECT_EQ(model.GetMotion()->GetName(), "walk");
    EXPECT_EQ(model.GetNextMotion()->GetName(), "run");
    // Loading walk and run again must not reset the trackers, or a saved scene would restart its
    // motions.
    EXPECT_EQ(model.motionState.frame, 1.5f) << "the trackers keep what was read";
    EXPECT_EQ(model.nextMotionState.loopEnd, 4.0f);
    EXPECT_FALSE(model.threadLoading);
    const CInstance& light = *m.instances.Get(2);
    ASSERT_NE(light.GetLightParams(), nullptr);
    EXPECT_EQ(light.GetLightParams()->Values()[40], 2.5f);
    EXPECT_TRUE(light.threadLoading);

    EXPECT_TRUE(Engine(p).GetThreadLoading());
    EXPECT_NE(Engine(p).View(), nullptr) << "draw mode 1, not suspended";
    // The byte comparison covers every field of the image, including those not checked one by one
    // above.
    EXPECT_EQ(Save(p), sceneimage::Write(NormalisedSample()));
}

TEST_F(SceneState, OptionsAscendPairsLeadWithTheFourthAndAnglesAreNormalised)
{
    const int p = NewScene();
    CSealModel& m = Model(p);
    // The keys are given out of order; the map sorts them, which is why the image lists them
    // ascending.
    m.settings.renderOptions = {{9, 1}, {0, 0}, {3, 4}};
    m.settings.sceneFloatPairs = {1, 2, 3, 4};
    m.camera.yaw = -90.0f;
    m.camera.pitch = 725.0f;
    sceneimage::Scene saved;
    std::string error;
    ASSERT_TRUE(sceneimage::Decode(Save(p), saved, error)) << error;
    EXPECT_EQ(saved.renderOptions, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {3, 4}, {9, 1}}));
    // Held as 1, 2, 3, 4 and written as 4, 1, 2, 3. A load has to undo the same rotation, or the
    // values would shift with each save.
    EXPECT_EQ(saved.floatPairsAsStored, (std::array<float, 4>{4, 1, 2, 3}));
    // Angles are normalised when loading and not when saving, so the image still shows what was
    // set.
    EXPECT_EQ(saved.yaw, -90.0f) << "written as set";

    struct Angle {
        float saved, loaded;
    };
    // Whole turns are taken off until the angle lies in 0 to below 360, so 360 and -720 both give
    // 0. NAN marks a case with no exact expectation: neighbouring floats near 1e30 are much
    // further apart than a turn, so only the range is checked. Infinity gives 0.
    for (const Angle a : {Angle{-90, 270}, {725, 5}, {360, 0}, {-720, 0}, {1e30f, NAN}, {INFINITY, 0}}) {
        saved.yaw = a.saved;
        saved.pitch = a.saved;
        // A fresh scene for each angle, so that no value left by the case before can pass for a
        // loaded one.
        const int q = NewScene();
        ASSERT_TRUE(Load(q, sceneimage::Write(saved))) << a.saved;
        for (float angle : {Model(q).camera.yaw, Model(q).camera.pitch}) {
            if (std::isnan(a.loaded)) {
                EXPECT_TRUE(angle >= 0.0f && angle < 360.0f) << a.saved << " gives " << angle;
            } else {
                EXPECT_EQ(angle, a.loaded) << a.saved;
            }
        }
    }

    // A key read twice keeps its last value.
    saved.renderOptions = {{1, 5}, {1, 6}};
    // The image can carry a key twice while the scene's map cannot, so the reader has to settle
    // it: 5 is stored first and 6 replaces it.
    const int q = NewScene();
    ASSERT_TRUE(Load(q, sceneimage::Write(saved)));
    EXPECT_EQ(Model(q).settings.renderOptions, (std::map<int, int>{{1, 6}}));
}

TEST_F(SceneState, DamagedSavesAreRefusedWithoutGrowingAnything)
{
    // Each case pairs a kind of damage with a look at what the scene holds after the refused load.
    struct Case {
        const char* kind;
        void (*check)(const CSealModel&);
    };
    // The sample has 3 split depths, 4 options and 2 records in backCG. Finding 4, 3 and 16
    // instead shows that a bad count is refused before the scene's own list is touched.
    const Case cases[] = {
        {"version-1", [](const CSealModel& m) { EXPECT_EQ(m.instances.GetSlotCount(), 0); }},
        {"huge-slots", [](const CSealModel& m) { EXPECT_EQ(m.instances.GetSlotCount(), 0); }},
        {"negative-slots", [](const CSealModel& m) { EXPECT_EQ(m.instances.GetSlotCount(), 0); }},
        {"cut-object", [](const CSealModel& m) { EXPECT_EQ(m.instances.Get(0)->GetPolyData(), nullptr); }},
        {"huge-corners", [](const CSealModel& m) { EXPECT_EQ(m.instances.Get(0)->corners.size(), 4u); }},
        {"huge-list", [](const CSealModel& m) { EXPECT_EQ(m.settings.splitDepths.size(), 4u); }},
        {"negative-list", [](const CSealModel& m) { EXPECT_EQ(m.settings.splitDepths.size(), 4u); }},
        {"huge-options", [](const CSealModel& m) { EXPECT_EQ(m.settings.renderOptions.size(), 3u); }},
        {"huge-backcg", [](const CSealModel& m) { EXPECT_EQ(m.backCG.Count(), 16); }},
        // The fields before the cut are in place.
        {"cut-backcg",
         [](const CSealModel& m) {
             EXPECT_EQ(m.camera.yaw, 270.0f);
             EXPECT_EQ(m.projection.width, 640);
             EXPECT_EQ(m.backCG.Count(), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const int p = NewScene();
        EXPECT_FALSE(Load(p, Damaged(c.kind)));
        // The check runs on a scene whose load has failed. Such a load is not rolled back: fields
        // read before the damage keep their new values, as cut-backcg shows.
        c.check(Model(p));
    }
    const int p = NewScene();
    const Bytes whole = sceneimage::Write(sceneimage::Sample());
    // No bytes at all, a few bytes, and an image that lacks only its last byte; the last one shows
    // that no field may be left unread.
    for (std::size_t size : {std::size_t(0), std::size_t(3), whole.size() - 1})
        EXPECT_FALSE(Load(p, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)))) << size;
}

TEST_F(SceneState, TheViewFollowsTheDrawModeAndTheSuspendedFlag)
{
    struct Case {
        int drawMode;
        bool suspended;
        bool view;
    };
    // A view needs a draw mode other than 0 and a scene that is not suspended; the second and
    // third case each break one of the two.
    for (const Case c : {Case{2, false, true}, {2, true, false}, {0, false, false}}) {
        sceneimage::Scene s = sceneimage::Sample();
        s.drawMode = c.drawMode;
        s.suspended = c.suspended;
        // The sample has thread loading on, so the false found after the load must come from this
        // image.
        s.threadLoading = false;
        const int p = NewScene();
        Engine(p).SetDrawMode(1); // a view the image may take away
        ASSERT_TRUE(Load(p, sceneimage::Write(s)));
        EXPECT_EQ(Engine(p).View() != nullptr, c.view) << c.drawMode << c.suspended;
        if (Engine(p).View()) {
            EXPECT_TRUE(Engine(p).View()->IsAllAtOnce()) << "a loaded view makes its textures in one build";
        }
        EXPECT_EQ(Engine(p).IsSuspended(), c.suspended);
        EXPECT_FALSE(Engine(p).GetThreadLoading());
        EXPECT_EQ(Engine(p).GetDrawMode(), c.drawMode);
    }
}

TEST_F(SceneState, ObjectsAreReusedReleasedAndDroppedByTheSlots)
{
    const int p = NewScene();
    CSealModel& m = Model(p);
    // With thread loading off the calls below finish before they return, so the pointers can be
    // taken without waiting.
    Engine(p).SetThreadLoading(false);
    for (int i = 0; i < 5; ++i)
        m.NewInstance();
    CInstance& kept = *m.instances.Get(0);
    kept.kind = 2;
    ASSERT_TRUE(kept.Load("Model\\Cube"));
    ASSERT_TRUE(kept.LoadMotion("walk"));
    const CPolyData* data = kept.GetPolyData();
    CMotion* walk = kept.GetMotion();
    ASSERT_NE(walk, nullptr);
    walk->AddReference(); // kept alive, so that a new motion cannot take its address

    sceneimage::Scene s = sceneimage::Sample();
    s.slots.resize(2); // the model, then an empty slot
    // Without a name there is nothing to reload, so the object has to end up with no next motion.
    s.slots[0].object.nextMotion.clear();
    ASSERT_TRUE(Load(p, sceneimage::Write(s)));
    // The scene had five objects and the image has two slots, so slots 2 to 4 are dropped.
    ASSERT_EQ(m.instances.GetSlotCount(), 2);
    EXPECT_EQ(m.instances.Get(0), &kept) << "reused";
    EXPECT_EQ(m.instances.Get(1), nullptr) << "released";
    EXPECT_EQ(kept.GetPolyData(), data) << "the same name keeps its polygon data";
    ASSERT_NE(kept.GetMotion(), nullptr);
    EXPECT_NE(kept.GetMotion(), walk) << "the motion is loaded again";
    EXPECT_EQ(kept.GetMotion()->GetName(), "walk");
    EXPECT_EQ(kept.GetNextMotion(), nullptr);
    // Gives back the reference taken above. It has to stay after the address comparison, which
    // relies on the old motion still existing.
    walk->ReleaseReference();
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(SceneState, AFailedReloadKeepsTheSavedThreadLoading)
{
    // An empty scene with a single object, so the one error text below can only come from its
    // model, which is not in the archive.
    sceneimage::Scene s;
    s.slots.resize(1);
    s.slots[0].filled = true;
    s.slots[0].object.kind = 1;
    s.slots[0].object.name = "Model\\Ball";
    s.slots[0].object.threadLoading = true;
    const int p = NewScene();
    EXPECT_FALSE(Load(p, sceneimage::Write(s)));
    // The object is still there after the failed load, with the fields read from the image and
    // without a model.
    const CInstance& o = *Model(p).instances.Get(0);
    EXPECT_TRUE(o.threadLoading);
    EXPECT_FALSE(o.IsLoading()) << "the reload ran at once";
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find("Model\\Ball"), std::string::npos);
}

TEST_F(SceneState, ASavedAndLoadedSceneAnswersTheSameQueries)
{
    const int p = NewScene();
    CSealModel& m = Model(p);
    Engine(p).SetThreadLoading(false);
    m.camera.position = {0, 55, 0};
    // A pitch outside 0 to 360 would be changed by the load, and the two images compared at the
    // end would differ.
    m.camera.pitch = 270; // straight down, already as a load leaves it
    m.camera.yaw = 10;
    m.projection.Set(800, 600, 1, 100, 60);
    const int floor = m.NewInstance();
    CInstance& o = *m.instances.Get(floor);
    o.kind = 1;
    o.SetPosition(1, 0, -2);
    ASSERT_TRUE(o.Load("Model\\Floor"));

    // The floor map is no part of the image: the reload builds it again.
    const int q = NewScene();
    // The second scene is built from the first one's image alone; from here on both are asked the
    // same questions.
    ASSERT_TRUE(Load(q, Save(p)));
    CSealModel& n = Model(q);
    // The points include one above the camera, which looks down from 55, and one far to the side,
    // so projections that may fail are compared as well.
    for (const math::Vector3 point : {math::Vector3{0, 2.54f, 0}, {5, 2.54f, 3}, {-300, 0, 5}, {0, 80, 0}}) {
        // Equal starting values keep the comparison meaningful when a call leaves its outputs
        // unset.
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
        EXPECT_EQ(m.WorldToScreen(point, x1, y1), n.WorldToScreen(point, x2, y2));
        EXPECT_EQ(x1, x2);
        EXPECT_EQ(y1, y2);
    }
    int hits = 0;
    // An 8 by 8 grid over the 800 by 600 picture, from 0 to 700 across and 0 to 525 down.
    for (float x = 0; x < 800; x += 100)
        for (float y = 0; y < 600; y += 75) {
            math::Vector3 a{-1, -1, -1}, b{-1, -1, -1};
            const bool hit = m.PickInstance(floor, x, y, a);
            EXPECT_EQ(hit, n.PickInstance(floor, x, y, b)) << x << "," << y;
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
            hits += hit ? 1 : 0;
        }
    // Two scenes that never hit anything would agree as well, so at least one pick has to succeed.
    EXPECT_GT(hits, 0) << "the floor is in view";
    for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, {10.0f, -12.0f}, {40.0f, 0.0f}})
        EXPECT_EQ(m.detection.GetFloorHeight(x, z), n.detection.GetFloorHeight(x, z)) << x << "," << z;
    // Saving the loaded scene gives the first image again, so repeated saving and loading does not
    // drift.
    EXPECT_EQ(Save(q), Save(p));
}

} // namespace
} // namespace sealengine
