#pragma once
#include <cstdint>
#include "base/component/ref_counted.h"
#include "base/interfaces/interface.h"

namespace cgmanager {

// The CGManager component; it holds no state until its subsystem is built.
class CCGManager final : public CRefCounted<IInterface> {
public:
    // Called once per script start; the CG cache arrives with the renderer.
    bool Init() { return true; }
};

} // namespace cgmanager

// Replaces the CGManager slot's object with a new one; always true.
bool CreateCGManagerComponent();
void ReleaseCGManagerComponent();
// The slot's object without a reference added, or null.
cgmanager::CCGManager* GetCGManagerComponent();
// Script library "CGManager".
bool CallCGManagerFunction(int function, std::intptr_t* args, std::intptr_t* result);
