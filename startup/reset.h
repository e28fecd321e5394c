#pragma once
#include "base/interfaces/main_system_services.h"

namespace kelp0 {

class CMainSystem;

// The script's reset request. Its own flag is never cleared: after one
// request it stays true for the life of the main window.
class CReset : public IReset2 {
public:
    void SetMainSystem(CMainSystem* mainSystem) { mainSystem_ = mainSystem; }
    void RequestReset() override;
    bool IsResetRequested() override { return requested_; }

private:
    CMainSystem* mainSystem_ = nullptr;
    bool requested_ = false;
};

} // namespace kelp0
