// The sprite engine in draw mode 1: frames built by its script library and
// drawn by the graphics engine's listeners, a screen offset and a cross-fade
// between the saved old scene and the current one.
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/mainsystem/main_system_registry.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/picture/encode_cg.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/fake_main_system.h"

namespace {

using chipmunk::CSactEngine;

// gl-tests: SpriteEngineViewTest.*
class SpriteEngineViewTest : public enginetest::EngineTest {
protected:
    // The order matters: the base fixture supplies engine_, the services must be filled in and
    // registered before the components are created, and the sprite engine is initialised once its
    // component exists.
    void SetUp() override
    {
        EngineTest::SetUp();
        services_.graphEngine = engine_;
        services_.option = &option_;
        services_.viewWidth = services_.clientWidth = kViewWidth;
        services_.viewHeight = services_.clientHeight = kViewHeight;
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&services_);
        for (const ComponentDescriptor* c : kComponents)
            c->create(ComponentContext{});
        ASSERT_TRUE(InitChipmunkSpriteEngine());
    }
    void TearDown() override
    {
        // Releases in the reverse of creation order, while the registry and the base fixture's
        // engine still exist.
        for (auto it = std::rbegin(kComponents); it != std::rend(kComponents); ++it)
            (*it)->release();
        ReleaseMainSystemRegistry();
        EngineTest::TearDown();
    }

    CSactEngine& Engine() { return *GetChipmunkSpriteEngineComponent(); }
    std::optional<std::intptr_t> Call(int number, std::vector<std::intptr_t> args = {})
    {
        // Pads the arguments with zeros, so the library can read up to eight words whatever number
        // the test passed.
        args.resize(8);
        // Differs from the 0 and 1 that the tests expect, so a result the library leaves unwritten
        // is noticed.
        std::intptr_t result = -7;
        if (!kChipmunkSpriteEngineComponent.library->Call(number, args.data(), &result))
            return std::nullopt;
        return result;
    }
    // A script word carries a float as its raw bits, not as a converted number: 1.0f travels as
    // 0x3F800000, not as 1.
    static std::intptr_t FloatWord(float f) { return std::bit_cast<std::int32_t>(f); }

    // The graphics engine's frame into a render texture: listeners built, then drawn.
    std::vector<std::uint32_t> Present()
    {
        // Grey is what remains where the engine draws nothing, which tells "no listener" apart
        // from the black of an empty scene. Drawing here does not rebuild the sprites; a test does
        // that with Call(0).
        return RenderToPixels(kViewWidth, kViewHeight, 0xFF808080, [this] {
            EXPECT_TRUE(engine_->BuildListeners());
            EXPECT_TRUE(engine_->BeginScene());
            EXPECT_TRUE(engine_->DrawListeners());
            engine_->EndScene();
        });
    }
    static std::uint32_t At(const std::vector<std::uint32_t>& p, int x, int y)
    {
        return p[static_cast<std::size_t>(y * kViewWidth + x)];
    }

    // Listed in creation order; TearDown walks the same table backwards.
    static constexpr const ComponentDescriptor* kComponents[] = {
        &kSurfaceFactoryComponent, &kGraphComponent, &kDrawPluginManagerComponent, &kChipmunkSpriteEngineComponent};
    testsupport::FakeMainSystem services_{testsupport::FakeMainSystem::EngineServices()};
};

::testing::AssertionResult Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2)
{
    return enginetest::NearColour(actual, expected, tolerance);
}

TEST_F(SpriteEngineViewTest, FramesBuiltByTheScriptAreDrawnByTheEnginesListener)
{
    // Function 12 sets the draw mode and answers 1 when it accepts it; function 13 reads the mode
    // back.
    ASSERT_EQ(Call(12, {1}), 1);
    EXPECT_EQ(Call(13), 1);
    ASSERT_NE(Engine().GetSceneRenderer(), nullptr);
    CSactEngine& e = Engine();
    ASSERT_TRUE(e.CreateFilledSprite(1, kViewWidth, kViewHeight, 0x20, 0x40, 0x60, 255));
    ASSERT_TRUE(e.CreateFilledSprite(2, 8, 8, 255, 0, 0, 255));
    // The square is placed directly in the model, so the change shows after the next Call(0).
    chipmunk::CSprite* square = e.GetModel().GetCurrentScene().sprites.Find(2);
    square->x = square->y = 4.0f;
    square->z = 1;
    ASSERT_EQ(Call(0), 1);
    auto pixels = Present();
    // Eight pixels from 4 cover 4 to 11 on both axes: (11, 11) is the square's last pixel and (12,
    // 12) shows the background sprite again.
    EXPECT_TRUE(Near(At(pixels, 4, 4), 0xFFFF0000));
    EXPECT_TRUE(Near(At(pixels, 11, 11), 0xFFFF0000));
    EXPECT_TRUE(Near(At(pixels, 12, 12), 0xFF204060));

    // The screen offset moves every sprite when the next frame is built.
    Call(14, {3, 2});
    // The new offset is stored but the built sprites are still the old ones, so the square has not
    // moved.
    EXPECT_TRUE(Near(At(Present(), 4, 4), 0xFFFF0000)) << "not built yet";
    ASSERT_EQ(Call(0), 1);
    pixels = Present();
    // With offset (3, 2) the square starts at (7, 6), so (5, 5) now shows the background sprite.
    // That sprite starts at (3, 2) and leaves (0, 0) uncovered: black from the scene, not the
    // target's grey.
    EXPECT_TRUE(Near(At(pixels, 5, 5), 0xFF204060)) << "the background moved too, leaving black";
    EXPECT_TRUE(Near(At(pixels, 0, 0), 0xFF000000));
    EXPECT_TRUE(Near(At(pixels, 7, 6), 0xFFFF0000));
    Call(14, {0, 0});

    // Plain mode drops the listener: the engine draws nothing of the scene.
    ASSERT_EQ(Call(12, {0}), 1);
    EXPECT_EQ(e.GetSceneRenderer(), nullptr);
    EXPECT_TRUE(Near(At(Present(), 4, 4), 0xFF808080));
}

TEST_F(SpriteEngineViewTest, ACrossFadeBlendsTheOldSceneIntoTheCurrentOne)
{
    ASSERT_EQ(Call(12, {1}), 1);
    CSactEngine& e = Engine();
    ASSERT_TRUE(e.CreateFilledSprite(1, kViewWidth, kViewHeight, 200, 0, 0, 255));
    ASSERT_EQ(Call(17), 1); // save the old scene
    // Reuses number 1: the current scene turns blue while the saved scene keeps its red sprite.
    ASSERT_TRUE(e.CreateFilledSprite(1, kViewWidth, kViewHeight, 0, 0, 100, 255));
    ASSERT_EQ(Call(9, {1}), 1) << "cross-fade";
    struct Step {
        float progress;
        // Each channel is old * (1 - progress) + new * progress. At 0.5 red is 200 / 2 = 100
        // (0x64) and blue 100 / 2 = 50 (0x32), giving 0xFF640032.
        std::uint32_t expected;
    } steps[] = {{0.0f, 0xFFC80000}, {0.5f, 0xFF640032}, {1.0f, 0xFF000064}};
    for (const Step& s : steps) {
        // Setting the progress is enough to change the next picture; no Call(0) is needed between
        // the steps.
        ASSERT_EQ(Call(10, {FloatWord(s.progress)}), 1);
        EXPECT_TRUE(Near(At(Present(), 10, 10), s.expected)) << s.progress;
    }
    EXPECT_EQ(Call(11), 1) << "a transition was running";
    // The first call ended the transition, so a second one finds nothing to end and answers 0.
    EXPECT_EQ(Call(11), 0);
    ASSERT_EQ(Call(0), 1);
    EXPECT_TRUE(Near(At(Present(), 10, 10), 0xFF000064));
}

TEST_F(SpriteEngineViewTest, TheFinaliserDetachesTheViewAndAnUnknownModeKeepsIt)
{
    ASSERT_EQ(Call(12, {1}), 1);
    ASSERT_TRUE(Engine().CreateFilledSprite(1, 4, 4, 0, 255, 0, 255));
    // A refused mode answers 0 and leaves mode 1 and its renderer in place.
    EXPECT_EQ(Call(12, {7}), 0);
    EXPECT_EQ(Call(13), 1);
    ASSERT_EQ(Call(0), 1) << "the view survives a refused mode";
    EXPECT_TRUE(Near(At(Present(), 1, 1), 0xFF00FF00));

    ASSERT_EQ(services_.finalizers.size(), 1u);
    // Releasing the registered finaliser detaches the listener and drops the transition, but the
    // scene renderer object can still be queried afterwards.
    services_.finalizers[0]->Release();
    EXPECT_TRUE(Near(At(Present(), 1, 1), 0xFF808080)) << "no listener is left with the engine";
    EXPECT_EQ(Engine().GetSceneRenderer()->GetTransition(), nullptr);
}

TEST_F(SpriteEngineViewTest, UnbindingAPlugInEverywhereReachesTheBuiltSprites)
{
    // Lives on the stack, so Release only counts. The count starts at 1 for the test's own
    // reference.
    struct Plugin : IDrawD3DPlugin {
        int AddRef() override { return ++refs; }
        int Release() override { return --refs; }
        bool Build() override { return true; }
        bool Draw() override { return true; }
        int refs = 1;
    } plugin;
    ASSERT_EQ(Call(12, {1}), 1);
    ASSERT_TRUE(Engine().CreateFilledSprite(1, 4, 4, 0, 255, 0, 255));
    IDrawD3DPluginManager& binder = Engine().GetDrawD3DPluginManager();
    ASSERT_TRUE(binder.Bind(1, &plugin));
    ASSERT_EQ(Call(0), 1);
    // One reference is the test's, Bind adds the sprite's, and Call(0) adds that of the built
    // Direct3D sprite: 1 + 1 + 1.
    EXPECT_EQ(plugin.refs, 3) << "the sprite's and the Direct3D sprite's";
    EXPECT_TRUE(Near(At(Present(), 1, 1), 0xFF000000)) << "the plug-in draws in the sprite's place";
    // Must happen before the test returns, because the engine outlives this local plug-in until
    // TearDown.
    EXPECT_TRUE(binder.UnbindEverywhere(&plugin));
    EXPECT_EQ(plugin.refs, 1);
}

// A plug-in hears the screen offset the sprites are drawn at before it builds
// (a screen shake), so what it places on the screen itself moves with them.
TEST_F(SpriteEngineViewTest, APlugInBuildsAtTheSpritesScreenOffset)
{
    struct Plugin : IDrawD3DPlugin {
        int AddRef() override { return ++refs; }
        int Release() override { return --refs; }
        bool Build() override
        {
            // Copies the offset at build time, so an offset that arrived after Build would leave
            // the earlier value here.
            builtAt = offset;
            return true;
        }
        bool Draw() override { return true; }
        void SetScreenOffset(int x, int y) override { offset = {x, y}; }
        // Starts at a pair that neither check expects, so a missing SetScreenOffset or Build call
        // fails the test.
        std::pair<int, int> offset{-1, -1}, builtAt{-1, -1};
        int refs = 1;
    } plugin;
    ASSERT_EQ(Call(12, {1}), 1);
    ASSERT_TRUE(Engine().CreateFilledSprite(1, 4, 4, 0, 255, 0, 255));
    ASSERT_TRUE(Engine().GetDrawD3DPluginManager().Bind(1, &plugin));
    Engine().SetScreenOffset(7, -5);
    ASSERT_EQ(Call(0), 1);
    EXPECT_EQ(plugin.builtAt, std::make_pair(7, -5));
    // Going back to zero must be announced too, or the plug-in would keep building at (7, -5).
    Engine().SetScreenOffset(0, 0);
    ASSERT_EQ(Call(0), 1);
    EXPECT_EQ(plugin.builtAt, std::make_pair(0, 0));
    EXPECT_TRUE(Engine().GetDrawD3DPluginManager().UnbindEverywhere(&plugin));
}

} // namespace
