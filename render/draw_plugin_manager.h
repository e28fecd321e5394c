#pragma once
#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

namespace drawpluginmanager {

// The DrawPluginManager component; it holds no state until its subsystem is built.
class CApp {};

} // namespace drawpluginmanager

// The DrawPluginManager component as the main system lists it, with its script library "DrawPluginManager".
extern const ComponentDescriptor kDrawPluginManagerComponent;
// The slot's object without a reference added, or null.
drawpluginmanager::CApp* GetDrawPluginManagerComponent();
