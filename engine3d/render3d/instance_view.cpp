#include "engine3d/render3d/instance_view.h"

#include <array>
#include <cmath>

#include "base/thread/worker_thread.h"
#include "base/thread/worker_thread_manager.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/render3d/debug_draw.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/render3d/mesh.h"
#include "engine3d/render3d/motion_object.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/render3d/sphere_volume.h"
#include "engine3d/model/motion.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/render3d/particle_effect_view.h"
#include "engine3d/render3d/billboard.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/line_list_view.h"
#include "engine3d/render3d/renderer.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

// ---- Drawables of other parts of the engine ----
//
// Each call into the drawables stays in one function of this section.
namespace {

void CopyColour(const CInstance::Color& from, float to[4])
{
    to[0] = from.r, to[1] = from.g, to[2] = from.b, to[3] = from.a;
}

bool EdgeFlag(const CInstance& object) { return object.lineFlags.size() > 2 && object.lineFlags[2] != 0; }

CPolyObject* NewPolyObject(CPolyData* data, CResourceManager* resources, CSurfaceTextureManager* surfaces)
{
    auto* made = new CPolyObject;
    made->resourceManager = resources;
    if (!made->Create(data, true, surfaces)) {
        made->Release();
        return nullptr;
    }
    return made;
}
bool CreatePolyObjectDeviceObjects(CPolyObject* poly, IGraphEngine* engine)
{
    return poly->CreateDeviceObjects(engine);
}
const CPolyData* PolyObjectSource(const CPolyObject* poly) { return poly->GetPolyData(); }
void ReleasePolyObject(CPolyObject* poly) { poly->Release(); }

bool UpdatePolyObjectState(CPolyObject* poly, CInstance& object, const math::Matrix4& view, std::int32_t elapsed)
{
    const CInstance::Position at = object.GetPosition();
    poly->position[0] = at.x, poly->position[1] = at.y, poly->position[2] = at.z;
    poly->rotation = object.GetRotationMatrix();
    poly->scale[0] = object.scale.x, poly->scale[1] = object.scale.y, poly->scale[2] = object.scale.z;
    poly->shadow = object.drawFlags[0];
    poly->shadowCasting = object.drawFlags[1];
    poly->edge = EdgeFlag(object);
    CopyColour(object.mulColor, poly->multiplyColour);
    CopyColour(object.addColor, poly->addColour);
    poly->alphaValue = object.alpha;
    for (CMesh* mesh : poly->meshes.meshes) {
        mesh->alphaValue = object.alpha;
        mesh->grayscale = object.meshValue;
    }
    return poly->UpdateTransform(view, float(elapsed));
}
void AddPolyObject(CPolyObject* poly, CDrawInstanceList& list) { poly->AddToDrawList(list); }
void SetPolyObjectMeshDrawParams(CPolyObject* poly) { poly->SetMeshDrawParams(false); }

// The shadow map whose caster pass is running: without one the casters draw
// nothing.
IShadowCasterTarget* ShadowCasterTarget(CRenderer* renderer)
{
    return renderer ? renderer->params.shadowCaster : nullptr;
}
bool DrawPolyObjectShadow(CPolyObject* poly, CRenderer* renderer, IGraphEngine* engine)
{
    IShadowCasterTarget* caster = ShadowCasterTarget(renderer);
    return !caster || poly->DrawShadow(caster, engine);
}

struct MotionColourFactors {
    std::array<float, 4> multiply{1, 1, 1, 1};
    std::array<float, 4> add{0, 0, 0, 0};
    float alpha = 1.0f;
    const CMotionData* data = nullptr;
    float frame = 0.0f;
};

CMotionObject* NewMotionObject(CPolyData* data, bool debugNormals, CResourceManager*, CSurfaceTextureManager* surfaces)
{
    auto* made = new CMotionObject;
    if (!made->Create(data, debugNormals, surfaces)) {
        ReleaseReference(made);
        return nullptr;
    }
    return made;
}
bool CreateMotionObjectDeviceObjects(CMotionObject* motion, IGraphEngine* engine)
{
    return motion->CreateDeviceObjects(engine);
}
const CPolyData* MotionObjectSource(const CMotionObject* motion) { return motion->GetPolyData(); }
bool MotionObjectDebugNormals(const CMotionObject* motion) { return motion->HasDebugNormals(); }
void ReleaseMotionObject(CMotionObject* motion) { ReleaseReference(motion); }

bool UpdateMotionObjectState(CMotionObject* motion, CInstance& object, const MotionColourFactors& factors,
                             const math::Matrix4& view, std::int32_t elapsed, int shadowMode)
{
    const CInstance::Position at = object.GetPosition();
    motion->SetPosition({at.x, at.y, at.z});
    motion->SetRotation(object.angleY, object.angleX, object.angleZ);
    motion->SetScale(object.scale);
    motion->SetShadowSphereRadius(object.motionParam);
    motion->SetShadowFlags(object.drawFlags[0], object.drawFlags[1]);
    motion->SetEdge(EdgeFlag(object));

    const CInstance::Color& m = object.mulColor;
    const CInstance::Color& a = object.addColor;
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

    if (!motion->HasBoneBaseMatrices()) {
        std::vector<math::Matrix4> base;
        if (object.GetBoneBaseMatrices(base))
            motion->SetBoneBaseMatrices(std::move(base));
    }
    return motion->UpdateTransform(object.boneMatrices, view, float(elapsed), object.buildParam, shadowMode);
}
void AddMotionObject(CMotionObject* motion, CDrawInstanceList& list) { motion->AddToDrawList(list); }
void SetMotionObjectMeshDrawParams(CMotionObject* motion) { motion->SetMeshDrawParams(); }
bool DrawMotionObjectShadow(CMotionObject* motion, CRenderer* renderer, IGraphEngine* engine, int shadowMode)
{
    IShadowCasterTarget* caster = ShadowCasterTarget(renderer);
    return !caster || motion->DrawShadow(caster, engine, shadowMode);
}
bool MotionObjectCastsShadow(const CMotionObject* motion) { return motion->CastsShadow(); }
void AddMotionObjectSphere(const CMotionObject* motion, CSphereVolumeList& spheres)
{
    spheres.Add(motion->GetShadowCasterSphere());
}

CMotionObjectShadowSphere* NewShadowSphere() { return new CMotionObjectShadowSphere; }
void DeleteShadowSphereObject(CMotionObjectShadowSphere* sphere) { delete sphere; }
// Creates the sphere's device objects when missing, then places it on the
// motion object's shadow-caster sphere.
bool UpdateShadowSphereObject(CMotionObjectShadowSphere* sphere, const CMotionObject* motion, IGraphEngine* engine)
{
    if (!sphere->Sphere().IsCreated() && !sphere->Create(engine))
        return false;
    return sphere->SetVolume(motion->GetShadowCasterSphere());
}
void AddShadowSphere(CMotionObjectShadowSphere* sphere, CDrawInstanceList& list) { list.Add(sphere); }

CBillboard* NewBillboard(const std::string& name, std::int32_t frames, CGameTextureManager* textures)
{
    auto* made = new CBillboard;
    made->SetGameTextureManager(textures);
    if (!made->Load(name, frames)) {
        made->Release();
        return nullptr;
    }
    return made;
}
bool CreateBillboardDeviceObjects(CBillboard* billboard, IGraphEngine* engine)
{
    return billboard->CreateDeviceObjects(engine);
}
bool BillboardIsLoaded(const CBillboard* billboard, const std::string& name, std::int32_t frames)
{
    return billboard->IsLoaded(name, frames);
}
void ReleaseBillboardObject(CBillboard* billboard) { billboard->Release(); }
// The object has at least four corners and texture-coordinate pairs.
bool UpdateBillboardState(CBillboard* billboard, CInstance& object, std::int32_t image, const math::Matrix4& view,
                          const math::Vector3& axisX, const math::Vector3& axisY)
{
    const CInstance::Position at = object.GetPosition();
    billboard->SetPosition({at.x, at.y, at.z});
    billboard->SetCorners({object.corners[0], object.corners[1], object.corners[2], object.corners[3]});
    std::array<CBillboard::TexCoord, 4> uvs;
    for (std::size_t i = 0; i < uvs.size(); ++i)
        uvs[i] = {object.uvs[i][0], object.uvs[i][1]};
    billboard->SetTexCoords(uvs);
    billboard->SetDrawFactor(object.alpha);
    billboard->SetGrayscale(object.meshValue);
    return billboard->Update(view, image, axisX, axisY);
}
void AddBillboard(CBillboard* billboard, CDrawInstanceList& list) { list.Add(billboard); }

bool HasDebugLines(const CInstance& object) { return !object.debugLines.empty(); }
CLineListView* NewLineView() { return new CLineListView; }
void DeleteLineViewObject(CLineListView* lines) { delete lines; }
bool FillLineView(CLineListView* lines, CInstance& object, bool depthTest, bool depthWrites, IGraphEngine* engine)
{
    const CInstance::Color& c = object.mulColor;
    return lines->UpdateVertexBuffer(engine, object.debugLines, math::Color{c.r, c.g, c.b, c.a}, depthTest,
                                     depthWrites);
}
void AddLineView(CLineListView* lines, CDrawInstanceList& list) { list.Add(lines); }

} // namespace

// ---- Jobs ----

namespace {

// The job's store of its drawable is ordered before the byte's clearing.
void EndBuild(std::atomic<std::uint8_t>& building) { building.store(0, std::memory_order_release); }

bool Truthy(const std::vector<int>& settings, std::size_t index)
{
    return index < settings.size() && settings[index] != 0;
}

} // namespace

CInstanceView::CInstanceView(const InstanceViewManagers& managers, bool threadBuilding)
    : managers_(managers),
      threadBuilding_(threadBuilding)
{}

CInstanceView::~CInstanceView() { Clear(); }

bool CInstanceView::IsBuilding() const
{
    return IsSet(polyBuilding_) || IsSet(motionBuilding_) || IsSet(billboardBuilding_) || IsSet(particleBuilding_);
}

bool CInstanceView::RunOrPost(Job body)
{
    if (threadBuilding_ && managers_.worker) {
        managers_.worker->Post(new thread::CWorkerThread<CInstanceView, bool>(this, body));
        return true;
    }
    return (this->*body)();
}

void CInstanceView::WaitWhileBuilding(std::atomic<std::uint8_t>& building)
{
    if (!IsSet(building))
        return;
    if (managers_.worker)
        managers_.worker->WaitIdle();
    building.store(0, std::memory_order_release);
}

bool CInstanceView::FailJob(std::atomic<bool>& failed, std::atomic<std::uint8_t>& building)
{
    failed.store(true, std::memory_order_relaxed);
    EndBuild(building);
    return false;
}

void CInstanceView::ReleaseUnusedTextures()
{
    if (managers_.gameTextures)
        managers_.gameTextures->ReleaseUnused();
}

void CInstanceView::Clear()
{
    DeleteLineView();

    WaitWhileBuilding(particleBuilding_);
    ReleaseParticleView();
    ReleaseHeldParticleSource();
    particleFailed_.store(false, std::memory_order_relaxed);

    WaitWhileBuilding(billboardBuilding_);
    ReleaseBillboard();
    billboardName_.clear();
    billboardFrames_ = 0;
    billboardFailed_.store(false, std::memory_order_relaxed);

    WaitWhileBuilding(motionBuilding_);
    DeleteShadowSphere();
    ReleaseMotion();
    motionFailed_.store(false, std::memory_order_relaxed);

    WaitWhileBuilding(polyBuilding_);
    ReleasePoly();
    ReleaseHeldPolyData();
    polyFailed_.store(false, std::memory_order_relaxed);

    // The failed sources stay: a build that failed leaves the view's kind
    // behind, so the next sync clears again and must not retry them.
    visible_ = 0;
    kind_ = 0;
}

// Built: made, and its device objects created by a sync since.

CPolyObject* CInstanceView::BuiltPolyObject() const
{
    return IsSet(polyBuilding_) || heldPolyData_ ? nullptr : GetPolyObject();
}

CMotionObject* CInstanceView::BuiltMotionObject() const
{
    return IsSet(motionBuilding_) || heldPolyData_ ? nullptr : GetMotionObject();
}

CBillboard* CInstanceView::BuiltBillboard() const
{
    return IsSet(billboardBuilding_) || !billboardName_.empty() ? nullptr : GetBillboard();
}

CParticleEffectView* CInstanceView::BuiltParticleView() const
{
    return IsSet(particleBuilding_) || heldEffect_ ? nullptr : GetParticleView();
}

// ---- Releasing ----

void CInstanceView::ReleasePoly()
{
    if (CPolyObject* old = polyObject_.exchange(nullptr, std::memory_order_acq_rel)) {
        ReleasePolyObject(old);
        ReleaseUnusedTextures();
    }
}

void CInstanceView::RememberFailedSource(const CPolyData*& source, std::string& name) const
{
    source = heldPolyData_;
    name = heldPolyData_ ? heldPolyData_->GetName() : std::string();
}

void CInstanceView::ReleaseHeldPolyData()
{
    if (heldPolyData_) {
        heldPolyData_->Release();
        heldPolyData_ = nullptr;
    }
}

void CInstanceView::ReleaseMotion()
{
    if (CMotionObject* old = motionObject_.exchange(nullptr, std::memory_order_acq_rel)) {
        ReleaseMotionObject(old);
        ReleaseUnusedTextures();
    }
}

void CInstanceView::ReleaseBillboard()
{
    if (CBillboard* old = billboard_.exchange(nullptr, std::memory_order_acq_rel)) {
        ReleaseBillboardObject(old);
        ReleaseUnusedTextures();
    }
}

void CInstanceView::ReleaseParticleView()
{
    if (CParticleEffectView* old = particleView_.exchange(nullptr, std::memory_order_acq_rel)) {
        old->ReleaseReference();
        ReleaseUnusedTextures();
    }
}

void CInstanceView::ReleaseHeldParticleSource()
{
    if (heldEffect_) {
        heldEffect_->ReleaseReference();
        heldEffect_ = nullptr;
    }
    if (heldObject_) {
        heldObject_->ReleaseReference();
        heldObject_ = nullptr;
    }
}

void CInstanceView::DeleteShadowSphere()
{
    if (shadowSphere_) {
        DeleteShadowSphereObject(shadowSphere_);
        shadowSphere_ = nullptr;
    }
}

void CInstanceView::DeleteLineView()
{
    if (lineView_) {
        DeleteLineViewObject(lineView_);
        lineView_ = nullptr;
    }
}

// ---- Sync ----

bool CInstanceView::Sync(CInstance& object, const std::vector<int>& debugSettings, IGraphEngine* engine)
{
    if (object.kind != kind_)
        Clear();
    // After the clear, so that a view whose kind just changed is not hidden
    // for the frame in which its new drawable is ready.
    visible_ = object.visible ? 1 : 0;
    bool built = true;
    switch (object.kind) {
    case 1: built = BuildPolyObject(object, engine); break;
    case 2:
        if (debugSettings.empty())
            return false;
        built = BuildMotionObject(object, debugSettings[0] != 0, engine);
        break;
    case 3: built = BuildBillboard(object, engine); break;
    case 8: built = BuildParticleEffectView(object, engine); break;
    default: break;
    }
    if (!built)
        return false;
    kind_ = object.kind;
    return true;
}

// ---- Poly object ----

bool CInstanceView::BuildPolyObject(CInstance& object, IGraphEngine* engine)
{
    if (IsSet(polyBuilding_))
        return true;
    if (heldPolyData_) {
        if (polyFailed_.exchange(false, std::memory_order_relaxed)) {
            RememberFailedSource(polyFailedSource_, polyFailedName_);
            ReleaseHeldPolyData();
        } else {
            if (!CreatePolyObjectDeviceObjects(GetPolyObject(), engine))
                return false;
            ReleaseHeldPolyData();
        }
    }
    CPolyData* data = object.GetPolyData();
    if (!data) {
        ReleasePoly();
        polyFailedSource_ = nullptr;
        return true;
    }
    if (CPolyObject* current = GetPolyObject()) {
        if (PolyObjectSource(current) == data)
            return true;
        ReleasePoly();
    } else if (polyFailedSource_ == data && polyFailedName_ == data->GetName()) {
        return true; // this data failed once: no retry every frame
    }
    polyFailedSource_ = nullptr;
    data->AddRef();
    heldPolyData_ = data;
    polyFailed_.store(false, std::memory_order_relaxed);
    polyBuilding_.store(1, std::memory_order_release);
    if (threadBuilding_ && managers_.worker)
        return RunOrPost(&CInstanceView::CreatePolyObjectJob);
    if (!CreatePolyObjectJob()) {
        polyFailed_.store(false, std::memory_order_relaxed);
        RememberFailedSource(polyFailedSource_, polyFailedName_);
        ReleaseHeldPolyData();
        return false;
    }
    if (!CreatePolyObjectDeviceObjects(GetPolyObject(), engine))
        return false;
    ReleaseHeldPolyData();
    return true;
}

bool CInstanceView::CreatePolyObjectJob()
{
    if (GetPolyObject() || !heldPolyData_)
        return FailJob(polyFailed_, polyBuilding_);
    CPolyObject* made = NewPolyObject(heldPolyData_, managers_.resources, managers_.surfaceTextures);
    if (!made) {
        ReportSealEngineError(Sjis("ポリゴンオブジェクト【 %s 】\nの作成に失敗しました"),
                              heldPolyData_->GetName().c_str());
        return FailJob(polyFailed_, polyBuilding_);
    }
    polyObject_.store(made, std::memory_order_release);
    EndBuild(polyBuilding_);
    return true;
}

bool CInstanceView::UpdatePolyObject(CInstance& object, const math::Matrix4& view, std::int32_t elapsed)
{
    CPolyObject* poly = GetPolyObject();
    if (!poly || IsSet(polyBuilding_))
        return true;
    return UpdatePolyObjectState(poly, object, view, elapsed);
}

// ---- Motion object ----

bool CInstanceView::BuildMotionObject(CInstance& object, bool debugNormals, IGraphEngine* engine)
{
    if (IsSet(motionBuilding_))
        return true;
    if (heldPolyData_) {
        if (motionFailed_.exchange(false, std::memory_order_relaxed)) {
            RememberFailedSource(motionFailedSource_, motionFailedName_);
            motionFailedNormals_ = debugNormals_ != 0;
            ReleaseHeldPolyData();
        } else {
            if (!CreateMotionObjectDeviceObjects(GetMotionObject(), engine))
                return false;
            ReleaseHeldPolyData();
        }
    }
    CPolyData* data = object.GetPolyData();
    if (!data) {
        DeleteShadowSphere();
        ReleaseMotion();
        motionFailedSource_ = nullptr;
        return true;
    }
    if (CMotionObject* current = GetMotionObject()) {
        if (MotionObjectSource(current) == data && MotionObjectDebugNormals(current) == debugNormals)
            return true;
        DeleteShadowSphere();
        ReleaseMotion();
    } else if (motionFailedSource_ == data && motionFailedName_ == data->GetName() &&
               motionFailedNormals_ == debugNormals) {
        return true;
    }
    motionFailedSource_ = nullptr;
    debugNormals_ = debugNormals ? 1 : 0;
    data->AddRef();
    heldPolyData_ = data;
    motionFailed_.store(false, std::memory_order_relaxed);
    motionBuilding_.store(1, std::memory_order_release);
    if (threadBuilding_ && managers_.worker)
        return RunOrPost(&CInstanceView::CreateMotionObjectJob);
    if (!CreateMotionObjectJob()) {
        motionFailed_.store(false, std::memory_order_relaxed);
        RememberFailedSource(motionFailedSource_, motionFailedName_);
        motionFailedNormals_ = debugNormals;
        ReleaseHeldPolyData();
        return false;
    }
    if (!CreateMotionObjectDeviceObjects(GetMotionObject(), engine))
        return false;
    ReleaseHeldPolyData();
    return true;
}

bool CInstanceView::CreateMotionObjectJob()
{
    if (GetMotionObject() || !heldPolyData_)
        return FailJob(motionFailed_, motionBuilding_);
    CMotionObject* made =
        NewMotionObject(heldPolyData_, debugNormals_ != 0, managers_.resources, managers_.surfaceTextures);
    if (!made) {
        ReportSealEngineError(Sjis("モーションオブジェクト【 %s 】\nの読み込みに失敗しました"),
                              heldPolyData_->GetName().c_str());
        return FailJob(motionFailed_, motionBuilding_);
    }
    motionObject_.store(made, std::memory_order_release);
    EndBuild(motionBuilding_);
    return true;
}

bool CInstanceView::UpdateMotionObject(CInstance& object, const math::Matrix4& view, std::int32_t elapsed,
                                       int shadowMode)
{
    CMotionObject* motion = GetMotionObject();
    if (!motion || IsSet(motionBuilding_))
        return true;
    MotionColourFactors factors;
    factors.frame = object.motionState.frame;
    CMotion* current = object.GetMotion();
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

bool CInstanceView::UpdateShadowSphere(IGraphEngine* engine, bool on)
{
    if (!on) {
        DeleteShadowSphere();
        return true;
    }
    CMotionObject* motion = BuiltMotionObject();
    if (!motion)
        return true;
    if (!shadowSphere_)
        shadowSphere_ = NewShadowSphere();
    if (!shadowSphere_)
        return true;
    return UpdateShadowSphereObject(shadowSphere_, motion, engine);
}

// ---- Billboard ----

bool CInstanceView::BuildBillboard(CInstance& object, IGraphEngine* engine)
{
    if (IsSet(billboardBuilding_))
        return true;
    if (billboardFailed_.exchange(false, std::memory_order_relaxed)) {
        billboardFailedKnown_ = true;
        billboardFailedName_ = billboardName_;
        billboardFailedFrames_ = billboardFrames_;
        billboardName_.clear();
    } else if (!billboardName_.empty()) {
        if (!CreateBillboardDeviceObjects(GetBillboard(), engine))
            return false;
        billboardName_.clear();
    }
    if (CBillboard* current = GetBillboard()) {
        if (BillboardIsLoaded(current, object.name, object.billboardFrames))
            return true;
        ReleaseBillboard();
    } else if (billboardFailedKnown_ && billboardFailedName_ == object.name &&
               billboardFailedFrames_ == object.billboardFrames) {
        return true;
    }
    billboardFailedKnown_ = false;
    billboardName_ = object.name;
    billboardFrames_ = object.billboardFrames;
    billboardFailed_.store(false, std::memory_order_relaxed);
    billboardBuilding_.store(1, std::memory_order_release);
    if (threadBuilding_ && managers_.worker)
        return RunOrPost(&CInstanceView::CreateBillboardJob);
    if (!CreateBillboardJob()) {
        billboardFailed_.store(false, std::memory_order_relaxed);
        billboardFailedKnown_ = true;
        billboardFailedName_ = billboardName_;
        billboardFailedFrames_ = billboardFrames_;
        billboardName_.clear();
        return false;
    }
    if (!CreateBillboardDeviceObjects(GetBillboard(), engine))
        return false;
    billboardName_.clear();
    return true;
}

bool CInstanceView::CreateBillboardJob()
{
    if (GetBillboard())
        return FailJob(billboardFailed_, billboardBuilding_);
    CBillboard* made = NewBillboard(billboardName_, billboardFrames_, managers_.gameTextures);
    if (!made) {
        ReportSealEngineError(Sjis("ビルボード【 %s 】\nの読み込みに失敗しました"), billboardName_.c_str());
        return FailJob(billboardFailed_, billboardBuilding_);
    }
    billboard_.store(made, std::memory_order_release);
    EndBuild(billboardBuilding_);
    return true;
}

bool CInstanceView::UpdateBillboard(CInstance& object, const math::Matrix4& view, const math::Vector3& axisX,
                                    const math::Vector3& axisY)
{
    CBillboard* billboard = GetBillboard();
    if (!billboard || IsSet(billboardBuilding_))
        return true;
    if (object.corners.size() < 4 || object.uvs.size() < 4)
        return false;
    const auto image = static_cast<std::int32_t>(std::trunc(object.motionState.frame));
    return UpdateBillboardState(billboard, object, image, view, axisX, axisY);
}

// ---- Particle-effect view ----

bool CInstanceView::BuildParticleEffectView(CInstance& object, IGraphEngine* engine)
{
    if (IsSet(particleBuilding_))
        return true;
    if (heldEffect_) {
        if (particleFailed_.exchange(false, std::memory_order_relaxed)) {
            particleFailedKnown_ = true;
            particleFailedName_ = particleSourceName_;
            particleFailedLoadCount_ = particleSourceLoadCount_;
        } else if (!GetParticleView()->PrepareResources(engine)) {
            return false;
        }
        ReleaseHeldParticleSource();
        ReleaseUnusedTextures();
    }
    CParticleEffect* effect = object.GetParticleEffect();
    if (!effect) {
        ReleaseParticleView();
        particleFailedKnown_ = false;
        return true;
    }
    if (CParticleEffectView* current = GetParticleView()) {
        if (current->MatchesSource(object.name, effect->GetLoadCount()))
            return true;
        ReleaseParticleView();
    } else if (particleFailedKnown_ && particleFailedName_ == object.name &&
               particleFailedLoadCount_ == effect->GetLoadCount()) {
        return true;
    }
    particleFailedKnown_ = false;
    particleSourceName_ = object.name;
    particleSourceLoadCount_ = effect->GetLoadCount();
    effect->AddReference();
    heldEffect_ = effect;
    object.AddReference();
    heldObject_ = &object;
    particleFailed_.store(false, std::memory_order_relaxed);
    particleBuilding_.store(1, std::memory_order_release);
    if (threadBuilding_ && managers_.worker)
        return RunOrPost(&CInstanceView::CreateParticleEffectViewJob);
    if (!CreateParticleEffectViewJob()) {
        particleFailed_.store(false, std::memory_order_relaxed);
        particleFailedKnown_ = true;
        particleFailedName_ = particleSourceName_;
        particleFailedLoadCount_ = particleSourceLoadCount_;
        ReleaseHeldParticleSource();
        return false;
    }
    if (!GetParticleView()->PrepareResources(engine))
        return false;
    ReleaseHeldParticleSource();
    return true;
}

bool CInstanceView::CreateParticleEffectViewJob()
{
    if (GetParticleView() || !heldEffect_)
        return FailJob(particleFailed_, particleBuilding_);
    auto* made = new CParticleEffectView(managers_.sounds);
    made->SetGameTextureManager(managers_.gameTextures);
    made->SetResourceManager(managers_.resources);
    if (!made->Initialize(heldEffect_, managers_.surfaceTextures)) {
        ReportSealEngineError(Sjis("パーティクルエフェクト【 %s 】\nの読み込みに失敗しました"),
                              heldEffect_->GetName().c_str());
        made->ReleaseReference();
        return FailJob(particleFailed_, particleBuilding_);
    }
    particleView_.store(made, std::memory_order_release);
    EndBuild(particleBuilding_);
    return true;
}

bool CInstanceView::UpdateParticleEffectView(CInstance& object, const math::Vector3& cameraPosition,
                                             const math::Vector3& axisX, const math::Vector3& axisY,
                                             const math::Matrix4& view, const math::Matrix4& projection,
                                             std::int32_t elapsed, IGraphEngine* engine)
{
    CParticleEffectView* particles = GetParticleView();
    if (!particles || IsSet(particleBuilding_))
        return true;
    if (!particles->Update(&object, object.motionState.mode, object.motionState.frame, cameraPosition, axisY, axisX,
                           view, projection, elapsed, engine))
        return ReportSealEngineError("%s", Sjis("パーティクルエフェクトビューのビルドに失敗しました"));
    return true;
}

// ---- Debug lines ----

bool CInstanceView::UpdateLineList(CInstance& object, IGraphEngine* engine)
{
    if (!HasDebugLines(object)) {
        DeleteLineView();
        return true;
    }
    if (!lineView_)
        lineView_ = NewLineView();
    if (!lineView_)
        return true;
    const auto& flags = object.lineFlags;
    const bool depthTest = flags.size() < 1 || flags[0] != 0;
    const bool depthWrite = flags.size() < 2 || flags[1] != 0;
    return FillLineView(lineView_, object, depthTest, depthWrite, engine);
}

// ---- Per frame ----

bool CInstanceView::UpdateFrame(CInstance& object, const math::Vector3& cameraPosition, const math::Vector3& axisX,
                                const math::Vector3& axisY, const math::Matrix4& view, const math::Matrix4& projection,
                                const std::vector<int>& debugSettings, std::int32_t elapsed, IGraphEngine* engine,
                                int shadowMode)
{
    if (!visible_)
        return true;
    switch (kind_) {
    case 1: return UpdatePolyObject(object, view, elapsed);
    case 2:
        if (GetMotionObject() && !UpdateMotionObject(object, view, elapsed, shadowMode))
            return false;
        return UpdateShadowSphere(engine, Truthy(debugSettings, 2));
    case 3: return UpdateBillboard(object, view, axisX, axisY);
    case 8: return UpdateParticleEffectView(object, cameraPosition, axisX, axisY, view, projection, elapsed, engine);
    case 9: return UpdateLineList(object, engine);
    default: return true;
    }
}

void CInstanceView::AddToDrawList(CDrawInstanceList& list)
{
    if (!visible_)
        return;
    switch (kind_) {
    case 1:
        if (CPolyObject* poly = BuiltPolyObject())
            AddPolyObject(poly, list);
        break;
    case 2:
        if (CMotionObject* motion = BuiltMotionObject()) {
            AddMotionObject(motion, list);
            if (shadowSphere_)
                AddShadowSphere(shadowSphere_, list);
        }
        break;
    case 3:
        if (CBillboard* billboard = BuiltBillboard())
            AddBillboard(billboard, list);
        break;
    case 8:
        if (CParticleEffectView* particles = BuiltParticleView())
            list.Add(particles);
        break;
    case 9:
        if (lineView_)
            AddLineView(lineView_, list);
        break;
    default: break;
    }
}

bool CInstanceView::MatchesInstance(const CInstance& object, bool debugNormals) const
{
    if (object.kind != kind_)
        return false;
    // A model that has loaded but whose drawable is not built yet, or not
    // finished on the main thread, is still to come: the scene counts as
    // loading until the drawable can draw. Data that failed to build once is
    // not built again and so is not waited for.
    const CPolyData* data = object.GetPolyData();
    switch (kind_) {
    case 1:
        if (CPolyObject* poly = GetPolyObject(); poly && !IsSet(polyBuilding_))
            return data && PolyObjectSource(poly) == data && !heldPolyData_;
        return IsSet(polyBuilding_) || !data || data == polyFailedSource_;
    case 2:
        if (CMotionObject* motion = GetMotionObject(); motion && !IsSet(motionBuilding_))
            return MotionObjectSource(motion) == data && MotionObjectDebugNormals(motion) == debugNormals &&
                !heldPolyData_;
        return IsSet(motionBuilding_) || !data || data == motionFailedSource_;
    case 3:
        if (CBillboard* billboard = GetBillboard(); billboard && !IsSet(billboardBuilding_))
            return BillboardIsLoaded(billboard, object.name, object.billboardFrames);
        return true;
    case 8:
        if (CParticleEffectView* particles = GetParticleView(); particles && !IsSet(particleBuilding_)) {
            const CParticleEffect* effect = object.GetParticleEffect();
            return effect && particles->MatchesSource(object.name, effect->GetLoadCount());
        }
        return true;
    default: return true;
    }
}

void CInstanceView::PrepareDraw()
{
    if (!visible_)
        return;
    if (CPolyObject* poly = BuiltPolyObject())
        SetPolyObjectMeshDrawParams(poly);
    if (CMotionObject* motion = BuiltMotionObject())
        SetMotionObjectMeshDrawParams(motion);
    if (CParticleEffectView* particles = BuiltParticleView())
        particles->Draw();
}

bool CInstanceView::DrawShadow(CRenderer* renderer, IGraphEngine* engine, int shadowMode)
{
    if (!visible_)
        return true;
    if (CPolyObject* poly = BuiltPolyObject(); poly && !DrawPolyObjectShadow(poly, renderer, engine))
        return false;
    if (CMotionObject* motion = BuiltMotionObject())
        return DrawMotionObjectShadow(motion, renderer, engine, shadowMode);
    return true;
}

void CInstanceView::CollectSphereVolume(CSphereVolumeList& spheres)
{
    if (!visible_ || kind_ != 2)
        return;
    if (CMotionObject* motion = BuiltMotionObject(); motion && MotionObjectCastsShadow(motion))
        AddMotionObjectSphere(motion, spheres);
}

bool CInstanceView::BuildParticleCamera(CInstance* object, ParticleCameraRecord& camera)
{
    if (kind_ != 8)
        return true;
    CParticleEffectView* particles = BuiltParticleView();
    if (!particles)
        return true;
    if (!particles->Build(object, camera))
        return ReportSealEngineError("%s", Sjis("パーティクルエフェクトビューのカメラビルドに失敗しました"));
    return true;
}

} // namespace sealengine
