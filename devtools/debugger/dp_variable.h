#pragma once
#include "base/component/ref_counted.h"
#include "base/interfaces/debug_plugin.h"
#include "base/interfaces/interface.h"

namespace dpvariable {

// Debugger plug-in object; its windows arrive with the debugger itself.
class CApp final : public CRefCounted<IJaffaDebugPlugin> {
public:
    bool Init() override { return true; }
    void Open() override {}
    void Close() override {}
    const char* GetMenuCaption() override { return "DPVariable"; }
};

} // namespace dpvariable

// Replaces the DPVariable slot's object with a new one; always true.
bool CreateDPVariable(InstanceHandle instance);
void ReleaseDPVariable();
// The slot's object without a reference added, or null.
dpvariable::CApp* GetDPVariable();
