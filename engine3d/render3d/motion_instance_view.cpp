/*
 * Turns a scene object's model data into a motion object, refreshes it each update and hands it to
 * the draw lists and shadow passes. BuildObject holds the data, sets building_ and runs CreateJob
 * directly or through RunOrPost; once a posted job has ended, a later Build call creates the
 * device objects and drops heldData_. Until then Built() gives null, so drawing and shadows skip
 * the object. Update pushes the scene object's transform and colours into the motion object first,
 * then keeps the debug sphere in step with its caster sphere.
 */
#include "engine3d/render3d/motion_instance_view.h"

#include <array>

#include "engine3d/foundation/error_report.h"
#include "engine3d/model/motion.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/debug_draw.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/mesh.h"
#include "engine3d/render3d/motion_object.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/render3d/sphere_volume.h"
#include "engine3d/scene/instance.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

// The defaults are neutral, 1 for products and 0 for sums, so an object without a loaded motion
// keeps its own colours unchanged.
struct MotionColourFactors {
    std::array<float, 4> multiply{1, 1, 1, 1};
    std::array<float, 4> add{0, 0, 0, 0};
    float alpha = 1.0f;
    const CMotionData* data = nullptr;
    float frame = 0.0f;
};

RefPtr<CMotionObject> NewMotionObject(CPolyData* data, bool debugNormals, CSurfaceTextureManager* surfaces)
{
    auto made = RefPtr<CMotionObject>::Adopt(new CMotionObject);
    if (!made->Create(data, debugNormals, surfaces))
        return nullptr;
    return made;
}

// The setters only store values; UpdateTransform at the end reads them to compute the world
// matrix, depth and caster sphere, so it has to stay last.
bool UpdateMotionObjectState(CMotionObject* motion, CInstance& object, const MotionColourFactors& factors,
                             const math::Matrix4& view, std::int32_t elapsed, int shadowMode)
{
    const CInstance::Position at = object.GetPosition();
    motion->SetPosition({at.x, at.y, at.z});
    motion->SetRotation(object.angleY, object.angleX, object.angleZ);
    motion->SetScale(object.scale);
    motion->SetShadowSphereRadius(object.motionParam);
    motion->SetShadowFlags(object.drawFlags[0], object.drawFlags[1]);
    motion->SetEdge(CInstanceKindView::EdgeFlag(object));

    const CInstance::Color& m = object.mulColor;
    const CInstance::Color& a = object.addColor;
    // Products for multiply colours, sums for add colours: an object red of 0.5 under a motion
    // factor of 0.5 gives 0.25, while adds of 0.2 and 0.1 give 0.3. Nothing is clamped here.
    const float multiply[4] = {m.r * factors.multiply[0], m.g * factors.multiply[1], m.b * factors.multiply[2],
                               m.a * factors.multiply[3]};
    const float add[4] = {a.r + factors.add[0], a.g + factors.add[1], a.b + factors.add[2], a.a + factors.add[3]};
    CMeshList& meshes = motion->GetMeshList();
    meshes.ApplyMulDiffuse(factors.data, factors.frame, multiply);
    meshes.ApplyAddAmbient(factors.data, factors.frame, add);
    meshes.ApplyMulAlpha(factors.data, factors.frame, object.alpha * factors.alpha);
    for (CMesh* mesh : meshes.meshes)
        mesh->grayscale = object.meshValue;
    meshes.ApplyTextureAnime(factors.data, factors.frame);

    // Fetched until the object supplies them, then kept for the life of the motion object. Without
    // them the bone matrix set stays at identity.
    if (!motion->HasBoneBaseMatrices()) {
        std::vector<math::Matrix4> base;
        if (object.GetBoneBaseMatrices(base))
            motion->SetBoneBaseMatrices(std::move(base));
    }
    return motion->UpdateTransform(object.boneMatrices, view, float(elapsed), object.buildParam, shadowMode);
}

// Creates the sphere's device objects when missing, then places it on the
// motion object's shadow-caster sphere.
bool UpdateShadowSphereObject(CMotionObjectShadowSphere* sphere, const CMotionObject* motion, IGraphEngine* engine)
{
    // Create runs only while the sphere has no device objects; later calls just move it.
    if (!sphere->Sphere().IsCreated() && !sphere->Create(engine))
        return false;
    return sphere->SetVolume(motion->GetShadowCasterSphere());
}

} // namespace

CMotionInstanceView::CMotionInstanceView(const InstanceViewContext& context) : CInstanceKindView(context) {}

CMotionInstanceView::~CMotionInstanceView() { Clear(); }

// Built: made, and its device objects created by a sync since.
CMotionObject* CMotionInstanceView::Built() const
{
    return IsSet(building_) || heldData_ ? nullptr : GetMotionObject();
}

void CMotionInstanceView::ReleaseObject()
{
    // The reference is dropped before the texture sweep, so this object no longer holds its
    // textures when the sweep looks for unused ones. An empty slot skips the sweep.
    if (RefPtr<CMotionObject> old = object_.Take()) {
        old.Reset();
        ReleaseUnusedTextures();
    }
}

void CMotionInstanceView::ReleaseHeldData() { heldData_.Reset(); }

void CMotionInstanceView::RememberFailedSource()
{
    // Must run before ReleaseHeldData, which clears the pointer that the address and name are read
    // from.
    failedSource_ = heldData_.Get();
    failedName_ = heldData_ ? heldData_->GetName() : std::string();
}

void CMotionInstanceView::DeleteShadowSphere()
{
    delete shadowSphere_;
    shadowSphere_ = nullptr;
}

void CMotionInstanceView::Clear()
{
    // A running job reads heldData_ and stores into object_, so both may be released only after it
    // has ended.
    WaitWhileBuilding(building_);
    DeleteShadowSphere();
    ReleaseObject();
    ReleaseHeldData();
    failed_.store(false, std::memory_order_relaxed);
}

bool CMotionInstanceView::Build(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine)
{
    if (debugSettings.empty())
        return false;
    return BuildObject(object, debugSettings[0] != 0, engine);
}

bool CMotionInstanceView::BuildObject(CInstance& object, bool debugNormals, IGraphEngine* engine)
{
    // A build in progress is left alone, even if the object's data has changed meanwhile; a later
    // call compares again once the job has ended.
    if (IsSet(building_))
        return true;
    // Data still held with building_ clear means a build has ended but is not finished: either it
    // failed, or its device objects are still to be made.
    if (heldData_) {
        if (failed_.exchange(false, std::memory_order_relaxed)) {
            RememberFailedSource();
            failedNormals_ = debugNormals_ != 0;
            ReleaseHeldData();
        } else {
            // On failure heldData_ stays set, so the next call tries the device objects again
            // without rebuilding the motion object.
            if (!GetMotionObject()->CreateDeviceObjects(engine))
                return false;
            ReleaseHeldData();
        }
    }
    CPolyData* data = object.GetPolyData();
    if (!data) {
        DeleteShadowSphere();
        ReleaseObject();
        // Forgetting the failure lets the same data be tried again if the object gets it back.
        failedSource_ = nullptr;
        return true;
    }
    if (CMotionObject* current = GetMotionObject()) {
        // Both the data and the debug-normal setting are fixed when a motion object is created, so
        // a change in either needs a new one.
        if (current->GetPolyData() == data && current->HasDebugNormals() == debugNormals)
            return true;
        DeleteShadowSphere();
        ReleaseObject();
    } else if (failedSource_ == data && failedName_ == data->GetName() && failedNormals_ == debugNormals) {
        // The same source with the same setting has already failed, so it is not tried, or
        // reported, on every sync. A new address, name or setting starts a fresh build.
        return true;
    }
    failedSource_ = nullptr;
    debugNormals_ = debugNormals ? 1 : 0;
    // The job reads heldData_ and debugNormals_, so they are set before building_ is stored with
    // release order. The shared reference keeps the data alive until the build is finished.
    heldData_ = RefPtr<CPolyData>::Share(data);
    failed_.store(false, std::memory_order_relaxed);
    building_.store(1, std::memory_order_release);
    if (PostsJobs())
        return RunOrPost(this, &CMotionInstanceView::CreateJob);
    if (!CreateJob()) {
        // The failure is recorded here at once, so the flag that a later call would read is
        // cleared.
        failed_.store(false, std::memory_order_relaxed);
        RememberFailedSource();
        failedNormals_ = debugNormals;
        ReleaseHeldData();
        return false;
    }
    if (!GetMotionObject()->CreateDeviceObjects(engine))
        return false;
    ReleaseHeldData();
    return true;
}

bool CMotionInstanceView::CreateJob()
{
    // Refuses to replace an existing motion object; BuildObject releases the old one before it
    // starts a job.
    if (GetMotionObject() || !heldData_)
        return FailJob(failed_, building_);
    RefPtr<CMotionObject> made = NewMotionObject(heldData_.Get(), debugNormals_ != 0, Managers().surfaceTextures);
    if (!made) {
        ReportSealEngineError(Sjis("モーションオブジェクト【 %s 】\nの読み込みに失敗しました"),
                              heldData_->GetName().c_str());
        return FailJob(failed_, building_);
    }
    // The object is stored before the build is marked as ended, so whoever sees building_ clear
    // also finds the object in its slot.
    object_.Store(std::move(made));
    EndBuild(building_);
    return true;
}

bool CMotionInstanceView::Update(CInstance& object, const InstanceViewFrame& frame)
{
    // The motion object goes first because its update computes the caster sphere that the debug
    // sphere is then placed on.
    if (GetMotionObject() && !UpdateObject(object, frame.view, frame.elapsed, frame.shadowMode))
        return false;
    const bool sphereOn = frame.debugSettings.size() > 2 && frame.debugSettings[2] != 0;
    return UpdateShadowSphere(frame.engine, sphereOn);
}

bool CMotionInstanceView::UpdateObject(CInstance& object, const math::Matrix4& view, std::int32_t elapsed,
                                       int shadowMode)
{
    // An object still waiting for its device objects does get its settings here, but its
    // UpdateTransform returns early without computing anything.
    CMotionObject* motion = GetMotionObject();
    if (!motion || IsSet(building_))
        return true;
    MotionColourFactors factors;
    factors.frame = object.motionState.frame;
    CMotion* current = object.GetMotion();
    // A motion that is still loading is not read; the neutral factors apply meanwhile.
    if (current && !object.IsMotionLoading()) {
        if (const CMotionData* data = current->GetData()) {
            factors.data = data;
            factors.multiply = data->GetObjectMulDiffuse(factors.frame);
            factors.add = data->GetObjectAddAmbient(factors.frame);
            if (!data->objectMulAlpha.empty())
                factors.alpha = GetFrameMulAlphaAt(data->objectMulAlpha, factors.frame).a;
        }
    }
    if (!UpdateMotionObjectState(motion, object, factors, view, elapsed, shadowMode))
        return ReportSealEngineError("%s", Sjis("モーションオブジェクトのビルドに失敗しました"));
    return true;
}

bool CMotionInstanceView::UpdateShadowSphere(IGraphEngine* engine, bool on)
{
    if (!on) {
        DeleteShadowSphere();
        return true;
    }
    // Without a built object there is no caster sphere to follow, so this succeeds and leaves
    // things as they are.
    CMotionObject* motion = Built();
    if (!motion)
        return true;
    if (!shadowSphere_)
        shadowSphere_ = new CMotionObjectShadowSphere;
    return UpdateShadowSphereObject(shadowSphere_, motion, engine);
}

void CMotionInstanceView::AddToDrawList(CDrawInstanceList& list)
{
    if (CMotionObject* motion = Built()) {
        motion->AddToDrawList(list);
        if (shadowSphere_)
            list.Add(shadowSphere_);
    }
}

bool CMotionInstanceView::Matches(const CInstance& object, bool debugNormals) const
{
    const CPolyData* data = object.GetPolyData();
    // Data still held means the device objects are missing, so the answer is false even when data
    // and setting agree; that keeps an unfinished build from passing as up to date.
    if (CMotionObject* motion = GetMotionObject(); motion && !IsSet(building_))
        return motion->GetPolyData() == data && motion->HasDebugNormals() == debugNormals && !heldData_;
    return IsSet(building_) || !data || data == failedSource_;
}

void CMotionInstanceView::PrepareDraw()
{
    if (CMotionObject* motion = Built())
        motion->SetMeshDrawParams();
}

bool CMotionInstanceView::DrawShadow(CRenderer* renderer, int shadowMode)
{
    CMotionObject* motion = Built();
    if (!motion)
        return true;
    // A renderer that gives no caster target counts as nothing to draw, not as a failure.
    IShadowCasterTarget* caster = ShadowCaster(renderer);
    return !caster || motion->DrawShadow(caster, shadowMode);
}

void CMotionInstanceView::CollectSphereVolume(CSphereVolumeList& spheres)
{
    if (CMotionObject* motion = Built(); motion && motion->CastsShadow())
        spheres.Add(motion->GetShadowCasterSphere());
}

} // namespace sealengine
