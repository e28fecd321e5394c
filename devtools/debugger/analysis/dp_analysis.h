#pragma once
#include <string>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"
#include "devtools/debugger/analysis/breakpoints.h"
#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/debug_vm.h"
#include "devtools/debugger/analysis/stepper.h"

class IIDEWnd;

namespace dpanalysis {

// Debugger plug-in object; its windows arrive with the debugger itself.
class CApp final : public CRefCounted<IJaffaDebugPlugin> {
public:
    // Works when the main system and the script machine hand out what the
    // debugger reads: the start-up settings and the machine's debug views.
    bool Init() override;
    // No window yet: nothing opens.
    bool Open() override { return false; }
    bool Close() override { return true; }
    const char* GetMenuCaption() override;

    // The debug-information file Init derived from the code name.
    const std::string& GetDebugImagePath() const { return debugImagePath_; }
    // Reads that file into the tables; false leaves the window closed.
    bool LoadDebugImage() { return image_.LoadFile(debugImagePath_, state_.files); }

    SDebuggerState& State() { return state_; }
    const CDebugImage& Image() const { return image_; }
    CDebugVM& DebugVM() { return vm_; }
    CBreakpointList& Breakpoints() { return breakpoints_; }
    CStepper& Stepper() { return stepper_; }

private:
    IIDEWnd* ideWnd_ = nullptr;
    std::string debugImagePath_;
    SDebuggerState state_;
    CDebugImage image_;
    CDebugVM vm_;
    // Outlives every window: the records stay when the window closes and opens again.
    CBreakpointList breakpoints_;
    CStepper stepper_{state_, image_, vm_, breakpoints_};
};

} // namespace dpanalysis

// The DPAnalysis component as the main system lists it.
extern const ComponentDescriptor kDPAnalysisComponent;
// The slot's object without a reference added, or null.
dpanalysis::CApp* GetDPAnalysis();
