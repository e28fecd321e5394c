/*
 * Registers the plug-in "DPVariable" through one slot, which the descriptor fills and empties and
 * the getter reads.
 */
#include "devtools/debugger/dp_variable.h"

namespace {
CComponentSlot<dpvariable::CApp, SlotRelease::Release> g_slot("DPVariable");
} // namespace

const ComponentDescriptor kDPVariableComponent{"DPVariable", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                               nullptr};

dpvariable::CApp* GetDPVariable() { return g_slot.Get(); }
