#include "devtools/debugger/dp_variable.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<dpvariable::CApp, SlotRelease::Release> g_slot("DPVariable");
}

bool CreateDPVariable(InstanceHandle /*instance*/)
{
    g_slot.Replace(new dpvariable::CApp);
    return true;
}

void ReleaseDPVariable() { g_slot.Reset(); }

dpvariable::CApp* GetDPVariable() { return g_slot.Get(); }
