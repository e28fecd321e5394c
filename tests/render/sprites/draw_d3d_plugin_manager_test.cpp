/*
 * Checks how draw plug-ins are bound to sprites, mainly by counting references. The manager works
 * on the sprites of a model and reports plug-ins to be dropped elsewhere through a callback, which
 * the fixture records in place of a renderer. Each sprite holding a plug-in owns one reference,
 * copies in the saved old scene included, so the counts show who still holds what. The last test
 * binds a 3D layer as a plug-in and follows it from its view's answers to its release.
 */
#include <vector>

#include <gtest/gtest.h>

#include "tests/render/sprites/test_layer.h"
#include "render/sprites/draw_d3d_plugin_manager.h"
#include "render/sprites/sact_model.h"

namespace {

using chipmunk::CDrawD3DPluginManager;
using chipmunk::CSactModel;

// Counts without deleting, so it can be a plain fixture member. A count of 1 means that no sprite
// holds it.
class CountedPlugin final : public IDrawD3DPlugin {
public:
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Build() override { return true; }
    bool Draw() override { return true; }
    int refs = 1;
};

class DrawD3DPluginManagerTest : public ::testing::Test {
protected:
    // Declared first because manager_ is built on it. The plug-ins are destroyed before the model,
    // so a test must leave no sprite holding them when it ends.
    CSactModel model_;
    std::vector<IDrawD3DPlugin*> fromRenderer_;
    CDrawD3DPluginManager manager_{model_, [this](IDrawD3DPlugin* p) { fromRenderer_.push_back(p); }};
    CountedPlugin plugin_, other_;
};

TEST_F(DrawD3DPluginManagerTest, BindsOnlyToSpritesOfTheCurrentScene)
{
    // Asking for a number that the empty model does not have creates the sprite.
    ASSERT_NE(model_.GetSprite(5), nullptr);
    ASSERT_TRUE(model_.SaveOldScene());
    ASSERT_NE(model_.GetSprite(6), nullptr);
    ASSERT_TRUE(model_.DeleteSprite(5)); // 5 only in the old scene now

    EXPECT_FALSE(manager_.Bind(5, &plugin_)) << "only in the old scene";
    EXPECT_FALSE(manager_.Bind(7, &plugin_)) << "in no scene";
    EXPECT_FALSE(manager_.IsBound(7));
    // Neither failed Bind took a reference.
    EXPECT_EQ(plugin_.refs, 1);

    ASSERT_TRUE(manager_.Bind(6, &plugin_));
    EXPECT_TRUE(manager_.IsBound(6));
    EXPECT_EQ(plugin_.refs, 2);
    ASSERT_TRUE(manager_.Bind(6, &other_)) << "replaces, releasing the earlier one";
    EXPECT_EQ(plugin_.refs, 1);
    EXPECT_EQ(other_.refs, 2);

    EXPECT_TRUE(manager_.Unbind(6));
    EXPECT_EQ(other_.refs, 1);
    EXPECT_FALSE(manager_.IsBound(6));
    EXPECT_FALSE(manager_.Unbind(6)) << "a sprite without plug-in";
    EXPECT_FALSE(manager_.Unbind(7));

    ASSERT_TRUE(manager_.Bind(6, &plugin_));
    // Deleting the sprite gives its reference back, so no Unbind is needed first.
    ASSERT_TRUE(model_.DeleteSprite(6));
    EXPECT_FALSE(manager_.IsBound(6)) << "the binding went with the sprite";
    EXPECT_EQ(plugin_.refs, 1);
}

TEST_F(DrawD3DPluginManagerTest, UnbindEverywhereReachesBothScenesAndTheRenderer)
{
    for (int n : {1, 2, 3})
        ASSERT_NE(model_.GetSprite(n), nullptr);
    ASSERT_TRUE(manager_.Bind(1, &plugin_));
    ASSERT_TRUE(manager_.Bind(2, &plugin_));
    ASSERT_TRUE(manager_.Bind(3, &other_));
    ASSERT_TRUE(model_.SaveOldScene()); // the copies hold the plug-ins too
    // The test's own reference, sprites 1 and 2, and their two copies in the old scene: 1 + 2 + 2.
    // In the same way other_ stands at 1 + 1 + 1 = 3.
    EXPECT_EQ(plugin_.refs, 5);

    EXPECT_TRUE(manager_.UnbindEverywhere(&plugin_));
    EXPECT_EQ(plugin_.refs, 1);
    EXPECT_EQ(other_.refs, 3) << "only sprites holding exactly that plug-in";
    EXPECT_FALSE(manager_.IsBound(1));
    EXPECT_TRUE(manager_.IsBound(3));
    // The renderer is told once per call, not once for each of the four sprites that held the
    // plug-in.
    EXPECT_EQ(fromRenderer_, std::vector<IDrawD3DPlugin*>{&plugin_});
    EXPECT_TRUE(manager_.UnbindEverywhere(nullptr));
    // Empties both scenes, which returns the two references that sprite 3 and its copy held on
    // other_.
    model_.Clear();
    EXPECT_EQ(other_.refs, 1);
}

TEST_F(DrawD3DPluginManagerTest, CountingNeverDeletes)
{
    EXPECT_EQ(manager_.AddRef(), 2) << "the engine's own reference";
    EXPECT_EQ(manager_.Release(), 1);
    EXPECT_EQ(manager_.Release(), 0);
    // The count stops at 0 instead of going negative, so the next AddRef gives 1.
    EXPECT_EQ(manager_.Release(), 0);
    EXPECT_EQ(manager_.AddRef(), 1);
    EXPECT_FALSE(manager_.IsBound(1)) << "still usable";
}

// A 3D layer's view that records the calls and fails on request.
struct FakeView final : rendertest::ILayerView {
    // The comma operator counts the call first and then answers with the configured result.
    bool Build() override { return ++builds, buildResult; }
    bool Draw() override { return ++draws, drawResult; }
    int builds = 0, draws = 0;
    bool buildResult = true, drawResult = true;
};

TEST_F(DrawD3DPluginManagerTest, ALayerBuildsOnlyInAPositiveDrawModeAndLeavesWithItsLastBinding)
{
    FakeView view;
    // Reference counted and allocated with new: the last Release frees it, so the test must not
    // delete it.
    auto* layer = new rendertest::TestLayer(&view);
    ASSERT_NE(model_.GetSprite(9), nullptr);
    ASSERT_TRUE(layer->Bind(&manager_, 9));
    // No sprite 10 exists, and a null manager is refused as well; neither may add a reference, or
    // the count checked at the end would be off.
    EXPECT_FALSE(layer->Bind(&manager_, 10));
    EXPECT_FALSE(layer->Bind(nullptr, 9));
    IDrawD3DPlugin* bound = model_.GetCurrentScene().sprites.Find(9)->GetDrawPlugin();
    ASSERT_EQ(bound, layer);

    struct Case {
        int drawMode;
        bool buildResult, drawResult;
        bool built, drawn; // what the plug-in answers
        // How often the view is asked to build: once in modes 1 and 2, not at all in 0 and -1,
        // where Build answers true although the view would fail.
        int viewBuilds;
    } cases[] = {
        {1, true, true, true, true, 1},   {2, false, true, false, true, 1}, {1, true, false, true, false, 1},
        {0, false, true, true, true, 0}, // draw mode 0: nothing to build, a failing view is not asked
        {-1, false, true, true, true, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, since viewBuilds is a count per case and not a running total.
        view.builds = 0;
        view.buildResult = c.buildResult;
        view.drawResult = c.drawResult;
        layer->SetDrawMode(c.drawMode);
        EXPECT_EQ(bound->Build(), c.built) << c.drawMode;
        EXPECT_EQ(bound->Draw(), c.drawn) << c.drawMode;
        EXPECT_EQ(view.builds, c.viewBuilds) << c.drawMode;
    }
    // Without a view the layer has nothing that can fail, so both calls answer true even in draw
    // mode 1.
    layer->ForgetView();
    layer->SetDrawMode(1);
    EXPECT_TRUE(bound->Build());
    EXPECT_TRUE(bound->Draw());

    // The layer drops its own reference; the binding keeps the plug-in alive until it is unbound.
    EXPECT_EQ(layer->Release(), 1);
    EXPECT_TRUE(layer->UnbindEverywhere(&manager_)); // frees it: ASan reports any later use
    EXPECT_FALSE(manager_.IsBound(9));
}

} // namespace
