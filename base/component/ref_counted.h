/*
 * Adds a reference count to an interface class; the object deletes itself when the last reference
 * is released.
 */
#pragma once
#include "base/interfaces/interface.h"

// Plain single-threaded reference count for main-thread objects.
template <class Base>
class CRefCounted : public Base {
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
    ~CRefCounted() override = default;

private:
    // Starts at 1: the creator already holds a reference and must release it.
    int refs_ = 1;
};
