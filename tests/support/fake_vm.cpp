/*
 * Puts a scripted machine in place of the real one by installing a factory in the VM module. The
 * machines keep little of their own: they take their behaviour from the current FakeVMScript and
 * write their counts back into it.
 */
#include "tests/support/fake_vm.h"

#include "base/component/ref_counted.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "tests/support/empty_debug_views.h"
#include "vm/jaffa_vm_module.h"

namespace testsupport {
namespace {

// Borrowed from the live ScopedFakeVM. The machines use it unchecked, so the scope must outlast
// their use.
FakeVMScript* g_script = nullptr;

class FakeVM final : public CRefCounted<IVM>, public IVMDebugMode, public IVMGameMsg {
public:
    bool Init(IMainSystem* mainSystem, IInitMainSystem* init) override
    {
        // Kept because Run is given no main system to pass on to the script.
        mainSystem_ = mainSystem;
        ++g_script->inits;
        return g_script->init(mainSystem, init);
    }
    bool Run() override
    {
        ++g_script->runs;
        if (g_script->run)
            g_script->run(mainSystem_);
        return true;
    }
    // Each answer is cast to the interface asked for before it becomes void*, since the base parts
    // lie at different addresses.
    void* QueryInterface(const GUID* id) override
    {
        if (id && *id == guids::IVMGameMsg)
            return static_cast<IVMGameMsg*>(this);
        if (id && *id == guids::IVMDebugMode && g_script->answersDebugMode)
            return static_cast<IVMDebugMode*>(this);
        if (id && g_script->answersDebugViews) {
            if (*id == guids::IVMDebug)
                return static_cast<IVMDebug*>(&views_);
            if (*id == guids::IVMSetTraceCallback)
                return static_cast<IVMSetTraceCallback*>(&views_);
            if (*id == guids::IVMDebugPage3)
                return static_cast<IVMDebugPage3*>(&views_);
            if (*id == guids::IVMDebugJabFile)
                return static_cast<IVMDebugJabFile*>(&views_);
        }
        return nullptr;
    }
    int Reserved(int) override { return 0; }
    bool IsDebugMode() override { return g_script->debugMode; }
    int GetMessageCount() override { return g_script->messageCount; }

private:
    IMainSystem* mainSystem_ = nullptr;
    EmptyDebugViews views_;
};

IVM* MakeFakeVM(InstanceHandle)
{
    if (!g_script->makesMachine)
        return nullptr;
    ++g_script->created;
    return new FakeVM;
}

} // namespace

ScopedFakeVM::ScopedFakeVM(FakeVMScript& script)
{
    // Set before the factory, which reads it on its first call.
    g_script = &script;
    kelp3vm::SetVMFactory(MakeFakeVM);
}

ScopedFakeVM::~ScopedFakeVM()
{
    kelp3vm::SetVMFactory(nullptr);
    g_script = nullptr;
}

} // namespace testsupport
