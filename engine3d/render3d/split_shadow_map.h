#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/blur_buffer.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/render3d/render_target.h"
#include "engine3d/render3d/screen_sprite.h"
#include "engine3d/render3d/sphere_volume.h"

namespace sealengine {

class CProjection;
class CShaderManager;

// What every shadow map of a frame shares: the light and the camera.
struct ShadowSharedRecord {
    math::Vector3 lightDirection{0, -1, 0};
    math::Matrix4 view{};
    const CProjection* projection = nullptr;
    math::Vector3 cameraPosition{0, 0, 0};
    math::Vector3 cameraForward{0, 0, 1};
};

// One light-space depth map: a G16R16F target with its own depth surface,
// blurred after every pass into a buffer of the same size, which the
// receiving pass samples. Main thread only.
class CShadowMap : public IShadowCasterTarget {
public:
    static constexpr int kDiscSegments = 32;
    static constexpr int kDebugSpriteSize = 128;
    // Registers of the blended caster: the matrix, then one pair per palette slot.
    static constexpr int kMaxCasterBones = (256 - 4) / 2;

    explicit CShadowMap(IGraphEngine* engine) : engine_(engine) {}
    ~CShadowMap() override { Release(); }
    CShadowMap(const CShadowMap&) = delete;
    CShadowMap& operator=(const CShadowMap&) = delete;

    void SetShaderManager(CShaderManager* shaders) { shaders_ = shaders; }
    // Every device object at 4096 >> level (level clamped into 0-12); reports
    // its message and keeps none on failure.
    bool Create(int sizeLevel);
    void Release();
    // Rewrites what a device reset emptied.
    bool Refresh();
    // Fitting kind 0 (sphere around the casters) or 1 (camera slice between
    // the two projected depths); false for any other kind.
    bool Fit(int fittingKind, const CSphereVolumeList& casters, float nearDepth, float farDepth);
    void SetMargin(float margin) { margin_ = margin; }
    float GetMargin() const { return margin_; }
    void SetShared(const ShadowSharedRecord& shared);
    const ShadowSharedRecord& GetShared() const { return shared_; }

    bool BeginPass();
    // Caster shader constants for the geometry the caller draws next: plain
    // casters take the world-to-map matrix, blended ones also their palette.
    bool RenderCaster(const math::Matrix4& world, bool blended, const std::vector<math::Matrix4>* boneMatrices,
                      const std::vector<std::uint32_t>* palette) override;
    // A simplified caster: the unit disc under the world matrix.
    bool DrawCaster(const math::Matrix4& world) override;
    // Ends the pass and blurs the map.
    bool EndPass();
    bool DrawDebugSprite();

    bool IsCreated() const { return created_; }
    bool IsPassActive() const { return passActive_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    IRenderTexture* GetShadowTexture() const { return shadow_.GetTexture(); }
    IRenderTexture* GetBlurredTexture() const { return blur_.GetResult(); }
    const math::Matrix4& TextureBias() const { return textureBias_; }
    const math::Matrix4& LightView() const { return lightView_; }
    const math::Matrix4& LightProjection() const { return lightProjection_; }
    const math::Matrix4& LightViewProjection() const { return lightViewProjection_; }
    const math::Matrix4& LightTexture() const { return lightTexture_; }
    float NearDepth() const { return nearDepth_; }
    float FarDepth() const { return farDepth_; }

private:
    void FitSphere(const CSphereVolumeList& casters);
    void FitCameraSlice(float nearDepth, float farDepth);
    void SetLightMatrices(const math::Matrix4& view, const math::Matrix4& projection);
    bool WriteDisc();
    bool EndCasterShader();

    IGraphEngine* engine_;
    bool created_ = false;
    CRenderTarget shadow_;
    int width_ = 1024, height_ = 1024;
    int sizeLevel_ = 2;
    CBlurBuffer blur_;
    ShadowSharedRecord shared_;
    math::Matrix4 textureBias_;
    RefPtr<IVertexShader> plainCaster_;
    RefPtr<IVertexShader> blendedCaster_;
    RefPtr<IPixelShader> shadowPixel_;
    IVertexShader* currentCaster_ = nullptr;
    bool currentBlended_ = false;
    math::Matrix4 lightView_, lightProjection_, lightViewProjection_, lightTexture_;
    float margin_ = 0;
    bool passActive_ = false;
    RefPtr<IViewport> viewport_;
    RefPtr<IVertexBuffer> discVertices_;
    RefPtr<IIndexBuffer> discIndices_;
    CSprite debugSprite_;
    CShaderManager* shaders_ = nullptr;
    float nearDepth_ = 0, farDepth_ = 0;
};

// The scene's shadow maps and the frame record they share. Creation makes
// one map; the passes treat them as a list of splits.
class CSplitShadowMap {
public:
    CSplitShadowMap() = default;
    virtual ~CSplitShadowMap() = default;

    // Drops every map and makes one at the size level; false (and none
    // left) when it cannot be made.
    bool Recreate(int sizeLevel, IGraphEngine* engine, CShaderManager* shaders);
    void Release();
    // Every map refreshes its buffers.
    bool Refresh();
    bool IsEmpty() const { return maps_.empty(); }
    int GetCount() const { return static_cast<int>(maps_.size()); }
    CShadowMap* Get(int index) const;
    // The level asked for at the last creation (the map clamps it).
    int GetSizeLevel() const { return sizeLevel_; }
    int GetRecreateCount() const { return recreated_; }
    bool DrawDebugSprites();

    ShadowSharedRecord shared;

private:
    std::vector<std::unique_ptr<CShadowMap>> maps_;
    int sizeLevel_ = 1;
    int recreated_ = 0;
};

} // namespace sealengine
