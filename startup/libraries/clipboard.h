#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace win32only {

// The Clipboard component; it holds no state until its subsystem is built.
class CClipboard {
};

} // namespace win32only

// Replaces the Clipboard slot's object with a new one; always true.
bool CreateClipboardComponent();
void ReleaseClipboardComponent();
// The slot's object without a reference added, or null.
win32only::CClipboard* GetClipboardComponent();
// Script library "Clipboard".
bool CallClipboardFunction(int function, std::intptr_t* args, std::intptr_t* result);
