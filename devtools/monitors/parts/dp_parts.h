#pragma once
#include <memory>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/i_debug_plugin.h"
#include "base/interfaces/interface.h"

namespace dpparts {

class CMainWindow;

// The parts inspector plug-in: its menu entry opens the inspector window.
class DPParts final : public CRefCounted<IJaffaDebugPlugin> {
public:
    DPParts();
    ~DPParts() override;

    bool Init() override { return true; }
    // Every opening starts a fresh window; false when no window was made.
    bool Open() override;
    // True in every case.
    bool Close() override;
    const char* GetMenuCaption() override;

    CMainWindow* GetMainWindow() const { return mainWindow_.get(); }

private:
    std::unique_ptr<CMainWindow> mainWindow_;
};

} // namespace dpparts

// The DPParts component as the main system lists it.
extern const ComponentDescriptor kDPPartsComponent;
// The slot's object without a reference added, or null.
dpparts::DPParts* GetDPParts();
