#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "engine3d/foundation/ref_slot.h"
#include "engine3d/render3d/instance_kind_view.h"

namespace sealengine {

class CBillboard;

// A scene object of kind 3: its flip-book pictures as a billboard.
class CBillboardInstanceView final : public CInstanceKindView {
public:
    explicit CBillboardInstanceView(const InstanceViewContext& context);
    ~CBillboardInstanceView() override;

    bool Build(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine) override;
    // False when the object has fewer than four corners or texture pairs.
    bool Update(CInstance& object, const InstanceViewFrame& frame) override;
    void AddToDrawList(CDrawInstanceList& list) override;
    bool Matches(const CInstance& object, bool debugNormals) const override;
    bool IsBuilding() const override { return IsSet(building_); }
    void Clear() override;

    CBillboard* GetBillboard() const { return billboard_.Get(); }

private:
    bool CreateJob();
    // The drawable once built, else null: a job that has ended leaves it
    // finishing until the next sync creates its device objects.
    CBillboard* Built() const;
    void ReleaseBillboard();
    // A failed build: its source is remembered and not tried again.
    void RememberFailure();

    CRefSlot<CBillboard> billboard_;
    std::atomic<std::uint8_t> building_{0};
    std::atomic<bool> failed_{false};
    // The source of the build in progress, empty once its device objects are made.
    std::string name_;
    std::int32_t frames_ = 0;
    bool failedKnown_ = false;
    std::string failedName_;
    std::int32_t failedFrames_ = 0;
};

} // namespace sealengine
