#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "base/component/ref_ptr.h"
#include "engine3d/foundation/ref_slot.h"
#include "engine3d/render3d/instance_kind_view.h"

namespace sealengine {

class CPolyData;
class CPolyObject;

// A scene object of kind 1: its model as a poly object.
class CPolyInstanceView final : public CInstanceKindView {
public:
    explicit CPolyInstanceView(const InstanceViewContext& context);
    ~CPolyInstanceView() override;

    bool Build(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine) override;
    bool Update(CInstance& object, const InstanceViewFrame& frame) override;
    void AddToDrawList(CDrawInstanceList& list) override;
    bool Matches(const CInstance& object, bool debugNormals) const override;
    bool IsBuilding() const override { return IsSet(building_); }
    void Clear() override;
    void PrepareDraw() override;
    bool DrawShadow(CRenderer* renderer, int shadowMode) override;

    CPolyObject* GetPolyObject() const { return object_.Get(); }

private:
    bool CreateJob();
    // The drawable once built, else null: a job that has ended leaves it
    // finishing until the next sync creates its device objects.
    CPolyObject* Built() const;
    void ReleaseObject();
    void ReleaseHeldData();
    void RememberFailedSource();

    CRefSlot<CPolyObject> object_;
    std::atomic<std::uint8_t> building_{0};
    std::atomic<bool> failed_{false};
    RefPtr<CPolyData> heldData_; // while a build holds it
    // The source of a failed build, compared only: its address and name.
    const CPolyData* failedSource_ = nullptr;
    std::string failedName_;
};

} // namespace sealengine
