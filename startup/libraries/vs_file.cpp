#include "startup/libraries/vs_file.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<vsfile::CVSFile, SlotRelease::Delete> g_slot("VSFile");
}

bool CreateVSFileComponent()
{
    g_slot.Replace(new vsfile::CVSFile);
    return true;
}

void ReleaseVSFileComponent() { g_slot.Reset(); }

vsfile::CVSFile* GetVSFileComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallVSFileFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
