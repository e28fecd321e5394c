#pragma once
#include <cstdint>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/math/color_math.h"
#include "base/math/vector_math.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/render3d/particle_billboard.h"

class IGraphEngine;

namespace math {
class CMRand;
}

namespace sealengine {

class CDrawInstance;
class CGameTextureManager;
class CInstance;
class CPolyData;
class CPolyObject;
class CResourceManager;
class CSurfaceTextureManager;
struct ParticleCameraRecord;

// The emitter values of one frame that every copy of the emitter shares.
struct EmitterFrameValues {
    CEmitterPos position;
    float size = 1, sizeX = 1, sizeY = 1;
    math::Quaternion rotation{0, 0, 0, 1};
    float alpha = 1;
    math::Color multiply{1, 1, 1, 1};
    math::Color add{0, 0, 0, 0};
    float cameraDistance = 0; // squared
};

// What the effect view hands every particle in a frame.
struct ParticleFrame {
    CInstance* object = nullptr;
    float frame = 0;
    math::Vector3 cameraPosition{0, 0, 0};
    math::Vector3 up{0, 1, 0};
    math::Vector3 right{1, 0, 0};
    math::Vector3 normal{0, 0, 1}; // towards the camera
    math::Matrix4 view{};
    math::Matrix4 projection{};
    // The object's rotation and world matrices, made once a frame.
    math::Matrix4 turn{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    math::Matrix4 world{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    std::int32_t elapsed = 0;
    CParticleBillboardDrawer* drawer = nullptr;
    std::vector<CDrawInstance*>* drawList = nullptr;
};

// What a particle fixes at set-up: its life, where and which way it starts,
// and the values drawn from the emitter's generator.
struct ParticleStart {
    float birth = 0, death = 0;
    float startSize = 0, endSize = 0, startSizeX = 0, endSizeX = 0, startSizeY = 0, endSizeY = 0;
    float offsetX = 0, offsetY = 0, offsetZ = 0;
    math::Vector3 spawn{0, 0, 0};
    math::Vector3 birthOffset{0, 0, 0}; // spawn point minus the emitter's position at birth
    math::Vector3 emitterDirection{0, 0, 0};
    math::Vector3 direction{0, 0, 0};
    float speed = 0, acceleration = 0, moveDistance = 0, moveCurve = 0;
    float startRotationX = 0, endRotationX = 0, startRotationY = 0, endRotationY = 0;
    float startRotationZ = 0, endRotationZ = 0;
    float fadeIn = 0, fadeOut = 0;
};

// One copy of one emitter: its random start values drawn once at set-up,
// then a pure function of the frame. Billboards join the frame's drawer,
// polygon particles the effect view's draw list, cameras drive the scene
// camera.
class CParticleObjectView {
public:
    CParticleObjectView();
    virtual ~CParticleObjectView();
    CParticleObjectView(const CParticleObjectView&) = delete;
    CParticleObjectView& operator=(const CParticleObjectView&) = delete;

    void SetGameTextureManager(CGameTextureManager* textures) { gameTextures_ = textures; }
    void SetResourceManager(CResourceManager* resources) { resources_ = resources; }

    // Copy j of n of emitter i, drawing from the emitter's generator; the
    // polygon model is read here (the worker thread when building by jobs).
    bool Setup(const CParticleEffect& effect, int emitter, int copy, int copies, math::CMRand& random,
               CSurfaceTextureManager* surfaces);
    void Clear();
    // The device side: a polygon particle's buffers, a billboard's textures.
    bool PrepareResources(IGraphEngine* engine);
    // Writes the world position for the frame (world: the object's world
    // matrix); false for a link type outside 0 to 3.
    bool UpdatePosition(CInstance* object, float frame, const CEmitterPos& emitterPosition,
                        const math::Quaternion& emitterRotation, const math::Matrix4& world);
    bool Update(bool enabled, bool softFogEdge, const EmitterFrameValues& values, const ParticleFrame& frame);
    // Only a camera particle writes the record.
    bool UpdateCamera(CInstance* object, const CEmitterPos& emitterPosition, const math::Quaternion& emitterRotation,
                      ParticleCameraRecord& camera);

    int GetEmitterIndex() const { return emitterIndex_; }
    const CEmitter& GetEmitter() const { return emitter_; }
    bool IsActive() const { return active_; }
    const math::Vector3& GetPosition() const { return position_; }
    const CParticleBillboard& GetBillboard() const { return billboard_; }
    CPolyObject* GetPolyObject() const { return polyObject_.Get(); }
    const ParticleStart& GetStart() const { return start_; }

    // The particle's time at the frame: the target object's frame when the
    // emitter follows one and the object plays.
    float TimeAt(CInstance* object, float frame) const;
    // The displacement from the spawn point at time x with life ratio L.
    math::Vector3 GetMotionOffset(float x, float life) const;
    float GetFadeAlpha(float age) const;

private:
    void InitParticle(int copy, int copies, math::CMRand& random);
    bool LoadPolygon(const CParticleEffect& effect, CSurfaceTextureManager* surfaces);
    bool PlacePolygon(const ParticleFrame& frame, const math::Matrix4& objectTurn, const math::Vector3& up,
                      const math::Vector3& right, const math::Vector3& target, float rx, float ry, float rz,
                      float sizeX, float sizeY, float size, float alpha, const EmitterFrameValues& values);
    float LifeRatio(float age) const;

    int emitterIndex_ = 0;
    CEmitter emitter_;
    bool active_ = false;
    ParticleStart start_;
    int targetEmitter_ = -1;
    math::Vector3 position_{0, 0, 0};
    CParticleBillboard billboard_;
    CGameTextureManager* gameTextures_ = nullptr;
    RefPtr<CPolyData> polyData_;
    RefPtr<CPolyObject> polyObject_;
    CResourceManager* resources_ = nullptr;
};

} // namespace sealengine
