#include "devtools/debugger/dp_analysis.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<dpanalysis::CApp, SlotRelease::Release> g_slot("DPAnalysis");
}

bool CreateDPAnalysis(InstanceHandle /*instance*/)
{
    g_slot.Replace(new dpanalysis::CApp);
    return true;
}

void ReleaseDPAnalysis() { g_slot.Reset(); }

dpanalysis::CApp* GetDPAnalysis() { return g_slot.Get(); }
