/*
 * Swaps the debug loop's trace callback, null bringing back the dummy.
 */
#include "vm/debug/vm_set_trace_callback.h"

#include "vm/jaffa_vm.h"

namespace kelp3vm {

bool CVMSetTraceCallBack::SetTraceCallback(IVMTraceCallback* callback)
{
    if (!callback) {
        current_ = &dummy_;
        return true;
    }
    // Installed even outside debug mode, where the result is false.
    current_ = callback;
    const bool debug = vm_.IsDebugMode();
    if (debug && vm_.RunState() == CJaffaVM::kRunning)
        vm_.SetRunState(CJaffaVM::kDebugLoop);
    return debug;
}

} // namespace kelp3vm
