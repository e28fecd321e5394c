#include "tests/support/fake_vm.h"

#include "base/component/ref_counted.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_debug.h"
#include "vm/jaffa_vm_module.h"

namespace testsupport {
namespace {

FakeVMScript* g_script = nullptr;

// The debugger's views of a machine without a script: every table is empty.
class EmptyDebugViews final : public IVMDebug, public IVMSetTraceCallback, public IVMDebugPage3,
                              public IVMDebugJabFile {
public:
    bool SetTraceCallback(IVMTraceCallback*) override { return true; }

    int GetIP() override { return 0; }
    bool Break() override { return true; }
    void Go() override {}
    void Step() override {}

    const char* GetFunctionName(int) override { return nullptr; }
    const char* GetStructName(int) override { return nullptr; }
    int GetLocalCount(int) override { return -1; }
    int GetLocalType(int, int) override { return -1; }
    const char* GetLocalName(int, int) override { return nullptr; }
    int GetGlobalCount() override { return 0; }
    int GetGlobalType(int) override { return -1; }
    const char* GetGlobalName(int) override { return nullptr; }
    int GetMemberCount(int) override { return 0; }
    int GetMemberType(int, int) override { return -1; }
    const char* GetMemberName(int, int) override { return nullptr; }

    int GetPageTableSize() override { return 0; }
    IMemory* GetPageMemory(int) override { return nullptr; }
    int GetLocalPageNumber() override { return -1; }
    int GetCurrentLocalPageNumber() override { return -1; }
    int GetStructPageNumber() override { return -1; }
    int GetPageKind(int) override { return -1; }
    int GetLayoutIndex(int) override { return -1; }
    int GetStructNumber(int) override { return -1; }
    int GetGlobalPageNumber() override { return -1; }
    int GetDimensionLevel(int) override { return -1; }
    int GetArrayType(int) override { return -1; }
    int GetLocalStackCount() override { return 0; }
    int GetLocalStackEntry(int) override { return -1; }
    int GetElementStruct(int) override { return -1; }
    int GetRefCount(int) override { return -1; }
    int GetThisPage(int) override { return -1; }
    int GetStructStackCount() override { return 0; }
    int GetStructStackEntry(int) override { return -1; }
};

class FakeVM final : public CRefCounted<IVM>, public IVMDebugMode, public IVMGameMsg {
public:
    bool Init(IMainSystem* mainSystem, IInitMainSystem* init) override
    {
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
    g_script = &script;
    kelp3vm::SetVMFactory(MakeFakeVM);
}

ScopedFakeVM::~ScopedFakeVM()
{
    kelp3vm::SetVMFactory(nullptr);
    g_script = nullptr;
}

} // namespace testsupport
