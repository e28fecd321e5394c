/*
 * Checks how the state of a draw, its frame and the configuration becomes the integer key that
 * names a shader variant, and how that key becomes GLSL constants. CShaderParam::Set turns the
 * state into fields and clears those that exclude each other, VertexKey and PixelKey pack the
 * fields into bits, and FromKey and BuildShaderHeader go back from the bits. Most tests start from
 * FullDraw, change a switch or two and look at the fields left. One test instead runs through the
 * combinations of switches and pins the number of distinct keys. The post effects have a separate
 * numbering, tested first.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/render3d/shader_header.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/shader_params.h"
#include "tests/engine3d/render3d/fake_shaders.h"

namespace sealengine {
namespace {

// A normal-map texture that answers whether it has alpha.
shadertest::FakeTexture AlphaTexture(bool alpha)
{
    shadertest::FakeTexture texture;
    texture.alpha = alpha;
    return texture;
}

// Every switch of a draw and its frame on, with a level-3 config, except
// the edge and the soft fog edge, which clear others.
struct FullDraw {
    ShaderDrawState draw;
    ShaderFrameState frame;
    ShaderConfigState config;
    // The edge pass and the soft fog edge's width and value are already on here, so a test gets
    // either edge by setting the draw's own switch alone.
    FullDraw()
    {
        draw.vertexOperation = draw.lighting = draw.shadowReceive = draw.zOutput = true;
        draw.texture = draw.secondLayerTexture = draw.lightMapTexture = draw.normalMap = true;
        draw.envMapping = draw.zOffset = true;
        draw.specularPower = 8.0f;
        draw.grayscale = 0.5f;
        frame.shadowsOn = frame.edgePass = true;
        frame.fogValue = frame.lightMapValue = frame.lighting = frame.specularValue = frame.softFogEdgeValue = 1;
        frame.softFogEdgeWidth = 2.0f;
        config.shaderLevel = 3;
        config.bumpMode = 3;
    }
    // Works on a fresh CShaderParam, so nothing carries over between calls. It expects Set to
    // succeed, so a test of a refused shader level has to call CShaderParam::Set itself.
    CShaderParam Set(bool model3 = true) const
    {
        CShaderParam param;
        EXPECT_TRUE(param.Set(draw, frame, config, model3));
        return param;
    }
};

TEST(ShaderNumberTest, PostEffectKeysAndNames)
{
    const CShaderNumber numbers;
    struct Case {
        const char* name;
        int model;
        ShaderKey key;
    };
    // A key is (number * 2 + model) * 8 + 5, with model 1 for 30 and 0 for 20 or 10. So 165 is
    // number 10 under model 20, since (10 * 2 + 0) * 8 + 5 = 165, and 253 is number 15 under model
    // 30. Names that are unknown, empty or in another case give 0, which is no file's key.
    const Case cases[] = {
        {"ps_dof.fx", 20, 165},
        {"ps_ssao.fx", 30, 157},
        {"ps_brightness.fx", 20, 21},
        {"ps_shadeoff5g.fx", 30, 253},
        {"ps_pcf3x3.fx", 10, 37},
        {"ps_unknown.fx", 20, 0},
        {"", 30, 0},
        {"PS_DOF.FX", 20, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbers.GetKey(c.name, c.model), c.key) << c.name << " " << c.model;
        if (c.key != 0) {
            EXPECT_EQ(numbers.GetName(c.key), c.name);
        }
    }
    // Each of the fifteen numbers names exactly one file, under both models.
    std::unordered_set<std::string> names;
    for (ShaderKey number = 1; number <= 15; ++number)
        for (ShaderKey model : {0u, 1u}) {
            const std::string name = numbers.GetName((number * 2 + model) * 8 + kPostEffectKind);
            ASSERT_FALSE(name.empty()) << number;
            EXPECT_EQ(numbers.GetKey(name, model ? 30 : 20), (number * 2 + model) * 8 + kPostEffectKind);
            names.insert(name);
        }
    // Thirty keys were looked up, but both models of a number give the same name, so fifteen are
    // left.
    EXPECT_EQ(names.size(), 15u);

    // Only keys whose low two bits are 01 name a file; number 0 names none.
    EXPECT_EQ(numbers.GetName(5), "");
    // 161 lacks bit 2, which 165 has, and still gives the same name, so that bit plays no part in
    // the lookup. 163 and 167 end in binary 11, as the keys of the material shaders do.
    EXPECT_EQ(numbers.GetName(160 | 1), "ps_dof.fx");
    EXPECT_EQ(numbers.GetName(160 | 3), "");
    EXPECT_EQ(numbers.GetName(160 | 7), "");
}

TEST(ShaderParamTest, FullDrawPacksEveryBitWhereTheTableSays)
{
    const CShaderParam param = FullDraw().Set();
    // Adds up to 0x7E73B8. Lapping is 1, so bit 5 is set and bit 6 clear. Bump mode 3 fills bits
    // 17 and 18, and bit 3 stands for model 3.0. The two stages differ only in bit 2: 0x7E73BB for
    // the vertex key and 0x7E73BF for the pixel key.
    const ShaderKey fields = (1u << 3) | (1u << 4) | (1u << 5) /* lapping 1 */ | (1u << 7) | (1u << 8) | (1u << 9) |
        (1u << 12) | (1u << 13) | (1u << 14) | (3u << 17) | (1u << 19) | (1u << 20) | (1u << 21) | (1u << 22);
    EXPECT_EQ(param.VertexKey(), fields | 3);
    EXPECT_EQ(param.PixelKey(), fields | 7);

    // The remaining bits: debug 3 (10-11), sky dome (15), soft fog edge (16)
    // and edge (23) straight from the fields.
    CShaderParam rest;
    // These fields are set by hand because Set would not leave them together: debug 3, for one,
    // clears the soft fog edge. Packing applies no exclusions, so the pixel key is 0x818C07.
    rest.nDebug = 3;
    rest.SkyDome = rest.nSoftFogEdge = rest.Edge = true;
    EXPECT_EQ(rest.PixelKey(), (3u << 10) | (1u << 15) | (1u << 16) | (1u << 23) | 7);
}

TEST(ShaderParamTest, SecondLayerAndBumpFallback)
{
    struct Lapping {
        bool texture, normalMap;
        int expected;
    };
    // The second layer's two switches form one number: 0 for neither, 1 for the texture alone, 2
    // for both and 3 for the normal map alone.
    for (const Lapping& c :
         {Lapping{false, false, 0}, Lapping{true, false, 1}, Lapping{true, true, 2}, Lapping{false, true, 3}}) {
        FullDraw full;
        full.draw.secondLayerTexture = c.texture;
        full.draw.secondLayerNormalMap = c.normalMap;
        EXPECT_EQ(full.Set().TextureLapping, c.expected) << c.texture << c.normalMap;
    }

    // The draw state holds only a pointer to its normal-map texture, so both textures must outlive
    // the draws made in the loop.
    shadertest::FakeTexture withAlpha = AlphaTexture(true), withoutAlpha = AlphaTexture(false);
    struct Bump {
        int request;
        ITexture* normalMapTexture;
        bool normalMap;
        int expected;
    };
    // A request of 2 or 3 drops to 1 when the texture says it has no alpha, and a request of 1
    // stays as it is. With no texture to ask, the request stands, and without a normal map the
    // mode is 0 whatever was asked.
    const Bump bumps[] = {
        {3, nullptr, true, 3},       {2, &withAlpha, true, 2},    {3, &withoutAlpha, true, 1},
        {2, &withoutAlpha, true, 1}, {1, &withoutAlpha, true, 1}, {3, nullptr, false, 0},
    };
    for (const Bump& b : bumps) {
        FullDraw full;
        full.config.bumpMode = b.request;
        full.draw.normalMapTexture = b.normalMapTexture;
        full.draw.normalMap = b.normalMap;
        EXPECT_EQ(full.Set().nBumpMode, b.expected) << b.request;
    }
}

TEST(ShaderParamTest, ExclusionsClearTheirFields)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Each case changes a
    // full draw, in which the fields checked as false would otherwise mostly be on.
    struct Case {
        const char* what;
        void (*change)(FullDraw&);
        void (*check)(const CShaderParam&);
    };
    const Case cases[] = {
        {"sky dome", [](FullDraw& f) { f.draw.skyDome = true; },
         [](const CShaderParam& p) {
             EXPECT_TRUE(p.SkyDome);
             EXPECT_FALSE(p.nLighting || p.nTexture || p.nFog || p.nSpecularMode || p.nLightMap || p.nEnvMapping);
             EXPECT_EQ(p.nBumpMode + p.TextureLapping, 0);
         }},
        {"soft fog edge", [](FullDraw& f) { f.draw.softFogEdge = true; },
         [](const CShaderParam& p) {
             // Only the bump mode gives way to the soft fog edge; lighting, texture and specular
             // stay.
             EXPECT_TRUE(p.nSoftFogEdge && p.nLighting && p.nTexture && p.nSpecularMode);
             EXPECT_EQ(p.nBumpMode, 0);
         }},
        {"edge", [](FullDraw& f) { f.draw.edge = f.draw.softFogEdge = true; },
         [](const CShaderParam& p) {
             // The soft fog edge is requested as well, to show that the edge leaves it alone along
             // with the shadow and grayscale fields.
             EXPECT_TRUE(p.Edge && p.nSoftFogEdge && p.nShadowMode && p.Grayscale);
             EXPECT_FALSE(p.nLighting || p.nTexture || p.nFog || p.nSpecularMode || p.nLightMap || p.nEnvMapping);
         }},
        {"debug 2", [](FullDraw& f) { f.frame.debugDisplayMode = 2; },
         [](const CShaderParam& p) {
             EXPECT_EQ(p.nDebug, 2);
             EXPECT_TRUE(p.nLighting && p.nSpecularMode);
             EXPECT_FALSE(p.nTexture || p.nFog || p.nSoftFogEdge || p.nLightMap || p.nEnvMapping);
             EXPECT_EQ(p.nBumpMode + p.TextureLapping, 0);
         }},
        {"debug 3",
         [](FullDraw& f) {
             // Both are on to pin the order of the exclusions. The full draw asks for bump mode 3,
             // the soft fog edge clears it, and then debug 3 clears the soft fog edge. Were debug
             // handled first, there would be no soft fog edge left to clear the bump mode.
             f.draw.softFogEdge = true;
             f.frame.debugDisplayMode = 3;
         },
         [](const CShaderParam& p) {
             EXPECT_EQ(p.nDebug, 3);
             EXPECT_TRUE(p.nTexture && p.nLighting && p.nSpecularMode);
             EXPECT_EQ(p.nBumpMode, 0) << "the soft fog edge clears it before debug 3 clears the soft fog edge";
             EXPECT_FALSE(p.nFog || p.nLightMap || p.nEnvMapping || p.nSoftFogEdge);
         }},
        {"no lighting", [](FullDraw& f) { f.frame.lighting = 0; },
         [](const CShaderParam& p) {
             // Lighting takes bump and specular with it, and the model is settled only after that,
             // so it falls to 20 although Set was told that model 3.0 is available.
             EXPECT_TRUE(p.nTexture && p.nLightMap && p.nEnvMapping);
             EXPECT_FALSE(p.nLighting || p.nFog || p.nSpecularMode);
             EXPECT_EQ(p.nBumpMode, 0);
             EXPECT_EQ(p.nShaderModel, 20) << "nothing left that needs model 3.0";
         }},
        {"no texture",
         [](FullDraw& f) {
             // The second layer now has both its texture and its normal map, which would be
             // lapping 2, yet without a base texture it must come out as 0.
             f.draw.texture = false;
             f.draw.secondLayerNormalMap = true;
         },
         [](const CShaderParam& p) {
             EXPECT_TRUE(p.nLighting && p.nFog && p.nSpecularMode);
             EXPECT_FALSE(p.nTexture || p.nLightMap || p.nEnvMapping);
             EXPECT_EQ(p.nBumpMode + p.TextureLapping, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FullDraw full;
        c.change(full);
        c.check(full.Set());
    }
}

TEST(ShaderParamTest, ShaderLevelAndModel)
{
    for (int level : {-1, 0, 1, 4}) {
        FullDraw full;
        full.config.shaderLevel = level;
        // Calls CShaderParam::Set directly, as the helper would report the expected refusal as a
        // failure.
        CShaderParam param;
        EXPECT_FALSE(param.Set(full.draw, full.frame, full.config, true)) << level;
    }
    for (int level : {2, 3}) {
        FullDraw full;
        // The soft fog edge clears the bump mode, so here specular and the soft fog edge are what
        // call for model 3.0. Without model 3.0 both are dropped instead of the whole draw being
        // refused.
        full.draw.softFogEdge = true;
        full.config.shaderLevel = level;
        const CShaderParam model3 = full.Set(true);
        EXPECT_EQ(model3.nShaderModel, 30);
        EXPECT_NE(model3.VertexKey() & kShaderModel3Bit, 0u);

        const CShaderParam model2 = full.Set(false);
        EXPECT_EQ(model2.nShaderModel, 20);
        EXPECT_EQ(model2.VertexKey() & kShaderModel3Bit, 0u);
        EXPECT_EQ(model2.nBumpMode, 0);
        EXPECT_FALSE(model2.nSpecularMode || model2.nSoftFogEdge);
        EXPECT_TRUE(model2.nLighting && model2.nTexture && model2.nFog) << "the rest stays";
    }
    // Model 3.0 only when something needs it.
    FullDraw plain;
    // With bump and specular off and no soft fog edge requested, nothing calls for model 3.0, so
    // 20 is chosen even where 3.0 is available.
    plain.draw.normalMap = false;
    plain.draw.specularPower = 0.0f;
    EXPECT_EQ(plain.Set(true).nShaderModel, 20);
}

TEST(ShaderParamTest, BumpOrDebugRequestOutsideTwoBitsCountsAsZero)
{
    FullDraw full;
    // ZOffset is bit 19, right above the bump bits 17 and 18: an unchecked request of 4 would land
    // there, as 4 << 17 equals 1 << 19. Specular is off as well, so that a bump mode wrongly let
    // through would also raise the model and change bit 3.
    full.draw.zOffset = false;
    full.draw.specularPower = 0.0f;
    full.config.bumpMode = 0;
    const ShaderKey noBump = full.Set().PixelKey();
    // Out of range means zero, not the low two bits: masking would turn 5 into mode 1 and 7 into
    // mode 3.
    for (int request : {4, 5, 7, -1, 1 << 20}) {
        full.config.bumpMode = request;
        const CShaderParam param = full.Set();
        EXPECT_EQ(param.nBumpMode, 0) << request;
        EXPECT_EQ(param.PixelKey(), noBump) << request << ": no spill into ZOffset or beyond";
    }
    full.config.bumpMode = 0;
    // Masked to two bits, 6 would be debug 2, which clears the texture and fog. Counted as zero it
    // leaves the key as it was.
    full.frame.debugDisplayMode = 6;
    EXPECT_EQ(full.Set().PixelKey(), noBump);

    // Fields set by hand are held to their two bits the same way.
    CShaderParam byHand;
    byHand.nBumpMode = 5;
    byHand.TextureLapping = -1;
    byHand.nDebug = 9;
    // Only the pixel stage's kind bits are left. Masking would have given bump 1, lapping 3 and
    // debug 1.
    EXPECT_EQ(byHand.PixelKey(), 7u);
}

// Every combination of what a draw, its frame and the device can ask for:
// the keys formed, per stage, are exactly the ones the exclusions leave.
TEST(ShaderParamTest, EveryFormableKeyOnce)
{
    shadertest::FakeTexture withAlpha = AlphaTexture(true);
    std::unordered_set<ShaderKey> keys;
    // Room for more than the 25088 keys expected, so the set need not grow during the loops.
    keys.reserve(32768);
    // Two models, 2^14 settings of the on-off switches and 4 * 4 * 4 choices of bump, lapping and
    // debug make 2,097,152 draws, many of which fall together on one key.
    for (int model3 = 0; model3 < 2; ++model3)
        for (unsigned bits = 0; bits < (1u << 14); ++bits) {
            auto on = [bits](int i) { return ((bits >> i) & 1) != 0; };
            ShaderDrawState draw;
            ShaderFrameState frame;
            // Where several inputs decide one field, all but one are held on and a single bit
            // drives the last. Here the draw always receives shadows and bit 0 turns the frame's
            // shadows on or off.
            draw.shadowReceive = true;
            frame.shadowsOn = on(0);
            frame.fogValue = on(1);
            draw.lightMapTexture = true;
            frame.lightMapValue = on(2);
            draw.zOutput = on(3);
            draw.lighting = on(4);
            draw.softFogEdge = true;
            frame.softFogEdgeWidth = 1.0f;
            frame.softFogEdgeValue = on(5);
            draw.texture = on(6);
            draw.vertexOperation = on(7);
            draw.envMapping = on(8);
            frame.specularValue = 1;
            draw.specularPower = on(9) ? 1.0f : 0.0f;
            draw.skyDome = on(10);
            draw.zOffset = on(11);
            draw.grayscale = on(12) ? 1.0f : 0.0f;
            frame.edgePass = true;
            draw.edge = on(13);
            draw.normalMap = true;
            // The texture has alpha so that bump requests 2 and 3 are not lowered to 1 and their
            // keys turn up too.
            draw.normalMapTexture = &withAlpha;
            for (int bump = 0; bump < 4; ++bump)
                for (int lapping = 0; lapping < 4; ++lapping)
                    for (int debug = 0; debug < 4; ++debug) {
                        // The reverse of the lapping rule: 1 sets the texture alone, 2 both and 3
                        // the normal map alone.
                        draw.secondLayerTexture = lapping == 1 || lapping == 2;
                        draw.secondLayerNormalMap = lapping >= 2;
                        frame.debugDisplayMode = debug;
                        CShaderParam param;
                        ASSERT_TRUE(param.Set(draw, frame, ShaderConfigState{3, bump}, model3 != 0));
                        const ShaderKey key = param.VertexKey();
                        // The stages differ only in bit 2, so collecting the vertex keys is enough
                        // to count both.
                        ASSERT_EQ(param.PixelKey(), key | 4);
                        keys.insert(key);
                    }
        }
    // A changed exclusion or a field that moves into another's bits can alter this count, so a
    // deliberate change to the rules has to update it.
    EXPECT_EQ(keys.size(), 25088u);

    for (const ShaderKey key : keys) {
        // Bit 23, the edge, is the highest in use.
        ASSERT_EQ(key >> 24, 0u) << key;
        const CShaderParam param = CShaderParam::FromKey(key);
        ASSERT_EQ(param.VertexKey(), key) << "round trip";
        if (!param.nTexture) {
            ASSERT_TRUE(!param.nLightMap && param.TextureLapping == 0 && !param.nEnvMapping && param.nBumpMode == 0)
                << key;
        }
        // The model follows from the other fields in both directions: a 2.0 key has none of the
        // three features that need 3.0, and a 3.0 key has at least one.
        if (param.nShaderModel == 20)
            ASSERT_TRUE(param.nBumpMode == 0 && !param.nSpecularMode && !param.nSoftFogEdge) << key;
        else
            ASSERT_TRUE(param.nBumpMode >= 1 || param.nSpecularMode || param.nSoftFogEdge) << key;
    }
}

TEST(ShaderKeyHeaderTest, DeclaresEachFieldOfTheKey)
{
    CShaderParam param;
    // Set by hand, since Set would clear the texture under a sky dome. The header only spells out
    // the key and applies no exclusions.
    param.nShaderModel = 30;
    param.nShadowMode = param.nFog = param.nZ = param.nTexture = param.SkyDome = param.Edge = true;
    param.nBumpMode = 2;
    param.TextureLapping = 3;
    param.nDebug = 1;
    // Compared byte for byte, tabs and CRLF included, because the header becomes part of the text
    // a shader is compiled from. The model appears as 30 or 20, not as the bit stored in the key.
    const std::string expected = "const int nShaderModel\t\t= 30;\r\n"
                                 "const int nShadowMode\t\t= 1;\r\n"
                                 "const int nBumpMode\t\t= 2;\r\n"
                                 "const int nSpecularMode\t= 0;\r\n"
                                 "const int nFog\t\t\t\t= 1;\r\n"
                                 "const int nLightMap\t\t= 0;\r\n"
                                 "const int nZ\t\t\t\t= 1;\r\n"
                                 "const int nLighting\t\t= 0;\r\n"
                                 "const int nSoftFogEdge\t\t= 0;\r\n"
                                 "const int TextureLapping\t= 3;\r\n"
                                 "const int nTexture\t\t\t= 1;\r\n"
                                 "const int nDebug\t\t\t= 1;\r\n"
                                 "const int nVertexOperation\t= 0;\r\n"
                                 "const int nEnvMapping\t\t= 0;\r\n"
                                 "const int SkyDome\t\t\t= 1;\r\n"
                                 "const int ZOffset\t\t\t= 0;\r\n"
                                 "const int Grayscale\t\t\t= 0;\r\n"
                                 "const int Edge\t\t\t\t= 1;\r\n";
    EXPECT_EQ(BuildShaderHeader(param.PixelKey()), expected);

    param.nSoftFogEdge = true;
    const std::string withEdge = BuildShaderHeader(param.VertexKey());
    EXPECT_NE(withEdge.find("nSoftFogEdge\t\t= 1;\r\n"), std::string::npos);
    // The closing text is 25 characters long: two CRLF pairs (4), the define (19) and its own CRLF
    // (2). It comes after the constants, so the field's own line is checked separately above.
    EXPECT_EQ(withEdge.substr(withEdge.size() - 25), "\r\n\r\n#define SOFTFOGEDGE\r\n");

    // A model-2.0 key of nothing but its kind.
    EXPECT_EQ(BuildShaderHeader(3).rfind("const int nShaderModel\t\t= 20;\r\n", 0), 0u);
}

} // namespace
} // namespace sealengine
