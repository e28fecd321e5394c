#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"

namespace dpanalysis {

// Debugger plug-in object; its windows arrive with the debugger itself.
class CApp final : public CRefCounted<IJaffaDebugPlugin> {
public:
    bool Init() override { return true; }
    void Open() override {}
    void Close() override {}
    const char* GetMenuCaption() override { return "DPAnalysis"; }
};

} // namespace dpanalysis

// The DPAnalysis component as the main system lists it.
extern const ComponentDescriptor kDPAnalysisComponent;
// The slot's object without a reference added, or null.
dpanalysis::CApp* GetDPAnalysis();
