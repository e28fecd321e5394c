/*
 * Passes debug-mode queries on to the VM it borrows, which must outlive this object.
 */
#pragma once
#include "base/interfaces/main_system_services.h"
#include "startup/vm_holder.h"

namespace kelp0 {

class CDebugMode : public IDebugMode {
public:
    explicit CDebugMode(CVM& vm) : vm_(vm) {}
    bool IsDebugMode() override { return vm_.IsDebugMode(); }

private:
    CVM& vm_;
};

} // namespace kelp0
