/*
 * Holds the parts inspector plug-in in one component slot, through which the descriptor creates
 * and releases it and GetDPParts hands it out.
 */
#include "devtools/monitors/parts/dp_parts.h"

#include "devtools/monitors/parts/parts_main_window.h"

namespace dpparts {

DPParts::DPParts() : CInspectorPlugin("ﾊﾟｰﾂ(&P)", true) {}

DPParts::~DPParts() = default;

} // namespace dpparts

namespace {
CComponentSlot<dpparts::DPParts, SlotRelease::Release> g_slot("DPParts");
} // namespace

const ComponentDescriptor kDPPartsComponent{"DPParts", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

dpparts::DPParts* GetDPParts() { return g_slot.Get(); }
