#pragma once
#include <string>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"
#include "devtools/debugger/variable/var_document.h"

namespace dpvariable {

// The variable watch's plug-in object with its document; the watch's windows come later.
class CApp final : public CRefCounted<IJaffaDebugPlugin> {
public:
    // Works when the main system answers the start-up settings and its script
    // machine the debug views; the group file lies beside the image.
    bool Init() override;
    // No window yet: nothing opens.
    bool Open() override { return false; }
    bool Close() override { return true; }
    const char* GetMenuCaption() override;

    const std::string& GetGroupFilePath() const { return groupFilePath_; }
    CVarDocument& Document() { return document_; }

private:
    std::string groupFilePath_;
    CVarDocument document_;
};

} // namespace dpvariable

// The DPVariable component as the main system lists it.
extern const ComponentDescriptor kDPVariableComponent;
// The slot's object without a reference added, or null.
dpvariable::CApp* GetDPVariable();
