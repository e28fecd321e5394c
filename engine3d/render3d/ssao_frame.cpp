/*
 * Computes an ambient occlusion term from a depth texture and lays it over a scene. Create makes
 * the target, shader, blur and two sprites as a unit; Render then fills the target from the Z map
 * and blurs it, and Apply draws the blurred result, so Render has to come before Apply in a frame.
 * The sprites differ only in position: one starts at (0, 0) for off-screen targets, the other at
 * the viewport's corner.
 */
#include "engine3d/render3d/ssao_frame.h"

#include <cmath>
#include <numbers>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/model/camera.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/shader_manager.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine {

namespace {
constexpr int kFormatA8R8G8B8 = 1;
constexpr int kBlurTaps = 3;
} // namespace

std::vector<std::array<float, 4>> CSSAOFrame::Constants(const std::vector<float>& values, const CProjection& projection)
{
    const auto at = [&values](std::size_t i) { return i < values.size() ? values[i] : 0.0f; };
    const float rangeStart = at(7), rangeEnd = at(8);
    std::vector<std::array<float, 4>> c;
    // An empty range gets the factor 0 instead of a division by zero.
    c.push_back({at(3), rangeEnd == rangeStart ? 0.0f : 1.0f / (rangeEnd - rangeStart), rangeEnd, 0.0f});
    c.push_back({projection.nearZ, projection.farZ, 0.0f, 0.0f});
    // The field of view is in degrees, and t is the tangent of half of it, taken across the width.
    // For 90 degrees at 1600 x 800 the register holds 1, 0.5, 1 and 2: both half extents and their
    // reciprocals.
    const float t = std::tan(projection.fov * (std::numbers::pi_v<float> / 180.0f) * 0.5f);
    const float w = static_cast<float>(projection.width), h = static_cast<float>(projection.height);
    const auto ratio = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    c.push_back({t, ratio(t * h, w), ratio(1.0f, t), ratio(w, t * h)});
    const float turns = at(4), inner = at(5), outer = at(6);
    // The samples lie on a spiral. With 3 turns, inner 1 and outer 4, sample 8 has gone round once
    // and has radius 1 + 8 * 3 / 24 = 2; the last one stops at 3.875, short of the outer radius.
    for (int i = 0; i < kSamples; ++i) {
        const float angle = static_cast<float>(i) / kSamples * turns * 2.0f * std::numbers::pi_v<float>;
        const float radius = inner + static_cast<float>(i) * (outer - inner) / kSamples;
        c.push_back({std::sin(angle) * radius, std::cos(angle) * radius, 0.0f, 0.0f});
    }
    return c;
}

bool CSSAOFrame::Create(int width, int height, IGraphEngine* engine, CShaderManager* shaders, int x, int y)
{
    Release();
    shaders_ = shaders;
    if (!engine || !shaders || width <= 0 || height <= 0)
        return false;
    const ShaderKey key = CShaderNumber().GetKey("ps_ssao.fx", 30);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    bool ok = sprite_.Create(engine, 0, 0, w, h, 1, 1) &&
        screenSprite_.Create(engine, static_cast<float>(x), static_cast<float>(y), w, h, 1, 1) &&
        target_.Create(0, width, height, kFormatA8R8G8B8, false, engine) && key;
    if (ok) {
        shader_ = shaders->GetPixelShader(key);
        ok = shader_.Get() != nullptr;
    }
    if (ok) {
        blur_.SetShaderManager(shaders);
        ok = blur_.Create(kFormatA8R8G8B8, width, height, kBlurTaps, engine, false, true);
    }
    if (!ok) {
        // IsCreated looks only at sprite_, so a later failure must release everything, or a
        // half-made frame would count as created.
        Release();
        shaders_ = shaders;
        return false;
    }
    width_ = width;
    height_ = height;
    x_ = x;
    y_ = y;
    engine_ = engine;
    return true;
}

void CSSAOFrame::Release()
{
    blur_.Release();
    shader_.Reset();
    target_.Release();
    sprite_.Release();
    screenSprite_.Release();
    width_ = height_ = x_ = y_ = 0;
    engine_ = nullptr;
}

bool CSSAOFrame::MoveTo(int x, int y)
{
    // The stored corner changes only once the sprite has moved, so GetX and GetY keep matching
    // what is drawn.
    if (!IsCreated() || !screenSprite_.MoveTo(engine_, static_cast<float>(x), static_cast<float>(y)))
        return false;
    x_ = x;
    y_ = y;
    return true;
}

bool CSSAOFrame::RefreshSprites()
{
    if (!IsCreated())
        return false;
    // Each result is taken separately so that one failing sprite does not keep the others from
    // being rewritten.
    const bool blur = blur_.RefreshSprite(engine_);
    const bool screen = screenSprite_.Refresh(engine_);
    return sprite_.Refresh(engine_) && screen && blur;
}

bool CSSAOFrame::Render(const CProjection& projection, IGraphEngine* engine, IRenderTexture* zMap, int width,
                        int height, const CSealModel& model)
{
    if (!engine || !zMap || !shader_ || !IsCreated())
        return false;
    ApplyRenderState(*engine, ScreenPassState());

    if (!shader_->SetShader() || !target_.Begin())
        return false;
    const auto c = Constants(model.settings.ssaoValues, projection);
    // The vector's arrays lie one after another in memory, so the first one's data serves as a
    // single block of 27 registers: 3 for the settings and 24 samples.
    bool ok = shader_->SetFloatArray(0, c.front().data(), static_cast<int>(c.size())) && zMap->SetToStage(0) &&
        sprite_.Draw();
    // The Z map is unbound and the target ended even when drawing failed; the blur runs only if
    // all of it worked.
    zMap->RemoveFromStage(0);
    ok = target_.End() && ok;
    ok = shader_->ClearConstantCache() && ok;
    return ok && blur_.Blur(engine, target_.GetTexture(), width, height);
}

bool CSSAOFrame::Apply(IGraphEngine* engine, std::uint32_t colour, bool ssaoOnly, bool onScreen)
{
    IRenderTexture* term = blur_.GetResult();
    if (!engine || !term || !IsCreated())
        return false;
    ApplyRenderState(
        *engine, CRenderState().DepthTest(false).DepthWrite(false).Lighting(false).Filter(0, 0, false).Clamp(0, true));
    bool ok = term->SetToStage(0);
    // The caller's top byte is replaced by full opacity: 0x00123456 becomes 0xFF123456.
    const std::uint32_t tint = ssaoOnly ? 0xFFFFFFFFu : 0xFF000000u | (colour & 0xFFFFFFu);
    ok = ok && ApplyScreenSpriteShader(*engine, true, tint, width_, height_);
    // Blend mode 7 discards the destination: the screen shows the term alone.
    ok = ok && ApplyRenderState(*engine, CRenderState().Blend(ssaoOnly ? 7 : 1)) &&
        (onScreen ? screenSprite_ : sprite_).Draw();
    term->RemoveFromStage(0);
    return ok;
}

} // namespace sealengine
