#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/math/vector_math.h"
#include "base/thread/worker_thread.h"
#include "base/thread/worker_thread_manager.h"

class IGraphEngine;

namespace sealengine {

class CDrawInstanceList;
class IShadowCasterTarget;
class CGameTextureManager;
class CInstance;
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

// What the kinds of one instance view share: the managers, and whether builds
// run as worker jobs.
struct InstanceViewContext {
    InstanceViewManagers managers;
    bool threadBuilding = true;
};

// One frame's inputs to an instance view, the caller's. axisX and axisY: the
// camera's (1, 0, 0) and (0, 1, 0) in world space.
struct InstanceViewFrame {
    const math::Vector3& cameraPosition;
    const math::Vector3& axisX;
    const math::Vector3& axisY;
    const math::Matrix4& view;
    const math::Matrix4& projection;
    const std::vector<int>& debugSettings;
    std::int32_t elapsed;
    IGraphEngine* engine;
    int shadowMode;
};

// The drawable of one kind of scene object in an instance view: built from
// the object's data (the memory side as a job, on the worker thread while
// thread building is on, then the device objects at the next sync on the main
// thread), updated from the object every frame and released.
//
// A kind with a job has a building byte and a drawable pointer, both atomic:
// the job stores its drawable before it clears the byte (release) and the
// main thread reads the byte before the pointer (acquire). A failed job also
// clears its byte; the next sync then lets go of the data the build held and
// does not try the same source again.
class CInstanceKindView {
public:
    explicit CInstanceKindView(const InstanceViewContext& context) : context_(context) {}
    // A kind's own destructor clears it, so no job outlives it.
    virtual ~CInstanceKindView() = default;
    CInstanceKindView(const CInstanceKindView&) = delete;
    CInstanceKindView& operator=(const CInstanceKindView&) = delete;

    // Creates, finishes or replaces the drawable the object's data gives.
    virtual bool Build(CInstance&, const std::vector<int>& /*debugSettings*/, IGraphEngine*) { return true; }
    // Copies the object's state into the drawable.
    virtual bool Update(CInstance& object, const InstanceViewFrame& frame) = 0;
    // Only a built drawable goes in.
    virtual void AddToDrawList(CDrawInstanceList& list) = 0;
    // Whether the drawable is the one the object's current data gives.
    virtual bool Matches(const CInstance&, bool /*debugNormals*/) const { return true; }
    virtual bool IsBuilding() const { return false; }
    // Waits for a pending job, then releases the drawable and what the build
    // held. What failed to build is still remembered.
    virtual void Clear() = 0;

    // The kind's share of the scene view's frame steps.
    virtual void PrepareDraw() {}
    virtual bool DrawShadow(CRenderer*, int /*shadowMode*/) { return true; }
    virtual void CollectSphereVolume(CSphereVolumeList&) {}
    virtual bool BuildParticleCamera(CInstance*, ParticleCameraRecord&) { return true; }

    // Whether the object's line flags ask for edges.
    static bool EdgeFlag(const CInstance& object);

protected:
    const InstanceViewManagers& Managers() const { return context_.managers; }
    // Whether a build posts its job rather than running it at once.
    bool PostsJobs() const { return context_.threadBuilding && context_.managers.worker; }

    static bool IsSet(const std::atomic<std::uint8_t>& building)
    {
        return building.load(std::memory_order_acquire) != 0;
    }
    // The job's store of its drawable is ordered before the byte's clearing.
    static void EndBuild(std::atomic<std::uint8_t>& building) { building.store(0, std::memory_order_release); }
    // The failure half of a job: the drawable stays null, the byte clears
    // and the main thread lets go of what the build held.
    static bool FailJob(std::atomic<bool>& failed, std::atomic<std::uint8_t>& building);

    // Posts the job, or runs it at once without thread building.
    template <class Kind>
    bool RunOrPost(Kind* kind, bool (Kind::*job)())
    {
        if (PostsJobs()) {
            context_.managers.worker->Post(new thread::CWorkerThread<Kind, bool>(kind, job));
            return true;
        }
        return (kind->*job)();
    }
    void WaitWhileBuilding(std::atomic<std::uint8_t>& building);
    void ReleaseUnusedTextures();
    // The shadow map whose caster pass is running: without one the casters
    // draw nothing.
    static IShadowCasterTarget* ShadowCaster(CRenderer* renderer);

private:
    const InstanceViewContext& context_;
};

} // namespace sealengine
