#pragma once
#include <string>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"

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

private:
    IIDEWnd* ideWnd_ = nullptr;
    std::string debugImagePath_;
};

} // namespace dpanalysis

// The DPAnalysis component as the main system lists it.
extern const ComponentDescriptor kDPAnalysisComponent;
// The slot's object without a reference added, or null.
dpanalysis::CApp* GetDPAnalysis();
