#include "engine3d/render3d/instance_view.h"

#include "engine3d/scene/instance.h"

namespace sealengine {

CInstanceView::CInstanceView(const InstanceViewManagers& managers, bool threadBuilding)
    : context_{managers, threadBuilding}
{}

CInstanceView::~CInstanceView() { Clear(); }

CInstanceKindView* CInstanceView::KindView(std::int32_t kind) const
{
    switch (kind) {
    case 1: return kinds_[0];
    case 2: return kinds_[1];
    case 3: return kinds_[2];
    case 8: return kinds_[3];
    case 9: return kinds_[4];
    default: return nullptr;
    }
}

bool CInstanceView::IsBuilding() const
{
    for (const CInstanceKindView* kind : kinds_)
        if (kind->IsBuilding())
            return true;
    return false;
}

void CInstanceView::Clear()
{
    for (auto it = kinds_.rbegin(); it != kinds_.rend(); ++it)
        (*it)->Clear();
    // What failed to build stays remembered: a build that failed leaves the
    // view's kind behind, so the next sync clears again and must not retry it.
    visible_ = 0;
    kind_ = 0;
}

bool CInstanceView::Sync(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine)
{
    if (object.kind != kind_)
        Clear();
    // After the clear, so that a view whose kind just changed is not hidden
    // for the frame in which its new drawable is ready.
    visible_ = object.visible ? 1 : 0;
    if (CInstanceKindView* kind = KindView(object.kind); kind && !kind->Build(object, debugSettings, engine))
        return false;
    kind_ = object.kind;
    return true;
}

bool CInstanceView::UpdateFrame(CInstance& object, const math::Vector3& cameraPosition, const math::Vector3& axisX,
                                const math::Vector3& axisY, const math::Matrix4& view, const math::Matrix4& projection,
                                const std::vector<int>& debugSettings, std::int32_t elapsed, IGraphEngine* engine,
                                int shadowMode)
{
    if (!visible_)
        return true;
    CInstanceKindView* kind = KindView(kind_);
    return !kind ||
        kind->Update(object,
                     {cameraPosition, axisX, axisY, view, projection, debugSettings, elapsed, engine, shadowMode});
}

void CInstanceView::AddToDrawList(CDrawInstanceList& list)
{
    if (!visible_)
        return;
    if (CInstanceKindView* kind = KindView(kind_))
        kind->AddToDrawList(list);
}

bool CInstanceView::MatchesInstance(const CInstance& object, bool debugNormals) const
{
    if (object.kind != kind_)
        return false;
    // A model that has loaded but whose drawable is not built yet, or not
    // finished on the main thread, is still to come: the scene counts as
    // loading until the drawable can draw. Data that failed to build once is
    // not built again and so is not waited for.
    const CInstanceKindView* kind = KindView(kind_);
    return !kind || kind->Matches(object, debugNormals);
}

void CInstanceView::PrepareDraw()
{
    if (!visible_)
        return;
    for (CInstanceKindView* kind : kinds_)
        kind->PrepareDraw();
}

bool CInstanceView::DrawShadow(CRenderer* renderer, int shadowMode)
{
    if (!visible_)
        return true;
    for (CInstanceKindView* kind : kinds_)
        if (!kind->DrawShadow(renderer, shadowMode))
            return false;
    return true;
}

void CInstanceView::CollectSphereVolume(CSphereVolumeList& spheres)
{
    if (!visible_)
        return;
    if (CInstanceKindView* kind = KindView(kind_))
        kind->CollectSphereVolume(spheres);
}

bool CInstanceView::BuildParticleCamera(CInstance* object, ParticleCameraRecord& camera)
{
    CInstanceKindView* kind = KindView(kind_);
    return !kind || kind->BuildParticleCamera(object, camera);
}

} // namespace sealengine
