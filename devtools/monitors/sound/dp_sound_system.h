#pragma once
#include "base/component/component_descriptor.h"
#include "devtools/monitors/kit/plugin_shell.h"

namespace dpsound {

class CMainWindow;

// The sound inspector plug-in: its menu entry opens the inspector window.
// Close answers false when there is no window object.
class CDPSoundSystem final : public inspectorkit::CInspectorPlugin<CMainWindow> {
public:
    CDPSoundSystem();
    ~CDPSoundSystem() override;
};

} // namespace dpsound

// The DPSound component as the main system lists it.
extern const ComponentDescriptor kDPSoundComponent;
// The slot's object without a reference added, or null.
dpsound::CDPSoundSystem* GetDPSound();
