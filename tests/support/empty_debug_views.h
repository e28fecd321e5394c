/*
 * Answers the debugger interfaces with fixed values and keeps no state, so no answer depends on an
 * earlier call. Commands report success but change nothing. A fake derives from it and overrides
 * only the calls its test plays: FakeDebugVM replaces the position, the run control, the trace
 * callback and the call depth, and leaves the tables as they are here.
 */
#pragma once
// The debugger's views of a machine for tests: every table empty, every
// command accepted. Fakes override what they play.
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"

namespace testsupport {

class EmptyDebugViews : public IVMDebug, public IVMSetTraceCallback, public IVMDebugPage3, public IVMDebugJabFile {
public:
    // Answers true but drops the pointer, so no trace arrives unless a fake overrides this and
    // keeps it.
    bool SetTraceCallback(IVMTraceCallback*) override { return true; }

    int GetIP() override { return 0; }
    bool Break() override { return true; }
    void Go() override {}
    void Step() override {}

    const char* GetFunctionName(int) override { return nullptr; }
    const char* GetStructName(int) override { return nullptr; }
    // Locals count as -1 where globals and members count as 0; a loop from 0 up to either runs no
    // turn.
    int GetLocalCount(int) override { return -1; }
    int GetLocalType(int, int) override { return -1; }
    const char* GetLocalName(int, int) override { return nullptr; }
    int GetGlobalCount() override { return 0; }
    int GetGlobalType(int) override { return -1; }
    const char* GetGlobalName(int) override { return nullptr; }
    int GetMemberCount(int) override { return 0; }
    int GetMemberType(int, int) override { return -1; }
    const char* GetMemberName(int, int) override { return nullptr; }

    int GetPageTableSize() override { return 0; }
    IMemory* GetPageMemory(int) override { return nullptr; }
    int GetLocalPageNumber() override { return -1; }
    int GetCurrentLocalPageNumber() override { return -1; }
    int GetStructPageNumber() override { return -1; }
    int GetPageKind(int) override { return -1; }
    int GetLayoutIndex(int) override { return -1; }
    int GetStructNumber(int) override { return -1; }
    int GetGlobalPageNumber() override { return -1; }
    int GetDimensionLevel(int) override { return -1; }
    int GetArrayType(int) override { return -1; }
    // A fake may override this depth alone, as FakeDebugVM does: each entry below it then still
    // answers -1.
    int GetLocalStackCount() override { return 0; }
    int GetLocalStackEntry(int) override { return -1; }
    int GetElementStruct(int) override { return -1; }
    int GetRefCount(int) override { return -1; }
    int GetThisPage(int) override { return -1; }
    int GetStructStackCount() override { return 0; }
    int GetStructStackEntry(int) override { return -1; }
};

} // namespace testsupport
