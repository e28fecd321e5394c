/*
 * Keeps the plug-in object in one slot, shared by the component descriptor and GetDPParts.
 */
#include "devtools/monitors/dp_parts.h"

namespace {
CComponentSlot<dpparts::DPParts, SlotRelease::Release> g_slot("DPParts");
} // namespace

const ComponentDescriptor kDPPartsComponent{"DPParts", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

dpparts::DPParts* GetDPParts() { return g_slot.Get(); }
