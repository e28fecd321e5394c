// CSealView, the render-pass driver of one scene: it builds the device
// objects the scene's settings ask for (shadow maps, the scene target, depth
// of field, the Z map, SSAO) and draws the passes in a fixed order, into the
// current target or off screen.
//
// Sections, each opened by its marker line "// [name]":
//   [view]       set-up, settings read, device objects released
//   [build]      a frame's build: shadow maps, targets, Z map, SSAO
//   [draw]       the passes, the viewport, the main scene draw
//   [histogram]  one frame's colour counts
//   [debug]      the scene's own debug lines
//   [instances]  the instance views' share of the frame
#include "engine3d/render3d/seal_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/interfaces/i_graph_engine.h"
#include "base/math/matrix_quaternion.h"
#include "engine3d/foundation/device_thread.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/render3d/draw_order.h"
#include "engine3d/render3d/particle_effect_view.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/scene/seal_model.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

constexpr int kFormatA8R8G8B8 = 1;
constexpr int kFormatA16B16G16R16F = 2;
constexpr int kFormatG16R16F = 3;
constexpr int kFormatR32F = 4;

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

bool Fail(const char* message) { return ReportSealEngineError("%s", Sjis(message)); }

// A colour float of 0-1 as a byte, truncated toward zero; out of range and
// NaN values are kept within the byte.
std::uint32_t ColourByte(float value)
{
    const float scaled = value * 255.0f;
    // The comparison is negated so that NaN, which fails every comparison, also ends here as 0 and
    // never reaches the cast. In range, 0.5 gives 127.5 and so 127.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255u : static_cast<std::uint32_t>(scaled);
}

} // namespace

// [view] Set-up, settings read, device objects released.
CSealView::CSealView(CSoundManager* sounds, thread::CWorkerThreadManager* worker, CShaderManager* shaders)
    : sounds_(sounds),
      worker_(worker),
      view_(Identity()),
      projection_(Identity()),
      shaders_(shaders)
{
    instanceViews_.SetWorker(worker_);
    instanceViews_.SetSoundManager(sounds_);
}

void CSealView::SetResourceManager(CResourceManager* resources)
{
    resources_ = resources;
    instanceViews_.SetResourceManager(resources);
}

// backCG_ gets this pointer only in Init, so a manager set after Init reaches the instance views
// at once but the background not before the next Init.
void CSealView::SetGameTextureManager(CGameTextureManager* textures)
{
    gameTextures_ = textures;
    instanceViews_.SetGameTextureManager(textures);
}

CSealView::~CSealView() { ReleaseDeviceObjects(); }

// A setting the scene's list is too short for reads as 0, which callers take as off. model_ must
// be set.
int CSealView::DebugSetting(std::size_t index) const
{
    const auto& debug = model_->settings.debugSettings;
    return index < debug.size() ? debug[index] : 0;
}

int CSealView::RenderOption(int option) const
{
    const auto& options = model_->settings.renderOptions;
    const auto found = options.find(option);
    return found == options.end() ? 0 : found->second;
}

// An index past the end repeats the last depth: with depths 10 and 50, indices 0, 1 and 5 give 10,
// 50 and 50. An empty list gives 0.
float CSealView::SplitDepth(std::size_t index) const
{
    const auto& depths = model_->settings.splitDepths;
    if (depths.empty())
        return 0.0f;
    return depths[std::min(index, depths.size() - 1)];
}

// Starts from a full release, so it can be called again on a live view, for example after a device
// reset. Without an engine it succeeds with only the model set, and Build and Draw then return
// true without doing anything.
bool CSealView::Init(IGraphEngine* engine, CSealModel* model)
{
    CheckDeviceThread("view init");
    ReleaseDeviceObjects();
    backCG_.SetGameTextures(gameTextures_);
    // Taken first: a view whose renderer failed still answers the loading
    // query from its model, so that the scene can be suspended.
    model_ = model;
    if (!engine)
        return true; // nothing to draw with until an Init brings an engine
    engine_ = RefPtr<IGraphEngine>::Share(engine);
    // The capabilities are read once here and decide in Build what may be created;
    // ReleaseDeviceObjects sets them back to false.
    shaderModel2_ = engine_->SupportsShaderModel2();
    shaderModel3_ = engine_->SupportsShaderModel3();
    canA16B16G16R16F_ = engine_->IsRenderTextureFormatSupported(kFormatA16B16G16R16F);
    canG16R16F_ = engine_->IsRenderTextureFormatSupported(kFormatG16R16F);
    canR32F_ = engine_->IsRenderTextureFormatSupported(kFormatR32F);
    if (!renderer_.Init(engine_.Get(), shaders_, resources_))
        return Fail("レンダラの初期化に失敗しました");
    return true;
}

// Each release is paired with its flag, because the flags, not the objects, steer the draw steps.
// model_ stays set, so queries on the model still work without a device.
void CSealView::ReleaseDeviceObjects()
{
    surfaceTextures_.Clear();
    allAtOnce_ = false;
    ReleaseDebugLines();
    backCG_.Release();
    ssao_.Release();
    ssaoOn_ = false;
    zMapTarget_.Release();
    zMapOn_ = false;
    bloom_.Release();
    brightness_.Release();
    glare_.Release();
    dof_.Release();
    dofCreated_ = false;
    sceneTarget_.Release();
    viewport_.Reset();
    shadowMaps_.Release();
    activeShadowMode_ = -1;
    shadowsActive_ = false;
    ReleaseInstanceViews();
    renderer_.ReleaseShader();
    shaderLevel_ = 1;
    canA16B16G16R16F_ = canG16R16F_ = canR32F_ = shaderModel2_ = shaderModel3_ = false;
    // The engine reference goes last, so that the view still holds the engine while the objects
    // made with it are released.
    engine_.Reset();
}

void CSealView::SetThreadLoading(bool on)
{
    threadLoading_ = on;
    SetInstanceViewsThreadLoading(on);
    threadLoadingCopy_ = on;
}

bool CSealView::ApplyDebugFlags()
{
    if (!model_)
        return false;
    // Without an engine nothing is built, so there is nothing to wait for.
    return !engine_ || InstanceViewsMatch(DebugSetting(0) != 0);
}

// Lowers the scene's draw mode to what the device supports. Mode 3 without shader model 3 becomes
// 2, or 1 if shader model 2 is missing as well; mode 2 becomes 1 without shader model 2. Other
// modes pass through unchanged.
void CSealView::UpdateShaderLevel()
{
    const int requested = model_->GetDrawMode();
    if ((requested == 3 && !shaderModel3_) || requested == 2)
        shaderLevel_ = shaderModel2_ ? 2 : 1;
    else
        shaderLevel_ = requested;
}

// [build] A frame's build: shadow maps, targets, Z map, SSAO.
bool CSealView::Build(int frameTime)
{
    CheckDeviceThread("view build");
    // Having no model, engine or device is not an error: the frame is skipped and counts as built.
    if (!model_ || !engine_ || !engine_->HasDevice())
        return true;
    // Has to come first, since the shadow map, target, Z map and SSAO updates below all test
    // shaderLevel_.
    UpdateShaderLevel();
    if (gameTextures_ && !gameTextures_->SetReduction(model_->settings.textureReduction))
        return false;
    if (!SyncInstanceViews())
        return Fail("インスタンスビューリストの生成に失敗しました");

    // The scene camera, unless a particle effect's camera emitter takes it
    // over for this frame.
    ParticleCameraRecord camera = CameraRecord();
    // A nonzero debug setting 3 keeps the scene's own camera, whatever the particle effects ask
    // for.
    if (DebugSetting(3) == 0 && !instanceViews_.BuildParticleCameras(model_->instances, camera))
        return Fail("インスタンスビューリストのカメラビルドに失敗しました");
    const math::Quaternion rotation{camera.rotation[0], camera.rotation[1], camera.rotation[2], camera.rotation[3]};
    const math::Vector3 position{camera.position[0], camera.position[1], camera.position[2]};
    // The conjugate quaternion is the inverse rotation, so this matrix turns camera axes into
    // world axes: (0, 0, 1) becomes the viewing direction, and UpdateInstanceViews takes right and
    // up from it in the same way.
    math::QuaternionToMatrix4(cameraAxes_, {-rotation.x, -rotation.y, -rotation.z, rotation.w});
    cameraForward_ = math::TransformCoord(cameraAxes_, {0, 0, 1});
    cameraPosition_ = position;
    math::Matrix4 turn;
    math::QuaternionToMatrix4(turn, rotation);
    // The view matrix moves the camera position to the origin and then turns the world by the
    // camera rotation; the other order would turn the world about its own origin.
    view_ = math::MatrixTranslation({-position.x, -position.y, -position.z});
    math::MultiplyMatrix4(view_, turn);
    projection_ = model_->projection.matrix;

    // Needs the camera axes, position, view and projection set above, so it cannot move further
    // up.
    if (!UpdateInstanceViews(frameTime))
        return Fail("インスタンスビューリストのビルドに失敗しました");
    surfaceTextures_.ReleaseUnused();
    // The flag passed is true only with thread loading on and allAtOnce_ off, so SetAllAtOnce
    // overrides thread loading for these textures.
    if (!surfaceTextures_.CreateTextures(engine_.Get(), threadLoadingCopy_ && !allAtOnce_))
        return Fail("サーフェステクスチャの作成に失敗しました");
    // The list is refilled from this frame's instance views; BuildShadowMaps fits the maps to it
    // later, in Draw.
    shadowCasters_.Clear();
    CollectShadowCasters();

    // Each update creates, keeps or releases its own object, and the first failure stops the
    // build. They run before OffScreen is asked, because its answer depends on the scene target
    // that UpdateSceneTarget has just made or released.
    if (!UpdateShadowMaps() || !UpdateSceneTarget() || !UpdateDOFFrame() || !UpdateZMap() || !UpdateSSAO())
        return false;
    // Inside the off-screen target the viewport's corner is (0, 0).
    const bool offScreen = OffScreen();
    if (!backCG_.Build(model_->backCG, engine_.Get(), offScreen ? 0 : ScreenX(), offScreen ? 0 : ScreenY()))
        return Fail("背景ＣＧのビルドに失敗しました");
    return UpdateDebugLines();
}

// Shadows need a shadow mode above 0, a shader level above 1 and a device with the G16R16F format.
// The maps are made again only when there are none or the size level has changed, and they are
// released once when shadows stop being wanted.
bool CSealView::UpdateShadowMaps()
{
    const bool wanted = model_->settings.shadowMode > 0 && shaderLevel_ > 1 && canG16R16F_;
    if (wanted) {
        const int level = model_->settings.shadowMapLevel;
        if ((shadowMaps_.IsEmpty() || shadowMaps_.GetSizeLevel() != level) &&
            !shadowMaps_.Recreate(level, engine_.Get(), shaders_))
            return Fail("シャドウマップの作成に失敗しました");
        if (!shadowMaps_.Refresh())
            return false;
        activeShadowMode_ = model_->settings.shadowMode;
        shadowsActive_ = true;
    } else if (shadowsActive_) {
        shadowMaps_.Release();
        shadowsActive_ = false;
        activeShadowMode_ = -1;
    }
    return true;
}

bool CSealView::UpdateSceneTarget()
{
    if (RenderOption(2) < 1 || shaderLevel_ < 2) {
        sceneTarget_.Release();
        return true;
    }
    const int current = engine_->GetMultisampleKind();
    // A multisample kind that the device does not support falls back to 0 instead of failing the
    // creation.
    const int multisample = engine_->IsMultisampleSupported(current) ? current : 0;
    const Viewport& vp = model_->viewport;
    // The target is kept while size and multisample kind both match, so an unchanged scene creates
    // nothing here.
    if (sceneTarget_.IsCreated() && sceneTarget_.GetMultisampleKind() == multisample &&
        sceneTarget_.GetWidth() == vp.width && sceneTarget_.GetHeight() == vp.height)
        return true;
    return sceneTarget_.Create(multisample, vp.width, vp.height, kFormatA8R8G8B8, true, engine_.Get());
}

bool CSealView::UpdateDOFFrame()
{
    // The depthOfField setting is not tested here, so a scene can switch it on and off without
    // this frame being made again; OffScreen and DrawMain look at it when drawing.
    if (RenderOption(2) < 1 || shaderLevel_ < 2) {
        dof_.Release();
        dofCreated_ = false;
        return true;
    }
    const Viewport& vp = model_->viewport;
    if (dofCreated_ && (dof_.GetWidth() != vp.width || dof_.GetHeight() != vp.height)) {
        dof_.Release();
        dofCreated_ = false;
    }
    if (!dofCreated_) {
        if (!dof_.Create(engine_.Get(), ScreenX(), ScreenY(), vp.width, vp.height, shaders_))
            return false;
        dofCreated_ = true;
    }
    // The screen offset can change while the size stays the same, so the position is set on every
    // build and not only at creation.
    return dof_.MoveTo(ScreenX(), ScreenY()) && dof_.RefreshSprites();
}

bool CSealView::UpdateZMap()
{
    const SceneSettings& s = model_->settings;
    // The map serves soft fog edges and SSAO, which both need shader model 3, and render option 2,
    // which does not. One of the three is enough, given shader level 2 or more and the
    // A16B16G16R16F format.
    zMapOn_ = shaderLevel_ > 1 && canA16B16G16R16F_ &&
        ((s.softFogEdgeValue > 0 && shaderModel3_) || (s.ssaoStrength > 0 && shaderModel3_) || RenderOption(2) >= 1);
    if (!zMapOn_) {
        zMapTarget_.Release();
        return true;
    }
    const Viewport& vp = model_->viewport;
    if (zMapTarget_.IsCreated() && zMapTarget_.GetWidth() == vp.width && zMapTarget_.GetHeight() == vp.height)
        return true;
    if (zMapTarget_.Create(0, vp.width, vp.height, kFormatA16B16G16R16F, true, engine_.Get()))
        return true;
    // The flag was raised before the creation; left on, it would make DrawZMap begin a target that
    // does not exist.
    zMapOn_ = false;
    return false;
}

bool CSealView::UpdateSSAO()
{
    ssaoOn_ = model_->settings.ssaoStrength > 0 && shaderLevel_ > 1 && shaderModel3_;
    if (!ssaoOn_) {
        ssao_.Release();
        return true;
    }
    const Viewport& vp = model_->viewport;
    // A frame of the wrong size is dropped here so that the next test sees none and creates it at
    // the new size within the same call.
    if (ssao_.IsCreated() && (ssao_.GetWidth() != vp.width || ssao_.GetHeight() != vp.height))
        ssao_.Release();
    if (!ssao_.IsCreated() && !ssao_.Create(vp.width, vp.height, engine_.Get(), shaders_, ScreenX(), ScreenY())) {
        ssaoOn_ = false;
        return false;
    }
    return ssao_.MoveTo(ScreenX(), ScreenY()) && ssao_.RefreshSprites();
}

// Copies the frame's camera, settings and target sizes into the parameters that the passes read.
// Draw calls it on each frame before the first pass, so changes to the model since the last frame
// take effect.
void CSealView::SetRendererParams()
{
    CRenderParam& p = renderer_.params;
    const SceneSettings& s = model_->settings;
    p.camera[0] = cameraPosition_.x;
    p.camera[1] = cameraPosition_.y;
    p.camera[2] = cameraPosition_.z;
    p.view = view_;
    p.nearClip = model_->projection.nearZ;
    p.farClip = model_->projection.farZ;
    p.projection = projection_;
    p.sceneValue = s.sceneCountValue;
    p.fogValue = s.fogSwitch ? s.fogValue : 0;
    p.zMap = zMapTarget_.GetTexture();
    // Without a Z map the size is given as 1 by 1 rather than 0.
    p.zMapWidth = zMapTarget_.IsCreated() ? zMapTarget_.GetWidth() : 1;
    p.zMapHeight = zMapTarget_.IsCreated() ? zMapTarget_.GetHeight() : 1;
    p.lighting = RenderOption(1);
    p.lightMapValue = s.lightMapValue;
    p.specularValue = s.specularValue;
    p.softFogEdgeValue = s.softFogEdgeValue;
    p.softFogEdgeWidth = s.softFogEdgeWidth;
    p.sceneFloat1 = s.sceneFloat1;
    p.sceneFloat2 = s.sceneFloat2;
    std::copy(s.sceneFloatPairs.begin(), s.sceneFloatPairs.end(), p.sceneFloatPairs);
    p.screenWidth = model_->viewport.width;
    p.screenHeight = model_->viewport.height;
    p.SetLightParams(&model_->LightParams());
    p.shadowsOn = shadowsActive_ ? 1 : 0;
    p.sceneFactor = s.sceneFactor;
    p.SetDebugDisplayMode(s.debugSettings);
    // This is a pointer into the model, not a copy, so it holds only as long as the model's
    // settings do.
    p.debugSettings = &s.debugSettings;
}

// [draw] The passes, the viewport, the main scene draw.
bool CSealView::Draw()
{
    CheckDeviceThread("view draw");
    if (!model_ || !engine_ || !engine_->HasDevice())
        return true;
    renderer_.BeginFrame(*engine_.Get());
    // The list is rebuilt for each frame and sorted before the first pass, and it is emptied again
    // at the end, after a failure too, so no drawable stays in it between frames.
    drawList_.Clear();
    CollectDrawables(drawList_);
    SortDrawInstances(drawList_);
    SetRendererParams();
    // Shadow maps come first because the main pass reads the blurred texture of the first one.
    bool ok = BuildShadowMaps() || Fail("シャドウマップのビルドに失敗しました");
    if (ok) {
        renderer_.config.shaderLevel = shaderLevel_;
        renderer_.config.bumpMode = model_->settings.bumpMode;
        // The order follows the data: DrawSSAO reads the Z map drawn just before, and DrawMain
        // lays the SSAO result over the opaque picture. A failed step skips the later ones.
        ok = DrawZMap() && DrawSSAO() && DrawMain();
    }
    if (ok)
        ok = renderer_.EndFrame(*engine_.Get());
    drawList_.Clear();
    return ok;
}

bool CSealView::BuildShadowMaps()
{
    if (!shadowsActive_)
        return true;
    // Active shadows without maps are an error, not a reason to draw the frame unshadowed.
    if (shadowMaps_.IsEmpty())
        return false;
    ShadowSharedRecord& shared = shadowMaps_.shared;
    shared.lightDirection = model_->settings.shadowLightDirection;
    shared.view = view_;
    shared.projection = &model_->projection;
    shared.cameraPosition = cameraPosition_;
    shared.cameraForward = cameraForward_;
    const auto& margins = model_->settings.splitValues1;
    for (int i = 0; i < shadowMaps_.GetCount(); ++i) {
        CShadowMap& map = *shadowMaps_.Get(i);
        const auto at = static_cast<std::size_t>(i);
        // The fit reads the camera, the light and the margin of this frame.
        map.SetMargin(at < margins.size() ? margins[at] : 0.0f);
        map.SetShared(shared);
        // Map i covers the range from split depth i to i + 1: depths 0, 20 and 100 give map 0 the
        // range 0 to 20 and map 1 the range 20 to 100.
        if (!map.Fit(model_->settings.shadowFitting, shadowCasters_, SplitDepth(at), SplitDepth(at + 1)) ||
            !map.BeginPass())
            return false;
        const bool drawn = DrawShadowCasters(map);
        // EndPass is called before drawn is tested, so a begun pass is closed even when drawing
        // the casters failed.
        if (!map.EndPass() || !drawn)
            return false;
    }
    return true;
}

bool CSealView::DrawPass(int pass)
{
    renderer_.BeginPass(*engine_.Get(), pass);
    const bool drawn = drawList_.Draw(pass, &renderer_, engine_.Get());
    // The pass is ended whatever Draw returned, which keeps BeginPass and EndPass paired.
    renderer_.EndPass(*engine_.Get(), pass);
    return drawn;
}

bool CSealView::DrawZMap()
{
    if (!zMapOn_)
        return true;
    if (!zMapTarget_.Begin())
        return false;
    // Depth 1.0 is the far end of the range, so the first surface drawn at a pixel passes the
    // depth test.
    engine_->ClearTargetAndDepth(0, 1.0f);
    const bool drawn = DrawPass(kPassZMap);
    const bool ended = zMapTarget_.End();
    if (!drawn)
        return Fail("インスタンスビューのＺマップ描画に失敗しました");
    return ended;
}

bool CSealView::DrawSSAO()
{
    return !ssaoOn_ ||
        ssao_.Render(model_->projection, engine_.Get(), zMapTarget_.GetTexture(), zMapTarget_.GetWidth(),
                     zMapTarget_.GetHeight(), *model_);
}

bool CSealView::SetViewport()
{
    const Viewport& vp = model_->viewport;
    // The test is on the scene's own corner, before the offset: a corner of -10 fails even with an
    // offset of 20, while 10 with an offset of -20 passes and is kept at 0 by ScreenX.
    if (vp.x < 0 || vp.y < 0)
        return false;
    if (!viewport_)
        viewport_.Reset(engine_->CreateViewport());
    // A size the device cannot take fails like a refused switch.
    if (!viewport_ || vp.width <= 0 || vp.height <= 0)
        return Fail("ビューポートの切り替えに失敗しました");
    viewport_->SetRect(ScreenX(), ScreenY(), vp.width, vp.height, 0.0f, 1.0f);
    return viewport_->Apply() || Fail("ビューポートの切り替えに失敗しました");
}

namespace {
// A script's corner and the offset added without overflow, kept on the screen.
int OnScreen(int corner, int offset)
{
    // The sum is made in long long: INT_MAX plus 5 is held at INT_MAX, and 10 plus -20 becomes 0.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(corner) + offset, 0, INT_MAX));
}
} // namespace

int CSealView::ScreenX() const { return OnScreen(model_->viewport.x, screenOffsetX_); }

int CSealView::ScreenY() const { return OnScreen(model_->viewport.y, screenOffsetY_); }

bool CSealView::RestoreViewport()
{
    return (viewport_ && viewport_->Restore()) || Fail("ビューポートの復帰に失敗しました");
}

// Build places the background by this answer and DrawMain chooses its target by it, so the
// settings it reads must not change between the two.
bool CSealView::OffScreen() const
{
    return sceneTarget_.IsCreated() && RenderOption(2) >= 1 && model_->settings.depthOfField;
}

bool CSealView::DrawMain()
{
    const SceneSettings& s = model_->settings;
    const bool offScreen = OffScreen();
    // The off-screen target is cleared here; a direct draw only sets the viewport and leaves
    // clearing to the caller.
    if (offScreen) {
        if (!sceneTarget_.Begin())
            return false;
        engine_->ClearTargetAndDepth(0, 1.0f);
    } else if (!SetViewport()) {
        return false;
    }
    // The background goes first, so that the scene's passes draw over it.
    if (!backCG_.Draw(engine_.Get()))
        return false;

    CRenderParam& p = renderer_.params;
    if (shadowsActive_) {
        p.shadowFlag = 1;
        CShadowMap* first = shadowMaps_.Get(0);
        IRenderTexture* shadow = first ? first->GetBlurredTexture() : nullptr;
        if (!shadow)
            return false;
        shadow->SetToStage(5);
        ApplyRenderState(*engine_.Get(), CRenderState().Filter(5, 1, false).Clamp(5, true));
        CRenderShadowParam split;
        split.lightView = first->LightView();
        split.lightViewProjection = first->LightViewProjection();
        split.lightTexture = first->LightTexture();
        split.bias = s.shadowBias;
        // The scene's vector may have any length, so a unit copy is handed to the shadow
        // parameters.
        math::NormalizeVector(split.lightDirection, s.shadowLightDirection);
        split.splitStart = SplitDepth(0);
        p.shadowParams[0] = split;
    }
    if (!DrawPass(kPassOpaque))
        return Fail("非アルファインスタンス描画に失敗しました");
    if (RenderOption(0) >= 1) {
        p.edgePass = 1;
        const bool drawn = DrawPass(kPassEdge);
        // Lowered before the result is tested, so a failed edge pass does not leave the flag set
        // for later passes.
        p.edgePass = 0;
        if (!drawn)
            return Fail("エッジ描画に失敗しました");
    }
    if (!renderer_.EndShaders())
        return false;

    const bool ssaoOnly = DebugSetting(5) == 4;
    if (ssaoOn_) {
        const auto& v = s.ssaoValues;
        const auto at = [&v](std::size_t i) { return i < v.size() ? ColourByte(v[i]) : 0u; };
        // The colour is packed as 0xRRGGBB from the first three values, a missing one counting as
        // 0: values 1, 0.5 and 0 become bytes 255, 127 and 0, so 0xFF7F00.
        if (!ssao_.Apply(engine_.Get(), at(0) << 16 | at(1) << 8 | at(2), ssaoOnly, !offScreen))
            return false;
    }
    if (!ssaoOnly) {
        // These passes follow the SSAO step, so its darkening falls on opaque surfaces and edges
        // but not on transparent or additive ones. The SSAO debug display leaves them out.
        if (!DrawPass(kPassDepthOnly) || !DrawPass(kPassTransparent) || !DrawPass(kPassAdditive))
            return false;
    }
    if (DebugSetting(4) >= 1 && !shadowMaps_.DrawDebugSprites())
        return Fail("シャドウマップのデバッグ表示に失敗しました");
    if (DebugSetting(1) != 0 && (!DrawDebugLines() || !renderer_.EndShaders()))
        return false;

    if (!offScreen)
        return RestoreViewport();
    // The target has to be ended before the depth of field reads its texture below.
    if (!sceneTarget_.End())
        return false;
    // This brings the off-screen picture to the screen, using the Z map for depth. The focal
    // length is scaled by a thousandth, so 50 is passed as 0.05.
    if (RenderOption(2) >= 1 && dofCreated_ && s.depthOfField)
        return dof_.Draw(engine_.Get(), sceneTarget_.GetTexture(), zMapTarget_.GetTexture(), model_->projection.farZ,
                         s.focusDistance, s.fNumber, s.focalLength * 0.001f);
    return true;
}

// [histogram] One frame's colour counts.
bool CSealView::GetHistogram(std::int32_t counts[256])
{
    if (!model_ || !engine_ || !resources_)
        return false;
    const int width = model_->viewport.width;
    const int height = model_->viewport.height;
    CRenderTarget target;
    if (!Build(0) || !target.Create(0, width, height, kFormatA8R8G8B8, true, engine_.Get()))
        return false;
    if (!engine_->BeginScene())
        return false;
    bool ok = target.Begin();
    if (ok) {
        engine_->ClearTargetAndDepth(0, 1.0f);
        ok = Draw();
        // End and EndScene stand on the left of their tests, so they run even after a failed draw
        // and the begun target and scene are closed.
        ok = target.End() && ok;
    }
    ok = engine_->EndScene() && ok;
    auto surface = RefPtr<ISurface>::Adopt(ok ? resources_->CreateSurface(width, height) : nullptr);
    if (!surface)
        return false;
    // The loops below trust width and height for their addressing, so a surface of another size is
    // refused.
    ok = target.GetTexture()->ReadBack(surface.Get()) && surface->GetWidth() == width && surface->GetHeight() == height;
    for (int y = 0; ok && y < height; ++y) {
        // The address is asked for row by row, so the rows need not follow each other without gaps
        // in memory.
        const unsigned char* row = surface->GetPixelAddress(0, y);
        if (!row) {
            ok = false;
            break;
        }
        // A pixel takes four bytes and the fourth is not counted: bytes 10, 20, 10, 255 add 2 to
        // counts[10] and 1 to counts[20].
        for (int x = 0; x < width; ++x, row += 4) {
            ++counts[row[0]];
            ++counts[row[1]];
            ++counts[row[2]];
        }
    }
    return ok;
}

// [debug] The scene's own debug lines: those of its floor map, in white.
bool CSealView::UpdateDebugLines()
{
    // With the setting off no lines are built, and DrawMain tests the same setting before it draws
    // them.
    if (DebugSetting(1) == 0)
        return true;
    std::vector<CLine> lines;
    return model_->detection.GetDebugLines(lines) &&
        lineView_.UpdateVertexBuffer(engine_.Get(), lines, math::Color{1, 1, 1, 1}, true, true);
}

bool CSealView::DrawDebugLines()
{
    // After the passes, in the opaque pass's states.
    renderer_.BeginPass(*engine_.Get(), kPassOpaque);
    const bool drawn = lineView_.Draw(kPassOpaque, &renderer_, engine_.Get());
    renderer_.EndPass(*engine_.Get(), kPassOpaque);
    return drawn;
}

void CSealView::ReleaseDebugLines() { lineView_.ReleaseBuffer(); }

// [instances] The instance view list's share of the frame.
bool CSealView::SyncInstanceViews()
{
    return instanceViews_.Sync(model_->instances, model_->settings.debugSettings, &surfaceTextures_, engine_.Get());
}

ParticleCameraRecord CSealView::CameraRecord() const
{
    const math::Quaternion rotation = model_->camera.GetRotation();
    const math::Vector3 position = model_->camera.position;
    ParticleCameraRecord camera;
    // The rotation is stored in the order x, y, z, w, which is how Build reads it back after the
    // particle cameras had their turn.
    camera.rotation[0] = rotation.x, camera.rotation[1] = rotation.y;
    camera.rotation[2] = rotation.z, camera.rotation[3] = rotation.w;
    camera.position[0] = position.x, camera.position[1] = position.y, camera.position[2] = position.z;
    return camera;
}

bool CSealView::UpdateInstanceViews(int frameTime)
{
    // Right and up come from cameraAxes_, which Build has to set for this frame before it calls
    // here.
    const math::Vector3 right = math::TransformCoord(cameraAxes_, {1, 0, 0});
    const math::Vector3 up = math::TransformCoord(cameraAxes_, {0, 1, 0});
    return instanceViews_.UpdateFrame(model_->instances, cameraPosition_, right, up, view_, projection_,
                                      model_->settings.debugSettings, frameTime, engine_.Get(), activeShadowMode_);
}

void CSealView::CollectShadowCasters() { instanceViews_.CollectSphereVolumes(shadowCasters_); }

bool CSealView::DrawShadowCasters(CShadowMap& map)
{
    renderer_.params.shadowCaster = &map;
    const bool drawn = instanceViews_.DrawShadows(&renderer_, activeShadowMode_);
    // The map is known to the renderer only while its casters are drawn; the pointer is cleared on
    // failure too, so later passes do not see it.
    renderer_.params.shadowCaster = nullptr;
    return drawn;
}

void CSealView::CollectDrawables(CDrawInstanceList& list)
{
    // The views are prepared before they are asked for their drawables.
    instanceViews_.PrepareDraw();
    instanceViews_.BuildDrawList(list);
}

void CSealView::ReleaseInstanceViews() { instanceViews_.Resize(0); }

void CSealView::SetInstanceViewsThreadLoading(bool on) { instanceViews_.SetThreadBuilding(on); }

bool CSealView::InstanceViewsMatch(bool debugNormals)
{
    return instanceViews_.MatchesInstances(model_->instances, debugNormals);
}

bool CSealView::IsBuilding() const { return instanceViews_.IsBuilding(); }

} // namespace sealengine
