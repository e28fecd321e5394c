#pragma once
#include <cstdint>
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

namespace mainex {

// The MainEXFile component; it holds no state until its subsystem is built.
class CMainEXFile final : public CRefCounted<IInterface> {
};

} // namespace mainex

// Replaces the MainEXFile slot's object with a new one; always true.
bool CreateMainEXFileComponent();
void ReleaseMainEXFileComponent();
// The slot's object without a reference added, or null.
mainex::CMainEXFile* GetMainEXFileComponent();
// Script library "MainEXFile".
bool CallMainEXFileFunction(int function, std::intptr_t* args, std::intptr_t* result);
// The start-up load of the main EX file; false without the component.
bool LoadMainEXFile();
// The component with a reference added (handed out as the EX file service), or null.
mainex::CMainEXFile* GetMainEXFile();
