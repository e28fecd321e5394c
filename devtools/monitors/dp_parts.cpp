#include "devtools/monitors/dp_parts.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<dpparts::DPParts, SlotRelease::Release> g_slot("DPParts");
}

bool CreateDPParts(InstanceHandle /*instance*/)
{
    g_slot.Replace(new dpparts::DPParts);
    return true;
}

void ReleaseDPParts() { g_slot.Reset(); }

dpparts::DPParts* GetDPParts() { return g_slot.Get(); }
