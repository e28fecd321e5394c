#include "render/decode_cg.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<decodecg::CDecodeCG, SlotRelease::Release> g_slot("DecodeCG");
}

bool CreateDecodeCGComponent()
{
    g_slot.Replace(new decodecg::CDecodeCG);
    return true;
}

void ReleaseDecodeCGComponent() { g_slot.Reset(); }

decodecg::CDecodeCG* GetDecodeCGComponent() { return g_slot.Get(); }
