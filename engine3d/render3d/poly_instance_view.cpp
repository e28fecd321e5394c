/*
 * Turns an instance's poly data into a drawable and copies the instance's state into it each
 * frame. Build runs in two steps: CreateJob makes the object, posted or in place, then a Build
 * call creates its device objects. building_ marks the first step, and heldData_ stays set until
 * the second succeeds or a failure is recorded. Drawing goes through Built, so a half-finished
 * object is skipped, while Update needs only building_ to be clear.
 */
#include "engine3d/render3d/poly_instance_view.h"

#include "engine3d/foundation/error_report.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/mesh.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/scene/instance.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

void CopyColour(const CInstance::Color& from, float to[4])
{
    to[0] = from.r, to[1] = from.g, to[2] = from.b, to[3] = from.a;
}

// Returns null when Create fails; the adopted reference then frees the new object on the way out.
RefPtr<CPolyObject> NewPolyObject(CPolyData* data, CResourceManager* resources, CSurfaceTextureManager* surfaces)
{
    auto made = RefPtr<CPolyObject>::Adopt(new CPolyObject);
    made->resourceManager = resources;
    if (!made->Create(data, true, surfaces))
        return nullptr;
    return made;
}

bool UpdatePolyObjectState(CPolyObject* poly, CInstance& object, const math::Matrix4& view, std::int32_t elapsed)
{
    const CInstance::Position at = object.GetPosition();
    poly->position[0] = at.x, poly->position[1] = at.y, poly->position[2] = at.z;
    poly->rotation = object.GetRotationMatrix();
    poly->scale[0] = object.scale.x, poly->scale[1] = object.scale.y, poly->scale[2] = object.scale.z;
    poly->shadow = object.drawFlags[0];
    poly->shadowCasting = object.drawFlags[1];
    poly->edge = CInstanceKindView::EdgeFlag(object);
    CopyColour(object.mulColor, poly->multiplyColour);
    CopyColour(object.addColor, poly->addColour);
    poly->alphaValue = object.alpha;
    // Alpha is written to each mesh as well as to the object, while meshValue goes to the meshes
    // alone.
    for (CMesh* mesh : poly->meshes.meshes) {
        mesh->alphaValue = object.alpha;
        mesh->grayscale = object.meshValue;
    }
    return poly->UpdateTransform(view, float(elapsed));
}

} // namespace

CPolyInstanceView::CPolyInstanceView(const InstanceViewContext& context) : CInstanceKindView(context) {}

// A posted job works on this view, so Clear waits for it before the members go.
CPolyInstanceView::~CPolyInstanceView() { Clear(); }

// Built: made, and its device objects created by a sync since.
CPolyObject* CPolyInstanceView::Built() const { return IsSet(building_) || heldData_ ? nullptr : GetPolyObject(); }

void CPolyInstanceView::ReleaseObject()
{
    // The local reference would outlive the texture sweep, so it is dropped first; otherwise the
    // old object would still exist during the sweep.
    if (RefPtr<CPolyObject> old = object_.Take()) {
        old.Reset();
        ReleaseUnusedTextures();
    }
}

void CPolyInstanceView::ReleaseHeldData() { heldData_.Reset(); }

// Must run before ReleaseHeldData, since it reads the address and name from heldData_.
void CPolyInstanceView::RememberFailedSource()
{
    failedSource_ = heldData_.Get();
    failedName_ = heldData_ ? heldData_->GetName() : std::string();
}

void CPolyInstanceView::Clear()
{
    // The job reads heldData_ and stores into object_, so neither may be touched until it ends.
    WaitWhileBuilding(building_);
    ReleaseObject();
    ReleaseHeldData();
    failed_.store(false, std::memory_order_relaxed);
}

bool CPolyInstanceView::Build(CInstance& object, const std::vector<int>&, IGraphEngine* engine)
{
    if (IsSet(building_))
        return true;
    // Data still held with building_ clear means an earlier build awaits its second step. A failed
    // device creation keeps heldData_, so the next call tries again here.
    if (heldData_) {
        if (failed_.exchange(false, std::memory_order_relaxed)) {
            RememberFailedSource();
            ReleaseHeldData();
        } else {
            if (!GetPolyObject()->CreateDeviceObjects(engine))
                return false;
            ReleaseHeldData();
        }
    }
    CPolyData* data = object.GetPolyData();
    if (!data) {
        ReleaseObject();
        failedSource_ = nullptr;
        return true;
    }
    if (CPolyObject* current = GetPolyObject()) {
        if (current->GetPolyData() == data)
            return true;
        // The source changed: the old object goes before the new build starts, because CreateJob
        // fails if one is present.
        ReleaseObject();
    } else if (failedSource_ == data && failedName_ == data->GetName()) {
        return true; // this data failed once: no retry every frame
    }
    failedSource_ = nullptr;
    heldData_ = RefPtr<CPolyData>::Share(data);
    failed_.store(false, std::memory_order_relaxed);
    // Set after heldData_ is in place and before the job is posted, so the job finds its input and
    // its end mark cannot be overwritten.
    building_.store(1, std::memory_order_release);
    if (PostsJobs())
        return RunOrPost(this, &CPolyInstanceView::CreateJob);
    if (!CreateJob()) {
        failed_.store(false, std::memory_order_relaxed);
        RememberFailedSource();
        ReleaseHeldData();
        return false;
    }
    if (!GetPolyObject()->CreateDeviceObjects(engine))
        return false;
    ReleaseHeldData();
    return true;
}

// Takes its input from heldData_ and reports failure through failed_, which a later Build reads
// when the job was posted.
bool CPolyInstanceView::CreateJob()
{
    if (GetPolyObject() || !heldData_)
        return FailJob(failed_, building_);
    RefPtr<CPolyObject> made = NewPolyObject(heldData_.Get(), Managers().resources, Managers().surfaceTextures);
    if (!made) {
        ReportSealEngineError(Sjis("ポリゴンオブジェクト【 %s 】\nの作成に失敗しました"), heldData_->GetName().c_str());
        return FailJob(failed_, building_);
    }
    // Stored before the build is ended, so whoever sees building_ clear finds the object.
    object_.Store(std::move(made));
    EndBuild(building_);
    return true;
}

bool CPolyInstanceView::Update(CInstance& object, const InstanceViewFrame& frame)
{
    CPolyObject* poly = GetPolyObject();
    if (!poly || IsSet(building_))
        return true;
    return UpdatePolyObjectState(poly, object, frame.view, frame.elapsed);
}

void CPolyInstanceView::AddToDrawList(CDrawInstanceList& list)
{
    if (CPolyObject* poly = Built())
        poly->AddToDrawList(list);
}

// After a posted job fails, there is no object, heldData_ is set and failedSource_ is still null,
// so the result is false. Once Build has recorded the source, the same data gives true.
bool CPolyInstanceView::Matches(const CInstance& object, bool) const
{
    const CPolyData* data = object.GetPolyData();
    if (CPolyObject* poly = GetPolyObject(); poly && !IsSet(building_))
        return data && poly->GetPolyData() == data && !heldData_;
    return IsSet(building_) || !data || data == failedSource_;
}

void CPolyInstanceView::PrepareDraw()
{
    if (CPolyObject* poly = Built())
        poly->SetMeshDrawParams(false);
}

// Having nothing to draw, or no caster, counts as success.
bool CPolyInstanceView::DrawShadow(CRenderer* renderer, int)
{
    CPolyObject* poly = Built();
    if (!poly)
        return true;
    IShadowCasterTarget* caster = ShadowCaster(renderer);
    return !caster || poly->DrawShadow(caster);
}

} // namespace sealengine
