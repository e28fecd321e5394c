/*
 * Keeps one billboard in step with a scene instance: loads it when the instance's name or frame
 * count changes, feeds it the instance's state each frame and offers it for drawing. Loading may
 * run as a posted job, so it takes two builds: one starts the load, a later one creates the device
 * objects. The flag building_ marks a load under way, name_ stays filled until the device objects
 * exist, and failed_ carries a job's failure to the next build.
 */
#include "engine3d/render3d/billboard_instance_view.h"

#include <array>
#include <cmath>

#include "engine3d/foundation/error_report.h"
#include "engine3d/render3d/billboard.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/scene/instance.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

RefPtr<CBillboard> NewBillboard(const std::string& name, std::int32_t frames, CGameTextureManager* textures)
{
    auto made = RefPtr<CBillboard>::Adopt(new CBillboard);
    // Load fetches pictures through the manager, so the manager has to be set first. When Load
    // fails, the half-filled billboard is dropped on return.
    made->SetGameTextureManager(textures);
    if (!made->Load(name, frames))
        return nullptr;
    return made;
}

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

} // namespace

CBillboardInstanceView::CBillboardInstanceView(const InstanceViewContext& context) : CInstanceKindView(context) {}

CBillboardInstanceView::~CBillboardInstanceView() { Clear(); }

// Built: made, and its device objects created by a sync since.
CBillboard* CBillboardInstanceView::Built() const
{
    // A loaded billboard whose name_ is still set has no device objects yet, so it is kept out of
    // the draw list.
    return IsSet(building_) || !name_.empty() ? nullptr : GetBillboard();
}

void CBillboardInstanceView::ReleaseBillboard()
{
    if (RefPtr<CBillboard> old = billboard_.Take()) {
        // The billboard holds references to its pictures and textures, so it is let go before the
        // unused ones are released.
        old.Reset();
        ReleaseUnusedTextures();
    }
}

// The failed name and frame count are kept so that Build does not load the same thing again every
// time. Clearing name_ ends the pending request.
void CBillboardInstanceView::RememberFailure()
{
    failedKnown_ = true;
    failedName_ = name_;
    failedFrames_ = frames_;
    name_.clear();
}

void CBillboardInstanceView::Clear()
{
    // The job reads name_ and frames_ and stores the billboard, so it has to finish before any of
    // them is reset.
    WaitWhileBuilding(building_);
    ReleaseBillboard();
    name_.clear();
    frames_ = 0;
    failed_.store(false, std::memory_order_relaxed);
}

bool CBillboardInstanceView::Build(CInstance& object, const std::vector<int>&, IGraphEngine* engine)
{
    if (IsSet(building_))
        return true;
    // The exchange reads and clears the flag in one step, so a job's failure is handled once.
    if (failed_.exchange(false, std::memory_order_relaxed)) {
        RememberFailure();
    } else if (!name_.empty()) {
        if (!GetBillboard()->CreateDeviceObjects(engine))
            return false;
        name_.clear();
    }
    if (CBillboard* current = GetBillboard()) {
        if (current->IsLoaded(object.name, object.billboardFrames))
            return true;
        // The old billboard must be gone before a new load starts, because CreateJob fails when it
        // finds one.
        ReleaseBillboard();
    } else if (failedKnown_ && failedName_ == object.name && failedFrames_ == object.billboardFrames) {
        return true;
    }
    failedKnown_ = false;
    name_ = object.name;
    frames_ = object.billboardFrames;
    failed_.store(false, std::memory_order_relaxed);
    // Set after name_ and frames_; the release order keeps those writes ahead of the flag.
    building_.store(1, std::memory_order_release);
    if (PostsJobs())
        return RunOrPost(this, &CBillboardInstanceView::CreateJob);
    // Without jobs the load runs right here, and its failure is remembered at once instead of at
    // the next build.
    if (!CreateJob()) {
        failed_.store(false, std::memory_order_relaxed);
        RememberFailure();
        return false;
    }
    if (!GetBillboard()->CreateDeviceObjects(engine))
        return false;
    name_.clear();
    return true;
}

bool CBillboardInstanceView::CreateJob()
{
    if (GetBillboard())
        return FailJob(failed_, building_);
    RefPtr<CBillboard> made = NewBillboard(name_, frames_, Managers().gameTextures);
    if (!made) {
        ReportSealEngineError(Sjis("ビルボード【 %s 】\nの読み込みに失敗しました"), name_.c_str());
        return FailJob(failed_, building_);
    }
    // Stored before the build is marked as ended, so whoever sees the flag cleared also finds the
    // billboard.
    billboard_.Store(std::move(made));
    EndBuild(building_);
    return true;
}

bool CBillboardInstanceView::Update(CInstance& object, const InstanceViewFrame& frame)
{
    CBillboard* billboard = GetBillboard();
    if (!billboard || IsSet(building_))
        return true;
    // UpdateBillboardState indexes four corners and four coordinate pairs without checking.
    if (object.corners.size() < 4 || object.uvs.size() < 4)
        return false;
    // The fraction is cut off: frame 3.9 still shows picture 3.
    const auto image = static_cast<std::int32_t>(std::trunc(object.motionState.frame));
    return UpdateBillboardState(billboard, object, image, frame.view, frame.axisX, frame.axisY);
}

void CBillboardInstanceView::AddToDrawList(CDrawInstanceList& list)
{
    if (CBillboard* billboard = Built())
        list.Add(billboard);
}

bool CBillboardInstanceView::Matches(const CInstance& object, bool) const
{
    // With no billboard, or while one is loading, there is nothing to compare and the answer is
    // true.
    if (CBillboard* billboard = GetBillboard(); billboard && !IsSet(building_))
        return billboard->IsLoaded(object.name, object.billboardFrames);
    return true;
}

} // namespace sealengine
