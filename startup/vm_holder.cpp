#include "startup/vm_holder.h"

#include "base/interfaces/vm.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "startup/component_manager.h"
#include "vm/image/hll_library_table.h"
#include "vm/jaffa_vm.h"
#include "vm/jaffa_vm_module.h"

namespace kelp0 {

CVM::~CVM() { Drop(); }

bool CVM::Create(InstanceHandle instance)
{
    Drop();
    // Images the machine loads bind the built-in library names to what the components serve.
    kelp3vm::SetScriptLibraryResolver(&CComponentManager::FindScriptLibrary);
    if (!CreateJaffaVM(instance))
        return false;
    vm_ = RefPtr<IVM>::Share(GetJaffaVM());
    if (!vm_)
        return ShowErrorMessage("%s", platform::text::Sjis("VMの作成に失敗しました"));
    return true;
}

void CVM::Drop()
{
    debugMode_ = nullptr;
    vm_.Reset();
    ReleaseJaffaVM();
}

bool CVM::IsDebugMode()
{
    if (!vm_)
        return false;
    if (!debugMode_)
        debugMode_ = static_cast<IVMDebugMode*>(vm_->QueryInterface(&guids::IVMDebugMode));
    return debugMode_ && debugMode_->IsDebugMode();
}

bool CVM::ScriptFailed() const
{
    // A machine of another make (a test's) keeps no such record.
    const auto* machine = dynamic_cast<const kelp3vm::CJaffaVM*>(vm_.Get());
    return machine && machine->ScriptFailed();
}

} // namespace kelp0
