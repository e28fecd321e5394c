/*
 * Holds the DecodeCG object in a slot whose create and release functions the component descriptor
 * carries.
 */
#include "render/decode_cg.h"

namespace {
CComponentSlot<decodecg::CDecodeCG, SlotRelease::Release> g_slot("DecodeCG");
} // namespace

const ComponentDescriptor kDecodeCGComponent{"DecodeCG", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>, nullptr};

decodecg::CDecodeCG* GetDecodeCGComponent() { return g_slot.Get(); }
