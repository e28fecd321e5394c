#pragma once
#include "base/component/component_descriptor.h"
#include "devtools/monitors/kit/plugin_shell.h"

namespace dpparts {

class CMainWindow;

// The parts inspector plug-in: its menu entry opens the inspector window.
// Close answers true in every case.
class DPParts final : public inspectorkit::CInspectorPlugin<CMainWindow> {
public:
    DPParts();
    ~DPParts() override;
};

} // namespace dpparts

// The DPParts component as the main system lists it.
extern const ComponentDescriptor kDPPartsComponent;
// The slot's object without a reference added, or null.
dpparts::DPParts* GetDPParts();
