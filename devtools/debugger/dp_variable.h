#pragma once
#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"
#include "platform/text/sjis.h"

namespace dpvariable {

// Debugger plug-in object; its windows arrive with the debugger itself.
class CApp final : public CRefCounted<IJaffaDebugPlugin> {
public:
    bool Init() override { return true; }
    // No window yet: nothing opens.
    bool Open() override { return false; }
    bool Close() override { return true; }
    const char* GetMenuCaption() override { return platform::text::Sjis("変数(&V)"); }
};

} // namespace dpvariable

// The DPVariable component as the main system lists it.
extern const ComponentDescriptor kDPVariableComponent;
// The slot's object without a reference added, or null.
dpvariable::CApp* GetDPVariable();
