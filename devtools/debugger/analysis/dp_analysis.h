#pragma once
#include <memory>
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

class CDebuggerFrame;

// The debugger's plug-in object: the debug information, the breakpoints,
// the stepping machine and the window.
class CApp final : public CRefCounted<IJaffaDebugPlugin> {
public:
    // Works when the main system and the script machine hand out what the
    // debugger reads: the start-up settings and the machine's debug views.
    CApp();
    ~CApp() override;

    bool Init() override;
    // Installs the trace test, reads the debug information and opens the
    // window; an open window is only brought forward.
    bool Open() override;
    // Closes the window; a script it held runs on, and the machine's own
    // trace callback comes back.
    bool Close() override;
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
    CDebuggerFrame& Frame() { return *frame_; }

private:
    IIDEWnd* ideWnd_ = nullptr;
    std::string debugImagePath_;
    SDebuggerState state_;
    CDebugImage image_;
    CDebugVM vm_;
    // Outlives every window: the records stay when the window closes and opens again.
    CBreakpointList breakpoints_;
    CStepper stepper_{state_, image_, vm_, breakpoints_};
    std::unique_ptr<CDebuggerFrame> frame_;
    bool traceInstalled_ = false;
};

} // namespace dpanalysis

// The DPAnalysis component as the main system lists it.
extern const ComponentDescriptor kDPAnalysisComponent;
// The slot's object without a reference added, or null.
dpanalysis::CApp* GetDPAnalysis();
