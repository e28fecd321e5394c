#include "vm/jaffa_vm.h"

#include "base/interfaces/main_system.h"

namespace kelp3vm {

bool CJaffaVM::Init(IMainSystem* mainSystem, IInitMainSystem* init)
{
    if (!mainSystem || !init)
        return false;
    return init->InitComponents();
}

bool CJaffaVM::Run()
{
    return true;
}

void* CJaffaVM::QueryInterface(const GUID* id)
{
    if (!id)
        return nullptr;
    if (*id == guids::IVMGameMsg)
        return static_cast<IVMGameMsg*>(this);
    if (*id == guids::IVMDebugMode)
        return static_cast<IVMDebugMode*>(this);
    return nullptr;
}

} // namespace kelp3vm
