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
            Destroy();
            return 0;
        }
        return left;
    }
    // A snapshot: another thread may change it at once.
    int GetRefCount() const { return refs_.Get(); }

protected:
    ~CSharedRefCounted() override = default;

private:
    // Out of line: g++ 12, inlining the delete into a holder of a class with
    // this base at an offset, guesses a wrong free of the base's address.
    [[gnu::noinline]] void Destroy() { delete this; }

    mutable thread::CRefCounter refs_;
};
