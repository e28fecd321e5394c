#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "engine3d/render3d/instance_kind_view.h"

namespace sealengine {

class CPolyData;
class CPolyObject;

// A scene object of kind 1: its model as a poly object.
class CPolyInstanceView final : public CInstanceKindView {
public:
    using CInstanceKindView::CInstanceKindView;
    ~CPolyInstanceView() override { Clear(); }

    bool Build(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine) override;
    bool Update(CInstance& object, const InstanceViewFrame& frame) override;
    void AddToDrawList(CDrawInstanceList& list) override;
    bool Matches(const CInstance& object, bool debugNormals) const override;
    bool IsBuilding() const override { return IsSet(building_); }
    void Clear() override;
    void PrepareDraw() override;
    bool DrawShadow(CRenderer* renderer, IGraphEngine* engine, int shadowMode) override;

    CPolyObject* GetPolyObject() const { return object_.load(std::memory_order_acquire); }

private:
    bool CreateJob();
    // The drawable once built, else null: a job that has ended leaves it
    // finishing until the next sync creates its device objects.
    CPolyObject* Built() const;
    void ReleaseObject();
    void ReleaseHeldData();
    void RememberFailedSource();

    std::atomic<CPolyObject*> object_{nullptr};
    std::atomic<std::uint8_t> building_{0};
    std::atomic<bool> failed_{false};
    CPolyData* heldData_ = nullptr; // one reference, while a build holds it
    // The source of a failed build, compared only: its address and name.
    const CPolyData* failedSource_ = nullptr;
    std::string failedName_;
};

} // namespace sealengine
