#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace vsfile {

// The VSFile component; it holds no state until its subsystem is built.
class CVSFile {
};

} // namespace vsfile

// Replaces the VSFile slot's object with a new one; always true.
bool CreateVSFileComponent();
void ReleaseVSFileComponent();
// The slot's object without a reference added, or null.
vsfile::CVSFile* GetVSFileComponent();
// Script library "VSFile".
bool CallVSFileFunction(int function, std::intptr_t* args, std::intptr_t* result);
