#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "base/component/ref_ptr.h"
#include "engine3d/foundation/ref_slot.h"
#include "engine3d/render3d/instance_kind_view.h"

namespace sealengine {

class CParticleEffect;
class CParticleEffectView;

// A scene object of kind 8: its particle effect as a particle-effect view.
// A build holds the effect and the object until the view's resources are
// prepared.
class CParticleInstanceView final : public CInstanceKindView {
public:
    explicit CParticleInstanceView(const InstanceViewContext& context);
    ~CParticleInstanceView() override;

    bool Build(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine) override;
    bool Update(CInstance& object, const InstanceViewFrame& frame) override;
    void AddToDrawList(CDrawInstanceList& list) override;
    bool Matches(const CInstance& object, bool debugNormals) const override;
    bool IsBuilding() const override { return IsSet(building_); }
    void Clear() override;
    void PrepareDraw() override;
    bool BuildParticleCamera(CInstance* object, ParticleCameraRecord& camera) override;

    CParticleEffectView* GetParticleView() const { return view_.Get(); }

private:
    bool CreateJob();
    // The drawable once built, else null: a job that has ended leaves it
    // finishing until the next sync prepares its resources.
    CParticleEffectView* Built() const;
    void ReleaseView();
    void ReleaseHeldSource();
    // A failed build: its source is remembered and not tried again.
    void RememberFailure();

    CRefSlot<CParticleEffectView> view_;
    std::atomic<std::uint8_t> building_{0};
    std::atomic<bool> failed_{false};
    RefPtr<CParticleEffect> heldEffect_;
    RefPtr<CInstance> heldObject_;
    std::string sourceName_;
    std::int32_t sourceLoadCount_ = 0;
    bool failedKnown_ = false;
    std::string failedName_;
    std::int32_t failedLoadCount_ = 0;
};

} // namespace sealengine
