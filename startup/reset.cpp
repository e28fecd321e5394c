/*
 * Passes a reset request on to the main system once; without a main system, or with a reset
 * already pending, it does nothing.
 */
#include "startup/reset.h"

#include "startup/main_system.h"

namespace kelp0 {

void CReset::RequestReset()
{
    if (!mainSystem_ || mainSystem_->IsResetPending())
        return;
    mainSystem_->SetResetPending();
    requested_ = true;
}

} // namespace kelp0
