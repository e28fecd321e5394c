#pragma once
#include <cstdint>
#include <string>

#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/drawable.h"

class IGraphEngine;

namespace sealengine {

class CGameTextureManager;
class CInstance;
class CParticleEffect;
class CResourceManager;
class CSoundManager;
class CSurfaceTextureManager;

// What the camera build of a scene view owns and an effect's camera emitters
// may drive: a rotation quaternion (x, y, z, w) and a position.
struct ParticleCameraRecord {
    float rotation[4] = {0, 0, 0, 1};
    float position[3] = {0, 0, 0};
};

// The drawable that plays one particle effect in a scene view. This one keeps
// what the instance views rely on (the source it was made from, its managers,
// its reference count, the sound it would play) and runs and draws no
// particles yet: the particle system fills these operations in.
class CParticleEffectView : public CDrawInstance, public CSharedRefCounted<IInterface> {
public:
    explicit CParticleEffectView(CSoundManager* sounds); // one reference
    ~CParticleEffectView() override;
    CParticleEffectView(const CParticleEffectView&) = delete;
    CParticleEffectView& operator=(const CParticleEffectView&) = delete;

    void AddReference() { AddRef(); }
    // Deletes the view when the count reaches 0; the new count.
    int ReleaseReference() { return Release(); }

    void SetGameTextureManager(CGameTextureManager* textures) { gameTextures_ = textures; }
    void SetResourceManager(CResourceManager* resources) { resources_ = resources; }

    // Takes the effect's name and load count. An effect that carries a sound
    // loads it into a channel of its own: false without a sound manager, its
    // effect channels, or when the load fails. May run on the worker thread.
    bool Initialize(const CParticleEffect* effect, CSurfaceTextureManager* surfaces);
    // Whether the view was initialised from an effect of this name and load count.
    bool MatchesSource(const std::string& name, std::int32_t loadCount) const;
    // Device resources of the effect; main thread.
    bool PrepareResources(IGraphEngine* engine);
    bool IsPrepared() const { return prepared_; }
    // The camera part of the frame: effect cameras write the record. Nothing
    // runs before the resources are prepared.
    bool Build(CInstance* object, ParticleCameraRecord& camera);
    // Advances the effect to the object's frame for this camera; false when
    // a prepared view's object has no effect.
    bool Update(CInstance* object, std::int32_t mode, float frame, const math::Vector3& cameraPosition,
                const math::Vector3& up, const math::Vector3& right, const math::Matrix4& view,
                const math::Matrix4& projection, std::int32_t elapsed, IGraphEngine* engine);
    // The draw preparation of the effect's polygon particles.
    void Draw();
    // Back to the state after construction, managers kept.
    void Clear();

    const std::string& GetName() const { return name_; }
    std::int32_t GetLoadCount() const { return loadCount_; }
    const std::string& GetSoundName() const { return soundName_; }
    // The effect channel the sound is loaded into; -1 without one.
    std::int32_t GetSoundNumber() const { return soundNumber_; }

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTransparent() override { return true; }
    float GetDepth() override { return 0.0f; }
    std::uintptr_t GetSortKey(bool) override { return 0; }

private:
    // Loads the effect's sound, when it has one, into a new channel.
    bool SetupSound(const CParticleEffect& effect);
    // Lets go of the effect's sound and its channel.
    void ReleaseSound();

    CSoundManager* sounds_;
    CGameTextureManager* gameTextures_ = nullptr;
    CResourceManager* resources_ = nullptr;
    bool prepared_ = false;
    std::string name_;
    std::int32_t loadCount_ = -1;
    std::string soundName_;
    std::int32_t soundNumber_ = -1;
};

} // namespace sealengine
