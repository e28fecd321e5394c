#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/renderer_shader.h"

class IGraphEngine;
class IRenderTexture;

namespace sealengine {

class CDebugMode;
class CDrawParam;
class CLightParamList;
class CResourceManager;
class CShaderManager;
class IShadowCasterTarget;

// The frame's shader level (1, 2 or 3) and bump mode; the scene view copies
// both in before each draw.
class CRenderConfig {
public:
    virtual ~CRenderConfig() = default;

    int shaderLevel = 1;
    int bumpMode = 0;
    int reserved = 0;
    std::uint8_t reservedByte = 0;
};

// The shadow data of one split.
class CRenderShadowParam {
public:
    CRenderShadowParam();
    virtual ~CRenderShadowParam() = default;
    CRenderShadowParam(const CRenderShadowParam&) = default;
    CRenderShadowParam& operator=(const CRenderShadowParam&) = default;

    math::Matrix4 lightView;
    math::Matrix4 lightViewProjection;
    math::Matrix4 lightTexture;
    float bias = 0;
    math::Vector3 lightDirection{0, 0, 0};
    float splitStart = 0;
};

// The frame's render parameters, filled by the scene view at the start of
// every draw (the shadow entries, the shadow flag and the edge byte only by
// its main pass).
class CRenderParam {
public:
    static constexpr int kShadowSplits = 3;

    CRenderParam();
    virtual ~CRenderParam();
    CRenderParam(const CRenderParam&) = delete;
    CRenderParam& operator=(const CRenderParam&) = delete;

    // Counts the new list up and the previous one down; null lets go.
    void SetLightParams(CLightParamList* list);
    CLightParamList* GetLightParams() const { return lightParams_.Get(); }
    // From debug setting 5: 1-3 are taken, 0 and 4 give 0, larger values
    // keep the previous mode; a list of five or fewer entries gives 0.
    void SetDebugDisplayMode(const std::vector<int>& debugSettings);

    float camera[3] = {0, 0, 0};
    math::Matrix4 view;
    float nearClip = 0;
    float farClip = 0;
    math::Matrix4 projection;
    int sceneValue = 1;
    std::vector<CRenderShadowParam> shadowParams;
    int shadowFlag = 0;
    int fogValue = 0;
    IRenderTexture* zMap = nullptr; // not owned
    int zMapWidth = 1;
    int zMapHeight = 1;
    int lighting = 1;
    int lightMapValue = 0;
    int specularValue = 0;
    int softFogEdgeValue = 0;
    float softFogEdgeWidth = 0;
    std::uint8_t edgePass = 0;
    float sceneFloat1 = 0.02f;
    float sceneFloat2 = 0;
    float sceneFloatPairs[4] = {0, 0, 0, 0};
    int screenWidth = 0;
    int screenHeight = 0;
    std::uint8_t shadowsOn = 0;
    float sceneFactor = 0.5f;
    int debugDisplayMode = 0;
    const CDebugMode* debugSettings = nullptr; // the scene's, not owned
    // The filter type meshes ask for their textures (linear by default).
    int filterKind = 1;
    // The shadow map being drawn, only while its caster pass runs: casters
    // reach it through the render parameters they are handed.
    IShadowCasterTarget* shadowCaster = nullptr; // not owned

private:
    RefPtr<CLightParamList> lightParams_;
};

// The per-view object every drawable draws through: the frame's render
// parameters and config, the view's shader object, the device's
// anisotropic filtering, and the device states of the frame, its passes and
// its draws (render_state.h). It is the only sender of states inside the
// passes: a drawable names what its draw needs in its CDrawParam.
class CRenderer {
public:
    CRenderer() = default;
    virtual ~CRenderer();
    CRenderer(const CRenderer&) = delete;
    CRenderer& operator=(const CRenderer&) = delete;

    // Replaces the shader object with a new one for this engine, reads the
    // anisotropy capabilities and builds the specular table. False when the
    // table cannot be built.
    bool Init(IGraphEngine* engine, CShaderManager* shaders, CResourceManager* resources);
    // Deletes the shader object.
    void ReleaseShader();
    // One draw's device states, then its shader (SetupShader). The states:
    // the draw's record (CDrawParam::state) over its pass's, of which only
    // what the device does not hold is sent; outside a pass, over the
    // scene's, every field. False when a state is refused or the shader fails.
    bool SetupDraw(IGraphEngine& engine, const CDrawParam& draw);
    // The shader for one draw: false without a shader object, otherwise its
    // Apply decides. Inside a pass the frame's inputs are those formed when
    // the pass began (the parameters hold still while a pass draws).
    // Virtual so that a draw's parameters can be watched without a device.
    virtual bool SetupShader(const CDrawParam& draw);
    // Ends the shader object's current pixel and vertex shaders.
    bool EndShaders();
    // Adds to a record samplers 0-4 with the requested filter as far as the
    // device allows, with mipmaps, and sampler 7 linear without mipmaps,
    // clamped.
    void AddTextureFilters(CRenderState& state, int type) const;

    // A pass's record before its draws, and after them the fields it or its
    // draws set back to what they return to: the scene's, or for a pass
    // opened inside another (a drawable's depth pre-pass) the outer pass's.
    // Inside the passes only the renderer sends states, so it knows what the
    // device holds and sends only the fields that differ; an outermost pass
    // starts knowing nothing, since other code may have set states since.
    bool BeginPass(IGraphEngine& engine, int pass);
    bool EndPass(IGraphEngine& engine, int pass);
    // The frame's start; its end ends the shaders, then resets the device's
    // states and bindings (the reset unbinds the device's shaders: the
    // shader object must not take the last pass's set as still bound in the
    // next frame). False, without the reset, when the shaders cannot end.
    bool BeginFrame(IGraphEngine& engine);
    bool EndFrame(IGraphEngine& engine);

    // What the shader object reads of this frame, formed from the render
    // parameters and config; the only place the two become shader inputs.
    ShaderFrameInputs FrameInputs() const;

    CShader* GetShader() const { return shader_.get(); }
    // Puts a shader object of the caller's making in place of the current one.
    void SetShader(std::unique_ptr<CShader> shader) { shader_ = std::move(shader); }
    bool HasAnisotropicFilter() const { return anisotropic_; }
    int GetMaxAnisotropy() const { return maxAnisotropy_; }

    CRenderParam params;
    CRenderConfig config;

private:
    static constexpr int kMaxOpenPasses = 4;

    // A record sent: inside a pass only the fields the device does not hold
    // (which it then holds), outside one every field, knowing nothing after.
    bool ApplyState(IGraphEngine& engine, const CRenderState& state);

    std::unique_ptr<CShader> shader_;
    // The fields the device is known to hold, while passes are open.
    CRenderState known_;
    // The fields sent since the outermost open pass began (their values aside).
    CRenderState touched_;
    // The last draw's record inside the current pass, while the device still
    // holds it over the pass's: the same record again sends nothing.
    CRenderState lastDraw_;
    bool lastDrawHeld_ = false;
    int openPasses_ = 0;
    int passes_[kMaxOpenPasses] = {}; // the open passes, outermost first
    ShaderFrameInputs passInputs_;    // the frame's inputs while passes are open
    bool anisotropic_ = false;
    int maxAnisotropy_ = 1;
};

// The filter type the device can give for the requested one: anisotropic
// types (2, 3, 4 for 4, 8, 16 samples) fall back step by step to what the
// maximum anisotropy allows, and to linear (1) without anisotropic filtering.
int LimitTextureFilter(int type, bool anisotropic, int maxAnisotropy);

} // namespace sealengine
