/*
 * Keeps the particle-effect view of a scene object in step with the object's effect. Build holds
 * the effect and the object, raises building_ and runs CreateJob, either posted or in place; after
 * a posted job, a later Build prepares the resources and lets the held references go. Until then
 * Built returns null, so the draw list, the draw preparation and the camera step pass the view
 * over. A source that failed is remembered by name and load count and is not tried again while the
 * object keeps it.
 */
#include "engine3d/render3d/particle_instance_view.h"

#include "engine3d/foundation/error_report.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/particle_effect_view.h"
#include "engine3d/scene/instance.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

CParticleInstanceView::CParticleInstanceView(const InstanceViewContext& context) : CInstanceKindView(context) {}

CParticleInstanceView::~CParticleInstanceView() { Clear(); }

// Built: made, and its resources prepared by a sync since.
CParticleEffectView* CParticleInstanceView::Built() const
{
    // Both tests are needed: heldEffect_ stays set after the job has ended, until Build has
    // prepared the resources.
    return IsSet(building_) || heldEffect_ ? nullptr : GetParticleView();
}

void CParticleInstanceView::ReleaseView()
{
    if (RefPtr<CParticleEffectView> old = view_.Take()) {
        // Let go here and not at the end of the scope, so that the textures this view used can
        // count as unused in the next call.
        old.Reset();
        ReleaseUnusedTextures();
    }
}

void CParticleInstanceView::ReleaseHeldSource()
{
    heldEffect_.Reset();
    heldObject_.Reset();
}

void CParticleInstanceView::RememberFailure()
{
    failedKnown_ = true;
    failedName_ = sourceName_;
    failedLoadCount_ = sourceLoadCount_;
}

void CParticleInstanceView::Clear()
{
    // The job reads heldEffect_ and stores into view_, so it must have ended before either is
    // released. The remembered failure is kept.
    WaitWhileBuilding(building_);
    ReleaseView();
    ReleaseHeldSource();
    failed_.store(false, std::memory_order_relaxed);
}

bool CParticleInstanceView::Build(CInstance& object, const std::vector<int>&, IGraphEngine* engine)
{
    if (IsSet(building_))
        return true;
    // A posted job has ended since the last call, or an earlier preparation failed. If preparing
    // fails here, the source stays held and the next call tries again.
    if (heldEffect_) {
        if (failed_.exchange(false, std::memory_order_relaxed))
            RememberFailure();
        else if (!GetParticleView()->PrepareResources(engine))
            return false;
        ReleaseHeldSource();
        ReleaseUnusedTextures();
    }
    CParticleEffect* effect = object.GetParticleEffect();
    if (!effect) {
        ReleaseView();
        failedKnown_ = false;
        return true;
    }
    if (CParticleEffectView* current = GetParticleView()) {
        if (current->MatchesSource(object.name, effect->GetLoadCount()))
            return true;
        ReleaseView();
    } else if (failedKnown_ && failedName_ == object.name && failedLoadCount_ == effect->GetLoadCount()) {
        // Returns true although nothing is shown: the failure was recorded before, and this source
        // is not loaded again.
        return true;
    }
    failedKnown_ = false;
    sourceName_ = object.name;
    sourceLoadCount_ = effect->GetLoadCount();
    heldEffect_ = RefPtr<CParticleEffect>::Share(effect);
    heldObject_ = RefPtr<CInstance>::Share(&object);
    failed_.store(false, std::memory_order_relaxed);
    // Raised after the held source is in place and before the job can start. The release order
    // publishes those writes to a thread that acquires the flag.
    building_.store(1, std::memory_order_release);
    if (PostsJobs())
        return RunOrPost(this, &CParticleInstanceView::CreateJob);
    if (!CreateJob()) {
        failed_.store(false, std::memory_order_relaxed);
        RememberFailure();
        ReleaseHeldSource();
        return false;
    }
    if (!GetParticleView()->PrepareResources(engine))
        return false;
    ReleaseHeldSource();
    return true;
}

bool CParticleInstanceView::CreateJob()
{
    if (GetParticleView() || !heldEffect_)
        return FailJob(failed_, building_);
    // Adopt takes over the one reference a new view starts with.
    auto made = RefPtr<CParticleEffectView>::Adopt(new CParticleEffectView(Managers().sounds));
    made->SetGameTextureManager(Managers().gameTextures);
    made->SetResourceManager(Managers().resources);
    if (!made->Initialize(heldEffect_.Get(), Managers().surfaceTextures)) {
        ReportSealEngineError(Sjis("パーティクルエフェクト【 %s 】\nの読み込みに失敗しました"),
                              heldEffect_->GetName().c_str());
        made.Reset(); // before the job ends
        return FailJob(failed_, building_);
    }
    // Stored before the build is ended, so that whoever finds the flag lowered also finds the
    // view.
    view_.Store(std::move(made));
    EndBuild(building_);
    return true;
}

bool CParticleInstanceView::Update(CInstance& object, const InstanceViewFrame& frame)
{
    CParticleEffectView* particles = GetParticleView();
    // Does not use Built: a view still waiting for its resources returns true from its own Update.
    if (!particles || IsSet(building_))
        return true;
    if (!particles->Update(&object, object.motionState.mode, object.motionState.frame, frame.cameraPosition,
                           frame.axisY, frame.axisX, frame.view, frame.projection, frame.elapsed, frame.engine))
        return ReportSealEngineError("%s", Sjis("パーティクルエフェクトビューのビルドに失敗しました"));
    return true;
}

void CParticleInstanceView::AddToDrawList(CDrawInstanceList& list)
{
    if (CParticleEffectView* particles = Built())
        list.Add(particles);
}

bool CParticleInstanceView::Matches(const CInstance& object, bool) const
{
    if (CParticleEffectView* particles = GetParticleView(); particles && !IsSet(building_)) {
        const CParticleEffect* effect = object.GetParticleEffect();
        return effect && particles->MatchesSource(object.name, effect->GetLoadCount());
    }
    // With no view, or while one is being built, there is nothing to compare, so no mismatch is
    // reported. A finished view whose object has no effect does not match.
    return true;
}

void CParticleInstanceView::PrepareDraw()
{
    if (CParticleEffectView* particles = Built())
        particles->Draw();
}

bool CParticleInstanceView::BuildParticleCamera(CInstance* object, ParticleCameraRecord& camera)
{
    CParticleEffectView* particles = Built();
    // No finished view is not an error; the camera record stays as it was.
    if (!particles)
        return true;
    if (!particles->Build(object, camera))
        return ReportSealEngineError("%s", Sjis("パーティクルエフェクトビューのカメラビルドに失敗しました"));
    return true;
}

} // namespace sealengine
