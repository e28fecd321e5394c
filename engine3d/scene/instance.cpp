// CInstance, one object of a scene: its resources loaded on the worker thread
// or at once through slots of a pointer and a loading byte, its motions, its
// transform and the polygon-data questions asked of it.
//
// Sections, each opened by its marker line "// [name]":
//   [helpers]    the object's floors in the scene map, the job class, rotations
//   [object]     jobs, loading and waiting, Load and Clear
//   [poly data]  the model loaded and released
//   [resources]  billboard, light parameters, particle effect: the others a name
//                gives; which motions and resources exist
//   [motions]    the current and the next motion, swapped and updated
//   [transform]  place, rotation, world and bone matrices, links
//   [queries]    the polygon data's entry names and statistics
#include "engine3d/scene/instance.h"

#include <cmath>
#include <functional>

#include "base/common/path.h"
#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/fileimage/file_image_maker.h"
#include "base/math/matrix_quaternion.h"
#include "base/filesystem/file_ops.h"
#include "base/thread/worker_thread.h"
#include "base/thread/worker_thread_manager.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/scene/instance_list.h"
#include "engine3d/model/light_param_list.h"
#include "engine3d/foundation/resource_manager.h"
#include "engine3d/model/detect_map.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/model/particle_effect.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

// [helpers] The object's floors in the scene map, the job class, rotations.
namespace {

// The object's floors in the scene's map at its current position; true when
// the object belongs to no scene map.
bool PlaceInDetection(C2DDetection* detection, const CInstance& object, const CPolyData* data)
{
    if (!detection)
        return true;
    const CInstance::Position at = object.GetPosition();
    return detection->SetInstancePolygons(&object, data, {at.x, at.y, at.z});
}

} // namespace

namespace {

// A job with a count of its own; the worker releases it after running it.
class CFunctionJob final : public CSharedRefCounted<IWorkerThread> {
public:
    explicit CFunctionJob(std::function<void()> body) : body_(std::move(body)) {}
    void Run() override { body_(); }

private:
    std::function<void()> body_;
};

template <class T>
void EmptySlot(CRefSlot<T>& slot)
{
    slot.Take().Reset();
}

// The job's store of its resource is ordered before the byte's clearing.
void EndLoad(std::atomic<std::uint8_t>& loading) { loading.store(0, std::memory_order_release); }

constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1.0f;
    return m;
}

math::Matrix4 RotationY(float degrees)
{
    const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    math::Matrix4 m = Identity();
    m(0, 0) = c, m(0, 2) = -s, m(2, 0) = s, m(2, 2) = c;
    return m;
}

math::Matrix4 RotationX(float degrees)
{
    const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    math::Matrix4 m = Identity();
    m(1, 1) = c, m(1, 2) = s, m(2, 1) = -s, m(2, 2) = c;
    return m;
}

math::Matrix4 RotationZ(float degrees)
{
    const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    math::Matrix4 m = Identity();
    m(0, 0) = c, m(0, 1) = s, m(1, 0) = -s, m(1, 1) = c;
    return m;
}

// Whether a body runs as a posted job, on the worker.
bool OnWorker() { return thread::CWorkerThreadManager::InPostedJob(); }

} // namespace

// [object] Jobs, loading and waiting, Load and Clear.
CInstance::CInstance(thread::CWorkerThreadManager* worker, C2DDetection* detection)
    : detection_(detection),
      worker_(worker)
{}

CInstance::~CInstance() { Clear(); }

bool CInstance::IsLoading() const
{
    return IsPolyDataLoading() || IsMotionLoading() || IsNextMotionLoading() || IsLightParamsLoading() ||
        IsParticleEffectLoading();
}

void CInstance::WaitWhileLoading(std::atomic<std::uint8_t>& loading)
{
    if (loading.load(std::memory_order_acquire) == 0)
        return;
    if (worker_)
        worker_->WaitIdle();
    loading.store(0, std::memory_order_release);
}

bool CInstance::RunOrPost(Job body)
{
    if (threadLoading && worker_) {
        worker_->Post(new thread::CWorkerThread<CInstance, bool>(this, body));
        return true;
    }
    return (this->*body)();
}

template <class T>
bool CInstance::StartLoad(CRefSlot<T>& slot, std::atomic<std::uint8_t>& loading, const std::string& key, Job body)
{
    WaitWhileLoading(loading);
    EmptySlot(slot);
    if (key.empty())
        return true;
    loading.store(1, std::memory_order_release);
    return RunOrPost(body);
}

bool CInstance::Load(const std::string& newName)
{
    if (newName == name)
        return true;
    // Pending jobs read the name: none may run while it changes.
    if (IsLoading() && worker_)
        worker_->WaitIdle();
    name = newName;
    switch (kind) {
    case 1:
    case 2: return LoadPolyData();
    case 3: return LoadBillboard();
    case 4: return LoadLightParams();
    case 8: return LoadParticleEffect();
    default: return true;
    }
}

void CInstance::Clear()
{
    WaitWhileLoading(particleLoading_);
    EmptySlot(particleEffect_);
    WaitWhileLoading(lightParamsLoading_);
    EmptySlot(lightParams_);
    billboardFrames = 0;
    ReleaseMotion();
    ReleaseNextMotion();
    motionState.Reset();
    nextMotionState.Reset();
    ReleasePolyData();
    boneMatrices.clear();
    name.clear();
    visible = true;
}

// [poly data] The model loaded and released.

bool CInstance::LoadPolyData()
{
    ReleasePolyData();
    boneMatrices.clear();
    return StartLoad(polyData_, polyDataLoading_, name, &CInstance::LoadPolyDataJob);
}

bool CInstance::LoadPolyDataJob()
{
    const auto fail = [&](const char* message) {
        ReportSealEngineError(Sjis(message), name.c_str());
        EndLoad(polyDataLoading_);
        return false;
    };
    if (!resources_) {
        EndLoad(polyDataLoading_);
        return false;
    }
    RefPtr<CPolyData> fetched = FetchPolyData(*resources_, name);
    if (!fetched)
        return fail("ポリゴンデータ【 %s 】\nの読み込みに失敗しました");
    CPolyData* data = fetched.Get(); // held by the slot from here on
    polyData_.Store(std::move(fetched));
    if (!skeleton.Create(data, *resources_))
        return fail("ポリゴンデータ【 %s 】\nからのスケルトン作成に失敗しました");
    if (OnWorker())
        ReleaseMotionFromWorker();
    else
        ReleaseMotion();
    if (data->HasCollisionMesh() && !PlaceInDetection(detection_, *this, data))
        return fail("ポリゴンデータ【 %s 】\nからの衝突判定マップの作成に失敗しました");
    EndLoad(polyDataLoading_);
    return true;
}

void CInstance::ReleasePolyData()
{
    WaitWhileLoading(polyDataLoading_);
    RefPtr<CPolyData> data = polyData_.Take();
    // The bones were the model's: without it the bone rows answer nothing.
    skeleton.Clear();
    if (!data)
        return;
    if (data->HasCollisionMesh() && detection_) {
        detection_->RemoveInstance(this);
        C2DDetection* detection = detection_;
        auto job = RefPtr<IWorkerThread>::Adopt(new CFunctionJob([detection] { detection->Rebuild(); }));
        if (worker_)
            worker_->Post(job.Release());
        else
            job->Run();
    }
}

// [resources] Billboard, light parameters, particle effect; which motions and resources exist.

bool CInstance::LoadBillboard()
{
    billboardFrames = 0;
    if (name.empty())
        return true;
    if (!resources_)
        return false;
    const std::string base = common::AddBackslashIfMissing(name) + common::GetFileNamePart(name);
    if (!resources_->Exists(base + ".png"))
        return false;
    // Bounded by the files there are; the cap keeps a huge archive from
    // stalling the main thread.
    std::int32_t frames = 1;
    while (frames < (1 << 20) && resources_->Exists(base + "[" + std::to_string(frames) + "].png"))
        ++frames;
    billboardFrames = frames;
    return true;
}

bool CInstance::LoadLightParams()
{
    return StartLoad(lightParams_, lightParamsLoading_, name, &CInstance::LoadLightParamsJob);
}

template <class T>
bool CInstance::Deliver(CRefSlot<T>& slot, T* loaded, const char* failure)
{
    if (!loaded) {
        ReportSealEngineError(failure, name.c_str());
        return false;
    }
    slot.Store(RefPtr<T>::Adopt(loaded));
    return true;
}

bool CInstance::LoadLightParamsJob()
{
    const bool loaded = Deliver(lightParams_, resources_ ? ReadLightParamList(*resources_, name) : nullptr,
                                Sjis("ライトパラメータデータ【 %s 】\nの読み込みに失敗しました"));
    EndLoad(lightParamsLoading_);
    return loaded;
}

bool CInstance::LoadParticleEffect()
{
    return StartLoad(particleEffect_, particleLoading_, name, &CInstance::LoadParticleEffectJob);
}

bool CInstance::LoadParticleEffectJob()
{
    const bool loaded = Deliver(particleEffect_, resources_ ? ReadParticleEffect(*resources_, name) : nullptr,
                                Sjis("パーティクルエフェクト【 %s 】\nの読み込みに失敗しました"));
    // The trackers belong to the main thread: a worker's load leaves the
    // frame range to the list's next update.
    if (loaded && OnWorker())
        particleRangeDue_.store(true, std::memory_order_release);
    else if (loaded)
        UpdateParticleFrameRange();
    EndLoad(particleLoading_);
    return loaded;
}

void CInstance::ApplyDueParticleFrameRange()
{
    if (particleRangeDue_.exchange(false, std::memory_order_acq_rel))
        UpdateParticleFrameRange();
}

void CInstance::UpdateParticleFrameRange()
{
    CParticleEffect* effect = GetParticleEffect();
    if (!effect)
        return;
    int first = 0, last = 0;
    ComputeParticleBounds(*effect, first, last);
    motionState.minFrame = float(first);
    motionState.maxFrame = float(last);
    const int loopStart = effect->GetLoopStartFrame(), loopEnd = effect->GetLoopEndFrame();
    if (loopStart != -1 && loopEnd != -1) {
        motionState.loopStart = float(loopStart);
        motionState.loopEnd = float(loopEnd);
    } else {
        motionState.loopStart = float(first);
        motionState.loopEnd = float(last);
    }
}

bool CInstance::CreateLightParams()
{
    WaitWhileLoading(lightParamsLoading_);
    if (!GetLightParams())
        lightParams_.Store(RefPtr<CLightParamList>::Adopt(new CLightParamList));
    return true;
}

CLightParamList* CInstance::LightParamsAfterLoad()
{
    WaitWhileLoading(lightParamsLoading_);
    return GetLightParams();
}

bool CInstance::SaveLightParams(const std::string& path)
{
    if (kind != 4 || path.empty())
        return false;
    CreateLightParams();
    fileimage::CFileImageMaker image;
    if (!GetLightParams()->Save(image))
        return false;
    return filesystem::WriteBufferToFile(image.GetBuffer(), path);
}

bool CInstance::MotionExists(const std::string& motionName) const
{
    return !name.empty() && resources_ && resources_->MotionExists(name, motionName);
}

bool CInstance::ResourceExists(const std::string& resourceName) const
{
    if (!resources_)
        return false;
    switch (kind) {
    case 1:
    case 2: return resources_->Exists(CResourceManager::MakePolFileName(resourceName));
    case 4: return resources_->Exists(resourceName);
    case 8: return resources_->Exists(CResourceManager::MakeEffectFileName(resourceName));
    default: return false;
    }
}

// [motions] The current and the next motion, swapped and updated.

void CInstance::ReleaseMotion()
{
    WaitWhileLoading(motionLoading_);
    EmptySlot(motion_);
    motionName_.clear();
}

void CInstance::ReleaseNextMotion()
{
    WaitWhileLoading(nextMotionLoading_);
    EmptySlot(nextMotion_);
    nextMotionName_.clear();
}

void CInstance::ReleaseMotionFromWorker()
{
    // A load of the current motion posted after this job is still queued: it
    // completes and becomes the current motion. The name is the main
    // thread's and stays.
    if (motionLoading_.load(std::memory_order_acquire) != 0)
        return;
    EmptySlot(motion_);
}

bool CInstance::LoadMotion(const std::string& motionName)
{
    ReleaseMotion();
    if (name.empty())
        return ReportSealEngineError(
            Sjis("モーション【 %s 】のロードにおいて、オブジェクトがロードされていませんでした"), motionName.c_str());
    motionName_ = motionName;
    if (motionName_.empty())
        return true;
    motionLoading_.store(1, std::memory_order_release);
    return RunOrPost(&CInstance::LoadMotionJob);
}

bool CInstance::LoadNextMotion(const std::string& motionName)
{
    ReleaseNextMotion();
    if (name.empty())
        return ReportSealEngineError(
            Sjis("ネクストモーション【 %s 】のロードにおいて、オブジェクトがロードされていませんでした"),
            motionName.c_str());
    nextMotionName_ = motionName;
    if (nextMotionName_.empty())
        return true;
    nextMotionLoading_.store(1, std::memory_order_release);
    return RunOrPost(&CInstance::LoadNextMotionJob);
}

bool CInstance::LoadAnyMotionJob(CRefSlot<CMotion>& slot, std::atomic<std::uint8_t>& loading,
                                 const std::string& motionName, const char* failure)
{
    auto made = RefPtr<CMotion>::Adopt(new CMotion);
    CMotion* motion = made.Get(); // the slot's from here
    motion->resources = resources_;
    slot.Store(std::move(made));
    if (!motion->Load(name, motionName)) {
        ReportSealEngineError(Sjis(failure), name.c_str(), motionName.c_str());
        EmptySlot(slot);
        EndLoad(loading);
        return false;
    }
    EndLoad(loading);
    return true;
}

bool CInstance::LoadMotionJob()
{
    return LoadAnyMotionJob(motion_, motionLoading_, motionName_, "モーション【 %s - %s 】\nの読み込みに失敗しました");
}

bool CInstance::LoadNextMotionJob()
{
    return LoadAnyMotionJob(nextMotion_, nextMotionLoading_, nextMotionName_,
                            "ネクストモーション【 %s - %s 】\nの読み込みに失敗しました");
}

void CInstance::ClearNextMotion()
{
    WaitWhileLoading(nextMotionLoading_);
    nextMotionState.Reset();
    EmptySlot(nextMotion_);
}

void CInstance::SwapMotions()
{
    // A pending polygon-data job may drop the current motion on the worker.
    WaitWhileLoading(polyDataLoading_);
    std::swap(motionState, nextMotionState);
    motion_.Swap(nextMotion_);
}

void CInstance::UpdateMotion(std::int32_t step)
{
    CMotion* motion = GetMotion();
    // A pending polygon-data load rebuilds the skeleton and may drop the
    // motion on the worker: the pose waits for it.
    if (!motion || !visible || IsMotionLoading() || IsPolyDataLoading())
        return;
    const CMotionData* data = motion->GetData();
    if (!skeleton.poseValid && data) {
        data->SampleFrame(pose_, 0.0f);
        skeleton.SetPose(pose_);
    }
    CMotion* next = GetNextMotion();
    if (blendOn && !IsNextMotionLoading() && next && motion->GetTrackCount() == next->GetTrackCount()) {
        const CMotionData* nextData = next->GetData();
        if (data && nextData)
            BlendMotions(boneMatrices, motionState.frame, *data, *nextData, nextMotionState.frame, blendWeight);
        return;
    }
    bool worldCurrent = false;
    if (data) {
        data->SampleFrame(pose_, motionState.frame);
        worldCurrent = skeleton.UpdateDynamics(pose_, float(step) * 0.001f);
    }
    skeleton.GetSkinMatrices(boneMatrices, worldCurrent);
}

// [transform] Place, rotation, world and bone matrices, links.

void CInstance::SetPosition(float x, float y, float z)
{
    {
        thread::CCriticalLock lock(positionLock_);
        if (position_.x == x && position_.y == y && position_.z == z)
            return;
        position_ = {x, y, z};
    }
    CPolyData* data = IsPolyDataLoading() ? nullptr : GetPolyData();
    if (data && data->HasCollisionMesh() && !PlaceInDetection(detection_, *this, data))
        ReportSealEngineError("%s", Sjis("位置変更にともなう衝突判定データの更新に失敗しました"));
}

CInstance::Position CInstance::GetPosition() const
{
    thread::CCriticalLock lock(positionLock_);
    return position_;
}

math::Matrix4 CInstance::GetRotationMatrix() const
{
    math::Matrix4 m = RotationY(angleY);
    math::MultiplyMatrix4(m, RotationX(angleX));
    math::MultiplyMatrix4(m, RotationZ(angleZ));
    return m;
}

math::Matrix4 CInstance::GetWorldMatrix() const
{
    math::Matrix4 m = Identity();
    m(0, 0) = scale.x, m(1, 1) = scale.y, m(2, 2) = scale.z;
    math::MultiplyMatrix4(m, GetRotationMatrix());
    const Position p = GetPosition();
    math::Matrix4 t = Identity();
    t(3, 0) = p.x, t(3, 1) = p.y, t(3, 2) = p.z;
    math::MultiplyMatrix4(m, t);
    return m;
}

math::Vector3 CInstance::TransformByBone(int bone, const math::Vector3& point) const
{
    if (!GetPolyData() || bone < 0 || std::size_t(bone) >= boneMatrices.size())
        return point;
    math::Matrix4 m = boneMatrices[std::size_t(bone)];
    math::MultiplyMatrix4(m, GetWorldMatrix());
    return math::TransformCoord(m, point);
}

bool CInstance::GetBoneBaseMatrices(std::vector<math::Matrix4>& out) const
{
    const CPolyData* data = GetPolyData();
    if (!data)
        return false;
    out.resize(data->bones.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const math::Quaternion& q = data->bones[i].local.rotation;
        const math::Vector3& t = data->bones[i].local.translation;
        math::Matrix4 m = Identity();
        m(0, 0) = 1 - 2 * (q.y * q.y + q.z * q.z), m(0, 1) = 2 * (q.x * q.y + q.w * q.z),
             m(0, 2) = 2 * (q.x * q.z - q.w * q.y);
        m(1, 0) = 2 * (q.x * q.y - q.w * q.z), m(1, 1) = 1 - 2 * (q.x * q.x + q.z * q.z),
             m(1, 2) = 2 * (q.y * q.z + q.w * q.x);
        m(2, 0) = 2 * (q.x * q.z + q.w * q.y), m(2, 1) = 2 * (q.y * q.z - q.w * q.x),
             m(2, 2) = 1 - 2 * (q.x * q.x + q.y * q.y);
        // The translation first: its row is t turned by the rotation.
        for (int c = 0; c < 3; ++c)
            m(3, c) = t.x * m(0, c) + t.y * m(1, c) + t.z * m(2, c);
        out[i] = m;
    }
    return true;
}

CInstance* CInstance::GetLinkedInstance(int link) const
{
    if (link < 0 || link >= kLinkCount || std::size_t(link) >= links.size() || !owner_)
        return nullptr;
    const std::int32_t number = links[std::size_t(link)];
    if (number < 0 || number >= owner_->GetSlotCount())
        return nullptr;
    return owner_->Get(number);
}

bool GetBoneRotationAngles(const CBoneList& bones, std::int32_t index, float& x, float& y, float& z)
{
    if (index < 0 || index >= bones.Count())
        return false;
    const math::Vector3 angles = math::QuaternionToEulerDegrees(bones.Bone(index).local.rotation);
    x = angles.x, y = angles.y, z = angles.z;
    return true;
}

// [queries] The polygon data's entry names and statistics.

bool CInstance::GetPolyDataEntryName(int index, std::string& entry) const
{
    const CPolyData* data = GetPolyData();
    if (!data || index < 0)
        return false;
    const auto& materials = data->materials.Materials();
    if (std::size_t(index) >= materials.size())
        return false;
    auto it = materials.begin();
    std::advance(it, index);
    if (!it->second)
        return false;
    entry = it->second->name;
    return true;
}

std::string CInstance::GetStatisticsText() const
{
    const CPolyData* data = GetPolyData();
    return data ? data->GetStatisticsText() : std::string();
}

std::string CInstance::GetMaterialStatisticsText() const
{
    const CPolyData* data = GetPolyData();
    return data ? data->materials.GetStatisticsText() : std::string();
}

} // namespace sealengine
