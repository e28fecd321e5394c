#pragma once
#include <string>

#include "base/thread/ref_counter.h"
#include "engine3d/core/resource_cache.h"

class IGraph;
class ISurfaceFactory;

namespace sealengine {

// What the polygon cache needs of a model: a count under its own lock, the
// cache as owner and the model name as key. The polygon-data class derives
// from it and is made through CResourceManager::Builders.
class CPolyDataBase {
public:
    using Cache = CResourceCacheManager<CPolyDataBase>;

    CPolyDataBase(const std::string& name, Cache* owner) : key_(name), owner_(owner) {} // one reference
    CPolyDataBase(const CPolyDataBase&) = delete;
    CPolyDataBase& operator=(const CPolyDataBase&) = delete;

    int AddRef() { return references_.Increment(); }
    // The count left; the object is gone at 0.
    int Release()
    {
        const int left = CachedRelease(references_, owner_, key_);
        if (left == 0)
            delete this;
        return left;
    }
    void SetOwner(Cache* owner) { owner_ = owner; }
    const std::string& GetName() const { return key_; }

protected:
    virtual ~CPolyDataBase() = default;

private:
    thread::CRefCounter references_;
    std::string key_;
    CacheOwner<CPolyDataBase> owner_;
};

// A motion as the manager hands it out: reference counted, never cached.
class CMotionDataBase {
public:
    CMotionDataBase() = default; // one reference
    CMotionDataBase(const CMotionDataBase&) = delete;
    CMotionDataBase& operator=(const CMotionDataBase&) = delete;

    int AddRef() { return references_.Increment(); }
    int Release()
    {
        const int left = references_.Decrement();
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~CMotionDataBase() = default;

private:
    thread::CRefCounter references_;
};

// The files a model is built from; the bytes stay the manager's.
struct CPolyDataSource {
    std::string name; // the model name, the cache key
    const unsigned char* pol = nullptr;
    int polSize = 0;
    const unsigned char* opr = nullptr; // null with 0 for no property text
    int oprSize = 0;
    std::string polFileName;
    ISurfaceFactory* surfaceFactory = nullptr;
    IGraph* graph = nullptr;
    void* gameTextures = nullptr; // the manager's game texture manager, or null
};

} // namespace sealengine
