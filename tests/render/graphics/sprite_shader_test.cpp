/*
 * Checks the shader archive reader on images built in memory, then the sprite shaders that the
 * engine selects by number. A pixel shader number is a set of bits for draw type, alpha, added
 * colour, multiplied colour and mask; the loops turn each number back into the SetSpriteShader
 * arguments that select it. The pixel tests draw a small quad into a render texture, read it back
 * and compare it with colours worked out on the CPU by Reference. The last test takes the archive
 * resource away before the device is created and registers it again afterwards, so it changes
 * state that outlives its own engine.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "base/shaderarchive/shader_archive.h"
#include "platform/module/resources.h"
#include "render/graphics/builtin_shaders.h"
#include "render/graphics/sprite_shader.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/test_support.h"
#include "tools/slkpack/slk_writer.h"

namespace {

using enginetest::EngineTest;
namespace gfx = platform::gfx;
using graphengine::CSpriteShader;
using shaderarchive::CShaderArchive;

// --- The archive format --------------------------------------------------------------------------------------

std::vector<unsigned char> Bytes(const char* text) { return {text, text + std::strlen(text)}; }

TEST(ShaderArchiveTest, ReadsStoredAndPackedEntriesAndTheLaterOfTwoIds)
{
    // Each entry is an id, its bytes and whether to pack them. Id 7 occurs twice, so reading it
    // must give "later", not "stored".
    const auto image = slkpack::WriteArchive(
        {{7, Bytes("stored"), false}, {9, Bytes("packed packed packed"), true}, {7, Bytes("later"), false}});
    CShaderArchive archive;
    ASSERT_TRUE(archive.OpenMemory(image));
    std::vector<unsigned char> out;
    ASSERT_TRUE(archive.ReadEntry(9, out));
    EXPECT_EQ(out, Bytes("packed packed packed"));
    ASSERT_TRUE(archive.ReadEntry(7, out));
    EXPECT_EQ(out, Bytes("later"));
    EXPECT_FALSE(archive.ReadEntry(8, out));

    testsupport::TempFolder folder;
    folder.Write("Shader.slk", image);
    // A second reader opens the same bytes from disk, so the packed entry has to unpack the same
    // way from a file as from memory.
    CShaderArchive file;
    ASSERT_TRUE(file.OpenFile(folder.Join("Shader.slk")));
    ASSERT_TRUE(file.ReadEntry(9, out));
    EXPECT_EQ(out, Bytes("packed packed packed"));
}

TEST(ShaderArchiveTest, RefusesBadHeadersAndEntriesOutsideTheImage)
{
    // The offsets patched below follow from this layout: a 16-byte header with the table size at 8
    // and the entry count at 12, then entries of 20 bytes, so entry 1 starts at 16 + 20 = 36.
    // Inside an entry the stored size is at 8 and the unpacked size at 12.
    auto image = slkpack::WriteArchive({{1, Bytes("abc"), false}, {2, Bytes("xyzxyzxyz"), true}});
    CShaderArchive archive;
    std::vector<unsigned char> out;

    auto version1 = slkpack::WriteArchive({{1, Bytes("abc"), false}}, 1);
    EXPECT_FALSE(archive.OpenMemory(version1));
    auto fourChars = image;
    fourChars[3] = 'X'; // "SLKX" before any NUL
    EXPECT_FALSE(archive.OpenMemory(fourChars));
    // Ten bytes end inside the 16-byte header, before the entry count.
    EXPECT_FALSE(archive.OpenMemory(std::vector<unsigned char>(image.begin(), image.begin() + 10)));

    auto noTable = image;
    std::memset(&noTable[8], 0, 4); // table size 0: an archive without entries
    ASSERT_TRUE(archive.OpenMemory(noTable));
    EXPECT_FALSE(archive.ReadEntry(1, out));

    // Entry 0 (stored) at table offset 16: its stored size now passes the image's end.
    auto pastEnd = image;
    // Close to the signed 32-bit limit on purpose: a signed sum with an offset of 16 or more would
    // wrap negative and slip under a plain end check.
    const std::uint32_t huge = 0x7FFFFFF0u;
    std::memcpy(&pastEnd[16 + 8], &huge, 4);
    ASSERT_TRUE(archive.OpenMemory(pastEnd));
    EXPECT_FALSE(archive.ReadEntry(1, out));
    // Sizes are checked when an entry is read, not when the archive is opened, so one bad entry
    // leaves its neighbour readable.
    EXPECT_TRUE(archive.ReadEntry(2, out));

    // Entry 1 (packed): an unpacked size of 0 fails, and so does a size the stream does not fill.
    auto zeroUnpacked = image;
    std::memset(&zeroUnpacked[36 + 12], 0, 4);
    ASSERT_TRUE(archive.OpenMemory(zeroUnpacked));
    EXPECT_FALSE(archive.ReadEntry(2, out));
    auto longer = image;
    // Raises the low byte of the size from 9 to 10, while the stream still unpacks to the 9 bytes
    // of "xyzxyzxyz".
    longer[36 + 12] += 1;
    ASSERT_TRUE(archive.OpenMemory(longer));
    EXPECT_FALSE(archive.ReadEntry(2, out));

    // A count that the table cannot hold.
    auto count = image;
    // 1000 entries of 20 bytes need 20000 bytes and this table holds two entries. Unlike a bad
    // entry, this already fails the open.
    const std::uint32_t many = 1000;
    std::memcpy(&count[12], &many, 4);
    EXPECT_FALSE(archive.OpenMemory(count));
}

// --- Selection and constants ---------------------------------------------------------------------------------

// gl-tests: SpriteShaderTest.*
class SpriteShaderTest : public EngineTest {};

TEST_F(SpriteShaderTest, SelectionConstantsAndBlendModes)
{
    // A reference to the device's live counters, so a count has to be copied before the call that
    // is measured.
    const gfx::CallCounts& calls = Device()->Calls();
    // White, opaque, unmasked, normal, no texture alpha: pixel shader 0 and blend mode 0.
    EXPECT_EQ(CSpriteShader::PixelShaderId(0, false, 0xFFFFFFFF, 0, false), 0);
    // The arguments are transformed, draw type, texture alpha, colour, added colour and masked,
    // then the mask rectangle as left, top, right, bottom, the mask's size and the target's size.
    ASSERT_TRUE(engine_->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, 4, 4));
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ALPHABLENDENABLE), 0u);
    const int before = calls.pixelConstants;
    // Only the colour's alpha differs from the call above. That is enough to move from shader 0 to
    // shader 4, turn blending on and send a single constant.
    ASSERT_TRUE(engine_->SetSpriteShader(false, 0, false, 0x80FFFFFF, 0, false, 0, 0, 0, 0, 1, 1, 4, 4));
    EXPECT_EQ(CSpriteShader::PixelShaderId(0, false, 0x80FFFFFF, 0, false), 4);
    EXPECT_EQ(calls.pixelConstants, before + 1) << "register 0 = (1, 1, 1, 128/255)";
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Device()->GetRenderState(gfx::RS_SRCBLEND), gfx::BLEND_SRCALPHA);

    struct Case {
        int drawType;
        bool textureAlpha;
        std::uint32_t color;
        bool masked;
        // The number of the blend equation, as modelled in Reference: 0 replaces, 1 blends by
        // alpha, 2 adds, 3 adds weighted by alpha, 4 screens, 5 multiplies.
        int mode;
    } cases[] = {{0, true, 0xFFFFFFFF, false, 1},
                 {1, false, 0xFFFFFFFF, false, 2},
                 {1, false, 0xFFFFFFFF, true, 3},
                 {2, false, 0xFFFFFFFF, false, 5},
                 {3, true, 0x80FFFFFF, false, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CSpriteShader::BlendModeOf(c.drawType, c.textureAlpha, c.color, c.masked), c.mode) << c.drawType;
    // Every bit at once, 127 in total: type 3, colour alpha 0x10 below 0xFF (4), texture alpha
    // (8), a nonzero added colour (16), a colour that is not white (32) and the mask (64).
    EXPECT_EQ(CSpriteShader::PixelShaderId(3, true, 0x10203040, 0x00000001, true), 3 + 4 + 8 + 16 + 32 + 64);
    // Pixel shaders take the numbers 0 to 127, so vertex shaders lie above them: 129 is
    // transformed without a mask, and the mask adds 2.
    EXPECT_EQ(CSpriteShader::VertexShaderId(true, true), 131);
}

TEST_F(SpriteShaderTest, ConstantsAreSentOnlyWhenTheyChange)
{
    IPixelShader* ps = engine_->CreatePixelShader();
    const auto blob = gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, "void main() { o_Color = pc[0]; }");
    ASSERT_TRUE(ps->Create(blob.data(), static_cast<int>(blob.size())));
    ASSERT_TRUE(ps->SetShader());
    const gfx::CallCounts& calls = Device()->Calls();
    const int before = calls.pixelConstants;
    EXPECT_TRUE(ps->SetVector(0, 1, 2, 3, 4));
    // The repeat still reports success but must not reach the device, which is why the count rises
    // by one for two calls.
    EXPECT_TRUE(ps->SetVector(0, 1, 2, 3, 4));
    EXPECT_EQ(calls.pixelConstants, before + 1);
    EXPECT_TRUE(ps->SetShader());
    EXPECT_TRUE(ps->SetVector(0, 1, 2, 3, 4));
    EXPECT_EQ(calls.pixelConstants, before + 2) << "setting the shader empties the cache";
    const float four[4] = {1, 2, 3, 4};
    // An empty array and an empty blob are refused rather than taken as nothing to do.
    EXPECT_FALSE(ps->SetFloatArray(0, four, 0));
    EXPECT_FALSE(ps->Create(blob.data(), 0));
    ps->Release();
}

TEST_F(SpriteShaderTest, EveryShaderOfTheArchiveCompiles)
{
    // A shader that cannot be created makes SetSpriteShader fail; every id must load.
    for (int id = 0; id < 128; ++id) {
        const int type = id & 3;
        // Alpha 0xFF leaves bit 4 clear and white leaves bit 32 clear, so the colour alone selects
        // both. For id 37 = 32 + 4 + 1 this gives draw type 1 and colour 0x8080C040.
        const std::uint32_t color = ((id & 4) ? 0x80000000u : 0xFF000000u) | ((id & 32) ? 0x80C040u : 0xFFFFFFu);
        const std::uint32_t add = (id & 16) ? 0x203040u : 0;
        for (bool transformed : {false, true})
            ASSERT_TRUE(engine_->SetSpriteShader(transformed, type, (id & 8) != 0, color, add, (id & 64) != 0, 1, 1, 3,
                                                 3, 2, 2, 4, 4))
                << id;
        if (id & 64)
            continue; // a draw over several stages is never masked
        for (int stages : {2, 4, 8, 16})
            ASSERT_TRUE(engine_->SetSpriteShaderStages(stages, type, (id & 8) != 0, color, add)) << id << " " << stages;
    }
    // Without a mask bit each stage count has 64 shaders. 16 is the fourth of 2, 4, 8 and 16, so
    // its block starts at 256 + 3 * 64 = 448, and all five properties set (63) give 511.
    EXPECT_EQ(CSpriteShader::StagesPixelShaderId(16, 3, true, 0x10203040, 0x00000001), 256 + 3 * 64 + 63);
    EXPECT_FALSE(engine_->SetSpriteShaderStages(3, 0, false, 0xFFFFFFFF, 0));
    engine_->LimitSpriteStages(16);
    EXPECT_EQ(engine_->GetSpriteStages(), 16);
    engine_->LimitSpriteStages(40);
    EXPECT_EQ(engine_->GetSpriteStages(), 16) << "no more than the shaders select among";
    engine_->LimitSpriteStages(0);
}

// --- Pixels against the formulas ----------------------------------------------------------------------------

struct Rgba {
    float r, g, b, a;
};

Rgba Unpack(std::uint32_t argb)
{
    auto c = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; };
    // The bytes lie as alpha, red, green, blue from the top, so alpha is taken last, from shift
    // 24. 0xFF3070B0 becomes (48, 112, 176, 255) / 255.
    return {c(16), c(8), c(0), c(24)};
}

// Image and target share this size, so each pixel shows exactly one texel and Reference can work
// from Texel(x, y) alone.
constexpr int kSize = 4;
constexpr std::uint32_t kBackground = 0xFF3070B0;
std::uint32_t Texel(int x, int y)
{
    // Alpha and red change by column and green by row, so a swapped or shifted texel shows up.
    // Texel(2, 1) is 0xC080B890. Over the four steps red stays within 0x20 to 0xB0 and green
    // within 0x68 to 0xE0, so no channel spills into the next.
    static constexpr std::uint32_t alphas[4] = {0x00, 0x40, 0xC0, 0xFF};
    return alphas[x] << 24 | static_cast<std::uint32_t>(0x20 + 0x30 * x) << 16 |
        static_cast<std::uint32_t>(0xE0 - 0x28 * y) << 8 | 0x90u;
}
// Indexed by row, then column; Reference subtracts 1 from both because the mask rectangle starts
// at pixel 1, 1.
constexpr std::uint32_t kMaskAlpha[2][2] = {{0x40, 0xFF}, {0x80, 0x00}};

// One pixel of shader `id` over the background: the shader's formulas, then the blend preset.
bool Reference(int id, int x, int y, std::uint32_t color, std::uint32_t add, std::uint32_t& out)
{
    const float k = 1.0f / 255.0f;
    const Rgba t = Unpack(Texel(x, y));
    const Rgba c0 = {((color >> 16) & 0xFF) * k, ((color >> 8) & 0xFF) * k, (color & 0xFF) * k, (color >> 24) * k};
    const Rgba c1 = {((add >> 16) & 0xFF) * k, ((add >> 8) & 0xFF) * k, (add & 0xFF) * k, 0};
    const bool constAlpha = id & 4, texAlpha = id & 8, addFlag = id & 16, multiply = id & 32, masked = id & 64;
    const int type = id & 3;
    float rgb[3] = {t.r, t.g, t.b};
    const float mul[3] = {c0.r, c0.g, c0.b}, plus[3] = {c1.r, c1.g, c1.b};
    // Multiplying comes before adding, so the added colour is not scaled by the constant one.
    for (int i = 0; i < 3; ++i) {
        if (multiply)
            rgb[i] *= mul[i];
        if (addFlag)
            rgb[i] += plus[i];
    }
    float alpha = t.a;
    // With none of these flags the texel's alpha is passed on. As soon as one is set, alpha is
    // rebuilt as a product and the texel's alpha counts only with its own flag: shader 4 has alpha
    // 0x90 / 255 even over a transparent texel.
    if (constAlpha || texAlpha || masked) {
        // The rectangle is half open: pixels 1 and 2 are inside, 3 is not. A discarded pixel
        // leaves `out` untouched, so the caller has to fill it with the background first.
        if (masked && (x < 1 || x >= 3 || y < 1 || y >= 3))
            return false; // discarded
        alpha =
            (texAlpha ? t.a : 1.0f) * (constAlpha ? c0.a : 1.0f) * (masked ? kMaskAlpha[y - 1][x - 1] / 255.0f : 1.0f);
    }
    for (float& v : rgb) {
        // Multiply fades towards white and screen towards black, the colours that leave the
        // background unchanged. For type 2, v = 0.2 at alpha 0.5 becomes 0.5 * (0.2 - 1) + 1 =
        // 0.6. A mask on its own does not change v here.
        if (type == 2 && (constAlpha || texAlpha))
            v = alpha * (v - 1.0f) + 1.0f;
        else if (type == 3 && (constAlpha || texAlpha))
            v = v * alpha;
        // Clamped before blending, as for an 8-bit target. Shader 16 needs it: green 0xE0 in row 0
        // plus 0x20 is 256, one above the top.
        v = std::clamp(v, 0.0f, 1.0f);
    }
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    const Rgba d = Unpack(kBackground);
    const float dst[3] = {d.r, d.g, d.b};
    // Only picks the equation to model; the choice of mode has its own table in
    // SelectionConstantsAndBlendModes.
    const int mode = CSpriteShader::BlendModeOf(type, texAlpha, color, masked);
    std::uint32_t result = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const float s = rgb[i], b = dst[i];
        float v = 0;
        switch (mode) {
        case 0: v = s; break;
        case 1: v = s * alpha + b * (1 - alpha); break;
        case 2: v = s + b; break;
        case 3: v = s * alpha + b; break;
        case 4: v = s * (1 - b) + b; break;
        case 5: v = b * s; break;
        }
        const auto byte = static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        result |= byte << (16 - 8 * i);
    }
    out = result;
    return true;
}

bool Near(std::uint32_t a, std::uint32_t b)
{
    // Stops before shift 24, so alpha is not compared. One step of difference per channel is
    // allowed for rounding on the GPU.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -1 || d > 1)
            return false;
    }
    return true;
}

TEST_F(SpriteShaderTest, EachPixelShaderMatchesItsFormulas)
{
    ISurface* image = enginetest::NewSurface(kSize, kSize, true, true);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            enginetest::Put(image, x, y, Texel(x, y));
    ISurface* maskImage = enginetest::NewSurface(2, 2, true, true);
    // The colour under the mask's alpha is arbitrary and not zero: a shader that read it instead
    // of alpha would miss the expected values.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            enginetest::Put(maskImage, x, y, kMaskAlpha[y][x] << 24 | 0x123456);
    ITexture* texture = engine_->CreateTexture();
    ITexture* mask = engine_->CreateTexture();
    ASSERT_TRUE(texture->CreateFromSurface(image, false));
    ASSERT_TRUE(mask->CreateFromSurface(maskImage, false));
    IVertexBuffer* quad = ClipQuad(kSize, kSize);

    for (int id = 0; id < 128; ++id) {
        const std::uint32_t color = ((id & 4) ? 0x90000000u : 0xFF000000u) | ((id & 32) ? 0xC08040u : 0xFFFFFFu);
        const std::uint32_t add = (id & 16) ? 0x402010u : 0;
        IRenderTexture* target = Target(kSize, kSize, kBackground);
        ASSERT_TRUE(target->BeginRender());
        ASSERT_TRUE(engine_->BeginScene());
        // Gives each shader the same starting states, whatever the one before it left set.
        engine_->ResetStates();
        ASSERT_TRUE(engine_->SetSpriteShader(false, id & 3, (id & 8) != 0, color, add, (id & 64) != 0, 1, 1, 3, 3, 2, 2,
                                             kSize, kSize));
        texture->SetToStage(0);
        // Bound for every id; shaders without bit 64 must draw as if it were not there.
        mask->SetToStage(1);
        for (int stage : {0, 1}) {
            engine_->SetTextureFilter(stage, 0, false);
            engine_->SetTextureClamp(stage, true);
        }
        ASSERT_TRUE(quad->SetStream());
        ASSERT_TRUE(quad->DrawStrip());
        engine_->EndScene();
        ASSERT_TRUE(target->EndRender());
        const auto pixels = Read(target);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Stays as it is where Reference reports a discarded pixel, since its return value
                // is not looked at.
                std::uint32_t expected = kBackground;
                Reference(id, x, y, color, add, expected);
                EXPECT_PRED2(Near, pixels[static_cast<std::size_t>(y * kSize + x)], expected)
                    << "shader " << id << " pixel " << x << "," << y;
            }
        target->Release();
    }
    quad->Release();
    texture->Release();
    mask->Release();
    image->Release();
    maskImage->Release();
}

TEST_F(SpriteShaderTest, TransformedSpritesTakeWFromTheSecondCoordinates)
{
    // The clip-space quad scaled by w = 2 with w in texture coordinates 1 draws what the plain quad draws,
    // masked too (shaders 129 and 131).
    ISurface* image = enginetest::NewSurface(kSize, kSize, true, true);
    // Alpha is forced to 0xFF because this image also serves as the mask, which must not thin out
    // what it lets through.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            enginetest::Put(image, x, y, Texel(x, y) | 0xFF000000u);
    ITexture* texture = engine_->CreateTexture();
    ASSERT_TRUE(texture->CreateFromSurface(image, false));
    ITexture* mask = engine_->CreateTexture();
    ASSERT_TRUE(mask->CreateFromSurface(image, false));
    // Maps a pixel edge to clip space, shifted by half a pixel for Direct3D 9's pixel centres:
    // c(0) = -1.25 and c(4) = 0.75.
    auto c = [](float p) { return (p - 0.5f) / kSize * 2.0f - 1.0f; };
    const float w = 2.0f;
    // Each row is x, y, z, then u, v, then w and a filler. x and y are multiplied by w in advance,
    // so dividing by 2 brings back -1.25 to 0.75; a shader that ignored w would draw the quad
    // twice as large.
    const float v[4][7] = {{c(0) * w, -c(0) * w, 0, 0, 0, w, 0},
                           {c(kSize) * w, -c(0) * w, 0, 1, 0, w, 0},
                           {c(0) * w, -c(kSize) * w, 0, 0, 1, w, 0},
                           {c(kSize) * w, -c(kSize) * w, 0, 1, 1, w, 0}};
    IVertexBuffer* quad = engine_->CreateVertexBuffer();
    const std::int32_t kinds[] = {1, 6, 7};
    // The three elements must add up to the seven floats of a row in v, as the array is copied in
    // whole.
    ASSERT_TRUE(quad->Create(4, kinds, 3, false));
    std::memcpy(quad->Lock(), v, sizeof v);
    quad->Unlock();
    for (bool masked : {false, true}) {
        IRenderTexture* target = Target(kSize, kSize, kBackground);
        ASSERT_TRUE(target->BeginRender());
        ASSERT_TRUE(engine_->BeginScene());
        ASSERT_TRUE(engine_->SetSpriteShader(true, 0, false, 0xFFFFFFFF, 0, masked, 1, 1, 3, 3, 2, 2, kSize, kSize));
        texture->SetToStage(0);
        mask->SetToStage(1);
        engine_->SetTextureFilter(0, 0, false);
        engine_->SetTextureFilter(1, 0, false);
        ASSERT_TRUE(quad->SetStream());
        ASSERT_TRUE(quad->DrawStrip());
        engine_->EndScene();
        target->EndRender();
        const auto pixels = Read(target);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // With the mask only the middle 2 x 2 pixels are drawn, and the other twelve keep
                // the background.
                const bool inside = !masked || (x >= 1 && x < 3 && y >= 1 && y < 3);
                std::uint32_t expected = kBackground;
                if (inside) {
                    // Opaque mask texels here (alpha 0xFF everywhere): plain alpha blending of an opaque texel.
                    expected = Texel(x, y) | 0xFF000000u;
                }
                EXPECT_PRED2(Near, pixels[static_cast<std::size_t>(y * kSize + x)], expected)
                    << masked << " " << x << "," << y;
            }
        target->Release();
    }
    quad->Release();
    texture->Release();
    mask->Release();
    image->Release();
}

TEST_F(SpriteShaderTest, TheBicubicShaderKeepsAFlatImageFlat)
{
    platform::module::Resource code;
    ASSERT_TRUE(platform::module::FindResource(nullptr, "PSO", 106, code));
    IPixelShader* bicubic = engine_->CreatePixelShader();
    ASSERT_TRUE(bicubic->Create(code.data, static_cast<int>(code.size)));
    ISurface* image = enginetest::NewSurface(kSize, kSize, true, false);
    for (int i = 0; i < kSize * kSize; ++i)
        enginetest::Put(image, i % kSize, i / kSize, 0xFF4080C0);
    ITexture* texture = engine_->CreateTexture();
    ASSERT_TRUE(texture->CreateFromSurface(image, false));
    IVertexBuffer* quad = ClipQuad(8, 8); // scaled up twice
    IRenderTexture* target = Target(8, 8, kBackground);
    ASSERT_TRUE(target->BeginRender());
    ASSERT_TRUE(engine_->BeginScene());
    ASSERT_TRUE(engine_->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, 8, 8));
    // Has to follow SetSpriteShader, which sets a pixel shader of its own; here just that one is
    // replaced and the rest of the set-up stays.
    ASSERT_TRUE(bicubic->SetShader());
    bicubic->SetVector(0, kSize, kSize, 0, 0);
    bicubic->SetVector(1, (kSize - 1.0f) / kSize, (kSize - 1.0f) / kSize, 0, 0);
    // Registers 2 to 17 hold the offsets of the 4 x 4 neighbouring texels, row by row, in texture
    // coordinates. dx = 2, dy = -1 goes to register 2 + 0 + 3 = 5 as (0.5, -0.25).
    for (int dy = -1; dy <= 2; ++dy)
        for (int dx = -1; dx <= 2; ++dx)
            bicubic->SetVector(2 + (dy + 1) * 4 + (dx + 1), static_cast<float>(dx) / kSize,
                               static_cast<float>(dy) / kSize, 0, 0);
    texture->SetToStage(0);
    engine_->SetTextureFilter(0, 0, false);
    engine_->SetTextureClamp(0, true);
    ASSERT_TRUE(quad->SetStream());
    ASSERT_TRUE(quad->DrawStrip());
    engine_->EndScene();
    target->EndRender();
    // All sixteen samples have the same colour, so the result matches only if their weights add up
    // to one.
    for (std::uint32_t pixel : Read(target))
        EXPECT_PRED2(Near, pixel, 0xFF4080C0u);
    for (IInterface* o : std::initializer_list<IInterface*>{bicubic, texture, quad, target, image})
        o->Release();
}

// --- Device creation without the archive ----------------------------------------------------------------------

// gl-tests: SpriteShaderLoadTest.*
class SpriteShaderLoadTest : public EngineTest {
protected:
    // Keeps the fixture from creating the device, so the test can remove the archive first.
    bool CreateOnSetUp() override { return false; }
};

TEST_F(SpriteShaderLoadTest, AMissingArchiveFailsDeviceCreation)
{
    platform::module::RemoveResource("SLK", 143);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine_->CreateDevice());
    const std::string said = testing::internal::GetCapturedStderr();
    // Put back before anything else is checked: the second CreateDevice below needs it, and so do
    // later tests in the same process.
    graphengine::RegisterBuiltInShaderArchive();
    EXPECT_FALSE(engine_->HasDevice());
    EXPECT_NE(said.find("スプライトシェーダの初期化に失敗しました"), std::string::npos) << said;
    // The same engine object must be able to create its device after a failed attempt.
    EXPECT_TRUE(engine_->CreateDevice());
}

} // namespace
