#pragma once
// A script machine reduced to its five debug interfaces, driven by the test:
// it reports the position and call depth it is given, counts the debugger's
// break, run and step requests, and calls the installed trace callback.
#include <vector>

#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "tests/support/empty_debug_views.h"

namespace testsupport {

class FakeDebugVM final : public IVM, public EmptyDebugViews {
public:
    // The machine moved to offset at this call depth and calls the trace callback, as its debug loop does.
    void Trace(int offset, int depth)
    {
        ip = offset;
        callDepth = depth;
        if (callback)
            callback->OnTrace(offset);
    }
    // Whether the debugger holds the machine: a break came after the last run or step.
    bool Held() const { return held; }

    int ip = 0;
    int callDepth = 1;
    int breaks = 0, goes = 0, steps = 0;
    bool held = false;
    bool answersDebug = true; // false: no IVMDebug, as outside debug mode
    IVMTraceCallback* callback = nullptr;

    // IVM
    bool Init(IMainSystem*, IInitMainSystem*) override { return true; }
    bool Run() override { return true; }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    void* QueryInterface(const GUID* id) override
    {
        if (!id)
            return nullptr;
        if (*id == guids::IVMDebug)
            return answersDebug ? static_cast<IVMDebug*>(this) : nullptr;
        if (*id == guids::IVMSetTraceCallback)
            return static_cast<IVMSetTraceCallback*>(this);
        if (*id == guids::IVMDebugPage3)
            return static_cast<IVMDebugPage3*>(this);
        if (*id == guids::IVMDebugJabFile)
            return static_cast<IVMDebugJabFile*>(this);
        return nullptr;
    }
    int Reserved(int) override { return 0; }

    // IVMDebug
    int GetIP() override { return ip; }
    bool Break() override
    {
        ++breaks;
        held = true;
        return true;
    }
    void Go() override
    {
        ++goes;
        held = false;
    }
    void Step() override
    {
        ++steps;
        held = false;
    }

    // IVMSetTraceCallback
    bool SetTraceCallback(IVMTraceCallback* c) override
    {
        callback = c;
        return true;
    }

    // IVMDebugPage3
    int GetLocalStackCount() override { return callDepth; }
};

} // namespace testsupport
