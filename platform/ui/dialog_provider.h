#pragma once
#include <cstdint>

#include "platform/ui/dialog_window.h"

namespace platform::ui {

// Runs one modal dialog: creates its window from the template, sends
// WM_INITDIALOG with param as lparam, shows it where the procedure then moved
// it (CDialogWindow::MoveWindow; else centred over the owner), feeds it the
// user's actions until the procedure ends it, and answers the end result.
class IDialogProvider {
public:
    virtual std::intptr_t RunModal(const DialogTemplate& dialogTemplate, void* owner, DialogProcedure procedure,
                                   std::intptr_t param, std::intptr_t defaultResult) = 0;
    virtual ~IDialogProvider() = default;
};

// Initialises the dialog, prints its caption and texts to standard error and
// answers defaultResult unless the initialisation already ended it.
IDialogProvider& HeadlessDialogProvider();

// Draws the dialog in a window of its own and runs a nested message pump until
// the procedure ends it; falls back to the headless provider without a display.
IDialogProvider& DrawnDialogProvider();

// The provider in use: the one set, else the drawn one on a display and the headless one otherwise.
std::intptr_t RunModalDialog(const DialogTemplate& dialogTemplate, void* owner, DialogProcedure procedure,
                             std::intptr_t param, std::intptr_t defaultResult);

// Replaces the provider (tests, the drawn dialogs); null restores the default.
void SetDialogProvider(IDialogProvider* provider);

} // namespace platform::ui
