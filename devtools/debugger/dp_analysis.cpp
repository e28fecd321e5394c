/*
 * Registers the debugger plug-in under the name "DPAnalysis"; the descriptor's create and release
 * functions and the getter share one slot.
 */
#include "devtools/debugger/dp_analysis.h"

namespace {
CComponentSlot<dpanalysis::CApp, SlotRelease::Release> g_slot("DPAnalysis");
} // namespace

const ComponentDescriptor kDPAnalysisComponent{"DPAnalysis", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                               nullptr};

dpanalysis::CApp* GetDPAnalysis() { return g_slot.Get(); }
