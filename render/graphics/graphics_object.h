#pragma once
#include <set>
#include <utility>
#include <vector>

#include "base/component/ref_counted.h"
#include "base/component/ref_ptr.h"

namespace graphengine {

class CGraphEngine;

// The engine's list of one kind of graphics object: it holds one reference to
// each listed object; objects whose count fell back to 1 wait as release
// candidates until the next collection, so nothing is freed mid-frame.
template <class T>
class CGraphicsObjectManager {
public:
    virtual ~CGraphicsObjectManager() { ReleaseAll(); }

    // Takes over the caller's reference.
    void Add(T* object) { objects_.push_back(RefPtr<T>::Adopt(object)); }
    void AddCandidate(T* object) { candidates_.insert(object); }
    // The listed objects as they are now, oldest first.
    std::vector<T*> Objects() const
    {
        std::vector<T*> objects;
        objects.reserve(objects_.size());
        for (const RefPtr<T>& object : objects_)
            objects.push_back(object.Get());
        return objects;
    }

    // Frees the candidates that only the list still holds.
    void Collect()
    {
        const std::vector<T*> candidates(candidates_.begin(), candidates_.end());
        for (T* object : candidates) {
            // The probe itself drops the count to 1 again and re-adds the object; the set is emptied below.
            object->AddRef();
            if (object->Release() != 1)
                continue;
            for (auto it = objects_.begin(); it != objects_.end(); ++it)
                if (it->Get() == object) {
                    RefPtr<T> held = std::move(*it); // let go of once out of the list
                    objects_.erase(it);
                    break;
                }
        }
        candidates_.clear();
    }

    // Releases every listed object, newest first, and forgets the candidates.
    void ReleaseAll()
    {
        std::vector<RefPtr<T>> objects;
        objects.swap(objects_);
        candidates_.clear();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            it->Reset();
        candidates_.clear(); // objects still held elsewhere report themselves while released
    }

private:
    std::vector<RefPtr<T>> objects_;
    std::set<T*> candidates_;
};

// Reference counting of every graphics object: one reference at construction;
// when the count falls from 2 to 1 the object tells its list (the remaining
// reference may be the list's own).
template <class Interface>
class CGraphicsObject : public CRefCounted<Interface> {
public:
    int Release() override
    {
        const int left = CRefCounted<Interface>::Release();
        if (left == 1)
            OnLastOutsideReference();
        return left;
    }

protected:
    explicit CGraphicsObject(CGraphEngine* engine) : engine_(engine) {}
    ~CGraphicsObject() override = default;
    virtual void OnLastOutsideReference() = 0;
    CGraphEngine* engine_;
};

} // namespace graphengine
