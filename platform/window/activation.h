#pragma once
#include "platform/window/window.h"

// Where the keyboard goes as our windows open and close, one rule for every
// window, box, dialog and menu of the process: a window shown active takes
// it; when a window that holds it closes or hides, its owner (the window a
// box or dialog belongs to) has it again, else the window of ours that was
// active before it. A window manager is asked to move it; without one
// nothing else would, and the input focus is set here.
namespace platform::window {

// Makes the window the active one (SetFocus is this).
bool Activate(Handle window);

// The window is about to close or hide: when it holds the keyboard, the
// keyboard goes on as the rule says. Destroy and Show(Hide) call it.
void PassActivation(Handle leaving);

namespace detail {
// The system made the window active (its focus event): it is the latest.
void NoteActivated(Handle window);
void ForgetActivated(Handle window);
} // namespace detail

} // namespace platform::window
