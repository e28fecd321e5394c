#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace commonsystemdata {

// The CommonSystemData component; it holds no state until its subsystem is built.
class CCommonSystemData {
public:
    void Save();
};

} // namespace commonsystemdata

// Replaces the CommonSystemData slot's object with a new one; always true.
bool CreateCommonSystemData();
void ReleaseCommonSystemData();
// The slot's object without a reference added, or null.
commonsystemdata::CCommonSystemData* GetCommonSystemData();
// Script library "CommonSystemData".
bool CallCommonSystemDataFunction(int function, std::intptr_t* args, std::intptr_t* result);
