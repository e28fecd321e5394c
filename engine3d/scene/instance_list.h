#pragma once
#include <cstdint>
#include <vector>

#include "base/component/ref_ptr.h"
#include "engine3d/scene/instance.h"

namespace fileimage {
class CFileImageMaker;
class CFileImageAnalyser;
} // namespace fileimage

namespace sealengine {

// The objects of one scene, numbered by slot. Freed slots stay in the list
// and are reused lowest first; the list holds one reference of each object.
class CInstanceList {
public:
    explicit CInstanceList(thread::CWorkerThreadManager* worker);
    virtual ~CInstanceList();
    CInstanceList(const CInstanceList&) = delete;
    CInstanceList& operator=(const CInstanceList&) = delete;

    // A new object with the list's worker, loading mode, resource manager
    // and connections; the caller holds its one reference.
    RefPtr<CInstance> CreateInstance(C2DDetection* detection);
    // A new object in the lowest empty slot, else appended: its number.
    std::int32_t AddInstance(C2DDetection* detection);
    // Releases the object of a slot and empties the slot; false for a number
    // outside the list.
    bool ReleaseInstance(std::int32_t number);
    // Releases every object in slot order and empties the list.
    void ReleaseAll();

    // The object of a slot, or null (outside the list, or an empty slot).
    CInstance* Get(std::int32_t number) const;
    // Slots, empty ones included.
    std::int32_t GetSlotCount() const { return std::int32_t(slots_.size()); }

    // True while any object has a load pending.
    bool IsLoading() const;
    // Advances every object's trackers and pose by the frame time (times the
    // speed for objects that use it). Always true.
    bool Update(std::int32_t elapsed, std::int32_t speed);

    // The list's section of the scene state image: the slot count, each slot
    // (1 and the object's record, or 0), the loading mode. Reading reuses the
    // objects of filled slots and releases those of slots the image leaves
    // empty or drops.
    bool SaveState(fileimage::CFileImageMaker& image) const;
    bool LoadState(fileimage::CFileImageAnalyser& image, C2DDetection* detection);

    // Copied into every object, present and future.
    void SetLoadingMode(bool threadLoading);
    bool GetLoadingMode() const { return loadingMode_; }
    void SetResourceManager(CResourceManager* resources);
    CResourceManager* GetResourceManager() const { return resources_; }

private:
    std::vector<RefPtr<CInstance>> slots_;
    thread::CWorkerThreadManager* worker_;
    bool loadingMode_ = true;
    CResourceManager* resources_ = nullptr;
};

// The step of one frame: elapsed times speed, held to the int32 range.
std::int32_t FrameStep(std::int32_t elapsed, std::int32_t speed, bool useSpeed);

} // namespace sealengine
