#pragma once
#include "base/interfaces/vm_debug.h"

namespace kelp3vm {

class CJaffaVM;

// The callback the debug loop uses when no debugger installed one.
class CVMTraceCallbackDummy : public IVMTraceCallback {
public:
    bool OnTrace(int) override { return true; }
};

// Holds the debug loop's current trace callback.
class CVMSetTraceCallBack : public IVMSetTraceCallback {
public:
    explicit CVMSetTraceCallBack(CJaffaVM& vm) : vm_(vm) {}

    // In debug mode a callback also sends the running machine into the debug loop.
    bool SetTraceCallback(IVMTraceCallback* callback) override;
    IVMTraceCallback& Current() { return *current_; }
    bool IsDummy() const { return current_ == &dummy_; }

private:
    CJaffaVM& vm_;
    CVMTraceCallbackDummy dummy_;
    IVMTraceCallback* current_ = &dummy_;
};

} // namespace kelp3vm
