/*
 * Checks the table that hands out numbered 3D scenes: numbering, binding to sprites, draw modes,
 * the shared heartbeat and the functions scripts call. Calls go through the app or its script
 * functions, and results are read back from the fake binder and the counters of the test rig. A
 * scene is added first, then bound to a sprite, and only then switched to a draw mode, because
 * turning drawing on binds again by the sprite numbers kept from before. Several tests make a step
 * fail and then repeat it, to show that a failure leaves nothing behind.
 */
#include "engine3d/core/app.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine3d/core/plugin.h"
#include "engine3d/core/plugin_rows.h"
#include "engine3d/foundation/string_to_float.h"
#include "platform/fs/native_path.h"
#include "tests/support/seal_engine_rig.h"
#include "tests/support/test_support.h"

namespace {

using sealengine::CApp;
using sealengine::CPlugin;
namespace fn = sealengine::functions;

// The sprite engine's binder as the 3D engine sees it: each binding holds a reference.
class FakeBinder final : public IDrawD3DPluginManager {
public:
    ~FakeBinder() override = default;
    // Only counts: the fixture owns the binder, so reaching zero deletes nothing.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Bind(int sprite, IDrawD3DPlugin* plugin) override
    {
        if (sprite < 0 || !plugin)
            return false;
        // The sprite's earlier plug-in gives its reference back first, so a sprite never holds
        // more than one.
        Unbind(sprite);
        plugin->AddRef();
        bound[sprite] = plugin;
        ++binds;
        return true;
    }
    bool Unbind(int sprite) override
    {
        const auto it = bound.find(sprite);
        if (it == bound.end())
            return false;
        it->second->Release();
        bound.erase(it);
        return true;
    }
    bool UnbindEverywhere(IDrawD3DPlugin* plugin) override
    {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
        // steps forward by itself only when it keeps an entry.
        for (auto it = bound.begin(); it != bound.end();)
            if (it->second == plugin) {
                plugin->Release();
                it = bound.erase(it);
            } else {
                ++it;
            }
        return true;
    }
    bool IsBound(int sprite) override { return bound.count(sprite) != 0; }

    std::map<int, IDrawD3DPlugin*> bound;
    // Successful binds so far, never lowered by an unbind; it shows a repeated bind that the map's
    // size would hide.
    int binds = 0;
    int refs = 1;
};

class AppTest : public ::testing::Test {
protected:
    CApp& App() { return rig_.App(); }
    CPlugin* Plugin(int n) { return App().FindPlugin(n); }

    // Declared before the rig, which takes its address, so it is also destroyed after the rig.
    FakeBinder binder_;
    testsupport::SealEngineRig rig_{&binder_};
};

TEST_F(AppTest, FreedNumbersAreReusedLowestFirstAndTheTableNeverShrinks)
{
    for (int expected : {0, 1, 2})
        EXPECT_EQ(App().AddPlugin(), expected);
    EXPECT_TRUE(App().RemovePlugin(1));
    EXPECT_EQ(App().GetPluginCount(), 3);
    EXPECT_FALSE(fn::IsExistPlugin(&App(), 1));
    EXPECT_TRUE(App().RemovePlugin(1)) << "an empty slot";
    // An emptied slot inside the table still answers true; 3 lies just past the three slots and is
    // refused.
    EXPECT_FALSE(App().RemovePlugin(3));
    EXPECT_FALSE(App().RemovePlugin(-1));
    EXPECT_EQ(App().AddPlugin(), 1);
    EXPECT_EQ(fn::GetNumofPlugin(&App()), 3);
    EXPECT_EQ(rig_.modelEngine.Models().size(), 1u) << "registered once for every scene";
}

TEST_F(AppTest, ARemovedPluginIsUnboundEverywhereAndNoLongerAdvanced)
{
    const int a = App().AddPlugin(), b = App().AddPlugin();
    ASSERT_TRUE(App().BindPlugin(a, 5));
    // The plug-in's own number stays 5, so a removal that undid only that binding would leave
    // sprite 9 holding it.
    binder_.Bind(9, Plugin(a)); // a second binding the table does not know of
    ASSERT_TRUE(App().BindPlugin(b, 6));
    ASSERT_TRUE(App().RemovePlugin(a));
    EXPECT_EQ(binder_.bound.size(), 1u);
    EXPECT_TRUE(binder_.IsBound(6));
    // The heartbeat reaches only the live scene (a freed one would trip the address checker).
    EXPECT_TRUE(rig_.modelEngine.UpdateAll());
    EXPECT_EQ(Plugin(b)->Engine().Model().UpdateCount(), 1);
}

TEST_F(AppTest, DrawModeBindsEveryPluginOnlyWhenDrawingTurnsOn)
{
    const int a = App().AddPlugin(), b = App().AddPlugin();
    ASSERT_TRUE(App().BindPlugin(a, 3));
    ASSERT_TRUE(App().BindPlugin(b, 4));
    ASSERT_TRUE(fn::UnbindPlugin(&App(), a));
    ASSERT_TRUE(fn::UnbindPlugin(&App(), b));
    EXPECT_TRUE(binder_.bound.empty());
    EXPECT_EQ(Plugin(a)->spriteNumber, 3) << "unbinding keeps the number";

    // Only the first scene's mode changes, yet both sprites are bound again, from the numbers 3
    // and 4 they kept.
    ASSERT_TRUE(App().SetPluginDrawMode(a, 1));
    EXPECT_EQ(binder_.bound.size(), 2u) << "0 -> 1 binds every plug-in";
    EXPECT_NE(Plugin(a)->Engine().View(), nullptr);
    EXPECT_EQ(rig_.graphEngine.listeners.size(), 1u);
    // Binding again would leave two entries in the map, so only this count can show that the later
    // mode changes bound nothing.
    const int binds = binder_.binds;
    ASSERT_TRUE(App().SetPluginDrawMode(a, 2));
    ASSERT_TRUE(App().SetPluginDrawMode(a, 3));
    EXPECT_EQ(binder_.binds, binds) << "2 -> 3 binds nothing again";
    EXPECT_EQ(fn::GetDrawMode(&App(), a), 3);
    EXPECT_EQ(rig_.graphEngine.listeners.size(), 1u);

    ASSERT_TRUE(App().SetPluginDrawMode(a, 0));
    EXPECT_EQ(Plugin(a)->Engine().View(), nullptr);
    EXPECT_TRUE(binder_.bound.empty()) << "drawing off unbinds every plug-in";
    EXPECT_EQ(fn::GetDrawMode(&App(), 7), -1);
}

TEST_F(AppTest, WithoutADeviceTheDrawModeStaysAsItWas)
{
    const int a = App().AddPlugin();
    rig_.graphEngine.hasDevice = rig_.graphEngine.canCreateDevice = false;
    // The call answers true although the mode stays 0, so callers must read the mode back to know
    // whether drawing is on.
    EXPECT_TRUE(App().SetPluginDrawMode(a, 2));
    EXPECT_EQ(fn::GetDrawMode(&App(), a), 0);
    EXPECT_TRUE(binder_.bound.empty());
}

TEST_F(AppTest, AFailedShaderManagerIsNotKeptSoTheNextSceneTriesAgain)
{
    rig_.graphEngine.shaderModel2 = false;
    EXPECT_EQ(App().AddPlugin(), -1);
    EXPECT_EQ(App().ShaderManager(), nullptr);
    // The second try would succeed if the app took the failed manager for a ready one.
    EXPECT_EQ(App().AddPlugin(), -1) << "no scene made over a failed manager";
    EXPECT_EQ(App().GetPluginCount(), 0);
    rig_.graphEngine.shaderModel2 = true;
    EXPECT_EQ(App().AddPlugin(), 0);
    EXPECT_NE(App().ShaderManager(), nullptr);
    EXPECT_TRUE(App().Worker().IsRunning());
}

TEST_F(AppTest, TheShaderArchiveIsReadFromTheGamesBaseFolder)
{
    // Not from the process's current folder: a damaged archive there is
    // found only through the base folder, and refused.
    testsupport::TempFolder tmp;
    tmp.Write("base/Data/Shader.slk", std::vector<unsigned char>{'n', 'o', 't', ' ', 'S', 'L', 'K'});
    rig_.mainSystem.folder = platform::fs::FromNativePath(tmp.Join("base"));
    EXPECT_EQ(App().AddPlugin(), -1);
    EXPECT_EQ(App().ShaderManager(), nullptr);
}

TEST_F(AppTest, AddPluginFailsWithoutWhatItNeedsAndResumesLater)
{
    rig_.answerModelEngine = false;
    EXPECT_EQ(App().AddPlugin(), -1);
    rig_.answerModelEngine = true;
    rig_.answerBinder = false;
    EXPECT_EQ(App().AddPlugin(), -1);
    // The failed tries use up no number, so the first scene that succeeds gets 0.
    EXPECT_EQ(App().GetPluginCount(), 0);
    rig_.answerBinder = true;
    EXPECT_EQ(App().AddPlugin(), 0);
}

TEST_F(AppTest, TheHeartbeatAdvancesEveryLiveSceneByItsFrameTimeThenTrimsTheCaches)
{
    const int a = App().AddPlugin(), b = App().AddPlugin(), c = App().AddPlugin();
    // Leaves a hole between two live scenes, which the heartbeat has to step over.
    ASSERT_TRUE(App().RemovePlugin(b));
    fn::SetAllPluginSpeed(&App(), 2);
    ASSERT_TRUE(rig_.modelEngine.UpdateAll()); // first frame: 1 ms
    rig_.mainSystem.time += 250;
    ASSERT_TRUE(rig_.modelEngine.UpdateAll()); // then at most 100
    for (int n : {a, c}) {
        EXPECT_EQ(Plugin(n)->Engine().Model().UpdateCount(), 2) << n;
        // The first frame counts 1 ms and the second 100 of its 250, each doubled by the speed: (1
        // + 100) * 2 = 202.
        EXPECT_EQ(Plugin(n)->Engine().Model().AdvancedTime(), (1 + 100) * 2) << n;
    }
    // One trim per heartbeat; one per live scene would give 4.
    EXPECT_EQ(App().ResourceManager()->trims, 2);
    EXPECT_EQ(App().AddPlugin(), 1);
    EXPECT_EQ(Plugin(1)->Engine().Clock().speed, 1) << "a new scene starts at speed 1";
}

TEST_F(AppTest, DetachDropsEveryGraphicsEngineReferenceAndALaterSceneFetchesItAgain)
{
    const int a = App().AddPlugin();
    ASSERT_TRUE(App().SetPluginDrawMode(a, 1));
    const int held = rig_.graphEngine.refs;
    ASSERT_GT(held, 1);
    App().Detach();
    EXPECT_EQ(rig_.graphEngine.refs, 1);
    EXPECT_EQ(Plugin(a)->Engine().GraphEngine(), nullptr);
    // Without the graphics engine, building and drawing still answer true.
    EXPECT_TRUE(Plugin(a)->Build());
    EXPECT_TRUE(Plugin(a)->Draw());
    EXPECT_EQ(App().AddPlugin(), 1);
    EXPECT_EQ(App().GraphEngine(), &rig_.graphEngine);
}

TEST_F(AppTest, ScriptFunctionsRefuseBadNumbers)
{
    EXPECT_FALSE(fn::UnbindPlugin(&App(), 0)) << "no plug-in ever";
    const int a = App().AddPlugin();
    EXPECT_TRUE(fn::UnbindPlugin(&App(), a));
    // With one scene in the table, 1 is the first number past its end.
    for (int bad : {-1, 1, 99}) {
        EXPECT_EQ(fn::GetDrawMode(&App(), bad), -1);
        EXPECT_FALSE(fn::IsLoading(&App(), bad));
        EXPECT_FALSE(fn::IsSuspend(&App(), bad));
        EXPECT_FALSE(fn::GetThreadLoading(&App(), bad));
        EXPECT_FALSE(fn::Suspend(&App(), bad));
        EXPECT_FALSE(fn::ClearResourceCache(&App(), bad));
        EXPECT_FALSE(fn::ReleasePlugin(&App(), bad));
    }
    EXPECT_EQ(fn::NewPlugin(nullptr), -1);
    EXPECT_TRUE(fn::GetThreadLoading(&App(), a));
    EXPECT_TRUE(fn::SetThreadLoading(&App(), a, false));
    EXPECT_FALSE(fn::GetThreadLoading(&App(), a));
    EXPECT_TRUE(fn::ClearResourceCache(&App(), a));
    // Exactly one: the refused calls in the loop above cleared nothing.
    EXPECT_EQ(App().ResourceManager()->clears, 1);
}

TEST(SealEngineFunctions, StringToFloatReadsTheLeadingFloat)
{
    // Leading spaces are skipped and reading stops at the first character that doesn't fit: "
    // -2e1xyz" gives -2e1, which is -20. Text without a number, empty text and null give 0.
    const std::pair<const char*, float> cases[] = {
        {"1.5", 1.5f}, {"  -2e1xyz", -20.0f}, {"abc", 0.0f}, {"", 0.0f}, {nullptr, 0.0f}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(sealengine::StringToFloat(text), value) << (text ? text : "null");
}

} // namespace
