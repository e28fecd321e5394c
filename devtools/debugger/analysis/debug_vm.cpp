/*
 * Holds the script machine's debug interfaces and the debugger's own record of whether it has
 * paused the machine. Attaching asks the machine for each interface in turn and stops at the first
 * one missing. The paused flag makes break and run calls alternate, however often callers ask.
 */
#include "devtools/debugger/analysis/debug_vm.h"

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "base/mainsystem/main_system_registry.h"

namespace dpanalysis {

bool CDebugVM::Attach()
{
    IMainSystem* system = GetMainSystemObject();
    return Attach(system ? static_cast<IVM*>(system->QueryInterface(guids::IVM)) : nullptr);
}

bool CDebugVM::Attach(IVM* vm)
{
    // Clears the old pointers first, so interfaces of two machines never mix. After a failure the
    // ones already found stay set.
    Detach();
    vm_ = vm;
    if (!vm_)
        return false;
    debug_ = static_cast<IVMDebug*>(vm_->QueryInterface(&guids::IVMDebug));
    if (!debug_)
        return false;
    trace_ = static_cast<IVMSetTraceCallback*>(vm_->QueryInterface(&guids::IVMSetTraceCallback));
    if (!trace_)
        return false;
    pages_ = static_cast<IVMDebugPage3*>(vm_->QueryInterface(&guids::IVMDebugPage3));
    if (!pages_)
        return false;
    image_ = static_cast<IVMDebugJabFile*>(vm_->QueryInterface(&guids::IVMDebugJabFile));
    return image_ != nullptr;
}

// Only forgets the pointers; the machine is not called and the paused flag stays.
void CDebugVM::Detach()
{
    vm_ = nullptr;
    debug_ = nullptr;
    trace_ = nullptr;
    pages_ = nullptr;
    image_ = nullptr;
}

void CDebugVM::EnterBreak()
{
    if (paused_)
        return;
    if (debug_)
        debug_->Break();
    // Set even without the control interface, so the debugger's state still changes.
    paused_ = true;
}

void CDebugVM::LeaveBreak()
{
    if (!paused_)
        return;
    if (debug_)
        debug_->Go();
    paused_ = false;
}

unsigned CDebugVM::GetIP() const { return debug_ ? static_cast<unsigned>(debug_->GetIP()) : 0xFFFFFFFFu; }

int CDebugVM::GetCallDepth() const { return pages_ ? pages_->GetLocalStackCount() : 0; }

} // namespace dpanalysis
