#include "data/main_ex_file.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<mainex::CMainEXFile, SlotRelease::Release> g_slot("MainEXFile");
}

bool CreateMainEXFileComponent()
{
    g_slot.Replace(new mainex::CMainEXFile);
    return true;
}

void ReleaseMainEXFileComponent() { g_slot.Reset(); }

mainex::CMainEXFile* GetMainEXFileComponent() { return g_slot.Get(); }

// No function is served until the library is built.
bool CallMainEXFileFunction(int, std::intptr_t*, std::intptr_t*) { return false; }

// Nothing to load until the EX reader is built; an absent file loads as empty.
bool LoadMainEXFile() { return g_slot.Get() != nullptr; }

mainex::CMainEXFile* GetMainEXFile()
{
    mainex::CMainEXFile* file = g_slot.Get();
    if (file)
        file->AddRef();
    return file;
}
