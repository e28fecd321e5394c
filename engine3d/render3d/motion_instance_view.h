#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "base/component/ref_ptr.h"
#include "engine3d/foundation/ref_slot.h"
#include "engine3d/render3d/instance_kind_view.h"

namespace sealengine {

class CMotionObject;
class CMotionObjectShadowSphere;
class CPolyData;

// A scene object of kind 2: its skinned model as a motion object, with the
// debug sphere of its shadow caster while the debug setting asks for it.
class CMotionInstanceView final : public CInstanceKindView {
public:
    explicit CMotionInstanceView(const InstanceViewContext& context);
    ~CMotionInstanceView() override;

    // False without debug settings (the first one asks for debug normals).
    bool Build(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine) override;
    bool Update(CInstance& object, const InstanceViewFrame& frame) override;
    void AddToDrawList(CDrawInstanceList& list) override;
    bool Matches(const CInstance& object, bool debugNormals) const override;
    bool IsBuilding() const override { return IsSet(building_); }
    void Clear() override;
    void PrepareDraw() override;
    bool DrawShadow(CRenderer* renderer, int shadowMode) override;
    // The shadow-caster sphere of a built motion object that casts shadows.
    void CollectSphereVolume(CSphereVolumeList& spheres) override;

    CMotionObject* GetMotionObject() const { return object_.Get(); }
    CMotionObjectShadowSphere* GetShadowSphere() const { return shadowSphere_; }
    bool GetDebugNormals() const { return debugNormals_ != 0; }

private:
    bool BuildObject(CInstance& object, bool debugNormals, IGraphEngine* engine);
    bool CreateJob();
    bool UpdateObject(CInstance& object, const math::Matrix4& view, std::int32_t elapsed, int shadowMode);
    bool UpdateShadowSphere(IGraphEngine* engine, bool on);
    // The drawable once built, else null: a job that has ended leaves it
    // finishing until the next sync creates its device objects.
    CMotionObject* Built() const;
    void ReleaseObject();
    void ReleaseHeldData();
    void RememberFailedSource();
    void DeleteShadowSphere();

    CRefSlot<CMotionObject> object_;
    std::atomic<std::uint8_t> building_{0};
    std::atomic<bool> failed_{false};
    std::uint8_t debugNormals_ = 0;
    RefPtr<CPolyData> heldData_; // while a build holds it
    // The source of a failed build, compared only: its address, name and
    // debug-normal setting.
    const CPolyData* failedSource_ = nullptr;
    std::string failedName_;
    bool failedNormals_ = false;
    CMotionObjectShadowSphere* shadowSphere_ = nullptr;
};

} // namespace sealengine
