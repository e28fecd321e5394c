/*
 * Drives the engine through its interface and checks the order of listener calls, frame capture,
 * recovery from a lost device, and device creation. The listeners of a test write into one shared
 * log, so a single vector comparison proves both who was called and in which order. The creation
 * tests steer the adapter through the overrides in gfx and the engine through option_, both of
 * which have to be set before the device is made. Recovery follows a fixed order: wait for the
 * reset, release the resources, restore them, then refill the buffers.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/render/graphics/engine_fixture.h"

namespace {

using enginetest::EngineTest;
namespace gfx = platform::gfx;

// A listener that records its calls; its build, draw and detach do what the test gives it.
class Listener : public IDXPlugin {
public:
    // The log is kept by reference so that several listeners can append to the same vector; that
    // vector must outlive them.
    Listener(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    // The count is constant because the object lives on the test's stack: no Release may ever
    // destroy it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Build() override
    {
        log_.push_back(name_ + ".build");
        // The call is logged before the callback decides the result, so a failing build still
        // shows in the log. An empty callback counts as success.
        return onBuild ? onBuild() : true;
    }
    bool Draw() override
    {
        log_.push_back(name_ + ".draw");
        return onDraw ? onDraw() : true;
    }
    void Detach() override
    {
        log_.push_back(name_ + ".detach");
        // Calling an empty std::function throws, hence the test before it.
        if (onDetach)
            onDetach();
    }
    bool NeedsDirect3D() override { return needs; }

    std::function<bool()> onBuild, onDraw;
    std::function<void()> onDetach;
    bool needs = false;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// gl-tests: GraphEngineTest.*
class GraphEngineTest : public EngineTest {};

TEST_F(GraphEngineTest, ListenersInOrder)
{
    std::vector<std::string> log;
    Listener a(log, "a"), b(log, "b");
    EXPECT_TRUE(engine_->AddListener(&a));
    // The same pointer is refused a second time; otherwise every later log would show "a" twice.
    EXPECT_FALSE(engine_->AddListener(&a));
    EXPECT_TRUE(engine_->AddListener(&b));
    EXPECT_FALSE(engine_->IsAnyListenerDrawing());
    b.needs = true;
    EXPECT_TRUE(engine_->IsAnyListenerDrawing());

    // A failing build ends the round: "a" comes first and fails, so "b" is never asked.
    a.onBuild = [] { return false; };
    EXPECT_FALSE(engine_->BuildListeners());
    EXPECT_EQ(log, (std::vector<std::string>{"a.build"}));
    log.clear();
    // Assigning nullptr empties the callback, and the build of "a" succeeds again.
    a.onBuild = nullptr;
    // The failure sits in the last listener, so the log still holds both draws while the overall
    // result turns false.
    b.onDraw = [] { return false; };
    EXPECT_TRUE(engine_->BuildListeners());
    EXPECT_FALSE(engine_->DrawListeners());
    EXPECT_EQ(log, (std::vector<std::string>{"a.build", "b.build", "a.draw", "b.draw"}));

    // A listener that unregisters itself inside Detach does not keep the next one from its turn.
    log.clear();
    // The removal happens while the engine is walking its listeners. A plain index walk would go
    // wrong here: with "a" at 0 removed, "b" moves to 0 while the index goes on to 1, and "b"
    // would never be detached.
    a.onDetach = [&] { engine_->RemoveListener(&a); };
    engine_->DetachListeners();
    EXPECT_EQ(log, (std::vector<std::string>{"a.detach", "b.detach"}));
    // False because "a" has already removed itself; "b" was detached but is still registered, so
    // its removal succeeds.
    EXPECT_FALSE(engine_->RemoveListener(&a));
    EXPECT_TRUE(engine_->RemoveListener(&b));
}

TEST_F(GraphEngineTest, CaptureFrameRendersTheListenersAndKeepsAlpha)
{
    std::vector<std::string> log;
    Listener painter(log, "p");
    // The quad covers only x 0 and 1 of the top row, which leaves the other six pixels of the 4 ×
    // 2 picture to show what the clear did.
    IVertexBuffer* quad = ScreenQuad(0, 0, 2, 1, 1, 1, 0xFF20C040);
    painter.onDraw = [&] {
        engine_->SetColorOperation(0, 2); // the diffuse colour
        engine_->SetAlphaOperation(0, 2);
        return quad->SetStream() && quad->DrawStrip();
    };
    engine_->AddListener(&painter);
    ISurface* shot = enginetest::NewSurface(4, 2, true, true);
    // Each pixel gets alpha 0x5A and no colour. The quad is drawn with 0xFF20C040, so an expected
    // 0x5A20C040 shows the colour coming from the rendering and the alpha from the surface.
    for (int i = 0; i < 8; ++i)
        enginetest::Put(shot, i % 4, i / 4, 0x5A000000);
    ASSERT_TRUE(engine_->CaptureFrame(shot));
    const auto pixels = enginetest::Pixels(shot);
    EXPECT_EQ(pixels[0], 0x5A20C040u);
    EXPECT_EQ(pixels[1], 0x5A20C040u);
    EXPECT_EQ(pixels[2], 0x5A000000u) << "cleared to black; alpha bytes stay";
    EXPECT_EQ(pixels[4], 0x5A000000u);

    // With the build failing, the capture must give up before it writes to the surface; the marker
    // pixel 0x01020304 would reveal a write.
    painter.onBuild = [] { return false; };
    enginetest::Put(shot, 0, 0, 0x01020304);
    EXPECT_FALSE(engine_->CaptureFrame(shot));
    EXPECT_EQ(enginetest::Pixels(shot)[0], 0x01020304u);
    // The engine holds a bare pointer to a stack object whose draw callback uses the quad, so the
    // listener goes before the quad is released and before the test returns.
    engine_->RemoveListener(&painter);
    quad->Release();
    shot->Release();
}

// The lost-device cycle: every kind of object survives release and restore, and a listener's objects
// draw again once it has refilled its buffers.
TEST_F(GraphEngineTest, ObjectsSurviveTheLostDeviceCycle)
{
    // A device is made with the engine's states, not the device's own depth test.
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ZENABLE), 0u);
    ISurface* image = enginetest::NewSurface(2, 2, true, false);
    for (int i = 0; i < 4; ++i)
        enginetest::Put(image, i % 2, i / 2, 0xFFC08040);
    ITexture* texture = engine_->CreateTexture();
    ASSERT_TRUE(texture->CreateFromSurface(image, false));
    IRenderTexture* target = engine_->CreateRenderTexture();
    ASSERT_TRUE(target->Create(4, 4, 1, 1, 0, true));
    IDepthSurface* depth = engine_->CreateDepthSurface();
    ASSERT_TRUE(depth->Create(4, 4, 0));
    IIndexBuffer* indices = engine_->CreateIndexBuffer();
    ASSERT_TRUE(indices->Create(6, false));
    auto* idx = static_cast<std::uint16_t*>(indices->Lock());
    // Two triangles, 0-1-2 and 2-1-3, share the edge between vertices 1 and 2. The elements are 16
    // bits wide to match the buffer, so the copy is 12 bytes.
    const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, order, sizeof order);
    indices->Unlock();
    IVertexBuffer* quad = ScreenQuad(0, 0, 4, 4);
    IPixelShader* shader = engine_->CreatePixelShader();
    const auto blob =
        gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, "void main() { o_Color = texture(s0, v_TexCoord0.xy); }");
    ASSERT_TRUE(shader->Create(blob.data(), static_cast<int>(blob.size())));

    // Runs four times: before the loss, without a device, with unfilled buffers and after the
    // refill. The && chain stops at the first buffer that can't be bound, so nothing is drawn from
    // an empty one, while EndScene and EndRender are still called to close what was begun.
    auto draw = [&] {
        target->BeginRender();
        engine_->ClearTargetAndDepth(0xFF000000, 1.0f);
        engine_->BeginScene();
        engine_->ResetStates();
        texture->SetToStage(0);
        shader->SetShader();
        const bool ok = quad->SetStream() && indices->SetIndices() && quad->DrawIndexedTriangles(0, 0, 4, 0, 2);
        engine_->EndScene();
        target->EndRender();
        return ok;
    };
    ASSERT_TRUE(draw());
    // Index 5 is x 1, y 1 of the 4-pixel-wide target. All texels have the same colour, so
    // filtering can't alter the expected value.
    EXPECT_EQ(Read(target)[5], 0xFFC08040u);

    gfx::SimulateDeviceLoss(3);
    EXPECT_FALSE(engine_->Present());
    ASSERT_TRUE(engine_->WaitDeviceReset());
    gfx::ResetTestOverrides();
    // The device itself goes here, yet the wrapper objects stay valid and merely report that they
    // are not created. Callers keep their pointers across the whole cycle.
    ASSERT_TRUE(engine_->ReleaseResources());
    EXPECT_FALSE(engine_->HasDevice());
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_FALSE(target->IsCreated());
    EXPECT_FALSE(draw()) << "nothing draws without a device";
    // The texture and the target come back without help from the test; the vertex and index
    // buffers return empty.
    ASSERT_TRUE(engine_->RestoreResources());
    EXPECT_TRUE(engine_->HasDevice());
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ZENABLE), 0u) << "made again with the engine's states";
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_TRUE(target->IsCreated());
    EXPECT_FALSE(quad->IsFilled());
    EXPECT_FALSE(draw()) << "the buffers wait for their owner to refill them";

    // Both buffers need new contents, because the draw binds the vertices and the indices and
    // fails if either is unfilled.
    FillScreenQuad(quad, 0, 0, 4, 4);
    idx = static_cast<std::uint16_t*>(indices->Lock());
    std::memcpy(idx, order, sizeof order);
    indices->Unlock();
    ASSERT_TRUE(draw());
    EXPECT_EQ(Read(target)[5], 0xFFC08040u);

    // The element type is spelled out because the six pointers have different interface types and
    // a bare braced list could not deduce a common one.
    for (IInterface* o : std::initializer_list<IInterface*>{texture, target, depth, indices, quad, shader})
        o->Release();
    image->Release();
}

TEST_F(GraphEngineTest, WaitDeviceResetReturnsAtOnceWhenMinimised)
{
    EXPECT_FALSE(engine_->WaitDeviceReset()) << "the device is not lost";
    gfx::SimulateDeviceLoss(5);
    ASSERT_TRUE(platform::window::Show(window_, platform::window::ShowCommand::Minimize));
    ASSERT_TRUE(platform::window::IsMinimized(window_));
    // False has two meanings: there is no loss to wait for, as above, or the window is minimised.
    // The window must be minimised before this call for the second case to be reached.
    EXPECT_FALSE(engine_->WaitDeviceReset());
    // It polled nothing: the device still reads lost five times.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Device()->TestCooperativeLevel(), gfx::CooperativeLevel::Lost);
    // The sixth check is the first to read NotReset. Had the wait polled even once, it would have
    // used up one of the five lost answers and the last turn of the loop would have failed.
    EXPECT_EQ(Device()->TestCooperativeLevel(), gfx::CooperativeLevel::NotReset);
}

// gl-tests: DeviceCreationTest.*
class DeviceCreationTest : public EngineTest {
protected:
    // Leaves the creation to each test, which can then set overrides, options or the window first.
    bool CreateOnSetUp() override { return false; }
};

TEST_F(DeviceCreationTest, WithoutAWindowNothingIsShown)
{
    // A missing window is a quiet failure: the result is false, but none of the messages that
    // other creation failures write to stderr appears.
    engine_->SetWindow(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine_->CreateDevice());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(engine_->GetMultisampleKind(), 0);
}

TEST_F(DeviceCreationTest, OptionOneMakesPresentsWaitForTheRetraceAtEveryCreation)
{
    std::vector<bool> waits;
    // The hook sees the parameters of each attempted device. It accepts them all, so every
    // creation adds exactly one entry to the list.
    gfx::TestOverrides().acceptDevice = [&](std::uint32_t, const gfx::PresentParameters& p) {
        waits.push_back(p.waitVerticalRetrace);
        return true;
    };
    // The option is read anew at each creation. The values 1, 0, 1 must therefore give true,
    // false, true; a value remembered from the first creation would give true three times.
    option_.values[1] = 1;
    ASSERT_TRUE(engine_->CreateDevice());
    // An option change rebuilds: the device is made again with the new value.
    option_.values[1] = 0;
    ASSERT_TRUE(engine_->ReleaseResources());
    ASSERT_TRUE(engine_->RestoreResources());
    option_.values[1] = 1;
    ASSERT_TRUE(engine_->ReleaseResources());
    ASSERT_TRUE(engine_->RestoreResources());
    EXPECT_EQ(waits, (std::vector<bool>{true, false, true}));
}

TEST_F(DeviceCreationTest, RefusedAntiAliasingFallsBackOnce)
{
    // The adapter lists 8 samples but refuses every device that asks for multisampling.
    auto& overrides = gfx::TestOverrides();
    overrides.overrideSampleCounts = true;
    overrides.sampleCounts = {8};
    // Only a device without multisampling is accepted, so CreateDevice can succeed here solely by
    // trying again with the samples given up.
    overrides.acceptDevice = [](std::uint32_t, const gfx::PresentParameters& p) { return p.multiSampleCount == 0; };
    // The engine writes the fallback into the option itself, which is why the value reads 0
    // afterwards.
    option_.values[0] = 3;
    ASSERT_TRUE(engine_->CreateDevice());
    EXPECT_EQ(option_.values[0], 0) << "anti-aliasing was switched off for the second attempt";

    // A refused count is reported once per run.
    overrides.sampleCounts = {};
    // With an empty list no sample count is supported. Two questions about the same count must
    // still produce a single warning.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine_->IsMultisampleSupported(4));
    EXPECT_FALSE(engine_->IsMultisampleSupported(4));
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string warning =
        std::string("このビデオカードでは、指定されたアンチエイリアシングモードは\n対応していない可能性があります");
    // This has to stop the test when the text is missing: npos + 1 wraps to 0, so the next search
    // would find nothing either and its check would pass for the wrong reason.
    ASSERT_NE(said.find(warning), std::string::npos) << said;
    EXPECT_EQ(said.find(warning, said.find(warning) + 1), std::string::npos);
}

TEST_F(DeviceCreationTest, FailuresShowTheirMessages)
{
    // Pairs one way of making the creation fail with the message expected for it.
    struct Case {
        std::function<void(gfx::AdapterOverrides&)> set;
        const char* message;
    } cases[] = {
        {[](gfx::AdapterOverrides& o) { o.failCreate = true; }, "IDirect3D9の作成に失敗しました"},
        {[](gfx::AdapterOverrides& o) { o.failGetCaps = true; }, "Direct3Dデバイス情報の取得に失敗しました"},
        {[](gfx::AdapterOverrides& o) {
             o.acceptDevice = [](std::uint32_t, const gfx::PresentParameters&) { return false; };
         },
         "Direct3DDevice9の作成に失敗しました"},
        {[](gfx::AdapterOverrides& o) {
             o.overrideCaps = true;
             o.caps.pixelShaderVersion = 14;
         },
         "シェーダモデル2.0非対応の環境では動作しません"},
    };
    for (const Case& c : cases) {
        // The overrides are shared, so each case starts from a clean set; a failure left from the
        // case before could end the creation early and show the wrong message.
        gfx::ResetTestOverrides();
        c.set(gfx::TestOverrides());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(engine_->CreateDevice());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << c.message << ": " << said;
        EXPECT_FALSE(engine_->HasDevice());
    }
    gfx::ResetTestOverrides();
    // The same engine object is used after all the failures, so none of them may leave state
    // behind that blocks a new attempt.
    EXPECT_TRUE(engine_->CreateDevice()) << "a later attempt may succeed";

    // Behaviour flags: hardware with pure device first, software last.
    std::vector<std::uint32_t> tried;
    // Refusing everything makes the engine go through its whole list of behaviour flags.
    gfx::TestOverrides().acceptDevice = [&](std::uint32_t b, const gfx::PresentParameters&) {
        tried.push_back(b);
        return false;
    };
    // A second engine is needed because engine_ already holds a device from the successful
    // attempt.
    graphengine::CGraphEngine* other = MakeEngine();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(other->CreateDevice());
    // The expected failure message is caught and dropped to keep it out of the test output.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(tried,
              (std::vector<std::uint32_t>{gfx::kCreateHardwareVertexProcessing | gfx::kCreatePureDevice,
                                          gfx::kCreateHardwareVertexProcessing, gfx::kCreateSoftwareVertexProcessing}));
    other->Release();
}

} // namespace
