#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace commonsystemdata {

// The CommonSystemData component; it holds no state until its subsystem is built.
class CCommonSystemData {
public:
    void Save();
};

} // namespace commonsystemdata

// The CommonSystemData component as the main system lists it, with its script library "CommonSystemData".
extern const ComponentDescriptor kCommonSystemDataComponent;
// The slot's object without a reference added, or null.
commonsystemdata::CCommonSystemData* GetCommonSystemData();
