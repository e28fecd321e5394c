#include "services/common_system_data.h"

namespace {
CComponentSlot<commonsystemdata::CCommonSystemData, SlotRelease::Delete> g_slot("CommonSystemData");
// No function is served until the library is built.
const ScriptLibrary kLibrary{"CommonSystemData", {}};
} // namespace

const ComponentDescriptor kCommonSystemDataComponent{"CommonSystemData", CreateSlotObject<g_slot>,
                                                     ReleaseSlotObject<g_slot>, &kLibrary};

commonsystemdata::CCommonSystemData* GetCommonSystemData() { return g_slot.Get(); }

// The common system data and its file arrive with the services subsystem.
void commonsystemdata::CCommonSystemData::Save() {}
