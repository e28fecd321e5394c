#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/window.h"

namespace kelp3vm {

// The script machine. Until the interpreter exists it loads no image: it lets
// the components finish their start, then keeps the window's messages flowing
// until the player closes it (at once when there is no display to close it on).
class CJaffaVM : public CRefCounted<IVM>, public IVMDebugMode, private IVMGameMsg {
public:
    explicit CJaffaVM(InstanceHandle instance) : instance_(instance) {}

    bool Init(IMainSystem* mainSystem, IInitMainSystem* init) override;
    bool Run() override;
    void* QueryInterface(const GUID* id) override;
    int Reserved(int) override { return 0; }

    bool IsDebugMode() override { return false; }

private:
    int GetMessageCount() override { return 0; }

    InstanceHandle instance_;
    IWinMsg* pump_ = nullptr;
};

} // namespace kelp3vm
