/*
 * Keeps a scene's objects in numbered slots and drives them once per frame. Creation hands each
 * object the list's current loading mode and resource manager, and the two setters later push
 * changes to the objects already in slots. A slot's number stays valid until its object is
 * released, because emptying a slot never shifts the others. Update skips empty slots and moves
 * each object's trackers before its pose.
 */
#include "engine3d/scene/instance_list.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace sealengine {

std::int32_t FrameStep(std::int32_t elapsed, std::int32_t speed, bool useSpeed)
{
    if (!useSpeed)
        return elapsed;
    // Any speed the script sets: the product is held to the int32 range.
    const long long step = (long long)elapsed * speed;
    // With elapsed 16 and speed 200000000 the product 3200000000 becomes 2147483647 instead of
    // wrapping negative.
    return std::int32_t(std::clamp<long long>(step, INT32_MIN, INT32_MAX));
}

CInstanceList::CInstanceList(thread::CWorkerThreadManager* worker) : worker_(worker) {}

CInstanceList::~CInstanceList() { ReleaseAll(); }

RefPtr<CInstance> CInstanceList::CreateInstance(C2DDetection* detection)
{
    auto object = RefPtr<CInstance>::Adopt(new CInstance(worker_, detection));
    object->threadLoading = loadingMode_;
    // The object stores a plain pointer to this list, so a reference held elsewhere does not keep
    // the list alive.
    object->SetOwner(this);
    object->SetResourceManager(resources_);
    return object;
}

std::int32_t CInstanceList::AddInstance(C2DDetection* detection)
{
    // With slots A, empty, B the new object gets number 1; with all three filled it is appended as
    // 3.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (!slots_[i]) {
            slots_[i] = CreateInstance(detection);
            return std::int32_t(i);
        }
    // A further slot's number might not fit the int32 result.
    if (slots_.size() >= std::size_t(INT32_MAX))
        return -1;
    slots_.push_back(CreateInstance(detection));
    return std::int32_t(slots_.size() - 1);
}

bool CInstanceList::ReleaseInstance(std::int32_t number)
{
    if (number < 0 || std::size_t(number) >= slots_.size())
        return false;
    slots_[std::size_t(number)].Reset(); // the slot is empty before its object goes
    return true;
}

void CInstanceList::ReleaseAll()
{
    // Each slot is emptied before its object goes: a release that looks
    // linked objects up sees no dead one.
    for (RefPtr<CInstance>& slot : slots_)
        slot.Reset();
    slots_.clear();
}

CInstance* CInstanceList::Get(std::int32_t number) const
{
    if (number < 0 || std::size_t(number) >= slots_.size())
        return nullptr;
    return slots_[std::size_t(number)].Get();
}

bool CInstanceList::IsLoading() const
{
    return std::any_of(slots_.begin(), slots_.end(), [](const RefPtr<CInstance>& o) { return o && o->IsLoading(); });
}

bool CInstanceList::Update(std::int32_t elapsed, std::int32_t speed)
{
    for (const RefPtr<CInstance>& object : slots_) {
        if (!object)
            continue;
        object->ApplyDueParticleFrameRange();
        const std::int32_t step = FrameStep(elapsed, speed, object->useSpeed);
        object->motionState.Advance(step, object->frameRate);
        object->nextMotionState.Advance(step, object->frameRate);
        // The pose comes last because it reads the motion, or the blend of two, at the positions
        // just advanced.
        object->UpdateMotion(step);
    }
    return true;
}

void CInstanceList::SetLoadingMode(bool threadLoading)
{
    // Kept as well for objects created later.
    loadingMode_ = threadLoading;
    for (const RefPtr<CInstance>& object : slots_)
        if (object)
            object->threadLoading = threadLoading;
}

void CInstanceList::SetResourceManager(CResourceManager* resources)
{
    resources_ = resources;
    for (const RefPtr<CInstance>& object : slots_)
        if (object)
            object->SetResourceManager(resources);
}

} // namespace sealengine
