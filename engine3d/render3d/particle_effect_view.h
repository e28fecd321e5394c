#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/model/detect_polygon.h"
#include "engine3d/render3d/line_list_view.h"
#include "engine3d/render3d/particle_billboard.h"
#include "engine3d/render3d/particle_object_view.h"

class IGraphEngine;

namespace sealengine {

class CGameTextureManager;
class CEmitter;
class CInstance;
class CParticleEffect;
class CResourceManager;
class CSoundManager;
class CSurfaceTextureManager;

// What the camera build of a scene view owns and an effect's camera emitters
// may drive: a rotation quaternion (x, y, z, w) turning the scene into the
// camera's axes, as the scene camera's own rotation does, and a position.
// The scene view makes the frame's view matrix from it.
struct ParticleCameraRecord {
    float rotation[4] = {0, 0, 0, 1};
    float position[3] = {0, 0, 0};
};

// The drawable that plays one particle effect in a scene view: one particle
// object per copy of every emitter, the billboards' drawer with its shared
// vertex buffer, the frame's polygon particles, the effect's sound on a
// channel of its own and the optional path lines. A particle is a pure
// function of the frame, so frames may come in any order.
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
    // Draws every emitter's path as lines, as if each had its path switch
    // on; an editing aid, off for a new view.
    void ShowPaths(bool on) { showPaths_ = on; }

    // The particles, one per emitter copy in emitter order.
    int GetObjectCount() const { return int(objects_.size()); }
    const CParticleObjectView& GetObject(int i) const { return *objects_[std::size_t(i)]; }
    CParticleBillboardDrawer& GetDrawer() { return drawer_; }
    const std::vector<CDrawInstance*>& GetDrawList() const { return drawList_; }
    CLineListView* GetPathLines() const { return pathLines_.get(); }
    // The camera particle that drives the camera at the frame, or null.
    const CParticleObjectView* FindActiveCamera(float frame) const;
    // Starts the sound at the effect's time when it is silent and should play.
    void SyncSound(std::int32_t mode, float frame);

    const std::string& GetName() const { return name_; }
    std::int32_t GetLoadCount() const { return loadCount_; }
    const std::string& GetSoundName() const { return soundName_; }
    // The effect channel the sound is loaded into; -1 without one.
    std::int32_t GetSoundNumber() const { return soundNumber_; }

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTransparent() override { return true; }
    // After every other transparent drawable.
    float GetDepth() override { return -3.4028235e38f; }
    std::uintptr_t GetSortKey(bool) override { return 0; }

private:
    // Loads the effect's sound, when it has one, into a new channel.
    bool SetupSound(const CParticleEffect& effect);
    // Lets go of the effect's sound and its channel.
    void ReleaseSound();
    // Every emitter's values at the frame; the camera distance from the point.
    void EvaluateEmitters(const CParticleEffect& effect, float frame, const math::Vector3& camera);
    bool UpdatePathLines(CInstance* object, IGraphEngine* engine, float frame);
    bool ShowsPath(const CEmitter& emitter) const;
    void AddEmitterPathLines(const CParticleEffect& effect, const CEmitter& emitter, float frame,
                             std::vector<CLine>& lines) const;

    CSoundManager* sounds_;
    CGameTextureManager* gameTextures_ = nullptr;
    CResourceManager* resources_ = nullptr;
    bool prepared_ = false;
    std::string name_;
    std::int32_t loadCount_ = -1;
    std::string soundName_;
    std::int32_t soundNumber_ = -1;
    std::vector<std::unique_ptr<CParticleObjectView>> objects_;
    CParticleBillboardDrawer drawer_;
    std::vector<CDrawInstance*> drawList_;
    std::unique_ptr<CLineListView> pathLines_;
    std::vector<EmitterFrameValues> values_; // per emitter, reused every frame
    std::vector<CLine> lines_;               // reused every frame
    bool showPaths_ = false;
    bool hasCamera_ = false; // a camera particle among the objects
};

} // namespace sealengine
