/*
 * Draws the scene through a pixel shader that gets the sharp picture, a blurred copy and the Z map
 * on texture stages 0 to 2. Create makes the blur, the sprite and the shader in turn and records
 * the corner, size and engine only when all three exist. Draw runs the blur first and then sets
 * the states for its own pass. MoveTo and RefreshSprites reuse the engine given to Create, which
 * therefore has to stay valid until Release.
 */
#include "engine3d/render3d/dof_frame.h"

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/text/sjis.h"

using platform::text::Sjis;

namespace sealengine {

namespace {
constexpr int kFormatA8R8G8B8 = 1;
constexpr int kBlurTaps = 11;
} // namespace

float CDOFFrame::CocFactor(float focusDistance, float fNumber, float focalLengthMetres, int widthPixels)
{
    const float aperture = focusDistance * fNumber;
    // Guards the division. With a focus of 2 m, an f-number of 2.8, a 0.05 m lens and 1280 pixels
    // the result is 0.0025 / 5.6 * 35555.5, about 15.9 pixels.
    if (aperture == 0.0f)
        return 0.0f;
    // 27.777777 = 1 / 0.036: the film's width in metres to pixels.
    return focalLengthMetres * focalLengthMetres / aperture * (static_cast<float>(widthPixels) * 27.777777f);
}

bool CDOFFrame::Create(IGraphEngine* engine, int x, int y, int width, int height, CShaderManager* shaders)
{
    Release();
    if (!engine || width <= 0 || height <= 0)
        return false;
    blur_.SetShaderManager(shaders);
    // The blur releases itself when it fails, and the other members are still empty here, so no
    // Release is needed.
    if (!blur_.Create(kFormatA8R8G8B8, width, height, kBlurTaps, engine, false, true))
        return false;
    // Screen sprites are placed in the target's pixels, not the viewport's: a
    // sprite at the screen's corner would bring a scene placed elsewhere back
    // to the wrong place.
    if (!sprite_.Create(engine, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                        static_cast<float>(height), 1, 1)) {
        Release();
        return false;
    }
    const ShaderKey key = CShaderNumber().GetKey("ps_dof.fx", 20);
    shader_ = shaders && key ? shaders->GetPixelShader(key) : nullptr;
    if (!shader_) {
        Release();
        return ReportSealEngineError("%s", Sjis("ピクセルシェーダの作成に失敗しました"));
    }
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    engine_ = engine;
    return true;
}

void CDOFFrame::Release()
{
    shader_.Reset();
    sprite_.Release();
    blur_.Release();
    x_ = y_ = width_ = height_ = 0;
    engine_ = nullptr;
}

bool CDOFFrame::MoveTo(int x, int y)
{
    if (!IsCreated() || !sprite_.MoveTo(engine_, static_cast<float>(x), static_cast<float>(y)))
        return false;
    // Stored only after the sprite has moved, so the getters keep the old corner on failure.
    x_ = x;
    y_ = y;
    return true;
}

bool CDOFFrame::RefreshSprites()
{
    if (!IsCreated())
        return false;
    // Kept in a variable so that the second sprite is refreshed even if the first one fails.
    const bool blur = blur_.RefreshSprite(engine_);
    return sprite_.Refresh(engine_) && blur;
}

bool CDOFFrame::Draw(IGraphEngine* engine, IRenderTexture* scene, IRenderTexture* zMap, float farClip,
                     float focusDistance, float fNumber, float focalLengthMetres)
{
    if (!engine || !scene || !zMap || !shader_ || !IsCreated())
        return false;
    // This has to precede the state setup below: the blur applies its own render states and clears
    // stage 0 when it ends.
    if (!blur_.Blur(engine, scene, scene->GetWidth(), scene->GetHeight()))
        return false;
    // The screen pass with the blurred scene on 1, linear, and the Z map on 2.
    CRenderState state = ScreenPassState();
    ApplyRenderState(*engine, state.Filter(1, 1, false).Clamp(1, true).Filter(2, 0, false).Clamp(2, true));

    IRenderTexture* blurred = blur_.GetResult();
    bool ok = scene->SetToStage(0) && blurred && blurred->SetToStage(1) && zMap->SetToStage(2);
    if (ok) {
        const float c0[4] = {farClip, focusDistance, CocFactor(focusDistance, fNumber, focalLengthMetres, width_),
                             0.0f};
        ok = shader_->SetShader() && shader_->SetFloatArray(0, c0, 1) && sprite_.Draw();
        // Runs after a failed draw too, hence its place before ok.
        ok = shader_->ClearConstantCache() && ok;
    }
    // The stages are cleared on failure as well, so none of the three textures stays bound when a
    // later pass renders into it.
    zMap->RemoveFromStage(2);
    if (blurred)
        blurred->RemoveFromStage(1);
    scene->RemoveFromStage(0);
    return ok;
}

} // namespace sealengine
