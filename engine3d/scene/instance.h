#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/math/vector_math.h"
#include "base/thread/critical_section.h"
#include "engine3d/foundation/ref_slot.h"
#include "engine3d/model/detect_polygon.h"
#include "engine3d/model/motion.h"
#include "engine3d/model/motion_state.h"
#include "engine3d/model/skeleton.h"

namespace thread {
class CWorkerThreadManager;
}

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

namespace sealengine {

class C2DDetection;
class CInstance;
class CInstanceList;
class CLightParamList;
class CParticleEffect;
class CPolyData;
class CResourceManager;

// Bone i's local rotation as x, y, z angles in degrees; false for an index
// outside the bones.
bool GetBoneRotationAngles(const CBoneList& bones, std::int32_t index, float& x, float& y, float& z);

// One object of a scene: its kind, resource name, transform, colours, flags
// and the resources the name gives, loaded on the worker thread or at once.
// Reference counted; the list holds the first reference.
//
// Each resource slot is a reference slot and a loading byte, both atomic: a
// job stores its resource before it clears the byte (release), and the main
// thread reads the byte before the slot (acquire). The main thread waits for
// the worker to go idle before it ends a pending slot.
class CInstance : public CSharedRefCounted<IInterface> {
public:
    struct Position {
        float x = 0, y = 0, z = 0;
    };
    struct Color {
        float r, g, b, a;
    };

    static constexpr int kLinkCount = 16;

    CInstance(thread::CWorkerThreadManager* worker, C2DDetection* detection);
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    void AddReference() { AddRef(); }
    // Deletes the object when the count reaches 0.
    void ReleaseReference() { Release(); }

    // Stores the name and loads the kind's resource; true at once for the
    // name already stored.
    bool Load(const std::string& name);
    // Waits for pending loads and empties every slot, the trackers, the bone
    // matrices and the name; the object shows again.
    void Clear();

    bool LoadPolyData();
    bool LoadBillboard();
    bool LoadLightParams();
    bool LoadParticleEffect();
    bool LoadMotion(const std::string& motionName);
    bool LoadNextMotion(const std::string& motionName);

    void ReleasePolyData();
    void ReleaseMotion();
    void ReleaseNextMotion();
    void ClearNextMotion();
    void SwapMotions();

    void SetPosition(float x, float y, float z);
    Position GetPosition() const;
    math::Matrix4 GetWorldMatrix() const;
    math::Matrix4 GetRotationMatrix() const;
    math::Vector3 TransformByBone(int bone, const math::Vector3& point) const;
    bool GetBoneBaseMatrices(std::vector<math::Matrix4>& out) const;
    CInstance* GetLinkedInstance(int link) const;

    bool CreateLightParams();
    // The light parameters once a pending load of them has ended (it may
    // still be on the worker right after Load); null without any.
    CLightParamList* LightParamsAfterLoad();
    bool SaveLightParams(const std::string& path);
    bool ResourceExists(const std::string& name) const;
    // Whether the motion exists in the folder of the object's name; false
    // while the object has no name.
    bool MotionExists(const std::string& motionName) const;
    void UpdateParticleFrameRange();
    // Applies the frame range of an effect the worker loaded; main thread.
    void ApplyDueParticleFrameRange();
    bool GetPolyDataEntryName(int index, std::string& name) const;
    std::string GetStatisticsText() const;
    std::string GetMaterialStatisticsText() const;

    // Debug lines, shown by objects of kind 9. Defined beside the line list
    // view that draws them (render3d/line_list_view.cpp).
    void AddDebugLine(const math::Vector3& a, std::uint32_t colourA, const math::Vector3& b, std::uint32_t colourB);
    // Replaces the lines by wireframes of the source's bone collision shapes,
    // shapes a and b in their highlight colours; true.
    bool AddCollisionShapeLines(const CInstance& source, int a, int b);
    // Three circles of 20 segments around the centre, in the XZ, YZ and XY planes.
    void AddSphereLines(const math::Vector3& centre, float radius, std::uint32_t colour);

    // The per-frame pose: bone matrices from the current motion or the blend.
    void UpdateMotion(std::int32_t step);

    // The object's record of the scene state image: names and settings, no
    // model data. Saving fails only for light parameters of another size.
    bool SaveState(fileimage::CFileImageMaker& image) const;
    // Reads a record, then reloads by name at once on this thread: the same
    // name keeps its resource, the motions are loaded again. False on a short
    // record or a failed reload.
    bool LoadState(fileimage::CFileImageAnalyser& image);

    // Whether any of the five loading bytes is set.
    bool IsLoading() const;
    bool IsPolyDataLoading() const { return polyDataLoading_.load(std::memory_order_acquire) != 0; }
    bool IsMotionLoading() const { return motionLoading_.load(std::memory_order_acquire) != 0; }
    bool IsNextMotionLoading() const { return nextMotionLoading_.load(std::memory_order_acquire) != 0; }
    bool IsLightParamsLoading() const { return lightParamsLoading_.load(std::memory_order_acquire) != 0; }
    bool IsParticleEffectLoading() const { return particleLoading_.load(std::memory_order_acquire) != 0; }

    CPolyData* GetPolyData() const { return polyData_.Get(); }
    CMotion* GetMotion() const { return motion_.Get(); }
    CMotion* GetNextMotion() const { return nextMotion_.Get(); }
    CLightParamList* GetLightParams() const { return lightParams_.Get(); }
    CParticleEffect* GetParticleEffect() const { return particleEffect_.Get(); }
    const std::string& GetMotionName() const { return motionName_; }
    const std::string& GetNextMotionName() const { return nextMotionName_; }

    void SetOwner(CInstanceList* owner) { owner_ = owner; }
    void SetResourceManager(CResourceManager* resources) { resources_ = resources; }
    C2DDetection* GetDetection() const { return detection_; }

    std::int32_t kind = 0;
    std::string name;
    math::Vector3 userVector{1, 0, 0};
    float angleY = 0, angleX = 0, angleZ = 0;
    math::Vector3 scale{1, 1, 1};
    std::vector<math::Vector3> corners = std::vector<math::Vector3>(4, math::Vector3{0, 0, 0});
    std::vector<std::array<float, 2>> uvs{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Color mulColor{1, 1, 1, 1};
    Color userColor{0, 0, 0, 1};
    Color addColor{0, 0, 0, 1};
    float userValue = 0;
    float alpha = 1.0f;
    float meshValue = 0;
    bool visible = true;
    std::array<bool, 3> drawFlags{false, false, true};
    std::vector<std::int32_t> lineFlags{1, 1, 0};
    bool useSpeed = true;
    // Created from the polygon data by its load; empty without polygon data.
    // Touched by the worker only while the polygon data's load is pending.
    CSkeleton skeleton;
    float reserved = 0;
    CMotionState motionState;
    CMotionState nextMotionState;
    bool blendOn = false;
    bool userFlag1 = false;
    float blendWeight = 0;
    std::vector<math::Matrix4> boneMatrices;
    std::vector<std::int32_t> links = std::vector<std::int32_t>(kLinkCount, -1);
    float frameRate = 30.0f;
    std::int32_t billboardFrames = 0;
    std::vector<CLine> debugLines;
    float buildParam = 0.1f;
    float motionParam = 0.5f;
    bool threadLoading = true;
    bool userFlag2 = false;

private:
    using Job = bool (CInstance::*)();

    ~CInstance() override;

    // The start half every worker loader shares: ends a pending load, empties
    // the slot, then posts the job or runs it at once.
    template <class T>
    bool StartLoad(CRefSlot<T>& slot, std::atomic<std::uint8_t>& loading, const std::string& key, Job body);
    // The finish half of a job that loads one resource: stores it for the
    // main thread, or reports the failure (format with the name) and stores
    // nothing. The caller ends the load.
    template <class T>
    bool Deliver(CRefSlot<T>& slot, T* loaded, const char* failure);
    void WaitWhileLoading(std::atomic<std::uint8_t>& loading);
    bool RunOrPost(Job body);
    // Drops the current motion from the worker: a motion load queued behind
    // is left to complete.
    void ReleaseMotionFromWorker();

    bool LoadPolyDataJob();
    bool LoadLightParamsJob();
    bool LoadParticleEffectJob();
    bool LoadMotionJob();
    bool LoadNextMotionJob();
    bool LoadAnyMotionJob(CRefSlot<CMotion>& slot, std::atomic<std::uint8_t>& loading, const std::string& motionName,
                          const char* failure);

    mutable thread::CCriticalSection positionLock_;
    Position position_;
    CRefSlot<CPolyData> polyData_;
    std::atomic<std::uint8_t> polyDataLoading_{0};
    CRefSlot<CMotion> motion_;
    std::atomic<std::uint8_t> motionLoading_{0};
    CRefSlot<CMotion> nextMotion_;
    std::atomic<std::uint8_t> nextMotionLoading_{0};
    CRefSlot<CLightParamList> lightParams_;
    std::atomic<std::uint8_t> lightParamsLoading_{0};
    CRefSlot<CParticleEffect> particleEffect_;
    std::atomic<std::uint8_t> particleLoading_{0};
    std::atomic<bool> particleRangeDue_{false};
    std::string motionName_;
    // The sampled pose, kept to spare an allocation per frame.
    std::vector<CSQT> pose_;
    std::string nextMotionName_;
    C2DDetection* detection_;
    CInstanceList* owner_ = nullptr;
    thread::CWorkerThreadManager* worker_;
    CResourceManager* resources_ = nullptr;
};

} // namespace sealengine
