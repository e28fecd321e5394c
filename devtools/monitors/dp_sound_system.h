#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/debug_plugin.h"
#include "base/interfaces/interface.h"

namespace dpsound {

// Debugger plug-in object; its windows arrive with the debugger itself.
class CDPSoundSystem final : public CRefCounted<IJaffaDebugPlugin> {
public:
    bool Init() override { return true; }
    void Open() override {}
    void Close() override {}
    const char* GetMenuCaption() override { return "DPSound"; }
};

} // namespace dpsound

// Replaces the DPSound slot's object with a new one; always true.
bool CreateDPSound(InstanceHandle instance);
void ReleaseDPSound();
// The slot's object without a reference added, or null.
dpsound::CDPSoundSystem* GetDPSound();
