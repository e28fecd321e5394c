#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "base/math/vector_math.h"
#include "engine3d/render3d/billboard_instance_view.h"
#include "engine3d/render3d/instance_kind_view.h"
#include "engine3d/render3d/line_instance_view.h"
#include "engine3d/render3d/motion_instance_view.h"
#include "engine3d/render3d/particle_instance_view.h"
#include "engine3d/render3d/poly_instance_view.h"

class IGraphEngine;

namespace sealengine {

class CInstanceList;

// The drawable of one scene object in one scene view, made from the object's
// current data by the view of its kind: a poly object (kind 1), a motion
// object and its shadow sphere (2), a billboard (3), a particle-effect view
// (8) or a debug line list (9). Only the current kind's view holds a drawable:
// a change of kind clears them all.
class CInstanceView {
public:
    CInstanceView(const InstanceViewManagers& managers, bool threadBuilding);
    // Clears first, so no job outlives the view.
    virtual ~CInstanceView();
    CInstanceView(const CInstanceView&) = delete;
    CInstanceView& operator=(const CInstanceView&) = delete;

    // Creates, finishes or replaces the drawable the object's kind needs.
    bool Sync(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine);
    // Copies the object's state into the drawable; nothing while hidden.
    // axisX and axisY: the camera's (1, 0, 0) and (0, 1, 0) in world space.
    bool UpdateFrame(CInstance& object, const math::Vector3& cameraPosition, const math::Vector3& axisX,
                     const math::Vector3& axisY, const math::Matrix4& view, const math::Matrix4& projection,
                     const std::vector<int>& debugSettings, std::int32_t elapsed, IGraphEngine* engine, int shadowMode);
    // Only built drawables of a shown object go in.
    void AddToDrawList(CDrawInstanceList& list);
    // Whether the drawable is the one the object's current data gives.
    bool MatchesInstance(const CInstance& object, bool debugNormals) const;
    // Waits for a pending job, then releases every drawable and held datum.
    void Clear();

    // The list's share of a frame: the per-view steps of its loops.
    void PrepareDraw();
    bool DrawShadow(CRenderer* renderer, int shadowMode);
    void CollectSphereVolume(CSphereVolumeList& spheres);
    bool BuildParticleCamera(CInstance* object, ParticleCameraRecord& camera);

    void SetThreadBuilding(bool on) { context_.threadBuilding = on; }
    bool GetThreadBuilding() const { return context_.threadBuilding; }
    // Any kind's build under way.
    bool IsBuilding() const;

    std::int32_t GetKind() const { return kind_; }
    bool IsVisible() const { return visible_ != 0; }
    bool GetDebugNormals() const { return motion_.GetDebugNormals(); }
    CPolyObject* GetPolyObject() const { return poly_.GetPolyObject(); }
    CMotionObject* GetMotionObject() const { return motion_.GetMotionObject(); }
    CMotionObjectShadowSphere* GetShadowSphere() const { return motion_.GetShadowSphere(); }
    CBillboard* GetBillboard() const { return billboard_.GetBillboard(); }
    CParticleEffectView* GetParticleView() const { return particles_.GetParticleView(); }
    CLineListView* GetLineView() const { return lines_.GetLineView(); }

private:
    // The view of a kind, null for a kind that draws nothing.
    CInstanceKindView* KindView(std::int32_t kind) const;

    InstanceViewContext context_;
    CPolyInstanceView poly_{context_};
    CMotionInstanceView motion_{context_};
    CBillboardInstanceView billboard_{context_};
    CParticleInstanceView particles_{context_};
    CLineInstanceView lines_{context_};
    // The frame steps visit the kinds in this order, a clear in the reverse one.
    const std::array<CInstanceKindView*, 5> kinds_{&poly_, &motion_, &billboard_, &particles_, &lines_};
    std::int32_t kind_ = 0;
    std::uint8_t visible_ = 0;
};

// One instance view per slot of a scene's instance list, null for an empty
// slot. Owns its views.
class CInstanceViewList {
public:
    CInstanceViewList() = default;
    virtual ~CInstanceViewList();
    CInstanceViewList(const CInstanceViewList&) = delete;
    CInstanceViewList& operator=(const CInstanceViewList&) = delete;

    // Set by the scene view; handed to views made from now on.
    void SetWorker(thread::CWorkerThreadManager* worker) { managers_.worker = worker; }
    void SetResourceManager(CResourceManager* resources) { managers_.resources = resources; }
    void SetGameTextureManager(CGameTextureManager* textures) { managers_.gameTextures = textures; }
    void SetSoundManager(CSoundManager* sounds) { managers_.sounds = sounds; }
    // Sets the byte of the list and of every view.
    void SetThreadBuilding(bool on);
    bool GetThreadBuilding() const { return threadBuilding_; }

    // One view per object slot, each synced; false at the first failure.
    bool Sync(const CInstanceList& objects, const std::vector<int>& debugSettings, CSurfaceTextureManager* surfaces,
              IGraphEngine* engine);
    bool UpdateFrame(const CInstanceList& objects, const math::Vector3& cameraPosition, const math::Vector3& axisX,
                     const math::Vector3& axisY, const math::Matrix4& view, const math::Matrix4& projection,
                     const std::vector<int>& debugSettings, std::int32_t elapsed, IGraphEngine* engine, int shadowMode);
    // Empties the list, then adds every view's built drawables.
    void BuildDrawList(CDrawInstanceList& list);
    void PrepareDraw();
    bool DrawShadows(CRenderer* renderer, int shadowMode);
    // The shadow-caster spheres of the shown motion objects that cast shadows.
    void CollectSphereVolumes(CSphereVolumeList& spheres);
    bool BuildParticleCameras(const CInstanceList& objects, ParticleCameraRecord& camera);
    bool IsBuilding() const;
    bool MatchesInstances(const CInstanceList& objects, bool debugNormals) const;
    // Grows with empty slots, or deletes the views past n.
    void Resize(std::int32_t n);

    std::int32_t GetCount() const { return std::int32_t(views_.size()); }
    // The view of a slot, or null.
    CInstanceView* Get(std::int32_t slot) const;

private:
    std::vector<CInstanceView*> views_;
    InstanceViewManagers managers_;
    bool threadBuilding_ = true;
};

} // namespace sealengine
