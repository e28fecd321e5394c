/*
 * Checks how a render state record becomes engine calls. A recording engine writes down each state
 * call as text, ApplyRenderState drives it, and whole lists are compared, so a missing, extra or
 * reordered call fails a test. The first test covers single records; the second builds each pass's
 * expected list from the scene's own and then checks how two records combine. Since the comparison
 * is by text, expected strings must be spelt exactly as the overrides spell them.
 */
#include <gtest/gtest.h>

#include <map>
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
    // The comma operator stores the call first and then yields true, so a setter returning Note's
    // result reports success.
    bool Note(std::string call) { return calls.push_back(std::move(call)), true; }
    static std::string Flag(bool on) { return on ? "1" : "0"; }
    bool SetFixedFunctionSprite(bool, bool, bool) override { return Note("sprite"); }
    bool SetZEnable(bool on) override { return Note("z " + Flag(on)); }
    bool SetZWriteEnable(bool on) override { return Note("z write " + Flag(on)); }
    bool SetLighting(bool on) override { return Note("lighting " + Flag(on)); }
    // Logged before it is judged: mode 9 still appears as "blend 9" although the call returns
    // false.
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
    // Decimal text, so 0xFFFFFFFF is expected as 4294967295.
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
    // A field counts as set whatever its value: Blend(0) has to send "blend 0", while the empty
    // record sends nothing.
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
        // A fresh log for each case, so no calls carry over into the next comparison.
        CallLog engine;
        EXPECT_TRUE(ApplyRenderState(engine, c.state));
        EXPECT_EQ(engine.calls, c.calls);
    }

    // A refused call fails the record; the calls after it are still made.
    CallLog engine;
    EXPECT_FALSE(ApplyRenderState(engine, CRenderState().Blend(9).AlphaTest(false, 0)));
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"blend 9", "alpha test 0 0"}));
}

// Every pass's record is the scene's fields, each pass changing its own;
// culling is left as a pass finds it but by the edge pass.
TEST(RenderStateTest, EachPassIsTheScenesRecordWithItsOwnChanges)
{
    CallLog scene;
    ApplyRenderState(scene, SceneState());
    // The literal list pins the scene's own values. The loop below derives its expectations from
    // scene.calls, so without this check a changed scene value could pass unnoticed.
    EXPECT_EQ(scene.calls,
              (std::vector<std::string>{"z 1", "z write 1", "lighting 1", "blend 0", "alpha test 0 0", "cull 2",
                                        "colour 1", "alpha op 0 1", "alpha op 1 0", "factor 4294967295"}));
    // Maps a scene call to the one sent in its place; an empty string means the pass sends none.
    struct Case {
        int pass;
        std::map<std::string, std::string> changed;
    };
    const Case cases[] = {
        {kPassOpaque, {{"cull 2", ""}}},
        {kPassEdge, {{"cull 2", "cull 1"}}},
        {kPassDepthOnly, {{"cull 2", ""}, {"colour 1", "colour 0"}}},
        {kPassZMap, {{"cull 2", ""}}},
        {kPassTransparent, {{"cull 2", ""}, {"z write 1", "z write 0"}, {"blend 0", "blend 1"}}},
        {kPassAdditive, {{"cull 2", ""}, {"z write 1", "z write 0"}, {"blend 0", "blend 3"}}},
        {kPassCount, {{"cull 2", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        // Walking the scene's calls keeps their order, so a replacement takes the slot of the call
        // it replaces: for kPassTransparent "z write 0" comes second, "blend 1" fourth, and "alpha
        // test 0 0" is followed directly by "colour 1".
        std::vector<std::string> want;
        for (const std::string& call : scene.calls) {
            const auto it = c.changed.find(call);
            if (it == c.changed.end())
                want.push_back(call);
            else if (!it->second.empty())
                want.push_back(it->second);
        }
        CallLog pass;
        ApplyRenderState(pass, PassState(c.pass));
        EXPECT_EQ(pass.calls, want);
    }

    // A draw's record over its pass's: its fields win, the sprite path
    // included; and a record within another's fields.
    CallLog amended, within;
    // Cull(1) survives because the amending record does not set culling, while blend goes from 1
    // to 3.
    ApplyRenderState(amended, CRenderState().Blend(1).Cull(1).Amended(CRenderState().SpritePath().Blend(3)));
    EXPECT_EQ(amended.calls, (std::vector<std::string>{"sprite", "blend 3", "cull 1"}));
    // Within takes the values from the left record and the choice of fields from the right: cull 2
    // and blend 0 are the scene's, and the filter is dropped because the scene's record has none.
    ApplyRenderState(within, SceneState().Within(CRenderState().Cull(0).Blend(3).Filter(0, 1, true)));
    EXPECT_EQ(within.calls, (std::vector<std::string>{"blend 0", "cull 2"}));
}

} // namespace
} // namespace sealengine
