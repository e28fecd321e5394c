#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"
#include "platform/text/sjis.h"

namespace dplogviewer {

// Debugger plug-in object; its windows arrive with the debugger itself.
class COutputLog final : public CRefCounted<IJaffaDebugPlugin> {
public:
    bool Init() override { return true; }
    // No window yet: nothing opens.
    bool Open() override { return false; }
    bool Close() override { return true; }
    const char* GetMenuCaption() override { return platform::text::Sjis("ﾛｸﾞﾋﾞｭｰﾜ(&L)"); }
};

} // namespace dplogviewer

// The DPLogViewer component as the main system lists it, with its script library "OutputLog".
extern const ComponentDescriptor kDPLogViewerComponent;
// The slot's object without a reference added, or null.
dplogviewer::COutputLog* GetDPLogViewer();
