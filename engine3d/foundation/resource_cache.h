#pragma once
#include <atomic>
#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "base/component/ref_ptr.h"
#include "base/thread/critical_section.h"
#include "base/thread/ref_counter.h"
#include "engine3d/foundation/device_thread.h"

namespace sealengine {

// A name-keyed cache of shared resources. An object whose last user lets go
// stays until the next frame's trim, so a resource dropped and fetched again
// within one frame is not loaded twice.
//
// What T provides: AddRef(), Release() (the count left) and
// GetReferenceCount() on an atomic count, and SetOwner(cache) for the owner
// field. T's release rule: after its decrement, a count left of 1 with an
// owner set calls the owner's Remove with T's key (CCachedResource below).
//
// The cache's lock is re-entrant, as a release during a trim calls Remove on
// the same thread.
template <class T>
class CResourceCacheManager {
public:
    CResourceCacheManager() = default;
    virtual ~CResourceCacheManager() { Clear(); }
    CResourceCacheManager(const CResourceCacheManager&) = delete;
    CResourceCacheManager& operator=(const CResourceCacheManager&) = delete;

    // The object with a reference of the caller's, or null.
    RefPtr<T> Find(const std::string& name)
    {
        thread::CCriticalLock lock(section_);
        const auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : RefPtr<T>::Share(it->second.Get());
    }

    // Stores the object with a reference of the cache's; false for a null
    // object or a name already present (the first object stays).
    bool Add(const std::string& name, T* object)
    {
        if (!object)
            return false;
        thread::CCriticalLock lock(section_);
        if (entries_.count(name) != 0)
            return false;
        entries_.emplace(name, RefPtr<T>::Share(object));
        return true;
    }

    // Queues the name for the next trim; the entry itself stays.
    void Remove(const std::string& name)
    {
        thread::CCriticalLock lock(section_);
        pending_.insert(name);
    }

    // Drops every queued entry that only the cache still holds, then forgets
    // the queue. Dropping may free device objects, so it runs on the device
    // thread only; elsewhere the queue waits for the next trim.
    void Trim()
    {
        thread::CCriticalLock lock(section_);
        if (!CheckDeviceThread("resource cache trim"))
            return;
        for (const std::string& name : pending_) {
            const auto it = entries_.find(name);
            // Held by the cache alone, nobody can add a reference but
            // through Find, which waits for this lock.
            if (it != entries_.end() && it->second->GetReferenceCount() == 1)
                entries_.erase(it);
        }
        pending_.clear();
    }

    // Detaches and releases every entry; holders keep their objects, whose
    // later releases no longer reach the cache. The queued names stay.
    void Clear()
    {
        thread::CCriticalLock lock(section_);
        for (auto& [name, object] : entries_) {
            object->SetOwner(nullptr);
            object.Reset(); // in key order
        }
        entries_.clear();
    }

    std::size_t GetEntryCount()
    {
        thread::CCriticalLock lock(section_);
        return entries_.size();
    }
    bool IsPending(const std::string& name)
    {
        thread::CCriticalLock lock(section_);
        return pending_.count(name) != 0;
    }

private:
    thread::CCriticalSection section_;
    std::map<std::string, RefPtr<T>> entries_;
    std::set<std::string> pending_;
};

// The owner field of a cached object: written by the cache's Clear while
// another thread may be releasing the object.
template <class T>
using CacheOwner = std::atomic<CResourceCacheManager<T>*>;

// The count, key and owner of an object that T's cache shares by name, for T
// deriving from CCachedResource<T>: one reference, the creator's, at first.
// Its release tells the cache when only the cache still holds the object;
// the shared counts of base/component have no such rule.
template <class T>
class CCachedResource {
public:
    using Cache = CResourceCacheManager<T>;

    CCachedResource(const std::string& key, Cache* owner) : key_(key), owner_(owner) {}
    CCachedResource(const CCachedResource&) = delete;
    CCachedResource& operator=(const CCachedResource&) = delete;

    int AddRef() { return references_.Increment(); }
    // The count left; the object is gone at 0. The owner and key are read
    // before the decrement: once the count is down another thread's trim may
    // destroy the object.
    int Release()
    {
        Cache* cache = owner_.load();
        const std::string name = cache ? key_ : std::string();
        const int left = references_.Decrement();
        if (left == 1 && cache)
            cache->Remove(name);
        if (left == 0)
            delete this;
        return left;
    }
    int GetReferenceCount() { return references_.Get(); }
    void SetOwner(Cache* owner) { owner_ = owner; }
    const std::string& GetName() const { return key_; }

protected:
    virtual ~CCachedResource() = default;

private:
    thread::CRefCounter references_;
    std::string key_;
    CacheOwner<T> owner_;
};

} // namespace sealengine
