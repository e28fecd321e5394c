#pragma once
#include "base/interfaces/interface.h"

namespace partsengine {

// The reference count of the flat objects: one reference at creation, gone
// when the last is released. The engine's cache reads the count to find the
// animations only it still holds.
class CFlatRefCounted : public IInterface {
public:
    int AddRef() override { return ++refs_; }
    int Release() override
    {
        const int left = --refs_;
        if (left <= 0) {
            delete this;
            return 0;
        }
        return left;
    }
    int GetRefCount() const { return refs_; }

protected:
    CFlatRefCounted() = default;
    ~CFlatRefCounted() override = default;
    CFlatRefCounted(const CFlatRefCounted&) = delete;
    CFlatRefCounted& operator=(const CFlatRefCounted&) = delete;

private:
    int refs_ = 1;
};

} // namespace partsengine
