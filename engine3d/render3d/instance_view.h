#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/vector_math.h"

class IGraphEngine;

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CBillboard;
class CDrawInstanceList;
class CGameTextureManager;
class CInstance;
class CInstanceList;
class CLineListView;
class CMotionObject;
class CMotionObjectShadowSphere;
class CParticleEffect;
class CParticleEffectView;
class CPolyData;
class CPolyObject;
class CRenderer;
class CResourceManager;
class CSoundManager;
class CSphereVolumeList;
class CSurfaceTextureManager;
struct ParticleCameraRecord;

// The managers an instance view hands to the drawables it creates.
struct InstanceViewManagers {
    thread::CWorkerThreadManager* worker = nullptr;
    CResourceManager* resources = nullptr;
    CGameTextureManager* gameTextures = nullptr;
    CSurfaceTextureManager* surfaceTextures = nullptr;
    CSoundManager* sounds = nullptr;
};

// The drawable of one scene object in one scene view, made from the object's
// current data: a poly object (kind 1), a motion object and its shadow sphere
// (2), a billboard (3), a particle-effect view (8) or a debug line list (9).
//
// A build runs in two phases: the memory side (a job, on the worker thread
// while thread building is on) and then, at the next sync on the main
// thread, the device objects. Each kind has a building byte and a drawable
// pointer, both atomic: a job stores its drawable before it clears the byte
// (release) and the main thread reads the byte before the pointer (acquire).
// A failed job also clears its byte; the next sync then lets go of the data
// the build held and does not try the same source again.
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

    bool BuildPolyObject(CInstance& object, IGraphEngine* engine);
    bool CreatePolyObjectJob();
    bool UpdatePolyObject(CInstance& object, const math::Matrix4& view, std::int32_t elapsed);
    bool BuildMotionObject(CInstance& object, bool debugNormals, IGraphEngine* engine);
    bool CreateMotionObjectJob();
    bool UpdateMotionObject(CInstance& object, const math::Matrix4& view, std::int32_t elapsed, int shadowMode);
    bool UpdateShadowSphere(IGraphEngine* engine, bool on);
    bool BuildBillboard(CInstance& object, IGraphEngine* engine);
    bool CreateBillboardJob();
    bool UpdateBillboard(CInstance& object, const math::Matrix4& view, const math::Vector3& axisX,
                         const math::Vector3& axisY);
    bool BuildParticleEffectView(CInstance& object, IGraphEngine* engine);
    bool CreateParticleEffectViewJob();
    bool UpdateParticleEffectView(CInstance& object, const math::Vector3& cameraPosition, const math::Vector3& axisX,
                                  const math::Vector3& axisY, const math::Matrix4& view,
                                  const math::Matrix4& projection, std::int32_t elapsed, IGraphEngine* engine);
    bool UpdateLineList(CInstance& object, IGraphEngine* engine);

    // The list's share of a frame: the per-view steps of its loops.
    void PrepareDraw();
    bool DrawShadow(CRenderer* renderer, IGraphEngine* engine, int shadowMode);
    void CollectSphereVolume(CSphereVolumeList& spheres);
    bool BuildParticleCamera(CInstance* object, ParticleCameraRecord& camera);

    void SetThreadBuilding(bool on) { threadBuilding_ = on; }
    bool GetThreadBuilding() const { return threadBuilding_; }
    // Any of the four building bytes.
    bool IsBuilding() const;

    std::int32_t GetKind() const { return kind_; }
    bool IsVisible() const { return visible_ != 0; }
    bool GetDebugNormals() const { return debugNormals_ != 0; }
    CPolyObject* GetPolyObject() const { return polyObject_.load(std::memory_order_acquire); }
    CMotionObject* GetMotionObject() const { return motionObject_.load(std::memory_order_acquire); }
    CMotionObjectShadowSphere* GetShadowSphere() const { return shadowSphere_; }
    CBillboard* GetBillboard() const { return billboard_.load(std::memory_order_acquire); }
    CParticleEffectView* GetParticleView() const { return particleView_.load(std::memory_order_acquire); }
    CLineListView* GetLineView() const { return lineView_; }

private:
    using Job = bool (CInstanceView::*)();

    bool IsSet(const std::atomic<std::uint8_t>& building) const
    {
        return building.load(std::memory_order_acquire) != 0;
    }
    // Posts the job, or runs it at once without thread building.
    bool RunOrPost(Job body);
    void WaitWhileBuilding(std::atomic<std::uint8_t>& building);
    // The failure half of a job: the drawable stays null, the byte clears
    // and the main thread lets go of what the build held.
    bool FailJob(std::atomic<bool>& failed, std::atomic<std::uint8_t>& building);
    void ReleaseUnusedTextures();
    // The drawable once built, else null: a job that has ended leaves it
    // finishing until the next sync creates its device objects.
    CPolyObject* BuiltPolyObject() const;
    CMotionObject* BuiltMotionObject() const;
    CBillboard* BuiltBillboard() const;
    CParticleEffectView* BuiltParticleView() const;

    void ReleasePoly();
    void ReleaseHeldPolyData();
    void RememberFailedSource(const CPolyData*& source, std::string& name) const;
    void ReleaseMotion();
    void ReleaseBillboard();
    void ReleaseParticleView();
    void ReleaseHeldParticleSource();
    void DeleteShadowSphere();
    void DeleteLineView();

    std::int32_t kind_ = 0;
    std::uint8_t visible_ = 0;

    std::atomic<CPolyObject*> polyObject_{nullptr};
    std::atomic<std::uint8_t> polyBuilding_{0};
    std::atomic<bool> polyFailed_{false};
    CPolyData* heldPolyData_ = nullptr; // one reference; poly and motion builds
    // The source of a failed build, compared only: its address and name.
    const CPolyData* polyFailedSource_ = nullptr;
    std::string polyFailedName_;

    std::atomic<CMotionObject*> motionObject_{nullptr};
    std::atomic<std::uint8_t> motionBuilding_{0};
    std::atomic<bool> motionFailed_{false};
    std::uint8_t debugNormals_ = 0;
    const CPolyData* motionFailedSource_ = nullptr;
    std::string motionFailedName_;
    bool motionFailedNormals_ = false;
    CMotionObjectShadowSphere* shadowSphere_ = nullptr;

    std::atomic<CBillboard*> billboard_{nullptr};
    std::atomic<std::uint8_t> billboardBuilding_{0};
    std::atomic<bool> billboardFailed_{false};
    std::string billboardName_;
    std::int32_t billboardFrames_ = 0;
    bool billboardFailedKnown_ = false;
    std::string billboardFailedName_;
    std::int32_t billboardFailedFrames_ = 0;

    std::atomic<CParticleEffectView*> particleView_{nullptr};
    std::atomic<std::uint8_t> particleBuilding_{0};
    std::atomic<bool> particleFailed_{false};
    CParticleEffect* heldEffect_ = nullptr; // one reference
    CInstance* heldObject_ = nullptr;       // one reference
    std::string particleSourceName_;
    std::int32_t particleSourceLoadCount_ = 0;
    bool particleFailedKnown_ = false;
    std::string particleFailedName_;
    std::int32_t particleFailedLoadCount_ = 0;

    CLineListView* lineView_ = nullptr;

    InstanceViewManagers managers_;
    bool threadBuilding_;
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
    bool DrawShadows(CRenderer* renderer, IGraphEngine* engine, int shadowMode);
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
