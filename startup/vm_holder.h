#pragma once
#include "base/component/ref_ptr.h"
#include "base/interfaces/interface.h"

class IVM;
class IVMDebugMode;

namespace kelp0 {

// The main system's hold on the script machine: its own reference, and the
// machine's debug-mode view cached on first use.
class CVM {
public:
    CVM() = default;
    CVM(const CVM&) = delete;
    CVM& operator=(const CVM&) = delete;
    ~CVM();

    bool Create(InstanceHandle instance);
    // Forgets the cached view, then lets go of both references to the machine.
    void Drop();
    bool IsDebugMode();
    // Whether the script stopped on an error or a warning it did not continue past.
    bool ScriptFailed() const;
    IVM* Get() const { return vm_.Get(); }

private:
    RefPtr<IVM> vm_;
    IVMDebugMode* debugMode_ = nullptr;
};

} // namespace kelp0
