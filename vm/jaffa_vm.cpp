#include "vm/jaffa_vm.h"

#include "base/interfaces/main_system.h"
#include "platform/clock/clock.h"
#include "platform/ui/display_mode.h"

namespace kelp3vm {

bool CJaffaVM::Init(IMainSystem* mainSystem, IInitMainSystem* init)
{
    if (!mainSystem || !init)
        return false;
    pump_ = static_cast<IWinMsg*>(mainSystem->QueryInterface(guids::IWinMsg2));
    return init->InitComponents();
}

bool CJaffaVM::Run()
{
    if (!pump_ || platform::ui::IsHeadless())
        return true;
    while (pump_->PumpMessages())
        platform::clock::SleepMilliseconds(10);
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
