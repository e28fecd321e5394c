#include "services/input_string.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<inputstring::CApp, SlotRelease::Delete> g_slot("InputString");
}

bool CreateInputString()
{
    g_slot.Replace(new inputstring::CApp);
    return true;
}

void ReleaseInputString() { g_slot.Reset(); }

inputstring::CApp* GetInputString() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallInputStringFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
