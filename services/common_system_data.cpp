#include "services/common_system_data.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<commonsystemdata::CCommonSystemData, SlotRelease::Delete> g_slot("CommonSystemData");
}

bool CreateCommonSystemData()
{
    g_slot.Replace(new commonsystemdata::CCommonSystemData);
    return true;
}

void ReleaseCommonSystemData() { g_slot.Reset(); }

commonsystemdata::CCommonSystemData* GetCommonSystemData() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallCommonSystemDataFunction(int, std::intptr_t*, std::intptr_t*) { return false; }

// The common system data and its file arrive with the services subsystem.
void commonsystemdata::CCommonSystemData::Save() {}
