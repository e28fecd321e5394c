#pragma once
#include <memory>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"

namespace dpsound {

class CMainWindow;

// The sound inspector plug-in: its menu entry opens the inspector window.
class CDPSoundSystem final : public CRefCounted<IJaffaDebugPlugin> {
public:
    CDPSoundSystem();
    ~CDPSoundSystem() override;

    bool Init() override { return true; }
    // Every opening starts a fresh window; false when no window was made.
    bool Open() override;
    // False when there is no window object.
    bool Close() override;
    const char* GetMenuCaption() override;

    CMainWindow* GetMainWindow() const { return mainWindow_.get(); }

private:
    std::unique_ptr<CMainWindow> mainWindow_;
};

} // namespace dpsound

// The DPSound component as the main system lists it.
extern const ComponentDescriptor kDPSoundComponent;
// The slot's object without a reference added, or null.
dpsound::CDPSoundSystem* GetDPSound();
