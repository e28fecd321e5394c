#include "startup/libraries/clipboard.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<win32only::CClipboard, SlotRelease::Delete> g_slot("Clipboard");
}

bool CreateClipboardComponent()
{
    g_slot.Replace(new win32only::CClipboard);
    return true;
}

void ReleaseClipboardComponent() { g_slot.Reset(); }

win32only::CClipboard* GetClipboardComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallClipboardFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
