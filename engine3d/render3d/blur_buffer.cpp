/*
 * Blurs a texture with one pixel shader in two passes, along u into targetA_ and then along v from
 * there into targetB_, so n taps cost 2n reads per pixel instead of n times n. Create picks the
 * shader by tap count and kind and keeps both settings; Blur feeds them to TapConstants before
 * each pass, so shader and registers stay matched. SetShaderManager has to come before Create, and
 * Blur refuses to run until Create has succeeded.
 */
#include "engine3d/render3d/blur_buffer.h"

#include <cstdio>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/text/sjis.h"

using platform::text::Sjis;

namespace sealengine {

namespace {
// The pixel shader reads one register per tap; more would pass its registers.
constexpr int kMaxTaps = 31;
} // namespace

std::string CBlurBuffer::ShaderName(int taps, bool suffixG, bool weighted)
{
    // Eleven weighted taps give "ps_shadeoff11w.fx". With both flags set the name takes "g", while
    // weighted still decides the register layout.
    char name[48];
    std::snprintf(name, sizeof name, "ps_shadeoff%d%s.fx", taps, suffixG ? "g" : weighted ? "w" : "");
    return name;
}

std::vector<std::array<float, 4>> CBlurBuffer::TapConstants(int taps, bool weighted, float texelSize, bool vertical)
{
    std::vector<std::array<float, 4>> registers;
    const auto add = [&](float texels, float weight) {
        const float offset = texels * texelSize;
        registers.push_back({vertical ? 0.0f : offset, vertical ? offset : 0.0f, weight, 0.0f});
    };
    const int half = taps / 2;
    if (weighted) {
        // Off-centre taps sit between two texels, so linear filtering reads both.
        for (int i = 0; i < half; ++i)
            add(static_cast<float>(-(taps - 1) + 2 * i) + 0.5f, 2.0f);
        // For 11 taps the offsets run -9.5, -7.5 to -1.5, then 0, then 1.5 to 9.5. Each outer tap
        // stands for two texels and so weighs 2, the centre weighs 1: 21 texels in all.
        add(0.0f, 1.0f);
        for (int i = 0; i < taps - half - 1; ++i)
            add(1.5f + 2.0f * static_cast<float>(i), 2.0f);
    } else {
        // Three taps give the offsets -1, 0 and 1, one whole texel apart, with the weight left at
        // 0.
        for (int i = 0; i < taps; ++i)
            add(static_cast<float>(i - half), 0.0f);
    }
    return registers;
}

bool CBlurBuffer::Create(int formatKind, int width, int height, int taps, IGraphEngine* engine, bool suffixG,
                         bool weighted)
{
    Release();
    if (!shaders_)
        return ReportSealEngineError("%s", Sjis("CBlurBuffer::Create()\nシェーダマネージャが設定されていません"));
    const char* targetMessage = Sjis("CBlurBuffer::Create()\nレンダーターゲットテクスチャの作成に失敗しました\n"
                                     "ビデオカードがこのテクスチャフォーマットに対応していない可能性があります");
    if (!targetA_.Create(0, width, height, formatKind, false, engine) ||
        !targetB_.Create(0, width, height, formatKind, false, engine)) {
        Release();
        return ReportSealEngineError("%s", targetMessage);
    }
    // The lower bound matters as well: without a tap the plain layout would be empty, and Blur
    // takes the address of its first register.
    if (taps < 1 || taps > kMaxTaps ||
        !sprite_.Create(engine, 0, 0, static_cast<float>(width), static_cast<float>(height), 1, 1)) {
        Release();
        return false;
    }
    weighted_ = weighted;
    taps_ = taps;
    const ShaderKey key = CShaderNumber().GetKey(ShaderName(taps, suffixG, weighted), 20);
    shader_ = key ? shaders_->GetPixelShader(key) : nullptr;
    if (!shader_) {
        Release();
        return ReportSealEngineError("%s", Sjis("ピクセルシェーダの作成に失敗しました"));
    }
    return true;
}

void CBlurBuffer::Release()
{
    shader_.Reset();
    sprite_.Release();
    targetA_.Release();
    targetB_.Release();
}

bool CBlurBuffer::Blur(IGraphEngine* engine, IRenderTexture* source, int width, int height)
{
    if (!engine || !source || !shader_ || !targetB_.IsCreated() || width <= 0 || height <= 0)
        return false;
    // The sprite's vertices are pre-transformed: no vertex shader of an
    // earlier draw may stay current.
    ApplyRenderState(*engine,
                     CRenderState()
                         .SpritePath()
                         .DepthTest(false)
                         .DepthWrite(false)
                         .Lighting(false)
                         .Blend(0)
                         .ColourOperation(0, 1)
                         .Filter(0, 1, false)
                         .Clamp(0, true));

    const auto send = [this](float texelSize, bool vertical) {
        const auto registers = TapConstants(taps_, weighted_, texelSize, vertical);
        return shader_->SetFloatArray(0, registers.front().data(), static_cast<int>(registers.size()));
    };
    if (!shader_->SetShader() || !targetA_.Begin())
        return false;
    // Offsets are in texture units, so a step is 1 / width here and 1 / height in the second pass;
    // at width 512 a tap at 1.5 texels lies 1.5 / 512 from the centre.
    bool ok = source->SetToStage(0) && send(1.0f / static_cast<float>(width), false) && sprite_.Draw();
    // End stands before ok so that a target that was begun is ended even when the draw failed.
    ok = targetA_.End() && ok;
    IRenderTexture* horizontal = targetA_.GetTexture();
    if (ok && horizontal->SetToStage(0) && targetB_.Begin()) {
        ok = send(1.0f / static_cast<float>(height), true) && sprite_.Draw();
        ok = targetB_.End() && ok;
    } else {
        ok = false;
    }
    // The next blur renders into this texture again, so it must not stay bound for reading.
    horizontal->RemoveFromStage(0);
    source->RemoveFromStage(0);
    return shader_->ClearConstantCache() && ok;
}

} // namespace sealengine
