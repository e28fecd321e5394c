/*
 * Sends device states in layers, the scene's record, then the pass's, then the draw's, and turns
 * the frame's parameters into shader inputs. After Init, a frame runs from BeginFrame through
 * nested BeginPass and EndPass pairs, with SetupDraw calls between them, to EndFrame. While a pass
 * is open, known_ tracks what the device holds and touched_ what must be set back when the pass
 * ends. lastDraw_ lets a repeated draw record skip the state work altogether.
 */
#include "engine3d/render3d/renderer.h"

#include <algorithm>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/render3d/drawable.h"

namespace sealengine {

namespace {

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

} // namespace

CRenderShadowParam::CRenderShadowParam()
    : lightView(Identity()),
      lightViewProjection(Identity()),
      lightTexture(Identity())
{}

// The splits exist from the start, so FrameInputs can hand out the first one's matrix, an
// identity, before anything has filled it.
CRenderParam::CRenderParam() : view(Identity()), projection(Identity()), shadowParams(kShadowSplits) {}

CRenderParam::~CRenderParam() { SetLightParams(nullptr); }

void CRenderParam::SetLightParams(CLightParamList* list) { lightParams_ = RefPtr<CLightParamList>::Share(list); }

void CRenderParam::SetDebugDisplayMode(const std::vector<int>& debugSettings)
{
    if (debugSettings.size() <= 5) {
        debugDisplayMode = 0;
        return;
    }
    const int mode = debugSettings[5];
    if (mode >= 1 && mode <= 3)
        debugDisplayMode = mode;
    else if (mode <= 4)
        debugDisplayMode = 0; // 0, 4 and negative values show the scene as it is
}

// Each test works on the result of the one before, so the order from 16 samples down must stay.
// Type 4 with a maximum of 6 becomes 3, then 2, and stays there because 6 is not below 4; with a
// maximum of 2 it goes on to 1. Types 0 and 1 pass unchanged.
int LimitTextureFilter(int type, bool anisotropic, int maxAnisotropy)
{
    if (type >= 2 && !anisotropic)
        return 1;
    if (type >= 4 && maxAnisotropy < 16)
        type = 3;
    if (type == 3 && maxAnisotropy < 8)
        type = 2;
    if (type == 2 && maxAnisotropy < 4)
        type = 1;
    return type;
}

CRenderer::~CRenderer() = default;

bool CRenderer::Init(IGraphEngine* engine, CShaderManager* shaders, CResourceManager* resources)
{
    // Dropped before the engine test, so a null engine leaves no shader object and SetupShader
    // then returns false.
    shader_.reset();
    if (!engine)
        return false;
    anisotropic_ = engine->SupportsAnisotropicFilter();
    // A device that cannot tell counts as one sample.
    maxAnisotropy_ = std::max(1, engine->GetMaxAnisotropy());
    shader_ = std::make_unique<CShader>(engine, shaders);
    shader_->Reset();
    return shader_->CreateSpecularTable(resources);
}

void CRenderer::ReleaseShader() { shader_.reset(); }

bool CRenderer::SetupDraw(IGraphEngine& engine, const CDrawParam& draw)
{
    // A run of alike draws (meshes of one material) asks the same again.
    if (!lastDrawHeld_ || !(draw.state == lastDraw_)) {
        const CRenderState& pass = openPasses_ > 0 ? PassState(passes_[openPasses_ - 1]) : SceneState();
        if (!ApplyState(engine, pass.Amended(draw.state)))
            return false;
        lastDraw_ = draw.state;
        // Set after ApplyState, which clears the flag. Outside a pass, or after a draw on the
        // sprite path, it stays false and the next draw sends its states again.
        lastDrawHeld_ = openPasses_ > 0 && !draw.state.SetsSpritePath();
    }
    return SetupShader(draw);
}

bool CRenderer::SetupShader(const CDrawParam& draw)
{
    return shader_ && shader_->Apply(draw, openPasses_ > 0 ? passInputs_ : FrameInputs());
}

bool CRenderer::EndShaders() { return !shader_ || shader_->EndShaders(); }

void CRenderer::AddTextureFilters(CRenderState& state, int type) const
{
    const int filter = LimitTextureFilter(type, anisotropic_, maxAnisotropy_);
    for (int stage = 0; stage <= 4; ++stage)
        state.Filter(stage, filter, true);
    // Stage 7 carries the specular table, so its filter does not follow the requested type.
    state.Filter(7, 1, false).Clamp(7, true);
}

bool CRenderer::ApplyState(IGraphEngine& engine, const CRenderState& state)
{
    lastDrawHeld_ = false; // SetupDraw marks its own record held after this
    if (openPasses_ == 0) {
        known_ = CRenderState();
        return ApplyRenderState(engine, state);
    }
    // The sprite path changes blending and stage 0 behind the record: the
    // record's own values of those must follow it whatever the device held.
    const CRenderState needed = state.SetsSpritePath() ? state : state.Beyond(known_);
    const bool ok = ApplyRenderState(engine, needed);
    // Marked even when the call failed, since the device may have taken part of the record and
    // EndPass must set those fields back.
    touched_.Cover(state);
    if (ok && !needed.SetsSpritePath())
        known_.Absorb(needed);
    else
        known_ = CRenderState(); // a failed call leaves the device unknown
    return ok;
}

bool CRenderer::BeginPass(IGraphEngine& engine, int pass)
{
    if (openPasses_ == kMaxOpenPasses)
        return false;
    if (openPasses_ == 0) {
        known_ = touched_ = CRenderState();
        passInputs_ = FrameInputs();
    }
    // Pushed before its states are sent, because ApplyState keeps its record only with a pass
    // open. The pass stays open even when that call returns false.
    passes_[openPasses_++] = pass;
    return ApplyState(engine, PassState(pass));
}

bool CRenderer::EndPass(IGraphEngine& engine, int pass)
{
    // Passes close innermost first; a pass that is not on top of the stack is refused and nothing
    // changes.
    if (openPasses_ == 0 || passes_[openPasses_ - 1] != pass)
        return false;
    // Sent while the pass is still open: only what differs.
    const CRenderState& back = openPasses_ > 1 ? PassState(passes_[openPasses_ - 2]) : SceneState();
    const bool ok = ApplyState(engine, back.Within(touched_));
    // Popped whatever the send returned, so a refused state does not unbalance the stack.
    if (--openPasses_ == 0)
        known_ = CRenderState();
    return ok;
}

bool CRenderer::BeginFrame(IGraphEngine& engine)
{
    // Drops passes a broken-off frame left open, so ApplyState takes its path outside a pass and
    // sends the whole record.
    openPasses_ = 0;
    return ApplyState(engine, FrameStartState());
}

bool CRenderer::EndFrame(IGraphEngine& engine)
{
    openPasses_ = 0;
    known_ = CRenderState();
    if (!EndShaders())
        return false;
    ResetDeviceStates(engine);
    return true;
}

ShaderFrameInputs CRenderer::FrameInputs() const
{
    const CRenderParam& p = params;
    ShaderFrameInputs in;
    in.state.shadowsOn = p.shadowsOn != 0;
    in.state.fogValue = p.fogValue;
    in.state.lightMapValue = p.lightMapValue;
    in.state.lighting = p.lighting;
    in.state.specularValue = p.specularValue;
    in.state.softFogEdgeValue = p.softFogEdgeValue;
    in.state.softFogEdgeWidth = p.softFogEdgeWidth;
    in.state.edgePass = p.edgePass != 0;
    in.state.debugDisplayMode = p.debugDisplayMode;
    in.config.shaderLevel = config.shaderLevel;
    in.config.bumpMode = config.bumpMode;
    in.view = p.view;
    in.projection = p.projection;
    // This and the light values below are pointers into the parameters, and passInputs_ keeps them
    // while passes are open. Resizing shadowParams or replacing the light list inside a pass would
    // leave them dangling.
    in.shadowTextureMatrix = p.shadowParams.empty() ? nullptr : &p.shadowParams[0].lightTexture;
    in.camera = {p.camera[0], p.camera[1], p.camera[2]};
    in.farClip = p.farClip;
    in.sceneFloat1 = p.sceneFloat1;
    in.sceneFloat2 = p.sceneFloat2;
    std::copy_n(p.sceneFloatPairs, 3, in.sceneFloatPairs);
    in.sceneFactor = p.sceneFactor;
    // Without a list, lights stays null and the count 0, which the shader object reads as zeros.
    if (const CLightParamList* lights = p.GetLightParams()) {
        in.lights = lights->Values().data();
        in.lightCount = static_cast<int>(lights->Values().size());
    }
    in.zMap = p.zMap;
    in.zMapWidth = p.zMapWidth;
    in.zMapHeight = p.zMapHeight;
    return in;
}

} // namespace sealengine
