/*
 * Draws through a Direct3D 9 style device on top of OpenGL and checks what comes out: pixels
 * copied back from the target, result codes, or the library calls made on the way. The DeviceTest
 * fixture opens a window and makes the CDirect3D and the CDevice on it for each test, and its
 * helpers fill textures, draw screen quads and read the result. The later tests need an X display,
 * since they watch a window's own GL context, and they skip themselves without one. Some of them
 * replace process-wide function pointers and put them back before their window goes.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gl_internal.h"
#include "platform/window/gl_window.h"
#include "platform/window/headless.h"
#include "platform/window/sdl_hooks.h"
#include "platform/window/sdl_library.h"
#include "platform/window/window.h"
#include "tests/support/test_window.h"

namespace gfx = platform::gfx;
namespace pw = platform::window;

namespace {

// The field order has to follow kVertexFvf: position with rhw, then the diffuse colour, then one
// pair of texture coordinates. That makes 28 bytes without padding, and sizeof(Vertex) is also the
// stride given to SetStreamSource.
struct Vertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
// XYZRHW marks positions that are already in screen space, so no transform applies and the tests
// can give pixel coordinates directly.
constexpr std::uint32_t kVertexFvf = gfx::kFvfXyzRhw | gfx::kFvfDiffuse | gfx::kFvfTex1;

// A headless window and a device on the offscreen context.
// gl-tests: DeviceTest.*
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Overrides are reset both before a test and after it, so one set by an earlier test in
        // the same process does not reach this one.
        gfx::ResetTestOverrides();
        window_ = testsupport::OpenWindow(16, 8);
        ASSERT_NE(window_, nullptr);
        d3d_ = gfx::CDirect3D::Create();
        ASSERT_NE(d3d_, nullptr);
        ASSERT_EQ(d3d_->CreateDevice(window_, gfx::kCreateHardwareVertexProcessing, {}, &device_), gfx::Result::Ok);
        ASSERT_EQ(device_->BackBufferWidth(), 16);
    }
    void TearDown() override
    {
        // Either pointer can be null here: TearDown also runs when SetUp stopped early, and one
        // test releases the device itself. The device goes before the CDirect3D that made it, and
        // the window that both draw on goes last.
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        pw::Destroy(window_);
        gfx::ResetTestOverrides();
    }

    // A managed texture filled from BGRA bytes.
    gfx::CTexture* Texture(int w, int h, const std::vector<std::uint32_t>& argb)
    {
        // The caller owns the returned texture and has to release it; argb must hold at least w *
        // h words. On a little-endian machine the word 0xAARRGGBB lies in memory as the bytes B,
        // G, R, A.
        gfx::CTexture* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t), gfx::Result::Ok);
        gfx::LockedRect r;
        EXPECT_EQ(t->LockRect(0, r, nullptr, 0), gfx::Result::Ok);
        // Copied row by row because the pitch of the locked level may be larger than w * 4; the
        // source rows are packed.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<char*>(r.bits) + y * r.pitch, &argb[static_cast<std::size_t>(y * w)],
                        static_cast<std::size_t>(w) * 4);
        EXPECT_EQ(t->UnlockRect(0), gfx::Result::Ok);
        return t;
    }

    // A vertex buffer of the screen quad [x0, x1) × [y0, y1) in Direct3D pixel coordinates with uv 0..1.
    gfx::CVertexBuffer* QuadBuffer(float x0, float y0, float x1, float y1, std::uint32_t color = 0xFFFFFFFF)
    {
        // Strip order: top left, top right, bottom left, bottom right. The two triangles share the
        // edge between the second and the third vertex.
        const Vertex v[4] = {{x0, y0, 0, 1, color, 0, 0},
                             {x1, y0, 0, 1, color, 1, 0},
                             {x0, y1, 0, 1, color, 0, 1},
                             {x1, y1, 0, 1, color, 1, 1}};
        gfx::CVertexBuffer* vb = nullptr;
        EXPECT_EQ(device_->CreateVertexBuffer(sizeof v, gfx::kUsageWriteOnly, kVertexFvf, gfx::Pool::Default, &vb),
                  gfx::Result::Ok);
        void* data = nullptr;
        // ASSERT macros return without a value and so work only in void functions; this helper
        // records the failure and hands back what it has, which may be null.
        if (!vb || vb->Lock(0, 0, &data, 0) != gfx::Result::Ok) {
            ADD_FAILURE() << "no vertex buffer";
            return vb;
        }
        std::memcpy(data, v, sizeof v);
        vb->Unlock();
        return vb;
    }

    // Draws that quad.
    void Quad(float x0, float y0, float x1, float y1, std::uint32_t color = 0xFFFFFFFF)
    {
        gfx::CVertexBuffer* vb = QuadBuffer(x0, y0, x1, y1, color);
        // A failure here leaves Quad only; the test that called it goes on.
        ASSERT_NE(vb, nullptr);
        device_->SetFVF(kVertexFvf);
        device_->SetStreamSource(0, vb, 0, sizeof(Vertex));
        // Two triangles of a strip use the four vertices of the buffer.
        EXPECT_EQ(device_->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2), gfx::Result::Ok);
        vb->Release();
    }

    // The back buffer's pixels as ARGB words, top row first.
    std::vector<std::uint32_t> ReadBack()
    {
        // The render target itself is not locked. GetRenderTargetData copies it into a
        // system-memory surface, which has to have the same size and format, and that copy is
        // read. The tests call this after EndScene.
        gfx::CSurface* target = nullptr;
        EXPECT_EQ(device_->GetRenderTarget(0, &target), gfx::Result::Ok);
        const auto desc = target->Desc();
        gfx::CTexture* copy = nullptr;
        EXPECT_EQ(device_->CreateTexture(desc.width, desc.height, 1, 0, desc.format, gfx::Pool::SystemMem, &copy),
                  gfx::Result::Ok);
        gfx::CSurface* level = nullptr;
        copy->GetSurfaceLevel(0, &level);
        EXPECT_EQ(device_->GetRenderTargetData(target, level), gfx::Result::Ok);
        gfx::LockedRect r;
        EXPECT_EQ(level->LockRect(r, nullptr, gfx::kLockReadOnly), gfx::Result::Ok);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(desc.width * desc.height));
        // Drops the pitch, so pixel (x, y) ends up at out[y * width + x]. The copy takes four
        // bytes for each pixel, so the target has to have a 32-bit format.
        for (int y = 0; y < desc.height; ++y)
            std::memcpy(&out[static_cast<std::size_t>(y * desc.width)], static_cast<char*>(r.bits) + y * r.pitch,
                        static_cast<std::size_t>(desc.width) * 4);
        level->UnlockRect();
        level->Release();
        copy->Release();
        target->Release();
        return out;
    }

    pw::Handle window_ = nullptr;
    gfx::CDirect3D* d3d_ = nullptr;
    gfx::CDevice* device_ = nullptr;
};

TEST_F(DeviceTest, TexelsLandOnPixelsWithTheHalfPixelOffset)
{
    // A 16 × 8 texture drawn with Direct3D's −0.5 offset and point sampling is copied exactly,
    // top row first: pixel centres, texture origin and row order all follow Direct3D 9.
    std::vector<std::uint32_t> texels(16 * 8);
    // Gives each of the 128 texels a colour of its own. The last one is 127 * 0x010203 = 0x7FFF7D,
    // so the product never reaches the alpha byte.
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203u);
    gfx::CTexture* t = Texture(16, 8, texels);
    ASSERT_EQ(device_->BeginScene(), gfx::Result::Ok);
    device_->Clear(gfx::kClearTarget, 0, 1.0f);
    device_->SetRenderState(gfx::RS_ZENABLE, 0);
    device_->SetTexture(0, t);
    // SELECTARG1 takes the texture colour alone, so the vertex colour has no part in the result.
    device_->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
    // Pixel centres lie on whole coordinates in Direct3D 9. The centre of pixel 0 is 0.5 from the
    // left edge at -0.5, which gives u = 0.5 / 16, the middle of texel 0. Without the offset the
    // samples would fall on the borders between texels.
    Quad(-0.5f, -0.5f, 15.5f, 7.5f);
    device_->EndScene();
    const auto pixels = ReadBack();
    for (std::size_t i = 0; i < texels.size(); ++i)
        ASSERT_EQ(pixels[i] & 0xFFFFFF, texels[i] & 0xFFFFFF) << i;
    t->Release();
}

TEST_F(DeviceTest, PixelCentresDecideCoverage)
{
    // A quad from (2, 1) to (5, 3) covers the pixels whose integer centres lie inside: x 2..4, y 1..2.
    ASSERT_EQ(device_->BeginScene(), gfx::Result::Ok);
    device_->Clear(gfx::kClearTarget, 0xFF000000, 1.0f);
    device_->SetRenderState(gfx::RS_ZENABLE, 0);
    device_->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2);
    device_->SetTextureStageState(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
    Quad(2.0f, 1.0f, 5.0f, 3.0f, 0xFF00FF00);
    device_->EndScene();
    const auto pixels = ReadBack();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Centres on the left and top edges count, those on the right and bottom edges do not:
            // x = 2 is drawn and x = 5 is not. Quads that share an edge therefore never draw a
            // pixel twice.
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(pixels[static_cast<std::size_t>(y * 16 + x)] & 0xFFFFFF, inside ? 0x00FF00u : 0u)
                << x << "," << y;
        }
}

TEST_F(DeviceTest, SizesAndRectanglesAreCheckedBeforeUse)
{
    gfx::CTexture* t = nullptr;
    const int max = device_->GetCaps().maxTextureWidth;
    // The width limit comes from the device's caps, so max + 1 is just one too many. A 4 × 4
    // texture has the levels 4, 2 and 1, so asking for four is refused, as are zero and negative
    // sizes.
    struct Case {
        int w, h, levels;
    } bad[] = {{0, 4, 1}, {4, -1, 1}, {max + 1, 4, 1}, {4, 1 << 30, 1}, {4, 4, 4}, {4, 4, -1}};
    for (const Case& c : bad)
        EXPECT_EQ(device_->CreateTexture(c.w, c.h, c.levels, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t),
                  gfx::Result::InvalidCall)
            << c.w << "x" << c.h;
    // A refused creation leaves the caller's pointer as it was.
    EXPECT_EQ(t, nullptr);
    gfx::CSurface* s = nullptr;
    EXPECT_NE(device_->CreateRenderTarget(max + 1, 4, gfx::Format::A8R8G8B8, 0, &s), gfx::Result::Ok);
    EXPECT_NE(device_->CreateDepthStencilSurface(4, 0, gfx::Format::D16, 0, &s), gfx::Result::Ok);
    gfx::CVertexBuffer* vb = nullptr;
    // Adding 16 or more to this size wraps around in 32 bits, so a check made after such a sum
    // would see a small number.
    EXPECT_NE(device_->CreateVertexBuffer(0xFFFFFFF0u, 0, 0, gfx::Pool::Default, &vb), gfx::Result::Ok);

    // Zero levels asks for the full chain: 8 × 4, 4 × 2, 2 × 1 and 1 × 1, which makes four.
    ASSERT_EQ(device_->CreateTexture(8, 4, 0, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t), gfx::Result::Ok);
    EXPECT_EQ(t->LevelCount(), 4);
    gfx::LockedRect r;
    // The fields are left, top, right, bottom. In turn: right edge 9 is past the width 8, left
    // edge -1 is negative, 2 to 2 is empty, and bottom edge 5 is past the height 4.
    const gfx::Rect outside[] = {{0, 0, 9, 4}, {-1, 0, 2, 2}, {2, 2, 2, 3}, {0, 3, 8, 5}};
    for (const gfx::Rect& rect : outside)
        EXPECT_EQ(t->LockRect(0, r, &rect, 0), gfx::Result::InvalidCall);
    const gfx::Rect inside = {2, 1, 4, 3};
    ASSERT_EQ(t->LockRect(0, r, &inside, 0), gfx::Result::Ok);
    EXPECT_EQ(t->LockRect(0, r, &inside, 0), gfx::Result::InvalidCall) << "locked twice";
    t->UnlockRect(0);
    t->Release();

    void* data = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, gfx::Pool::Default, &vb), gfx::Result::Ok);
    // 60 + 8 = 68 runs past the 64 bytes, although the offset alone lies inside.
    EXPECT_EQ(vb->Lock(60, 8, &data, 0), gfx::Result::InvalidCall);
    vb->Release();
}

TEST_F(DeviceTest, FloatTargetsReadMissingChannelsAsOne)
{
    // A two-channel float target sampled back fills blue and alpha with one, as Direct3D does.
    gfx::CTexture* rt = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 8, 1, gfx::kUsageRenderTarget, gfx::Format::G16R16F, gfx::Pool::Default, &rt),
              gfx::Result::Ok);
    gfx::CSurface* level = nullptr;
    rt->GetSurfaceLevel(0, &level);
    gfx::CSurface* back = nullptr;
    // Holds on to the back buffer, so that it can be made the target again after the float texture
    // has been cleared.
    device_->GetRenderTarget(0, &back);
    ASSERT_EQ(device_->BeginScene(), gfx::Result::Ok);
    device_->SetRenderTarget(0, level);
    device_->Clear(gfx::kClearTarget, 0x00804000, 1.0f); // r = 0.5, g = 0.25
    // The texture has to stop being the target before it is sampled; one draw cannot both read and
    // write it.
    device_->SetRenderTarget(0, back);
    device_->SetDepthStencilSurface(nullptr);
    device_->SetTexture(0, rt);
    device_->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG1);
    Quad(-0.5f, -0.5f, 15.5f, 7.5f);
    device_->EndScene();
    const auto pixels = ReadBack();
    // 0x80 and 0x40 survive the trip through half floats, whose steps near 0.5 are far finer than
    // 1/255. The FF is the blue channel that the format does not have.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x8040FFu);
    level->Release();
    back->Release();
    rt->Release();
}

TEST_F(DeviceTest, TheAlphaTestRunsAfterThePixelStage)
{
    // The alpha is compared with the reference 0x80 set below. 0x80 passes GREATEREQUAL and 0x7F
    // does not, while 0x7F passes LESS.
    struct Case {
        std::uint32_t func, alpha;
        bool drawn;
    } cases[] = {{gfx::CMP_GREATEREQUAL, 0x80, true}, {gfx::CMP_GREATEREQUAL, 0x7F, false},
                 {gfx::CMP_LESS, 0x7F, true},         {gfx::CMP_EQUAL, 0x81, false},
                 {gfx::CMP_NEVER, 0xFF, false},       {gfx::CMP_ALWAYS, 0x00, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(device_->BeginScene(), gfx::Result::Ok);
        device_->Clear(gfx::kClearTarget, 0xFF000000, 1.0f);
        device_->SetRenderState(gfx::RS_ZENABLE, 0);
        device_->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2);
        device_->SetTextureStageState(0, gfx::TSS_COLORARG2, gfx::TA_DIFFUSE);
        // The alpha test sees what the stage puts out, so the stage has to pass the alpha of the
        // vertex through.
        device_->SetTextureStageState(0, gfx::TSS_ALPHAOP, gfx::TOP_SELECTARG2);
        device_->SetTextureStageState(0, gfx::TSS_ALPHAARG2, gfx::TA_DIFFUSE);
        device_->SetRenderState(gfx::RS_ALPHATESTENABLE, 1);
        device_->SetRenderState(gfx::RS_ALPHAFUNC, c.func);
        device_->SetRenderState(gfx::RS_ALPHAREF, 0x80);
        // The shift binds tighter than the OR: alpha 0x80 gives 0x8000FF00, green with that alpha.
        // A rejected quad leaves the black of the clear.
        Quad(-0.5f, -0.5f, 15.5f, 7.5f, c.alpha << 24 | 0x00FF00);
        device_->EndScene();
        EXPECT_EQ(ReadBack()[0] & 0xFFFFFF, c.drawn ? 0x00FF00u : 0u) << c.func << " " << c.alpha;
    }
}

// Registers set while another program is current reach a program when it is
// next used, and registers it never read stay as they were.
TEST_F(DeviceTest, ShaderConstantsReachEveryProgramThatReadsThem)
{
    gfx::CShader* shaders[2] = {};
    // The second program still reads register 0 but multiplies it by zero, so its colour comes
    // from register 5 alone.
    const char* sources[2] = {"void main() { o_Color = pc[0]; }", "void main() { o_Color = pc[0] * 0.0 + pc[5]; }"};
    for (int i = 0; i < 2; ++i) {
        const auto blob = gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, sources[i]);
        ASSERT_EQ(device_->CreatePixelShader(blob.data(), blob.size(), &shaders[i]), gfx::Result::Ok);
    }
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    // Nothing is cleared between draws: the quad covers the whole target, so the first pixel is
    // the colour of the latest draw.
    const auto draw = [&](int shader) {
        EXPECT_EQ(device_->BeginScene(), gfx::Result::Ok);
        device_->SetRenderState(gfx::RS_ZENABLE, 0);
        device_->SetPixelShader(shaders[shader]);
        Quad(-0.5f, -0.5f, 15.5f, 7.5f);
        device_->EndScene();
        return ReadBack()[0] & 0xFFFFFF;
    };
    device_->SetPixelShaderConstantF(0, red, 1);
    EXPECT_EQ(draw(0), 0xFF0000u);
    device_->SetPixelShaderConstantF(5, green, 1);
    EXPECT_EQ(draw(1), 0x00FF00u);
    // Program 1 is current here, and its colour must stay green. Program 0 becomes current only in
    // the draw after that, and has to show blue then and not the red it was last drawn with.
    device_->SetPixelShaderConstantF(0, blue, 1); // while the other program is current
    EXPECT_EQ(draw(1), 0x00FF00u);
    EXPECT_EQ(draw(0), 0x0000FFu);
    const float twoReds[8] = {1, 0, 0, 1, 1, 0, 0, 1};
    // Register 5 is the second of this run, so program 1 turns red only if the whole run arrives.
    // Program 0 reads register 0 alone and stays blue.
    device_->SetPixelShaderConstantF(4, twoReds, 2); // one run over 4 and 5
    EXPECT_EQ(draw(1), 0xFF0000u);
    EXPECT_EQ(draw(0), 0x0000FFu);
    for (gfx::CShader* shader : shaders)
        shader->Release();
}

TEST_F(DeviceTest, AShaderThatDoesNotCompileReportsTheCompilersMessage)
{
    // The sink is a plain function pointer, so the lambda can capture nothing; a static variable
    // is reachable without a capture.
    static std::string reported;
    gfx::SetShaderLogSink([](const char* text) { reported = text; });
    const auto blob = gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, "void main() { o_Color = undeclared; }");
    gfx::CShader* shader = nullptr;
    EXPECT_NE(device_->CreatePixelShader(blob.data(), blob.size(), &shader), gfx::Result::Ok);
    EXPECT_EQ(shader, nullptr);
    gfx::SetShaderLogSink(nullptr);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the stage's name.
    EXPECT_EQ(reported.rfind("pixel shader: ", 0), 0u) << reported;
    EXPECT_NE(reported.find("undeclared"), std::string::npos) << reported;
    EXPECT_EQ(gfx::LastShaderLog(), reported);
}

TEST_F(DeviceTest, IndexedDrawsReadNoVertexBeyondTheBuffer)
{
    // Four vertices; the indices name vertices 0-3 and, at their end, vertex 9.
    const Vertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                         {15.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                         {-0.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                         {15.5f, 7.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
    // The triangles are 0-1-2, 2-1-3 and 1-3-9. Starting at index 3 with two triangles reads
    // indices 3 to 8 and so meets vertex 9, while starting at 0 stops before it.
    const std::uint16_t order[] = {0, 1, 2, 2, 1, 3, 1, 3, 9};
    gfx::CVertexBuffer* vb = nullptr;
    gfx::CIndexBuffer* ib = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof v, 0, kVertexFvf, gfx::Pool::Default, &vb), gfx::Result::Ok);
    ASSERT_EQ(device_->CreateIndexBuffer(sizeof order, 0, gfx::Format::Index16, gfx::Pool::Default, &ib),
              gfx::Result::Ok);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), gfx::Result::Ok);
    std::memcpy(data, v, sizeof v);
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), gfx::Result::Ok);
    std::memcpy(data, order, sizeof order);
    ib->Unlock();
    device_->SetFVF(kVertexFvf);
    device_->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device_->SetIndices(ib);
    device_->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    device_->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2); // the diffuse colour
    device_->BeginScene();
    const struct {
        int baseVertex;
        std::uint32_t startIndex, triangles;
        gfx::Result result;
    } cases[] = {
        {0, 0, 2, gfx::Result::Ok},           {0, 3, 2, gfx::Result::InvalidCall}, // the last triangle names vertex 9
        {1, 0, 2, gfx::Result::InvalidCall},                                       // vertex 3 moved to 4
        {-1, 0, 2, gfx::Result::InvalidCall},                                      // vertex 0 moved to -1
        {0, 6, 1, gfx::Result::InvalidCall},
    };
    // The arguments 0 and 4 claim that the indices stay within vertices 0 to 3. That holds for the
    // claim but not for the index that names 9, so the refusal has to come from the index values
    // themselves.
    for (const auto& c : cases)
        EXPECT_EQ(device_->DrawIndexedPrimitive(gfx::PT_TRIANGLELIST, c.baseVertex, 0, 4, c.startIndex, c.triangles),
                  c.result)
            << c.baseVertex << " " << c.startIndex;
    device_->EndScene();
    EXPECT_EQ(ReadBack()[0], 0xFFFFFFFFu) << "the sound draw drew";
    // The device lets go of both buffers before the test gives up its own references.
    device_->SetIndices(nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    ib->Release();
    vb->Release();
}

TEST_F(DeviceTest, LostDeviceSwitch)
{
    EXPECT_EQ(device_->TestCooperativeLevel(), gfx::CooperativeLevel::Ok);
    // After this, two TestCooperativeLevel calls answer Lost and the third NotReset. The Present
    // between them fails but does not use up one of the two.
    gfx::SimulateDeviceLoss(2);
    EXPECT_EQ(device_->TestCooperativeLevel(), gfx::CooperativeLevel::Lost);
    EXPECT_EQ(device_->Present(), gfx::Result::DeviceLost);
    EXPECT_EQ(device_->TestCooperativeLevel(), gfx::CooperativeLevel::Lost);
    EXPECT_EQ(device_->TestCooperativeLevel(), gfx::CooperativeLevel::NotReset);
}

TEST_F(DeviceTest, ObjectsOutlivingTheirDeviceFailQuietly)
{
    gfx::CTexture* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t), gfx::Result::Ok);
    device_->SetTexture(0, t);
    // The texture is still set on stage 0 when the device goes, and the test holds a reference of
    // its own. The pointer is cleared so that TearDown does not release the device a second time.
    device_->Release();
    device_ = nullptr;
    gfx::CSurface* s = nullptr;
    EXPECT_EQ(t->GetSurfaceLevel(0, &s), gfx::Result::InvalidCall);
    // Releasing has to work without the device as well.
    t->Release();
}

// A window of the X display with a GL context of its own, or null with the reason.
pw::Handle CreateGlWindow(int width, int height, std::string& whyNot)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        whyNot = "no X display";
        return nullptr;
    }
    ::unsetenv("TOBIN_HEADLESS");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // The choice of headless windows lasts for the process. If an earlier test has already opened
    // one, the changes to the environment just above come too late, and the caller skips. Those
    // changes are not undone, so they also hold for later tests.
    if (platform::window::IsHeadless()) {
        whyNot = "this process already chose headless windows";
        return nullptr;
    }
    pw::Handle window = testsupport::OpenWindow(width, height);
    // The caller gets either a window with a context, which it has to destroy, or null; a window
    // without one is destroyed here.
    if (window && !pw::GetGLContext(window)) {
        pw::Destroy(window);
        window = nullptr;
    }
    if (!window)
        whyNot = "no window with a GL context";
    return window;
}

// The interval each call of the display library's swap-interval setter was given,
// with whether the window's context was the current one.
struct SwapIntervalCalls {
    std::vector<int> intervals;
    void* context = nullptr;
    // Once false it stays false, so a single call made under another context is remembered to the
    // end.
    bool allCurrent = true;
};
SwapIntervalCalls g_swapIntervalCalls;

// Stands in for the SDL setter through a cast pointer, so its signature has to be the same. It
// returns 0, which is SDL's success, and sets no interval.
int RecordSwapInterval(int interval)
{
    g_swapIntervalCalls.intervals.push_back(interval);
    g_swapIntervalCalls.allCurrent =
        g_swapIntervalCalls.allCurrent && SDL_GL_GetCurrentContext() == g_swapIntervalCalls.context;
    return 0;
}

// A device on a window's own context sets whether its presents wait for the
// vertical blank, at every creation (a rebuild makes the device again). Runs on
// an X display only. Xvfb may offer no swap control, so the library's setter is
// recorded, not its effect.
TEST(DeviceSmoke, PresentsWaitForTheVerticalBlankOnlyWhenAsked)
{
    std::string whyNot;
    pw::Handle window = CreateGlWindow(32, 16, whyNot);
    if (!window)
        GTEST_SKIP() << whyNot;

    // The record is a global, so calls from an earlier run in the same process are cleared first.
    g_swapIntervalCalls = {};
    g_swapIntervalCalls.context = pw::GetGLContext(window);
    void* library = nullptr;
    // In place before the first device is made, because creation is when the interval is set. The
    // function that was there goes to library, to be put back at the end.
    ASSERT_TRUE(pw::ReplaceSdlFunctionForTesting("SDL_GL_SetSwapInterval", reinterpret_cast<void*>(&RecordSwapInterval),
                                                 &library));
    gfx::CDirect3D* d3d = gfx::CDirect3D::Create();
    ASSERT_NE(d3d, nullptr);
    // The window and its context stay while each device is released before the next is made. Going
    // back to true shows that every creation sets the interval, not just the first.
    for (bool wait : {true, false, true}) {
        gfx::PresentParameters params;
        params.waitVerticalRetrace = wait;
        gfx::CDevice* device = nullptr;
        ASSERT_EQ(d3d->CreateDevice(window, gfx::kCreateHardwareVertexProcessing, params, &device), gfx::Result::Ok);
        EXPECT_EQ(device->Present(), gfx::Result::Ok);
        device->Release();
    }
    // The comparison is exact, so it also shows that Present makes no such call of its own.
    EXPECT_EQ(g_swapIntervalCalls.intervals, (std::vector<int>{1, 0, 1}));
    EXPECT_TRUE(g_swapIntervalCalls.allCurrent);

    d3d->Release();
    void* recorder = nullptr;
    pw::ReplaceSdlFunctionForTesting("SDL_GL_SetSwapInterval", library, &recorder);
    pw::Destroy(window);
}

// Names of the GL calls that send the device's state again (render states, program,
// vertex input, samplers, texture bindings), as they are made.
std::vector<std::string> g_stateSends;

template <auto* Slot>
struct StateSend;
// Takes the type of the GL function pointer apart, so that Call has the same return type and
// parameters and can be stored in the slot.
template <typename R, typename... A, R (**Slot)(A...)>
struct StateSend<Slot> {
    // Each slot makes a type of its own, so the hooks do not share this pointer or the name.
    static inline R (*saved)(A...) = nullptr;
    static inline const char* name = nullptr;
    static R Call(A... a)
    {
        // The call is noted and then passed on, so drawing works as before while the hook is in
        // place.
        g_stateSends.push_back(name);
        return saved(a...);
    }
    static void Install(const char* n)
    {
        // The old pointer has to be saved before the slot is overwritten. Installing twice without
        // Remove would save Call itself, which would then call itself without end.
        name = n;
        saved = *Slot;
        *Slot = &Call;
    }
    // Valid only after Install; before it, saved is null and the slot would lose its function.
    static void Remove() { *Slot = saved; }
};

namespace gld = gfx::detail;
using BlendFuncSend = StateSend<&gld::tobin_glBlendFunc>;
using UseProgramSend = StateSend<&gld::tobin_glUseProgram>;
using AttributeSend = StateSend<&gld::tobin_glVertexAttribPointer>;
using SamplerSend = StateSend<&gld::tobin_glSamplerParameteri>;
using BindTextureSend = StateSend<&gld::tobin_glBindTexture>;

// A device on a window's own context, whose presents go through the window layer. X display only.
class WindowDeviceTest : public DeviceTest {
protected:
    void SetUp() override
    {
        gfx::ResetTestOverrides();
        std::string whyNot;
        window_ = CreateGlWindow(16, 8, whyNot);
        // Skipping leaves SetUp, and the test body does not run. TearDown still does, with the
        // device pointers null.
        if (!window_)
            GTEST_SKIP() << whyNot;
        d3d_ = gfx::CDirect3D::Create();
        ASSERT_NE(d3d_, nullptr);
        ASSERT_EQ(d3d_->CreateDevice(window_, gfx::kCreateHardwareVertexProcessing, {}, &device_), gfx::Result::Ok);
    }
    void TearDown() override
    {
        // The drawer is a global hook, so one set by a test is taken out before the window goes.
        pw::SetChromeDrawer(nullptr);
        DeviceTest::TearDown();
    }
};

// Only when the window layer itself drew into the context (the menu strip at a present,
// a black paint) does the next draw send the device's state again; a plain present
// keeps it, the colour mask of the draws included.
TEST_F(WindowDeviceTest, StateIsSentAgainOnlyAfterTheWindowLayerDrewIntoTheContext)
{
    // One buffer is bound once for all the draws. The draw lambda then changes no state itself,
    // and whatever is sent during a draw was sent by the device's own decision.
    gfx::CVertexBuffer* vb = QuadBuffer(-0.5f, -0.5f, 15.5f, 7.5f);
    ASSERT_NE(vb, nullptr);
    device_->SetFVF(kVertexFvf);
    device_->SetStreamSource(0, vb, 0, sizeof(Vertex));
    device_->SetRenderState(gfx::RS_ZENABLE, 0);
    device_->SetRenderState(gfx::RS_COLORWRITEENABLE, 1); // red only: white draws red over black
    device_->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2);
    device_->Clear(gfx::kClearTarget, 0, 1.0f);
    const auto draw = [&] {
        ASSERT_EQ(device_->BeginScene(), gfx::Result::Ok);
        EXPECT_EQ(device_->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, 2), gfx::Result::Ok);
        device_->EndScene();
    };
    // The first draw sends the whole state before the hooks go in, so the first case starts from a
    // device that has nothing left to send.
    draw();

    BlendFuncSend::Install("glBlendFunc");
    UseProgramSend::Install("glUseProgram");
    AttributeSend::Install("glVertexAttribPointer");
    SamplerSend::Install("glSamplerParameteri");
    BindTextureSend::Install("glBindTexture");
    // Kept in alphabetical order, because the recorded names are sorted before the comparison.
    const std::vector<std::string> everything{"glBindTexture", "glBlendFunc", "glSamplerParameteri", "glUseProgram",
                                              "glVertexAttribPointer"};
    struct Case {
        const char* between;
        std::function<void()> act;
        bool sentAgain;
    };
    // The order matters: a drawer set by one case stays until another replaces it, and the first
    // case relies on none being set.
    const Case cases[] = {
        {"a present without chrome", [&] { device_->Present(); }, false},
        {"a present whose chrome drawer drew nothing",
         [&] {
             pw::SetChromeDrawer([](pw::Handle) { return false; });
             device_->Present();
         },
         false},
        {"a present with a menu strip drawn",
         [&] {
             pw::SetChromeDrawer([](pw::Handle) { return true; });
             device_->Present();
         },
         true},
        {"a black paint of the window",
         [&] {
             pw::SetChromeDrawer(nullptr);
             pw::PaintClientBlack(window_);
         },
         true},
    };
    for (const Case& c : cases) {
        c.act();
        // Cleared after the act, so the GL calls that the act itself made are not counted, only
        // those of the draw that follows.
        g_stateSends.clear();
        draw();
        std::vector<std::string> sent = g_stateSends;
        std::sort(sent.begin(), sent.end());
        // unique drops only neighbouring duplicates, so the names have to be sorted first.
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        EXPECT_EQ(sent, c.sentAgain ? everything : std::vector<std::string>{}) << c.between;
    }
    BlendFuncSend::Remove();
    UseProgramSend::Remove();
    AttributeSend::Remove();
    SamplerSend::Remove();
    BindTextureSend::Remove();
    vb->Release();

    // White through the red-only mask over black gives FF0000; any green or blue would mean that
    // the mask was lost on the way.
    for (std::uint32_t pixel : ReadBack())
        ASSERT_EQ(pixel & 0xFFFFFF, 0xFF0000u) << "a draw after a present wrote past the colour mask";
}

// A black paint of another window (a drawn dialog) between frames leaves the
// device's context current: the next frame still reaches the device's window.
TEST_F(WindowDeviceTest, PaintingAnotherWindowKeepsTheDeviceContextCurrent)
{
    std::string whyNot;
    // The second window has a GL context of its own, so painting it needs a switch of context that
    // has to be undone afterwards.
    pw::Handle dialog = CreateGlWindow(8, 8, whyNot);
    if (!dialog)
        GTEST_SKIP() << whyNot;
    device_->Present(); // the device's context is current after a present
    pw::PaintClientBlack(dialog);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), pw::GetGLContext(window_));

    device_->SetRenderState(gfx::RS_ZENABLE, 0);
    device_->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2);
    device_->Clear(gfx::kClearTarget, 0, 1.0f);
    ASSERT_EQ(device_->BeginScene(), gfx::Result::Ok);
    Quad(-0.5f, -0.5f, 15.5f, 7.5f);
    device_->EndScene();
    // White everywhere shows that the quad reached the target of the device and was not drawn into
    // the dialog.
    for (std::uint32_t pixel : ReadBack())
        ASSERT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu) << "the draw after the dialog's paint missed the device's window";
    pw::Destroy(dialog);
}

// A window made between frames (a developer window opened from the menu)
// leaves the device's context current, as a paint of another window does.
TEST_F(WindowDeviceTest, MakingAnotherWindowKeepsTheDeviceContextCurrent)
{
    device_->Present();
    std::string whyNot;
    // SDL makes a new context current when it creates it, so the window layer has to switch back
    // to the device's context before this returns.
    pw::Handle other = CreateGlWindow(8, 8, whyNot);
    if (!other)
        GTEST_SKIP() << whyNot;
    EXPECT_EQ(SDL_GL_GetCurrentContext(), pw::GetGLContext(window_));

    // Checking the current context is not enough on its own, so a whole frame is drawn and read
    // back as well.
    device_->SetRenderState(gfx::RS_ZENABLE, 0);
    device_->SetTextureStageState(0, gfx::TSS_COLOROP, gfx::TOP_SELECTARG2);
    device_->Clear(gfx::kClearTarget, 0, 1.0f);
    ASSERT_EQ(device_->BeginScene(), gfx::Result::Ok);
    Quad(-0.5f, -0.5f, 15.5f, 7.5f);
    device_->EndScene();
    for (std::uint32_t pixel : ReadBack())
        ASSERT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu) << "the draw after another window was made missed the device's window";
    pw::Destroy(other);
}

} // namespace
