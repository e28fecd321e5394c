#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/render_state.h"
#include "tests/support/fake_graph_engine.h"

namespace sealengine {
namespace {

// Every state call in one ordered list; a blend mode above 7 is refused, as
// the graphics engine refuses it.
struct CallLog final : testsupport::FakeGraphEngine {
    bool Note(std::string call) { return calls.push_back(std::move(call)), true; }
    static std::string Flag(bool on) { return on ? "1" : "0"; }
    bool SetFixedFunctionSprite(bool, bool, bool) override { return Note("sprite"); }
    bool SetZEnable(bool on) override { return Note("z " + Flag(on)); }
    bool SetZWriteEnable(bool on) override { return Note("z write " + Flag(on)); }
    bool SetLighting(bool on) override { return Note("lighting " + Flag(on)); }
    bool SetBlendMode(int mode) override { return Note("blend " + std::to_string(mode)), mode <= 7; }
    bool SetAlphaTest(bool on, int reference) override
    {
        return Note("alpha test " + Flag(on) + " " + std::to_string(reference));
    }
    bool SetCullMode(int mode) override { return Note("cull " + std::to_string(mode)); }
    bool SetColorWriteEnable(bool on) override { return Note("colour " + Flag(on)); }
    bool SetAlphaOperation(int stage, int kind) override
    {
        return Note("alpha op " + std::to_string(stage) + " " + std::to_string(kind));
    }
    bool SetColorOperation(int stage, int kind) override
    {
        return Note("colour op " + std::to_string(stage) + " " + std::to_string(kind));
    }
    bool SetTextureFactor(std::uint32_t colour) override { return Note("factor " + std::to_string(colour)); }
    bool SetTextureFilter(int stage, int kind, bool mipmaps) override
    {
        return Note("filter " + std::to_string(stage) + " " + std::to_string(kind) + " " + Flag(mipmaps));
    }
    bool SetTextureClamp(int stage, bool clamp) override
    {
        return Note("clamp " + std::to_string(stage) + " " + Flag(clamp));
    }
    std::vector<std::string> calls;
};

TEST(RenderStateTest, SendsOnlyTheFieldsItSetsInOneOrder)
{
    struct Case {
        const char* what;
        CRenderState state;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"empty", CRenderState(), {}},
        {"blend alone", CRenderState().Blend(0), {"blend 0"}},
        // Set in any order, sent in the record's: samplers last, by sampler.
        {"everything",
         CRenderState()
             .Clamp(7, true)
             .Filter(2, 4, true)
             .TextureFactor(5)
             .ColourOperation(0, 1)
             .AlphaOperation(1, 7)
             .AlphaOperation(0, 5)
             .ColourWrite(false)
             .Cull(1)
             .AlphaTest(true, 192)
             .Blend(3)
             .Lighting(false)
             .DepthWrite(false)
             .DepthTest(true)
             .SpritePath()
             .Filter(7, 1, false),
         {"sprite", "z 1", "z write 0", "lighting 0", "blend 3", "alpha test 1 192", "cull 1", "colour 0",
          "alpha op 0 5", "alpha op 1 7", "colour op 0 1", "factor 5", "filter 2 4 1", "filter 7 1 0", "clamp 7 1"}},
        {"a field set twice keeps its last value",
         CRenderState().Clamp(3, false).Clamp(3, true).Filter(3, 1, true).Filter(3, 0, false),
         {"filter 3 0 0", "clamp 3 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallLog engine;
        EXPECT_TRUE(ApplyRenderState(engine, c.state));
        EXPECT_EQ(engine.calls, c.calls);
    }

    // A refused call fails the record; the calls after it are still made.
    CallLog engine;
    EXPECT_FALSE(ApplyRenderState(engine, CRenderState().Blend(9).AlphaTest(false, 0)));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"blend 9", "alpha test 0 0"}));
}

TEST(RenderStateTest, PassesSetTheirStatesAndReturnToTheScenes)
{
    struct Case {
        int pass;
        std::vector<std::string> begin, end;
    };
    const Case cases[] = {
        {kPassOpaque, {}, {}}, {kPassEdge, {"cull 1"}, {"cull 2"}}, {kPassDepthOnly, {"colour 0"}, {"colour 1"}},
        {kPassZMap, {}, {}},   {kPassTransparent, {}, {}},          {kPassAdditive, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        CallLog begin, end;
        ApplyRenderState(begin, PassState(c.pass));
        ApplyRenderState(end, PassState(c.pass).RestoredTo(SceneState()));
        EXPECT_EQ(begin.calls, c.begin);
        EXPECT_EQ(end.calls, c.end);
    }
    // A field the base does not set is left out of the return.
    CallLog engine;
    ApplyRenderState(engine, CRenderState().Lighting(false).Cull(1).RestoredTo(SceneState()));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"cull 2"}));
}

} // namespace
} // namespace sealengine
