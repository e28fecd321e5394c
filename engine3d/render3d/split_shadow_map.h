#pragma once
#include <memory>
#include <vector>

#include "base/math/vector_math.h"
#include "engine3d/model/sphere_volume.h"
#include "engine3d/render3d/render_target.h"

class IGraphEngine;
class IRenderTexture;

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

// One split's shadow map. It renders no casters yet: its blurred texture is
// a cleared target of the map's size.
class CShadowMap {
public:
    bool Create(int size, IGraphEngine* engine);
    void Release() { blurred_.Release(); }
    bool Refresh() { return blurred_.IsCreated(); }
    bool Fit(int fittingKind, const CSphereVolumeList& casters, float nearDepth, float farDepth);
    void SetMargin(float margin) { margin_ = margin; }
    float GetMargin() const { return margin_; }
    void SetShared(const ShadowSharedRecord& shared) { shared_ = shared; }
    const ShadowSharedRecord& GetShared() const { return shared_; }
    bool BeginPass() { return blurred_.Begin(); }
    bool EndPass() { return blurred_.End(); }
    bool DrawDebugSprite() { return true; }

    IRenderTexture* GetBlurredTexture() const { return blurred_.GetTexture(); }
    const math::Matrix4& LightView() const { return lightView_; }
    const math::Matrix4& LightViewProjection() const { return lightViewProjection_; }
    const math::Matrix4& LightTexture() const { return lightTexture_; }
    float NearDepth() const { return nearDepth_; }
    float FarDepth() const { return farDepth_; }

private:
    CRenderTarget blurred_;
    ShadowSharedRecord shared_;
    math::Matrix4 lightView_{};
    math::Matrix4 lightViewProjection_{};
    math::Matrix4 lightTexture_{};
    float nearDepth_ = 0;
    float farDepth_ = 0;
    float margin_ = 0;
};

// The shadow maps of the scene's splits, all of size 4096 >> size level.
class CSplitShadowMap {
public:
    static constexpr int kSplits = 3;

    // Drops every map and makes kSplits new ones; false (and none left)
    // when a map cannot be made.
    bool Recreate(int sizeLevel, IGraphEngine* engine, CShaderManager* shaders);
    void Release();
    // Every map refreshes its buffers.
    bool Refresh();
    bool IsEmpty() const { return maps_.empty(); }
    int GetCount() const { return static_cast<int>(maps_.size()); }
    CShadowMap* Get(int index) const;
    int GetSizeLevel() const { return sizeLevel_; }
    int GetRecreateCount() const { return recreated_; }
    bool DrawDebugSprites();

    ShadowSharedRecord shared;

private:
    std::vector<std::unique_ptr<CShadowMap>> maps_;
    int sizeLevel_ = -1;
    int recreated_ = 0;
};

} // namespace sealengine
