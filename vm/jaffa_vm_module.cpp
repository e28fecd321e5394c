/*
 * Holds one VM pointer and swaps it on creation, building through the installed factory when there
 * is one.
 */
#include "vm/jaffa_vm_module.h"

#include "vm/jaffa_vm.h"

namespace {
IVM* g_vm = nullptr;
kelp3vm::VMFactory g_factory = nullptr;
} // namespace

bool CreateJaffaVM(InstanceHandle instance)
{
    ReleaseJaffaVM();
    g_vm = g_factory ? g_factory(instance) : new kelp3vm::CJaffaVM(instance);
    return true;
}

IVM* GetJaffaVM() { return g_vm; }

void ReleaseJaffaVM()
{
    if (IVM* vm = g_vm) {
        // Cleared first, so GetJaffaVM returns null while Release runs.
        g_vm = nullptr;
        vm->Release();
    }
}

namespace kelp3vm {
void SetVMFactory(VMFactory factory) { g_factory = factory; }
} // namespace kelp3vm
