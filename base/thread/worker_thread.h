#pragma once
#include <atomic>

#include "base/interfaces/worker_thread.h"

namespace thread {

// A worker job that calls one member of an object. It holds a plain
// pointer: the object's owner waits for the worker before the object goes.
template <class T, class R>
class CWorkerThread final : public IWorkerThread {
public:
    using Body = R (T::*)();

    CWorkerThread(T* object, Body body) : object_(object), body_(body) {}
    int AddRef() override { return ++refs_; }
    int Release() override
    {
        const int left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    void Run() override { (object_->*body_)(); }

private:
    std::atomic<int> refs_{1};
    T* object_;
    Body body_;
};

} // namespace thread
