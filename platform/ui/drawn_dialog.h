#pragma once
#include <cstdint>
#include <optional>

#include "platform/ui/dialog_window.h"

// Platform-internal: a dialog drawn in a window of its own, a dialog of its
// owner's to the window manager, with a nested pump until the procedure ends it.
namespace platform::ui {

// The dialog's result (defaultResult when the pump ended without one); none
// when no drawn window can be had (no display, or no GL on it), before
// anything of the dialog ran. A dialog opened while another runs is owned by
// that one, whatever owner is given.
std::optional<std::intptr_t> RunDrawnDialog(const DialogTemplate& dialogTemplate, void* owner,
                                            DialogProcedure procedure, std::intptr_t param,
                                            std::intptr_t defaultResult);

} // namespace platform::ui
