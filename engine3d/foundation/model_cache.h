#pragma once
#include <string>

#include "base/thread/critical_section.h"
#include "engine3d/foundation/resource_cache.h"
#include "engine3d/foundation/resource_manager.h"

namespace sealengine {

// The files a model is built from; the bytes stay the cache's.
struct CModelSource {
    std::string name; // the model name, the cache key
    const unsigned char* pol = nullptr;
    int polSize = 0;
    const unsigned char* opr = nullptr; // null with 0 for no property text
    int oprSize = 0;
    std::string polFileName;
    CResourceManager* resources = nullptr; // the manager read from
};

// A resource manager's models of type T, shared by name: each built once
// from "N\N.pol" and, when there is one, "N\N.opr" by
// T::FromSource(source, cache) (one reference, the caller's, or null), and
// kept until the frame's trim finds it held by the cache alone. T derives
// from CCachedResource<T>; the layer that defines T reaches its cache as
// resources.Store<CModelCache<T>>().
template <class T>
class CModelCache final : public CResourceStore {
public:
    using Cache = CResourceCacheManager<T>;

    explicit CModelCache(CResourceManager& resources) : resources_(resources) {}

    // The model with a reference of the caller's, or null when its ".pol"
    // file is missing, a file cannot be read or the build fails.
    RefPtr<T> Get(const std::string& name)
    {
        // Held while the model builds: two threads never build one name twice.
        thread::CCriticalLock lock(lock_);
        if (RefPtr<T> cached = cache_.Find(name))
            return cached;
        CResourceData pol;
        const std::string polFileName = CResourceManager::MakePolFileName(name);
        if (!resources_.ReadFile(polFileName, pol) || !pol.HasData())
            return nullptr;
        CResourceData opr;
        if (!resources_.ReadFile(CResourceManager::MakeOprFileName(name), opr))
            return nullptr;
        CModelSource source;
        source.name = name;
        source.pol = pol.GetData();
        source.polSize = pol.GetSize();
        source.opr = opr.HasData() ? opr.GetData() : nullptr;
        source.oprSize = opr.HasData() ? opr.GetSize() : 0;
        source.polFileName = polFileName;
        source.resources = &resources_;
        auto model = RefPtr<T>::Adopt(T::FromSource(source, &cache_));
        if (!model)
            return nullptr;
        if (!cache_.Add(name, model.Get())) {
            model->SetOwner(nullptr);
            return nullptr;
        }
        return model;
    }

    Cache& Entries() { return cache_; }

    void TrimStore() override { cache_.Trim(); }
    void EmptyStore() override
    {
        thread::CCriticalLock lock(lock_);
        cache_.Clear();
    }

private:
    CResourceManager& resources_;
    thread::CCriticalSection lock_;
    Cache cache_;
};

} // namespace sealengine
