/*
 * Checks the renderer's handling of device state, its setup, its frame parameters and the render
 * target. The pass tests compare devices reduced to a table of states: one is driven through
 * BeginPass, SetupDraw and EndPass, another is sent the records the pass should amount to, and the
 * tables must agree. In the random run the renderer must also get there with fewer calls. The
 * remaining tests cover creation and release of the shader object, how long a shared light list
 * lives, and what refused input leaves behind.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/render_target.h"
#include "engine3d/render3d/renderer.h"
#include "render/surface_factory.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/message_capture.h"

namespace sealengine {
namespace {

TEST(RendererTest, TextureFiltersFallBackToWhatTheDeviceGives)
{
    struct Case {
        int type;
        bool anisotropic;
        int max, want;
    };
    // A maximum of 0 is a device that could not tell: it counts as 1.
    for (const Case& c :
         {Case{4, true, 8, 3}, Case{4, true, 16, 4}, Case{4, true, 4, 2}, Case{3, true, 2, 1}, Case{2, true, 4, 2},
          Case{4, false, 16, 1}, Case{1, false, 0, 1}, Case{0, true, 0, 0}, Case{2, true, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.anisotropic << " " << c.max);
        testsupport::FakeGraphEngine engine;
        engine.anisotropic = c.anisotropic;
        engine.maxAnisotropy = c.max;
        CRenderer renderer;
        // Init fails for want of the table, yet it has already read what the device can do, so the
        // filters can still be checked.
        EXPECT_FALSE(renderer.Init(&engine, nullptr, nullptr)) << "no specular table without a surface factory";
        EXPECT_GE(renderer.GetMaxAnisotropy(), 1);
        CRenderState filters;
        // This only adds fields to the record; nothing reaches the engine before ApplyRenderState.
        renderer.AddTextureFilters(filters, c.type);
        ApplyRenderState(engine, filters);
        // Samplers 0 to 4 follow the requested type, while 7 gets filter 1 whatever was asked.
        // Comparing the whole list also shows that Init itself made no sampler call.
        const std::vector<std::array<int, 3>> want = {{0, c.want, 1}, {1, c.want, 1}, {2, c.want, 1}, {3, c.want, 1},
                                                      {4, c.want, 1}, {7, 1, 0},      {7, -1, 1}};
        EXPECT_EQ(engine.samplerCalls, want);
    }
}

// A device reduced to what its states hold, by setter and argument, and how
// many calls reached it. The sprite path also changes blending and stage 0,
// as the graphics engine's does.
class StateTable final : public testsupport::FakeGraphEngine {
public:
    // The side effects are what make this path hard to filter. If a pass blends with 1 and a
    // sprite draw leaves 0 behind, a renderer that still believed in the 1 would skip it on the
    // next draw, and the tables would differ.
    bool SetFixedFunctionSprite(bool, bool, bool) override
    {
        Set("sprite", 1);
        Set("blend", 0);
        Set("colour op 0", 1);
        return Set("alpha op 0", 0);
    }
    bool SetZEnable(bool on) override { return Set("z", on); }
    bool SetZWriteEnable(bool on) override { return Set("z write", on); }
    bool SetLighting(bool on) override { return Set("lighting", on); }
    bool SetBlendMode(int mode) override { return Set("blend", mode); }
    // With the test off the reference has no effect, so every "off" is stored as the same -1.
    bool SetAlphaTest(bool on, int reference) override { return Set("alpha test", on ? reference : -1); }
    bool SetCullMode(int mode) override { return Set("cull", mode); }
    bool SetColorWriteEnable(bool on) override { return Set("colour write", on); }
    bool SetAlphaOperation(int stage, int kind) override { return Set("alpha op " + std::to_string(stage), kind); }
    bool SetColorOperation(int stage, int kind) override { return Set("colour op " + std::to_string(stage), kind); }
    bool SetTextureFactor(std::uint32_t colour) override { return Set("factor", std::int64_t(colour)); }
    bool SetTextureFilter(int stage, int kind, bool mipmaps) override
    {
        // Packs both arguments into one number without collisions: kind 1 without mipmaps is 2,
        // with them 3, and kind 2 starts at 4.
        return Set("filter " + std::to_string(stage), kind * 2 + mipmaps);
    }
    bool SetTextureClamp(int stage, bool clamp) override { return Set("clamp " + std::to_string(stage), clamp); }

    // A name is missing until its setter is first called, so comparing two tables also compares
    // which states were ever set.
    std::map<std::string, std::int64_t> states;
    int calls = 0;

private:
    bool Set(const std::string& name, std::int64_t value)
    {
        // Counts a call even if the value stays the same, which is what makes redundant sends
        // visible.
        ++calls;
        states[name] = value;
        return true;
    }
};

// A drawable's draw asking for the given record.
CDrawParam Asking(const CRenderState& state)
{
    CDrawParam draw;
    draw.state = state;
    return draw;
}

// Inside passes the renderer sends only what the device does not already
// hold: after every draw, nested pass or sprite path of a random run the
// device holds exactly what sending the pass's record and every draw's over
// it, and at the pass's end the scene's values of what they set, gives, for
// fewer calls.
TEST(RendererTest, PassesSendOnlyTheStatesThatChange)
{
    // A fixed seed repeats the same run each time. The remainder is used because the standard
    // fixes this generator's output but not that of its distributions.
    std::mt19937 random(7);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const auto record = [&] {
        CRenderState r;
        // One to five picks, which may hit the same field twice; the later value then holds.
        for (int fields = 1 + pick(5); fields > 0; --fields) {
            switch (pick(13)) {
            case 0: r.DepthTest(pick(2)); break;
            case 1: r.DepthWrite(pick(2)); break;
            case 2: r.Lighting(pick(2)); break;
            case 3: r.Blend(pick(3)); break;
            case 4: r.AlphaTest(pick(2), pick(2) ? 192 : 1); break;
            case 5: r.Cull(pick(3)); break;
            case 6: r.ColourWrite(pick(2)); break;
            case 7: r.AlphaOperation(pick(2), pick(3)); break;
            case 8: r.ColourOperation(pick(2), pick(3)); break;
            case 9: r.TextureFactor(pick(2) ? 0xFFFFFFFFu : 0x80000000u); break;
            case 10: r.Filter(pick(8), pick(3), pick(2)); break;
            case 11: r.Clamp(pick(8), pick(2)); break;
            default:
                // Kept rare, about one pick in 52, since it disturbs several states at once.
                if (pick(4) == 0)
                    r.SpritePath();
            }
        }
        return r;
    };
    // plain gets each record in full, without a renderer; filtered is reached through the renderer
    // inside passes. Their states must match, their call counts need not.
    StateTable plain, filtered;
    // Never initialised: pass handling works on the engine handed to each call.
    CRenderer renderer;
    for (int frame = 0; frame < 20; ++frame) {
        const int pass = pick(kPassCount);
        const CRenderState pool[3] = {record(), record(), record()};
        // Collects every field the pass or one of its draws has set, since those are the ones to
        // be put back at the end.
        CRenderState touched = PassState(pass);
        ApplyRenderState(plain, PassState(pass));
        renderer.BeginPass(filtered, pass);
        for (int draw = 0; draw < 30; ++draw) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " draw " << draw);
            if (pick(10) == 0) { // a drawable's own pass inside, as a depth pre-pass
                ApplyRenderState(plain, PassState(kPassDepthOnly));
                renderer.BeginPass(filtered, kPassDepthOnly);
                const CRenderState inner = record();
                // The inner pass changes the device too, so its fields have to be restored with
                // the outer pass's.
                touched.Absorb(PassState(kPassDepthOnly).Amended(inner));
                ApplyRenderState(plain, PassState(kPassDepthOnly).Amended(inner));
                renderer.SetupDraw(filtered, Asking(inner));
                // Going back means sending the outer pass's record. Fields that record does not
                // set, such as samplers, stay as the inner draw left them.
                ApplyRenderState(plain, PassState(pass));
                renderer.EndPass(filtered, kPassDepthOnly);
                ASSERT_EQ(filtered.states, plain.states);
            }
            // Draws of a pass mostly repeat a few records, as meshes do.
            const CRenderState r = pick(8) == 0 ? record() : pool[std::size_t(pick(3))];
            touched.Absorb(r);
            // The pass's record goes under each draw's, so a field changed by an earlier draw
            // returns to the pass's value, while one the pass does not set keeps the earlier
            // draw's.
            ApplyRenderState(plain, PassState(pass).Amended(r));
            renderer.SetupDraw(filtered, Asking(r));
            ASSERT_EQ(filtered.states, plain.states);
        }
        touched.Absorb(pool[0]);
        renderer.SetupDraw(filtered, Asking(pool[0]));
        ApplyRenderState(plain, PassState(pass).Amended(pool[0]));
        // The device holds pool[0] by now, so sending it once more must leave the count unchanged.
        // Records with the sprite path are exempt from that check.
        const int held = filtered.calls;
        renderer.SetupDraw(filtered, Asking(pool[0]));
        ApplyRenderState(plain, PassState(pass).Amended(pool[0]));
        if (!pool[0].SetsSpritePath()) {
            EXPECT_EQ(filtered.calls, held) << "a record the device holds sends nothing";
        }
        // The scene's values, but only for touched fields. A touched field the scene has no value
        // for, such as a filter, is left alone.
        ApplyRenderState(plain, SceneState().Within(touched));
        renderer.EndPass(filtered, pass);
        ASSERT_EQ(filtered.states, plain.states);
        // Outside a pass the renderer sends every field over the scene's:
        // other code may have set the same ones behind its back.
        const CRenderState other = record();
        ApplyRenderState(plain, other);
        // Sent past the renderer, which therefore cannot know that the device has changed.
        ApplyRenderState(filtered, other);
        const int plainBefore = plain.calls, filteredBefore = filtered.calls;
        ApplyRenderState(plain, SceneState().Amended(other));
        renderer.SetupDraw(filtered, Asking(other));
        // Differences are compared because the totals already diverged inside the passes.
        EXPECT_EQ(filtered.calls - filteredBefore, plain.calls - plainBefore);
    }
    EXPECT_LT(filtered.calls, plain.calls);
}

// Whatever a drawable asks of the device, every pass hands the scene's states
// on, and a pass opened inside another hands back the outer pass's.
TEST(RendererTest, AfterEveryPassTheDeviceHoldsTheScenesStates)
{
    // Each value differs from the scene's for the same field, so a state that is not put back
    // shows up in the comparison.
    const CRenderState greedy = CRenderState()
                                    .DepthTest(false)
                                    .DepthWrite(false)
                                    .Lighting(false)
                                    .Blend(2)
                                    .AlphaTest(true, 1)
                                    .Cull(0)
                                    .ColourWrite(false)
                                    .AlphaOperation(0, 5)
                                    .AlphaOperation(1, 7)
                                    .TextureFactor(0x80000000u);
    StateTable scene;
    ApplyRenderState(scene, SceneState());
    // Narrows the device to the fields named in want. A state never set becomes -2, which no
    // setter here stores in these tests, so it cannot match by accident.
    const auto held = [](const StateTable& device, const StateTable& want) {
        std::map<std::string, std::int64_t> fields;
        for (const auto& [name, value] : want.states)
            fields[name] = device.states.count(name) ? device.states.at(name) : -2;
        return fields;
    };
    for (int pass = kPassOpaque; pass < kPassCount; ++pass) {
        SCOPED_TRACE(pass);
        StateTable device;
        CRenderer renderer;
        ASSERT_TRUE(renderer.BeginPass(device, pass));
        renderer.SetupDraw(device, Asking(greedy));
        EXPECT_EQ(device.states["blend"], 2) << "the draw had its states";
        ASSERT_TRUE(renderer.BeginPass(device, kPassDepthOnly));
        renderer.SetupDraw(device, Asking(greedy));
        ASSERT_TRUE(renderer.EndPass(device, kPassDepthOnly));
        // Only what the outer pass sets is compared here. Culling, which passes other than the
        // edge pass leave out, is covered by the scene check after the outer pass ends.
        StateTable outer;
        ApplyRenderState(outer, PassState(pass));
        EXPECT_EQ(held(device, outer), outer.states);
        // Dirties the states again, so that the final EndPass has something to undo.
        renderer.SetupDraw(device, Asking(greedy));
        ASSERT_TRUE(renderer.EndPass(device, pass));
        EXPECT_EQ(held(device, scene), scene.states);
    }
    // Passes end in the order they began.
    StateTable device;
    CRenderer renderer;
    ASSERT_TRUE(renderer.BeginPass(device, kPassTransparent));
    // Ending a pass that is not the open one is refused and changes nothing: the transparent pass
    // can still be ended afterwards, and a second end finds none open.
    EXPECT_FALSE(renderer.EndPass(device, kPassOpaque));
    EXPECT_TRUE(renderer.EndPass(device, kPassTransparent));
    EXPECT_FALSE(renderer.EndPass(device, kPassTransparent));
}

TEST(RendererTest, InitMakesTheShaderObjectAndItsTable)
{
    testsupport::FakeGraphEngine engine;
    // Declared before the renderer so that it is destroyed after it; the renderer's specular table
    // refers to it.
    shadertest::FakeTexture table;
    engine.makeTexture = [&table] { return &table; };
    const RefPtr<ISurfaceFactory> factory = RefPtr<ISurfaceFactory>::Adopt(new surfacefactory::CSurfaceFactory);
    CResourceManager resources(nullptr, nullptr, factory.Get());
    CRenderer renderer;
    // Without a shader object this must return false rather than use a null pointer.
    EXPECT_FALSE(renderer.SetupShader(CDrawParam())) << "no shader object before Init";
    ASSERT_TRUE(renderer.Init(&engine, nullptr, &resources));
    ASSERT_NE(renderer.GetShader(), nullptr);
    EXPECT_TRUE(renderer.GetShader()->GetSpecularTable().GetTexture() != nullptr);
    EXPECT_TRUE(renderer.EndShaders()) << "nothing current";
    renderer.ReleaseShader();
    EXPECT_EQ(renderer.GetShader(), nullptr);
}

TEST(RenderParamTest, DefaultsDebugModeAndLightParameters)
{
    CRenderParam p;
    // An ASSERT, because the next line indexes the third element.
    ASSERT_EQ(p.shadowParams.size(), 3u) << "three splits although only the first is filled";
    EXPECT_EQ(p.shadowParams[2].lightTexture(3, 3), 1.0f);
    EXPECT_EQ(p.zMapWidth, 1);
    EXPECT_EQ(p.sceneFloat1, 0.02f);
    EXPECT_EQ(p.sceneFactor, 0.5f);

    struct Case {
        std::vector<int> debug;
        int want;
    };
    // The cases run in order on one object, and the mode is read from the sixth entry. The 7
    // expects 3 because the case before it left 3, and the short list expects 0 where the mode was
    // 1, which shows it resets rather than keeps.
    p.debugDisplayMode = 2;
    // 7 keeps the previous mode; a short list gives 0.
    for (const Case& c : {Case{{0, 0, 0, 0, 0, 3}, 3}, Case{{0, 0, 0, 0, 0, 7}, 3}, Case{{0, 0, 0, 0, 0, 4}, 0},
                          Case{{0, 0, 0, 0, 0, 1}, 1}, Case{{0, 0, 0, 0, 0}, 0}, Case{{0, 0, 0, 0, 0, -2}, 0}}) {
        p.SetDebugDisplayMode(c.debug);
        EXPECT_EQ(p.debugDisplayMode, c.want) << c.debug.size() << " " << c.debug.back();
    }

    // The list outlives the scene that handed it over while the frame holds it.
    auto* lights = new CLightParamList;
    p.SetLightParams(lights);
    // Setting the same list again must not cost it its reference.
    p.SetLightParams(lights);
    // The test gives up its own reference, so the read that follows relies on the one p holds.
    lights->ReleaseReference();
    EXPECT_EQ(p.GetLightParams()->Values().size(), CLightParamList::kValueCount);
    CRenderer renderer;
    renderer.params.SetLightParams(p.GetLightParams());
    // From here renderer.params is what keeps the list alive, and FrameInputs must still see its
    // full length.
    p.SetLightParams(nullptr);
    EXPECT_EQ(renderer.FrameInputs().lightCount, static_cast<int>(CLightParamList::kValueCount));
}

TEST(RenderTargetTest, RefusedSizesAndTexturesReportAndStayReleased)
{
    SetSealEngineMainThread(std::this_thread::get_id()); // shown at once, not queued
    testsupport::FakeGraphEngine engine;
    testsupport::MessageCapture boxes;
    CRenderTarget target;
    // A zero width, a negative height, a size too large, and a valid size for which the engine
    // supplies no texture. Each has to fail with one message and leave the target at width 0.
    for (const auto& [w, h] : {std::pair{0, 600}, std::pair{800, -1}, std::pair{100000, 8}, std::pair{64, 64}}) {
        EXPECT_FALSE(target.Create(0, w, h, 1, true, &engine)) << w << "x" << h;
        EXPECT_FALSE(target.IsCreated());
        EXPECT_EQ(target.GetWidth(), 0);
    }
    ASSERT_EQ(boxes.texts.size(), 4u) << "the last one: the engine gives no texture";
    // rfind with position 0 matches only at the start, so this checks the opening of the message
    // and allows more text after it.
    EXPECT_EQ(
        boxes.texts[0].rfind("レンダーターゲットの作成に失敗しました\nビデオカードが対応していない可能性があります", 0),
        0u);
    // On a target that was never created, Begin fails but End succeeds.
    EXPECT_FALSE(target.Begin());
    EXPECT_TRUE(target.End()) << "nothing to end";
}

} // namespace
} // namespace sealengine
