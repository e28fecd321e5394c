#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"

namespace dpparts {

// Debugger plug-in object; its windows arrive with the debugger itself.
class DPParts final : public CRefCounted<IJaffaDebugPlugin> {
public:
    bool Init() override { return true; }
    void Open() override {}
    void Close() override {}
    const char* GetMenuCaption() override { return "DPParts"; }
};

} // namespace dpparts

// The DPParts component as the main system lists it.
extern const ComponentDescriptor kDPPartsComponent;
// The slot's object without a reference added, or null.
dpparts::DPParts* GetDPParts();
