#pragma once
#include <cstdint>
#include "base/component/ref_counted.h"
#include "base/interfaces/debug_plugin.h"
#include "base/interfaces/interface.h"

namespace dplogviewer {

// Debugger plug-in object; its windows arrive with the debugger itself.
class COutputLog final : public CRefCounted<IJaffaDebugPlugin> {
public:
    bool Init() override { return true; }
    void Open() override {}
    void Close() override {}
    const char* GetMenuCaption() override { return "DPLogViewer"; }
};

} // namespace dplogviewer

// Replaces the DPLogViewer slot's object with a new one; always true.
bool CreateDPLogViewer(InstanceHandle instance);
void ReleaseDPLogViewer();
// The slot's object without a reference added, or null.
dplogviewer::COutputLog* GetDPLogViewer();
// Script library "OutputLog".
bool CallOutputLogFunction(int function, std::intptr_t* args, std::intptr_t* result);
