/*
 * Keeps one view per slot of a scene's object list, so index i in views_ belongs to the object in
 * slot i and is null where that slot is empty. Sync is the step that makes and deletes views to
 * follow the objects; the other passes walk the list and forward to the views that exist.
 * UpdateFrame and BuildParticleCameras refuse a list shorter than the object list, so Sync has to
 * run after slots are added and before them. The list owns its views and deletes them in Resize
 * and Sync.
 */
#include "engine3d/render3d/instance_view.h"

#include "engine3d/foundation/error_report.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/particle_effect_view.h"
#include "engine3d/render3d/sphere_volume.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/instance_list.h"
#include "platform/text/sjis.h"

// The scene view's list of instance views: one per object slot.
namespace sealengine {

CInstanceViewList::~CInstanceViewList() { Resize(0); }

CInstanceView* CInstanceViewList::Get(std::int32_t slot) const
{
    if (slot < 0 || slot >= GetCount())
        return nullptr;
    return views_[std::size_t(slot)];
}

void CInstanceViewList::SetThreadBuilding(bool on)
{
    threadBuilding_ = on;
    for (CInstanceView* view : views_)
        if (view)
            view->SetThreadBuilding(on);
}

void CInstanceViewList::Resize(std::int32_t n)
{
    // A negative count is taken as zero, which is also how the destructor frees everything.
    const std::size_t size = n > 0 ? std::size_t(n) : 0;
    while (views_.size() > size) {
        // Each view is deleted and popped in the same turn, so the vector holds no pointer to a
        // dead view.
        delete views_.back();
        views_.pop_back();
    }
    // Only growth is left to do here; new slots start null and Sync fills them.
    views_.resize(size, nullptr);
}

bool CInstanceViewList::Sync(const CInstanceList& objects, const std::vector<int>& debugSettings,
                             CSurfaceTextureManager* surfaces, IGraphEngine* engine)
{
    Resize(objects.GetSlotCount());
    for (std::size_t i = 0; i < views_.size(); ++i) {
        CInstance* object = objects.Get(std::int32_t(i));
        // A reference to the slot itself, so the assignments below change the list and not a copy.
        CInstanceView*& view = views_[i];
        if (!object) {
            delete view;
            view = nullptr;
            continue;
        }
        if (!view) {
            // The surface manager goes into a copy handed to the new view; managers_ stays as it
            // is, and views made earlier are not given this one.
            InstanceViewManagers managers = managers_;
            managers.surfaceTextures = surfaces;
            view = new CInstanceView(managers, threadBuilding_);
        }
        // A failure stops the walk: later slots keep their old views, and a view just made stays
        // in the list.
        if (!view->Sync(*object, debugSettings, engine))
            return false;
    }
    return true;
}

bool CInstanceViewList::UpdateFrame(const CInstanceList& objects, const math::Vector3& cameraPosition,
                                    const math::Vector3& axisX, const math::Vector3& axisY, const math::Matrix4& view,
                                    const math::Matrix4& projection, const std::vector<int>& debugSettings,
                                    std::int32_t elapsed, IGraphEngine* engine, int shadowMode)
{
    // The loop below indexes views_ by object slot, so a shorter list would be read past its end.
    if (GetCount() < objects.GetSlotCount())
        return false;
    for (std::int32_t i = 0; i < objects.GetSlotCount(); ++i) {
        CInstance* object = objects.Get(i);
        CInstanceView* instanceView = views_[std::size_t(i)];
        if (!object || !instanceView)
            continue;
        if (!instanceView->UpdateFrame(*object, cameraPosition, axisX, axisY, view, projection, debugSettings, elapsed,
                                       engine, shadowMode))
            return false;
    }
    return true;
}

void CInstanceViewList::BuildDrawList(CDrawInstanceList& list)
{
    list.Clear();
    for (CInstanceView* view : views_)
        if (view)
            view->AddToDrawList(list);
}

void CInstanceViewList::PrepareDraw()
{
    for (CInstanceView* view : views_)
        if (view)
            view->PrepareDraw();
}

bool CInstanceViewList::DrawShadows(CRenderer* renderer, int shadowMode)
{
    for (CInstanceView* view : views_)
        if (view && !view->DrawShadow(renderer, shadowMode))
            return false;
    return true;
}

void CInstanceViewList::CollectSphereVolumes(CSphereVolumeList& spheres)
{
    for (CInstanceView* view : views_)
        if (view)
            view->CollectSphereVolume(spheres);
}

bool CInstanceViewList::BuildParticleCameras(const CInstanceList& objects, ParticleCameraRecord& camera)
{
    if (GetCount() < objects.GetSlotCount())
        return false;
    for (std::int32_t i = 0; i < GetCount(); ++i) {
        CInstanceView* view = views_[std::size_t(i)];
        if (view && !view->BuildParticleCamera(objects.Get(i), camera))
            return false;
    }
    return true;
}

bool CInstanceViewList::IsBuilding() const
{
    for (const CInstanceView* view : views_)
        if (view && view->IsBuilding())
            return true;
    return false;
}

bool CInstanceViewList::MatchesInstances(const CInstanceList& objects, bool debugNormals) const
{
    if (GetCount() < objects.GetSlotCount())
        return false;
    for (std::int32_t i = 0; i < objects.GetSlotCount(); ++i) {
        const CInstance* object = objects.Get(i);
        const CInstanceView* view = views_[std::size_t(i)];
        // An empty slot on both sides agrees; an object without a view, or a view without its
        // object, is a mismatch.
        if (!object && !view)
            continue;
        if (!object || !view || !view->MatchesInstance(*object, debugNormals))
            return false;
    }
    return true;
}

} // namespace sealengine
