#pragma once
#include "base/interfaces/interface.h"
#include "base/interfaces/vm.h"

// The VM module: the one process-wide VM instance of the main system.

// Releases the current VM, creates a new one for the instance handle and keeps it.
bool CreateJaffaVM(InstanceHandle instance);
// The current VM, or null; no reference added.
IVM* GetJaffaVM();
// Drops the module's own reference to the current VM.
void ReleaseJaffaVM();

namespace kelp3vm {
// Replaces the VM construction, for running the main system over a test machine.
using VMFactory = IVM* (*)(InstanceHandle instance);
void SetVMFactory(VMFactory factory);
} // namespace kelp3vm
