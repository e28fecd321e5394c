#pragma once
#include <cstdint>
#include "base/interfaces/interface.h"

namespace drawpluginmanager {

// The DrawPluginManager component; it holds no state until its subsystem is built.
class CApp {};

} // namespace drawpluginmanager

// Replaces the DrawPluginManager slot's object with a new one; always true.
bool CreateDrawPluginManagerComponent();
void ReleaseDrawPluginManagerComponent();
// The slot's object without a reference added, or null.
drawpluginmanager::CApp* GetDrawPluginManagerComponent();
// Script library "DrawPluginManager".
bool CallDrawPluginManagerFunction(int function, std::intptr_t* args, std::intptr_t* result);
