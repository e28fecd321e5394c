#pragma once
#include "base/thread/ref_counter.h"

// An atomic reference count, for objects that another thread may take and
// drop. Release never reports a count below 0.
template <class Base>
class CSharedRefCounted : public Base {
public:
    int AddRef() override { return refs_.Increment(); }
    int Release() override
    {
        const int left = refs_.Decrement();
        if (left <= 0) {
            delete this;
            return 0;
        }
        return left;
    }
    // A snapshot: another thread may change it at once.
    int GetRefCount() const { return refs_.Get(); }

protected:
    ~CSharedRefCounted() override = default;

private:
    mutable thread::CRefCounter refs_;
};
