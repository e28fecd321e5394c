#pragma once
#include <memory>
#include <string>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"
#include "devtools/debugger/variable/var_document.h"
#include "devtools/debugger/variable/var_frame.h"

namespace dpvariable {

// The variable watch's plug-in object: its document and its window.
class CApp final : public CRefCounted<IJaffaDebugPlugin> {
public:
    CApp();
    ~CApp() override;

    // Works when the main system answers the start-up settings and its script
    // machine the debug views; the group file lies beside the image.
    bool Init() override;
    // Builds the document and opens the window; an open window is only brought forward.
    bool Open() override;
    // Closes the window (nothing when none is open).
    bool Close() override;
    const char* GetMenuCaption() override;

    const std::string& GetGroupFilePath() const { return groupFilePath_; }
    CVarDocument& Document() { return document_; }
    // The window's object (its panes keep their paths between openings).
    CVarFrame& Frame() { return *frame_; }

private:
    std::string groupFilePath_;
    CVarDocument document_;
    std::unique_ptr<CVarFrame> frame_;
};

} // namespace dpvariable

// The DPVariable component as the main system lists it.
extern const ComponentDescriptor kDPVariableComponent;
// The slot's object without a reference added, or null.
dpvariable::CApp* GetDPVariable();
